/*
 * Implements a float parameter whose value lives in an AAX_CParameterValue and whose names live in
 * an AAX_CStringAbbreviations. Its taper and display delegates are cloned at construction and
 * owned here. Every plug-in-side change (value, step, string, float or reset to default) is routed
 * through SetNormalizedValueOnRequestPath. That method either posts a touch, set request and
 * release, or applies the value at once through UpdateNormalizedValue, where mNeedNotify forces a
 * store and post even for an unchanged real. Bool, int32 and double conversions are refused with
 * false.
 */
#pragma once
// A plug-in parameter with a real value, a taper (real <-> normalized) and a display (real <-> text).
// With the host's automation attached, every change the plug-in asks for goes to the host as a
// request; the value itself changes only when the host calls back with UpdateNormalizedValue.

#include "AAX_IParameter.h"
#include "AAX_IAutomationDelegate.h"
#include "AAX_CParameterValue.h"
#include "AAX_CStringAbbreviations.h"
#include "AAX_CHostServices.h"

#include <algorithm>
#include <memory>
#include <type_traits>

template <typename T>
class AAX_CParameter : public AAX_IParameter
{
    static_assert (std::is_same<T, float>::value, "only float parameters are provided");

public:
    AAX_CParameter (AAX_CParamID identifier, const AAX_IString& name, T defaultValue,
                    const AAX_ITaperDelegate<T>& taperDelegate, const AAX_IDisplayDelegate<T>& displayDelegate,
                    bool automatable = false)
        : mNames (AAX_CString (name)),
          mAutomatable (automatable),
          mTaperDelegate (taperDelegate.Clone()),
          mDisplayDelegate (displayDelegate.Clone()),
          mValue (identifier),
          mDefaultValue (defaultValue)
    {
        // Steps start at 128, and the default is applied through the request path; no delegate is
        // attached yet, so it is stored at once. A default of 2 on a 0 to 1 taper stores the value
        // 1, while mDefaultValue stays 2.
        SetNumberOfSteps (128);
        SetToDefaultValue();
    }

    ~AAX_CParameter() override
    {
        // Unregisters so the delegate does not keep this identifier after the parameter is gone;
        // the delegate itself is not deleted.
        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->UnregisterParameter (Identifier());
    }

    AAX_CParameter (const AAX_CParameter&) = delete;
    AAX_CParameter& operator= (const AAX_CParameter&) = delete;

    AAX_IParameterValue* CloneValue() const override { return new AAX_CParameterValue<T> (mValue); }
    AAX_CParamID Identifier() const override { return mValue.Identifier(); }
    void SetName (const AAX_CString& name) override { mNames.SetPrimary (name); }
    const AAX_CString& Name() const override { return mNames.Primary(); }
    void AddShortenedName (const AAX_CString& name) override { mNames.Add (name); }
    const AAX_CString& ShortenedName (int32_t iNumCharacters) const override { return mNames.Get (iNumCharacters); }
    void ClearShortenedNames() override { mNames.Clear(); }
    bool Automatable() const override { return mAutomatable; }

    // The old delegate is unregistered before the new one registers. Passing the same delegate
    // again unregisters and re-registers it, and passing null only detaches.
    void SetAutomationDelegate (AAX_IAutomationDelegate* iAutomationDelegate) override
    {
        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->UnregisterParameter (Identifier());
        mAutomationDelegate = iAutomationDelegate;
        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->RegisterParameter (Identifier());
    }

    void Touch() override
    {
        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->PostTouchRequest (Identifier());
    }

    void Release() override
    {
        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->PostReleaseRequest (Identifier());
    }

    // Round-trips through the taper so the request is a value the taper can produce: 1.7 on a 0 to
    // 1 taper becomes real 1, then normalized 1.0.
    void SetNormalizedValue (double newNormalizedValue) override
    {
        const T real = mTaperDelegate->NormalizedToReal (newNormalizedValue);
        SetNormalizedValueOnRequestPath (mTaperDelegate->RealToNormalized (real));
    }

    double GetNormalizedValue() const override { return mTaperDelegate->RealToNormalized (mValue.Get()); }

    void SetNormalizedDefaultValue (double normalizedDefault) override
    {
        // Changes only the stored default, not the current value; the real default is clamped into
        // the taper's range.
        mDefaultValue = mTaperDelegate->ConstrainRealValue (mTaperDelegate->NormalizedToReal (normalizedDefault));
    }

    double GetNormalizedDefaultValue() const override { return mTaperDelegate->RealToNormalized (mDefaultValue); }
    void SetToDefaultValue() override { SetNormalizedValueOnRequestPath (mTaperDelegate->RealToNormalized (mDefaultValue)); }

    void SetNumberOfSteps (uint32_t numSteps) override
    {
        // Zero is reported through the host services and ignored, keeping the previous count.
        if (! (0 < numSteps))
        {
            AAX_REPORT_ASSERT ("0 < numSteps");
            return;
        }
        mNumSteps = numSteps;
    }

    uint32_t GetNumberOfSteps() const override { return mNumSteps; }
    uint32_t GetStepValue() const override { return GetStepValueFromNormalizedValue (GetNormalizedValue()); }

    double GetNormalizedValueFromStep (uint32_t iStep) const override
    {
        const uint32_t steps = GetNumberOfSteps();
        // With 128 steps, step 64 maps to 64/127, about 0.504. A step past the last is clamped to
        // 1.0, and fewer than 2 steps give 0.
        if (steps < 2)
            return 0.0;
        const double value = double (iStep) * (1.0 / double (steps - 1));
        return std::clamp (value, 0.0, 1.0);
    }

    uint32_t GetStepValueFromNormalizedValue (double normalizedValue) const override
    {
        const uint32_t steps = GetNumberOfSteps();
        if (steps < 2)
            return 0;
        // Rounds to the nearest step: with 128 steps, 0.5 gives 0.5*127+0.5 = 64. Values below 0
        // or above 1 are clamped to step 0 or step 127.
        const double step = normalizedValue / (1.0 / double (steps - 1)) + 0.5;
        return static_cast<uint32_t> (std::clamp (step, 0.0, double (steps - 1)));
    }

    void SetStepValue (uint32_t iStep) override
    {
        // With fewer than 2 steps there is no step grid, so the call is ignored.
        if (GetNumberOfSteps() < 2)
            return;
        SetNormalizedValue (GetNormalizedValueFromStep (iStep));
    }

    bool GetValueString (AAX_CString* valueString) const override { return mDisplayDelegate->ValueToString (mValue.Get(), valueString); }
    // The length limit is ignored, and the full text is produced.
    bool GetValueString (int32_t, AAX_CString* valueString) const override { return GetValueString (valueString); }

    // Only the float conversions are supported; the others return false and leave the output
    // untouched.
    bool GetNormalizedValueFromBool (bool, double*) const override { return false; }
    bool GetNormalizedValueFromInt32 (int32_t, double*) const override { return false; }
    bool GetNormalizedValueFromFloat (float value, double* normalizedValue) const override
    {
        *normalizedValue = mTaperDelegate->RealToNormalized (value);
        return true;
    }
    bool GetNormalizedValueFromDouble (double, double*) const override { return false; }

    bool GetNormalizedValueFromString (const AAX_CString& valueString, double* normalizedValue) const override
    {
        T real = T();
        if (! mDisplayDelegate->StringToValue (valueString, &real))
            return false;
        *normalizedValue = mTaperDelegate->RealToNormalized (real);
        return true;
    }

    bool GetBoolFromNormalizedValue (double, bool*) const override { return false; }
    bool GetInt32FromNormalizedValue (double, int32_t*) const override { return false; }
    bool GetFloatFromNormalizedValue (double normalizedValue, float* value) const override
    {
        *value = mTaperDelegate->NormalizedToReal (normalizedValue);
        return true;
    }
    bool GetDoubleFromNormalizedValue (double, double*) const override { return false; }

    bool GetStringFromNormalizedValue (double normalizedValue, AAX_CString& valueString) const override
    {
        const T real = mTaperDelegate->NormalizedToReal (normalizedValue);
        const bool ok = mDisplayDelegate->ValueToString (real, &valueString);
        // The text is written even when the real value lies outside the taper's minimum and
        // maximum, but the result is then false.
        return ok && InRange (real);
    }

    bool GetStringFromNormalizedValue (double normalizedValue, int32_t iMaxNumChars, AAX_CString& valueString) const override
    {
        const T real = mTaperDelegate->NormalizedToReal (normalizedValue);
        const bool ok = mDisplayDelegate->ValueToString (real, iMaxNumChars, &valueString);
        return ok && InRange (real);
    }

    // Text the display delegate cannot parse returns false and leaves the value alone. Parsed
    // values are clamped by the taper before they are requested.
    bool SetValueFromString (const AAX_CString& newValueString) override
    {
        T real = T();
        if (! mDisplayDelegate->StringToValue (newValueString, &real))
            return false;
        SetNormalizedValueOnRequestPath (mTaperDelegate->RealToNormalized (real));
        return true;
    }

    bool GetValueAsBool (bool*) const override { return false; }
    bool GetValueAsInt32 (int32_t*) const override { return false; }
    bool GetValueAsFloat (float* value) const override
    {
        *value = mValue.Get();
        return true;
    }
    bool GetValueAsDouble (double*) const override { return false; }

    bool GetValueAsString (AAX_IString* value) const override
    {
        if (value == nullptr)
            return false;
        AAX_CString text;
        const bool ok = GetValueString (&text);
        if (ok)
            *value = text;
        return ok;
    }

    bool SetValueWithBool (bool) override { return false; }
    bool SetValueWithInt32 (int32_t) override { return false; }
    // Returns true even when the value has only been requested, not yet changed.
    bool SetValueWithFloat (float value) override
    {
        SetValue (value);
        return true;
    }
    bool SetValueWithDouble (double) override { return false; }
    bool SetValueWithString (const AAX_IString& value) override { return SetValueFromString (AAX_CString (value)); }

    void SetType (AAX_EParameterType iControlType) override { mType = iControlType; }
    AAX_EParameterType GetType() const override { return mType; }
    void SetOrientation (AAX_EParameterOrientation iOrientation) override { mOrientation = iOrientation; }
    AAX_EParameterOrientation GetOrientation() const override { return mOrientation; }

    void SetTaperDelegate (AAX_ITaperDelegateBase& inTaperDelegate, bool inPreserveValue) override
    {
        // A taper of another value type fails the cast, and the call does nothing.
        auto* taper = dynamic_cast<AAX_ITaperDelegate<T>*> (&inTaperDelegate);
        if (taper == nullptr)
            return;

        const double normalizedBefore = GetNormalizedValue();
        mTaperDelegate.reset (taper->Clone());
        // Take real 5 on a 0 to 10 taper, replaced by a 0 to 20 taper. Preserving keeps real 5,
        // now normalized 0.25; not preserving keeps normalized 0.5, which becomes real 10. The
        // flag makes the update store and post even if the real value is unchanged.
        mNeedNotify = true;
        if (inPreserveValue)
            SetNormalizedValueOnRequestPath (mTaperDelegate->RealToNormalized (mValue.Get()));
        else
            UpdateNormalizedValue (normalizedBefore);
    }

    void SetDisplayDelegate (AAX_IDisplayDelegateBase& inDisplayDelegate) override
    {
        auto* display = dynamic_cast<AAX_IDisplayDelegate<T>*> (&inDisplayDelegate);
        if (display == nullptr)
            return;

        mDisplayDelegate.reset (display->Clone());
        // The current normalized value is posted again after the display changes; the value itself
        // is untouched.
        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->PostCurrentValue (Identifier(), GetNormalizedValue());
    }

    void UpdateNormalizedValue (double newNormalizedValue) override
    {
        const T real = mTaperDelegate->NormalizedToReal (newNormalizedValue);
        // Skips when the real value is unchanged, unless mNeedNotify forces the store and post.
        if (! mNeedNotify && real == mValue.Get())
            return;

        mValue.Set (real);
        // The delegate receives newNormalizedValue as passed in, not a value re-derived from the
        // stored real.
        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->PostCurrentValue (Identifier(), newNormalizedValue);
        mNeedNotify = false;
    }

    /** Asks for the real value v (through the host when automation is attached). */
    void SetValue (T value) { SetNormalizedValueOnRequestPath (mTaperDelegate->RealToNormalized (value)); }
    T GetValue() const { return mValue.Get(); }

private:
    void SetNormalizedValueOnRequestPath (double normalizedTarget)
    {
        // With a delegate, the change is only requested, wrapped in a touch and a release, and
        // mValue is not changed here.
        if (mAutomationDelegate != nullptr)
        {
            Touch();
            mAutomationDelegate->PostSetValueRequest (Identifier(), normalizedTarget);
            Release();
            return;
        }
        // Without a delegate, the value is applied at once; forcing the flag makes
        // UpdateNormalizedValue store it even when the value is equal.
        mNeedNotify = true;
        UpdateNormalizedValue (normalizedTarget);
    }

    bool InRange (T real) const
    {
        // Inclusive on both bounds, using the taper's own minimum and maximum.
        return mTaperDelegate->GetMinimumValue() <= real && real <= mTaperDelegate->GetMaximumValue();
    }

    AAX_CStringAbbreviations mNames;
    bool mAutomatable;
    // Zero only until the constructor sets 128, since SetNumberOfSteps never stores zero.
    uint32_t mNumSteps = 0;
    AAX_EParameterType mType = AAX_eParameterType_Continuous;
    AAX_EParameterOrientation mOrientation = 0;
    std::unique_ptr<AAX_ITaperDelegate<T>> mTaperDelegate;
    std::unique_ptr<AAX_IDisplayDelegate<T>> mDisplayDelegate;
    // Not owned: the class only registers, unregisters and posts through it.
    AAX_IAutomationDelegate* mAutomationDelegate = nullptr;
    // Starts true so the first update always stores and posts; UpdateNormalizedValue clears it.
    bool mNeedNotify = true;
    // Also holds the identifier that Identifier() returns.
    AAX_CParameterValue<T> mValue;
    // A real value, not a normalized one, and not clamped at construction.
    T mDefaultValue;
};
