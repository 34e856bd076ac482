#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace vantik::ryn::dsp
{
/** Truncation toward zero into int32, held within its range; NaN gives 0 (pitch and modulation
    values computed in float never overflow the integer they are stored in). */
inline std::int32_t trunc_to_int32_saturating (float v) noexcept
{
    if (! (v == v))
        return 0;
    if (v >= 2147483647.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return (std::int32_t) v;
}

/** A phase that has run to 1 or beyond, brought back into [0, 1) (the same as dropping its whole
    part); a phase that is not finite restarts at 0, so no conversion ever sees it. */
inline double wrap_phase (double p) noexcept
{
    if (p >= 1.0)
        p -= std::floor (p);
    return std::isfinite (p) ? p : 0.0;
}

/** True when none of the n samples is NaN or infinite. A float is NaN or infinite exactly when
    every bit of its exponent is set: the test runs on the bits, with no chain of dependent
    additions, so the loop runs in vectors. */
inline bool all_finite (const float* d, int n) noexcept
{
    constexpr std::uint32_t exponent = 0x7f800000u;
    std::uint32_t bad = 0;
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t b = 0;
        std::memcpy (&b, d + i, sizeof b);
        bad |= (std::uint32_t) ((b & exponent) == exponent);
    }
    return bad == 0;
}

/** True when every one of the n samples has a magnitude below level (a NaN counts as not below).
    Compared on the bits, so that the loop runs in vectors: for a positive level, a magnitude at or
    above it (or a NaN) has a larger bit pattern than the level's. */
inline bool all_below (const float* x, long n, float level) noexcept
{
    std::uint32_t limit = 0;
    std::memcpy (&limit, &level, sizeof limit);
    std::uint32_t loud = 0;
    for (long i = 0; i < n; ++i)
    {
        std::uint32_t b = 0;
        std::memcpy (&b, x + i, sizeof b);
        loud |= (std::uint32_t) ((b & 0x7fffffffu) >= limit);
    }
    return loud == 0;
}

/** The sum of the squares of n samples as a plain loop finds it: (double) x * (double) x added one
    after the other from 0. */
inline double sum_of_squares (const float* x, int n) noexcept
{
    double squares = 0.0;
    for (int i = 0; i < n; ++i)
        squares += (double) x[i] * (double) x[i];
    return squares;
}

/** Bounds low <= sum_of_squares (x, n) <= high, found without the plain loop's chain of dependent
    additions; false (and nothing found) where a value is not finite. Every square is exact in a
    double, so the sum, added in any order, lies within (n - 1) units of 2^-53 of the exact sum of
    the squares (relative to it): it is taken in four running parts and widened by 4 (n + 2) units
    of 2^-53 either way. */
inline bool sum_of_squares_bounds (const float* x, int n, double& low, double& high) noexcept
{
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        s0 += (double) x[i] * (double) x[i];
        s1 += (double) x[i + 1] * (double) x[i + 1];
        s2 += (double) x[i + 2] * (double) x[i + 2];
        s3 += (double) x[i + 3] * (double) x[i + 3];
    }
    for (; i < n; ++i)
        s0 += (double) x[i] * (double) x[i];

    const double squares = (s0 + s1) + (s2 + s3);
    if (! std::isfinite (squares))
        return false;
    const double width = 4.0 * ((double) (n > 0 ? n : 0) + 2.0) * 0x1.0p-53;
    low = squares * (1.0 - width);
    high = squares * (1.0 + width);
    return true;
}

/** A channel's root mean square as the instrument measures it: (float) sqrt (squares / n), n at least 1. */
inline float root_mean_square (double squares, int n) noexcept
{
    return (float) std::sqrt (squares / (double) (n > 1 ? n : 1));
}

/** Bounds low <= root_mean_square (sum_of_squares (x, n), n) <= high (dividing, the square root and
    the float never reverse an order): a comparison of the measure with a level is decided by the
    bounds where they agree. False where a value is not finite. */
inline bool root_mean_square_bounds (const float* x, int n, float& low, float& high) noexcept
{
    double l = 0.0, h = 0.0;
    if (! sum_of_squares_bounds (x, n, l, h))
        return false;
    low = root_mean_square (l, n);
    high = root_mean_square (h, n);
    return true;
}

/** Quick 2^x: a second-order fit of the mantissa on [0, 1) scaled by the whole power of two.
    Within about 0.2 % of the exact value; used where a rough exponential is enough (smoothing
    factors, LFO rate factors). */
inline float fast_exp2 (float x) noexcept
{
    if (! (x > -200.0f)) // also catches NaN
        return 0.0f;
    if (x > 200.0f)
        return HUGE_VALF;

    const float i = std::floor (x);
    const float f = x - i;
    const float mantissa = (0.33333334f * f + 0.6666667f) * f + 1.0f;

    return std::ldexp (mantissa, (int) i);
}

/** One step of the library's 31-bit linear congruential generator. The seed keeps the low
    31 bits; the full 32-bit result is returned for callers that look at its low bits. */
inline std::uint32_t lcg_draw (std::uint64_t& seed) noexcept
{
    const std::uint32_t r = (std::uint32_t) seed * 1103515245u + 12345u;
    seed = r & 0x7fffffffu;
    return r;
}

/** base^e for a non-negative whole exponent, by repeated squaring. */
inline double pow_int (double base, std::int64_t e) noexcept
{
    double result = 1.0;

    while (e > 0)
    {
        if (e & 1)
            result *= base;
        base *= base;
        e >>= 1;
    }

    return result;
}
/** True where the processor runs AVX instructions: the vector paths compiled for AVX are chosen at
    start with it. Safe before static constructors have run (it sets up the check itself). */
inline bool processor_has_avx() noexcept
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") != 0;
#else
    return false;
#endif
}
} // namespace vantik::ryn::dsp
