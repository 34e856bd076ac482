/*
 * Implements the integer host parameter over a linear range from minValue to maxValue whose snap
 * rounds to whole numbers. The value is stored real and normalised on each read, while the default
 * is kept already normalised.
 */
#include "VK_ProcessorParameterInt.h"

#include <cmath>

namespace vantik
{
juce::NormalisableRange<float> ProcessorParameterInt::makeRange (int minValue, int maxValue)
{
    const auto s = (float) minValue;
    const auto e = (float) maxValue;

    // Linear both ways and clamped: on 0 to 10, 0.34 maps to 3.4, which the snap rounds to 3.
    juce::NormalisableRange<float> r {
        s, e,
        [] (float start, float end, float x) { return juce::jlimit (start, end, start + x * (end - start)); },
        [] (float start, float end, float v) { return juce::jlimit (0.0f, 1.0f, (v - start) / (end - start)); },
        [] (float start, float end, float v) { return std::nearbyint (juce::jlimit (start, end, v)); }
    };
    // The custom snap above does the rounding; the interval of 1 records the step for anything
    // reading the range.
    r.interval = 1.0f;
    return r;
}

ProcessorParameterInt::ProcessorParameterInt (const juce::String& parameterID, const juce::String& parameterName,
                                              int minValue, int maxValue, int def,
                                              const juce::String& unitLabel,
                                              std::function<juce::String (int, int)> intToText,
                                              std::function<int (const juce::String&)> textToInt)
    : juce::RangedAudioParameter (juce::ParameterID { parameterID, 1 }, parameterName, unitLabel),
      range (makeRange (minValue, maxValue)),
      value ((float) def),
      defaultValue (range.convertTo0to1 ((float) def)),
      valueToTextFunction (intToText != nullptr ? std::move (intToText) : defaultIntToText),
      textToValueFunction (textToInt != nullptr ? std::move (textToInt) : defaultTextToInt)
{
}

ProcessorParameterInt::~ProcessorParameterInt() = default;

float ProcessorParameterInt::getValue() const { return convertTo0to1 (value.load()); }

void ProcessorParameterInt::setValue (float newValue)
{
    if (locked.load())
        return;

    value.exchange (convertFrom0to1 (newValue));
    valueChanged ((int) std::nearbyint (value.load()));
}

// Returned as is, having been normalised in the constructor.
float ProcessorParameterInt::getDefaultValue() const { return defaultValue; }

int ProcessorParameterInt::getNumSteps() const
{
    // One step per whole number: 0 to 7 gives 8; an end below the start gives 1.
    return (int) (std::max (range.end, range.start) - range.start) + 1;
}

juce::String ProcessorParameterInt::getText (float normalisedValue, int maximumLength) const
{
    // convertFrom0to1 has already rounded through the snap, so the cast loses nothing.
    return valueToTextFunction ((int) convertFrom0to1 (normalisedValue), maximumLength);
}

float ProcessorParameterInt::getValueForText (const juce::String& text) const
{
    return convertTo0to1 ((float) textToValueFunction (text));
}
} // namespace vantik
