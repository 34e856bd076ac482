/*
 * Builds one modulatable host parameter together with the 14 host parameters of its own LFO and
 * envelope, and supplies the range curves and text conversions those parameters use. The create
 * template makes the base as a ParameterWrapper, fills its id lists and shape names, then asks it
 * for 7 LFO and 7 envelope sub-parameters, and returns the base first, then the LFO list, then the
 * envelope list. Every time value is stored in beats. The timeText and timeValue functions turn
 * beats into text and back, showing beats or seconds as the clock's atomic_time_base says. Each
 * sub-parameter keeps a pointer to the generator's clock inside its text functions, so that clock
 * is read whenever a text is made or parsed.
 */
#include "VK_XModProcessorParameterGenerator.h"
#include "VK_Shared_Lib/dsp/ScopedCLocale.h"
#include "VK_XModParameterIDs.h"

#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>

namespace vantik
{
//==============================================================================
ModulatorParameterFloat::ModulatorParameterFloat (const juce::String& id, const juce::String& parent,
                                                  const juce::String& modulator, juce::NormalisableRange<float> r,
                                                  float def, const juce::String& unit,
                                                  std::function<juce::String (float, int)> valueToText,
                                                  std::function<float (const juce::String&)> textToValue)
    : ProcessorParameterFloat (id, parent + " " + modulator, r, def, unit,
                               juce::AudioProcessorParameter::genericParameter, std::move (valueToText), std::move (textToValue)),
      ModulatorParameterBase (parent, modulator)
{
}

ModulatorParameterFloat::~ModulatorParameterFloat() = default;

// The host name is the parent's display name, a space and the sub-parameter name; for example a
// parent "Cutoff" gives "Cutoff LFO Shape".
ModulatorParameterInt::ModulatorParameterInt (const juce::String& id, const juce::String& parent,
                                              const juce::String& modulator, int minValue, int maxValue, int def,
                                              const juce::String& unit, std::function<juce::String (int, int)> intToText,
                                              std::function<int (const juce::String&)> textToInt)
    : ProcessorParameterInt (id, parent + " " + modulator, minValue, maxValue, def, unit,
                             std::move (intToText), std::move (textToInt)),
      ModulatorParameterBase (parent, modulator)
{
}

ModulatorParameterInt::~ModulatorParameterInt() = default;

//==============================================================================
namespace XModScalingFunctions
{
    // log2e is 1/ln2, and each "MinusOne" constant is the power minus one (4096 − 1 and 65536 −
    // 1), used as the divisor that makes each curve end exactly at 1.
    constexpr double ln2 = 0.6931471805599453;
    constexpr double log2e = 1.4426950408889634;
    constexpr double ln4096 = 8.317766166719343;
    constexpr double ln65536 = 11.090354888959125;
    constexpr double exp4096MinusOne = 4094.999999999997;
    constexpr double exp65536MinusOne = 65534.99999999998;

    // Computes 2^(14x − 6) and ignores start and end, so the curve runs from 2^-6 = 1/64 beat at x
    // = 0 to 2^8 = 256 beats at x = 1; x = 6/14 ≈ 0.4286 gives the 1-beat default.
    float denormaliseLfoRateInBeats (float, float, float x)
    {
        return (float) std::exp ((14.0 * x - 6.0) * ln2);
    }

    float normaliseLfoRateInBeats (float, float, float v)
    {
        // The inverse, (log2 v + 6) / 14, where 0.0714… is 1/14; v = 1 gives 6/14 ≈ 0.4286.
        return (float) ((std::log ((double) v) * log2e + 6.0) * 0.07142857142857142);
    }

    float denormaliseLfoIntroInBeats (float, float, float x)
    {
        // Computes (4096^x − 1) / 4095 × 256, which gives 0 at x = 0 and 256 beats at x = 1; x =
        // 0.5 gives 63/4095 × 256 ≈ 3.94 beats.
        return (float) ((std::exp (x * ln4096) - 1.0) / exp4096MinusOne * 256.0);
    }

    float normaliseLfoIntroInBeats (float, float, float v)
    {
        // The inverse of the fade-in curve, where 0.00390625 is 1/256.
        return (float) (std::log ((double) v * 0.00390625 * exp4096MinusOne + 1.0) / ln4096);
    }

    float denormaliseTimeBaseInBeats (float, float end, float x)
    {
        // Computes end × (65536^x − 1) / 65535, a steep curve from 0 to end; with end = 256, x =
        // 0.5 gives 256 × 255/65535 ≈ 0.996 beat.
        return (float) ((double) end * (std::exp (x * ln65536) - 1.0) / exp65536MinusOne);
    }

    float normaliseTimeBaseInBeats (float, float end, float v)
    {
        // The inverse of the envelope-time curve, which divides by end, so end must be non-zero.
        return (float) (std::log (1.0 + (1.0 / (double) end) * (double) v * exp65536MinusOne) / ln65536);
    }

    // Maps 0..1 linearly onto −1..1; x = 0.5 gives 0.
    float denormaliseEnvSusLevel (float, float, float x) { return x + x - 1.0f; }
    float normaliseEnvSusLevel (float, float, float v) { return (v + 1.0f) * 0.5f; }
} // namespace XModScalingFunctions

//==============================================================================
namespace
{
    using Clock = ryn::mppi::TimeUnit;

    // An interval of 0 makes the range continuous, and a skew of 1 keeps it linear.
    juce::NormalisableRange<float> linearRange (float start, float end)
    {
        return { start, end, 0.0f, 1.0f };
    }

    // Uses the JUCE range form that takes custom to-and-from-0..1 functions; the nullptr means no
    // snapping function is applied.
    juce::NormalisableRange<float> mappedRange (float start, float end,
                                                float (*from0to1) (float, float, float),
                                                float (*to0to1) (float, float, float))
    {
        return { start, end, from0to1, to0to1, nullptr };
    }

    /** The leading number of a text, as the C library reads it; false when there is none. */
    bool readLeadingNumber (const juce::String& text, double& number)
    {
        // sscanf reads the decimal separator of the current C locale, so the scoped locale guard
        // is held across the call. "%lf" skips leading blanks and stops at the first non-number,
        // so "1.5 s" reads as 1.5, while "abc" returns false.
        const ScopedCLocale decimalPoint;
        return std::sscanf (text.toRawUTF8(), "%lf", &number) == 1;
    }

    /** Whether a time text names its unit as beats, as the synced time texts do ("1 1/2 Beats");
        if so, beatsPart receives the text before the word. */
    bool stripBeatsWord (const juce::String& text, juce::String& beatsPart)
    {
        // The trimmed text "1 1/2 BEATS" matches in any case, and beatsPart becomes "1 1/2".
        const auto trimmed = text.trim();

        if (! trimmed.endsWithIgnoreCase ("beats"))
            return false;

        // Drops the five characters of "beats". A text of just "Beats" leaves an empty beatsPart.
        beatsPart = trimmed.dropLastCharacters (5).trim();
        return true;
    }
} // namespace

// In beats display (atomic_time_base 1), the clock prints the fraction into an 8-byte buffer
// limited to 7 characters, which leaves room for the terminator. Otherwise beats become seconds at
// the current tempo; for example 2 beats at 120 bpm gives 1 s. The seconds are floored at 0.0001,
// printed with "%g" under the C locale, and cut to 7 characters before " S".
juce::String XModProcessorParameterGenerator::ParameterBase::timeText (const Clock& clock, float beats)
{
    if (clock.atomic_time_base.load() == 1)
    {
        char buf[8] = {};
        Clock::print_beat_fraction (buf, (double) beats, 7);
        return juce::String (buf) + " Beats";
    }

    const double seconds = (double) beats * 60.0 / clock.bpm.load();
    char buf[64] = {};
    {
        const ScopedCLocale decimalPoint;
        std::snprintf (buf, sizeof (buf), "%g", std::max (seconds, 0.0001) * 1.00001);
    }
    return juce::String (buf).substring (0, 7) + " S";
}

// Parses a time text into beats, clamped to maxBeats. A trailing "beats" always wins. Otherwise in
// beats display, "ms" means milliseconds and any s or S means seconds. A bare number follows
// time_base: 1 scans beats, 2 reads milliseconds, anything else reads seconds. In seconds display
// the leading number is taken as seconds. Seconds become beats at the current tempo, so 0.5 s at
// 120 bpm gives 1 beat.
float XModProcessorParameterGenerator::ParameterBase::timeValue (const Clock& clock, int maxBeats, const juce::String& text)
{
    const auto tempo = clock.bpm.load();
    const auto longest = (double) maxBeats;

    // A count of beats named as such is a beat count in either mode: this is how the synced texts read.
    juce::String beatsPart;
    if (stripBeatsWord (text, beatsPart))
    {
        bool ok = true;
        const auto beats = Clock::scan_beats (beatsPart.toRawUTF8(), ok);

        if (ok)
            return (float) juce::jlimit (0.0, longest, beats);

        return (float) text.getDoubleValue();
    }

    double seconds = 0.0;
    double beats = 0.0;
    bool valid = false;
    bool haveBeats = false;

    if (clock.atomic_time_base.load() == 1)
    {
        double number = 0.0;

        // "ms" is tested before the s/S test because "ms" also contains an s.
        if (text.containsIgnoreCase ("ms"))
        {
            valid = readLeadingNumber (text, number);
            seconds = number * 0.001;
        }
        else if (text.containsAnyOf ("sS"))
        {
            valid = readLeadingNumber (text, number);
            seconds = number;
        }
        else if (clock.time_base.load() == 1)
        {
            bool ok = true;
            beats = Clock::scan_beats (text.toRawUTF8(), ok);
            valid = ok;
            haveBeats = true;
        }
        else
        {
            valid = readLeadingNumber (text, number);
            seconds = clock.time_base.load() == 2 ? number * 0.001 : number;
        }
    }
    else
    {
        valid = readLeadingNumber (text, seconds);
    }

    if (! haveBeats)
    {
        // Negative, NaN and infinite second counts are rejected here, before the tempo conversion.
        valid = valid && seconds >= 0.0 && std::isfinite (seconds);
        beats = seconds * tempo / 60.0;
    }

    if (! valid || ! std::isfinite (beats))
        return (float) text.getDoubleValue();

    return (float) juce::jlimit (1.0 / 64.0, longest, beats);
}

float XModProcessorParameterGenerator::ParameterBase::percentageValue (const juce::String& text)
{
    // Reads the leading number, so "50" and "50 %" both give 0.5.
    return (float) (text.getDoubleValue() / 100.0);
}

juce::String XModProcessorParameterGenerator::ParameterBase::getPercentageString (float value)
{
    // Rounds the fraction to 4 decimals, which is 2 decimals of percent: 0.123456 becomes 1235 and
    // is shown as "12.35 %". The classic locale keeps a point as the decimal separator.
    const float r = std::round (value * 10000.0f);
    const float p = r / 10000.0f * 100.0f;
    std::ostringstream s;
    s.imbue (std::locale::classic());
    s << p;
    return juce::String (s.str()) + " %";
}

juce::String XModProcessorParameterGenerator::ParameterBase::getXModTimebaseParamString (float beats, int) const
{
    // Uses this base's own clock pointer, which must be non-null.
    return timeText (*timeUnit, beats);
}

float XModProcessorParameterGenerator::ParameterBase::getXModTimebaseParamValueFromString (const juce::String& text) const
{
    return timeValue (*timeUnit, maxBeats, text);
}

// Each id is paramID followed directly by a suffix. StringArray::add appends, so a second call
// would duplicate every id.
void XModProcessorParameterGenerator::ParameterBase::initialiseXModParamIDs()
{
    namespace S = XModParameterIDs;

    for (const auto* suffix : { &S::LfoRate, &S::LfoDepth, &S::LfoShape, &S::LfoSampleHold, &S::LfoSmoothing, &S::LfoResync, &S::LfoFadeIn })
        lfoParamIDs.add (paramID + *suffix);

    for (const auto* suffix : { &S::EnvAttack, &S::EnvDecay, &S::EnvSustainTime, &S::EnvSustainLevel, &S::EnvRelease, &S::EnvAmp, &S::EnvVelocity })
        envParamIDs.add (paramID + *suffix);

    // Ten names, one for each value of the 0..9 LFO shape range.
    lfoShapeNames = { "Sine", "Triangle", "Square", "Ramp Up", "Cos Up", "Ramp Down", "Cos Down", "Random", "Red Noise", "Brown Noise" };
}

XModProcessorParameterGenerator::ParameterList XModProcessorParameterGenerator::ParameterBase::getLfoParameters() const
{
    namespace S = XModParameterIDs;
    namespace F = XModScalingFunctions;

    jassert (timeUnit != nullptr);
    // The clock pointer and maxBeats are copied into the text lambdas rather than capturing this,
    // so the sub-parameters depend only on the clock.
    const Clock* clockPtr = timeUnit;
    const int longest = maxBeats;
    const auto maxB = (float) maxBeats;

    auto timeToText = [clockPtr] (float v, int) { return timeText (*clockPtr, v); };
    auto textToTime = [clockPtr, longest] (const juce::String& t) { return timeValue (*clockPtr, longest, t); };
    auto percentToText = [] (float v, int) { return getPercentageString (v); };
    // A resync value of exactly 1 shows as "Off", and every other value shows as a percentage.
    auto resyncToText = [] (float v, int) { return v == 1.0f ? juce::String ("Off") : getPercentageString (v); };
    // Copies the shape names at this moment and clamps the index into them. This is why
    // initialiseXModParamIDs must run before this method, since an empty list would give jlimit a
    // maximum of −1.
    auto shapeToText = [names = lfoShapeNames] (int v, int) { return names[juce::jlimit (0, names.size() - 1, v)]; };

    ParameterList list;
    // The default of 1 beat sits at about 0.4286 on the rate curve. The range is given as
    // 1/64..maxBeats, but the curve functions themselves ignore start and end.
    list.push_back (std::make_unique<ModulatorParameterFloat> (paramID + S::LfoRate, paramName, "LFO Rate",
                                                               mappedRange (1.0f / 64.0f, maxB, F::denormaliseLfoRateInBeats, F::normaliseLfoRateInBeats),
                                                               1.0f, juce::String(), timeToText, textToTime));
    list.push_back (std::make_unique<ModulatorParameterFloat> (paramID + S::LfoDepth, paramName, "LFO Amount", linearRange (0.0f, 1.0f),
                                                               0.0f, juce::String(), percentToText, percentageValue));
    // No text-to-int function is passed for the shape.
    list.push_back (std::make_unique<ModulatorParameterInt> (paramID + S::LfoShape, paramName, "LFO Shape", 0, 9, 0, juce::String(),
                                                             shapeToText, nullptr));
    list.push_back (std::make_unique<ModulatorParameterFloat> (paramID + S::LfoSampleHold, paramName, "LFO Sample Hold", linearRange (0.0f, 1.0f),
                                                               0.0f, juce::String(), percentToText, percentageValue));
    list.push_back (std::make_unique<ModulatorParameterFloat> (paramID + S::LfoSmoothing, paramName, "LFO Smoothing", linearRange (0.0f, 1.0f),
                                                               0.0f, juce::String(), percentToText, percentageValue));
    list.push_back (std::make_unique<ModulatorParameterFloat> (paramID + S::LfoResync, paramName, "LFO Resync", linearRange (0.0f, 1.0f),
                                                               0.0f, juce::String(), resyncToText, percentageValue));
    list.push_back (std::make_unique<ModulatorParameterFloat> (paramID + S::LfoFadeIn, paramName, "LFO Fade In",
                                                               mappedRange (0.0f, maxB, F::denormaliseLfoIntroInBeats, F::normaliseLfoIntroInBeats),
                                                               0.0f, juce::String(), timeToText, textToTime));
    return list;
}

XModProcessorParameterGenerator::ParameterList XModProcessorParameterGenerator::ParameterBase::getAdsrParameters() const
{
    namespace S = XModParameterIDs;
    namespace F = XModScalingFunctions;

    jassert (timeUnit != nullptr);
    const Clock* clockPtr = timeUnit;
    const int longest = maxBeats;
    const auto maxB = (float) maxBeats;

    auto timeToText = [clockPtr] (float v, int) { return timeText (*clockPtr, v); };
    auto textToTime = [clockPtr, longest] (const juce::String& t) { return timeValue (*clockPtr, longest, t); };
    auto percentToText = [] (float v, int) { return getPercentageString (v); };
    // Builds the same envelope-time range for attack, decay, slope time and release, each scaled
    // to maxBeats.
    auto timeRange = [maxB] { return mappedRange (0.0f, maxB, F::denormaliseTimeBaseInBeats, F::normaliseTimeBaseInBeats); };

    ParameterList list;
    list.push_back (std::make_unique<ModulatorParameterFloat> (paramID + S::EnvAttack, paramName, "Env Attack", timeRange(),
                                                               0.0f, juce::String(), timeToText, textToTime));
    list.push_back (std::make_unique<ModulatorParameterFloat> (paramID + S::EnvDecay, paramName, "Env Decay", timeRange(),
                                                               0.0f, juce::String(), timeToText, textToTime));
    list.push_back (std::make_unique<ModulatorParameterFloat> (paramID + S::EnvSustainTime, paramName, "Env Slope Time", timeRange(),
                                                               0.0f, juce::String(), timeToText, textToTime));
    // The slope start runs from −1 to 1 and is shown as a percentage, so −1 reads "-100 %".
    list.push_back (std::make_unique<ModulatorParameterFloat> (paramID + S::EnvSustainLevel, paramName, "Env Slope Start",
                                                               mappedRange (-1.0f, 1.0f, F::denormaliseEnvSusLevel, F::normaliseEnvSusLevel),
                                                               0.0f, juce::String(), percentToText, percentageValue));
    list.push_back (std::make_unique<ModulatorParameterFloat> (paramID + S::EnvRelease, paramName, "Env Release", timeRange(),
                                                               0.0f, juce::String(), timeToText, textToTime));
    list.push_back (std::make_unique<ModulatorParameterFloat> (paramID + S::EnvAmp, paramName, "Env Amp", linearRange (-1.0f, 1.0f),
                                                               0.0f, juce::String(), percentToText, percentageValue));
    list.push_back (std::make_unique<ModulatorParameterFloat> (paramID + S::EnvVelocity, paramName, "Env Velo", linearRange (-1.0f, 1.0f),
                                                               0.0f, juce::String(), percentToText, percentageValue));
    return list;
}

//==============================================================================
template <typename T>
XModProcessorParameterGenerator::ParameterList XModProcessorParameterGenerator::create (const juce::String& parameterID, const juce::String& name,
                                                                                       juce::NormalisableRange<float> range, float defaultValue,
                                                                                       const juce::String& label,
                                                                                       std::function<juce::String (float, int)> valueToText,
                                                                                       std::function<float (const juce::String&)> textToValue)
{
    // The base receives the generator's clock, and every sub-parameter's text lambdas later read
    // that same clock.
    auto base = std::make_unique<ParameterWrapper<T>> (&clock, parameterID, name, range, defaultValue, label,
                                                       std::move (valueToText), std::move (textToValue));
    // Must come before getLfoParameters, because the shape text copies lfoShapeNames when the list
    // is built.
    base->initialiseXModParamIDs();

    auto lfo = base->getLfoParameters();
    auto env = base->getAdsrParameters();

    ParameterList result;
    // Reserves 15 slots: the base, 7 LFO and 7 envelope sub-parameters, in that order.
    result.reserve (15);
    result.push_back (std::move (base));
    for (auto& p : lfo)
        result.push_back (std::move (p));
    for (auto& p : env)
        result.push_back (std::move (p));
    return result;
}

XModProcessorParameterGenerator::ParameterList XModProcessorParameterGenerator::createFloat (const juce::String& parameterID, const juce::String& name,
                                                                                            juce::NormalisableRange<float> range, float defaultValue,
                                                                                            const juce::String& label,
                                                                                            std::function<juce::String (float, int)> valueToText,
                                                                                            std::function<float (const juce::String&)> textToValue)
{
    // Differs from createTimebaseFloat only in the base's parameter type.
    return create<ProcessorParameterFloat> (parameterID, name, range, defaultValue, label, std::move (valueToText), std::move (textToValue));
}

XModProcessorParameterGenerator::ParameterList XModProcessorParameterGenerator::createTimebaseFloat (const juce::String& parameterID, const juce::String& name,
                                                                                                    juce::NormalisableRange<float> range, float defaultValue,
                                                                                                    const juce::String& label,
                                                                                                    std::function<juce::String (float, int)> valueToText,
                                                                                                    std::function<float (const juce::String&)> textToValue)
{
    return create<TimebaseProcessorParameterFloat> (parameterID, name, range, defaultValue, label, std::move (valueToText), std::move (textToValue));
}
} // namespace vantik
