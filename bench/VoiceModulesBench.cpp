// Cost of one voice's filter and amplifier modules per 32-sample sub-block, as the voice runs them.
// Run: build with -DKRV_BUILD_BENCHMARKS=ON, then build/bench/krv_bench --benchmark_filter=FilterModule|Vca

#include "PluginProcessor.h"
#include "synth/Filter.h"
#include "synth/ParameterIDs.h"
#include "synth/Vca.h"
#include "VK_Shared_Lib/parameters/VK_MacroManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
// The modules are built and set to this rate, and each timed pass covers one sub-block of this
// length.
constexpr float voiceRate = 96000.0f;
constexpr int subBlock = 32;

// The JUCE initialiser is declared first and the macro manager after the processor, so each is
// built once the member it needs exists; the macro manager reads the processor's tree state.
struct Rig
{
    juce::ScopedJuceInitialiser_GUI juce;
    KRVAudioProcessor processor;
    vantik::MacroManager macros { processor.getValueTreeState() };

    void set (const juce::String& id, float value)
    {
        auto* p = processor.getValueTreeState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
};

// One rig for the whole process. Both benchmarks share its processor, so a parameter set by one
// stays set for the other unless that one sets it again.
Rig& rig()
{
    static Rig r;
    return r;
}

std::vector<float> noise (std::size_t n)
{
    // With a fixed seed, every call returns the same sequence, so each run of a benchmark feeds
    // its module the same input.
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    std::vector<float> v (n);
    for (auto& x : v)
        x = u (rng);
    return v;
}

/** Glides, queues, envelope and key tracking, then the emphasised ladder chain. Argument: filter FM per sample. */
void BM_FilterModuleSubBlock (benchmark::State& state)
{
    auto& r = rig();
    r.set (ParameterIDs::FilterContour, 48.0f);
    r.set (ParameterIDs::FilterEmphasis, 0.7f);
    VintageMod vintage;
    Filter filter (r.processor.getValueTreeState(), voiceRate, r.processor.xModTimeUnit, vintage, r.macros);
    filter.setSampleRate (voiceRate);
    std::vector<float> signal (subBlock), work (4 * subBlock);
    std::vector<std::int32_t> fm (subBlock);
    // This gives an FM ramp across the whole signed 16-bit range that wraps about every eight
    // samples: i = 0 gives -32768, i = 1 gives -24577, i = 8 gives 32760 and i = 9 gives -24585.
    for (int i = 0; i < subBlock; ++i)
        fm[(size_t) i] = (i * 8191) % 65536 - 32768;
    filter.setSignalBuffers (signal.data(), work.data(), fm.data());
    filter.updateParameters (subBlock);
    // The argument sets both the switch and the active flag, so argument 1 runs the filter with FM
    // on and argument 0 with it off.
    filter.fmSwitch.store (state.range (0) != 0);
    filter.fmActive.store (state.range (0) != 0);
    filter.markCoefficientsDirty();
    filter.noteOn (60, 1.0f);
    const auto in = noise (subBlock);

    for (auto _ : state)
    {
        // The same noise is restored before each pass, so the input does not depend on what the
        // previous pass left in the signal buffer.
        std::copy (in.begin(), in.end(), signal.begin());
        filter.advanceGlides (subBlock);
        filter.processParameterChangeQueue (subBlock);
        filter.processControl (subBlock);
        filter.processBlock (subBlock);
        benchmark::DoNotOptimize (signal.data());
    }
    // One item is one voice sample, so the reported rate is in voice samples per second.
    state.SetItemsProcessed (state.iterations() * subBlock);
}
BENCHMARK (BM_FilterModuleSubBlock)->Arg (0)->Arg (1);

/** Amplifier envelope, saturation, high-pass and limit. Argument: 1 while the envelope sustains, 0 in its attack. */
void BM_VcaSubBlock (benchmark::State& state)
{
    auto& r = rig();
    // Argument 1 gives an attack of 0.001, which reaches the 0.8 sustain early. Argument 0 gives
    // an attack of 12, which keeps the timed passes inside the attack.
    r.set (ParameterIDs::VcaAttack, state.range (0) != 0 ? 0.001f : 12.0f);
    r.set (ParameterIDs::VcaSustain, 0.8f);
    Vca vca (r.processor.getValueTreeState(), voiceRate, r.processor.xModTimeUnit, r.macros);
    vca.setSampleRate (voiceRate);
    std::vector<float> envelope (subBlock), signal (subBlock);
    vca.setSignalBuffers (envelope.data(), signal.data());
    vca.updateParameters (subBlock);
    vca.noteOn (60, 1.0f);
    const auto in = noise (subBlock);

    for (auto _ : state)
    {
        std::copy (in.begin(), in.end(), signal.begin());
        vca.processParameterChangeQueue (subBlock);
        vca.processBlock (subBlock);
        benchmark::DoNotOptimize (signal.data());
    }
    state.SetItemsProcessed (state.iterations() * subBlock);
}
BENCHMARK (BM_VcaSubBlock)->Arg (0)->Arg (1);
} // namespace
