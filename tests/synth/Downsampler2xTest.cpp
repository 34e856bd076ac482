// The voice's half-band decimator by two (Downsampler2x): response, settling, block forms.
#include "synth/DownSampler4x.h"
#include "synth/Downsampler2x.h"
#include "tests/synth/AudioMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using vantik::ryn::dsp::Downsampler2x;

namespace
{
// A plain Downsampler2x<8>, as at 108, is used without set_coefs; every test that needs the real
// half-band response builds its decimator here so they all share the same eight coefficients.
Downsampler2x<8> makeOutputDecimator()
{
    Downsampler2x<8> d;
    d.set_coefs (DownUp2xCoefGen::_coef_arr);
    return d;
}

/** Gain (dB) of the output decimator for a sine at fOut cycles per output sample (0 .. 1; above 0.5 it
    folds to 1 - fOut). Measured on all output after the filter has settled. */
double decimatorGainDb (double fOut, double phase = 0.0)
{
    auto d = makeOutputDecimator();
    // The first 2048 outputs are skipped so that start-up transients do not enter the measurement.
    // The input is twice as long as the output because each output consumes one pair of input
    // samples.
    constexpr std::size_t settle = 2048, n = 16384;
    std::vector<float> in (2 * (settle + n)), out (settle + n);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = (float) std::sin (krvtest::pi * fOut * (double) i + phase);
    d.process_block (out.data(), in.data(), (long) out.size());

    // Above the output Nyquist the tone aliases back to 1 - fOut, so 0.7 is measured at 0.3.
    const double folded = fOut > 0.5 ? 1.0 - fOut : fOut;
    // In the stopband, rms times sqrt 2 turns the residual's power into a sine peak amplitude
    // without needing its exact frequency.
    const double amplitude = fOut < 0.5 ? krvtest::sineAmplitude (out.data() + settle, n, folded)
                                        : krvtest::rms (out.data() + settle, n) * std::sqrt (2.0); // only the fold remains
    return krvtest::toDb (amplitude);
}

std::vector<float> noise (std::size_t n, unsigned seed)
{
    // The generator is seeded, so two calls with the same seed and length return identical
    // vectors, and every run sees the same input.
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    std::vector<float> v (n);
    for (auto& x : v)
        x = u (rng);
    return v;
}
} // namespace

TEST (Downsampler2xResponse, FlatWithinAThousandthOfADecibelUpToPoint48OfTheOutputRate)
{
    double worst = 0.0;
    // The step is 0.002 and the last frequency is 0.48, which gives 240 measurements. The 1e-9
    // keeps accumulated rounding in f from ending the loop before 0.48.
    for (double f = 0.002; f <= 0.48 + 1e-9; f += 0.002)
        worst = std::max (worst, std::fabs (decimatorGainDb (f)));
    EXPECT_LT (worst, 0.001);
}

TEST (Downsampler2xResponse, HalfPowerAtTheOutputNyquist)
{
    // At a quarter of the input rate the output is (-1)^n A sin (theta): a sine and a cosine input
    // together give A whatever theta is.
    auto gainFor = [] (double phase) {
        auto d = makeOutputDecimator();
        std::vector<float> in (8192), out (4096);
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = (float) std::sin (krvtest::pi * 0.5 * (double) i + phase);
        d.process_block (out.data(), in.data(), 4096);
        return krvtest::rms (out.data() + 2048, 2048);
    };
    // A constant-magnitude output |A sin theta| has that magnitude as its rms, so phases 0 and
    // pi/2 give A sin 0 and A cos 0. hypot combines them into A, and half power is -3.0103 dB.
    const double s = gainFor (0.0), c = gainFor (krvtest::pi / 2.0);
    EXPECT_NEAR (krvtest::toDb (std::hypot (s, c)), -3.0103, 0.005);
}

TEST (Downsampler2xResponse, RejectsAtLeast92DbFromPoint55OfTheOutputRateUp)
{
    // The loop starts far above any rejection the filter could reach, so the first measurement
    // replaces it. About 450 frequencies between 0.55 and just under 1.0 are checked.
    double least = 400.0;
    for (double f = 0.55; f < 1.0; f += 0.001)
        least = std::min (least, -decimatorGainDb (f, 0.3));
    EXPECT_GE (least, 92.0);
    // The worst rejection is written into the test report as well as being asserted.
    RecordProperty ("leastStopbandRejectionDb", std::to_string (least));
}

TEST (Downsampler2x, ConstantInputSettlesToItself)
{
    // A generic lambda lets the same check run on decimators of different section counts. 4096
    // inputs give 2048 outputs, and only the last one, long after settling, is compared.
    auto check = [] (auto& d, const char* name) {
        std::vector<float> in (4096, 0.37f), out (2048);
        d.process_block (out.data(), in.data(), 2048);
        EXPECT_NEAR (out.back(), 0.37f, 1e-6) << name;
    };
    auto d8 = makeOutputDecimator();
    DownSampler4x fourTimes;
    check (d8, "N=8");
    check (fourTimes.stage1, "N=2");
    check (fourTimes.stage2, "N=4");
}

TEST (Downsampler2x, ZeroCoefficientsDelayEachChainByItsSections)
{
    // With default coefficients and one section per chain, the first output is 0. The second
    // output is half the sum of the first pair, 0.5 * (2 + 1) = 1.5, so each chain only delays its
    // samples.
    Downsampler2x<2> d2;
    const float a[] = { 1.0f, 2.0f }, b[] = { 5.0f, 7.0f };
    EXPECT_EQ (d2.process_sample (a), 0.0f);
    EXPECT_EQ (d2.process_sample (b), 0.5f * (2.0f + 1.0f));

    // With four sections per chain, outputs 0 to 3 are zero. Output i from 4 on is half the sum of
    // pair i - 4: i = 4 gives 0.5 * (0 + 1) = 0.5, and i = 5 gives 0.5 * (10 + 11) = 10.5.
    Downsampler2x<8> d8; // four sections per chain: four output periods
    std::vector<float> out;
    for (int i = 0; i < 8; ++i)
    {
        const float pair[] = { (float) (10 * i), (float) (10 * i + 1) };
        out.push_back (d8.process_sample (pair));
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (out[(size_t) i], 0.0f);
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ (out[(size_t) i], 0.5f * (float) (10 * (i - 4) + 10 * (i - 4) + 1));
}

TEST (Downsampler2x, InPlaceBlockEqualsSeparateBuffersAndCountZeroMakesOneOutput)
{
    const auto input = noise (8192, 5);
    auto a = makeOutputDecimator(), b = makeOutputDecimator();

    std::vector<float> separate (4096);
    a.process_block (separate.data(), input.data(), 4096);
    auto inPlace = input;
    // The output pointer equals the input pointer here, and the result must match the
    // separate-buffer run bit for bit.
    b.process_block (inPlace.data(), inPlace.data(), 4096);
    for (std::size_t i = 0; i < 4096; ++i)
        ASSERT_EQ (inPlace[i], separate[i]) << i;

    auto c = makeOutputDecimator(), d = makeOutputDecimator();
    float outs[2] = { -9.0f, -9.0f };
    // A count of 0 still writes exactly one output. The sentinel -9 in outs[1] shows that nothing
    // beyond it is written.
    c.process_block (outs, input.data(), 0);
    EXPECT_EQ (outs[0], d.process_sample (input.data()));
    EXPECT_EQ (outs[1], -9.0f);
    EXPECT_EQ (c.process_sample (input.data() + 2), d.process_sample (input.data() + 2)); // state advanced by one
}

TEST (Downsampler2x, ClearingReproducesTheSameOutput)
{
    const auto input = noise (2048, 9);
    auto d = makeOutputDecimator();
    std::vector<float> first (1024), second (1024);
    d.process_block (first.data(), input.data(), 1024);
    // Clearing the filter state makes the same input give the same output again, while the
    // coefficients are kept.
    d.clear_buffers();
    d.process_block (second.data(), input.data(), 1024);
    EXPECT_EQ (first, second);
    EXPECT_EQ (d.coef[7], 0.9579739f); // coefficients stay
}

TEST (Downsampler2x, DenormalCheckLooksAtSectionOutputs)
{
    auto d = makeOutputDecimator();
    // The test expects true for +0.0 or a normal value in y. It expects false for a subnormal or
    // -0.0 there, whatever x holds.
    EXPECT_TRUE (d.check_denormal()); // +0.0 everywhere
    d.y[3] = 0.25f;
    EXPECT_TRUE (d.check_denormal());
    d.y[3] = std::numeric_limits<float>::denorm_min() * 12.0f;
    EXPECT_FALSE (d.check_denormal());
    d.y[3] = -0.0f;
    EXPECT_FALSE (d.check_denormal());
    d.y[3] = 0.0f;
    d.x[0] = std::numeric_limits<float>::denorm_min();
    EXPECT_TRUE (d.check_denormal()); // inputs are not examined
}

TEST (Downsampler2x, DoubleCoefficientsAreRoundedAndShortListsLeaveTheRest)
{
    Downsampler2x<4> d;
    // Only the first N = 4 of the five values are taken, each converted to float. The later
    // one-element list overwrites coef[0] alone, so coef[1] keeps 0.2.
    d.set_coefs (std::vector<double> { 0.1, 0.2, 0.3, 0.4, 0.5 });
    EXPECT_EQ (d.coef[0], 0.1f);
    EXPECT_EQ (d.coef[3], 0.4f);
    d.set_coefs (std::vector<double> { 0.9 });
    EXPECT_EQ (d.coef[0], 0.9f);
    EXPECT_EQ (d.coef[1], 0.2f);
}

namespace
{
template <int N>
void checkPairAgainstSeparate (const float* leftCoefs, const float* rightCoefs)
{
    // Blocks of several lengths (0 makes one output), in place and into other buffers, left and
    // right with their own signals and coefficients: the pair gives the same bits as two decimators.
    constexpr long lengths[] = { 0, 1, 5, 64, 333 };
    Downsampler2x<N> l1, r1, l2, r2;
    l1.set_coefs (leftCoefs);
    l2.set_coefs (leftCoefs);
    r1.set_coefs (rightCoefs);
    r2.set_coefs (rightCoefs);

    // Each signal gets its own seed, so left and right, every length and both modes all use
    // different noise.
    unsigned seed = 1;
    for (bool inPlace : { false, true })
        for (long n : lengths)
        {
            // n = 0 still produces one output from one input pair, so the buffers hold at least
            // one element.
            const auto count = (std::size_t) std::max (n, 1L);
            auto inL = noise (2 * count, seed++), inR = noise (2 * count, seed++);
            // A NaN in the right input checks that the pair propagates it exactly as a lone
            // decimator does. Outputs are compared with memcmp because NaN never compares equal
            // with ==.
            if (n == 5)
                inR[0] = std::numeric_limits<float>::quiet_NaN();
            std::vector<float> expectL (count), expectR (count);
            l1.process_block (expectL.data(), inL.data(), n);
            r1.process_block (expectR.data(), inR.data(), n);

            std::vector<float> outL (count), outR (count);
            float* ol = inPlace ? inL.data() : outL.data();
            float* orr = inPlace ? inR.data() : outR.data();
            vantik::ryn::dsp::process_block_pair (l2, r2, ol, inL.data(), orr, inR.data(), n);

            for (std::size_t i = 0; i < count; ++i)
            {
                ASSERT_EQ (std::memcmp (&ol[i], &expectL[i], sizeof (float)), 0) << "N " << N << ", n " << n << ", left " << i;
                ASSERT_EQ (std::memcmp (&orr[i], &expectR[i], sizeof (float)), 0) << "N " << N << ", n " << n << ", right " << i;
            }
            if (n == 5) // the NaN stays in the right one's memory: start both afresh
            {
                r1.clear_buffers();
                r2.clear_buffers();
            }
        }

    // After every block the pair's section states must equal those of the separate decimators.
    for (int k = 0; k < N; ++k)
    {
        EXPECT_EQ (l1.x[k], l2.x[k]);
        EXPECT_EQ (l1.y[k], l2.y[k]);
        EXPECT_EQ (r1.y[k], r2.y[k]);
    }
}
} // namespace

TEST (Downsampler2x, StereoPairComputesWhatTwoDecimatorsCompute)
{
    checkPairAgainstSeparate<8> (DownUp2xCoefGen::_coef_arr, DownUp2xCoefGen::_coef_arr);
    const float other[8] = { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f };
    // Different coefficient sets for left and right check that the pair keeps each channel's
    // coefficients apart. The N = 4 and N = 2 runs reuse the stage tables.
    checkPairAgainstSeparate<8> (DownUp2xCoefGen::_coef_arr, other);
    checkPairAgainstSeparate<4> (DownUp4xCoefs::stage2, other);
    checkPairAgainstSeparate<2> (other, DownUp4xCoefs::stage1);
}
