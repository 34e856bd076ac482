/*
 * Declares the interfaces behind one parameter. AAX_IParameter holds a normalized value and
 * reaches it through typed getters and setters, while AAX_IParameterValue is a cloneable snapshot
 * with the same typed getters. The taper and display delegate templates convert between a real
 * value of type T, a normalized double and a string. They reach the parameter through untyped base
 * classes whose virtual destructors allow deletion without knowing T. An automation delegate
 * pointer can also be handed to the parameter.
 */
#pragma once
// A plug-in parameter as the host and the library see it, its detached value, and the taper and
// display delegates that map between real, normalized and text values.

#include "AAX.h"
#include "AAX_CString.h"

class AAX_IAutomationDelegate;

// Each typed getter returns a bool and writes the converted value through its pointer. Clone
// returns a new object of the same interface.
class AAX_IParameterValue
{
public:
    virtual ~AAX_IParameterValue() = default;
    virtual AAX_IParameterValue* Clone() const = 0;
    virtual AAX_CParamID Identifier() const = 0;
    virtual bool GetValueAsBool (bool* value) const = 0;
    virtual bool GetValueAsInt32 (int32_t* value) const = 0;
    virtual bool GetValueAsFloat (float* value) const = 0;
    virtual bool GetValueAsDouble (double* value) const = 0;
    virtual bool GetValueAsString (AAX_IString* value) const = 0;
};

// This untyped base lets one reference type carry any AAX_ITaperDelegate<T>, and its virtual
// destructor makes deletion through the base reach the derived class.
class AAX_ITaperDelegateBase
{
public:
    virtual ~AAX_ITaperDelegateBase() = default;
};

template <typename T>
class AAX_ITaperDelegate : public AAX_ITaperDelegateBase
{
public:
    // Clone returns the typed delegate, so a copy keeps its T instead of decaying to the base.
    virtual AAX_ITaperDelegate* Clone() const = 0;
    virtual T GetMaximumValue() const = 0;
    virtual T GetMinimumValue() const = 0;
    virtual T ConstrainRealValue (T value) const = 0;
    // NormalizedToReal and RealToNormalized are the two directions of the taper, mapping a
    // normalized double to a T and a T back to a double.
    virtual T NormalizedToReal (double normalizedValue) const = 0;
    virtual double RealToNormalized (T realValue) const = 0;
};

class AAX_IDisplayDelegateBase
{
public:
    virtual ~AAX_IDisplayDelegateBase() = default;
};

// This follows the same untyped-base pattern as the taper delegate, here for converting between T
// and AAX_CString.
template <typename T>
class AAX_IDisplayDelegate : public AAX_IDisplayDelegateBase
{
public:
    virtual AAX_IDisplayDelegate* Clone() const = 0;
    virtual bool ValueToString (T value, AAX_CString* valueString) const = 0;
    virtual bool ValueToString (T value, int32_t maxNumChars, AAX_CString* valueString) const = 0;
    virtual bool StringToValue (const AAX_CString& valueString, T* value) const = 0;
};

class AAX_IParameter
{
public:
    virtual ~AAX_IParameter() = default;

    // This returns a pointer to the detached AAX_IParameterValue form declared above, separate
    // from the parameter object.
    virtual AAX_IParameterValue* CloneValue() const = 0;
    virtual AAX_CParamID Identifier() const = 0;
    virtual void SetName (const AAX_CString& name) = 0;
    virtual const AAX_CString& Name() const = 0;
    virtual void AddShortenedName (const AAX_CString& name) = 0;
    virtual const AAX_CString& ShortenedName (int32_t iNumCharacters) const = 0;
    virtual void ClearShortenedNames() = 0;
    virtual bool Automatable() const = 0;
    virtual void SetAutomationDelegate (AAX_IAutomationDelegate* iAutomationDelegate) = 0;
    virtual void Touch() = 0;
    // This Release is the counterpart of Touch, not reference counting; the class declares no
    // AddRef.
    virtual void Release() = 0;
    virtual void SetNormalizedValue (double newNormalizedValue) = 0;
    virtual double GetNormalizedValue() const = 0;
    virtual void SetNormalizedDefaultValue (double normalizedDefault) = 0;
    virtual double GetNormalizedDefaultValue() const = 0;
    virtual void SetToDefaultValue() = 0;
    // Steps give an integer view of the normalized value. GetNormalizedValueFromStep and
    // GetStepValueFromNormalizedValue convert between the two views, and SetStepValue changes the
    // value through the step view.
    virtual void SetNumberOfSteps (uint32_t numSteps) = 0;
    virtual uint32_t GetNumberOfSteps() const = 0;
    virtual uint32_t GetStepValue() const = 0;
    virtual double GetNormalizedValueFromStep (uint32_t iStep) const = 0;
    virtual uint32_t GetStepValueFromNormalizedValue (double normalizedValue) const = 0;
    virtual void SetStepValue (uint32_t iStep) = 0;
    virtual bool GetValueString (AAX_CString* valueString) const = 0;
    virtual bool GetValueString (int32_t iMaxNumChars, AAX_CString* valueString) const = 0;
    // The conversion families below are const, so they compute results without changing the stored
    // value. The SetValueWith family is non-const and does change it.
    virtual bool GetNormalizedValueFromBool (bool value, double* normalizedValue) const = 0;
    virtual bool GetNormalizedValueFromInt32 (int32_t value, double* normalizedValue) const = 0;
    virtual bool GetNormalizedValueFromFloat (float value, double* normalizedValue) const = 0;
    virtual bool GetNormalizedValueFromDouble (double value, double* normalizedValue) const = 0;
    virtual bool GetNormalizedValueFromString (const AAX_CString& valueString, double* normalizedValue) const = 0;
    virtual bool GetBoolFromNormalizedValue (double normalizedValue, bool* value) const = 0;
    virtual bool GetInt32FromNormalizedValue (double normalizedValue, int32_t* value) const = 0;
    virtual bool GetFloatFromNormalizedValue (double normalizedValue, float* value) const = 0;
    virtual bool GetDoubleFromNormalizedValue (double normalizedValue, double* value) const = 0;
    // Unlike the pointer out-parameters around them, the string forms write through a reference.
    virtual bool GetStringFromNormalizedValue (double normalizedValue, AAX_CString& valueString) const = 0;
    virtual bool GetStringFromNormalizedValue (double normalizedValue, int32_t iMaxNumChars, AAX_CString& valueString) const = 0;
    virtual bool SetValueFromString (const AAX_CString& newValueString) = 0;
    virtual bool GetValueAsBool (bool* value) const = 0;
    virtual bool GetValueAsInt32 (int32_t* value) const = 0;
    virtual bool GetValueAsFloat (float* value) const = 0;
    virtual bool GetValueAsDouble (double* value) const = 0;
    virtual bool GetValueAsString (AAX_IString* value) const = 0;
    virtual bool SetValueWithBool (bool value) = 0;
    virtual bool SetValueWithInt32 (int32_t value) = 0;
    virtual bool SetValueWithFloat (float value) = 0;
    virtual bool SetValueWithDouble (double value) = 0;
    virtual bool SetValueWithString (const AAX_IString& value) = 0;
    virtual void SetType (AAX_EParameterType iControlType) = 0;
    virtual AAX_EParameterType GetType() const = 0;
    virtual void SetOrientation (AAX_EParameterOrientation iOrientation) = 0;
    virtual AAX_EParameterOrientation GetOrientation() const = 0;
    // inPreserveValue is passed alongside the new delegate. The delegate arrives as an untyped
    // base reference, so any AAX_ITaperDelegate<T> fits this one signature.
    virtual void SetTaperDelegate (AAX_ITaperDelegateBase& inTaperDelegate, bool inPreserveValue) = 0;
    virtual void SetDisplayDelegate (AAX_IDisplayDelegateBase& inDisplayDelegate) = 0;
    virtual void UpdateNormalizedValue (double newNormalizedValue) = 0;
};
