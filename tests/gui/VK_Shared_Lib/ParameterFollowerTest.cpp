// Parameter changes announced on the audio thread reach the editor without the audio thread
// allocating or posting anything.

#include "VK_Shared_Lib/gui/VK_ButtonAttachment.h"
#include "VK_Shared_Lib/gui/VK_ParameterFollower.h"
#include "VK_Shared_Lib/parameters/VK_ProcessorParameterFloat.h"
#include "harness/ControlProbes.h"
#include "support/AllocationProbe.h"

#include <gtest/gtest.h>
#include <thread>

using vantik::gui::ParameterFollower;
using Followers = krvgui::EditorProcessorFixture;

TEST_F (Followers, AudioThreadChangesToBoundControlsAddNoHeapCallsAndTheLatestValueArrives)
{
    if (! krvtest::AllocationProbe::isActive())
        GTEST_SKIP() << "allocations are not counted in this build";

    // As the controller manager does on the audio thread: set, then announce. Returns the heap
    // calls made on that thread.
    auto announceOnAudioThread = [this] (int round) {
        long allocations = -1;
        std::thread audio ([&] {
            processor->getAudioThread().markCurrent();
            krvtest::AllocationProbe probe;
            for (int i = 0; i <= 100; ++i)
                for (auto id : { "Osc1Amp", "Osc1AmpLfoDepth", "XModSync" })
                {
                    const auto v = juce::String (id) == "XModSync" ? (float) ((i + round) % 2) : (float) i / (100.0f + (float) round);
                    param (id).setValue (v);
                    param (id).sendValueChangedMessageToListeners (v);
                }
            allocations = probe.count();
        });
        audio.join();
        processor->getAudioThread().forget();
        return allocations;
    };

    announceOnAudioThread (0);
    const auto withoutEditor = announceOnAudioThread (1);

    // A knob with its ring, a synced time knob and a switch: attachments, ring listeners, sync listener.
    VK_ModdedComponentWrapper amp, rate;
    krvgui::bindKnob (amp, state(), "Osc1Amp", juce::Slider::RotaryVerticalDrag, true);
    krvgui::bindKnob (rate, state(), "Osc1AmpLfoRate");
    rate.slider.setIsTimebaseSlider (true, vantik::TimebaseProcessorParameterFloat::XLfoPeriodNotchList, &param ("XModSync"));
    juce::ToggleButton syncSwitch;
    vantik::gui::ButtonAttachment syncAttachment (param ("XModSync"), syncSwitch, state().undoManager);
    krvgui::pump (30);

    EXPECT_EQ (announceOnAudioThread (2), withoutEditor); // the editor's listeners add nothing

    EXPECT_TRUE (krvgui::pumpUntil ([&] {
        return amp.slider.getValue() == (double) real ("Osc1Amp") && std::abs (amp.slider.xmodLfoDepth - real ("Osc1AmpLfoDepth")) < 1e-6f;
    }));
    EXPECT_EQ (rate.slider.timebaseSyncOn, norm ("XModSync") != 0.0f);
    EXPECT_EQ (syncSwitch.getToggleState(), norm ("XModSync") != 0.0f);
}

TEST_F (Followers, BurstsCoalesceAndAFollowerMayGoAwayDuringAnotherOnesDelivery)
{
    auto& a = param ("Osc1Amp");
    auto& b = param ("Osc2Amp");
    std::vector<float> seenA;
    int seenB = 0;
    std::unique_ptr<ParameterFollower> followB;
    ParameterFollower followA (a, [&] (float v) {
        seenA.push_back (v);
        followB.reset(); // the other follower leaves while deliveries are being collected
    });
    followB = std::make_unique<ParameterFollower> (b, [&] (float) { ++seenB; });

    std::thread host ([&] {
        for (int i = 1; i <= 50; ++i)
        {
            a.setValueNotifyingHost ((float) i / 50.0f);
            b.setValueNotifyingHost ((float) i / 50.0f);
        }
    });
    host.join();

    ASSERT_TRUE (krvgui::pumpUntil ([&] { return ! seenA.empty(); }));
    krvgui::pump (3 * ParameterFollower::collectIntervalMs);
    ASSERT_EQ (seenA.size(), 1u); // fifty announcements, one delivery: the latest
    EXPECT_FLOAT_EQ (seenA.back(), 1.0f);
    EXPECT_EQ (followB, nullptr);
    EXPECT_LE (seenB, 1);

    a.setValueNotifyingHost (0.25f); // on the message thread: at once
    EXPECT_EQ (seenA.size(), 2u);
    EXPECT_FLOAT_EQ (seenA.back(), 0.25f);
}
