// The front panel's MIDI-learn controls on the real processor's controller manager: the learn
// button, its agreement with the Command + C command, the clear confirmation and the layout.

#include "gui/shell/KRV_EditorCommands.h"
#include "gui/shell/KRV_MidiLearn_Controls.h"

#include "VK_Shared_Lib/parameters/VK_StateNodes.h"
#include "harness/EditorProcessorFixture.h"
#include "synth/ParameterIDs.h"

#include <gtest/gtest.h>

namespace SN = Constants::StateNodes;

namespace
{
using namespace krvgui;

// Builds the learn controls on their own inside a plain host component. The controls take their
// native bounds, so native rectangles are also host coordinates.
struct LearnFixture : EditorProcessorFixture
{
    // The height of 1500 reaches past the clear label's bottom edge at 1366.
    LearnFixture() { host.setSize (2670, 1500); }

    // Each call replaces any earlier controls. The fixture's undo manager makes each press
    // undoable, and the alert manager shows the clear confirmation.
    KRV_MidiLearn_Controls& build()
    {
        controls = std::make_unique<KRV_MidiLearn_Controls> (processor->getMidiCCManager(), &undo(), alerts);
        host.addAndMakeVisible (*controls);
        controls->setBounds (KRV_MidiLearn_Controls::nativeBounds);
        return *controls;
    }

    juce::ValueTree& midiCC() { return processor->getMidiCCManager().getControllerTree(); }
    bool learning() { return midiCC()[SN::MidiLearn]; }

    /** What the user sees: learn lit, clear button and label shown. */
    void expectShows (bool on, const char* when)
    {
        EXPECT_EQ (controls->learnButton.getToggleState(), on) << when;
        EXPECT_EQ (controls->clearButton.isVisible(), on) << when;
        EXPECT_EQ (controls->clearLabel.isVisible(), on) << when;
        EXPECT_TRUE (controls->learnButton.isVisible()) << when;
    }

    static juce::Point<float> centreOf (juce::Rectangle<int> native) { return native.getCentre().toFloat(); }
    // Native rectangles of the two buttons, in host coordinates.
    static inline const juce::Rectangle<int> learnRect { 1785, 1233, 39, 23 }, clearRect { 1785, 1308, 39, 23 };

    /** (controller, parameter) of every mapping, in tree order. */
    std::vector<std::pair<int, juce::String>> mappings()
    {
        std::vector<std::pair<int, juce::String>> result;
        // Only children of the mapping type are read, so other children of the controller tree are
        // skipped.
        for (const auto& m : midiCC())
            if (m.hasType (vantik::MidiCCManager::mappingType))
                result.emplace_back ((int) m[SN::MidiCCNumber], m[SN::ParameterID].toString());
        return result;
    }

    // Returns the most recently shown alert, or nullptr when none is open.
    VKJuce_UPB_Alert* openAlert() { return alerts.alerts.empty() ? nullptr : alerts.alerts.back().get(); }

    // Members are destroyed in reverse order: the alerts first, then the controls, then the host.
    juce::Component host;
    std::unique_ptr<KRV_MidiLearn_Controls> controls; // after the alerts go: their look-and-feel is here
    VKJuce_UPB_AlertManager alerts { &host };
};
} // namespace

TEST_F (LearnFixture, TheLearnButtonTogglesLearnAsOneUndoStepPerPress)
{
    build();
    Mouse mouse (host);
    ASSERT_FALSE (learning());
    expectShows (false, "built");

    mouse.click (centreOf (learnRect));
    EXPECT_TRUE (learning());
    EXPECT_TRUE (processor->getMidiCCManager().learnActive.load());
    expectShows (true, "first press");

    mouse.click (centreOf (learnRect));
    EXPECT_FALSE (learning());
    expectShows (false, "second press");

    // Each undo restores exactly one press, so each press is its own transaction.
    ASSERT_TRUE (undo().undo());
    EXPECT_TRUE (learning());
    expectShows (true, "one undo");
    ASSERT_TRUE (undo().undo());
    EXPECT_FALSE (learning());
    expectShows (false, "two undos");
}

TEST_F (LearnFixture, ControlsBuiltWhileLearningShowItAtOnce)
{
    // A null undo manager means this starting state is not recorded for undo.
    midiCC().setProperty (SN::MidiLearn, true, nullptr);
    build();
    expectShows (true, "built while learning");

    Mouse (host).click (centreOf (learnRect));
    EXPECT_FALSE (learning());
    expectShows (false, "after a press");
}

TEST_F (LearnFixture, TheCommandAndTheButtonSwitchTheSameLearning)
{
    build();
    KRV_EditorCommands commands { processor->getSharedSettingsTree(), processor->getMidiCCManager() };

    // Running the command alone must light the button. That shows the controls follow the
    // controller tree, not just their own clicks.
    commands.perform (juce::ApplicationCommandTarget::InvocationInfo (KRV_EditorCommands::toggleMidiLearn));
    expectShows (true, "after the command");

    Mouse (host).click (centreOf (learnRect));
    EXPECT_FALSE (learning());
    expectShows (false, "after the button");
}

TEST_F (LearnFixture, ClearingAsksFirstAndYesLeavesOnlyTheModWheel)
{
    auto& manager = processor->getMidiCCManager();
    for (auto [cc, id] : { std::pair { 74, ParameterIDs::FilterFrequency }, std::pair { 71, ParameterIDs::FilterEmphasis } })
    {
        manager.setFocussedParam (id);
        manager.createMapping (cc);
    }
    const auto before = mappings();
    // There are the two new mappings plus at least one already present; clearing is expected to
    // leave CC 1 on the mod wheel.
    ASSERT_GE (before.size(), 3u);

    build();
    Mouse mouse (host);
    mouse.click (centreOf (learnRect));
    ASSERT_TRUE (controls->clearButton.isVisible());

    struct Case { int button; bool clears; };
    // Cancel runs first, so the mappings are still all in place when Yes is tested.
    for (const auto c : { Case { 1, false }, Case { 0, true } })
    {
        mouse.click (centreOf (clearRect));
        auto* alert = openAlert();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->titleText, "Clear MIDI CC Mappings");
        EXPECT_TRUE (alert->messageText.startsWith ("Pressing Yes will reset every current CC assignment"));
        EXPECT_EQ (alert->button1.getButtonText(), "Yes");
        EXPECT_EQ (alert->button2.getButtonText(), "Cancel");
        EXPECT_FALSE (alert->button3.isVisible());
        // The click waits until the alert is modal.
        ASSERT_TRUE (pumpUntil ([&] { return alert->isCurrentlyModal(); }));

        (c.button == 0 ? alert->button1 : alert->button2).triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return alerts.alerts.empty(); }));

        if (c.clears)
            EXPECT_EQ (mappings(), (std::vector<std::pair<int, juce::String>> { { 1, ParameterIDs::ModWheel } }));
        else
            EXPECT_EQ (mappings(), before);

        // Learning goes on either way.
        EXPECT_TRUE (learning());
        expectShows (true, c.clears ? "after Yes" : "after Cancel");
    }
}

TEST_F (LearnFixture, ButtonsSitAtTheirNativePlacesAndGapsPassClicksOn)
{
    // A component under the controls (as the macro panel lies under the clear label's area).
    struct Under : juce::Component
    {
        void mouseDown (const juce::MouseEvent&) override { ++presses; }
        int presses = 0;
    } under;
    host.addAndMakeVisible (under);
    // The host adds this component before build, so the controls sit above it and cover the same
    // area.
    under.setBounds (host.getLocalBounds());
    build();
    // Learning is turned on so that the clear button and label are shown while their bounds are
    // checked.
    midiCC().setProperty (SN::MidiLearn, true, nullptr);

    auto onHost = [&] (juce::Component& c) { return host.getLocalArea (&c, c.getLocalBounds()); };
    EXPECT_EQ (onHost (controls->learnButton), learnRect);
    EXPECT_EQ (onHost (controls->clearButton), clearRect);
    EXPECT_EQ (onHost (controls->clearLabel), (juce::Rectangle<int> { 1777, 1333, 55, 33 }));

    Mouse mouse (host);
    // y 1280 falls between the learn button's bottom (1256) and the clear button's top (1308), but
    // inside the controls' bounds. The click must still reach the component underneath.
    EXPECT_EQ (mouse.click ({ 1780.0f, 1280.0f }), &under); // between the learn and the clear button
    EXPECT_EQ (under.presses, 1);
    EXPECT_EQ (mouse.click (centreOf (learnRect)), &controls->learnButton);
}
