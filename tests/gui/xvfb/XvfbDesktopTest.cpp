// The Xvfb tier: what needs a window on a display (keyboard focus, popup menu windows).
// Run by CTest under xvfb-run (test krv_gui_xvfb); skipped in the offscreen tier.

#include "gui/toolkit/KRV_ImageButton.h"
#include "harness/ControlProbes.h"
#include "harness/XvfbFixture.h"

#include <gtest/gtest.h>

namespace
{
// Counts focusGained calls; wanting keyboard focus lets grabKeyboardFocus land on it.
struct Focusable : juce::Component
{
    Focusable() { setWantsKeyboardFocus (true); }
    void focusGained (FocusChangeType) override { ++gained; }
    int gained = 0;
};
} // namespace

TEST_F (XvfbDesktop, AWindowTakesKeyboardFocusAndAMenuOpensAndIsDismissedFromCode)
{
    juce::Component window;
    Focusable child;
    window.setSize (300, 200);
    window.addAndMakeVisible (child);
    child.setBounds (10, 10, 100, 50);
    // The window goes onto the display, since keyboard focus and popup windows need a real peer.
    showOnDesktop (window);

    child.grabKeyboardFocus();
    // Focus arrives through the message loop, so the test pumps until it does instead of checking
    // at once.
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return child.hasKeyboardFocus (false); }));
    EXPECT_GE (child.gained, 1);

    juce::PopupMenu menu;
    menu.addItem (1, "One");
    menu.addItem (2, "Two");
    int result = -1;
    // result starts at -1, so a later 0 proves the presenter's callback ran.
    vantik::gui::PopupMenuPresenter::present (menu, juce::PopupMenu::Options().withTargetComponent (&child),
                                              [&] (int r) { result = r; });

    // An open menu shows as a desktop window besides the test's own; after dismissal from code the
    // callback gets 0, no item chosen, and the extra window goes.
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return numOtherDesktopWindows (window) > 0; }));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return result == 0; }));
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return numOtherDesktopWindows (window) == 0; }));
}

namespace
{
using XvfbControl = XvfbDesktopWithProcessor;
} // namespace

TEST_F (XvfbControl, ARealClickInLearnModeFocusesTheControlsOverlayAndMakesItTheTarget)
{
    VK_ModdedComponentWrapper knob;
    krvgui::bindKnob (knob, state(), "Glide");
    // The controller manager is set on the slider before the click, so learn mode, switched on
    // through the controller tree, can reach it.
    knob.slider.setMidiCCManager (controllers());
    krvgui::Host window (knob.slider);
    showOnDesktop (window);

    controllers().getControllerTree().setProperty ("learn", true, nullptr);
    // A real click at the knob's centre in learn mode must focus the overlay and make Glide the
    // learnt parameter, leaving its value at 0.
    ASSERT_TRUE (krvgui::RealPointer (window).click (krvgui::knobCentre));

    EXPECT_TRUE (krvgui::pumpUntil ([&] { return knob.slider.overlay.hasKeyboardFocus (false); }));
    EXPECT_EQ (controllers().getControllerTree()["param"].toString(), "Glide");
    EXPECT_TRUE (knob.slider.overlay.isLearnTarget);
    EXPECT_EQ (norm ("Glide"), 0.0f);
}

TEST_F (XvfbControl, AControlsPopupMenuOpensOnTheDesktopAndIsDismissedFromCode)
{
    VK_ModdedComponentWrapper knob;
    krvgui::bindKnob (knob, state(), "Glide");
    krvgui::Host window (knob.slider);
    showOnDesktop (window);

    juce::PopupMenu menu;
    menu.addItem ("Remove Macro", [] {});
    menu.addItem ("Learn Controller", [] {});
    int result = -1;
    vantik::gui::PopupMenuPresenter::present (menu, juce::PopupMenu::Options().withTargetComponent (&knob.slider),
                                              [&] (int r) { result = r; });

    ASSERT_TRUE (krvgui::pumpUntil ([&] { return numOtherDesktopWindows (window) > 0; }));
    // Dismissing from code selects neither item, so the callback again gets 0.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return result == 0; }));
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return numOtherDesktopWindows (window) == 0; }));
}

TEST_F (XvfbDesktop, ABlankImageButtonTintsUnderTheMouseAndTintsAgainWhilePressed)
{
    KRV_ImageButton button ({}, {});
    // A blank button with empty images draws nothing at its centre (30, 15) until the mouse is
    // over it.
    button.isBlank = true;
    krvgui::Host window (button, { 0, 0, 60, 30 });
    showOnDesktop (window);
    krvgui::RealPointer pointer (window);
    auto alphaAtCentre = [&] { return krvgui::render (button).getPixelAt (30, 15).getAlpha(); };

    EXPECT_EQ (alphaAtCentre(), 0);
    ASSERT_TRUE (pointer.moveTo ({ 30.0f, 15.0f }));
    // pumpUntilHandled waits until the move is processed and the button reports mouse-over; the
    // tint then sits near 0x1a, within 2.
    ASSERT_TRUE (krvgui::pumpUntilHandled (window, [&] { return button.isMouseOver(); }));
    EXPECT_NEAR (alphaAtCentre(), 0x1a, 2);

    ASSERT_TRUE (pointer.press());
    EXPECT_TRUE (button.isMouseButtonDown());
    // Pressing must raise the tint more than 15 above the hover level, past 0x29.
    EXPECT_GT (alphaAtCentre(), 0x1a + 15);
    EXPECT_TRUE (pointer.release());
}

TEST_F (XvfbControl, AModifierChangeOverAKnobShowsItsMacrosCoronasAndReleasingItOverAPlainKnobHidesThem)
{
    juce::ValueTree gui ("MacroGUIState"); // outlives the knobs that listen to it
    VK_ModdedComponentWrapper assigned, plain;
    krvgui::bindKnob (assigned, state(), "Glide");
    krvgui::bindKnob (plain, state(), "OutputGain");
    for (auto* w : { &assigned, &plain })
    {
        w->slider.setMacroGUIState (&gui);
        // Each knob gets the right mouse button as its macro-adjust modifier, so holding it later
        // leaves the coronas as they are.
        vantik::gui::Slider::setModifier (vantik::gui::Slider::rightMouseButton, w->slider.isMacroAdjustModifierDown);
    }
    juce::Component source;
    // Only the first knob receives the dropped "macro3" description; the second stays without
    // macros.
    assigned.slider.itemDropped ({ "macro3", &source, {} });

    juce::Component window;
    window.setSize (300, 140);
    window.addAndMakeVisible (assigned.slider);
    window.addAndMakeVisible (plain.slider);
    assigned.slider.setBounds (0, 0, 140, 140);
    plain.slider.setBounds (150, 0, 140, 140);
    showOnDesktop (window);

    krvgui::RealPointer pointer (window);
    // pointAt moves the real pointer to (70, 70), the knob's centre, and waits until the knob
    // itself reports mouse-over; it fails if either step fails.
    auto pointAt = [&] (juce::Component& c) {
        return pointer.moveTo (window.getLocalPoint (&c, juce::Point<float> (70, 70)))
               && krvgui::pumpUntilHandled (window, [&] { return c.isMouseOver (false); });
    };

    ASSERT_TRUE (pointAt (assigned.slider));
    // An empty modifier set over the knob with macros sets coronasAreVisible to 3.
    assigned.slider.modifierKeysChanged ({});
    EXPECT_EQ ((int) gui["coronasAreVisible"], 3);

    ASSERT_TRUE (pointAt (plain.slider));
    plain.slider.modifierKeysChanged (juce::ModifierKeys::rightButtonModifier); // held: nothing changes
    EXPECT_EQ ((int) gui["coronasAreVisible"], 3);
    plain.slider.modifierKeysChanged ({}); // released over a knob without macros: hidden
    EXPECT_EQ ((int) gui["coronasAreVisible"], 0);
}
