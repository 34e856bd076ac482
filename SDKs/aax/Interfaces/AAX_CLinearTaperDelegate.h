/*
 * Maps normalized values linearly onto the range between mMinValue and mMaxValue and back,
 * clamping reals into that range. The static assertion lets only the float instance with
 * RealPrecision 0 compile.
 */
#pragma once
// Linear mapping between normalized values and a closed real range (bounds in either order).

#include "AAX_IParameter.h"

#include <algorithm>
#include <type_traits>

template <typename T, int32_t RealPrecision = 0>
class AAX_CLinearTaperDelegate : public AAX_ITaperDelegate<T>
{
    static_assert (std::is_same<T, float>::value && RealPrecision == 0, "only the float instance without rounding is provided");

public:
    AAX_CLinearTaperDelegate (T minValue = 0, T maxValue = 1) : mMinValue (minValue), mMaxValue (maxValue) {}

    AAX_CLinearTaperDelegate* Clone() const override { return new AAX_CLinearTaperDelegate (*this); }
    T GetMinimumValue() const override { return mMinValue; }
    T GetMaximumValue() const override { return mMaxValue; }

    T ConstrainRealValue (T value) const override
    {
        if (mMinValue == mMaxValue)
            return mMinValue;
        // Reversed bounds work because high and low are found by comparison. With bounds 10 and 0,
        // 12 gives 10 and -3 gives 0.
        const T high = std::max (mMinValue, mMaxValue);
        const T low = std::min (mMinValue, mMaxValue);
        if (value > high)
            return high;
        return std::max (low, value);
    }

    T NormalizedToReal (double normalizedValue) const override
    {
        // The input is not clamped first. With min 10, max 0 and 0.25 this gives (0-10)*0.25+10 =
        // 7.5, while 1.2 gives -2, which the constrain raises to 0.
        const double real = (double (mMaxValue) - double (mMinValue)) * normalizedValue + double (mMinValue);
        return ConstrainRealValue (static_cast<T> (real));
    }

    double RealToNormalized (T realValue) const override
    {
        const T constrained = ConstrainRealValue (realValue);
        // Equal bounds would divide by zero, so the middle value 0.5 is returned.
        if (mMinValue == mMaxValue)
            return 0.5;
        return (double (constrained) - double (mMinValue)) / (double (mMaxValue) - double (mMinValue));
    }

private:
    T mMinValue;
    T mMaxValue;
};
