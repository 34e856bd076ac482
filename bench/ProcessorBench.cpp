// The whole instrument through the processor: one or sixteen held voices with the delay and the
// reverb on, an idle instance with the effects off and on, state saves, creation.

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

/** The processor at 48 kHz with 16 voices, poly, the effects on or off, prepared and driven from this thread. */
struct Bench
{
    static constexpr double rate = 48000.0;

    Bench (bool effects, int blockSize) : block (blockSize)
    {
        setReal (p, "Polyphony", 16.0f);
        setReal (p, "PolyState", 0.0f);
        setReal (p, "DelayState", effects ? 1.0f : 0.0f);
        setReal (p, "ReverbState", effects ? 1.0f : 0.0f);
        p.setPlayConfigDetails (0, 2, rate, block);
        p.prepareToPlay (rate, block);
        p.getAudioThread().markCurrent();
        buffer.setSize (2, block);

        for (int i = 0; i < 8; ++i) // let the voicing parameters arrive before the notes
            render();
    }

    /** Notes on C2 upwards in minor thirds; false unless that many voices sound. */
    bool play (int count)
    {
        juce::MidiBuffer notes;
        for (int i = 0; i < count; ++i)
            notes.addEvent (juce::MidiMessage::noteOn (1, 36 + 3 * i, (juce::uint8) 100), 0);
        buffer.clear();
        p.processBlock (buffer, notes);

        int sounding = 0;
        for (int i = 0; i < p.getSynthesiser().getNumVoices(); ++i)
            sounding += p.getSynthesiser().getVoice (i)->isVoiceActive() ? 1 : 0;
        return sounding == count;
    }

    void render()
    {
        buffer.clear();
        p.processBlock (buffer, none);
    }

    KRVAudioProcessor p;
    int block;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer none;
};

/** Held notes (the first argument: how many), delay and reverb on, 10 s in blocks of 256. */
void BM_ProcessorVoices (benchmark::State& state)
{
    constexpr double seconds = 10.0;
    Bench b (true, 256);
    if (! b.play ((int) state.range (0)))
        state.SkipWithError ("not every note found a voice");

    const int blocks = (int) (seconds * Bench::rate / b.block);
    for (auto _ : state)
        for (int k = 0; k < blocks; ++k)
            b.render();

    // Audio seconds rendered per CPU second, and the CPU share of one voice at real time.
    state.counters["realtime_factor"] = benchmark::Counter (seconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["host_samples"] = benchmark::Counter (seconds * Bench::rate, benchmark::Counter::kIsIterationInvariantRate);
}

/** No note, the effects off (0) or on (1), 10 s in blocks of 256: what an idle instance costs. */
void BM_ProcessorIdle (benchmark::State& state)
{
    constexpr double seconds = 10.0;
    Bench b (state.range (0) != 0, 256);
    for (int k = 0; k < 400; ++k) // past the effects' first second
        b.render();

    const int blocks = (int) (seconds * Bench::rate / b.block);
    for (auto _ : state)
        for (int k = 0; k < blocks; ++k)
            b.render();

    state.counters["realtime_factor"] = benchmark::Counter (seconds, benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace

BENCHMARK (BM_ProcessorVoices)->ArgName ("voices")->Arg (16)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
BENCHMARK (BM_ProcessorIdle)->ArgName ("effects")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();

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
