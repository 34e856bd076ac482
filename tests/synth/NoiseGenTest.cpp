// The voice's noise source (NoiseGen): generator, white and pink colouring.
#include "AudioMeasure.h"
#include "synth/NoiseGen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace
{
constexpr float voiceRate = 96000.0f;
constexpr std::size_t segment = 4096;
constexpr std::size_t segments = 384;

/** Welch power spectrum: the mean of the segments' Blackman-Harris spectra (bins 0 .. segment / 2). */
std::vector<double> welch (const std::vector<float>& x)
{
    std::vector<double> acc (segment / 2 + 1, 0.0);
    const std::size_t count = x.size() / segment;
    for (std::size_t s = 0; s < count; ++s)
    {
        const auto p = krvtest::powerSpectrum (x.data() + s * segment, segment);
        for (std::size_t k = 0; k < acc.size(); ++k)
            acc[k] += p[k];
    }
    for (auto& v : acc)
        v /= (double) count;
    return acc;
}

/** Mean power of the bins within a sixth of an octave either side of f. */
double bandPower (const std::vector<double>& psd, double f, double rate = voiceRate)
{
    const double binHz = rate / (double) segment;
    const auto lo = (std::size_t) std::max (1.0, std::floor (f * std::pow (2.0, -1.0 / 6.0) / binHz));
    const auto hi = (std::size_t) std::ceil (f * std::pow (2.0, 1.0 / 6.0) / binHz);
    double sum = 0.0;
    for (std::size_t k = lo; k <= hi && k < psd.size(); ++k)
        sum += psd[k];
    return sum / (double) (hi - lo + 1);
}

/** Octave-band power in dB around centre frequency f. */
double octaveDb (const std::vector<double>& psd, double f)
{
    const double binHz = voiceRate / (double) segment;
    const auto lo = (std::size_t) std::max (1.0, std::round (f / std::sqrt (2.0) / binHz));
    const auto hi = (std::size_t) std::round (f * std::sqrt (2.0) / binHz);
    double sum = 0.0;
    for (std::size_t k = lo; k < hi; ++k)
        sum += psd[k];
    return krvtest::powerToDb (sum / (double) (hi - lo));
}

/** Least-squares slope of octave-band level over log2 frequency, in dB per octave. */
double slopePerOctave (const std::vector<double>& psd, double firstCentre, int bands)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int b = 0; b < bands; ++b)
    {
        const double x = std::log2 (firstCentre) + b;
        const double y = octaveDb (psd, firstCentre * std::pow (2.0, b));
        sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    return (bands * sxy - sx * sy) / (bands * sxx - sx * sx);
}

std::vector<float> render (NoiseGen& g, std::size_t n)
{
    std::vector<float> out (n);
    for (std::size_t i = 0; i < n; i += 32)
    {
        g._out = out.data() + i;
        g.process_block ((std::int64_t) std::min<std::size_t> (32, n - i));
    }
    return out;
}

/** Spectra of the raw generator (filters not designed: a pass-through) and of the same sequence coloured. */
struct NoiseSpectra
{
    explicit NoiseSpectra (bool pink)
    {
        NoiseGen raw, coloured;
        coloured.set_sample_freq (voiceRate);
        coloured.select_filter (pink);
        rawPsd = welch (render (raw, segment * segments));
        colouredOut = render (coloured, segment * segments);
        colouredPsd = welch (colouredOut);
    }

    /** Measured filter gain at f, in dB. */
    double gainDb (double f) const { return krvtest::powerToDb (bandPower (colouredPsd, f) / bandPower (rawPsd, f)); }

    std::vector<double> rawPsd, colouredPsd;
    std::vector<float> colouredOut;
};
} // namespace

TEST (NoiseGen, RawSamplesAreARandomSignOnOneOf128Magnitudes)
{
    NoiseGen g;
    std::map<float, int> magnitudes;
    int negative = 0;
    double sumSquares = 0.0;
    constexpr int n = 1 << 18;

    for (int i = 0; i < n; ++i)
    {
        const float v = g.next_raw();
        const float m = std::fabs (v);
        const float k = (m - 0.5f) * 256.0f;
        ASSERT_EQ (k, std::floor (k)) << v;
        ASSERT_GE (k, 0.0f);
        ASSERT_LE (k, 127.0f);
        ++magnitudes[m];
        negative += v < 0.0f;
        sumSquares += (double) v * v;
    }

    EXPECT_EQ (magnitudes.size(), 128u);
    for (const auto& [m, count] : magnitudes)
        EXPECT_NEAR (count, n / 128, n / 128 / 5) << m; // about equally likely
    EXPECT_NEAR ((double) negative / n, 0.5, 0.01);
    EXPECT_NEAR (std::sqrt (sumSquares / n), 0.7637, 0.005); // the RMS of magnitudes spread over [0.5, 1)
}

TEST (NoiseGen, StartsFromStateOneAndStepsTheCongruentialGenerator)
{
    NoiseGen g;
    EXPECT_EQ (g._state, 1u);
    EXPECT_EQ (g.next_raw(), 0.5f); // state 1 carries neither sign nor magnitude bits
    EXPECT_EQ (g._state, 1234567u + 890123u);
}

TEST (NoiseGen, RawGeneratorIsFlat)
{
    NoiseGen raw;
    const auto psd = welch (render (raw, segment * segments));
    const double reference = octaveDb (psd, 1000.0);
    for (double f = 62.5; f <= 32000.0; f *= 2.0)
        EXPECT_NEAR (octaveDb (psd, f), reference, 0.4) << f << " Hz";
    EXPECT_NEAR (slopePerOctave (psd, 62.5, 9), 0.0, 0.1);
}

TEST (NoiseGen, WhiteIsTheBroadBandPassAround450Hz)
{
    const NoiseSpectra s (false);
    // The colouring curve at 96 kHz: +7 dB near 450 Hz, -0.5 dB at 100 Hz, -8 dB at 5 kHz, -21 dB at 20 kHz.
    const struct { double f, db; } points[] = { { 100.0, -0.45 }, { 450.0, 7.04 }, { 1000.0, 4.55 },
                                                 { 5000.0, -7.97 }, { 20000.0, -21.25 } };
    for (const auto& p : points)
        EXPECT_NEAR (s.gainDb (p.f), p.db, 0.6) << p.f << " Hz";
    EXPECT_TRUE (krvtest::allFiniteAndNormal (s.colouredOut.data(), s.colouredOut.size()));
}

TEST (NoiseGen, PinkFallsAboutThreeDecibelsPerOctave)
{
    const NoiseSpectra s (true);
    // The shelf at 96 kHz: +9 dB below 200 Hz, +2.9 dB at 1.73 kHz, -11.6 dB at 5 kHz, about -26 dB from 10 kHz up.
    const struct { double f, db; } points[] = { { 100.0, 8.98 }, { 1732.05, 2.86 }, { 5000.0, -11.61 },
                                                 { 10000.0, -25.87 }, { 20000.0, -26.8 } };
    for (const auto& p : points)
        EXPECT_NEAR (s.gainDb (p.f), p.db, 0.8) << p.f << " Hz";

    // Over the octaves from 62.5 Hz to 8 kHz the level falls by about 3.5 dB per octave.
    const double slope = slopePerOctave (s.colouredPsd, 62.5, 8);
    EXPECT_LT (slope, -2.5);
    EXPECT_GT (slope, -4.5);
    EXPECT_TRUE (krvtest::allFiniteAndNormal (s.colouredOut.data(), s.colouredOut.size()));
}

TEST (NoiseGen, FilterChoiceFollowsPinkNoiseStateAndDesignFollowsTheRate)
{
    NoiseGen g;
    EXPECT_EQ (g._flt, &g._filters[NoiseGen::White]);
    EXPECT_EQ (g._flt->b0, 1.0f); // a pass-through until the rate is known
    g.select_filter (true);
    EXPECT_EQ (g._flt, &g._filters[NoiseGen::Pink]);
    g.select_filter (false);
    EXPECT_EQ (g._flt, &g._filters[NoiseGen::White]);

    // The white band-pass has no DC gain at any rate; the pink shelf has 2.82.
    for (float rate : { 88200.0f, 96000.0f, 192000.0f })
    {
        NoiseGen h;
        h.set_sample_freq (rate);
        const auto& w = h._filters[NoiseGen::White];
        const auto& p = h._filters[NoiseGen::Pink];
        EXPECT_NEAR ((w.b0 + w.b1 + w.b2) / (1.0f + w.a1 + w.a2), 0.0f, 1e-3f) << rate;
        EXPECT_NEAR ((p.b0 + p.b1 + p.b2) / (1.0f + p.a1 + p.a2), 2.82f, 2e-3f) << rate;
        EXPECT_EQ (w.sample_freq, rate);
    }

    NoiseGen bad;
    bad.set_sample_freq (0.0f); // nothing to design: stays a pass-through
    bad.set_sample_freq (std::nanf (""));
    EXPECT_EQ (bad._filters[NoiseGen::Pink].b0, 1.0f);
}
