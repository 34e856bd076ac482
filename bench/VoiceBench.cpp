// Cost of one voice playing a sustained note, in host samples per second (the voice itself runs at
// twice the host rate). Arguments: host rate, and the mixer path (0 block path, 1 feedback path).
// Run: build with -DKRV_BUILD_BENCHMARKS=ON, then build/bench/krv_bench --benchmark_filter=Voice

#include "PluginProcessor.h"
#include "synth/ParameterIDs.h"
#include "synth/SynthSound.h"
#include "synth/SynthVoice.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
struct VoiceBenchRig
{
    juce::ScopedJuceInitialiser_GUI juce;
    KRVAudioProcessor processor;
    std::unique_ptr<vantik::ScratchBank> bank = std::make_unique<vantik::ScratchBank>();

    void set (const juce::String& id, float value)
    {
        auto* p = processor.getValueTreeState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
};

VoiceBenchRig& rig()
{
    static VoiceBenchRig r;
    return r;
}

void BM_VoiceSustainedNote (benchmark::State& state)
{
    using namespace ParameterIDs;
    auto& r = rig();
    const auto rate = (double) state.range (0);
    const bool feedback = state.range (1) != 0;

    // Two oscillators, noise, a resonant filter with its envelope, a full sustain.
    r.set (PolyState, 0.0f);
    r.set (Osc1Waveform, 2.0f);
    r.set (Osc2State, 1.0f);
    r.set (Osc2Waveform, 3.0f);
    r.set (Osc2Detune, 0.07f);
    r.set (Osc3State, 0.0f);
    r.set (NoiseState, 1.0f);
    r.set (NoiseAmp, 0.1f);
    r.set (FilterFrequency, 1200.0f);
    r.set (FilterEmphasis, 0.5f);
    r.set (FilterContour, 24.0f);
    r.set (VcaSustain, 1.0f);
    r.set (ExternalInputState, feedback ? 1.0f : 0.0f);
    r.set (ExternalInputAmp, 1.0f);

    juce::SynthesiserSound::Ptr sound = new SynthSound();
    SynthVoice voice (*r.bank, r.processor.getValueTreeState(), 44100.0f, r.processor.xModTimeUnit,
                      r.processor.globalLfoTimeUnit, 0, r.processor.getMacroManager(), r.processor.getMidiModCurves());
    voice.prepare (rate);
    voice.setKeyDown (true);
    voice.startNote (57, 1.6f, sound.get(), 8192);

    constexpr int block = 512;
    juce::AudioBuffer<float> out (2, block);
    const juce::ScopedNoDenormals noDenormals;

    for (int i = 0; i < 200; ++i) // past the attack
        voice.renderNextBlock (out, 0, block);

    for (auto _ : state)
    {
        out.clear();
        voice.renderNextBlock (out, 0, block);
        benchmark::DoNotOptimize (out.getReadPointer (0));
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * block);
}
} // namespace

BENCHMARK (BM_VoiceSustainedNote)->ArgNames ({ "rate", "feedback" })->Args ({ 44100, 0 })->Args ({ 48000, 0 })->Args ({ 44100, 1 })->Args ({ 48000, 1 });
