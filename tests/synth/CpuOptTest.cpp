// The block copy and mix routines the voices call (CpuOpt).
#include "synth/CpuOpt.h"
#include "VK_Shared_Lib/dsp/BasicMixing.h"

#include <gtest/gtest.h>

#include <vector>

TEST (CpuOpt, PointsAtThePlainRoutingsBeforeAndAfterInit)
{
    // Usable before the processor selects the routines, and unchanged by selecting them.
    EXPECT_EQ (CpuOpt::copy_1_1_vlrauto, &vantik::ryn::dsp::BasicMixing::copy_1_1_vlrauto);
    EXPECT_EQ (CpuOpt::mix_1_1_vlrauto, &vantik::ryn::dsp::BasicMixing::mix_1_1_vlrauto);
    CpuOpt::init();
    EXPECT_EQ (CpuOpt::copy_1_1_vlrauto, &vantik::ryn::dsp::BasicMixing::copy_1_1_vlrauto);
    EXPECT_EQ (CpuOpt::mix_1_1_vlrauto, &vantik::ryn::dsp::BasicMixing::mix_1_1_vlrauto);

    std::vector<float> dst (4, 1.0f), src (4, 2.0f);
    CpuOpt::mix_1_1_vlrauto (dst.data(), src.data(), 4, 0.0f, 1.0f);
    EXPECT_EQ (dst, (std::vector<float> { 1.0f, 1.5f, 2.0f, 2.5f }));
}
