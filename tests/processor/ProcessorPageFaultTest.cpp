// The audio thread takes no page fault once the processor is prepared: whatever a block touches was
// committed where it was made. A first touch of a page stops the audio thread while the system
// finds a page (and, on Linux, takes the process's memory-map lock, behind which any thread that
// maps or unmaps memory can hold it): a dropout where a musician plays a chord or changes a patch.

#include "KRV_PatchManager.h"
#include "PluginProcessor.h"
#include "Paths.h"
#include "support/PageFaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
const juce::File patchFolder { KRV_FACTORY_PATCH_FOLDER };

/** The host's transport: a tempo and whether it plays, changed between blocks. */
struct HostPosition : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm.load());
        info.setIsPlaying (playing.load());
        return info;
    }
    std::atomic<double> bpm { 120.0 };
    std::atomic<bool> playing { true };
};

/** A host's audio thread: one thread for the whole run (a thread's stack is memory too), which
    runs the jobs it is handed one at a time while the caller waits. The caller keeps each job, so
    the audio thread neither makes nor frees anything of it. */
class AudioThread
{
public:
    AudioThread() : thread ([this] { loop(); }) {}

    ~AudioThread()
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }

    /** Runs the job on the audio thread and returns when it is done. */
    void run (const std::function<void()>& job)
    {
        std::unique_lock<std::mutex> lock (mutex);
        pending = &job;
        wake.notify_all();
        wake.wait (lock, [this] { return pending == nullptr; });
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> lock (mutex);
        for (;;)
        {
            wake.wait (lock, [this] { return pending != nullptr || stopping; });
            if (pending == nullptr)
                return;
            lock.unlock();
            (*pending)();
            lock.lock();
            pending = nullptr;
            wake.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    const std::function<void()>* pending = nullptr;
    bool stopping = false;
    std::thread thread;
};

/** The processor at a rate and block length with sixteen voices, the delay (synced to the host's
    tempo) and the reverb on at level 0.5, its blocks run on one audio thread; the minor page
    faults of every block after the first are counted, by the step that took them. */
class FaultRig
{
public:
    FaultRig (double sampleRate, int blockSize) : rate (sampleRate), block (blockSize), buffer (2, blockSize)
    {
        for (auto [id, value] : { std::pair { "Polyphony", 16.0f }, { "PolyState", 0.0f }, { "DelayState", 1.0f },
                                  { "ReverbState", 1.0f }, { "DelayAmount", 0.5f }, { "ReverbMix", 0.5f },
                                  { "DelayFeedback", 0.6f }, { "DelaySync", 1.0f } })
        {
            auto* p = processor.getValueTreeState().getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }
        processor.getStateInformation (savedState);
        processor.setPlayHead (&host);
        processor.setPlayConfigDetails (0, 2, rate, block);
        processor.prepareToPlay (rate, block);
        midi.ensureSize (8192);
        faulted.reserve (1000);

        // The first block, on the audio thread.
        audio.run ([this] { processBlock(); });
    }

    ~FaultRig() { processor.setPlayHead (nullptr); }

    /** Renders `seconds` on the audio thread with the events at the start of the first block. */
    void play (const char* step, double seconds, const std::vector<juce::MidiMessage>& events = {})
    {
        for (const auto& m : events)
            midi.addEvent (m, 0);
        const int blocks = std::max (1, (int) (seconds * rate / block));
        faulted.clear();
        audio.run ([&] {
            for (int b = 0; b < blocks; ++b)
                if (const long faults = processBlock(); faults > 0 && faulted.size() < faulted.capacity())
                    faulted.push_back ({ b, faults });
        });
        for (const auto& [b, faults] : faulted)
        {
            report << step << ", block " << b << ": " << faults << " faults\n";
            total += faults;
        }
    }

    static std::vector<juce::MidiMessage> chord (bool on)
    {
        std::vector<juce::MidiMessage> notes;
        for (int i = 0; i < 16; ++i)
            notes.push_back (on ? juce::MidiMessage::noteOn (1, 36 + 3 * i, (juce::uint8) 100)
                                : juce::MidiMessage::noteOff (1, 36 + 3 * i));
        return notes;
    }

    KRVAudioProcessor processor;
    HostPosition host;
    juce::MemoryBlock savedState;
    long total = 0;
    std::ostringstream report;

private:
    long processBlock()
    {
        buffer.clear();
        const long before = krvtest::threadMinorFaults();
        processor.processBlock (buffer, midi);
        const long faults = krvtest::threadMinorFaults() - before;
        midi.clear();
        return faults;
    }

    double rate;
    int block;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::vector<std::pair<int, long>> faulted; // block, faults: filled on the audio thread, reserved here
    AudioThread audio;
};

struct FaultCase
{
    double rate;
    int block;
};

void PrintTo (const FaultCase& c, std::ostream* os) { *os << c.rate << " Hz, " << c.block << " samples"; }

std::string caseName (const ::testing::TestParamInfo<FaultCase>& c)
{
    return std::to_string ((int) c.param.rate) + "Hz" + std::to_string (c.param.block);
}

class ProcessorPageFaults : public ::testing::TestWithParam<FaultCase>
{
protected:
    void TearDown() override { Paths::getPluginPropertiesFile().deleteFile(); }
};
} // namespace

TEST_P (ProcessorPageFaults, NoBlockTakesAPageFaultOncePrepared)
{
    // Everything a block may do, from the second block on: silence, a sixteen-note chord through
    // both effects, all sound off, all notes off, a transport stop, a tempo change that restarts the
    // delay, a patch load, a state restore between blocks, a non-finite value in each place that
    // recovers from one. Not one minor page fault on the audio thread.
    if (! krvtest::pageFaultsCounted())
        GTEST_SKIP() << "page faults are not counted in this build";

    const auto [rate, block] = GetParam();
    FaultRig rig (rate, block);
    using M = juce::MidiMessage;

    rig.play ("silence", 1.0);
    rig.play ("first chord", 1.0, FaultRig::chord (true));
    rig.play ("all sound off", 0.3, { M::allSoundOff (1) });
    rig.play ("chord again", 0.5, FaultRig::chord (true));
    rig.play ("all notes off", 0.5, { M::allNotesOff (1) });

    rig.play ("chord before a transport stop", 0.3, FaultRig::chord (true));
    rig.host.playing = false;
    rig.play ("transport stopped", 0.3);
    rig.host.playing = true;
    rig.play ("transport started", 0.1, FaultRig::chord (false));

    rig.play ("chord before a tempo change", 0.3, FaultRig::chord (true));
    rig.host.bpm = 97.0;
    rig.play ("tempo changed", 0.3);

    // A patch change a little after a short note: the effects start again from silence.
    rig.play ("short note", 0.1, FaultRig::chord (false));
    rig.play ("before a patch load", 0.2);
    const auto loaded = static_cast<KRV_PatchManager*> (rig.processor.getPatchManager())
                            ->loadPatch (patchFolder.getChildFile ("Pluck/Crystal Pluck.xml").getFullPathName());
    ASSERT_TRUE (loaded.wasOk()) << loaded.getErrorMessage();
    ASSERT_TRUE (krvtest::drainMessages());
    rig.play ("patch loaded", 0.5);
    rig.play ("chord through the patch", 0.5, FaultRig::chord (true));

    rig.processor.setStateInformation (rig.savedState.getData(), (int) rig.savedState.getSize());
    rig.play ("state restored", 0.3);
    ASSERT_TRUE (krvtest::drainMessages());
    rig.play ("state applied", 0.3);

    // Non-finite values where the delay, the reverb and the voices recover from them.
    rig.play ("chord before non-finite values", 0.3, FaultRig::chord (true));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto& ring = rig.processor.getDelay().leftLine.store;
    for (std::int64_t i = 0; i < ring.len; i += 97)
        ring.data[i] = nan;
    ring.buffer.markWritten(); // as the line does when it writes
    rig.play ("delay recovering", 0.3);
    rig.processor.getReverb().matrixReverb.left.lowPassState = nan;
    rig.play ("reverb recovering", 0.3);
    for (int i = 0; i < 16; ++i)
        rig.processor.getVoiceEngine (i).outputPanRamp.current.store (nan);
    rig.play ("voices recovering", 0.3);
    rig.play ("release", 1.0, FaultRig::chord (false));

    const auto resets = rig.processor.getNonFiniteResets();
    EXPECT_GE (resets.delay, 1);
    EXPECT_GE (resets.reverb, 1);
    EXPECT_GE (resets.voices, 1);
    EXPECT_EQ (rig.total, 0) << rig.report.str();
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, ProcessorPageFaults,
                          ::testing::Values (FaultCase { 48000.0, 64 }, FaultCase { 96000.0, 32 }, FaultCase { 44100.0, 32 },
                                             FaultCase { 44100.0, 4096 }, FaultCase { 96000.0, 4096 },
                                             FaultCase { 48000.0, 480 }),
                          caseName);
