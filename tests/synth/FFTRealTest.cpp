// The real FFT (FFTReal) behind the waveform bank.
#include "synth/FFTReal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using vantik::ryn::dsp::FFTReal;

namespace
{
/** Direct DFT in the packed layout: re(k) at k, im(k) at n/2 + k. */
std::vector<double> naiveDft (const std::vector<double>& x)
{
    // The spectrum is computed directly in O(n^2), which is only feasible for the small test
    // sizes. Reducing k*i modulo n keeps each angle within one turn, which limits rounding in cos
    // and sin.
    const std::size_t n = x.size();
    std::vector<double> f (n, 0.0);
    for (std::size_t k = 0; k <= n / 2; ++k)
    {
        double re = 0.0, im = 0.0;
        for (std::size_t i = 0; i < n; ++i)
        {
            const double w = -2.0 * 3.14159265358979323846 * (double) ((k * i) % n) / (double) n;
            re += x[i] * std::cos (w);
            im += x[i] * std::sin (w);
        }
        f[k] = re;
        // The imaginary parts at k = 0 and n/2 are zero for real input, so n values fill the
        // layout exactly. For n = 8, real parts sit at 0..4 and im(1..3) at 5..7.
        if (k > 0 && k < n / 2)
            f[n / 2 + k] = im;
    }
    return f;
}

std::vector<double> randomSignal (std::size_t n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> d (-1.0, 1.0);
    std::vector<double> x (n);
    for (auto& v : x)
        v = d (rng);
    return x;
}
} // namespace

class FFTRealSizes : public ::testing::TestWithParam<int>
{
};

TEST_P (FFTRealSizes, ForwardMatchesDirectDftInPackedLayout)
{
    const auto n = (std::size_t) GetParam();
    const auto x = randomSignal (n, 7u + (unsigned) n);
    const auto expected = naiveDft (x);

    std::vector<float> xf (x.begin(), x.end()), f (n);
    FFTReal<float> fft ((std::int64_t) n);
    fft.forward (xf.data(), f.data());

    // Float transform: error grows with log2 n, relative to the spectrum's scale sqrt (n).
    const double tolerance = 2e-6 * std::sqrt ((double) n) * std::log2 ((double) n);
    // For n = 4096 the tolerance is 2e-6 * 64 * 12, about 1.5e-3.
    for (std::size_t k = 0; k < n; ++k)
        ASSERT_NEAR (f[k], expected[k], tolerance) << "element " << k << " of " << n;
}

TEST_P (FFTRealSizes, InverseOfForwardIsLengthTimesInputAndKeepsTheSpectrum)
{
    const auto n = (std::size_t) GetParam();
    const auto x = randomSignal (n, 99u);

    std::vector<double> f (n), back (n);
    FFTReal<double> fft ((std::int64_t) n);
    fft.forward (x.data(), f.data());
    const auto spectrum = f;
    fft.inverse (f.data(), back.data());

    // The inverse must leave its spectrum argument unchanged.
    EXPECT_EQ (f, spectrum);
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_NEAR (back[i], (double) n * x[i], 1e-9 * (double) n);
}

TEST_P (FFTRealSizes, InPlaceTransformsGiveTheSameResult)
{
    const auto n = (std::size_t) GetParam();
    const auto x = randomSignal (n, 3u);

    FFTReal<double> fft ((std::int64_t) n);
    std::vector<double> f (n), inPlace = x;
    fft.forward (x.data(), f.data());
    fft.forward (inPlace.data(), inPlace.data());
    EXPECT_EQ (inPlace, f);

    fft.inverse (inPlace.data(), inPlace.data());
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_NEAR (inPlace[i], (double) n * x[i], 1e-9 * (double) n);
}

// The lengths are powers of two from 8 to 4096.
INSTANTIATE_TEST_SUITE_P (Lengths, FFTRealSizes, ::testing::Values (8, 16, 64, 512, 4096));

TEST (FFTReal, PureCosineAndSineLandInTheirOwnBins)
{
    constexpr int n = 4096;
    std::vector<float> x (n), f (n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = (float) (std::cos (2.0 * 3.14159265358979323846 * 5.0 * i / n)
                                 + 0.5 * std::sin (2.0 * 3.14159265358979323846 * 700.0 * i / n));

    FFTReal<float> fft (n);
    fft.forward (x.data(), f.data());

    // A unit cosine at bin 5 gives a real part of n/2 = 2048. The 0.5 sine at bin 700 gives an
    // imaginary part of -0.5 * n/2 = -1024 at slot n/2 + 700.
    EXPECT_NEAR (f[5], n / 2.0, 0.01);
    EXPECT_NEAR (f[n / 2 + 700], -n / 4.0, 0.01); // sin has a negative imaginary part with e^(-i w t)
    for (int k = 0; k < n; ++k)
        if (k != 5 && k != n / 2 + 700)
        {
            ASSERT_NEAR (f[(size_t) k], 0.0, 0.01) << k;
        }
}

TEST (FFTReal, RejectsLengthsItCannotTransform)
{
    // 4 is a power of two yet must throw, while 8 is accepted in the sizes above. Zero, one,
    // negative values and non-powers of two must also throw.
    for (std::int64_t bad : { 0, 1, 4, 12, 100, -8 })
        EXPECT_THROW (FFTReal<float> { bad }, std::invalid_argument) << bad;
}
