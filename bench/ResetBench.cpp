// The blocks that empty the effects, against an ordinary sixteen-voice block of the same run: a
// patch change a little after a short note, all sound off (CC 120) after a sixteen-note chord, a
// patch change after nothing but silence, and (to tell the effects' part of a patch change from
// the voices') the effects' reset alone that a patch change asks for, a little after a short note. The delay and the reverb are on at level 0.5. Each
// iteration is a new instance, prepared and warmed up, so that the memory the reset touches is as
// a new instance has it; the minor page faults of the thread that runs the blocks are counted.
//
// Counters, each the mean over the iterations: reset_us (the slowest block after the event, until
// the effects are empty, in the thread's processor time: what the block itself costs, the time the
// system spends on its page faults included, and not the time other processes held the core),
// reset_wall_us (the same block in real time), faults (the minor page faults of the blocks after
// the event), block_us (the median block while sixteen notes sound, in processor time), ratio
// (reset_us / block_us), budget_us (the block's length in real time); worst_* the worst iteration.

#include "PluginProcessor.h"
#include "VK_Shared_Lib/parameters/VK_AudioThread.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UniversalPatchManager.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sys/resource.h>
#include <time.h>
#include <vector>

namespace
{
double threadCpuMicroseconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e6 * (double) t.tv_sec + 1e-3 * (double) t.tv_nsec;
}

long threadMinorFaults()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

void setReal (KRVAudioProcessor& p, const char* id, float value)
{
    auto* param = p.getValueTreeState().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

/** What happens before the measured blocks. */
enum class Event
{
    patchAfterNote,  // a 0.1 s note, 0.2 s later a patch change
    soundOffAfterChord, // sixteen notes held for 0.5 s, then all sound off
    patchAfterSilence, // nothing played, 1 s of silence, then a patch change
    resetAfterNote // a 0.1 s note, 0.2 s later the reset of both effects that a patch change asks for
};

struct Run
{
    double resetUs = 0.0;
    double resetWallUs = 0.0;
    long faults = 0;
    double blockUs = 0.0;
};

/** One block: processor and real time in microseconds, minor page faults. */
struct Timed
{
    double cpuUs = 0.0;
    double wallUs = 0.0;
    long faults = 0;
};

/** One new instance through the event; the blocks timed on this thread. */
class ResetRun
{
public:
    ResetRun (double sampleRate, int blockSize) : rate (sampleRate), block (blockSize), buffer (2, blockSize)
    {
        setReal (p, "Polyphony", 16.0f);
        setReal (p, "PolyState", 0.0f);
        setReal (p, "DelayState", 1.0f);
        setReal (p, "ReverbState", 1.0f);
        setReal (p, "DelayAmount", 0.5f);
        setReal (p, "ReverbMix", 0.5f);
        p.setPlayConfigDetails (0, 2, rate, block);
        p.prepareToPlay (rate, block);
        p.getAudioThread().markCurrent();
        midi.ensureSize (4096);
        renderFor (0.05); // the parameters arrive
    }

    Run measure (Event event)
    {
        Run run;
        if (event == Event::patchAfterNote)
        {
            notesOn (1);
            renderFor (0.1);
            notesOff (1);
            renderFor (0.2);
            changePatch();
        }
        else if (event == Event::soundOffAfterChord)
        {
            notesOn (16);
            renderFor (0.5);
            midi.addEvent (juce::MidiMessage::allSoundOff (1), 0);
        }
        else if (event == Event::patchAfterSilence)
        {
            renderFor (1.0);
            changePatch();
        }
        else
        {
            notesOn (1);
            renderFor (0.1);
            notesOff (1);
            renderFor (0.2);
            p.getDelay().resetRequest.store (true);
            p.getReverb().resetRequest.store (true);
        }

        // The effects are emptied in the first block (a patch change) or once the voices' fade is
        // over (all sound off): 50 ms hold both.
        for (int b = 0; b < blocksIn (0.05); ++b)
        {
            const auto t = timedBlock();
            if (t.cpuUs > run.resetUs)
            {
                run.resetUs = t.cpuUs;
                run.resetWallUs = t.wallUs;
            }
            run.faults += t.faults;
        }

        // Ordinary blocks of sixteen voices in the same run.
        notesOn (16);
        renderFor (0.1);
        std::vector<double> times;
        for (int b = 0; b < blocksIn (0.25); ++b)
            times.push_back (timedBlock().cpuUs);
        std::nth_element (times.begin(), times.begin() + (long) times.size() / 2, times.end());
        run.blockUs = times[times.size() / 2];
        return run;
    }

private:
    int blocksIn (double seconds) const { return std::max (1, (int) (seconds * rate / block)); }

    void notesOn (int count)
    {
        for (int i = 0; i < count; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + 3 * i, (juce::uint8) 100), 0);
    }

    void notesOff (int count)
    {
        for (int i = 0; i < count; ++i)
            midi.addEvent (juce::MidiMessage::noteOff (1, 36 + 3 * i), 0);
    }

    /** A patch that differs from the current sound, applied as a load from the browser would
        apply it; patchChanged arrives through the message loop. */
    void changePatch()
    {
        auto* manager = p.getPatchManager();
        auto patch = VKJuce_UniversalPatchManager::createPatchTemplate();
        auto parameters = manager->getParameterDataFromTreeState();
        for (auto child : parameters)
            if (child["id"].toString() == "FilterFrequency")
                child.setProperty ("value", 0.3, nullptr);
        patch.getChildWithName ("parameter_data").copyPropertiesAndChildrenFrom (parameters, nullptr);
        manager->restoreState (patch);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    Timed timedBlock()
    {
        buffer.clear();
        const long faultsBefore = threadMinorFaults();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMicroseconds();
        p.processBlock (buffer, midi);
        const double cpuEnd = threadCpuMicroseconds();
        const auto end = std::chrono::steady_clock::now();
        const long faults = threadMinorFaults() - faultsBefore;
        midi.clear();
        return { cpuEnd - cpuStart, std::chrono::duration<double, std::micro> (end - start).count(), faults };
    }

    void renderFor (double seconds)
    {
        for (int b = 0; b < blocksIn (seconds); ++b)
            timedBlock();
    }

    KRVAudioProcessor p;
    double rate;
    int block;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

/** Arguments: the event (0 patch change after a note, 1 all sound off after a chord, 2 patch change
    after silence, 3 the effects' reset alone after a note), the rate and the block length. */
void BM_ResetBlock (benchmark::State& state)
{
    const auto event = (Event) state.range (0);
    const auto rate = (double) state.range (1);
    const auto block = (int) state.range (2);
    double resetUs = 0.0, worstUs = 0.0, wallUs = 0.0, blockUs = 0.0;
    long faults = 0, worstFaults = 0;
    int runs = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        auto r = std::make_unique<ResetRun> (rate, block);
        const auto run = r->measure (event);
        r.reset();
        state.ResumeTiming();

        state.SetIterationTime (run.resetUs * 1e-6);
        resetUs += run.resetUs;
        worstUs = std::max (worstUs, run.resetUs);
        wallUs += run.resetWallUs;
        blockUs += run.blockUs;
        faults += run.faults;
        worstFaults = std::max (worstFaults, run.faults);
        ++runs;
    }

    state.counters["reset_us"] = resetUs / runs;
    state.counters["worst_reset_us"] = worstUs;
    state.counters["reset_wall_us"] = wallUs / runs;
    state.counters["block_us"] = blockUs / runs;
    state.counters["ratio"] = resetUs / blockUs;
    state.counters["faults"] = (double) faults / runs;
    state.counters["worst_faults"] = (double) worstFaults;
    state.counters["budget_us"] = 1e6 * block / rate;
}
} // namespace

BENCHMARK (BM_ResetBlock)
    ->ArgNames ({ "event", "rate", "block" })
    ->Args ({ 0, 48000, 64 })
    ->Args ({ 0, 96000, 32 })
    ->Args ({ 1, 48000, 64 })
    ->Args ({ 1, 96000, 32 })
    ->Args ({ 2, 48000, 64 })
    ->Args ({ 2, 96000, 32 })
    ->Args ({ 3, 48000, 64 })
    ->Args ({ 3, 96000, 32 })
    ->Unit (benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations (8);
