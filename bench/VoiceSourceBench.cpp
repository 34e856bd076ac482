// Cost of the voice's noise source, source mixer and modulation mix, in voice samples per second.
// Run: build with -DKRV_BUILD_BENCHMARKS=ON, then build/bench/krv_bench --benchmark_filter=Noise|SourceMixer|ModMix
// Denormals are flushed, as on the processor's audio thread.

#include "synth/ModSrcMixer.h"
#include "synth/NoiseGen.h"
#include "synth/OscVovi.h"
#include "synth/SourceMixer.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace
{
constexpr float voiceRate = 96000.0f;
constexpr int subBlock = 32;

// The bank is built on the first call and kept for the process. BM_ModMix calls this before its
// timed loop, so the build is never timed.
const WaveformManager& bank()
{
    static const auto b = [] {
        auto m = std::make_unique<WaveformManager>();
        m->build();
        return m;
    }();
    return *b;
}
} // namespace

static void BM_NoiseGen (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    NoiseGen noise;
    noise.set_sample_freq (voiceRate);
    // Any nonzero argument (reported as "pink") passes true here.
    noise.select_filter (state.range (0) != 0);
    std::vector<float> out (subBlock);
    noise._out = out.data();
    for (auto _ : state)
    {
        noise.process_block (subBlock);
        benchmark::DoNotOptimize (out.data());
    }
    state.SetItemsProcessed (state.iterations() * subBlock);
}
BENCHMARK (BM_NoiseGen)->Arg (0)->Arg (1)->ArgName ("pink");

/** Three oscillator channels and noise audible, then the block path or the per-sample feedback path. */
static void BM_SourceMixer (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const bool feedback = state.range (0) != 0;
    SourceMixer mixer;
    mixer.set_sample_freq (voiceRate);
    std::vector<std::vector<float>> inputs (SourceMixer::NbrChn, std::vector<float> (subBlock));
    // Each channel gets the same ramp: -0.7, -0.5, ... 0.7, repeating every eight samples.
    for (auto& in : inputs)
        for (int i = 0; i < subBlock; ++i)
            in[(std::size_t) i] = 0.2f * (float) (i % 8) - 0.7f; // a sawtooth of eight samples
    std::vector<float> out (subBlock);
    mixer._out = out.data();
    for (int c = 0; c < SourceMixer::NbrChn; ++c)
    {
        mixer.channel (c)._buf = inputs[(std::size_t) c].data();
        // Channels before ChnFeedback are turned up to 2 and the rest are silenced. Both paths
        // therefore hear only the sources, and argument 1 brings the feedback in through the loop
        // below.
        mixer.channel (c).set_vol (c < SourceMixer::ChnFeedback ? 2.0f : 0.0f);
    }

    // Carries the last feedback output from one sample to the next, and on into the next
    // iteration.
    float previous = 0.0f;
    for (auto _ : state)
    {
        if (feedback)
        {
            // Each feedback sub-block is bracketed by begin and end, and the level is set inside
            // the bracket on every pass.
            mixer.begin_feedback_block (subBlock);
            mixer.set_feedback_level (1.0f, 0.0f, 0.0f);
            for (int i = 0; i < subBlock; ++i)
                previous = 0.5f * mixer.process_feedback_sample (previous);
            mixer.end_feedback_block();
        }
        else
        {
            mixer.process_block_no_feedback (subBlock);
        }
        benchmark::DoNotOptimize (out.data());
    }
    state.SetItemsProcessed (state.iterations() * subBlock);
}
BENCHMARK (BM_SourceMixer)->Arg (0)->Arg (1)->ArgName ("feedback");

/** The modulation mix: 0 block rate, 1 per sample, 2 oscillator 3 modulating itself per sample. */
static void BM_ModMix (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto mode = state.range (0);
    ModSrcMixer mixer;
    mixer.set_sample_freq (voiceRate);
    std::vector<float> osc3Out (subBlock, 0.0f), noise (subBlock, 0.3f), out (subBlock);
    mixer._out = out.data();
    mixer.set_source (ModSrcMixer::SrcOsc3, osc3Out.data());
    mixer.set_source (ModSrcMixer::SrcNoise, noise.data());
    mixer.set_mix (0.3f);
    // Per-sample mixing is on for modes 1 and 2.
    mixer._per_sample = mode != 0;

    OscVovi osc3;
    osc3.set_bank (bank());
    osc3.set_waveform (0);
    osc3.set_sample_freq (voiceRate);
    osc3._out = osc3Out.data();

    // The scale for 0.5 is computed once, outside the timed loop.
    const float s = ModSrcMixer::mod_scale (0.5f);
    std::int32_t fm = 0;
    for (auto _ : state)
    {
        if (mode == 2)
            fm = mixer.process_osc3_per_sample (osc3, subBlock, s, fm).fm;
        else
            fm = mixer.process_block (subBlock, s).fm;
        benchmark::DoNotOptimize (fm);
    }
    state.SetItemsProcessed (state.iterations() * subBlock);
}
BENCHMARK (BM_ModMix)->Arg (0)->Arg (1)->Arg (2)->ArgName ("mode(0 block,1 per-sample,2 osc3 self)");
