// Switch to parameter through vantik::gui::ButtonAttachment, on the real processor's parameters.

#include "VK_Shared_Lib/gui/VK_ButtonAttachment.h"
#include "harness/ControlProbes.h"

#include <gtest/gtest.h>
#include <thread>

using krvgui::GestureProbe;

namespace
{
// Gives each test one toggle button wired to two counters. With them a test can tell whether an
// update reached the switch's own listeners, not only its toggle state.
struct ButtonAttachmentTest : krvgui::EditorProcessorFixture
{
    ButtonAttachmentTest()
    {
        button.setClickingTogglesState (true);
        button.onStateChange = [this] { ++stateChanges; };
        button.onClick = [this] { ++clicks; };
    }

    // Built on the fixture's tree state with its undo manager, so writes made through the switch
    // land in undoable transactions. The caller owns the attachment and must keep it alive while
    // the button follows the parameter.
    std::unique_ptr<vantik::gui::ButtonAttachment> attach (const juce::String& id)
    {
        return std::make_unique<vantik::gui::ButtonAttachment> (*state().getParameter (id), button, state().undoManager);
    }

    juce::ToggleButton button;
    int stateChanges = 0, clicks = 0;
};
} // namespace

TEST_F (ButtonAttachmentTest, AClickWritesTheOtherStateInOneUndoableGesture)
{
    // Read before attaching, so the first check shows the attachment sets the switch from the
    // parameter and not the other way round. A normalised value of 0.5 or more counts as on.
    const bool before = norm ("Osc1State") >= 0.5f;
    auto attachment = attach ("Osc1State");
    EXPECT_EQ (button.getToggleState(), before) << "shows the parameter from the start";
    krvgui::Host host (button, { 0, 0, 40, 40 });
    GestureProbe probe (param ("Osc1State"));

    krvgui::Mouse (host).click ({ 20, 20 });
    // A click writes the opposite end of the range, 0.0 when it was on and 1.0 when it was off,
    // never a value in between.
    EXPECT_EQ (norm ("Osc1State"), before ? 0.0f : 1.0f);
    // One begin, one change, one end and nothing outside a gesture: the write is a single host
    // gesture.
    EXPECT_EQ (probe.begins, 1);
    EXPECT_EQ (probe.ends, 1);
    EXPECT_EQ (probe.changes, 1);
    EXPECT_EQ (probe.changesOutsideGesture, 0);

    // The tree takes the value through its flush timer, inside the click's transaction.
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return undo().canUndo(); }));
    // Undo must restore both the parameter and the switch; both may only follow once the message
    // loop has run.
    undo().undo();
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return (norm ("Osc1State") >= 0.5f) == before && button.getToggleState() == before; }));
}

TEST_F (ButtonAttachmentTest, AChangeOnAnotherThreadReachesTheSwitchOnlyThroughTheMessageLoopAndWritesNothingBack)
{
    auto attachment = attach ("Osc1State");
    GestureProbe probe (param ("Osc1State"));
    const bool before = button.getToggleState();
    clicks = 0;

    // The host writes on a plain thread and is joined before any check. The value is already in
    // the parameter, but the button has not yet been updated.
    std::thread host ([this, before] { param ("Osc1State").setValueNotifyingHost (before ? 0.0f : 1.0f); });
    host.join();
    EXPECT_EQ (button.getToggleState(), before);

    ASSERT_TRUE (krvgui::pumpUntil ([&] { return button.getToggleState() == ! before; }));
    EXPECT_EQ (clicks, 1) << "the switch's own listeners hear of it";
    // The extra pump gives any echo time to appear. One change and no begin afterwards mean
    // updating the button wrote nothing back.
    krvgui::pump (20);
    EXPECT_EQ (probe.changes, 1) << "only the host's change";
    EXPECT_EQ (probe.begins, 0);
}

TEST_F (ButtonAttachmentTest, TheSwitchShowsWhatTheParameterHoldsWhenTheLockMovedOnTheWay)
{
    auto attachment = attach ("Osc1State");
    struct Case { bool lockedWhenAnnounced, lockedWhenArriving; };
    for (auto c : { Case { true, false }, Case { false, true }, Case { true, true }, Case { false, false } })
    {
        // Always announces the opposite of what the parameter holds. When the lock refuses the
        // value the parameter stays put, so the next round announces the same end again.
        const auto announced = norm ("Osc1State") >= 0.5f ? 0.0f : 1.0f;
        processor->lockParameters ({ "Osc1State" }, c.lockedWhenAnnounced);
        std::thread host ([this, announced] { param ("Osc1State").setValueNotifyingHost (announced); });
        host.join();
        // After the join the change is queued for the message thread but not yet applied to the
        // button.
        ASSERT_TRUE (attachment->isPending());
        processor->lockParameters ({ "Osc1State" }, c.lockedWhenArriving);
        ASSERT_TRUE (krvgui::pumpUntil ([&] { return ! attachment->isPending(); }));
        // Whatever the lock did on the way, the switch ends up showing what the parameter holds at
        // arrival, not what was announced.
        EXPECT_EQ (button.getToggleState(), norm ("Osc1State") >= 0.5f);

        // A lock held at announcement refuses the value. A lock taken only after announcing does
        // not undo a value already accepted.
        EXPECT_EQ (norm ("Osc1State") == announced, ! c.lockedWhenAnnounced)
            << "announced " << (c.lockedWhenAnnounced ? "locked" : "unlocked") << ", arrived " << (c.lockedWhenArriving ? "locked" : "unlocked");
    }
    processor->lockParameters ({ "Osc1State" }, false);
}

TEST_F (ButtonAttachmentTest, OnIsARealValueOfAHalfOrMoreAndAClickWritesOneOrZero)
{
    // A switch on a parameter whose real values run from 0 to 5.
    auto& p = param ("Osc1Waveform");
    auto attachment = attach ("Osc1Waveform");
    // Real values 1, 3 and 5 all count as on and 0 as off: the threshold is a real 0.5, not the
    // normalised midpoint. The loop ends at 5, so the switch is on before the clicks.
    for (float real : { 0.0f, 1.0f, 3.0f, 0.0f, 5.0f })
    {
        p.setValueNotifyingHost (p.convertTo0to1 (real));
        EXPECT_EQ (button.getToggleState(), real >= 0.5f) << real;
    }

    krvgui::Host host (button, { 0, 0, 40, 40 });
    krvgui::Mouse (host).click ({ 20, 20 });
    // The first click turns the switch off and writes real 0. The second turns it on and writes
    // real 1, not the range's top of 5.
    EXPECT_EQ (p.convertFrom0to1 (p.getValue()), 0.0f);
    krvgui::Mouse (host).click ({ 20, 20 });
    EXPECT_EQ (p.convertFrom0to1 (p.getValue()), 1.0f);
}
