// The whole instrument: sixteen held voices through the processor with the delay and the reverb on.

#include "PluginProcessor.h"
#include "VK_Shared_Lib/parameters/VK_AudioThread.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace
{
void setReal (KRVAudioProcessor& p, const char* id, float value)
{
    auto* param = p.getValueTreeState().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

void BM_ProcessorSixteenVoices (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    constexpr double seconds = 10.0;

    KRVAudioProcessor p;
    setReal (p, "Polyphony", 16.0f);
    setReal (p, "PolyState", 0.0f);
    setReal (p, "DelayState", 1.0f);
    setReal (p, "ReverbState", 1.0f);
    p.setPlayConfigDetails (0, 2, rate, block);
    p.prepareToPlay (rate, block);
    p.getAudioThread().markCurrent();

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer notes;
    for (int i = 0; i < 16; ++i)
        notes.addEvent (juce::MidiMessage::noteOn (1, 36 + 3 * i, (juce::uint8) 100), 0);

    juce::MidiBuffer none;
    for (int i = 0; i < 8; ++i) // let the voicing parameters arrive before the notes
        p.processBlock (buffer, none);
    p.processBlock (buffer, notes);

    int sounding = 0;
    for (int i = 0; i < p.getSynthesiser().getNumVoices(); ++i)
        sounding += p.getSynthesiser().getVoice (i)->isVoiceActive() ? 1 : 0;
    if (sounding != 16)
        state.SkipWithError ("not all sixteen voices are sounding");

    const int blocks = (int) (seconds * rate / block);
    for (auto _ : state)
        for (int b = 0; b < blocks; ++b)
            p.processBlock (buffer, none);

    // Audio seconds rendered per CPU second, and the CPU share of one voice at real time.
    state.counters["realtime_factor"] = benchmark::Counter (seconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["host_samples"] = benchmark::Counter (seconds * rate, benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace

BENCHMARK (BM_ProcessorSixteenVoices)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();

namespace
{
/** A host saving the plug-in's state again and again with nothing changed in between: the state
    itself and the shared properties file, which such saves leave as it is. */
void BM_ProcessorStateSave (benchmark::State& state)
{
    KRVAudioProcessor p;
    juce::MemoryBlock data;
    p.getStateInformation (data);

    for (auto _ : state)
    {
        data.reset();
        p.getStateInformation (data);
        benchmark::DoNotOptimize (data.getData());
    }
}
} // namespace

BENCHMARK (BM_ProcessorStateSave)->Unit (benchmark::kMillisecond);

namespace
{
/** A new instance ready to play: made, prepared, first block rendered; milliseconds of wall time. */
double newInstanceMs()
{
    const auto start = std::chrono::steady_clock::now();
    auto p = std::make_unique<KRVAudioProcessor>();
    p->setPlayConfigDetails (0, 2, 48000.0, 256);
    p->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer none;
    buffer.clear();
    p->processBlock (buffer, none);
    const auto end = std::chrono::steady_clock::now();
    p->releaseResources();
    return std::chrono::duration<double, std::milli> (end - start).count();
}

/** The first instance of the process pays for what is made once (run this benchmark alone, with
    --benchmark_filter=Creation, for that figure to mean the first); the iterations are the next ones. */
void BM_ProcessorCreation (benchmark::State& state)
{
    static const double first = newInstanceMs();
    double total = 0.0;
    int made = 0;
    for (auto _ : state)
    {
        const double t = newInstanceMs();
        state.SetIterationTime (t * 1e-3);
        total += t;
        ++made;
    }
    state.counters["first_ms"] = first;
    state.counters["next_ms"] = total / made;
}
} // namespace

BENCHMARK (BM_ProcessorCreation)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (5);
