// The block ladder (VoviFilterSseGcc) against the voice's ladder.
#include "VK_Shared_Lib/dsp/VoviFilterSseGcc.h"
#include "synth/FilterWrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

// The voice ladder runs sample by sample and the block ladder runs in 100-sample chunks over the
// same noise. Its g, h, k and gain smoothing are copied into the block's r, b, k and gain fields.
// Outputs must agree within 1e-4 relative, for each resonance with and without gain compensation,
// at 4 × 96000 Hz.
TEST (VoviFilterSseGcc, BlockLadderMatchesTheVoiceLadderWithTheSameCoefficients)
{
    for (bool compensation : { false, true })
        for (float resonance : { 0.0f, 0.6f, 1.0f })
        {
            FilterWrapper ladder;
            ladder.drive = compensation;
            ladder.set_sample_freq (4 * 96000.0f);
            ladder.update_eq (2500.0f, resonance);
            ladder.clear_buffers();

            vantik::ryn::dsp::VoviFilterSseGcc block;
            block.r = ladder.g;
            block.b = ladder.h;
            block.k = ladder.k;
            block.gain_target = ladder.gainTarget;
            block.gain_smoothing = ladder.gainSmoothing;
            block.gain_compensation = compensation;
            // Both ladders are cleared so that they start from the same state.
            block.clear_buffers();

            std::mt19937 rng (11);
            std::uniform_real_distribution<float> noise (-1.5f, 1.5f); // drives the soft limiters too
            std::vector<float> buf (8192);
            for (auto& v : buf)
                v = noise (rng);
            std::vector<float> expected (buf.size());
            for (std::size_t i = 0; i < buf.size(); ++i)
                expected[i] = ladder.process_sample_cpp (buf[i]);

            // The last chunk is 8192 - 8100 = 92 samples long, which also tests a partial block.
            for (std::size_t i = 0; i < buf.size(); i += 100)
                block.process_block (buf.data() + i, (long) std::min<std::size_t> (100, buf.size() - i));

            for (std::size_t i = 0; i < buf.size(); ++i)
                ASSERT_NEAR (buf[i], expected[i], 1e-4f * (1.0f + std::fabs (expected[i])))
                    << "sample " << i << " resonance " << resonance << " compensation " << compensation;
        }
}

// Zero and negative lengths must leave both the sample and the filter state s3 untouched.
TEST (VoviFilterSseGcc, NothingHappensForEmptyBlocks)
{
    vantik::ryn::dsp::VoviFilterSseGcc f;
    float v = 0.7f;
    f.process_block (&v, 0);
    f.process_block (&v, -4);
    EXPECT_EQ (v, 0.7f);
    EXPECT_EQ (f.s3, 0.0f);
}
