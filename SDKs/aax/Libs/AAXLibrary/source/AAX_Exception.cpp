/*
 * Turns AAX result codes into readable names and builds the exception types that carry them.
 * AsStringResult looks codes up in two tables of contiguous negative codes. ResultError stores a
 * code and a description made from the code's name and number. Any composes its what text once, at
 * construction, from description, function and line.
 */
#include "AAX_Exception.h"

namespace
{
// Names of -20001 .. -20028 and of -20030 .. -20046, one code apart.
const char* const kNamesFrom20001[] = {
    "AAX_ERROR_INVALID_PARAMETER_ID", "AAX_ERROR_INVALID_STRING_CONVERSION", "AAX_ERROR_INVALID_METER_INDEX",
    "AAX_ERROR_NULL_OBJECT", "AAX_ERROR_OLDER_VERSION", "AAX_ERROR_INVALID_CHUNK_INDEX", "AAX_ERROR_INVALID_CHUNK_ID",
    "AAX_ERROR_INCORRECT_CHUNK_SIZE", "AAX_ERROR_UNIMPLEMENTED", "AAX_ERROR_INVALID_PARAMETER_INDEX",
    "AAX_ERROR_NOT_INITIALIZED", "AAX_ERROR_ACF_ERROR", "AAX_ERROR_INVALID_METER_TYPE",
    "AAX_ERROR_CONTEXT_ALREADY_HAS_METERS", "AAX_ERROR_NULL_COMPONENT", "AAX_ERROR_PORT_ID_OUT_OF_RANGE",
    "AAX_ERROR_FIELD_TYPE_DOES_NOT_SUPPORT_DIRECT_ACCESS", "AAX_ERROR_DIRECT_ACCESS_OUT_OF_BOUNDS", "AAX_ERROR_FIFO_FULL",
    "AAX_ERROR_INITIALIZING_PACKET_STREAM_THREAD", "AAX_ERROR_POST_PACKET_FAILED", "AAX_RESULT_PACKET_STREAM_NOT_EMPTY",
    "AAX_RESULT_ADD_FIELD_UNSUPPORTED_FIELD_TYPE", "AAX_ERROR_MIXER_THREAD_FALLING_BEHIND", "AAX_ERROR_INVALID_FIELD_INDEX",
    "AAX_ERROR_MALFORMED_CHUNK", "AAX_ERROR_TOD_BEHIND", "AAX_RESULT_NEW_PACKET_POSTED"
};

const char* const kNamesFrom20030[] = {
    "AAX_ERROR_PLUGIN_NULL_PARAMETER", "AAX_ERROR_NOTIFICATION_FAILED", "AAX_ERROR_INVALID_VIEW_SIZE",
    "AAX_ERROR_SIGNED_INT_OVERFLOW", "AAX_ERROR_NO_COMPONENTS", "AAX_ERROR_DUPLICATE_EFFECT_ID",
    "AAX_ERROR_DUPLICATE_TYPE_ID", "AAX_ERROR_EMPTY_EFFECT_NAME", "AAX_ERROR_UNKNOWN_PLUGIN",
    "AAX_ERROR_PROPERTY_UNDEFINED", "AAX_ERROR_INVALID_PATH", "AAX_ERROR_UNKNOWN_ID", "AAX_ERROR_UNKNOWN_EXCEPTION",
    "AAX_ERROR_INVALID_ARGUMENT", "AAX_ERROR_NULL_ARGUMENT", "AAX_ERROR_INVALID_INTERNAL_DATA",
    "AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW"
};

// The asserts tie each table's length to its code range, so adding or dropping an entry without
// changing the matching range fails to compile.
static_assert (sizeof (kNamesFrom20001) / sizeof (kNamesFrom20001[0]) == 28, "-20001 .. -20028");
static_assert (sizeof (kNamesFrom20030) / sizeof (kNamesFrom20030[0]) == 17, "-20030 .. -20046");
} // namespace

std::string AAX::AsStringResult (AAX_Result result)
{
    if (result == AAX_SUCCESS)
        return "AAX_SUCCESS";
    // The index is the distance from the range's first code: -20004 gives -20001 - (-20004) = 3,
    // the fourth name, AAX_ERROR_NULL_OBJECT.
    if (result <= -20001 && result >= -20028)
        return kNamesFrom20001[-20001 - result];
    // For example, -20044 gives index 14, AAX_ERROR_NULL_ARGUMENT; -20029 lies between the two
    // ranges and falls through to the plug-in range test below.
    if (result <= -20030 && result >= -20046)
        return kNamesFrom20030[-20030 - result];
    if (result >= AAX_ERROR_PLUGIN_BEGIN && result <= AAX_ERROR_PLUGIN_END)
        return "plug-in defined error";
    return "<unknown error code>";
}

AAX::Exception::Any::Any (const std::string& description)
    : Any (description, std::string(), std::string())
{
}

AAX::Exception::Any::Any (const std::string& description, const std::string& function, const std::string& line)
    : mDesc (description), mFunction (function), mLine (line), mWhat (CreateWhat (description, function, line))
{
}

std::string AAX::Exception::Any::CreateWhat (const std::string& description, const std::string& function, const std::string& line)
{
    // Empty parts are left out: ("bad", "Run", "12") gives "bad func:Run line:12", and a
    // description alone gives just that text.
    std::string what = description;
    if (! function.empty())
        what += " func:" + function;
    if (! line.empty())
        what += " line:" + line;
    return what;
}

AAX::Exception::ResultError::ResultError (AAX_Result result)
    : Any (FormatResult (result)), mResult (result)
{
}

std::string AAX::Exception::ResultError::FormatResult (AAX_Result result)
{
    // For example, -20004 becomes "AAX_ERROR_NULL_OBJECT (-20004)".
    return AsStringResult (result) + " (" + std::to_string (result) + ")";
}
