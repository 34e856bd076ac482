// The instrument and synthv1 side by side, both loaded as LV2 plug-ins through JUCE's own hosting in
// this one process, each figure from renders of both taking turns in the same run:
// - sixteen held notes over C2 .. B5, 10 s at 48 kHz in blocks of 256, delay and reverb on (the
//   instrument: 16 voices, poly): the CPU seconds of each, their ratio, the slowest block of each
//   (its CPU time) as a share of its real-time budget;
// - idle (no note), with the effects off and on: the CPU of each as a share of a core, their ratio;
// - one held note against sixteen (the instrument alone): the ratio of their CPU;
// - sixteen held notes in blocks of 64: the slowest block and the 99.9th percentile of the block
//   times as shares of the 64-sample budget;
// - resident memory each further instance adds (made, prepared, one block), and what the editor
//   leaves resident after it closed (needs a display: run under xvfb-run);
// - how long a new instance of the instrument takes to be ready (made, prepared, first block), for
//   the first instance in the process and for the next ones.
//
// synthv1 is looked for where LV2 plug-ins are installed (Debian: synthv1-lv2); the instrument in the
// build's bundle.

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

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

    std::unique_ptr<juce::AudioPluginInstance> create (const char* uri, juce::String& error, int blockSize = block,
                                                       double sampleRate = rate)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, uri);
        if (found.isEmpty())
        {
            error = juce::String (uri) + " is not installed";
            return {};
        }
        return format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    }

private:
    /** JUCE's LV2 hosting looks in ~/.lv2 before any folder it is given, and of two bundles with the
        same URI the first found is the one loaded: a copy of the instrument installed for this user
        would be measured instead of the build's. The home folder is hidden while the format makes
        its list of plug-ins, and given back before anything is loaded from it. */
    struct HomeHidden
    {
        HomeHidden()
        {
            if (const char* home = std::getenv ("HOME"))
                saved = home;
            setenv ("HOME", "/nonexistent-home-of-krv-bench-host", 1);
        }

        void giveBack() const
        {
            if (saved.has_value())
                setenv ("HOME", saved->c_str(), 1);
            else
                unsetenv ("HOME");
        }

        std::optional<std::string> saved;
    };

    HomeHidden hiddenHome;

public:
    juce::LV2PluginFormat format;

private:
    Hosting()
    {
        hiddenHome.giveBack();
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

void prepare (juce::AudioPluginInstance& p, int blockSize = block, double sampleRate = rate)
{
    p.enableAllBuses();
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);
}

/** Resident memory of the process in megabytes (Linux). */
double residentMegabytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

struct RenderResult
{
    double cpu = 0.0;        // seconds of this thread's CPU
    double worstBlock = 0.0; // CPU seconds of the slowest block (time the thread waited for a core does not count)
    float peak = 0.0f;
};

/** `count` held notes (none: idle), then `secs` rendered in blocks of `blockSize` and timed; the CPU
    time of every block goes into blockTimes when given (its capacity reserved beforehand). */
RenderResult renderHeld (juce::AudioPluginInstance& p, int count = 16, int blockSize = block, double secs = seconds,
                         std::vector<double>* blockTimes = nullptr)
{
    juce::AudioBuffer<float> buffer (channelsOf (p), blockSize);
    juce::MidiBuffer none, notes;
    for (int i = 0; i < count; ++i)
        notes.addEvent (juce::MidiMessage::noteOn (1, 36 + 3 * i, (juce::uint8) 100), 0);

    for (int i = 0; i < 8; ++i) // parameters arrive before the notes
    {
        buffer.clear();
        p.processBlock (buffer, none);
    }
    buffer.clear();
    p.processBlock (buffer, notes);

    RenderResult r;
    const int blocks = (int) (secs * rate / blockSize);
    if (blockTimes != nullptr)
        blockTimes->clear();
    const double start = threadSeconds();
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        const double t0 = threadSeconds();
        p.processBlock (buffer, none);
        const double t = threadSeconds() - t0;
        r.worstBlock = std::max (r.worstBlock, t);
        if (blockTimes != nullptr)
            blockTimes->push_back (t);
        r.peak = std::max (r.peak, buffer.getMagnitude (0, blockSize));
    }
    r.cpu = threadSeconds() - start;

    juce::MidiBuffer off;
    for (int i = 0; i < count; ++i)
        off.addEvent (juce::MidiMessage::noteOff (1, 36 + 3 * i), 0);
    p.processBlock (buffer, off);
    return r;
}

/** Lets what the last render left (voices, echoes, reverb tails) die away: 30 s of silence. */
void letDieAway (juce::AudioPluginInstance& p, int blockSize = block)
{
    juce::AudioBuffer<float> buffer (channelsOf (p), blockSize);
    juce::MidiBuffer none;
    for (int b = 0; b < (int) (30.0 * rate / blockSize); ++b)
    {
        buffer.clear();
        p.processBlock (buffer, none);
    }
}

std::unique_ptr<juce::AudioPluginInstance> makeOurs (juce::String& error, bool effects = true, int blockSize = block)
{
    auto p = Hosting::get().create (ourUri, error, blockSize);
    if (p == nullptr)
        return p;
    bool ok = setParameter (*p, "Polyphony", 1.0f);        // 16 voices (1 .. 16)
    ok = setParameter (*p, "PolyState", 0.0f) && ok;       // poly
    ok = setParameter (*p, "DelayState", effects ? 1.0f : 0.0f) && ok;
    ok = setParameter (*p, "ReverbState", effects ? 1.0f : 0.0f) && ok;
    if (! ok)
        error = "a voicing or effect parameter of the instrument was not found";
    prepare (*p, blockSize);
    return p;
}

std::unique_ptr<juce::AudioPluginInstance> makeSynthv1 (juce::String& error, bool effects = true, int blockSize = block)
{
    auto p = Hosting::get().create (synthv1Uri, error, blockSize);
    if (p == nullptr)
        return p;
    const float wet = effects ? 0.5f : 0.0f;
    if (! (setParameter (*p, "DEL1_WET", wet) || setParameter (*p, "Delay Wet", wet))
        || ! (setParameter (*p, "REV1_WET", wet) || setParameter (*p, "Reverb Wet", wet)))
        error = "synthv1's delay or reverb level was not found";
    prepare (*p, blockSize);
    return p;
}

/** The value below which the given share of the values lie (nearest rank). */
double percentile (std::vector<double> v, double share)
{
    if (v.empty())
        return 0.0;
    std::sort (v.begin(), v.end());
    const auto rank = (size_t) std::ceil (share * (double) v.size());
    return v[std::min (v.size() - 1, rank > 0 ? rank - 1 : 0)];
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

/** Idle, the effects off (0) or on (1): no note for 10 s, after the first 30 s of silence (past
    whatever an instance does in its first seconds). */
void BM_IdleAgainstSynthv1 (benchmark::State& state)
{
    const bool effects = state.range (0) != 0;
    juce::String error;
    auto ours = makeOurs (error, effects);
    auto theirs = error.isEmpty() ? makeSynthv1 (error, effects) : nullptr;
    if (ours == nullptr || theirs == nullptr || error.isNotEmpty())
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }
    letDieAway (*ours);
    letDieAway (*theirs);

    double a = 0.0, b = 0.0;
    int runs = 0;
    for (auto _ : state)
    {
        a += renderHeld (*ours, 0).cpu;
        b += renderHeld (*theirs, 0).cpu;
        ++runs;
    }

    state.counters["krv_core_pct"] = 100.0 * a / runs / seconds;
    state.counters["synthv1_core_pct"] = 100.0 * b / runs / seconds;
    state.counters["ratio"] = a / b;
}

/** The instrument with one held note against itself with sixteen, delay and reverb on. */
void BM_OneVoiceAgainstSixteen (benchmark::State& state)
{
    juce::String error;
    auto one = makeOurs (error);
    auto sixteen = error.isEmpty() ? makeOurs (error) : nullptr;
    if (one == nullptr || sixteen == nullptr || error.isNotEmpty())
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    double a = 0.0, b = 0.0;
    for (auto _ : state)
    {
        a += renderHeld (*one, 1).cpu;
        b += renderHeld (*sixteen, 16).cpu;
        letDieAway (*one);
        letDieAway (*sixteen);
    }

    state.counters["one_over_sixteen_pct"] = 100.0 * a / b;
}

/** Sixteen held notes in blocks of 64 (budget 1.33 ms): the slowest block and the 99.9th percentile. */
void BM_BlocksOf64 (benchmark::State& state)
{
    constexpr int small = 64;
    juce::String error;
    auto ours = makeOurs (error, true, small);
    auto theirs = error.isEmpty() ? makeSynthv1 (error, true, small) : nullptr;
    if (ours == nullptr || theirs == nullptr || error.isNotEmpty())
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    std::vector<double> ourTimes, theirTimes, allOurs, allTheirs;
    const auto blocks = (size_t) (seconds * rate / small);
    ourTimes.reserve (blocks);
    theirTimes.reserve (blocks);
    for (auto _ : state)
    {
        renderHeld (*ours, 16, small, seconds, &ourTimes);
        renderHeld (*theirs, 16, small, seconds, &theirTimes);
        allOurs.insert (allOurs.end(), ourTimes.begin(), ourTimes.end());
        allTheirs.insert (allTheirs.end(), theirTimes.begin(), theirTimes.end());
    }

    const double budget = small / rate;
    state.counters["krv_worst_pct"] = 100.0 * percentile (allOurs, 1.0) / budget;
    state.counters["krv_p999_pct"] = 100.0 * percentile (allOurs, 0.999) / budget;
    state.counters["synthv1_worst_pct"] = 100.0 * percentile (allTheirs, 1.0) / budget;
    state.counters["synthv1_p999_pct"] = 100.0 * percentile (allTheirs, 0.999) / budget;
}

/** Resident memory: what each further instance of each instrument adds (made, prepared at the rate
    of the argument, one block), and what the instrument's editor leaves after it closed. Run each
    rate in a process of its own (--benchmark_filter=BM_Memory/rate:96000): instances made after
    others were let go reuse the heap those left, and would seem to add less. */
void BM_Memory (benchmark::State& state)
{
    constexpr int further = 4;
    const auto memoryRate = (double) state.range (0);
    double ourMb = 0.0, theirMb = 0.0, editorOpenMb = -1.0, editorClosedMb = -1.0;

    const auto perInstance = [memoryRate] (const char* uri, juce::String& error)
    {
        std::vector<std::unique_ptr<juce::AudioPluginInstance>> held;
        const auto makeOne = [&]
        {
            auto p = Hosting::get().create (uri, error, block, memoryRate);
            if (p == nullptr)
                return false;
            prepare (*p, block, memoryRate);
            juce::AudioBuffer<float> buffer (channelsOf (*p), block);
            juce::MidiBuffer none;
            buffer.clear();
            p->processBlock (buffer, none);
            held.push_back (std::move (p));
            return true;
        };
        if (! makeOne())
            return 0.0;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        const double before = residentMegabytes();
        for (int i = 0; i < further; ++i)
            if (! makeOne())
                return 0.0;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        return (residentMegabytes() - before) / further;
    };

    for (auto _ : state)
    {
        juce::String error;
        ourMb = perInstance (ourUri, error);
        theirMb = perInstance (synthv1Uri, error);
        if (error.isNotEmpty())
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }

        // The editor, where there is a display to open it on.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        {
            auto p = makeOurs (error);
            if (p == nullptr)
                continue;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
            const double before = residentMegabytes();
            if (std::unique_ptr<juce::AudioProcessorEditor> editor { p->createEditorIfNeeded() })
            {
                editor->addToDesktop (0);
                editor->setVisible (true);
                juce::MessageManager::getInstance()->runDispatchLoopUntil (2000);
                editorOpenMb = residentMegabytes() - before;
            }
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
            editorClosedMb = residentMegabytes() - before;
        }
    }

    state.counters["krv_per_instance_MB"] = ourMb;
    state.counters["synthv1_per_instance_MB"] = theirMb;
    state.counters["krv_editor_open_MB"] = editorOpenMb;
    state.counters["krv_editor_closed_MB"] = editorClosedMb;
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
BENCHMARK (BM_IdleAgainstSynthv1)->ArgName ("effects")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_OneVoiceAgainstSixteen)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_BlocksOf64)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_Memory)->ArgName ("rate")->Arg (48000)->Arg (96000)->Unit (benchmark::kMillisecond)->Iterations (1);

void installNoOpXErrorHandler();

int main (int argc, char** argv)
{
    installNoOpXErrorHandler();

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
