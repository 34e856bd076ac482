// The instrument and synthv1 side by side, both loaded as LV2 plug-ins through JUCE's own hosting in
// this one process, on the same render: sixteen held notes over C2 .. B5, 10 s at 48 kHz in blocks
// of 256, delay and reverb on (the instrument: 16 voices, poly). Reports the CPU seconds of each, their
// ratio, and the slowest block of each (its CPU time) as a share of its real-time budget.
//
// And how long a new instance of the instrument takes to be ready (made, prepared, first block), for
// the first instance in the process and for the next ones.
//
// synthv1 is looked for where LV2 plug-ins are installed (Debian: synthv1-lv2); the instrument in the
// build's bundle.

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <ctime>
#include <optional>

namespace
{
constexpr const char* ourUri = "urn:vantik:korvalinde2";
constexpr const char* synthv1Uri = "http://synthv1.sourceforge.net/lv2";
constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr double seconds = 10.0;

double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
}

double wallSeconds() { return juce::Time::getMillisecondCounterHiRes() * 1e-3; }

struct Hosting
{
    static Hosting& get()
    {
        static Hosting h;
        return h;
    }

    std::unique_ptr<juce::AudioPluginInstance> create (const char* uri, juce::String& error)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, uri);
        if (found.isEmpty())
        {
            error = juce::String (uri) + " is not installed";
            return {};
        }
        return format.createInstanceFromDescription (*found[0], rate, block, error);
    }

    juce::LV2PluginFormat format;

private:
    Hosting()
    {
        format.searchPathsForPlugins (juce::FileSearchPath (juce::File (KRV_LV2_BUNDLE).getParentDirectory().getFullPathName()), false);
    }
};

/** Sets a parameter found by its identifier (the whole of it, or its end after a ':', '#' or '/') or
    its name to a normalised value. */
bool setParameter (juce::AudioPluginInstance& p, const juce::String& idOrName, float normalised)
{
    const auto matches = [&] (const juce::String& id)
    {
        return id == idOrName || id.endsWith (":" + idOrName) || id.endsWith ("#" + idOrName) || id.endsWith ("/" + idOrName);
    };

    for (auto* param : p.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (param))
            if (matches (hosted->getParameterID()) || hosted->getName (256) == idOrName)
            {
                hosted->setValueNotifyingHost (normalised);
                return true;
            }
    return false;
}

int channelsOf (const juce::AudioPluginInstance& p)
{
    return std::max (2, std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()));
}

void prepare (juce::AudioPluginInstance& p)
{
    p.enableAllBuses();
    p.setRateAndBufferSizeDetails (rate, block);
    p.prepareToPlay (rate, block);
}

struct RenderResult
{
    double cpu = 0.0;        // seconds of this thread's CPU
    double worstBlock = 0.0; // CPU seconds of the slowest block (time the thread waited for a core does not count)
    float peak = 0.0f;
};

/** Sixteen held notes, then 10 s rendered and timed. */
RenderResult renderHeld (juce::AudioPluginInstance& p)
{
    juce::AudioBuffer<float> buffer (channelsOf (p), block);
    juce::MidiBuffer none, notes;
    for (int i = 0; i < 16; ++i)
        notes.addEvent (juce::MidiMessage::noteOn (1, 36 + 3 * i, (juce::uint8) 100), 0);

    for (int i = 0; i < 8; ++i) // parameters arrive before the notes
    {
        buffer.clear();
        p.processBlock (buffer, none);
    }
    buffer.clear();
    p.processBlock (buffer, notes);

    RenderResult r;
    const int blocks = (int) (seconds * rate / block);
    const double start = threadSeconds();
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        const double t0 = threadSeconds();
        p.processBlock (buffer, none);
        r.worstBlock = std::max (r.worstBlock, threadSeconds() - t0);
        r.peak = std::max (r.peak, buffer.getMagnitude (0, block));
    }
    r.cpu = threadSeconds() - start;

    juce::MidiBuffer off;
    for (int i = 0; i < 16; ++i)
        off.addEvent (juce::MidiMessage::noteOff (1, 36 + 3 * i), 0);
    p.processBlock (buffer, off);
    return r;
}

std::unique_ptr<juce::AudioPluginInstance> makeOurs (juce::String& error)
{
    auto p = Hosting::get().create (ourUri, error);
    if (p == nullptr)
        return p;
    bool ok = setParameter (*p, "Polyphony", 1.0f);        // 16 voices (1 .. 16)
    ok = setParameter (*p, "PolyState", 0.0f) && ok;       // poly
    ok = setParameter (*p, "DelayState", 1.0f) && ok;
    ok = setParameter (*p, "ReverbState", 1.0f) && ok;
    if (! ok)
        error = "a voicing or effect parameter of the instrument was not found";
    prepare (*p);
    return p;
}

std::unique_ptr<juce::AudioPluginInstance> makeSynthv1 (juce::String& error)
{
    auto p = Hosting::get().create (synthv1Uri, error);
    if (p == nullptr)
        return p;
    if (! (setParameter (*p, "DEL1_WET", 0.5f) || setParameter (*p, "Delay Wet", 0.5f))
        || ! (setParameter (*p, "REV1_WET", 0.5f) || setParameter (*p, "Reverb Wet", 0.5f)))
        error = "synthv1's delay or reverb level was not found";
    prepare (*p);
    return p;
}

void BM_SixteenVoicesAgainstSynthv1 (benchmark::State& state)
{
    juce::String error;
    auto ours = makeOurs (error);
    auto theirs = error.isEmpty() ? makeSynthv1 (error) : nullptr;
    if (ours == nullptr || theirs == nullptr || error.isNotEmpty())
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    RenderResult a, b;
    int runs = 0;
    for (auto _ : state)
    {
        const auto ra = renderHeld (*ours);
        const auto rb = renderHeld (*theirs);
        a.cpu += ra.cpu;
        b.cpu += rb.cpu;
        a.worstBlock = std::max (a.worstBlock, ra.worstBlock);
        b.worstBlock = std::max (b.worstBlock, rb.worstBlock);
        a.peak = std::max (a.peak, ra.peak);
        b.peak = std::max (b.peak, rb.peak);
        ++runs;
    }

    if (! (a.peak > 1e-4f) || ! (b.peak > 1e-4f))
        state.SkipWithError ("one of the renders is silent");

    const double budget = block / rate;
    state.counters["krv_cpu_s"] = a.cpu / runs;
    state.counters["synthv1_cpu_s"] = b.cpu / runs;
    state.counters["ratio"] = a.cpu / b.cpu;
    state.counters["krv_worst_block_pct"] = 100.0 * a.worstBlock / budget;
    state.counters["synthv1_worst_block_pct"] = 100.0 * b.worstBlock / budget;
}

/** Made, prepared, first block; seconds of wall time. */
double timeNewInstance()
{
    const double start = wallSeconds();
    juce::String error;
    auto p = Hosting::get().create (ourUri, error);
    if (p == nullptr)
        return -1.0;
    prepare (*p);
    juce::AudioBuffer<float> buffer (channelsOf (*p), block);
    juce::MidiBuffer none;
    buffer.clear();
    p->processBlock (buffer, none);
    const double t = wallSeconds() - start;
    p->releaseResources();
    return t;
}

void BM_InstanceCreation (benchmark::State& state)
{
    // The first instance of the process pays for everything that is made once; measured once.
    static const double first = timeNewInstance();
    if (first < 0.0)
    {
        state.SkipWithError ("the instrument is not installed");
        return;
    }

    double total = 0.0;
    int made = 0;
    for (auto _ : state)
    {
        const double t = timeNewInstance();
        state.SetIterationTime (t);
        total += t;
        ++made;
    }

    state.counters["first_ms"] = 1e3 * first;
    state.counters["next_ms"] = 1e3 * total / made;
}
} // namespace

// Creation first, so that its first instance is the first of the process.
BENCHMARK (BM_InstanceCreation)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (5);
BENCHMARK (BM_SixteenVoicesAgainstSynthv1)->Unit (benchmark::kMillisecond)->Iterations (3);

int main (int argc, char** argv)
{
    // synthv1 starts a Qt application of its own when loaded; without a display it needs no window system.
    setenv ("QT_QPA_PLATFORM", "offscreen", 0);

    juce::ScopedJuceInitialiser_GUI juce;
    Hosting::get(); // the plug-in search is the host's business, not the instance's
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
