// Range mappings and value texts of the host parameters.

#include "Helpers.h"
#include "ScalingFunctions.h"
#include "VK_Shared_Lib/parameters/VK_ProcessorParameterFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
using ToText = std::function<juce::String (float, int)>;
using FromText = std::function<float (const juce::String&)>;

// One row of the text table: a label used only in failure messages, the text function under test,
// the real value fed to it and the exact text it must return.
struct TextCase
{
    const char* function;
    ToText toText;
    float value;
    const char* expected;
};

// One row of the reading table. A tolerance of 0 demands an exact result, and an infinite expected
// value is compared for equality instead.
struct ParseCase
{
    const char* function;
    FromText fromText;
    const char* text;
    float expected;
    float tolerance;
};

TEST (ScalingFunctionsText, ValuesShowAsTheirTexts)
{
    using namespace ScalingFunctions;

    // 0.5 is 20·log10 0.5 = -6.0206 dB, shown as "-6.02 dB"; 0.00001 is exactly -100 dB and
    // already shows "-INF". Percentages keep up to two decimals with trailing zeros dropped:
    // 0.12345 gives "12.35 %" and 0.000049 (0.0049 %) gives "0 %". The mix shows both sides, and
    // 0.999 gives "99/1", not "100/0". Cents are the value times 100 in whole cents, so 0.00995
    // gives "+1".
    const TextCase cases[] {
        { "dB", decibelStringFromValue, 1.0f, "+0.00 dB" },
        { "dB", decibelStringFromValue, 0.5f, "-6.02 dB" },
        { "dB", decibelStringFromValue, 2.0f, "+6.02 dB" },
        { "dB", decibelStringFromValue, 0.0f, "-INF dB" },
        { "dB", decibelStringFromValue, 16.0f, "+24.08 dB" },
        { "dB", decibelStringFromValue, 0.00001f, "-INF dB" }, // -100 dB is minus infinity
        { "dB", decibelStringFromValue, -1.0f, "-INF dB" },    // never "nan dB"
        { "%", getPercentageString, 0.5f, "50 %" },
        { "%", getPercentageString, 0.12345f, "12.35 %" },
        { "%", getPercentageString, 1.0f / 3.0f, "33.33 %" },
        { "%", getPercentageString, 0.001f, "0.1 %" },
        { "%", getPercentageString, 0.00005f, "0.01 %" },
        { "%", getPercentageString, 0.000049f, "0 %" },
        { "%", getPercentageString, -0.25f, "-25 %" },
        { "%", getPercentageString, -1.0f, "-100 %" },
        { "%", getPercentageString, 0.0f, "0 %" },
        { "%", getPercentageString, 1.0f, "100 %" },
        { "ST", oscDetuneStringFromValue, 1.5f, "+1.5 ST" },
        { "ST", oscDetuneStringFromValue, -2.0f, "-2 ST" },
        { "ST", oscDetuneStringFromValue, 0.0f, "0 ST" },
        { "ST", oscDetuneStringFromValue, 0.004f, "0 ST" },
        { "ST", oscDetuneStringFromValue, 0.005f, "+0.01 ST" },
        { "mix", modMixStringFromValue, 0.3f, "30/70 %" },
        { "mix", modMixStringFromValue, 0.5f, "50/50 %" },
        { "mix", modMixStringFromValue, 0.0f, "0/100 %" },
        { "mix", modMixStringFromValue, 1.0f, "100/0 %" },
        { "mix", modMixStringFromValue, 0.999f, "99/1 %" },
        { "cents", globalDetuneStringFromValue, 0.5f, "+50 Cents" },
        { "cents", globalDetuneStringFromValue, 12.0f, "+1200 Cents" },
        { "cents", globalDetuneStringFromValue, -0.25f, "-25 Cents" },
        { "cents", globalDetuneStringFromValue, 0.004f, "0 Cents" },
        { "cents", globalDetuneStringFromValue, 0.00995f, "+1 Cents" },
        { "cents", globalDetuneStringFromValue, -12.0f, "-1200 Cents" },
        { "env", envStringFromValue, 0.5f, "500 ms" },
        { "env", envStringFromValue, 12.0f, "12000 ms" },
        { "env", envStringFromValue, 0.001f, "1 ms" },
        { "env", envStringFromValue, 0.0055f, "5.5 ms" },
        { "env", envStringFromValue, 0.00123456f, "1.23 ms" },
        { "env", envStringFromValue, 0.0005f, "0.5 ms" },
        { "env", envStringFromValue, 48.0f, "48000 ms" },
        { "glide", glideStringFromValue, 0.25f, "250 ms/oct" },
        { "glide", glideStringFromValue, 0.0015f, "1 ms/oct" },
        { "glide", glideStringFromValue, 0.0f, "0 ms/oct" },
        { "predelay", preDelayStringFromValue, 0.1234f, "0.123 S" },
        { "predelay", preDelayStringFromValue, 0.0f, "0 S" },
        { "predelay", preDelayStringFromValue, 1.0f, "1 S" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.toText (c.value, 0), juce::String (c.expected)) << c.function << " of " << c.value;
        // No text function cuts its text to the host's maximum length.
        EXPECT_EQ (c.toText (c.value, 2), juce::String (c.expected)) << c.function << " of " << c.value << " at length 2";
    }
}

TEST (ScalingFunctionsText, TextsReadBackAsValues)
{
    using namespace ScalingFunctions;
    const float inf = std::numeric_limits<float>::infinity();

    // Reading is lenient: units may be left out, and decibel units match in any case. "-INF" gives
    // gain 0 and the unreadable "loud" gives unity gain 1, while every other unreadable text here
    // gives 0. Cents come back as whole semitones: +50 gives 1, +12.6 gives 0, -150 gives -2. "0.5
    // s" reads as 0.0005, so the envelope reader takes its number as milliseconds whatever the
    // unit. The mix reader takes "99.9" as 0.99.
    const ParseCase cases[] {
        { "dB", valueFromDecibelString, "-6.02 dB", 0.5f, 0.001f },
        { "dB", valueFromDecibelString, "-6.02", 0.5f, 0.001f },
        { "dB", valueFromDecibelString, "-6.02db", 0.5f, 0.001f },
        { "dB", valueFromDecibelString, "+6.02 dB", 2.0f, 0.002f },
        { "dB", valueFromDecibelString, "-INF dB", 0.0f, 0.0f },
        { "dB", valueFromDecibelString, "-INF", 0.0f, 0.0f },
        { "dB", valueFromDecibelString, "loud", 1.0f, 0.0f },
        { "%", getPercentageValueFromString, "50 %", 0.5f, 0.0f },
        { "%", getPercentageValueFromString, "50", 0.5f, 0.0f },
        { "%", getPercentageValueFromString, "25", 0.25f, 0.0f },
        { "%", getPercentageValueFromString, "-25 %", -0.25f, 0.0f },
        { "%", getPercentageValueFromString, "half", 0.0f, 0.0f },
        { "ST", oscDetuneValueFromString, "+1.5 ST", 1.5f, 0.0f },
        { "ST", oscDetuneValueFromString, "-2 ST", -2.0f, 0.0f },
        { "ST", oscDetuneValueFromString, "ST", 0.0f, 0.0f },
        { "mix", valueFromModMixString, "30/70 %", 0.3f, 0.0f },
        { "mix", valueFromModMixString, "99.9", 0.99f, 0.0f },
        { "mix", valueFromModMixString, "none", 0.0f, 0.0f },
        { "cents", globalDetuneValueFromString, "+50 Cents", 1.0f, 0.0f },
        { "cents", globalDetuneValueFromString, "+12.6 Cents", 0.0f, 0.0f },
        { "cents", globalDetuneValueFromString, "-150 Cents", -2.0f, 0.0f },
        { "cents", globalDetuneValueFromString, "+1200 Cents", 12.0f, 0.0f },
        { "cents", globalDetuneValueFromString, "Cents", 0.0f, 0.0f },
        { "env", envValueFromString, "500 ms", 0.5f, 0.0f },
        { "env", envValueFromString, "0.5 s", 0.0005f, 0.0f },
        { "env", envValueFromString, "slow", 0.0f, 0.0f },
        { "glide", glideValueFromString, "250 ms/oct", 0.25f, 0.0f },
        { "glide", glideValueFromString, "", 0.0f, 0.0f },
        { "predelay", preDelayValueFromString, "0.25 S", 0.25f, 0.0f },
        { "predelay", preDelayValueFromString, "S", 0.0f, 0.0f },
        { "predelay", preDelayValueFromString, "1e-1", 0.1f, 0.0f },
        { "predelay", preDelayValueFromString, "inf", inf, 0.0f },
    };

    for (const auto& c : cases)
    {
        const float got = c.fromText (c.text);

        // EXPECT_NEAR cannot take an infinite expectation, since infinity minus infinity is NaN,
        // so the "inf" predelay case is checked for equality.
        if (std::isinf (c.expected))
            EXPECT_EQ (got, c.expected) << c.function << " of \"" << c.text << "\"";
        else
            EXPECT_NEAR (got, c.expected, c.tolerance) << c.function << " of \"" << c.text << "\"";
    }
}

TEST (ScalingFunctionsText, LeadingNumberReadsOnlyTheNumberAtTheStart)
{
    using ScalingFunctions::readLeadingNumber;
    const double inf = std::numeric_limits<double>::infinity();

    struct Case { const char* text; double expected; };
    // The number must open the text, after optional spaces. A sign, digits, a point and an
    // exponent are taken, but an exponent without digits ("1e", "1e+") is left out. "0x10" gives
    // 0, as do a lone sign, a lone point and NaN texts of either sign. "INF", "-inf" and
    // overflowing exponents give infinities, and 1e-999 underflows to 0.
    const Case cases[] {
        { "  42abc", 42.0 }, { "-3.5e2x", -350.0 }, { "+.5", 0.5 }, { "7.", 7.0 }, { "1e", 1.0 }, { "1e+", 1.0 },
        { "2E-3", 0.002 }, { "abc 5", 0.0 }, { "", 0.0 }, { "-", 0.0 }, { ".", 0.0 }, { "0x10", 0.0 },
        { "INF", inf }, { "-inf dB", -inf }, { "1e999", inf }, { "-1e999", -inf }, { "1e-999", 0.0 },
        { "nan", 0.0 }, { "-NaN", 0.0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (readLeadingNumber (c.text), c.expected) << "\"" << c.text << "\"";
}

TEST (ScalingFunctionsText, PrintedTextsReadBackToTheirValues)
{
    using namespace ScalingFunctions;

    // These are round trips through the printed text. Percentages come back within 1e-6, and
    // decibels within 0.06 % of the value, since their text has two decimals. Detune and cents
    // come back exactly for these values, and envelope times within half a millisecond.
    for (float v : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
        EXPECT_NEAR (getPercentageValueFromString (getPercentageString (v, 0)), v, 1.0e-6f) << v;

    for (float v : { 0.1f, 0.5f, 1.0f, 2.0f, 16.0f })
        EXPECT_NEAR (valueFromDecibelString (decibelStringFromValue (v, 0)), v, v * 0.0006f) << v;

    for (float v : { -8.0f, -1.25f, 0.0f, 0.5f, 8.0f })
        EXPECT_FLOAT_EQ (oscDetuneValueFromString (oscDetuneStringFromValue (v, 0)), v) << v;

    for (float v : { -12.0f, -1.0f, 0.0f, 3.0f, 12.0f })
        EXPECT_FLOAT_EQ (globalDetuneValueFromString (globalDetuneStringFromValue (v, 0)), v) << v;

    for (float v : { 0.02f, 0.5f, 12.0f, 48.0f })
        EXPECT_NEAR (envValueFromString (envStringFromValue (v, 0)), v, 0.0005f) << v;
}

//==============================================================================
using Mapping = float (*) (float, float, float);

// Every mapping takes the range start, then the range end, then the position or value to convert.
struct MappingCase
{
    const char* name;
    Mapping denormalise;
    Mapping normalise;
    float start, end;
    float atZero, atOne; // the range ends the positions 0 and 1 give
};

TEST (ScalingFunctionsMapping, EndsAndInverse)
{
    using namespace Helpers::Scaling;

    // Each row gives a mapping pair and its range. For LfoRateInBeatsInv the ends swap: position 0
    // gives 256 beats and position 1 gives 1/64.
    const MappingCase cases[] {
        { "Linear", denormaliseLinear, normaliseLinear, -8.0f, 8.0f, -8.0f, 8.0f },
        { "Linear unit", denormaliseLinear, normaliseLinear, 0.0f, 1.0f, 0.0f, 1.0f },
        { "VolumeSoft", denormaliseVolumeSoft, normaliseVolumeSoft, 0.0f, 1.0f, 0.0f, 1.0f },
        { "Volume", denormaliseVolume, normaliseVolume, 0.0f, 1.0f, 0.0f, 1.0f },
        { "Volume (effects)", ScalingFunctions::denormaliseVolume, ScalingFunctions::normaliseVolume, 0.0f, 1.0f, 0.0f, 1.0f },
        { "VolumeExt", denormaliseVolumeExt, normaliseVolumeExt, 0.0f, 16.0f, 0.0f, 16.0f },
        { "GlideAmount", denormaliseGlideAmount, normaliseGlideAmount, 0.0f, 1.0f, 0.0f, 1.0f },
        { "FilterCutoff", denormaliseFilterCutoff, normaliseFilterCutoff, 14.0f, 28672.0f, 14.0f, 28672.0f },
        { "TimeBase attack", denormaliseTimeBase, normaliseTimeBase, 0.001f, 12.0f, 0.001f, 12.0f },
        { "TimeBase decay", denormaliseTimeBase, normaliseTimeBase, 0.008f, 48.0f, 0.008f, 48.0f },
        { "Signed", denormaliseSigned, normaliseSigned, -1.0f, 1.0f, -1.0f, 1.0f },
        { "LfoRateInBeatsInv", ScalingFunctions::denormaliseLfoRateInBeatsInv, ScalingFunctions::normaliseLfoRateInBeatsInv,
          0.015625f, 256.0f, 256.0f, 0.015625f },
        { "DelayTime", ScalingFunctions::denormaliseDelayTime, ScalingFunctions::normaliseDelayTime, 0.03125f, 2.0f, 0.03125f, 2.0f },
    };

    for (const auto& c : cases)
    {
        // The tolerance is one part per million of the expected end, so an end of 0 must come out
        // as exactly 0.
        EXPECT_NEAR (c.denormalise (c.start, c.end, 0.0f), c.atZero, std::abs (c.atZero) * 1.0e-6f) << c.name;
        EXPECT_NEAR (c.denormalise (c.start, c.end, 1.0f), c.atOne, std::abs (c.atOne) * 1.0e-6f) << c.name;

        // 21 positions from 0 to 1, in steps of 0.05, must survive denormalise and then normalise
        // to within 2e-6.
        for (int i = 0; i <= 20; ++i)
        {
            const float x = (float) i / 20.0f;
            const float v = c.denormalise (c.start, c.end, x);
            EXPECT_NEAR (c.normalise (c.start, c.end, v), x, 2.0e-6f) << c.name << " at " << x;
        }
    }
}

TEST (ScalingFunctionsMapping, NamedPoints)
{
    using namespace Helpers::Scaling;
    using ScalingFunctions::denormaliseLfoRateInBeatsInv;
    using ScalingFunctions::normaliseLfoRateInBeatsInv;
    using ScalingFunctions::denormaliseDelayTime;
    using ScalingFunctions::normaliseDelayTime;

    // Exactly the range ends at the ends, from the double-precision constants.
    EXPECT_EQ (denormaliseVolume (0.0f, 1.0f, 1.0f), 1.0f);
    EXPECT_EQ (denormaliseVolumeExt (0.0f, 16.0f, 1.0f), 16.0f);
    EXPECT_EQ (denormaliseGlideAmount (0.0f, 1.0f, 1.0f), 1.0f);
    EXPECT_EQ (denormaliseVolumeSoft (0.0f, 1.0f, 0.5f), (float) (std::sqrt (2.0) - 1.0));
    // 28672 / 14 = 2048, so 14·√2048 is the geometric mean of the cutoff range, reached at
    // position 0.5.
    EXPECT_FLOAT_EQ (denormaliseFilterCutoff (14.0f, 28672.0f, 0.5f), 14.0f * std::sqrt (2048.0f));

    // The global LFO: 0 is 256 beats, 0.5 two beats, 1 a 64th; the default 1/64 is position 1.
    EXPECT_FLOAT_EQ (denormaliseLfoRateInBeatsInv (0.015625f, 256.0f, 0.5f), 2.0f);
    // 2 beats is √(256 × 1/64), the geometric mean of the ends, and position 1 is exactly the
    // range end 1/64.
    EXPECT_FLOAT_EQ (normaliseLfoRateInBeatsInv (0.015625f, 256.0f, 0.015625f), 1.0f);

    // The delay: 0.5 is a quarter beat, the default of one beat is 5/6.
    EXPECT_FLOAT_EQ (denormaliseDelayTime (0.03125f, 2.0f, 0.5f), 0.25f);
    // The ends differ by a factor of 64, and one beat is 32 times the start. Both points fit a
    // logarithmic scale: 0.25 is √(1/32 × 2), the geometric mean, and one beat sits at log 32 /
    // log 64 = 5/6.
    EXPECT_FLOAT_EQ (normaliseDelayTime (0.03125f, 2.0f, 1.0f), 5.0f / 6.0f);

    // The time base returns exactly its ends outside 0..1.
    EXPECT_EQ (denormaliseTimeBase (0.001f, 12.0f, -0.5f), 0.001f);
    EXPECT_EQ (denormaliseTimeBase (0.001f, 12.0f, 1.5f), 12.0f);
    EXPECT_EQ (denormaliseTimeBase (0.008f, 48.0f, -1.0f), 0.008f);
    EXPECT_EQ (denormaliseTimeBase (0.008f, 48.0f, 2.0f), 48.0f);
}

TEST (ScalingFunctionsMapping, EnvelopeSliderBreakpoints)
{
    using namespace Helpers::Scaling;

    // Slider positions of the breakpoints, shared by both ranges.
    const double positions[] { 0.0, 0.1, 0.2, 0.4, 0.6, 0.7, 0.9, 1.0 };

    struct Range { double start, end; };
    for (const auto r : { Range { 0.001, 12.0 }, Range { 0.008, 48.0 } })
    {
        // Only the first and last values follow the range; the inner ones, 0.01 up to 10, are the
        // same for the 0.001–12 and 0.008–48 ranges.
        const double values[] { r.start, 0.01, 0.2, 0.6, 1.0, 5.0, 10.0, r.end };

        for (int i = 0; i < 8; ++i)
        {
            // Both directions are checked at each breakpoint, in double precision to 1e-12.
            EXPECT_NEAR (denormaliseEnvSlider (r.start, r.end, positions[i]), values[i], 1.0e-12) << i;
            EXPECT_NEAR (normaliseEnvSlider (r.start, r.end, values[i]), positions[i], 1.0e-12) << i;
        }

        for (int i = 0; i <= 100; ++i)
        {
            const double x = i / 100.0;
            EXPECT_NEAR (normaliseEnvSlider (r.start, r.end, denormaliseEnvSlider (r.start, r.end, x)), x, 1.0e-12) << x;
        }

        // Halfway along a segment is halfway between its values; positions beyond 1 extend the last segment.
        EXPECT_NEAR (denormaliseEnvSlider (r.start, r.end, 0.65), 3.0, 1.0e-12);
        // The last segment rises from 10 at 0.9 to the range end at 1.0. Another 0.1 adds the same
        // rise again, so 1.1 gives 14 for the 12 range and 86 for the 48 range.
        EXPECT_NEAR (denormaliseEnvSlider (r.start, r.end, 1.1), r.end + (r.end - 10.0), 1.0e-9);
    }
}

//==============================================================================
TEST (ScalingFunctionsTempo, LfoRateReading)
{
    using ScalingFunctions::lfoRateValueFromString;

    // Not synced: hertz at 120 beats per minute.
    EXPECT_FLOAT_EQ (lfoRateValueFromString ("1 Hz", false), 2.0f);
    // At 120 beats per minute a beat lasts 0.5 s, so a rate in hertz becomes 2 / Hz beats per
    // cycle. 0.5 Hz is 4 beats, and 128 Hz is 2/128 = 1/64.
    EXPECT_FLOAT_EQ (lfoRateValueFromString ("0.5", false), 4.0f);
    EXPECT_FLOAT_EQ (lfoRateValueFromString ("128 Hz", false), 0.015625f);
    // Synced: beats.
    EXPECT_FLOAT_EQ (lfoRateValueFromString ("4", true), 4.0f);
    EXPECT_FLOAT_EQ (lfoRateValueFromString ("0.5 Beats", true), 0.5f);

    // No rate (0, negative, missing, not a number) is the slowest rate, never infinite or negative.
    for (const bool synced : { false, true })
        for (const char* text : { "0", "0 Hz", "-1", "-3 Beats", "", "fast", "nan" })
            EXPECT_EQ (lfoRateValueFromString (text, synced), 256.0f) << text << (synced ? " synced" : "");
}

TEST (ScalingFunctionsTempo, DelayTimeTexts)
{
    using ScalingFunctions::delayTimeStringFromValue;

    struct Case { float beats; bool synced; double bpm; const char* expected; };
    // Synced times snap to the nearest notch in DelayTimeNotchList, and the tempo plays no part.
    // 0.2 snaps to 3/16, 0.7 to 2/3, and values beyond the list take its ends, 1/32 and 2.
    // Unsynced times are shown in seconds, beats × 60 / bpm, with up to four decimals: 1 beat at
    // 90 is 0.6667 S and 1/32 beat at 120 is 0.0156 S.
    const Case cases[] {
        { 1.0f, true, 120.0, "1 Beats" },
        { 0.2f, true, 120.0, "3/16 Beats" },
        { 1.25f, true, 120.0, "1 1/2 Beats" },       // halfway: the larger notch
        { 0.01f, true, 120.0, "1/32 Beats" },
        { 0.03125f, true, 90.0, "1/32 Beats" },
        { 5.0f, true, 120.0, "2 Beats" },
        { 2.0f, true, 120.0, "2 Beats" },
        { 0.25f, true, 140.0, "1/4 Beats" },
        { 2.0f / 3.0f, true, 120.0, "2/3 Beats" },
        { 0.7f, true, 120.0, "2/3 Beats" },
        { 1.0f, false, 120.0, "0.5 S" },
        { 0.03125f, false, 120.0, "0.0156 S" },
        { 2.0f, false, 120.0, "1 S" },
        { 1.0f, false, 90.0, "0.6667 S" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (delayTimeStringFromValue (c.beats, c.synced, c.bpm), juce::String (c.expected))
            << c.beats << (c.synced ? " synced at " : " at ") << c.bpm;

    // Every notch shows its own name.
    for (const auto notch : vantik::TimebaseProcessorParameterFloat::DelayTimeNotchList)
        EXPECT_EQ (delayTimeStringFromValue (notch, true, 120.0),
                   vantik::TimebaseProcessorParameterFloat::TimeToStringMap.at (notch) + " Beats");
}
} // namespace

namespace
{
TEST (ScalingFunctionsTempo, LfoRateTexts)
{
    using ScalingFunctions::lfoRateStringFromValue;

    struct Case { float beats; bool synced; double bpm; const char* expected; };
    // Unsynced rates show hertz as bpm / 60 / beats, so 3 beats at 120 is 0.6666… Hz, kept to four
    // decimals. 256 beats gives 0.0078. Synced rates show beats by name whatever the tempo, from
    // 1/64 up to 256.
    const Case cases[] {
        { 0.015625f, false, 120.0, "128 Hz" },
        { 2.0f, false, 120.0, "1.0000 Hz" },
        { 256.0f, false, 120.0, "0.0078 Hz" },
        { 3.0f, false, 120.0, "0.6666 Hz" }, // cut, not rounded
        { 4.0f, true, 120.0, "4 Beats" },
        { 4.0f, true, 97.0, "4 Beats" },
        { 0.25f, true, 140.0, "1/4 Beats" },
        { 1.5f, true, 120.0, "1 1/2 Beats" },
        { 256.0f, true, 120.0, "256 Beats" },
        { 0.015625f, true, 120.0, "1/64 Beats" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (lfoRateStringFromValue (c.beats, c.synced, c.bpm), juce::String (c.expected))
            << c.beats << (c.synced ? " synced at " : " at ") << c.bpm;
}

TEST (ScalingFunctionsTempo, DelayTimeReading)
{
    using ScalingFunctions::delayTimeValueFromString;

    // The unsynced clock is left as constructed, and its cases read seconds at two beats per
    // second: "0.25" gives 0.5 beats. The synced clock runs at 140 but reads beat texts directly.
    vantik::ryn::mppi::TimeUnit unsynced;
    vantik::ryn::mppi::TimeUnit synced;
    synced.set_host_bpm (140.0f);
    synced.set_is_synced (true);

    struct Case { const char* text; bool isSynced; float expected; };
    // Unsynced texts are seconds: "0" is raised to the lowest notch 1/32, "2" is held at 2 beats
    // and "0.5 S" gives 1 beat. Synced texts may be fractions, mixed numbers such as "1 1/2" or
    // plain beats, with or without the unit, and "3" is held at 2. "abc" and the empty text give
    // 0.
    const Case cases[] {
        { "0.25", false, 0.5f },
        { "2", false, 2.0f },   // 4 beats, clamped
        { "0", false, 0.03125f },
        { "-1", false, -1.0f }, // unreadable: the plain number, left for the parameter to snap
        { "abc", false, 0.0f },
        { "0.5 S", false, 1.0f },
        { "1/4", true, 0.25f },
        { "1 1/2", true, 1.5f },
        { "3", true, 2.0f },
        { "1/0", true, 1.0f },
        { "1/4 Beats", true, 0.25f },
        { "1 1/2 Beats", true, 1.5f },
        { "1 Beats", true, 1.0f },
        { "-1/4", true, -1.0f },
        { "", true, 0.0f },
    };

    // Each case is read with the clock that matches its sync flag.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (delayTimeValueFromString (c.text, c.isSynced, c.isSynced ? synced : unsynced), c.expected)
            << "\"" << c.text << "\"" << (c.isSynced ? " synced" : "");

    // Every synced notch text reads back as its notch.
    for (const auto notch : vantik::TimebaseProcessorParameterFloat::DelayTimeNotchList)
        EXPECT_FLOAT_EQ (delayTimeValueFromString (ScalingFunctions::delayTimeStringFromValue (notch, true, 140.0), true, synced),
                         notch);
}
} // namespace
