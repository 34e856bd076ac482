#pragma once

// Value-to-text and text-to-value functions of the host parameters, with the range mappings that
// belong to them. Value-to-text functions take (value in the parameter's own units, maximum length)
// and never cut their text; text-to-value functions return the value in the parameter's own units
// and leave clamping to the parameter.

#include "VK_Shared_Lib/dsp/TimeUnit.h"

#include <juce_core/juce_core.h>

namespace ScalingFunctions
{
    //==============================================================================
    /** The number at the start of a text: leading white space skipped, then an optional sign, digits,
        an optional fraction and an optional exponent; "inf" (any case) reads as infinity. A text without
        a number, and "nan", read as 0. The rest of the text is ignored. */
    double readLeadingNumber (const juce::String& text);
    /** The same reading; false (and 0) when the text does not start with a number. */
    bool tryReadLeadingNumber (const juce::String& text, double& number);

    /** Rounds half away from zero in single precision: adds 0.49999997 with the sign, then truncates. */
    float roundHalfAwayFromZero (float value);

    /** The shortest decimal form with at most 6 significant digits ("0.5", "12.35", "1e-05"). */
    juce::String generalFormat (double value);

    //==============================================================================
    /** (16^x - 1) / 15 * end, as Helpers::Scaling::denormaliseVolume. */
    float denormaliseVolume (float start, float end, float x);
    float normaliseVolume (float start, float end, float v);

    /** Period of the global LFO in beats: 2^((1 - x) * 14 - 6), 256 beats at 0 down to 1/64 beat at 1. */
    float denormaliseLfoRateInBeatsInv (float start, float end, float x);
    float normaliseLfoRateInBeatsInv (float start, float end, float v);

    /** Delay time in beats: (1/32) * 64^x, from 1/32 to 2 beats; start and end are ignored. */
    float denormaliseDelayTime (float start, float end, float x);
    float normaliseDelayTime (float start, float end, float v);

    //==============================================================================
    /** A linear gain as decibels with two decimals: "+0.00 dB", "-6.02 dB", "-INF dB". */
    juce::String decibelStringFromValue (float value, int maximumLength);
    /** Decibels (with or without " dB") to a linear gain; "-INF" gives 0, a text without a number gain 1. */
    float valueFromDecibelString (const juce::String& text);

    /** A fraction as a percentage with at most two decimals: 0.5 gives "50 %". */
    juce::String getPercentageString (float value, int maximumLength);
    float getPercentageValueFromString (const juce::String& text);

    /** Semitones to the hundredth: "+1.5 ST", "-2 ST", "0 ST". */
    juce::String oscDetuneStringFromValue (float value, int maximumLength);
    float oscDetuneValueFromString (const juce::String& text);

    /** The two shares of the modulation mix: 0.3 gives "30/70 %". */
    juce::String modMixStringFromValue (float value, int maximumLength);
    float valueFromModMixString (const juce::String& text);

    /** Semitones shown as whole cents: 0.5 gives "+50 Cents". */
    juce::String globalDetuneStringFromValue (float value, int maximumLength);
    /** Cents to whole semitones: "+50 Cents" gives 1. */
    float globalDetuneValueFromString (const juce::String& text);

    /** Envelope seconds shown as milliseconds: "500 ms", "5.5 ms". */
    juce::String envStringFromValue (float value, int maximumLength);
    /** Milliseconds to seconds. */
    float envValueFromString (const juce::String& text);

    //==============================================================================
    /** Seconds per octave shown as whole milliseconds per octave: 0.25 gives "250 ms/oct". */
    juce::String glideStringFromValue (float value, int maximumLength);
    float glideValueFromString (const juce::String& text);

    /** Seconds with at most three decimals: 0.1234 gives "0.123 S". */
    juce::String preDelayStringFromValue (float value, int maximumLength);
    float preDelayValueFromString (const juce::String& text);

    /** Global LFO period in beats as a rate: beats (" Beats") while synced, else hertz at the clock's
        tempo (" Hz", 0.0078 to 128). */
    juce::String lfoRateStringFromValue (float beats, bool synced, double bpm);
    /** Hertz (not synced, read at 120 beats per minute) or beats (synced) to beats. A text of 0, a
        negative number or no number gives the slowest rate, 256 beats. */
    float lfoRateValueFromString (const juce::String& text, bool synced);

    /** Delay time in beats: snapped to the nearest delay notch and named while synced ("1 1/2 Beats"),
        else seconds at the tempo with at most four decimals ("0.5 S"). */
    juce::String delayTimeStringFromValue (float beats, bool synced, double bpm);
    /** A beat text ("1/4", "1 1/2") while synced, else seconds at the clock's tempo, to beats within 1/32..2.
        A text that cannot be read gives its leading number (0 when there is none), not clamped. */
    float delayTimeValueFromString (const juce::String& text, bool synced, const vantik::ryn::mppi::TimeUnit& clock);
} // namespace ScalingFunctions
