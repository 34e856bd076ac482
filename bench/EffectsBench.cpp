// Cost of the global effects per host sample at 48 kHz: the delay and the reverb run on a stereo
// block in chunks of the processor's internal block size (32 samples by default), each chunk with
// its queue drain, as the processor drives them. The "per_sample" counter (seconds per host sample) is the figure to read.

#include "Paths.h"
#include "PluginProcessor.h"
#include "VK_Shared_Lib/parameters/VK_MacroManager.h"
#include "synth/DelayFx.h"
#include "synth/Reverb.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <memory>

namespace
{
constexpr float rate = 48000.0f;
constexpr int blockSize = 512;

/** One processor (for its parameter tree) for all benchmarks, built on a message thread of its own. */
struct Host
{
    Host()
    {
        root.getFile().createDirectory();
        Paths::setRootForTesting (root.getFile());
        processor = std::make_unique<KRVAudioProcessor>();
        macros = std::make_unique<vantik::MacroManager> (processor->getValueTreeState());
    }

    ~Host()
    {
        macros.reset();
        processor.reset();
        root.getFile().deleteRecursively();
    }

    void set (const juce::String& id, float value)
    {
        auto* p = processor->getValueTreeState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    static Host& get()
    {
        static Host host;
        return host;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::TemporaryFile root;
    std::unique_ptr<KRVAudioProcessor> processor;
    std::unique_ptr<vantik::MacroManager> macros;
    vantik::ryn::mppi::TimeUnit xModClock, delayClock;
};

juce::AudioBuffer<float> noiseBlock (int seed)
{
    juce::AudioBuffer<float> b (2, blockSize);
    juce::Random r (seed);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            b.setSample (ch, i, 0.5f * (r.nextFloat() - 0.5f));
    return b;
}

void setCounters (benchmark::State& state)
{
    const auto samples = (double) state.iterations() * blockSize;
    state.SetItemsProcessed ((int64_t) samples);
    // Seconds of CPU time per host sample (printed with its SI prefix, e.g. 6.4n = 6.4 ns).
    state.counters["per_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** The delay: running (straight or ping-pong, times changing or not) or quiet long enough to stand still. */
void BM_Delay (benchmark::State& state)
{
    const int chunk = (int) state.range (0);
    const int variant = (int) state.range (1); // 0 straight, 1 ping-pong, 2 times moving, 3 silent (skipped)

    auto& host = Host::get();
    auto bank = std::make_unique<vantik::ScratchBank>();
    DelayFx delay (host.processor->getValueTreeState(), rate, host.xModClock, host.delayClock, *host.macros);
    delay.setBuffers (*bank);
    delay.setSampleRate (rate);

    host.set ("DelayState", 1.0f);
    host.set ("DelayMode", variant == 1 ? 1.0f : 0.0f);
    host.set ("DelayLink", 0.0f);
    host.set ("DelayAmount", variant == 3 ? 0.0f : 0.7f);
    host.set ("DelayFeedback", 0.6f);
    host.set ("DelayTimeL", 0.75f);
    host.set ("DelayTimeR", 0.5f);

    auto warm = noiseBlock (1);
    for (int k = 0; k < 400; ++k)
        for (int s = 0; s < blockSize; s += chunk)
            delay.process (warm, s, chunk);

    auto block = noiseBlock (2);
    float t = 0.75f;
    for (auto _ : state)
    {
        if (variant == 2)
        {
            // A new time every block: the lines glide or cross-fade most of the time.
            t = t > 1.5f ? 0.25f : t + 0.05f;
            host.set ("DelayTimeL", t);
            host.set ("DelayTimeR", 2.0f - t);
        }

        for (int s = 0; s < blockSize; s += chunk)
            delay.process (block, s, chunk);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    setCounters (state);
    static const char* labels[] { "straight", "ping-pong", "times moving", "silent (skipped)" };
    state.SetLabel (labels[variant]);
}

BENCHMARK (BM_Delay)->ArgNames ({ "chunk", "variant" })->Args ({ 32, 0 })->Args ({ 32, 1 })->Args ({ 32, 2 })->Args ({ 32, 3 })->Args ({ 8, 0 })->Args ({ 64, 0 });

/** The reverb at a given size, with modulation, in chunks. */
void BM_Reverb (benchmark::State& state)
{
    const int chunk = (int) state.range (0);
    const float size = (float) state.range (1) / 100.0f;

    auto& host = Host::get();
    Reverb reverb (host.processor->getValueTreeState(), 44100.0f, host.xModClock, *host.macros);
    reverb.setSampleRate (rate);

    host.set ("ReverbState", 1.0f);
    host.set ("ReverbMix", 0.5f);
    host.set ("ReverbSize", size);
    host.set ("ReverbDecay", 0.7f);
    host.set ("ReverbDamping", -0.2f);
    host.set ("ReverbModFreq", 1.5f);
    host.set ("ReverbModDepth", 0.3f);
    host.set ("ReverbPredelay", 0.02f);

    auto warm = noiseBlock (3);
    for (int k = 0; k < 100; ++k)
        for (int s = 0; s < blockSize; s += chunk)
            reverb.process (warm, s, chunk);

    auto block = noiseBlock (4);
    for (auto _ : state)
    {
        for (int s = 0; s < blockSize; s += chunk)
            reverb.process (block, s, chunk);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    setCounters (state);
}

BENCHMARK (BM_Reverb)->ArgNames ({ "chunk", "size%" })->Args ({ 32, 30 })->Args ({ 32, 100 })->Args ({ 8, 30 })->Args ({ 64, 30 });

/** One network alone (one channel of the reverb), per sample. */
void BM_MatrixReverb8x8 (benchmark::State& state)
{
    MatrixReverb8x8 net;
    net.setSampleRate (rate);
    std::vector<float> in (blockSize), feedback (blockSize, 0.3f), modulation (blockSize, 0.0002f);
    juce::Random r (5);
    for (auto& x : in)
        x = r.nextFloat() - 0.5f;

    for (auto _ : state)
    {
        net.processBlock (in.data(), 0.5f, feedback.data(), modulation.data(), 0.1f, -0.0005f, in.data(), blockSize);
        benchmark::DoNotOptimize (in.data());
    }

    setCounters (state);
}

BENCHMARK (BM_MatrixReverb8x8);
/** Both networks and the LFO as the reverb runs them on a held note's chunks (32 samples, the
    default size, decay, damping and modulation), on fresh input every block and with denormals
    flushed as in the processor. The "per_sample" counter is per host sample (both networks). */
void BM_ReverbNetworks (benchmark::State& state)
{
    const int chunk = (int) state.range (0);
    MatrixReverb m;
    m.setSampleRate (rate);

    const auto source = noiseBlock (6);
    juce::AudioBuffer<float> block (2, blockSize);
    std::vector<float> feedback ((size_t) blockSize, (1.0f - 0.5f * 0.5f * 0.5f) * 0.35f), modulation ((size_t) blockSize);

    const juce::ScopedNoDenormals noDenormals;
    const auto render = [&]
    {
        block.makeCopyOf (source, true);
        for (int s = 0; s < blockSize; s += chunk)
        {
            m.runLfo (modulation.data(), chunk, 1.0f, 0.3f);
            MatrixReverb8x8::processPair (m.left, block.getReadPointer (0, s), -0.0005f, block.getWritePointer (0, s), m.right,
                                          block.getReadPointer (1, s), 0.0005f, block.getWritePointer (1, s), 0.3f,
                                          feedback.data(), modulation.data(), 0.0f, chunk);
        }
    };

    for (int k = 0; k < 200; ++k) // rings filled
        render();

    for (auto _ : state)
    {
        render();
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    setCounters (state);
}

BENCHMARK (BM_ReverbNetworks)->ArgName ("chunk")->Arg (32)->Arg (64);
} // namespace
