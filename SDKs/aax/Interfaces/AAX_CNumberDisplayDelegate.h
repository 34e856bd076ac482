/*
 * Formats a float with Precision decimals through AAX_CString::AppendNumber and parses text back
 * as a double. Only the float instance without spacing compiles.
 */
#pragma once
// Number text with a fixed count of decimals.

#include "AAX_IParameter.h"

#include <type_traits>

template <typename T, uint32_t Precision = 2, uint32_t SpaceAfter = 0>
class AAX_CNumberDisplayDelegate : public AAX_IDisplayDelegate<T>
{
    static_assert (std::is_same<T, float>::value && SpaceAfter == 0, "only the float instance without spacing is provided");

public:
    AAX_CNumberDisplayDelegate* Clone() const override { return new AAX_CNumberDisplayDelegate (*this); }

    bool ValueToString (T value, AAX_CString* valueString) const override
    {
        valueString->Clear();
        valueString->AppendNumber (value, static_cast<int32_t> (Precision));
        return true;
    }

    bool ValueToString (T value, int32_t maxNumChars, AAX_CString* valueString) const override
    {
        ValueToString (value, valueString);
        // With Precision 2, 3.14159 gives 3.14. A maxNumChars of 2 cuts it to "3." and the
        // trailing dot is then removed, leaving "3". A maxNumChars of 0 or less empties the string
        // and skips the dot check, so kept - 1 is never read.
        const uint32_t kept = maxNumChars > 0 ? static_cast<uint32_t> (maxNumChars) : 0u;
        if (valueString->Length() > kept)
            valueString->Erase (kept, valueString->Length() - kept);
        if (maxNumChars > 0 && valueString->Length() == kept && (*valueString)[kept - 1] == '.')
            valueString->Erase (kept - 1, 1);
        return true;
    }

    bool StringToValue (const AAX_CString& valueString, T* value) const override
    {
        double number = 0.0;
        // Text that does not parse yields 0 and false.
        const bool ok = valueString.ToDouble (&number);
        *value = ok ? static_cast<T> (number) : T (0);
        return ok;
    }
};
