// A state restore or a patch load between two blocks while notes sound: the blocks that follow take
// every restored value into every voice, held or idle, and allocate nothing on the audio thread.
#include "KRV_PatchManager.h"
#include "PluginProcessor.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_PatchFileIO.h"
#include "support/AllocationProbe.h"
#include "support/TestSupport.h"
#include "synth/SynthVoice.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
/** A patch file made from the factory's warm pad: as it is, or with every stored value moved to one
    of a hundred spread over the range, so that nearly every engine parameter changes when it loads.
    Either way with sixteen voices of polyphony, poly without unison (so that no held note is
    stolen or replayed) and both effects on. */
juce::File patchFile (KRVAudioProcessor& p, const juce::File& folder, bool everyValueMoved)
{
    auto error = juce::Result::ok();
    auto patch = VKJuce_PatchFileIO::readPatchFile (juce::File (KRV_FACTORY_PATCH_FOLDER).getChildFile ("Pad/Warm Analog Pad.xml"), error);
    if (! patch.isValid())
        return {};

    auto parameters = patch.getChildWithName ("parameter_data");
    if (everyValueMoved)
        for (int i = 0; i < parameters.getNumChildren(); ++i)
            parameters.getChild (i).setProperty ("value", (float) ((i * 37 + 11) % 101) / 100.0f, nullptr);

    for (const auto& [id, real] : { std::pair<const char*, float> { "Polyphony", 16.0f }, { "PolyState", 0.0f }, { "UnisonState", 0.0f },
                                    { "DelayState", 1.0f }, { "ReverbState", 1.0f } })
        parameters.getChildWithProperty ("id", juce::String (id))
            .setProperty ("value", p.getValueTreeState().getParameter (id)->convertTo0to1 (real), nullptr);

    const auto file = folder.getChildFile (everyValueMoved ? "moved.xml" : "pad.xml");
    return VKJuce_PatchFileIO::writePatchFile (patch, file) ? file : juce::File();
}

/** Every module of a voice that holds engine parameters. */
std::vector<vantik::AudioProcessorBase*> modulesOf (VoviVoice& v)
{
    return { &v, &v.osc1, &v.osc2, &v.osc3, &v.macroStage, &v.filter, &v.vca };
}

/** The real value an engine parameter stands for: its host parameter's value, plus the macro offset
    that a ramped kind adds, through the host range. */
float hostReal (const vantik::Parameter& p)
{
    auto normalised = p.hostParameter->getValue();
    if (auto* ramped = dynamic_cast<const vantik::RampedParameter*> (&p))
        normalised = juce::jlimit (0.0f, 1.0f, normalised + ramped->macroOffset.load());
    return p.hostParameter->getNormalisableRange().convertFrom0to1 (normalised);
}

/** Renders blocks on a thread of its own, as a host's audio thread; the allocations it made. */
struct AudioThreadRun
{
    KRVAudioProcessor& p;
    int blockSize;
    double rate;

    krvtest::AllocationProbe::Counts render (double seconds, const juce::MidiBuffer& first = {})
    {
        krvtest::AllocationProbe::Counts counts;
        std::thread audio ([&] {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi (first);
            midi.ensureSize (1024);
            const krvtest::AllocationProbe probe;
            for (int b = 0; b < (int) (seconds * rate / blockSize); ++b)
            {
                buffer.clear();
                p.processBlock (buffer, midi);
                midi.clear();
            }
            counts = { probe.count(), probe.releases() };
        });
        audio.join();
        return counts;
    }
};

struct RestoreCase
{
    const char* name;
    bool fromState; // the host's setStateInformation; otherwise the browser's patch load
    double rate;
    int blockSize;
};

class RestoreBetweenBlocks : public ::testing::TestWithParam<RestoreCase>
{
};
} // namespace

// Ten notes held on sixteen voices: the restore reaches the six idle voices too, which have been
// left out of rendering as dormant, and every engine parameter of every voice ends at the value its
// host parameter now holds, taken by the module (not merely stored), with no ramp still running.
TEST_P (RestoreBetweenBlocks, EveryVoiceTakesEveryRestoredValueWithoutAllocating)
{
    const auto& c = GetParam();
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());

    KRVAudioProcessor p;
    auto& manager = static_cast<KRV_PatchManager&> (*p.getPatchManager());
    const auto playing = patchFile (p, folder.getFile(), false);
    const auto restored = patchFile (p, folder.getFile(), true);
    ASSERT_TRUE (playing.existsAsFile() && restored.existsAsFile());

    juce::MemoryBlock state;
    ASSERT_TRUE (manager.loadPatch (restored.getFullPathName()).wasOk());
    p.getStateInformation (state);
    ASSERT_TRUE (manager.loadPatch (playing.getFullPathName()).wasOk());
    ASSERT_TRUE (krvtest::drainMessages()); // the load's end reaches the voices

    p.setPlayConfigDetails (0, 2, c.rate, c.blockSize);
    p.prepareToPlay (c.rate, c.blockSize);
    AudioThreadRun run { p, c.blockSize, c.rate };
    run.render (0.05);

    juce::MidiBuffer chord;
    for (int i = 0; i < 10; ++i)
        chord.addEvent (juce::MidiMessage::noteOn (1, 40 + 3 * i, (juce::uint8) 100), 0);
    run.render (0.2, chord);

    const auto voice = [&p] (int i) -> VoviVoice& { return static_cast<SynthVoice*> (p.getSynthesiser().getVoice (i))->getVoice(); };
    int dormant = 0;
    for (int i = 0; i < p.getSynthesiser().getNumVoices(); ++i)
        dormant += voice (i).isDormant() ? 1 : 0;
    ASSERT_EQ (dormant, 6);

    // Between two blocks, on the message thread (this one); the end of the load reaches the voices
    // before the next block, so that only the changes waiting in their queues wake the idle ones.
    if (c.fromState)
        p.setStateInformation (state.getData(), (int) state.getSize());
    else
        ASSERT_TRUE (manager.loadPatch (restored.getFullPathName()).wasOk());
    ASSERT_TRUE (krvtest::drainMessages());

    const auto allocations = run.render (0.1);

    // Per voice: the parameters whose host value did not reach them, and those whose module has not
    // taken it (a parameter without a callback keeps its value until something reads it).
    int checked = 0;
    for (int i = 0; i < p.getSynthesiser().getNumVoices(); ++i)
    {
        juce::StringArray notReached, notTaken;
        for (auto* module : modulesOf (voice (i)))
            for (auto* param : module->getParameters())
            {
                ASSERT_NE (param->hostParameter, nullptr);
                ++checked;
                if (param->targetValue.load() != hostReal (*param))
                    notReached.add (param->getParameterID());
                else if (param->valueCallback
                         && (param->rampTarget != param->targetValue.load() || param->hasNewValue.load() || param->rampStepsLeft > 0))
                    notTaken.add (param->getParameterID());
            }
        EXPECT_TRUE (notReached.isEmpty()) << "voice " << i << ": " << notReached.size() << ", e.g. " << notReached[0];
        EXPECT_TRUE (notTaken.isEmpty()) << "voice " << i << ": " << notTaken.size() << ", e.g. " << notTaken[0];
    }
    EXPECT_GT (checked, 16 * 500);

    if (krvtest::AllocationProbe::isActive())
    {
        EXPECT_EQ (allocations.allocations, 0);
        EXPECT_EQ (allocations.releases, 0);
    }
}

INSTANTIATE_TEST_SUITE_P (Processor, RestoreBetweenBlocks,
                          ::testing::Values (RestoreCase { "StateAt48kHzIn64", true, 48000.0, 64 },
                                             RestoreCase { "PatchAt48kHzIn64", false, 48000.0, 64 },
                                             RestoreCase { "StateAt96kHzIn32", true, 96000.0, 32 },
                                             RestoreCase { "PatchAt96kHzIn32", false, 96000.0, 32 }),
                          [] (const auto& info) { return std::string (info.param.name); });
