/*
 * Evaluates the 26 response curves by number and turns a stored curve value of any variant type
 * into a bounded curve number. Curves 13 to 25 repeat 0 to 12, mirrored around x = 0.5 so they
 * span -1 to 1.
 */
#include "KRV_MidiModCurves.h"

#include <cmath>

namespace
{
double smoothStep (double u) noexcept
{
    u = u < 0.0 ? 0.0 : (u > 1.0 ? 1.0 : u);
    // Smoothstep on u clamped to 0..1, so curves 6 to 8 each rise over a quarter of x: 7 over
    // 0–0.25, 6 over 0.375–0.625 and 8 over 0.75–1.
    return u * u * (3.0 - 2.0 * u);
}

double floorOf (double v) noexcept { return (double) (int) std::floor (v); }
} // namespace

double KRV_MidiModCurves::evaluate (int k, double x) noexcept
{
    // b maps x to -1..1. The bipolar curves apply the unipolar shape to |b| and restore the sign,
    // so curve 16 at x = 0.25 gives -0.25.
    const auto b = 2.0 * x - 1.0;
    const auto s = b > 0.0 ? 1.0 : (b < 0.0 ? -1.0 : 0.0);
    const auto ab = std::abs (b);

    switch (k)
    {
        case 0:  return x;
        case 1:  return 1.0 - (x - 1.0) * (x - 1.0);
        case 2:  return 1.0 - std::pow (x - 1.0, 4.0);
        case 3:  return x * x;
        case 4:  return std::pow (x, 4.0);
        case 5:  return x * x * (3.0 - 2.0 * x);
        case 6:  return smoothStep (4.0 * x - 1.5);
        case 7:  return smoothStep (4.0 * x);
        case 8:  return smoothStep (4.0 * x - 3.0);
        case 9:  return floorOf (4.0 * x) * 0.25;
        case 10: return floorOf (16.0 * x) * 0.0625;
        // Steps as wide as they are high (0.09375): x = 0.5 gives floor(5.33) × 0.09375 = 0.46875.
        case 11: return floorOf (x * 10.666666666666666) * 0.09375;
        // A ramp that restarts every 12 of 128 divisions of x and runs from 0 to 11/12.
        case 12: return (double) ((int) std::floor (128.0 * x) % 12) / 12.0;
        case 13: return b;
        case 14: return s * (1.0 - (ab - 1.0) * (ab - 1.0));
        case 15: return s * (1.0 - std::pow (ab - 1.0, 4.0));
        case 16: return s * b * b;
        case 17: return s * std::pow (b, 4.0);
        case 18: return s * b * b * (3.0 - 2.0 * ab);
        case 19: return s * smoothStep (4.0 * ab - 1.5);
        case 20: return s * smoothStep (4.0 * ab);
        case 21: return s * smoothStep (4.0 * ab - 3.0);
        case 22: return floorOf (4.0 * x) * 0.5 - 1.0;
        case 23: return floorOf (16.0 * x) * 0.125 - 1.0;
        case 24: return floorOf (x * 10.666666666666666) * 0.1875 - 1.0;
        case 25: return (double) ((int) std::floor (128.0 * x) % 12) / 6.0 - 1.0;
        default: return k < 0 ? 0.0 : x;
    }
}

int KRV_MidiModCurves::readCurveNumber (const juce::var& stored) noexcept
{
    // Everything below 0 means "no offset" and everything from 26 up means curve 0, so clamping to
    // -1 .. 26 keeps the meaning of every number and makes the conversion safe.
    const auto clampToChoice = [] (double v) { return v < -1.0 ? -1 : (v > (double) numCurves ? numCurves : (int) v); };

    if (stored.isInt() || stored.isBool())
        return clampToChoice ((double) (int) stored);

    if (stored.isInt64())
        return clampToChoice ((double) (juce::int64) stored);

    if (stored.isDouble() || stored.isString())
    {
        const auto d = stored.isDouble() ? (double) stored : stored.toString().getDoubleValue();
        // Text that is not a number reads as 0, so such text and non-finite values both give curve
        // 0; 3.7 gives 3.
        return std::isfinite (d) ? clampToChoice (std::trunc (d)) : 0;
    }

    // Any other variant type gives curve 0.
    return 0;
}
