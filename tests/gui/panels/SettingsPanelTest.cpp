// The settings panel: its controls and places, the keyboard-mode and pan-mode radio groups,
// "LegatoPortaLock" following the keyboard mode, and the unison line.

#include "PanelWalker.h"
#include "gui/panels/KRV_Settings_Panel.h"
#include "harness/DiagnosticImages.h"

#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

#include <gtest/gtest.h>

namespace
{
// Tests KRV_Settings_Panel through the shared panel fixture. makeSettings builds the panel from
// the fixture's context, and the registration lists the parameter IDs the panel binds. Settings
// adds helpers that read LegatoPortaLock from the processor tree, read a switch group's toggle
// states and set a parameter from its real value as a host would. The tests cover the controls'
// names, bounds and looks. They also cover keyboard-mode clicks, host changes and undo against the
// switch group and the lock, the pan-mode pictures and the unison line, and which knob presses
// select a parameter in the XMod editor.
std::unique_ptr<KRV_Settings_Panel> makeSettings (krvgui::PanelContext& c)
{
    return std::make_unique<KRV_Settings_Panel> (c.state, c.xmod, c.editor, c.processorData);
}

// Registers the factory under "Settings" for the panel walker, together with the six parameter IDs
// its controls carry.
const krvgui::PanelRegistration settings { { "Settings", makeSettings,
                                             { "UnisonState", "DetuneSpread", "PanSpread", "Polyphony", "PolyState", "PanMode" } } };

struct Settings : krvgui::PanelFixture
{
    KRV_Settings_Panel& make() { return add<KRV_Settings_Panel> (makeSettings); }
    juce::ValueTree& processorData() { return processor->getProcessorTree(); }
    // The lock is a property of the processor tree, not a parameter, and a missing property reads
    // as false.
    bool legatoLock() { return (bool) processorData()[Constants::StateNodes::LegatoPortaLock]; }

    /** Which switches of the group are on. */
    template <size_t N>
    std::vector<bool> shown (GroupSwitchWrapper (&group)[N])
    {
        // Taking the array by reference lets N be deduced. The result lists toggle states in group
        // order, for example { false, false, true } when the third switch is on.
        std::vector<bool> on;
        for (auto& s : group)
            on.push_back (s.button.getToggleState());
        return on;
    }

    void setFromHost (const juce::String& id, float real)
    {
        // Converts the real value to the 0 to 1 range before notifying, so setFromHost
        // ("PolyState", 2.0f) selects the third mode.
        auto& p = param (id);
        p.setValueNotifyingHost (p.convertTo0to1 (real));
    }
};

// Native editor rectangles of the three keyboard-mode switches, indexed by mode. Mode 0 shares
// mode 2's x and sits 67 pixels below it.
const juce::Rectangle<int> modeAreas[] { { 2473, 1485, 40, 40 }, { 2551, 1418, 40, 40 }, { 2473, 1418, 40, 40 } };
} // namespace

TEST_F (Settings, EveryControlSitsOnItsParameterAndItsPlace)
{
    auto& panel = make();

    expectNamedAndPlaced ({
        { panel.unisonState.button, "UnisonState", { 2551, 1485, 40, 40 } },
        { panel.detuneSpread.slider, "DetuneSpread", { 2458, 1539, 140, 140 } },
        { panel.panSpread.slider, "PanSpread", { 2294, 1542, 140, 140 } },
        { panel.polyphony.display, "Polyphony", { 2338, 1427, 51, 51 } },
        { panel.keyboardModeSwitches[0].button, "PolyState", modeAreas[0] },
        { panel.keyboardModeSwitches[1].button, "PolyState", modeAreas[1] },
        { panel.keyboardModeSwitches[2].button, "PolyState", modeAreas[2] },
        { panel.panModeSwitches[0].button, "PanMode", { 2292, 1530, 52, 49 } },
        { panel.panModeSwitches[1].button, "PanMode", { 2384, 1530, 52, 49 } },
    });
    // A switch's group index equals its position, which is also the PolyState value a click on it
    // sets.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (panel.keyboardModeSwitches[i].groupIndex, i);
    EXPECT_EQ (&panel.detuneSpread.slider.getLookAndFeel(), &panel.smallKnobLookAndFeel);
    EXPECT_EQ (&panel.panSpread.slider.getLookAndFeel(), &panel.smallKnobLookAndFeel);
    EXPECT_EQ (&panel.panModeSwitches[0].button.getLookAndFeel(), &panel.centredPanLook);
    EXPECT_EQ (&panel.panModeSwitches[1].button.getLookAndFeel(), &panel.randomPanLook);
    EXPECT_TRUE (panel.panModeSwitches[0].button.hasTwoImages && panel.panModeSwitches[1].button.hasTwoImages);
    EXPECT_EQ (panel.connectionLine.getBounds(), juce::Rectangle<int>()) << "the line has no place yet";
}

TEST_F (Settings, TheKeyboardModeGroupShowsOneModeAndPublishesTheLegatoLock)
{
    // Mode 2 is set and the lock is cleared before the panel exists, so a lock that is on right
    // after make() was published by construction.
    setFromHost ("PolyState", 2.0f);
    processorData().setProperty (Constants::StateNodes::LegatoPortaLock, false, nullptr);

    // Published at construction already.
    auto& panel = make();
    EXPECT_TRUE (legatoLock());
    EXPECT_EQ (shown (panel.keyboardModeSwitches), (std::vector<bool> { false, false, true }));

    // Clicks: the mode of the switch, the lock on in every mode but 0; the chosen switch stays on when clicked again.
    krvgui::Mouse mouse (editor);
    struct Click { int index; bool lock; };
    // Switch 1 is clicked twice to show that clicking the on switch keeps it on. Ending on 0 shows
    // that the lock turns off again.
    for (auto c : { Click { 0, false }, Click { 1, true }, Click { 1, true }, Click { 2, true }, Click { 0, false } })
    {
        mouse.click (modeAreas[c.index].getCentre().toFloat());
        EXPECT_EQ (real ("PolyState"), (float) c.index);
        std::vector<bool> expected (3, false);
        expected[(size_t) c.index] = true;
        EXPECT_EQ (shown (panel.keyboardModeSwitches), expected) << c.index;
        EXPECT_EQ (legatoLock(), c.lock) << c.index;
    }

    // A change from the host: exactly one switch on.
    setFromHost ("PolyState", 1.0f);
    // A host change reaches the panel asynchronously, so the message loop is pumped until both the
    // group and the lock match.
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return shown (panel.keyboardModeSwitches) == std::vector<bool> { false, true, false } && legatoLock(); }));

    // Undo of a mode click moves the group back; the lock follows and is never an undo step itself.
    auto stored = [&] { return (float) state().state.getChildWithProperty ("id", "PolyState")["value"]; };
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return stored() == 1.0f; }));
    // History is cleared only after the host change is stored, so the single undo below can only
    // undo the mode click.
    undo().clearUndoHistory();
    mouse.click (modeAreas[0].getCentre().toFloat());
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return stored() == 0.0f; }));
    EXPECT_FALSE (legatoLock());
    undo().undo();
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return real ("PolyState") == 1.0f && legatoLock()
                                                 && shown (panel.keyboardModeSwitches) == std::vector<bool> { false, true, false }; }));
    // No step is left after one undo, so the click made exactly one step and setting the lock
    // added none.
    EXPECT_FALSE (undo().canUndo()) << "the lock added no step";
}

TEST_F (Settings, PanModeSwitchesDrawTheirOwnPicturesAndTheUnisonLineFollowsUnison)
{
    auto& panel = make();

    // The pan-mode looks draw their own pictures: with artwork, each switch shows its mode's on or off picture.
    std::map<juce::String, juce::Image> art;
    // Each picture name maps to its own solid frame colour, so the colour at a switch's centre
    // tells which picture its look drew.
    art["Pan Spread/Center_On.png"] = krvgui::solid (krvgui::frameColour (1));
    art["Pan Spread/Center_Off.png"] = krvgui::solid (krvgui::frameColour (2));
    art["Pan Spread/Random_On.png"] = krvgui::solid (krvgui::frameColour (3));
    art["Pan Spread/Random_Off.png"] = krvgui::solid (krvgui::frameColour (4));
    // The loader returns art[n]; a name missing from the map inserts and returns a default, empty
    // image.
    PanModeToggleButtonLookAndFeel centred (PanModeToggleButtonLookAndFeel::centred, [&] (const juce::String& n) { return art[n]; });
    PanModeToggleButtonLookAndFeel random (PanModeToggleButtonLookAndFeel::random, [&] (const juce::String& n) { return art[n]; });
    panel.panModeSwitches[0].button.setLookAndFeel (&centred);
    panel.panModeSwitches[1].button.setLookAndFeel (&random);

    setFromHost ("PanMode", 1.0f);
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return panel.panModeSwitches[1].button.getToggleState() && ! panel.panModeSwitches[0].button.getToggleState(); }));
    auto frameShown = [] (juce::Component& c) { auto image = krvgui::render (c); return krvgui::frameOf (image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2)); };
    // With PanMode 1 the centred switch is off and shows Center_Off (frame 2), while the random
    // switch is on and shows Random_On (frame 3).
    EXPECT_EQ (frameShown (panel.panModeSwitches[0].button), 2);
    EXPECT_EQ (frameShown (panel.panModeSwitches[1].button), 3);
    // The looks are locals, so the buttons drop them here, before the looks are destroyed at the
    // end of the test.
    panel.panModeSwitches[0].button.setLookAndFeel (nullptr);
    panel.panModeSwitches[1].button.setLookAndFeel (nullptr);

    // Going from 1 to 0 and back to 1 checks that the line both hides and reappears; it is visible
    // exactly when UnisonState is nonzero.
    for (float unison : { 1.0f, 0.0f, 1.0f })
    {
        setFromHost ("UnisonState", unison);
        EXPECT_TRUE (krvgui::pumpUntil ([&] { return panel.connectionLine.isVisible() == (unison != 0.0f); })) << unison;
    }
}

TEST_F (Settings, TheDetuneKnobSelectsItsParameterInTheXModEditorAndThePanSpreadKnobDoesNot)
{
    make();
    krvgui::Mouse mouse (editor);

    struct Case { juce::Rectangle<int> native; const char* id; const char* selected; };
    // Both cases expect DetuneSpread to be selected. The PanSpread click must leave the selection
    // made by the first click, so the order of the cases matters.
    for (auto c : { Case { { 2458, 1539, 140, 140 }, "DetuneSpread", "DetuneSpread" }, Case { { 2294, 1542, 140, 140 }, "PanSpread", "DetuneSpread" } })
    {
        // click returns the component that was hit, and that component's name must be the
        // control's parameter ID.
        EXPECT_EQ (mouse.click (c.native.getCentre().toFloat())->getName(), juce::String (c.id));
        EXPECT_EQ (xmod->getSelectedParamID(), juce::String (c.selected)) << c.id;
    }
}
