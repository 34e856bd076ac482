// Quick bounds on a sum of squares and a root mean square against the plain loop, the decisions
// the processor takes from them and from the peaks, and the finiteness test on the bits.
#include "VK_Shared_Lib/dsp/DspMath.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using vantik::ryn::dsp::all_finite;
using vantik::ryn::dsp::root_mean_square;
using vantik::ryn::dsp::root_mean_square_bounds;
using vantik::ryn::dsp::sum_of_squares;
using vantik::ryn::dsp::sum_of_squares_bounds;

/** Buffers whose sums of squares depend on the order of their additions, of many lengths and
    magnitudes (from subnormal squares to root mean squares beyond a float), one or two channels. */
std::vector<std::vector<std::vector<float>>> awkwardBuffers()
{
    std::vector<std::vector<std::vector<float>>> all;
    std::uint32_t seed = 99u;
    const auto next = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return (float) (seed >> 8) / 16777216.0f;
    };

    for (const int n : { 1, 3, 4, 5, 32, 255, 256, 4096 })
        for (const float scale : { 1.0f, 1.0e-5f, 3.0e-6f, 1.0e-30f, 1.0e-44f, 1.0e19f, 3.0e38f })
            for (const int kind : { 0, 1, 2, 3 })
                for (const int channels : { 1, 2 })
                {
                    std::vector<std::vector<float>> buffer ((size_t) channels, std::vector<float> ((size_t) n));
                    for (auto& channel : buffer)
                        for (int i = 0; i < n; ++i)
                        {
                            const float noise = next() * 2.0f - 1.0f;
                            if (kind == 0)
                                channel[(size_t) i] = scale * noise;
                            else if (kind == 1) // large and small by turns: small squares vanish in some orders only
                                channel[(size_t) i] = scale * (i % 5 == 0 ? 1.0f : 1.0e-7f * noise);
                            else if (kind == 2) // one loud sample among quiet ones
                                channel[(size_t) i] = i == n / 2 ? scale : scale * 1.0e-4f * noise;
                            else // one magnitude throughout: the peak is the RMS
                                channel[(size_t) i] = i % 2 == 0 ? scale : -scale;
                        }
                    all.push_back (std::move (buffer));
                }
    return all;
}

} // namespace

TEST (SumOfSquaresBounds, HoldThePlainLoopsSumWhateverTheOrderOfTheAdditionsGives)
{
    // Among these, sums whose last bits depend on the order of the additions (the quick sum alone
    // misses the plain loop's): the bounds hold it, and so do the root mean squares made from them.
    for (const auto& buffer : awkwardBuffers())
        for (const auto& channel : buffer)
        {
            const int n = (int) channel.size();
            const double plain = sum_of_squares (channel.data(), n);
            double low = -1.0, high = -1.0;
            ASSERT_TRUE (sum_of_squares_bounds (channel.data(), n, low, high));
            ASSERT_LE (low, plain) << n << " samples, first " << channel[0];
            ASSERT_GE (high, plain) << n << " samples, first " << channel[0];

            float rmsLow = -1.0f, rmsHigh = -1.0f;
            ASSERT_TRUE (root_mean_square_bounds (channel.data(), n, rmsLow, rmsHigh));
            const float rms = root_mean_square (plain, n);
            ASSERT_LE (rmsLow, rms);
            ASSERT_GE (rmsHigh, rms);
        }

    // A value that is not finite leaves the answer to the plain loop.
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        std::vector<float> x (64, 0.25f);
        x[17] = bad;
        double low = 0.0, high = 0.0;
        EXPECT_FALSE (sum_of_squares_bounds (x.data(), 64, low, high));
    }
}

TEST (SumOfSquaresBounds, TheProcessorDecidesSilenceAsThePlainSumDoes)
{
    // Levels right at the buffer's own summed RMS and one step either side of it, where only the
    // exact sum can tell.
    for (const auto& buffer : awkwardBuffers())
    {
        const int n = (int) buffer[0].size();
        juce::AudioBuffer<float> b ((int) buffer.size(), n);
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            std::copy (buffer[(size_t) ch].begin(), buffer[(size_t) ch].end(), b.getWritePointer (ch));

        const float exact = KRVAudioProcessor::summedRms (b, 0, n);
        for (const float level : { exact, std::nextafter (exact, 0.0f), std::nextafter (exact, 1.0e38f), 1.0e-5f })
            ASSERT_EQ (KRVAudioProcessor::summedRmsBelow (b, 0, n, level), exact < level) << n << " samples, level " << level;

        // Levels around the ones the peaks decide: a peak at 2 level sqrt (n) or above, and every
        // sample below level / (2 channels), each a step either side and a little further.
        float peak = 0.0f;
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            peak = std::max (peak, b.getMagnitude (ch, 0, n));
        const auto channels = (float) b.getNumChannels();
        const auto root = (float) std::sqrt ((double) n);
        for (const float edge : { peak / (2.0f * root), 2.0f * channels * peak, exact * 0.5f, exact * 2.0f })
            for (const float level : { edge, std::nextafter (edge, 0.0f), std::nextafter (edge, 1.0e38f), edge * 0.9f, edge * 1.1f })
                ASSERT_EQ (KRVAudioProcessor::summedRmsBelow (b, 0, n, level), exact < level) << n << " samples, level " << level;
    }
}

TEST (SumOfSquaresBounds, NoValueThatIsNotFiniteCountsAsSilence)
{
    // In either channel, at any place, against a level far above or below the rest of the block.
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
        for (const int channel : { 0, 1 })
            for (const int place : { 0, 100, 255 })
            {
                juce::AudioBuffer<float> b (2, 256);
                b.clear();
                b.setSample (channel, place, bad);
                for (const float level : { 1.0e-30f, 1.0e-5f, 1.0e30f })
                    EXPECT_FALSE (KRVAudioProcessor::summedRmsBelow (b, 0, 256, level)) << bad << " in channel " << channel << " at " << place;
            }
}

TEST (AllFinite, FindsEveryNanAndInfinityAndNothingElse)
{
    // Every length up to past two vectors' worth, the value in every place; the finite values
    // nearest to the ones that are not count as finite.
    const float finite[] = { 0.0f, -0.0f, 1.0f, std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min() };
    const float notFinite[] = { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::signaling_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity() };

    for (int n = 0; n <= 40; ++n)
    {
        std::vector<float> x ((size_t) n, 0.5f);
        for (const float v : finite)
            for (int i = 0; i < n; ++i)
            {
                x[(size_t) i] = v;
                ASSERT_TRUE (all_finite (x.data(), n)) << v << " at " << i << " of " << n;
                x[(size_t) i] = 0.5f;
            }
        for (const float v : notFinite)
            for (int i = 0; i < n; ++i)
            {
                x[(size_t) i] = v;
                ASSERT_FALSE (all_finite (x.data(), n)) << v << " at " << i << " of " << n;
                ASSERT_TRUE (all_finite (x.data(), i)) << "the samples before " << i;
                x[(size_t) i] = 0.5f;
            }
    }
}
