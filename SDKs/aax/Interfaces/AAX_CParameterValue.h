/*
 * Keeps one parameter's identifier and float value behind the generic value interface, which asks
 * for a value by type. The identifier is copied into a 32-byte array inside the object, so nothing
 * depends on the caller's string once the constructor returns. A copy runs the same copy routine
 * again. Only the float getter succeeds.
 */
#pragma once
// The identifier and real value of one parameter. Identifiers longer than 31 characters are
// reported and cut.

#include "AAX_IParameter.h"
#include "AAX_CHostServices.h"

#include <cstring>
#include <type_traits>

// The same constant sets the size of the identifier array and the limit used when copying into it,
// so changing it changes both.
enum : int32_t { eParemeterDefaultMaxIdentifierSize = 32 };

namespace AAX
{
/** Copies an identifier into a 32-byte field, cutting it (with a report) to its first 31 characters. */
inline void CopyParameterIdentifier (char (&target)[eParemeterDefaultMaxIdentifierSize], AAX_CParamID identifier)
{
    // A null identifier counts as length zero, so the field is left all zeros.
    const size_t len = identifier != nullptr ? std::strlen (identifier) : 0;
    if (! (len < eParemeterDefaultMaxIdentifierSize))
        AAX_REPORT_ASSERT ("len < eParemeterDefaultMaxIdentifierSize");
    // Example: a 40-character identifier gives len 40, which triggers the report, and kept becomes
    // 31. Byte 31 stays zero.
    const size_t kept = len < eParemeterDefaultMaxIdentifierSize ? len : eParemeterDefaultMaxIdentifierSize - 1;
    // Zeroing the whole field first supplies the terminator, because memcpy does not copy one.
    std::memset (target, 0, sizeof (target));
    if (kept > 0)
        std::memcpy (target, identifier, kept);
}
} // namespace AAX

template <typename T>
class AAX_CParameterValue : public AAX_IParameterValue
{
    // Any other type fails to compile, because GetValueAsFloat assigns mValue straight to a float.
    static_assert (std::is_same<T, float>::value, "only float parameter values are provided");

public:
    explicit AAX_CParameterValue (AAX_CParamID identifier, T value = T())
        : mValue (value)
    {
        AAX::CopyParameterIdentifier (mIdentifier, identifier);
    }

    AAX_CParameterValue (const AAX_CParameterValue& other)
        : AAX_IParameterValue(), mValue (other.mValue)
    {
        // The source identifier has already been cut to 31 characters or fewer, so a copy never
        // reports.
        AAX::CopyParameterIdentifier (mIdentifier, other.mIdentifier);
    }

    // With assignment deleted, an object's identifier never changes after construction. Set
    // changes only the value.
    AAX_CParameterValue& operator= (const AAX_CParameterValue&) = delete;

    AAX_IParameterValue* Clone() const override { return new AAX_CParameterValue (*this); }
    // The pointer refers to this object's array and is valid only while the object lives.
    AAX_CParamID Identifier() const override { return mIdentifier; }
    // These getters return false and leave the output untouched, so callers must check the result
    // before reading it.
    bool GetValueAsBool (bool*) const override { return false; }
    bool GetValueAsInt32 (int32_t*) const override { return false; }
    bool GetValueAsFloat (float* value) const override
    {
        *value = mValue;
        return true;
    }
    bool GetValueAsDouble (double*) const override { return false; }
    bool GetValueAsString (AAX_IString*) const override { return false; }

    const T& Get() const noexcept { return mValue; }
    void Set (const T& value) noexcept { mValue = value; }

private:
    char mIdentifier[eParemeterDefaultMaxIdentifierSize];
    T mValue;
};
