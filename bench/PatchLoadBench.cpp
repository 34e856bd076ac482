// The block after a patch load or a state restore, against an ordinary block of the same run:
// sixteen held voices through the delay and the reverb, blocks rendered on an audio thread of their
// own while the restore runs on the message thread between two blocks, as a host does it. Counters
// (microseconds): "ordinary_us" / "ordinary_max_us" the mean and the worst ordinary block, "after_us"
// / "after_max_us" the block that follows each restore, "next_us" the one after that, "ratio" the
// mean block after against the mean ordinary block, "faults" / "faults_max" the mean and the most minor
// page faults of the block after (getrusage of the audio thread), "ordinary_faults" those of all the
// ordinary blocks together, "restore_us" how long the restore itself took on the message thread, and
// "paused_us" an ordinary block after the audio thread has waited as long without a restore (what
// the wait alone costs the next block: its caches cool).
// The iteration time is that of the block after.

#include "KRV_PatchManager.h"
#include "Paths.h"
#include "PluginProcessor.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_PatchFileIO.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace
{
/** A thread that runs what it is handed, one job at a time, as a host's audio thread. */
class AudioThreadRunner
{
public:
    AudioThreadRunner()
        : thread ([this] { loop(); })
    {
    }

    ~AudioThreadRunner()
    {
        {
            const std::lock_guard<std::mutex> l (lock);
            quit = true;
        }
        wake.notify_all();
        thread.join();
    }

    /** Runs the job on the audio thread and returns when it is done. */
    void run (std::function<void()> job)
    {
        std::unique_lock<std::mutex> l (lock);
        pending = std::move (job);
        wake.notify_all();
        wake.wait (l, [this] { return ! pending; });
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> l (lock);
        for (;;)
        {
            wake.wait (l, [this] { return quit || pending; });
            if (quit)
                return;
            pending();
            pending = nullptr;
            wake.notify_all();
        }
    }

    std::mutex lock;
    std::condition_variable wake;
    std::function<void()> pending;
    bool quit = false;
    std::thread thread;
};

long minorFaultsOfThisThread()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

/** What one block cost on the audio thread. */
struct BlockCost
{
    double us = 0.0;
    long faults = 0;
};

/** Two factory patches made ready for the run: sixteen poly voices, delay and reverb on at 0.5,
    written as patch files of their own into a temporary folder. */
struct BenchPatches
{
    explicit BenchPatches (KRVAudioProcessor& p)
    {
        folder.getFile().createDirectory();
        const juce::File factory (KRV_FACTORY_PATCH_FOLDER);
        const char* names[] = { "Pad/Warm Analog Pad.xml", "Pad/Glass Choir.xml" };

        for (int i = 0; i < 2; ++i)
        {
            auto error = juce::Result::ok();
            auto patch = VKJuce_PatchFileIO::readPatchFile (factory.getChildFile (names[i]), error);
            if (! patch.isValid())
                continue;

            auto parameters = patch.getChildWithName ("parameter_data");
            const std::pair<const char*, float> settings[] = { { "Polyphony", 16.0f }, { "PolyState", 0.0f }, { "UnisonState", 0.0f },
                                                               { "DelayState", 1.0f }, { "ReverbState", 1.0f }, { "DelayAmount", 0.5f },
                                                               { "ReverbMix", 0.5f } };
            for (const auto& [id, real] : settings)
            {
                auto* host = p.getValueTreeState().getParameter (id);
                auto entry = parameters.getChildWithProperty ("id", juce::String (id));
                if (host != nullptr && entry.isValid())
                    entry.setProperty ("value", host->convertTo0to1 (real), nullptr);
            }

            files[i] = folder.getFile().getChildFile ("patch" + juce::String (i) + ".xml");
            VKJuce_PatchFileIO::writePatchFile (patch, files[i]);
        }
    }

    bool valid() const { return files[0].existsAsFile() && files[1].existsAsFile(); }

    const juce::TemporaryFile folder;
    juce::File files[2];
};

/** The instrument at the rate and block size given, prepared, with the audio thread of its own. */
struct PatchLoadRun
{
    PatchLoadRun (double sampleRate, int blockSize)
        : rate (sampleRate), block (blockSize), patches (p)
    {
        p.setPlayConfigDetails (0, 2, rate, block);
        p.prepareToPlay (rate, block);
        audio.run ([this] {
            buffer.setSize (2, block);
            notes.ensureSize (1024);
        });

        if (! patches.valid() || ! loadPatch (0))
            return;

        // Both states saved from their patches, ready for the host to restore.
        for (int i = 1; i >= 0; --i)
        {
            loadPatch (i);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            p.getStateInformation (states[i]);
        }

        for (int k = 0; k < (int) (0.1 * rate / block); ++k) // the voicing settles before the notes
            render();

        audio.run ([this] {
            notes.clear();
            for (int i = 0; i < 16; ++i)
                notes.addEvent (juce::MidiMessage::noteOn (1, 36 + 3 * i, (juce::uint8) 100), 0);
            buffer.clear();
            p.processBlock (buffer, notes);
            notes.clear();
        });

        for (int k = 0; k < (int) (0.5 * rate / block); ++k)
            render();
        ready = sounding() == 16;
    }

    bool loadPatch (int i)
    {
        auto* manager = static_cast<KRV_PatchManager*> (p.getPatchManager());
        return manager->loadPatch (patches.files[i].getFullPathName()).wasOk();
    }

    void restoreState (int i)
    {
        p.setStateInformation (states[i].getData(), (int) states[i].getSize());
    }

    /** Renders one block on the audio thread; what it cost there. */
    BlockCost render()
    {
        BlockCost cost;
        audio.run ([this, &cost] {
            buffer.clear();
            const long faultsBefore = minorFaultsOfThisThread();
            const auto start = std::chrono::steady_clock::now();
            p.processBlock (buffer, notes);
            const auto end = std::chrono::steady_clock::now();
            cost.faults = minorFaultsOfThisThread() - faultsBefore;
            cost.us = std::chrono::duration<double, std::micro> (end - start).count();
        });
        return cost;
    }

    int sounding()
    {
        int count = 0;
        for (int i = 0; i < p.getSynthesiser().getNumVoices(); ++i)
            count += p.getSynthesiser().getVoice (i)->isVoiceActive() ? 1 : 0;
        return count;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const double rate;
    const int block;
    KRVAudioProcessor p;
    BenchPatches patches;
    AudioThreadRunner audio;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer notes;
    juce::MemoryBlock states[2];
    bool ready = false;
};

/** Arguments: sample rate, block size, and what happens between two blocks: 0 the host restores a
    saved state (setStateInformation on the message thread), 1 the browser loads a patch file. */
void BM_BlockAfterPatchLoad (benchmark::State& state)
{
    static const juce::TemporaryFile root;
    root.getFile().createDirectory();
    Paths::setRootForTesting (root.getFile());

    PatchLoadRun run ((double) state.range (0), (int) state.range (1));
    const bool fromState = state.range (2) == 0;
    if (! run.ready)
    {
        state.SkipWithError ("the patches did not load or not every note found a voice");
        return;
    }

    // Between two restores: as many ordinary blocks as fill 30 ms, and the message loop runs. (The
    // patches hold a note about four seconds: the whole run stays within that.)
    const int between = std::max (4, (int) (0.03 * run.rate / run.block));
    double ordinary = 0.0, ordinaryMax = 0.0, after = 0.0, afterMax = 0.0, next = 0.0, restore = 0.0, paused = 0.0;
    long ordinaryFaults = 0, faults = 0, faultsMax = 0;
    int ordinaryBlocks = 0, restores = 0, patch = 1;

    for (auto _ : state)
    {
        for (int k = 0; k < between; ++k)
        {
            const auto c = run.render();
            ordinary += c.us;
            ordinaryMax = std::max (ordinaryMax, c.us);
            ordinaryFaults += c.faults;
            ++ordinaryBlocks;
        }

        const auto start = std::chrono::steady_clock::now();
        if (fromState)
            run.restoreState (patch);
        else
            run.loadPatch (patch);
        const auto restoring = std::chrono::steady_clock::now() - start;
        restore += std::chrono::duration<double, std::micro> (restoring).count();
        patch = 1 - patch;

        const auto c = run.render();
        state.SetIterationTime (c.us * 1.0e-6);
        after += c.us;
        afterMax = std::max (afterMax, c.us);
        faults += c.faults;
        faultsMax = std::max (faultsMax, c.faults);
        next += run.render().us;
        ++restores;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (2); // the patch manager's announcements

        for (int k = 0; k < between; ++k)
            run.render();
        std::this_thread::sleep_for (restoring);
        paused += run.render().us;
    }

    if (run.sounding() != 16)
        state.SkipWithError ("a voice fell silent during the run");

    state.counters["ordinary_us"] = ordinary / ordinaryBlocks;
    state.counters["ordinary_max_us"] = ordinaryMax;
    state.counters["ordinary_faults"] = (double) ordinaryFaults;
    state.counters["after_us"] = after / restores;
    state.counters["after_max_us"] = afterMax;
    state.counters["next_us"] = next / restores;
    state.counters["ratio"] = (after / restores) / (ordinary / ordinaryBlocks);
    state.counters["faults"] = (double) faults / restores;
    state.counters["faults_max"] = (double) faultsMax;
    state.counters["restore_us"] = restore / restores;
    state.counters["paused_us"] = paused / restores;
    Paths::setRootForTesting ({});
}
} // namespace

BENCHMARK (BM_BlockAfterPatchLoad)
    ->ArgNames ({ "rate", "block", "patch_file" })
    ->Args ({ 48000, 64, 0 })
    ->Args ({ 96000, 64, 0 })
    ->Args ({ 96000, 32, 0 })
    ->Args ({ 48000, 64, 1 })
    ->Args ({ 96000, 64, 1 })
    ->Args ({ 96000, 32, 1 })
    ->Unit (benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations (30);
