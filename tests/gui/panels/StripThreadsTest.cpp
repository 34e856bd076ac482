// Panels open while a host thread automates their parameters and the audio thread runs with a
// changing tempo: every panel ends showing the last values, and (under ThreadSanitizer) no thread
// touches a component or a tree off the message thread.

#include "StripFixture.h"

#include "gui/panels/KRV_Delay_Panel.h"
#include "gui/panels/KRV_MIDI_Panel.h"
#include "gui/panels/KRV_Macro_Panel.h"
#include "gui/panels/KRV_Reverb_Panel.h"

#include "harness/TempoHead.h"

#include <atomic>
#include <thread>

namespace
{
using krvgui::TempoHead;

struct StripThreads : krvgui::StripFixture
{
    StripThreads()
    {
        place (macros, { 900, 1240, 900, 200 });
        place (midi, { 2274, 106, 297, 349 });
        place (delay, { 1365, 105, 306, 357 });
        place (reverb, { 1667, 105, 609, 357 });
    }
    ~StripThreads() override { editor.removeAllChildren(); }

    std::unique_ptr<KRV_XMod_Panel> xmod = makeXModPanel();
    KRV_Macro_Panel macros { state(), *xmod, editor };
    KRV_MIDI_Panel midi { state(), *xmod, editor };
    KRV_Delay_Panel delay { state(), *xmod, editor, processorTree() };
    KRV_Reverb_Panel reverb { state(), *xmod, editor, processorTree() };
};

TEST_F (StripThreads, AutomationOnAHostThreadAndTempoFromTheAudioThreadEndInThePanelsOnTheMessageThread)
{
    TempoHead head;
    processor->setPlayHead (&head);
    processor->prepareToPlay (48000.0, 256);

    constexpr int steps = 300;
    std::atomic<bool> hostDone { false }, audioDone { false };

    std::thread host ([&] {
        for (int i = 0; i <= steps; ++i)
        {
            const auto x = (float) i / (float) steps;
            param ("VelocityDestination").setValueNotifyingHost (x);
            param ("DelayLink").setValueNotifyingHost (i % 2 == 0 ? 1.0f : 0.0f);
            param ("DelayTimeL").setValueNotifyingHost (x);
            param ("macro2").setValueNotifyingHost (x);
            param ("ReverbDecay").setValueNotifyingHost (1.0f - x);
        }
        hostDone = true;
    });

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midiIn;
        for (int i = 0; i < steps; ++i)
        {
            head.bpm = 90.0 + (double) (i % 60);
            processor->processBlock (buffer, midiIn);
        }
        head.bpm = 133.0;
        processor->processBlock (buffer, midiIn);
        audioDone = true;
    });

    // The message thread keeps serving the panels meanwhile.
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return hostDone.load() && audioDone.load(); }, 60000));
    host.join();
    audio.join();

    EXPECT_TRUE (krvgui::pumpUntil ([&] { return midi.velocityAmount.slider.getName() == "Macro4VelAmount"; }));
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return delay.isLinkActive(); }));
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return delay.delayTimeL.slider.getValue() == (double) real ("DelayTimeL"); }));
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return reverb.reverbDecay.slider.getValue() == (double) real ("ReverbDecay"); }));
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return (int) macros.getMacroGUIState()["coronasAreVisible"] == 2; }));
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return (double) processorTree()["GlobalTempo"] == 133.0; }));

    processor->releaseResources();
    processor->setPlayHead (nullptr);
}
} // namespace

TEST_F (StripThreads, StatesRestoredOnAHostThreadWhileTheDelayPanelIsOpenEndWithTheLastStatesLinkAndTimes)
{
    // Two states: linked with different times, and unlinked with others. A restore turns the link
    // off on the restoring thread before its parameters change (so it never copies one time onto
    // the other); the restored DelayLink turns it on again on the message thread.
    auto stateWith = [this] (bool linked, float left, float right)
    {
        param ("DelayLink").setValueNotifyingHost (linked ? 1.0f : 0.0f);
        param ("DelayTimeL").setValueNotifyingHost (left);
        param ("DelayTimeR").setValueNotifyingHost (right);
        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        return saved;
    };
    const juce::MemoryBlock states[] = { stateWith (false, 0.6f, 0.1f), stateWith (true, 0.25f, 0.75f) };

    constexpr int restores = 40;
    std::atomic<bool> hostDone { false };
    std::thread host ([&] {
        for (int i = 0; i < restores; ++i)
        {
            const auto& s = states[i % 2];
            processor->setStateInformation (s.getData(), (int) s.getSize());
        }
        hostDone = true;
    });

    // Meanwhile the message thread serves the panel: the link switches and the knobs follow.
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return hostDone.load(); }, 60000));
    host.join();

    // Forty restores' deliveries may take the message thread a while on a slow or busy machine.
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return delay.isLinkActive(); }, 30000));
    EXPECT_NEAR (norm ("DelayTimeL"), 0.25f, 1e-6f);
    EXPECT_NEAR (norm ("DelayTimeR"), 0.75f, 1e-6f);
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return delay.delayTimeL.slider.getValue() == (double) real ("DelayTimeL")
                                                 && delay.delayTimeR.slider.getValue() == (double) real ("DelayTimeR"); }, 30000));
}
