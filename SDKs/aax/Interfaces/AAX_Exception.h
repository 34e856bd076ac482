#pragma once
// Exceptions of the library. Neither derives from the standard exception class.

#include "AAX_Errors.h"

#include <string>

namespace AAX
{
/** The name of a result code ("AAX_SUCCESS", "AAX_ERROR_NULL_OBJECT", "plug-in defined error", ...). */
std::string AsStringResult (AAX_Result result);

namespace Exception
{
class Any
{
public:
    explicit Any (const std::string& description);
    Any (const std::string& description, const std::string& function, const std::string& line);
    virtual ~Any() = default;

    const std::string& Desc() const noexcept { return mDesc; }
    const std::string& Function() const noexcept { return mFunction; }
    const std::string& Line() const noexcept { return mLine; }
    const std::string& What() const noexcept { return mWhat; }

    static std::string CreateWhat (const std::string& description, const std::string& function, const std::string& line);

private:
    std::string mDesc;
    std::string mFunction;
    std::string mLine;
    std::string mWhat;
};

class ResultError : public Any
{
public:
    explicit ResultError (AAX_Result result);
    AAX_Result Result() const noexcept { return mResult; }

    /** The result's name, " (", its code in decimal, ")". */
    static std::string FormatResult (AAX_Result result);

private:
    AAX_Result mResult;
};
} // namespace Exception
} // namespace AAX
