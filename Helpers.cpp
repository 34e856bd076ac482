/*
 * Conversions between a 0..1 knob position and a parameter value, in pairs whose normalise
 * function undoes its denormalise partner up to rounding, within the range. The volume and glide
 * pairs use (b^x - 1) / (b - 1) * end, so 0 maps to 0 and 1 to end. The cutoff pair multiplies
 * start by 2048^x. The time-base pair sweeps exponentially between start and end. The
 * envelope-slider pair interpolates linearly through a fixed breakpoint table whose outer values
 * come from start and end.
 */
#include "Helpers.h"

#include <algorithm>
#include <cmath>

namespace Helpers::Scaling
{
namespace
{
    // ln 2, ln 16, ln 64, ln 256 and ln 2048, and e^(ln n) - 1 as double arithmetic gives it (so x = 1 maps to end).
    constexpr double ln2 = 0.6931471805599453;
    constexpr double ln16 = 2.772588722239781;
    constexpr double ln64 = 4.1588830833596715;
    constexpr double ln256 = 5.545177444479562;
    constexpr double ln2048 = 7.6246189861593985;
    constexpr double inverseLn2048 = 0.1311540946262694;
    constexpr double sixteenMinusOne = 14.999999999999998;
    constexpr double sixtyFourMinusOne = 62.99999999999998;
    constexpr double twoFiftySixMinusOne = 254.99999999999994;

    // envPositions must rise strictly, or interpolate divides by zero; the first and last entries
    // of envInnerValues are never read, since valueAt puts start and end there.
    constexpr int numEnvBreakpoints = 8;
    constexpr double envPositions[numEnvBreakpoints] { 0.0, 0.1, 0.2, 0.4, 0.6, 0.7, 0.9, 1.0 };
    constexpr double envInnerValues[numEnvBreakpoints] { 0.0, 0.01, 0.2, 0.6, 1.0, 5.0, 10.0, 0.0 };

    /** Linear interpolation across one segment: ((x1 - x) * y0 + (x - x0) * y1) / (x1 - x0). */
    double interpolate (double x, double x0, double x1, double y0, double y1)
    {
        // Nothing here limits x to the segment: outside x0..x1 the line simply continues. Example:
        // x = 0.15 on (0.1, 0.01)..(0.2, 0.2) gives (0.05 * 0.01 + 0.05 * 0.2) / 0.1 = 0.105.
        return ((x1 - x) * y0 + (x - x0) * y1) / (x1 - x0);
    }
} // namespace

float denormaliseLinear (float start, float end, float x) { return start + (end - start) * x; }
// start == end divides by zero.
float normaliseLinear (float start, float end, float v) { return (v - start) / (end - start); }

float denormaliseVolumeSoft (float, float end, float x)
{
    // Example: x = 0.5 gives (1.414 - 1) * end, about 0.414 of end.
    return (float) ((std::exp ((double) x * ln2) - 1.0) * (double) end);
}

float normaliseVolumeSoft (float, float end, float v)
{
    const float scaled = (1.0f / end) * v;
    return (float) (std::log ((double) scaled + 1.0) / ln2);
}

float denormaliseVolume (float, float end, float x)
{
    // Example: x = 0.5 gives (4 - 1) / 15 = 0.2 of end.
    return (float) ((std::exp ((double) x * ln16) - 1.0) / sixteenMinusOne * (double) end);
}

float normaliseVolume (float, float end, float v)
{
    const float scaled = (1.0f / end) * v;
    // Example: v = 0.2 * end gives log (0.2 * 15 + 1) / ln 16 = log 4 / log 16 = 0.5.
    return (float) (std::log ((double) scaled * sixteenMinusOne + 1.0) / ln16);
}

float denormaliseVolumeExt (float, float end, float x)
{
    // Example: x = 0.5 gives (8 - 1) / 63, one ninth of end.
    return (float) ((std::exp ((double) x * ln64) - 1.0) / sixtyFourMinusOne * (double) end);
}

float normaliseVolumeExt (float, float end, float v)
{
    const float scaled = (1.0f / end) * v;
    return (float) (std::log ((double) scaled * sixtyFourMinusOne + 1.0) / ln64);
}

float denormaliseGlideAmount (float, float end, float x)
{
    // Example: x = 0.5 gives (16 - 1) / 255, one seventeenth of end.
    return (float) ((std::exp ((double) x * ln256) - 1.0) / twoFiftySixMinusOne * (double) end);
}

float normaliseGlideAmount (float, float end, float v)
{
    const float scaled = v / end;
    return (float) (std::log ((double) scaled * twoFiftySixMinusOne + 1.0) / ln256);
}

float denormaliseFilterCutoff (float start, float, float x)
{
    // Example: start = 20 gives 40960 at x = 1 and about 905 at x = 0.5.
    return (float) ((double) start * std::exp ((double) x * ln2048));
}

float normaliseFilterCutoff (float start, float, float v)
{
    // v equal to start gives 0; v of zero gives the log of zero, minus infinity.
    return (float) (std::log ((1.0 / (double) start) * (double) v) * inverseLn2048);
}

float denormaliseTimeBase (float start, float end, float x)
{
    // Computed in single precision, so start and end must both be positive. Example: start 0.01,
    // end 10, x 0.5 gives 0.01 * sqrt (1000), about 0.316.
    const float y = std::exp (std::log (start) + std::log (end / start) * x);

    // Clamping both ways covers rounding at x = 0 or 1 and positions outside 0..1.
    if (y < start)
        return start;

    return std::min (y, end);
}

float normaliseTimeBase (float start, float end, float v)
{
    // Not clamped: v outside start..end gives a position outside 0..1.
    return (std::log (v) - std::log (start)) / std::log (end / start);
}

float denormaliseSigned (float, float, float x) { return 2.0f * x - 1.0f; }
float normaliseSigned (float, float, float v) { return (v + 1.0f) * 0.5f; }

double denormaliseEnvSlider (double start, double end, double x)
{
    auto valueAt = [&] (int i) { return i == 0 ? start : (i == numEnvBreakpoints - 1 ? end : envInnerValues[i]); };

    // The first inner breakpoint at or above x ends the segment. Example: x = 0.65 lies between
    // (0.6, 1) and (0.7, 5), giving 3. A negative x falls in the first segment, extended.
    for (int i = 1; i < numEnvBreakpoints - 1; ++i)
        if (x <= envPositions[i])
            return interpolate (x, envPositions[i - 1], envPositions[i], valueAt (i - 1), valueAt (i));

    // Above 0.9, or not a number: the last segment.
    constexpr int last = numEnvBreakpoints - 1;
    return interpolate (x, envPositions[last - 1], envPositions[last], valueAt (last - 1), valueAt (last));
}

double normaliseEnvSlider (double start, double end, double v)
{
    auto valueAt = [&] (int i) { return i == 0 ? start : (i == numEnvBreakpoints - 1 ? end : envInnerValues[i]); };

    // The search goes by value and so needs ascending values, i.e. start at most 0.01 and end at
    // least 10. Example: v = 3 first fits at i = 5 (value 5) and gives 0.6 + (3 - 1) / 4 * 0.1 =
    // 0.65.
    for (int i = 1; i < numEnvBreakpoints - 1; ++i)
        if (v <= valueAt (i))
            return interpolate (v, valueAt (i - 1), valueAt (i), envPositions[i - 1], envPositions[i]);

    constexpr int last = numEnvBreakpoints - 1;
    return interpolate (v, valueAt (last - 1), valueAt (last), envPositions[last - 1], envPositions[last]);
}

double denormaliseGlobalTune (double, double, double position)
{
    // Example: position 0.9 gives 12, and position 1 gives 15.
    return (position - 0.5) * 30.0;
}

double normaliseGlobalTune (double, double, double value)
{
    const auto p = value / 30.0 + 0.5;
    return p < 0.0 ? 0.0 : (p > 1.0 ? 1.0 : p);
}

double denormaliseOscTune (double, double, double position)
{
    // Example: position 0 gives -8, 0.5 gives 0 and 1 gives +8.
    return (position - 0.5) * 16.0;
}

double normaliseOscTune (double, double, double value)
{
    const auto p = value / 16.0 + 0.5;
    return p < 0.0 ? 0.0 : (p > 1.0 ? 1.0 : p);
}
} // namespace Helpers::Scaling
