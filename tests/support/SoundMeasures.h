#pragma once

// Measures taken on rendered audio: peak, integrated loudness (K-weighted and gated, as loudness
// meters measure programme material), the pitch wobble of a held tone and the decay time (RT60) of
// a tail. All work on plain sample vectors at 48 kHz unless a rate is given.

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numeric>
#include <vector>

namespace krvtest::sound
{
using Channel = std::vector<float>;

inline double toDecibels (double gain) { return gain > 0.0 ? 20.0 * std::log10 (gain) : -300.0; }

inline float peak (const std::vector<Channel>& channels)
{
    float p = 0.0f;
    for (const auto& c : channels)
        for (auto s : c)
            p = std::max (p, std::abs (s));
    return p;
}

inline bool allFinite (const std::vector<Channel>& channels)
{
    for (const auto& c : channels)
        for (auto s : c)
            if (! std::isfinite (s))
                return false;
    return true;
}

/** A biquad in direct form I with double state. */
struct Biquad
{
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    double process (double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1; x1 = x; y2 = y1; y1 = y;
        return y;
    }
};

/** Integrated loudness in LUFS of a stereo signal at 48 kHz: the K-weighting pre-filter (a high
    shelf and a high pass), mean squares over 400 ms blocks every 100 ms, an absolute gate at
    -70 LUFS and a relative gate 10 LU under the loudness of the blocks above it. Returns -300 for
    a signal that never passes the absolute gate. */
inline double integratedLoudness (const std::vector<Channel>& channels)
{
    constexpr int rate = 48000, blockLength = rate * 4 / 10, hop = rate / 10;
    const size_t n = channels.empty() ? 0 : channels.front().size();
    std::vector<double> weighted (n, 0.0); // sum over channels of the K-weighted squares

    for (const auto& c : channels)
    {
        Biquad shelf { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 };
        Biquad highPass { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };

        for (size_t i = 0; i < n; ++i)
        {
            const double y = highPass.process (shelf.process (c[i]));
            weighted[i] += y * y;
        }
    }

    std::vector<double> blocks;
    for (size_t start = 0; start + blockLength <= n; start += hop)
        blocks.push_back (std::accumulate (weighted.begin() + (long) start, weighted.begin() + (long) (start + blockLength), 0.0) / blockLength);

    auto loudnessOf = [] (double meanSquare) { return meanSquare > 0.0 ? -0.691 + 10.0 * std::log10 (meanSquare) : -300.0; };
    auto gatedMean = [&] (double gate)
    {
        double sum = 0.0;
        int count = 0;
        for (auto z : blocks)
            if (loudnessOf (z) > gate)
            {
                sum += z;
                ++count;
            }
        return count > 0 ? sum / count : 0.0;
    };

    const double ungated = gatedMean (-70.0);
    if (ungated <= 0.0)
        return -300.0;

    return loudnessOf (gatedMean (loudnessOf (ungated) - 10.0));
}

/** The fundamental of a steady periodic signal: the shortest lag between 1/maxHz and 1/minHz
    whose normalised autocorrelation is a local maximum within 10 % of the best one, refined by a
    parabola through its neighbours. Returns 0 when nothing repeats. */
inline double fundamental (const Channel& x, double rate, double minHz = 25.0, double maxHz = 2500.0)
{
    const int minLag = (int) std::floor (rate / maxHz), maxLag = (int) std::ceil (rate / minHz);
    const int n = std::min ((int) x.size() - maxLag - 1, 8192);
    if (n <= maxLag)
        return 0.0;

    std::vector<double> r ((size_t) maxLag + 2, 0.0);
    double energy0 = 0.0;
    for (int i = 0; i < n; ++i)
        energy0 += (double) x[(size_t) i] * x[(size_t) i];

    if (energy0 < 1.0e-8 * n) // quieter than -80 dBFS: nothing to follow
        return 0.0;

    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag)
    {
        double sum = 0.0, energy = 0.0;
        for (int i = 0; i < n; ++i)
        {
            sum += (double) x[(size_t) i] * x[(size_t) (i + lag)];
            energy += (double) x[(size_t) (i + lag)] * x[(size_t) (i + lag)];
        }
        r[(size_t) lag] = energy0 > 0.0 && energy > 0.0 ? sum / std::sqrt (energy0 * energy) : 0.0;
    }

    double best = 0.0;
    for (int lag = minLag; lag <= maxLag; ++lag)
        best = std::max (best, r[(size_t) lag]);
    if (best < 0.3)
        return 0.0;

    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        const auto a = r[(size_t) lag - 1], b = r[(size_t) lag], c = r[(size_t) lag + 1];
        if (b >= a && b >= c && b >= 0.9 * best)
        {
            const double denominator = a - 2.0 * b + c;
            const double shift = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
            return rate / ((double) lag + shift);
        }
    }
    return 0.0;
}

/** How far the pitch of a held tone strays, in cents either side of its mean: the tone is
    demodulated at its fundamental, low-passed with a Blackman-Harris window six periods long
    (which removes the harmonics), and the frequency is read from the phase every millisecond.
    Only the stretches where the fundamental is within 40 dB of its strongest count. Returns 0 for
    a signal without a fundamental. */
inline double pitchWobbleCents (const Channel& x, double rate)
{
    const double f0 = fundamental (x, rate);
    if (f0 <= 0.0)
        return 0.0;

    const int window = (int) std::ceil (6.0 * rate / f0);
    const int hop = (int) (rate / 1000.0);
    std::vector<double> w ((size_t) window);
    for (int i = 0; i < window; ++i)
    {
        const double t = 2.0 * M_PI * i / (window - 1);
        w[(size_t) i] = 0.35875 - 0.48829 * std::cos (t) + 0.14128 * std::cos (2 * t) - 0.01168 * std::cos (3 * t);
    }

    std::vector<std::complex<double>> demodulated (x.size());
    for (size_t i = 0; i < x.size(); ++i)
        demodulated[i] = (double) x[i] * std::polar (1.0, -2.0 * M_PI * f0 * (double) i / rate);

    std::vector<std::complex<double>> z;
    for (int start = 0; start + window <= (int) x.size(); start += hop)
    {
        std::complex<double> sum;
        for (int i = 0; i < window; ++i)
            sum += w[(size_t) i] * demodulated[(size_t) (start + i)];
        z.push_back (sum);
    }

    double strongest = 0.0;
    for (auto v : z)
        strongest = std::max (strongest, std::abs (v));

    std::vector<double> cents;
    for (size_t k = 1; k < z.size(); ++k)
    {
        if (std::abs (z[k]) < strongest * 0.01 || std::abs (z[k - 1]) < strongest * 0.01)
            continue;
        const double dphi = std::arg (z[k] * std::conj (z[k - 1]));
        const double f = f0 + dphi * rate / (2.0 * M_PI * hop);
        cents.push_back (1200.0 * std::log2 (std::max (f, 1.0) / f0));
    }

    if (cents.empty())
        return 0.0;

    const auto [lo, hi] = std::minmax_element (cents.begin(), cents.end());
    return 0.5 * (*hi - *lo);
}

/** Level in dB of a stereo signal in 20 ms frames (both channels' mean square). */
inline std::vector<double> frameLevels (const std::vector<Channel>& channels, double rate, size_t from = 0)
{
    const size_t frame = (size_t) (rate * 0.02);
    const size_t n = channels.front().size();
    std::vector<double> levels;

    for (size_t start = from; start + frame <= n; start += frame)
    {
        double sum = 0.0;
        for (const auto& c : channels)
            for (size_t i = start; i < start + frame; ++i)
                sum += (double) c[i] * c[i];
        levels.push_back (sum > 0.0 ? 10.0 * std::log10 (sum / (frame * channels.size())) : -300.0);
    }
    return levels;
}

/** Decay time of a free tail, in seconds for 60 dB: a straight line fitted to the frame levels
    (dB against time) from the first frame 3 dB under the tail's loudest until 50 dB under it or
    the end. Returns 0 for a tail that falls 50 dB within 100 ms (no tail to speak of), and
    infinity for one that does not fall. */
inline double decayTime (const std::vector<Channel>& tail, double rate)
{
    const auto levels = frameLevels (tail, rate);
    if (levels.empty())
        return 0.0;

    const auto loudest = std::max_element (levels.begin(), levels.end());
    const double top = *loudest;
    if (top < -120.0)
        return 0.0;

    auto first = std::find_if (loudest, levels.end(), [top] (double l) { return l <= top - 3.0; });
    auto last = std::find_if (first, levels.end(), [top] (double l) { return l <= top - 50.0; });

    if (last - loudest <= 5)
        return 0.0;

    const auto count = (double) (last - first);
    if (count < 5)
        return std::numeric_limits<double>::infinity();

    double st = 0, sl = 0, stt = 0, stl = 0;
    for (auto it = first; it != last; ++it)
    {
        const double t = 0.02 * (double) (it - first), l = *it;
        st += t; sl += l; stt += t * t; stl += t * l;
    }
    const double slope = (count * stl - st * sl) / (count * stt - st * st); // dB per second
    return slope < 0.0 ? -60.0 / slope : std::numeric_limits<double>::infinity();
}
} // namespace krvtest::sound
