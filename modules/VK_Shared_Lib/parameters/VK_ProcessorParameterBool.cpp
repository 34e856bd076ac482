/*
 * An on/off host parameter that stores 0 or 1 in an atomic float and turns texts into booleans and
 * back through functions given at construction or the defaults below. With a range of 0 to 1, the
 * normalised and stored values are the same.
 */
#include "VK_ProcessorParameterBool.h"

namespace vantik
{
ProcessorParameterBool::ProcessorParameterBool (const juce::String& parameterID, const juce::String& parameterName, bool def,
                                                const juce::String& unitLabel,
                                                std::function<juce::String (bool, int)> boolToText,
                                                std::function<bool (const juce::String&)> textToBool)
    : juce::RangedAudioParameter (juce::ParameterID { parameterID, 1 }, parameterName, unitLabel),
      value (def ? 1.0f : 0.0f),
      defaultValue (def ? 1.0f : 0.0f),
      valueToTextFunction (boolToText != nullptr ? std::move (boolToText) : defaultBoolToText),
      textToValueFunction (textToBool != nullptr ? std::move (textToBool) : defaultTextToBool)
{
}

ProcessorParameterBool::~ProcessorParameterBool() = default;

float ProcessorParameterBool::getValue() const { return value.load(); }

void ProcessorParameterBool::setValue (float newValue)
{
    // A locked parameter drops every change silently, with no valueChanged call.
    if (locked.load())
        return;

    // convertFrom0to1 snaps to the range's step of 1, so 0.6 is stored as 1.
    value.exchange (convertFrom0to1 (newValue));
    valueChanged (value.load() >= 0.5f);
}

float ProcessorParameterBool::getDefaultValue() const { return defaultValue; }
int ProcessorParameterBool::getNumSteps() const { return 2; }
bool ProcessorParameterBool::isDiscrete() const { return true; }
bool ProcessorParameterBool::isBoolean() const { return true; }

juce::String ProcessorParameterBool::getText (float normalisedValue, int maximumLength) const
{
    // Anything from 0.5 up counts as on.
    return valueToTextFunction (normalisedValue >= 0.5f, maximumLength);
}

float ProcessorParameterBool::getValueForText (const juce::String& text) const
{
    return textToValueFunction (text) ? 1.0f : 0.0f;
}

juce::String ProcessorParameterBool::defaultBoolToText (bool v, int)
{
    return v ? juce::translate ("On") : juce::translate ("Off");
}

bool ProcessorParameterBool::defaultTextToBool (const juce::String& text)
{
    // Built once, on the first call, from the translations in force then.
    static const juce::StringArray onWords { juce::translate ("on"), juce::translate ("yes"), juce::translate ("true") };
    static const juce::StringArray offWords { juce::translate ("off"), juce::translate ("no"), juce::translate ("false") };

    const auto lower = text.toLowerCase();

    for (auto& w : onWords)
        if (lower == w)
            return true;

    for (auto& w : offWords)
        if (lower == w)
            return false;

    // Other texts fall back to their integer value: "2" is on, "0" and "abc" are off.
    return lower.getIntValue() != 0;
}
} // namespace vantik
