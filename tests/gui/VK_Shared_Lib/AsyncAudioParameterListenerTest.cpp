// A parameter's value reaching a listener on the message thread, with the processor's parameter locks.

#include "harness/EditorProcessorFixture.h"

#include "VK_Shared_Lib/gui/VK_AsyncAudioParameterListener.h"

#include <gtest/gtest.h>

#include <thread>

using AsyncParameterListener = krvgui::EditorProcessorFixture;

TEST_F (AsyncParameterListener, DeliversWhatTheParameterHoldsAndNothingNewWhileItIsLocked)
{
    juce::Array<float> heard;
    vantik::AsyncAudioParameterListener listener;
    listener.attachToValueTreeParameter (&param ("DelayTimeL"), [&] (float v) { heard.add (v); }, true);
    ASSERT_EQ (heard, juce::Array<float> { real ("DelayTimeL") });

    // Locked: an announced value is refused and not heard.
    processor->lockParameters ({ "DelayTimeL" }, true);
    param ("DelayTimeL").setValueNotifyingHost (0.9f);
    EXPECT_EQ (heard.size(), 1);

    // A change announced on a host thread, with the lock moved before it arrives here: what is heard
    // is the value the parameter holds (the refused value never; the taken one even under the lock).
    struct Case { bool lockedWhenAnnounced, lockedWhenArriving; float announced; };
    for (auto c : { Case { true, false, 0.9f }, Case { false, true, 0.3f }, Case { false, false, 0.6f } })
    {
        processor->lockParameters ({ "DelayTimeL" }, c.lockedWhenAnnounced);
        const auto before = heard.size();
        const auto held = real ("DelayTimeL");
        std::thread host ([this, &c] { param ("DelayTimeL").setValueNotifyingHost (c.announced); });
        host.join();
        processor->lockParameters ({ "DelayTimeL" }, c.lockedWhenArriving);

        ASSERT_TRUE (krvgui::pumpUntil ([&] { return heard.size() == before + 1; }));
        EXPECT_EQ (heard.getLast(), real ("DelayTimeL"));
        EXPECT_EQ (real ("DelayTimeL") != held, ! c.lockedWhenAnnounced);
    }
    processor->lockParameters ({ "DelayTimeL" }, false);
}
