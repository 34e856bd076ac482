/*
 * Converts parameter values to display text and back, and maps normalised positions to delay times
 * and LFO periods. Every text reader goes through tryReadLeadingNumber, which copies the leading
 * sign, digits, fraction and exponent into an ASCII string and parses it with std::from_chars.
 * Display rounding goes through roundHalfAwayFromZero and the whole-number helpers. The LFO and
 * delay texts depend on a tempo, so the same value can show different text at another tempo.
 */
#include "ScalingFunctions.h"
#include "Helpers.h"
#include "VK_Shared_Lib/parameters/VK_NumberText.h"
#include "VK_Shared_Lib/parameters/VK_ProcessorParameterFloat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace ScalingFunctions
{
namespace
{
    // The largest float below 0.5; adding it instead of 0.5 keeps 0.49999997 from rounding to 1,
    // since 0.49999997f + 0.5f already rounds up to 1.0f.
    constexpr float justBelowHalf = 0.49999997f;
    constexpr double ln64 = 4.1588830833596715;
    constexpr double ln2 = 0.6931471805599453;
    constexpr double decibelsPerNeper = 8.685889638065035;  // 20 / ln 10
    constexpr double nepersPerDecibel = 0.11512925464970229; // ln 10 / 20
    constexpr float minusInfinityDecibels = -100.0f;

    constexpr float lfoRateSlowestBeats = 256.0f;

    bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

    // True when the text starts with word, case ignored; more text may follow, so "Infinity"
    // matches "inf". A shorter text fails on its terminating zero.
    bool matchesWordIgnoringCase (juce::String::CharPointerType p, const char* word)
    {
        for (; *word != 0; ++word, ++p)
            if (juce::CharacterFunctions::toLowerCase (*p) != (juce::juce_wchar) *word)
                return false;

        return true;
    }

    /** Rounds a float half away from zero and returns it as a whole number (saturating for huge values). */
    long long roundToWhole (float value)
    {
        const auto r = std::trunc (roundHalfAwayFromZero (value));

        // The 9e18 bound sits below the long long limit of about 9.22e18, so every value that
        // passes converts in range; larger ones saturate.
        if (! (std::abs (r) < 9.0e18f))
            return r > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();

        return (long long) r;
    }

    long long truncateToWhole (double value)
    {
        const auto r = std::trunc (value);

        if (std::isnan (r))
            return 0;

        if (! (std::abs (r) < 9.0e18))
            return r > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();

        return (long long) r;
    }
} // namespace

//==============================================================================
double readLeadingNumber (const juce::String& text)
{
    double number = 0.0;
    tryReadLeadingNumber (text, number);
    return number;
}

bool tryReadLeadingNumber (const juce::String& text, double& value)
{
    value = 0.0;
    auto p = text.getCharPointer();

    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    std::string number;

    if (*p == '+' || *p == '-')
    {
        number += (char) *p;
        ++p;
    }

    if (matchesWordIgnoringCase (p, "inf"))
    {
        value = number == "-" ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }

    bool hasDigits = false;

    while (isDigit (*p))
    {
        number += (char) *p;
        ++p;
        hasDigits = true;
    }

    // Digits are optional on either side of the point, but at least one is needed: ".5" and "5."
    // read, "." alone does not.
    if (*p == '.')
    {
        number += '.';
        ++p;

        while (isDigit (*p))
        {
            number += (char) *p;
            ++p;
            hasDigits = true;
        }
    }

    if (! hasDigits)
        return false; // no number (a "nan" also lands here)

    if (*p == 'e' || *p == 'E')
    {
        auto q = p + 1;
        std::string exponent = "e";

        if (*q == '+' || *q == '-')
        {
            exponent += (char) *q;
            ++q;
        }

        // The exponent is kept only when a digit follows, so "2e" and "2e+" read as 2 and the rest
        // is ignored.
        if (isDigit (*q))
        {
            while (isDigit (*q))
            {
                exponent += (char) *q;
                ++q;
            }

            number += exponent;
        }
    }

    // from_chars reads the collected ASCII text whatever the locale's decimal point; it takes no leading '+'.
    const char* first = number.c_str();
    const char* last = first + number.size();

    if (*first == '+')
        ++first;

    double result = 0.0;
    const auto outcome = std::from_chars (first, last, result);

    // The direction comes from the text: a negative exponent, or with no exponent an integer part
    // without a non-zero digit, means too small. Example: "1e400" reads as infinity, "-1e-400" as
    // -0.0.
    if (outcome.ec == std::errc::result_out_of_range)
    {
        // Too small for a double reads as zero, too large as infinity.
        const auto sign = number[0] == '-' ? -1.0 : 1.0;
        const auto e = number.find ('e');
        const auto integerPart = number.substr (0, std::min (number.find ('.'), e));
        const bool tooSmall = e != std::string::npos ? number[e + 1] == '-'
                                                     : integerPart.find_first_of ("123456789") == std::string::npos;
        value = tooSmall ? sign * 0.0 : sign * std::numeric_limits<double>::infinity();
        return true;
    }

    if (outcome.ec != std::errc())
        return false;

    value = result;
    return true;
}

float roundHalfAwayFromZero (float value)
{
    // Example: 2.5 becomes 2.99999997, which rounds to 3.0f, then truncates to 3; 0.49999997
    // becomes 0.99999994 and truncates to 0.
    const float biased = value + (value < 0.0f ? -justBelowHalf : justBelowHalf);
    return std::trunc (biased);
}

juce::String generalFormat (double value)
{
    return vantik::formatNumber (value, std::chars_format::general, 6);
}

//==============================================================================
float denormaliseVolume (float start, float end, float x) { return Helpers::Scaling::denormaliseVolume (start, end, x); }
float normaliseVolume (float start, float end, float v) { return Helpers::Scaling::normaliseVolume (start, end, v); }

float denormaliseLfoRateInBeatsInv (float, float, float x)
{
    // 2^((1 - x) * 14 - 6) computed as exp(y * ln 2): x = 0.5 gives 2 beats, and the inverse below
    // maps 2 back to 0.5.
    return (float) std::exp (((1.0 - (double) x) * 14.0 - 6.0) * ln2);
}

float normaliseLfoRateInBeatsInv (float, float, float v)
{
    return (float) (1.0 - (std::log2 ((double) v) + 6.0) / 14.0);
}

float denormaliseDelayTime (float, float, float x)
{
    // Example: x = 0.5 gives 0.03125 * 8 = 0.25 beats; the inverse gives ln 8 / ln 64 = 0.5.
    return (float) (0.03125 * std::exp ((double) x * ln64));
}

float normaliseDelayTime (float, float, float v)
{
    return (float) ((double) std::log (32.0f * v) / ln64);
}

//==============================================================================
juce::String decibelStringFromValue (float value, int)
{
    // Natural log times 20 / ln 10: a gain of 0.5 shows as "-6.02 dB", a gain of 1 as "+0.00 dB",
    // and a gain such as 1e-6 (-120 dB), at or below -100 dB, as "-INF dB".
    const auto decibels = (float) ((double) std::log (value) * decibelsPerNeper);

    // A gain of 0 (and anything that is not a positive gain) is minus infinity.
    if (! (decibels > minusInfinityDecibels))
        return "-INF dB";

    juce::String s;

    if (decibels >= 0.0f)
        s << '+';

    return s + vantik::formatNumber ((double) decibels, std::chars_format::fixed, 2) + " dB";
}

float valueFromDecibelString (const juce::String& text)
{
    // removeCharacters drops every 'd' and 'B' wherever they are. Example: "-6 dB" reads -6 and
    // gives about 0.501; "-INF dB" leaves "-INF ", which reads as minus infinity and gives 0.
    const auto decibels = readLeadingNumber (text.removeCharacters ("dB"));
    return (float) std::exp (decibels * nepersPerDecibel);
}

juce::String getPercentageString (float value, int)
{
    // The fraction is rounded to four decimals, two in the percentage: 0.123456 gives n = 1235 and
    // "12.35 %".
    const float n = roundHalfAwayFromZero (value * 10000.0f);
    const float percent = (n / 10000.0f) * 100.0f;
    return generalFormat ((double) percent) + " %";
}

float getPercentageValueFromString (const juce::String& text)
{
    return (float) (readLeadingNumber (text) / 100.0);
}

juce::String oscDetuneStringFromValue (float value, int)
{
    // Rounded to the hundredth; only a positive result gets "+", and 0 gets no sign. Example:
    // 1.234 gives "+1.23 ST".
    const float r = roundHalfAwayFromZero (value * 100.0f) / 100.0f;
    return (r > 0.0f ? "+" : "") + generalFormat ((double) r) + " ST";
}

float oscDetuneValueFromString (const juce::String& text)
{
    return (float) readLeadingNumber (text);
}

juce::String modMixStringFromValue (float value, int)
{
    // Truncated, not rounded, to the first share; the second is 100 minus it, so the two add to
    // 100.
    const auto a = truncateToWhole ((double) (value * 100.0f));
    return juce::String ((juce::int64) a) + "/" + juce::String ((juce::int64) (100 - a)) + " %";
}

float valueFromModMixString (const juce::String& text)
{
    // Only the leading number, the first share, is read: "30/70 %" gives 30, then 0.3; fractions
    // of a percent are cut off.
    return (float) truncateToWhole (readLeadingNumber (text)) / 100.0f;
}

juce::String globalDetuneStringFromValue (float value, int)
{
    // Semitones times 1000 are tenths of cents, rounded half away from zero; integer division then
    // cuts toward zero to whole cents. Example: 0.5 gives 500 tenths, 50 cents and "+50 Cents".
    const auto tenthsOfCents = roundToWhole (value * 100.0f * 10.0f);
    const auto cents = tenthsOfCents / 10;
    return (tenthsOfCents >= 10 ? "+" : "") + juce::String ((juce::int64) cents) + " Cents";
}

float globalDetuneValueFromString (const juce::String& text)
{
    // std::round works half away from zero: "+50 Cents" gives 0.5 and then 1, "+49 Cents" gives 0.
    const double semitones = readLeadingNumber (text) * 0.01;
    return (float) std::round (semitones);
}

juce::String envStringFromValue (float value, int)
{
    const float milliseconds = value * 1000.0f;

    // From 10 ms up, whole milliseconds; below, the general form is cut to four characters, so
    // 0.001234 s gives "1.23 ms".
    if ((double) value >= 0.01)
        return juce::String ((juce::int64) roundToWhole (milliseconds)) + " ms";

    return generalFormat ((double) milliseconds).substring (0, 4) + " ms";
}

float envValueFromString (const juce::String& text)
{
    return (float) (readLeadingNumber (text) / 1000.0);
}

//==============================================================================
juce::String glideStringFromValue (float value, int)
{
    return juce::String ((juce::int64) truncateToWhole ((double) (value * 1000.0f))) + " ms/oct";
}

float glideValueFromString (const juce::String& text)
{
    return (float) (readLeadingNumber (text) / 1000.0);
}

juce::String preDelayStringFromValue (float value, int)
{
    const float seconds = roundHalfAwayFromZero (value * 1000.0f) / 1000.0f;
    return generalFormat ((double) seconds) + " S";
}

float preDelayValueFromString (const juce::String& text)
{
    return (float) readLeadingNumber (text);
}

juce::String lfoRateStringFromValue (float beats, bool synced, double bpm)
{
    float periodSeconds = (float) ((double) beats * 60.0 / bpm);

    if (synced)
    {
        constexpr int width = 6;
        char text[width + 1] {};
        vantik::ryn::mppi::TimeUnit::print_beat_fraction (text, (double) periodSeconds * bpm / 60.0, width);
        return juce::String (text) + " Beats";
    }

    periodSeconds = periodSeconds / 1000.0f;
    // Hertz is 1 / period, raised by the 1.00001 factor and clamped to 1/128..128, then cut to six
    // characters: a 1 second period gives 1.00001 and "1.0000 Hz".
    const double hertz = juce::jlimit (0.0078125, 128.0, 1.0 / (double) (periodSeconds * 1000.0f) * 1.00001);
    return generalFormat (hertz).substring (0, 6) + " Hz";
}

float lfoRateValueFromString (const juce::String& text, bool synced)
{
    const double n = readLeadingNumber (text);

    // No rate at all (0, negative or missing) means the slowest rate, never an infinite or negative period.
    if (! (n > 0.0))
        return lfoRateSlowestBeats;

    // Synced, the number is already beats; otherwise hertz n becomes 2 / n beats, the period at
    // 120 bpm. Example: "4 Hz" gives 0.5 beats.
    return synced ? (float) n : (float) (1.0 / (n * 0.5));
}

juce::String delayTimeStringFromValue (float beats, bool synced, double bpm)
{
    if (synced)
    {
        const auto& notches = vantik::TimebaseProcessorParameterFloat::DelayTimeNotchList;
        float snapped;

        // A value at or below the first notch, or NaN, takes the first notch; one at or above the
        // last takes the last. lower_bound needs the notch list sorted ascending.
        if (! (beats > notches.front()))
        {
            snapped = notches.front();
        }
        else if (beats >= notches.back())
        {
            snapped = notches.back();
        }
        else
        {
            // First notch not below the value; between two notches the nearer wins, the larger one at equal distance.
            const auto upper = std::lower_bound (notches.begin(), notches.end(), beats);
            // Both ends were handled above, so upper lies strictly inside the list and upper - 1
            // is a notch.
            const auto lower = upper - 1;
            snapped = (*upper == beats || (beats - *lower) >= (*upper - beats)) ? *upper : *lower;
        }

        const auto& names = vantik::TimebaseProcessorParameterFloat::TimeToStringMap;
        const auto found = names.find (snapped);
        const auto name = found != names.end() ? found->second : generalFormat ((double) snapped);
        return name + " Beats";
    }

    const double seconds = (double) beats * 60.0 / bpm;
    const float rounded = roundHalfAwayFromZero ((float) (seconds * 10000.0)) / 10000.0f;
    return generalFormat ((double) rounded) + " S";
}

float delayTimeValueFromString (const juce::String& text, bool synced, const vantik::ryn::mppi::TimeUnit& clock)
{
    constexpr float shortest = 0.03125f, longest = 2.0f;
    const double bpm = clock.getBpm();
    double seconds = 0.0;
    bool valid;

    if (synced)
    {
        valid = true;
        seconds = clock.scan_time_beats (text.toRawUTF8(), valid);
    }
    else
    {
        valid = tryReadLeadingNumber (text, seconds) && seconds >= 0.0;
    }

    // Seconds to beats at the clock's tempo, clamped to 1/32..2: "0.5" at 120 bpm gives 1 beat,
    // "5" gives 10 and so 2.
    if (valid && ! std::isnan (seconds))
        return juce::jlimit (shortest, longest, (float) (seconds * bpm / 60.0));

    // Unreadable: the plain leading number, which the parameter then snaps onto its range.
    return (float) readLeadingNumber (text);
}
} // namespace ScalingFunctions
