// Measurements on rendered audio: sine amplitude, RMS, spectra, aliasing, zero-crossing pitch.
#pragma once

// Measurements on rendered audio for the sound-engine tests: sine amplitude by least squares, spectra with
// a Blackman-Harris window, frequency by zero crossings, and checks for non-finite or subnormal samples.

#include "synth/FFTReal.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace krvtest
{
constexpr double pi = 3.14159265358979323846;

inline double toDb (double ratio) { return 20.0 * std::log10 (ratio); }
inline double powerToDb (double ratio) { return 10.0 * std::log10 (ratio); }

/** Amplitude of the sinusoid at cycles-per-sample frequency f in x, by a least-squares fit of
    a cos + b sin + c (exact for a pure sinusoid whatever the length). */
inline double sineAmplitude (const float* x, std::size_t n, double f)
{
    double m[3][3] {};
    double v[3] {};
    for (std::size_t i = 0; i < n; ++i)
    {
        const double w = 2.0 * pi * f * (double) i;
        const double b[3] = { std::cos (w), std::sin (w), 1.0 };
        for (int r = 0; r < 3; ++r)
        {
            v[r] += b[r] * x[i];
            for (int c = 0; c < 3; ++c)
                m[r][c] += b[r] * b[c];
        }
    }

    // Gaussian elimination on the 3x3 normal equations.
    for (int col = 0; col < 3; ++col)
    {
        int pivot = col;
        for (int r = col + 1; r < 3; ++r)
            if (std::fabs (m[r][col]) > std::fabs (m[pivot][col]))
                pivot = r;
        for (int c = 0; c < 3; ++c)
            std::swap (m[col][c], m[pivot][c]);
        std::swap (v[col], v[pivot]);
        for (int r = col + 1; r < 3; ++r)
        {
            const double q = m[r][col] / m[col][col];
            for (int c = col; c < 3; ++c)
                m[r][c] -= q * m[col][c];
            v[r] -= q * v[col];
        }
    }
    double s[3];
    for (int r = 2; r >= 0; --r)
    {
        double acc = v[r];
        for (int c = r + 1; c < 3; ++c)
            acc -= m[r][c] * s[c];
        s[r] = acc / m[r][r];
    }
    return std::hypot (s[0], s[1]);
}

inline double rms (const float* x, std::size_t n)
{
    double acc = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        acc += (double) x[i] * x[i];
    return std::sqrt (acc / (double) n);
}

/** Power spectrum (bins 0 .. n/2) of x[0 .. n) under a 4-term Blackman-Harris window; n a power of two. */
inline std::vector<double> powerSpectrum (const float* x, std::size_t n)
{
    std::vector<double> w (n), f (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const double t = 2.0 * pi * (double) i / (double) n;
        const double win = 0.35875 - 0.48829 * std::cos (t) + 0.14128 * std::cos (2 * t) - 0.01168 * std::cos (3 * t);
        w[i] = win * x[i];
    }
    vantik::ryn::dsp::FFTReal<double> fft ((std::int64_t) n);
    fft.forward (w.data(), f.data());
    std::vector<double> p (n / 2 + 1);
    p[0] = f[0] * f[0];
    p[n / 2] = f[n / 2] * f[n / 2];
    for (std::size_t k = 1; k < n / 2; ++k)
        p[k] = f[k] * f[k] + f[n / 2 + k] * f[n / 2 + k];
    return p;
}

struct AliasMeasurement
{
    double aliasToFundamentalDb = 0.0; // all energy away from harmonics (and DC), relative to the fundamental
    double worstSpurDb = 0.0;          // strongest single non-harmonic bin, relative to the fundamental's peak bin
};

/** Splits a periodic signal's spectrum into harmonics of f0 (cycles per sample) and the rest. */
inline AliasMeasurement measureAliasing (const float* x, std::size_t n, double f0)
{
    const auto p = powerSpectrum (x, n);
    const double binsPerHarmonic = f0 * (double) n;
    constexpr double guard = 6.0; // bins either side of a harmonic (the window's main lobe is 4 bins wide each side)

    double fundamental = 0.0, fundamentalPeak = 0.0, alias = 0.0, worst = 0.0;
    for (std::size_t k = 0; k < p.size(); ++k)
    {
        const double h = (double) k / binsPerHarmonic;
        const double nearest = std::round (h);
        const bool nearHarmonic = std::fabs ((h - nearest) * binsPerHarmonic) <= guard;
        if (nearHarmonic && nearest == 1.0)
        {
            fundamental += p[k];
            fundamentalPeak = std::max (fundamentalPeak, p[k]);
        }
        else if (! nearHarmonic)
        {
            alias += p[k];
            worst = std::max (worst, p[k]);
        }
    }

    AliasMeasurement m;
    m.aliasToFundamentalDb = powerToDb (std::max (alias, 1e-300) / fundamental);
    m.worstSpurDb = powerToDb (std::max (worst, 1e-300) / fundamentalPeak);
    return m;
}

/** Frequency (cycles per sample) from the mean spacing of rising zero crossings, interpolated linearly. */
inline double zeroCrossingFrequency (const float* x, std::size_t n, double offset = 0.0)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = 1; i < n; ++i)
    {
        const double a = x[i - 1] - offset, b = x[i] - offset;
        if (a < 0.0 && b >= 0.0)
        {
            const double t = (double) (i - 1) + a / (a - b);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    return crossings > 1 ? (double) (crossings - 1) / (last - first) : 0.0;
}

inline bool isSubnormal (float v) { return v != 0.0f && std::fpclassify (v) == FP_SUBNORMAL; }

/** True when every value is finite and none is subnormal. */
inline bool allFiniteAndNormal (const float* x, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (! std::isfinite (x[i]) || isSubnormal (x[i]))
            return false;
    return true;
}
} // namespace krvtest
