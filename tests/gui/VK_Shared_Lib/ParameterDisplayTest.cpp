// The parameter display base: changes from any thread, the mend for identifiers that are not
// parameters, the hold timer on the clock seam, the value editor and the layout.

#include "VK_Shared_Lib/gui/VK_Parameter_Display.h"
#include "VK_Shared_Lib/gui/VK_Timer.h"
#include "harness/EditorProcessorFixture.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
/** The smallest display: follows the parameters it is given and counts its timer's expiries. */
struct TestDisplay final : vantik::gui::Parameter_Display
{
    // Registers for every followed identifier at once, so changes arrive as soon as the display
    // exists. The destructor unregisters the same list.
    TestDisplay (juce::AudioProcessorValueTreeState& s, juce::StringArray ids) : Parameter_Display (s), followed (std::move (ids))
    {
        addListeners();
    }
    ~TestDisplay() override { removeListeners(); }

    void addListeners() override
    {
        for (auto& id : followed)
            treeState.addParameterListener (id, this);
    }
    void removeListeners() override
    {
        for (auto& id : followed)
            treeState.removeParameterListener (id, this);
    }
    void initLabelText() override { setText ("idle"); }
    // Only counts, so each expiry of the hold timer is visible to the tests and the labels are
    // left alone.
    void timerCallback() override { ++expiries; }

    juce::StringArray followed;
    int expiries = 0;
};

struct ParameterDisplay : krvgui::EditorProcessorFixture
{
    void SetUp() override { display.setSize (300, 40); }

    /** The text the base shows for the parameter at a real value. */
    juce::String textOf (const juce::String& id, float realValue)
    {
        // Asks the parameter itself for its text at the normalised form of the value, at most 5
        // characters long. The expected string therefore comes from the same source as the
        // display's.
        auto& p = param (id);
        return p.getText (p.convertTo0to1 (realValue), 5);
    }

    void setReal (const juce::String& id, float realValue) { param (id).setValueNotifyingHost (param (id).convertTo0to1 (realValue)); }

    // Members are built in declaration order, so this clock exists before the display is
    // constructed. The hold-timer tests drive the display's timer by advancing this clock.
    krvgui::TestClock clock;
    TestDisplay display { state(), { "Glide", "Polyphony", "OutputGain" } };
};
} // namespace

TEST_F (ParameterDisplay, AChangeOnTheMessageThreadIsShownBeforeTheCallReturns)
{
    // Before any change the name is empty and no value is shown.
    EXPECT_TRUE (display.nameLabel.isVisible());
    EXPECT_EQ (display.nameLabel.getText(), "");
    EXPECT_FALSE (display.valueLabel.isVisible());

    struct Case { const char* id; float value; };
    for (const auto& c : { Case { "Glide", 0.3f }, Case { "Polyphony", 5.0f } })
    {
        setReal (c.id, c.value);
        // Read back from the parameter rather than taken from the request, since the parameter may
        // store a value other than the one asked for.
        const auto shown = param (c.id).convertFrom0to1 (param (c.id).getValue());
        EXPECT_EQ (display.nameLabel.getText(), param (c.id).getName (50) + ": ") << c.id;
        EXPECT_TRUE (display.valueLabel.isVisible());
        EXPECT_EQ (display.valueLabel.getText(), textOf (c.id, shown)) << c.id;
        EXPECT_EQ (display.currentParameter.load(), &param (c.id));
        EXPECT_NEAR (display.currentValue.load(), shown, 1e-5);
        EXPECT_TRUE (display.isTimerRunning());
        // The hold timer restarts with 4000 ms on each shown change.
        EXPECT_EQ (display.getTimerInterval(), 4000);
    }
}

TEST_F (ParameterDisplay, ChangesFromOtherThreadsArriveOnTheMessageLoopAndOnlyTheLastIsShown)
{
    std::thread host ([this] {
        setReal ("Glide", 0.2f);
        setReal ("Polyphony", 7.0f);
    });
    host.join();

    // Both writes were made off the message thread and joined, so no label may have changed yet.
    EXPECT_EQ (display.nameLabel.getText(), ""); // nothing touched a component off the message thread
    EXPECT_FALSE (display.valueLabel.isVisible());

    // One refresh is enough, and it shows Polyphony, the later write: only the latest change is
    // kept, not each one replayed.
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return display.valueLabel.isVisible(); }));
    EXPECT_EQ (display.nameLabel.getText(), param ("Polyphony").getName (50) + ": ");
    EXPECT_EQ (display.valueLabel.getText(), textOf ("Polyphony", 7.0f));
}

TEST_F (ParameterDisplay, AChangeWhoseIdentifierIsNoParameterLeavesTheDisplayAsItIs)
{
    setReal ("Glide", 0.4f);
    const auto name = display.nameLabel.getText();
    const auto value = display.valueLabel.getText();

    // On the message thread and from another thread alike.
    display.parameterChanged ("NoSuchParameter", 0.9f);
    std::thread other ([this] { display.parameterChanged ("AlsoNotAParameter", 0.1f); });
    other.join();
    // Lets any update queued by the two calls run before the checks.
    krvgui::pump (50);

    EXPECT_EQ (display.currentParameter.load(), &param ("Glide"));
    EXPECT_EQ (display.nameLabel.getText(), name);
    EXPECT_EQ (display.valueLabel.getText(), value);

    // With no parameter at all (nothing accepted yet) an update shows nothing and does not crash.
    TestDisplay fresh (state(), {});
    fresh.parameterChanged ("NoSuchParameter", 1.0f);
    fresh.handleAsyncUpdate();
    EXPECT_EQ (fresh.nameLabel.getText(), "");
    EXPECT_FALSE (fresh.valueLabel.isVisible());
}

TEST_F (ParameterDisplay, ChangesWhileIgnoringAreDroppedNotQueued)
{
    setReal ("Glide", 0.4f);
    const auto name = display.nameLabel.getText();
    const auto value = display.valueLabel.getText();

    // Cleared again before the pump, so anything held back for later would show up in the checks.
    display.ignoreChanges = true;
    setReal ("Polyphony", 3.0f);
    std::thread host ([this] { setReal ("OutputGain", 0.1f); });
    host.join();
    display.ignoreChanges = false;
    krvgui::pump (50);

    EXPECT_EQ (display.nameLabel.getText(), name);
    EXPECT_EQ (display.valueLabel.getText(), value);
    EXPECT_EQ (display.currentParameter.load(), &param ("Glide"));
}

TEST_F (ParameterDisplay, TheHoldTimerRunsOnTheClockAndRepeatsUntilStopped)
{
    setReal ("Glide", 0.4f);
    // The first expiry comes at exactly 4000 ms: 3999 ms gives none, one more gives one.
    clock.advance (3999);
    EXPECT_EQ (display.expiries, 0);
    clock.advance (1);
    EXPECT_EQ (display.expiries, 1);
    EXPECT_TRUE (display.isTimerRunning()); // the base keeps firing every 4 s
    clock.advance (4000);
    EXPECT_EQ (display.expiries, 2);

    // A further change restarts the 4 s.
    clock.advance (2000);
    // Written at 6000 ms, this restarts the hold. The next expiry is due at 10000 ms, not 8000:
    // 3000 ms later there is none, 1000 more gives the third.
    setReal ("Glide", 0.5f);
    clock.advance (3000);
    EXPECT_EQ (display.expiries, 2);
    clock.advance (1000);
    EXPECT_EQ (display.expiries, 3);

    display.stopTimer();
    clock.advance (20000);
    EXPECT_EQ (display.expiries, 3);
    // After stopping, nothing is left queued on the clock.
    EXPECT_EQ (clock.getNumPending(), 0);
}

TEST_F (ParameterDisplay, TheTimerPausesWhileTheValueIsTypedAndRestartsWithFourSecondsAfter)
{
    int edits = 0;
    display.valueLabel.onEdit = [&] { ++edits; };
    setReal ("Glide", 0.4f);
    clock.advance (3000);

    // Opened 3000 ms into the hold. The timer stops while the editor is open, so even 10000 ms
    // more fires nothing.
    display.valueLabel.showEditor();
    ASSERT_NE (display.valueLabel.getCurrentTextEditor(), nullptr);
    EXPECT_FALSE (display.isTimerRunning());
    clock.advance (10000);
    EXPECT_EQ (display.expiries, 0);

    display.valueLabel.getCurrentTextEditor()->setText ("0.7", false);
    // Closing with the typed text kept counts as one edit. It restarts a full 4000 ms hold, so the
    // expiry comes exactly 4000 ms later.
    display.valueLabel.hideEditor (false);
    EXPECT_EQ (edits, 1);
    EXPECT_TRUE (display.isTimerRunning());
    EXPECT_EQ (display.getTimerInterval(), 4000);
    clock.advance (4000);
    EXPECT_EQ (display.expiries, 1);
}

TEST_F (ParameterDisplay, SetTextShowsAWholeLineAndHidesTheValue)
{
    setReal ("Glide", 0.4f);
    // The whole line goes into the name label. The value is cleared and hidden, and ignoreChanges
    // is left off.
    display.setText ("Warm Pad");
    EXPECT_EQ (display.displayText, "Warm Pad");
    EXPECT_EQ (display.nameLabel.getText(), "Warm Pad");
    EXPECT_EQ (display.valueLabel.getText(), "");
    EXPECT_FALSE (display.valueLabel.isVisible());
    EXPECT_FALSE (display.ignoreChanges.load());
}

TEST_F (ParameterDisplay, NameTakesSeventyPercentAndBothLabelsHalfTheHeight)
{
    struct Case { int w, h, nameW; };
    // 70% of 300 is 210. 70% of 7 is 4.9, taken as 4, so the value label gets the remaining 3. A
    // zero size gives empty bounds.
    for (const auto& c : { Case { 300, 40, 210 }, Case { 7, 10, 4 }, Case { 0, 0, 0 } })
    {
        display.setSize (c.w, c.h);
        EXPECT_EQ (display.nameLabel.getBounds(), juce::Rectangle<int> (0, 0, c.nameW, c.h)) << c.w;
        EXPECT_EQ (display.valueLabel.getBounds(), juce::Rectangle<int> (c.nameW, 0, c.w - c.nameW, c.h)) << c.w;
        // Half the height is passed through the same font, so at height 0 the font's own lower
        // limit decides the expected value.
        const auto height = display.labelFont.withHeight (0.5f * (float) c.h).getHeight(); // the font's own lower limit at 0
        EXPECT_FLOAT_EQ (display.nameLabel.getFont().getHeight(), height);
        EXPECT_FLOAT_EQ (display.valueLabel.getFont().getHeight(), height);
    }
    // The value label starts editing on a single click, not a double one, and right-aligns its
    // text.
    EXPECT_TRUE (display.valueLabel.isEditableOnSingleClick());
    EXPECT_FALSE (display.valueLabel.isEditableOnDoubleClick());
    EXPECT_EQ (display.valueLabel.getJustificationType().getFlags(), juce::Justification::right);
}

TEST (FunctionTimer, StopsWhenItsFunctionReturnsTrueOrIsMissing)
{
    int calls = 0;
    bool done = false;
    // The function runs on each callback, and returning true stops the timer.
    vantik::Timer timer ([&] { ++calls; return done; });

    timer.startTimer (1000);
    // Called directly, so one tick runs without waiting on the interval.
    timer.timerCallback();
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (timer.isTimerRunning());
    done = true;
    timer.timerCallback();
    EXPECT_EQ (calls, 2);
    EXPECT_FALSE (timer.isTimerRunning());

    // With no function set, a tick stops the timer instead of leaving it running.
    timer.callback = nullptr;
    timer.startTimer (1000);
    timer.timerCallback();
    EXPECT_FALSE (timer.isTimerRunning());
}
