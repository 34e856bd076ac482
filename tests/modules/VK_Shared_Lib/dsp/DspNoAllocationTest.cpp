// The per-sample and per-block calls of the DSP library run on the audio thread: none may allocate.

#include "support/AllocationProbe.h"
#include "synth/CpuOpt.h"
#include "VK_Shared_Lib/dsp/AdsrLin.h"
#include "VK_Shared_Lib/dsp/BasicMixing.h"
#include "VK_Shared_Lib/dsp/DcKiller1.h"
#include "VK_Shared_Lib/dsp/DelayLine.h"
#include "VK_Shared_Lib/dsp/LfoModule.h"
#include "VK_Shared_Lib/dsp/SwitchCrossfade.h"

#include <gtest/gtest.h>

#include <array>

using namespace vantik::ryn::dsp;

TEST (DspNoAllocation, AudioThreadCallsDoNotAllocate)
{
    // The skip comes before any object is built, so a build without counting reports the test as
    // skipped rather than passed.
    if (! krvtest::AllocationProbe::isActive())
        GTEST_SKIP() << "allocations are not counted in this build";

    // Everything built (and every ring sized) before the probe starts counting.
    LfoModule lfo;
    AdsrLin env;
    DelayLine line;
    line.set_max_delay_time (2.0f);
    line.set_sample_freq (48000.0f);
    line.clear();
    SwitchCrossfade routing (44100.0, 0.02);
    DcKiller1 dc;
    std::array<float, 64> a {}, b {}, c {};
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = (float) i / 64.0f;

    krvtest::AllocationProbe probe;

    // Three rounds give each shape three settings: round 0 plain, round 1 with sample and hold at
    // 0.25, round 2 with smoothing at 0.5; the period goes 0.1, 0.2, 0.3.
    for (int round = 0; round < 3; ++round)
    {
        // Every type is visited, so any shape whose state is built lazily on first use would show
        // up in the count.
        for (int type = 0; type < LfoModule::num_types; ++type)
        {
            lfo.set_type (type);
            lfo.set_period (0.1f + 0.1f * (float) round);
            lfo.set_snh (round == 1 ? 0.25f : 0.0f);
            lfo.set_smooth (round == 2 ? 0.5f : 0.0f);
            lfo.set_phase (0.3);
            for (int i = 0; i < 50; ++i)
                lfo.tick (32);
            lfo.clear_buffers();
            (void) lfo.get_val();
        }

        env.start_attack();
        for (int i = 0; i < 10000; ++i)
            env.tick();
        env.start_release();
        for (int i = 0; i < 20000; ++i)
            env.tick();

        // Delays of 0.1, 0.3 and 0.5 s all stay within the 2 s maximum set above.
        line.delay_time = 0.1f + 0.2f * (float) round;
        line.mix.set (0.5f);
        line.feedback.set (0.7f);
        for (int chunk = 0; chunk < 200; ++chunk)
        {
            long done = 0;
            // Each 32-sample chunk is handled in pieces of at most what begin_block offers, capped
            // at the samples still left, so a piece can end at the ring's wrap.
            while (done < 32)
            {
                const long m = std::min (32 - done, line.begin_block());
                line.read_block (b.data(), m);
                line.finish_block (a.data() + done, b.data());
                done += m;
            }
            // The clear is requested mid-run so that path also runs while the probe counts.
            if (chunk == 100)
                line.request_clear();
        }
        for (int chunk = 0; chunk < 10; ++chunk)
            line.skip_block (32);
        line.clear();

        // Round parity alternates the target 0, 1, 0, so each round starts a crossfade.
        routing.switch_to (round % 2);
        routing.advance (32);
        routing.mix (c.data(), a.data(), b.data(), 32);
        for (float& x : a)
            x = dc.process_sample (x);

        BasicMixing::scale_1_v (a.data(), 64, 0.5f);
        BasicMixing::copy_1_1_vlrauto (c.data(), a.data(), 64, 0.0f, 1.0f);
        BasicMixing::mix_1_1_vlrauto (c.data(), a.data(), 64, 1.0f, 0.0f);
        CpuOpt::mix_1_1_vlrauto (c.data(), a.data(), 64, 0.2f, 0.2f);
        BasicMixing::fill (b.data(), 64, 0.1f);
        BasicMixing::clear (b.data(), 64);
    }

    // Releases are checked too, so freeing memory on the audio path fails the test as well.
    EXPECT_EQ (probe.count(), 0);
    EXPECT_EQ (probe.releases(), 0);
}

TEST (DspNoAllocation, TheProbeSeesTheAllocationsItShould)
{
    if (! krvtest::AllocationProbe::isActive())
        GTEST_SKIP() << "allocations are not counted in this build";

    // Sizing a ring is off the audio path and allocates: a ring of a page or so from the heap, a
    // longer one as a mapping of its own (seen where the probe sees mappings).
    for (const float longest : { 0.01f, 2.0f })
    {
        SCOPED_TRACE (longest);
        DelayLine line;
        line.set_max_delay_time (longest);
        // Only the 2 s ring, 192000 samples at 96 kHz, is long enough to be mapped.
        const bool mapped = longest > 1.0f;
        if (mapped && ! krvtest::AllocationProbe::seesMappings())
            continue;
        // The probe starts after set_max_delay_time, so the allocation counted comes from
        // set_sample_freq.
        krvtest::AllocationProbe probe;
        line.set_sample_freq (96000.0f);
        EXPECT_GE (probe.count(), 1);
        EXPECT_EQ (line.store.buffer.isMapped(), mapped && vantik::ryn::dsp::ZeroPageMemory::mapsBigBlocks());
    }
}
