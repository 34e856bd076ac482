/*
 * Declares a whole-number host parameter. It keeps its value in an atomic float over a float range
 * built from integer bounds, reports itself as discrete, and converts between values and text
 * through two optional function objects. Static defaults print and parse plain integers.
 * Subclasses override valueChanged to react after setValue accepts a value. get casts the stored
 * float straight to int.
 */
#pragma once

#include "VK_ProcessorParameterBase.h"

namespace vantik
{
/** A whole-number host parameter (also every choice parameter). */
class ProcessorParameterInt : public juce::RangedAudioParameter,
                              public ProcessorParameterBase
{
public:
    ProcessorParameterInt (const juce::String& parameterID, const juce::String& name,
                           int minValue, int maxValue, int defaultValue,
                           const juce::String& label = {},
                           std::function<juce::String (int, int)> intToText = nullptr,
                           std::function<int (const juce::String&)> textToInt = nullptr);
    ~ProcessorParameterInt() override;

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override { return true; }
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    /** Called after every accepted setValue; empty here. */
    virtual void valueChanged (int) {}

    // The cast truncates toward zero, so a stored 2.9 reads as 2. The read is a single atomic
    // load.
    int get() const noexcept { return (int) value.load(); }

    const juce::NormalisableRange<float> range;
    std::atomic<float> value;
    /** The default, already normalised. */
    const float defaultValue;
    // The function receives two ints; defaultIntToText ignores the second and prints only the
    // first.
    const std::function<juce::String (int, int)> valueToTextFunction;
    const std::function<int (const juce::String&)> textToValueFunction;

    static juce::String defaultIntToText (int v, int) { return juce::String (v); }
    // getIntValue parses leading digits and yields 0 for text without a number, so such text maps
    // to 0.
    static int defaultTextToInt (const juce::String& text) { return text.getIntValue(); }

private:
    static juce::NormalisableRange<float> makeRange (int minValue, int maxValue);
};
} // namespace vantik
