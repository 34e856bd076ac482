// Cost of the LFO engine and the delay line, in samples per second. The LFO runs at control rate
// (one tick per block), so its figure is per block of samples; the delay line does real work for
// every sample.

#include "VK_Shared_Lib/dsp/DelayLine.h"
#include "VK_Shared_Lib/dsp/LfoModule.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

using vantik::ryn::dsp::DelayLine;
using vantik::ryn::dsp::LfoModule;

namespace
{
/** One LFO ticked in blocks, as a per-parameter LFO is: tick, then read the value. */
void BM_LfoTick (benchmark::State& state)
{
    const auto type = (int) state.range (0);
    const auto block = (long) state.range (1);
    const bool stages = state.range (2) != 0;

    LfoModule lfo;
    lfo.set_sample_freq (88200.0f);
    lfo.set_period (0.37f);
    lfo.set_type (type);
    if (stages)
    {
        lfo.set_snh (0.125f);
        lfo.set_smooth (0.05f);
    }

    float sum = 0.0f;
    for (auto _ : state)
    {
        lfo.tick (block);
        sum += lfo.get_val();
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * block);
    state.SetLabel (stages ? "snh+smooth" : "plain");
}

void LfoArgs (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "type", "block", "stages" });
    for (int type = 0; type < LfoModule::num_types; ++type)
        b->Args ({ type, 32, 0 });
    for (const int type : { 0, 6, 9 })
        b->Args ({ type, 32, 1 });
    b->Args ({ 0, 1, 0 }); // ticked every sample: the per-call cost
    b->Args ({ 0, 1, 1 });
}

BENCHMARK (BM_LfoTick)->Apply (LfoArgs);

enum DelayMotion
{
    steady = 0, // delay time unchanged
    glide = 1,  // a small change in every 128-sample step
    crossfade = 2 // a large change in every step
};

/** One delay line run as the delay effect runs it: chunks of 32 samples, begin/read/finish. */
void BM_DelayLine (benchmark::State& state)
{
    const auto motion = (DelayMotion) state.range (0);
    const long chunk = (long) state.range (1);
    const float fs = 44100.0f;

    DelayLine line;
    line.set_max_delay_time (2.0f);
    line.set_sample_freq (fs);
    line.clear();
    line.mix.jump_to (0.5f);
    line.feedback.jump_to (0.6f);
    line.delay_time = 0.25f;

    std::vector<float> io ((size_t) chunk), delayed ((size_t) chunk);
    for (long i = 0; i < chunk; ++i)
        io[(size_t) i] = (float) std::sin (0.05 * (double) i);

    bool up = false;
    for (auto _ : state)
    {
        if (motion != steady && line.fade_pos == 0)
        {
            up = ! up;
            const float change = motion == glide ? 100.0f / fs : 5000.0f / fs;
            line.delay_time = 0.25f + (up ? change : 0.0f);
        }

        long done = 0;
        while (done < chunk)
        {
            const long m = std::min (chunk - done, line.begin_block());
            line.read_block (delayed.data(), m);
            line.finish_block (io.data() + done, delayed.data());
            done += m;
        }
        benchmark::DoNotOptimize (io.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * chunk);
    state.SetLabel (motion == steady ? "steady" : (motion == glide ? "glide" : "crossfade"));
}

BENCHMARK (BM_DelayLine)
    ->ArgNames ({ "motion", "chunk" })
    ->Args ({ steady, 32 })
    ->Args ({ glide, 32 })
    ->Args ({ crossfade, 32 })
    ->Args ({ steady, 8 })
    ->Args ({ steady, 64 });

/** A skipped line that is clearing its ring: the silent effect's cost. */
void BM_DelayLineSkipWhileClearing (benchmark::State& state)
{
    DelayLine line;
    line.set_max_delay_time (2.0f);
    line.set_sample_freq (44100.0f);

    for (auto _ : state)
    {
        if (line.clear_pending == 0)
            line.request_clear();
        line.skip_block (32);
    }
    state.SetItemsProcessed (state.iterations() * 32);
}

BENCHMARK (BM_DelayLineSkipWhileClearing);
} // namespace
