/*
 * Declares the on/off host parameter: an atomic value of 0 or 1 over a 0..1 range with a step of
 * 1, text conversion through replaceable functions, and the locked flags of
 * ProcessorParameterBase.
 */
#pragma once

#include "VK_ProcessorParameterBase.h"

namespace vantik
{
/** An on/off host parameter ("On"/"Off"; parses on, yes, true, off, no, false or a number). */
class ProcessorParameterBool : public juce::RangedAudioParameter,
                               public ProcessorParameterBase
{
public:
    ProcessorParameterBool (const juce::String& parameterID, const juce::String& name, bool defaultValue,
                            const juce::String& label = {},
                            std::function<juce::String (bool, int)> boolToText = nullptr,
                            std::function<bool (const juce::String&)> textToBool = nullptr);
    ~ProcessorParameterBool() override;

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    /** Called after every accepted setValue; empty here. */
    virtual void valueChanged (bool) {}

    // The same 0.5 threshold as getText, read without the host's normalisation.
    bool get() const noexcept { return value.load() >= 0.5f; }

    // The step of 1 leaves 0 and 1 as the only legal values.
    const juce::NormalisableRange<float> range { 0.0f, 1.0f, 1.0f };
    std::atomic<float> value;
    // Already normalised, as 0 and 1 are their own normalised values.
    const float defaultValue;
    const std::function<juce::String (bool, int)> valueToTextFunction;
    const std::function<bool (const juce::String&)> textToValueFunction;

    static juce::String defaultBoolToText (bool v, int);
    static bool defaultTextToBool (const juce::String& text);
};
} // namespace vantik
