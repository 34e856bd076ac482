#pragma once

#include "VK_ProcessorParameterBase.h"

namespace vantik
{
/** A continuous host parameter over a normalisable range. */
class ProcessorParameterFloat : public juce::RangedAudioParameter,
                                public ProcessorParameterBase
{
public:
    ProcessorParameterFloat (const juce::String& parameterID, const juce::String& name,
                             juce::NormalisableRange<float> range, float defaultValue,
                             const juce::String& label = {},
                             juce::AudioProcessorParameter::Category category = juce::AudioProcessorParameter::genericParameter,
                             std::function<juce::String (float, int)> valueToText = nullptr,
                             std::function<float (const juce::String&)> textToValue = nullptr);
    ~ProcessorParameterFloat() override;

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isAutomatable() const override { return automatable; }
    Category getCategory() const override { return category; }
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    /** Called after every accepted setValue; empty here. */
    virtual void valueChanged (float) {}

    float get() const noexcept { return value.load(); }

    /** Decimal places of the default text for a range interval: whole intervals give 0, others their significant decimals, 0 gives 7. */
    static int decimalPlacesForInterval (float interval);

    const juce::NormalisableRange<float> range;
    std::atomic<float> value;
    const float defaultValue;
    const std::function<juce::String (float, int)> valueToTextFunction;
    const std::function<float (const juce::String&)> textToValueFunction;
    /** Cleared by the layout for parameters the host must not automate. */
    bool automatable = true;

private:
    const Category category;
};

/** A float parameter whose value is a time in beats that follows the host tempo while its clock is synced. */
class TimebaseProcessorParameterFloat : public ProcessorParameterFloat
{
public:
    using ProcessorParameterFloat::ProcessorParameterFloat;
    ~TimebaseProcessorParameterFloat() override;

    // Points (in beats) to which the editor's time controls snap while their clock is synced.
    static const std::vector<float> DelayTimeNotchList;
    static const std::vector<float> LfoFreqNotchList;
    static const std::vector<float> XLfoPeriodNotchList;
    static const std::vector<float> XLfoDelayNotchList;
    static const std::vector<float> XAdsrEnvNotchList;

    /** Beat counts and the texts that name them ("1/4", "1 1/2", ...). */
    static const std::map<float, juce::String> TimeToStringMap;
};
} // namespace vantik
