#pragma once

#include "VK_ProcessorParameterFloat.h"
#include "VK_ProcessorParameterInt.h"
#include "VK_Shared_Lib/dsp/TimeUnit.h"

#include <memory>
#include <vector>

namespace vantik
{
/** The part of a modulation sub-parameter that names it for the modulation editor. */
struct ModulatorParameterBase
{
    ModulatorParameterBase (const juce::String& parent, const juce::String& modulator)
        : parentName (parent), modulatorName (modulator)
    {
    }

    /** Display name of the parameter being modulated. */
    juce::String parentName;
    /** The sub-parameter's own name, such as "LFO Rate". */
    juce::String modulatorName;
};

/** A float modulation sub-parameter (13 of the 14). */
class ModulatorParameterFloat : public ProcessorParameterFloat,
                                public ModulatorParameterBase
{
public:
    ModulatorParameterFloat (const juce::String& parameterID, const juce::String& parentName, const juce::String& modulatorName,
                             juce::NormalisableRange<float> range, float defaultValue, const juce::String& label,
                             std::function<juce::String (float, int)> valueToText,
                             std::function<float (const juce::String&)> textToValue);
    ~ModulatorParameterFloat() override;
};

/** The LFO shape sub-parameter. */
class ModulatorParameterInt : public ProcessorParameterInt,
                              public ModulatorParameterBase
{
public:
    ModulatorParameterInt (const juce::String& parameterID, const juce::String& parentName, const juce::String& modulatorName,
                           int minValue, int maxValue, int defaultValue, const juce::String& label,
                           std::function<juce::String (int, int)> intToText,
                           std::function<int (const juce::String&)> textToInt);
    ~ModulatorParameterInt() override;
};

/** Range functions of the modulation sub-parameters. Times are in beats. */
namespace XModScalingFunctions
{
    float denormaliseLfoRateInBeats (float start, float end, float x);
    float normaliseLfoRateInBeats (float start, float end, float v);
    float denormaliseLfoIntroInBeats (float start, float end, float x);
    float normaliseLfoIntroInBeats (float start, float end, float v);
    float denormaliseTimeBaseInBeats (float start, float end, float x);
    float normaliseTimeBaseInBeats (float start, float end, float v);
    float denormaliseEnvSusLevel (float start, float end, float x);
    float normaliseEnvSusLevel (float start, float end, float v);
} // namespace XModScalingFunctions

/** Makes a modulatable host parameter together with the 14 host parameters of its own LFO and
    envelope (ids, names, ranges, defaults and texts). Times are stored in beats and shown in beats
    or seconds, following the modulation clock. */
class XModProcessorParameterGenerator
{
public:
    using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;
    using Clock = ryn::mppi::TimeUnit;

    explicit XModProcessorParameterGenerator (Clock& modulationClock) : clock (modulationClock) {}

    /** The part of a modulatable base parameter that knows its sub-parameters. */
    struct ParameterBase
    {
        ParameterBase (const juce::String& id, const juce::String& displayName, Clock* modulationClock)
            : paramID (id), paramName (displayName), timeUnit (modulationClock)
        {
        }

        /** Fills the two id lists and the shape names. */
        void initialiseXModParamIDs();
        /** The 7 LFO sub-parameters. */
        ParameterList getLfoParameters() const;
        /** The 7 envelope sub-parameters. */
        ParameterList getAdsrParameters() const;

        juce::String getXModTimebaseParamString (float beats, int maximumLength) const;
        float getXModTimebaseParamValueFromString (const juce::String& text) const;
        static juce::String getPercentageString (float value);

        // Text functions shared by the base's sub-parameters (they read only the clock).
        static juce::String timeText (const Clock& clock, float beats);
        static float timeValue (const Clock& clock, int maxBeats, const juce::String& text);
        static float percentageValue (const juce::String& text);

        juce::String paramID;
        juce::String paramName;
        juce::StringArray envParamIDs;
        juce::StringArray lfoParamIDs;
        juce::StringArray lfoShapeNames;
        Clock* timeUnit = nullptr;
        int32_t maxBeats = 256;
    };

    /** Every modulatable base parameter is one of these, with T = ProcessorParameterFloat or TimebaseProcessorParameterFloat. */
    template <typename T>
    class ParameterWrapper : public ParameterBase,
                             public T
    {
    public:
        ParameterWrapper (Clock* modulationClock, const juce::String& id, const juce::String& displayName,
                          juce::NormalisableRange<float> r, float def, const juce::String& unit,
                          std::function<juce::String (float, int)> valueToText,
                          std::function<float (const juce::String&)> textToValue)
            : ParameterBase (id, displayName, modulationClock),
              T (id, displayName, r, def, unit, juce::AudioProcessorParameter::genericParameter,
                 std::move (valueToText), std::move (textToValue))
        {
        }

        ~ParameterWrapper() override = default;
    };

    /** The base (a ProcessorParameterFloat), its 7 LFO and its 7 envelope sub-parameters. */
    ParameterList createFloat (const juce::String& parameterID, const juce::String& name,
                               juce::NormalisableRange<float> range, float defaultValue, const juce::String& label,
                               std::function<juce::String (float, int)> valueToText,
                               std::function<float (const juce::String&)> textToValue);

    /** The same with a TimebaseProcessorParameterFloat as the base. */
    ParameterList createTimebaseFloat (const juce::String& parameterID, const juce::String& name,
                                       juce::NormalisableRange<float> range, float defaultValue, const juce::String& label,
                                       std::function<juce::String (float, int)> valueToText,
                                       std::function<float (const juce::String&)> textToValue);

    Clock& getClock() const noexcept { return clock; }

private:
    template <typename T>
    ParameterList create (const juce::String& parameterID, const juce::String& name,
                          juce::NormalisableRange<float> range, float defaultValue, const juce::String& label,
                          std::function<juce::String (float, int)> valueToText,
                          std::function<float (const juce::String&)> textToValue);

    Clock& clock;
};
} // namespace vantik
