/*
 * Answers the host's parameter queries on top of a parameter manager: almost every call looks the
 * parameter up by ID or index and forwards to it, turning a missing parameter into an error code.
 * Initialize wraps the host controller, automation delegate and transport, wires the manager and
 * packet dispatcher, runs the subclass's EffectInit, and excludes the master bypass from saved
 * state. UpdateParameterNormalizedValue marks the parameter's packets dirty and counts changes;
 * GenerateCoefficients later dispatches them. State travels as one chunk: BuildChunkData writes
 * each unfiltered parameter using the first typed read it answers, and SetChunk and
 * CompareActiveChunk read it back in that same type order. GetChunkSize must come before GetChunk,
 * which checks the size recorded there.
 */
#include "AAX_CEffectParameters.h"
#include "AAX_CHostServices.h"
#include "AAX_VAutomationDelegate.h"
#include "AAX_VController.h"
#include "AAX_VPageTable.h"
#include "AAX_VTransport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// GetMasterBypassParameter reports this ID only while a parameter with it is registered.
const char* const cDefaultMasterBypassID = "MasterBypassID";
// ID of the parameter that NotificationReceived drives from preview-state notifications.
const char* const cPreviewID = "PreviewID";
// GetChunk copies this into the chunk's fName.
const char* const cControlsStateChunkName = "Complete Controls State";

AAX_CEffectParameters::AAX_CEffectParameters() = default;

AAX_CEffectParameters::~AAX_CEffectParameters() = default;

AAX_Result AAX_CEffectParameters::Initialize (IACFUnknown* iController)
{
    // All three wrappers are built on the same host controller; Uninitialize deletes them.
    mController = new AAX_VController (iController);
    mAutomationDelegate = new AAX_VAutomationDelegate (iController);
    mTransport = new AAX_VTransport (iController);

    // Manager and dispatcher are wired before EffectInit, so the subclass finds them ready when it
    // runs.
    mParameterManager.Initialize (mAutomationDelegate);
    mPacketDispatcher.Initialize (mController, this);

    const AAX_Result initResult = EffectInit();
    // A failing EffectInit result is passed back unchanged, and the bypass is then not filtered.
    if (initResult != AAX_SUCCESS)
        return initResult;

    AAX_CString bypassID;
    GetMasterBypassParameter (&bypassID);
    // The bypass ID joins the filtered set, so saving, loading and comparing the chunk all skip
    // it.
    FilterParameterIDOnSave (bypassID.Get());

    int32_t numParameters = 0;
    GetNumberOfParameters (&numParameters);
    if (numParameters > 0)
    {
        // Count of parameters that go into the chunk, e.g. 5 parameters with 1 filtered gives 4.
        // The assertion reports when the filtered set holds more IDs than there are parameters.
        const int32_t mNumChunkedParameters = numParameters - static_cast<int32_t> (mFilteredParameters.size());
        if (! (mNumChunkedParameters >= 0))
            AAX_REPORT_ASSERT ("mNumChunkedParameters >= 0");
    }
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::Uninitialize()
{
    // Parameters are removed before the automation delegate that the manager was initialized with
    // is deleted.
    mParameterManager.RemoveAllParameters();

    delete mController;
    mController = nullptr;
    delete mAutomationDelegate;
    mAutomationDelegate = nullptr;
    delete mTransport;
    mTransport = nullptr;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::NotificationReceived (AAX_CTypeID inNotificationType, const void* inNotificationData, uint32_t inNotificationDataSize)
{
    // Only preview-state notifications are acted on; every other type is accepted with success.
    if (inNotificationType == cPreviewStateNotification)
    {
        AAX_IParameter* preview = mParameterManager.GetParameterByID (cPreviewID);
        int32_t state = 0;
        // The host's data is read only when it holds a whole 32-bit value.
        if (preview != nullptr && inNotificationData != nullptr && inNotificationDataSize >= sizeof (state))
        {
            // Copying rather than casting reads the value whatever the alignment of the host's
            // buffer.
            std::memcpy (&state, inNotificationData, sizeof (state));
            // Any nonzero state turns preview on.
            preview->SetValueWithBool (state != 0);
        }
    }
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfParameters (int32_t* oNumControls) const
{
    *oNumControls = mParameterManager.NumParameters();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetMasterBypassParameter (AAX_IString* oIDString) const
{
    oIDString->Set (mParameterManager.GetParameterByID (cDefaultMasterBypassID) != nullptr ? cDefaultMasterBypassID : "");
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIsAutomatable (AAX_CParamID iParameterID, AAX_CBoolean* oAutomatable) const
{
    *oAutomatable = 0;
    // The output is zeroed first, so a caller sees 0 even when the ID is unknown.
    const AAX_IParameter* parameter = mParameterManager.GetParameterByID (iParameterID);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    *oAutomatable = parameter->Automatable() ? 1 : 0;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterNumberOfSteps (AAX_CParamID iParameterID, int32_t* oNumSteps) const
{
    const AAX_IParameter* parameter = mParameterManager.GetParameterByID (iParameterID);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    const uint32_t steps = parameter->GetNumberOfSteps();
    // A step count above the int32 range turns negative when cast, e.g. 0x80000000, and is
    // rejected rather than returned as a negative count.
    if (static_cast<int32_t> (steps) < 0)
        return AAX_ERROR_SIGNED_INT_OVERFLOW;
    *oNumSteps = static_cast<int32_t> (steps);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterName (AAX_CParamID iParameterID, AAX_IString* oName) const
{
    // Unlike most getters here, an unknown ID is not an error: the name is set empty and success
    // returned.
    const AAX_IParameter* parameter = mParameterManager.GetParameterByID (iParameterID);
    *oName = parameter != nullptr ? parameter->Name().Get() : "";
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterNameOfLength (AAX_CParamID iParameterID, AAX_IString* oName, int32_t iNameLength) const
{
    // A null output is rejected with the string-conversion error.
    if (oName == nullptr)
        return AAX_ERROR_INVALID_STRING_CONVERSION;

    const AAX_IParameter* parameter = mParameterManager.GetParameterByID (iParameterID);
    if (parameter == nullptr)
    {
        oName->Set ("");
        return AAX_SUCCESS;
    }

    const AAX_CString& shortened = parameter->ShortenedName (iNameLength);
    // An empty shortened name leaves oName untouched.
    if (shortened.Length() == 0)
        return AAX_SUCCESS;

    // The name may hold several variants separated by newlines: take the longest one that fits.
    const std::string text = shortened.StdString().substr (0, 255);
    // The text, capped at 255 characters, is split at each newline. "Ab\nAbcdef" gives "Ab" and
    // "Abcdef", and a trailing newline adds an empty piece that the selection below skips.
    std::vector<std::string> candidates;
    size_t start = 0;
    for (;;)
    {
        const size_t newline = text.find ('\n', start);
        candidates.push_back (text.substr (start, newline == std::string::npos ? std::string::npos : newline - start));
        if (newline == std::string::npos)
            break;
        start = newline + 1;
    }

    // Picks the longest nonempty piece that fits, keeping the first on ties. With iNameLength 4,
    // "Ab" beats "Abcdef". The int64 comparison means a negative length lets no piece fit.
    const std::string* best = nullptr;
    for (const auto& candidate : candidates)
        if (! candidate.empty() && static_cast<int64_t> (candidate.size()) <= iNameLength
            && (best == nullptr || candidate.size() > best->size()))
            best = &candidate;

    // When no piece fits, a length below 1 yields an empty name; otherwise the whole shortened
    // string, newlines included, is cut by SubString from position 0 with iNameLength as the
    // count.
    if (best != nullptr)
        oName->Set (best->c_str());
    else if (iNameLength < 1)
        oName->Set ("");
    else
        shortened.SubString (0, static_cast<uint32_t> (iNameLength), oName);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterDefaultNormalizedValue (AAX_CParamID iParameterID, double* oValue) const
{
    const AAX_IParameter* parameter = mParameterManager.GetParameterByID (iParameterID);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    *oValue = parameter->GetNormalizedDefaultValue();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetParameterDefaultNormalizedValue (AAX_CParamID iParameterID, double iValue)
{
    AAX_IParameter* parameter = mParameterManager.GetParameterByID (iParameterID);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    // The default is stored as given; nothing here clamps it.
    parameter->SetNormalizedDefaultValue (iValue);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterType (AAX_CParamID iParameterID, AAX_EParameterType* oParameterType) const
{
    const AAX_IParameter* parameter = mParameterManager.GetParameterByID (iParameterID);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    *oParameterType = parameter->GetType();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterOrientation (AAX_CParamID iParameterID, AAX_EParameterOrientation* oParameterOrientation) const
{
    const AAX_IParameter* parameter = mParameterManager.GetParameterByID (iParameterID);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    *oParameterOrientation = parameter->GetOrientation();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameter (AAX_CParamID iParameterID, AAX_IParameter** oParameter)
{
    *oParameter = mParameterManager.GetParameterByID (iParameterID);
    // The output is null whenever the ID is unknown.
    return *oParameter != nullptr ? AAX_SUCCESS : AAX_ERROR_INVALID_PARAMETER_ID;
}

AAX_Result AAX_CEffectParameters::GetParameterIndex (AAX_CParamID iParameterID, int32_t* oControlIndex) const
{
    *oControlIndex = mParameterManager.GetParameterIndex (iParameterID);
    // A negative index from the manager means the ID is unknown.
    return *oControlIndex >= 0 ? AAX_SUCCESS : AAX_ERROR_INVALID_PARAMETER_ID;
}

AAX_Result AAX_CEffectParameters::GetParameterIDFromIndex (int32_t iControlIndex, AAX_IString* oParameterIDString) const
{
    const AAX_IParameter* parameter = mParameterManager.GetParameter (iControlIndex);
    // An out-of-range index gives no parameter: the output is emptied and an error returned.
    if (parameter == nullptr)
    {
        oParameterIDString->Set ("");
        return AAX_ERROR_INVALID_PARAMETER_ID;
    }
    oParameterIDString->Set (parameter->Identifier());
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterValueInfo (AAX_CParamID, int32_t, int32_t* oValue) const
{
    *oValue = 0;
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectParameters::GetParameterValueFromString (AAX_CParamID iParameterID, double* oValue, const AAX_IString& iValueString) const
{
    const AAX_IParameter* parameter = mParameterManager.GetParameterByID (iParameterID);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    double value = 0.0;
    // The parameter parses the string; the output is written only when parsing succeeds.
    if (! parameter->GetNormalizedValueFromString (AAX_CString (iValueString), &value))
        return AAX_ERROR_INVALID_STRING_CONVERSION;
    *oValue = value;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterStringFromValue (AAX_CParamID iParameterID, double iValue, AAX_IString* oValueString, int32_t iMaxLength) const
{
    const AAX_IParameter* parameter = mParameterManager.GetParameterByID (iParameterID);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    AAX_CString text;
    // The length limit is passed through to the parameter's formatting.
    if (! parameter->GetStringFromNormalizedValue (iValue, iMaxLength, text))
        return AAX_ERROR_INVALID_STRING_CONVERSION;
    *oValueString = text;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterValueString (AAX_CParamID iParameterID, AAX_IString* oValueString, int32_t iMaxLength) const
{
    const AAX_IParameter* parameter = mParameterManager.GetParameterByID (iParameterID);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    AAX_CString text;
    parameter->GetValueString (iMaxLength, &text);
    *oValueString = text;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue (AAX_CParamID iParameterID, double* oValuePtr) const
{
    const AAX_IParameter* parameter = mParameterManager.GetParameterByID (iParameterID);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    *oValuePtr = parameter->GetNormalizedValue();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue (AAX_CParamID iParameterID, double iValue)
{
    AAX_IParameter* parameter = mParameterManager.GetParameterByID (iParameterID);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    // Unlike UpdateParameterNormalizedValue, this neither marks packets dirty nor counts a change.
    parameter->SetNormalizedValue (iValue);
    return AAX_SUCCESS;
}

namespace
{
// Clamps to [0, 1], so a relative step from 0.9 by 0.25 gives 1.0. A NaN passes through unchanged,
// because both comparisons then return their first argument.
double LimitNormalized (double value)
{
    return std::max (std::min (value, 1.0), 0.0);
}
} // namespace

AAX_Result AAX_CEffectParameters::SetParameterNormalizedRelative (AAX_CParamID iParameterID, double iValue)
{
    double current = 0.0;
    // The same lookup is used, so an unknown ID returns its error before anything is set.
    const AAX_Result result = GetParameterNormalizedValue (iParameterID, &current);
    if (result != AAX_SUCCESS)
        return result;
    return SetParameterNormalizedValue (iParameterID, LimitNormalized (current + iValue));
}

AAX_Result AAX_CEffectParameters::TouchParameter (AAX_CParamID iParameterID)
{
    AAX_IParameter* parameter = mParameterManager.GetParameterByID (iParameterID);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    parameter->Touch();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::ReleaseParameter (AAX_CParamID iParameterID)
{
    AAX_IParameter* parameter = mParameterManager.GetParameterByID (iParameterID);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    parameter->Release();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::UpdateParameterTouch (AAX_CParamID, AAX_CBoolean)
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue (AAX_CParamID iParameterID, double iValue, AAX_EUpdateSource)
{
    AAX_IParameter* parameter = mParameterManager.GetParameterByID (iParameterID);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;

    // The old value is captured before the update for the change count below.
    const double previous = parameter->GetNormalizedValue();
    parameter->UpdateNormalizedValue (iValue);
    // Packets are marked dirty even when the value did not change, and the dispatcher's result is
    // what the caller gets.
    const AAX_Result result = mPacketDispatcher.SetDirty (iParameterID, true);

    // Setting 0.5 over 0.5 does not count, while any NaN on either side always counts as a change.
    if (previous != iValue || std::isnan (previous) || std::isnan (iValue))
        ++mNumPlugInChanges;
    return result;
}

AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedRelative (AAX_CParamID iParameterID, double iValue)
{
    double current = 0.0;
    const AAX_Result result = GetParameterNormalizedValue (iParameterID, &current);
    if (result != AAX_SUCCESS)
        return result;
    // The relative path passes 0 as the update source.
    return UpdateParameterNormalizedValue (iParameterID, LimitNormalized (current + iValue), 0);
}

AAX_Result AAX_CEffectParameters::GenerateCoefficients()
{
    // Dispatches through the packet dispatcher that UpdateParameterNormalizedValue marked dirty.
    return mPacketDispatcher.Dispatch();
}

AAX_Result AAX_CEffectParameters::ResetFieldData (AAX_CFieldIndex, void* oData, uint32_t iDataSize) const
{
    // The whole buffer is zeroed for any field index; a null buffer or zero size is ignored.
    if (oData != nullptr && iDataSize > 0)
        std::memset (oData, 0, iDataSize);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChanges (int32_t* oNumChanges) const
{
    // A negative counter leaves the output untouched.
    if (mNumPlugInChanges >= 0)
        *oNumChanges = mNumPlugInChanges;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::TimerWakeup() { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::GetCurveData (AAX_ECurveType, const float*, uint32_t, float*) const { return AAX_ERROR_UNIMPLEMENTED; }

AAX_Result AAX_CEffectParameters::GetCustomData (AAX_CTypeID, uint32_t, void*, uint32_t* oDataWritten) const
{
    *oDataWritten = 0;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetCustomData (AAX_CTypeID, uint32_t, const void*) { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::DoMIDITransfers() { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::RenderAudio_Hybrid (AAX_SHybridRenderInfo*) { return AAX_ERROR_UNIMPLEMENTED; }
AAX_Result AAX_CEffectParameters::UpdateMIDINodes (AAX_CFieldIndex, AAX_CMidiPacket&) { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::UpdateControlMIDINodes (AAX_CTypeID, AAX_CMidiPacket&) { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::GetCurveDataMeterIds (AAX_ECurveType, uint32_t*, uint32_t*) const { return AAX_ERROR_UNIMPLEMENTED; }
AAX_Result AAX_CEffectParameters::GetCurveDataDisplayRange (AAX_ECurveType, float*, float*, float*, float*) const { return AAX_ERROR_UNIMPLEMENTED; }

AAX_Result AAX_CEffectParameters::UpdatePageTable (uint32_t inTableType, int32_t inTablePageSize, IACFUnknown*, IACFUnknown* ioPageTableUnknown) const
{
    AAX_VPageTable pageTable (ioPageTableUnknown);
    // A host object that does not wrap as a page table is ignored with success.
    if (pageTable.AsUnknown() == nullptr)
        return AAX_SUCCESS;
    return UpdatePageTable (inTableType, inTablePageSize, pageTable);
}

AAX_Result AAX_CEffectParameters::EffectInit() { return AAX_SUCCESS; }
// The default has no page table; a subclass must override this to fill one.
AAX_Result AAX_CEffectParameters::UpdatePageTable (uint32_t, int32_t, AAX_IPageTable&) const { return AAX_ERROR_UNIMPLEMENTED; }

void AAX_CEffectParameters::FilterParameterIDOnSave (AAX_CParamID controlID)
{
    // Null is ignored, and the set stores a repeated ID only once.
    if (controlID != nullptr)
        mFilteredParameters.insert (controlID);
}

// ---- Controls-state chunk ----------------------------------------------------------------------

AAX_Result AAX_CEffectParameters::GetNumberOfChunks (int32_t* oNumChunks) const
{
    *oNumChunks = 1;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex (int32_t iIndex, AAX_CTypeID* oChunkID) const
{
    // Only index 0 exists; any other index zeroes the ID and fails.
    if (iIndex != 0)
    {
        *oChunkID = 0;
        return AAX_ERROR_INVALID_CHUNK_INDEX;
    }
    *oChunkID = cControlsStateChunkID;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkSize (AAX_CTypeID iChunkID, uint32_t* oSize)
{
    if (iChunkID != cControlsStateChunkID)
    {
        *oSize = 0;
        return AAX_ERROR_INVALID_CHUNK_ID;
    }
    // The chunk is rebuilt from current values, and its size is kept in mChunkSize for GetChunk to
    // check.
    BuildChunkData();
    mChunkSize = mChunkParser.GetChunkDataSize();
    *oSize = static_cast<uint32_t> (mChunkSize);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunk (AAX_CTypeID iChunkID, AAX_SPlugInChunk* oChunk)
{
    if (iChunkID != cControlsStateChunkID)
        return AAX_ERROR_INVALID_CHUNK_ID;

    BuildChunkData();
    const int32_t size = mChunkParser.GetChunkDataSize();
    // GetChunk rebuilds again and needs the same size as GetChunkSize's last answer. It fails if
    // GetChunkSize was not called first, or if a value changed the size in between, such as a
    // longer string. A zero size is refused too.
    if (mChunkSize == 0 || mChunkSize != size)
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;

    oChunk->fVersion = mChunkParser.GetChunkVersion();
    // The name is zeroed and copied with room left for the terminator, so fName always ends in a
    // NUL.
    std::memset (oChunk->fName, 0, sizeof (oChunk->fName));
    std::strncpy (oChunk->fName, cControlsStateChunkName, sizeof (oChunk->fName) - 1);
    return mChunkParser.GetChunkData (oChunk);
}

namespace
{
/** Which typed read a parameter answers, in the order the chunk tries them. */
enum class ChunkValueKind { none, asFloat, asInt32, asBool, asDouble, asString };

// Result of one typed read; only the member that matches kind holds a value.
struct ChunkValue
{
    ChunkValueKind kind = ChunkValueKind::none;
    float f = 0.0f;
    int32_t i = 0;
    bool b = false;
    double d = 0.0;
    AAX_CString s;
};

// Tries float, int32, bool, double, then string, and the first read that succeeds wins. A
// parameter answering none of them gets kind none and is neither saved nor restored.
ChunkValue ReadChunkValue (const AAX_IParameter& parameter)
{
    ChunkValue value;
    if (parameter.GetValueAsFloat (&value.f))
        value.kind = ChunkValueKind::asFloat;
    else if (parameter.GetValueAsInt32 (&value.i))
        value.kind = ChunkValueKind::asInt32;
    else if (parameter.GetValueAsBool (&value.b))
        value.kind = ChunkValueKind::asBool;
    else if (parameter.GetValueAsDouble (&value.d))
        value.kind = ChunkValueKind::asDouble;
    else if (parameter.GetValueAsString (&value.s))
        value.kind = ChunkValueKind::asString;
    return value;
}
} // namespace

void AAX_CEffectParameters::BuildChunkData()
{
    // Cleared so each build holds only the current values.
    mChunkParser.Clear();

    int32_t numParameters = 0;
    GetNumberOfParameters (&numParameters);
    for (int32_t index = 0; index < numParameters; ++index)
    {
        const AAX_IParameter* parameter = mParameterManager.GetParameter (index);
        if (NULL == parameter)
        {
            AAX_REPORT_ASSERT ("NULL != parameter");
            continue;
        }
        // Filtered IDs, such as the master bypass, are left out of the chunk.
        if (mFilteredParameters.count (parameter->Identifier()) != 0)
            continue;

        const ChunkValue value = ReadChunkValue (*parameter);
        switch (value.kind)
        {
            // Floats are stored widened to double and bools as int32 0 or 1. SetChunk and
            // CompareActiveChunk read them back with the same mapping.
            case ChunkValueKind::asFloat:  mChunkParser.AddDouble (parameter->Identifier(), double (value.f)); break;
            case ChunkValueKind::asInt32:  mChunkParser.AddInt32 (parameter->Identifier(), value.i); break;
            case ChunkValueKind::asBool:   mChunkParser.AddInt32 (parameter->Identifier(), value.b ? 1 : 0); break;
            case ChunkValueKind::asDouble: mChunkParser.AddDouble (parameter->Identifier(), value.d); break;
            case ChunkValueKind::asString: mChunkParser.AddString (parameter->Identifier(), value.s); break;
            case ChunkValueKind::none: break;
        }
    }
}

AAX_Result AAX_CEffectParameters::SetChunk (AAX_CTypeID iChunkID, const AAX_SPlugInChunk* iChunk)
{
    if (iChunkID != cControlsStateChunkID)
        return AAX_ERROR_INVALID_CHUNK_ID;

    if (! mChunkParser.LoadChunk (iChunk))
        return AAX_ERROR_MALFORMED_CHUNK; // nothing is applied from a damaged chunk

    // The parameter's current kind, not the chunk, decides how its value is read back. A parameter
    // missing from the chunk keeps its value.
    int32_t numParameters = 0;
    GetNumberOfParameters (&numParameters);
    for (int32_t index = 0; index < numParameters; ++index)
    {
        AAX_IParameter* parameter = mParameterManager.GetParameter (index);
        if (parameter == nullptr || mFilteredParameters.count (parameter->Identifier()) != 0)
            continue;

        const char* id = parameter->Identifier();
        // The value is read only to learn the kind.
        const ChunkValue value = ReadChunkValue (*parameter);
        double d = 0.0;
        int32_t i = 0;
        AAX_CString s;
        switch (value.kind)
        {
            case ChunkValueKind::asFloat:
                // The stored double is narrowed back to float before setting.
                if (mChunkParser.FindDouble (id, &d))
                    parameter->SetValueWithFloat (static_cast<float> (d));
                break;
            case ChunkValueKind::asInt32:
                if (mChunkParser.FindInt32 (id, &i))
                    parameter->SetValueWithInt32 (i);
                break;
            case ChunkValueKind::asBool:
                // Any nonzero stored integer restores the bool as true.
                if (mChunkParser.FindInt32 (id, &i))
                    parameter->SetValueWithBool (i != 0);
                break;
            case ChunkValueKind::asDouble:
                if (mChunkParser.FindDouble (id, &d))
                    parameter->SetValueWithDouble (d);
                break;
            case ChunkValueKind::asString:
                if (mChunkParser.FindString (id, &s))
                    parameter->SetValueWithString (s);
                break;
            case ChunkValueKind::none:
                break;
        }
    }
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::CompareActiveChunk (const AAX_SPlugInChunk* iChunkP, AAX_CBoolean* oIsEqual)
{
    // A null chunk or one with another ID is reported equal.
    if (iChunkP == nullptr || iChunkP->fChunkID != cControlsStateChunkID)
    {
        *oIsEqual = 1;
        return AAX_SUCCESS;
    }

    *oIsEqual = 0;
    // Loading replaces the parser's content with the chunk being compared.
    mChunkParser.LoadChunk (iChunkP);

    int32_t numParameters = 0;
    GetNumberOfParameters (&numParameters);
    // With no parameters the chunk counts as equal.
    if (numParameters < 1)
        *oIsEqual = 1;

    for (int32_t index = 0; index < numParameters; ++index)
    {
        const AAX_IParameter* parameter = mParameterManager.GetParameter (index);
        if (NULL == parameter)
        {
            AAX_REPORT_ASSERT ("NULL != parameter");
            continue;
        }
        const char* id = parameter->Identifier();
        if (mFilteredParameters.count (id) != 0)
            continue;

        const ChunkValue value = ReadChunkValue (*parameter);
        double d = 0.0;
        int32_t i = 0;
        AAX_CString s;
        // Kind none leaves equal true, so such parameters never cause a mismatch.
        bool equal = true;
        switch (value.kind)
        {
            case ChunkValueKind::asFloat:
                // The stored double is narrowed and compared with the current float. A NaN current
                // value never matches, and neither does a missing entry.
                equal = mChunkParser.FindDouble (id, &d) && ! std::isnan (value.f) && value.f == static_cast<float> (d);
                break;
            case ChunkValueKind::asInt32:
                equal = mChunkParser.FindInt32 (id, &i) && value.i == i;
                break;
            case ChunkValueKind::asBool:
                equal = mChunkParser.FindInt32 (id, &i) && value.b == (i != 0);
                break;
            case ChunkValueKind::asDouble:
                // Doubles are compared at float precision, so 0.1 and 0.1000000001, which round to
                // the same float, count as equal.
                equal = mChunkParser.FindDouble (id, &d) && static_cast<float> (value.d) == static_cast<float> (d);
                break;
            case ChunkValueKind::asString:
                equal = mChunkParser.FindString (id, &s) && s == value.s;
                break;
            case ChunkValueKind::none:
                break;
        }
        // The first mismatch ends the search with not-equal.
        if (! equal)
        {
            *oIsEqual = 0;
            return AAX_SUCCESS;
        }
    }
    *oIsEqual = 1;
    return AAX_SUCCESS;
}
