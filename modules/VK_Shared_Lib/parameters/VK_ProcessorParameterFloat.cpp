/*
 * Implements the continuous host parameter, which keeps its real value in an atomic float and
 * normalises it through its range only when the host asks, together with the beat tables of the
 * tempo-synced kind. Unless a caller supplies its own conversions, values become text with as many
 * decimals as the range's interval has, written with a decimal point in any locale, and texts
 * become values by reading a double.
 */
#include "VK_ProcessorParameterFloat.h"
#include "VK_NumberText.h"

#include <cmath>
#include <limits>

namespace vantik
{
int ProcessorParameterFloat::decimalPlacesForInterval (float interval)
{
    int places = 7;

    // An interval of 0 means a continuous range and keeps all seven places.
    if (interval != 0.0f)
    {
        const auto fraction = std::abs (interval - std::floor (interval));

        // Whole intervals such as 1 or 5 leave no fraction and give 0 places.
        if (fraction < std::numeric_limits<float>::min() || fraction <= fraction * std::numeric_limits<float>::epsilon())
            return 0;

        // Seven decimals as an integer, in double: 0.01f gives 100000, whose five trailing zeros
        // leave 2 places; 2.5 gives 25000000 and 1 place.
        auto n = std::llabs (std::llround ((double) interval * 1.0e7));

        while (places > 0 && n % 10 == 0)
        {
            n /= 10;
            --places;
        }
    }

    return places;
}

ProcessorParameterFloat::ProcessorParameterFloat (const juce::String& parameterID, const juce::String& parameterName,
                                                  juce::NormalisableRange<float> r, float def,
                                                  const juce::String& unitLabel,
                                                  juce::AudioProcessorParameter::Category cat,
                                                  std::function<juce::String (float, int)> valueToText,
                                                  std::function<float (const juce::String&)> textToValue)
    : juce::RangedAudioParameter (juce::ParameterID { parameterID, 1 }, parameterName, unitLabel),
      range (r),
      value (def),
      defaultValue (def),
      valueToTextFunction (valueToText != nullptr
                               ? std::move (valueToText)
                               : [places = decimalPlacesForInterval (r.interval)] (float v, int maximumLength)
                                 {
                                     // With interval 0.01, 0.5 prints as "0.50"; with whole
                                     // intervals, six significant digits, so 1234.5 prints as
                                     // "1234.5".
                                     auto text = places > 0 ? formatNumber ((double) v, std::chars_format::fixed, places)
                                                            : formatNumber ((double) v, std::chars_format::general, 6);
                                     // A positive maximumLength cuts the text; 0 or less keeps it
                                     // whole.
                                     return maximumLength > 0 ? text.substring (0, maximumLength) : text;
                                 }),
      textToValueFunction (textToValue != nullptr
                               ? std::move (textToValue)
                               : [] (const juce::String& text) { return (float) text.getDoubleValue(); }),
      category (cat)
{
}

ProcessorParameterFloat::~ProcessorParameterFloat() = default;

// The value is stored real and normalised on each read.
float ProcessorParameterFloat::getValue() const { return convertTo0to1 (value.load()); }

void ProcessorParameterFloat::setValue (float newValue)
{
    // A locked parameter drops every change silently, with no valueChanged call.
    if (locked.load())
        return;

    // Stores the real value, from a normalised input clamped to 0..1 and snapped by the range, and
    // passes that real value to valueChanged.
    value.exchange (convertFrom0to1 (newValue));
    valueChanged (value.load());
}

// defaultValue is real too, so it is normalised here.
float ProcessorParameterFloat::getDefaultValue() const { return convertTo0to1 (defaultValue); }

int ProcessorParameterFloat::getNumSteps() const { return juce::AudioProcessor::getDefaultNumParameterSteps(); }

juce::String ProcessorParameterFloat::getText (float normalisedValue, int maximumLength) const
{
    return valueToTextFunction (convertFrom0to1 (normalisedValue), maximumLength);
}

float ProcessorParameterFloat::getValueForText (const juce::String& text) const
{
    auto v = textToValueFunction (text);

    // A text such as "nan" reads as no number at all, never as a value off every range.
    if (std::isnan (v))
        v = 0.0f;

    // A typed value off the range is clamped first: "3000" on a 0 to 1000 range gives 1.
    return convertTo0to1 (v);
}

//==============================================================================
TimebaseProcessorParameterFloat::~TimebaseProcessorParameterFloat() = default;

// Each list runs in ascending order, in beats.
const std::vector<float> TimebaseProcessorParameterFloat::DelayTimeNotchList {
    1.0f / 32, 1.0f / 24, 1.0f / 16, 1.0f / 12, 1.0f / 8, 1.0f / 6, 3.0f / 16, 1.0f / 4,
    1.0f / 3, 3.0f / 8, 1.0f / 2, 2.0f / 3, 3.0f / 4, 1.0f, 1.5f, 2.0f
};

const std::vector<float> TimebaseProcessorParameterFloat::LfoFreqNotchList {
    1.0f / 10, 1.0f / 8, 1.0f / 6, 1.0f / 5, 1.0f / 4, 1.0f / 3, 3.0f / 8, 1.0f / 2, 2.0f / 3, 3.0f / 4, 1.0f, 4.0f / 3,
    1.5f, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 10.0f, 12.0f, 14.0f, 16.0f, 18.0f, 20.0f
};

const std::vector<float> TimebaseProcessorParameterFloat::XLfoPeriodNotchList {
    1.0f / 64, 1.0f / 32, 1.0f / 24, 1.0f / 16, 1.0f / 12, 1.0f / 8, 1.0f / 6, 1.0f / 4, 1.0f / 3, 3.0f / 8, 1.0f / 2,
    2.0f / 3, 3.0f / 4, 1.0f, 4.0f / 3, 1.5f, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 12.0f, 16.0f, 24.0f, 32.0f, 48.0f, 64.0f,
    96.0f, 128.0f, 192.0f, 256.0f
};

const std::vector<float> TimebaseProcessorParameterFloat::XLfoDelayNotchList {
    0.0f, 1.0f / 16, 1.0f / 8, 1.0f / 4, 1.0f / 3, 3.0f / 8, 1.0f / 2, 2.0f / 3, 3.0f / 4, 1.0f, 4.0f / 3, 1.5f, 2.0f,
    3.0f, 4.0f, 6.0f, 8.0f, 12.0f, 16.0f, 24.0f, 32.0f, 48.0f, 64.0f, 96.0f, 128.0f, 192.0f, 256.0f
};

const std::vector<float> TimebaseProcessorParameterFloat::XAdsrEnvNotchList {
    0.0f, 1.0f / 256, 1.0f / 192, 1.0f / 128, 0.010869565f, 1.0f / 64, 1.0f / 32, 1.0f / 24, 1.0f / 16, 1.0f / 12,
    1.0f / 8, 1.0f / 6, 1.0f / 4, 1.0f / 3, 3.0f / 8, 1.0f / 2, 2.0f / 3, 3.0f / 4, 1.0f, 4.0f / 3, 1.5f, 2.0f, 3.0f,
    4.0f, 6.0f, 8.0f, 12.0f, 16.0f, 24.0f, 32.0f, 48.0f, 64.0f, 96.0f, 128.0f, 192.0f, 256.0f
};

// Keys compare exactly: 1.0f / 4 finds "1/4", but a value one rounding step away finds nothing.
const std::map<float, juce::String> TimebaseProcessorParameterFloat::TimeToStringMap {
    { 1.0f / 32, "1/32" }, { 1.0f / 24, "1/24" }, { 1.0f / 16, "1/16" }, { 1.0f / 12, "1/12" }, { 0.1f, "1/10" },
    { 1.0f / 8, "1/8" },   { 1.0f / 6, "1/6" },   { 3.0f / 16, "3/16" }, { 1.0f / 6, "1/6" },   { 1.0f / 4, "1/4" },
    { 1.0f / 3, "1/3" },   { 3.0f / 8, "3/8" },   { 1.0f / 2, "1/2" },   { 2.0f / 3, "2/3" },   { 3.0f / 4, "3/4" },
    { 1.0f, "1" },         { 4.0f / 3, "4/3" },   { 1.5f, "1 1/2" },     { 2.0f, "2" },         { 3.0f, "3" },
    { 4.0f, "4" },         { 6.0f, "6" },         { 8.0f, "8" },         { 10.0f, "10" }
};
} // namespace vantik
