// The browser's bottom bar: which controls each mode shows, the layout, the audition-note slider's
// names and resets, and the "Save" button's quick-save mode.

#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_BottomBar.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_LookAndFeel.h"
#include "harness/GuiHarness.h"

#include <gtest/gtest.h>

namespace
{
// Builds a mouse event at the centre of `c`, with `c` as both event and originating component and
// the current time for both timestamps, so handlers can be called directly without a window or
// desktop.
juce::MouseEvent eventOn (juce::Component& c, juce::ModifierKeys mods, int clicks = 1)
{
    const juce::Point<float> p (c.getWidth() * 0.5f, c.getHeight() * 0.5f);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), clicks, false);
}

// Lists visible children in child order, naming the note slider "note" and every other child by
// its button text, so every other child must be a button.
juce::StringArray visibleControls (VKJuce_UPB_BottomBar& bar)
{
    juce::StringArray names;
    for (auto* c : bar.getChildren())
        if (c->isVisible())
            names.add (c == &bar.noteSlider ? juce::String ("note") : dynamic_cast<juce::Button*> (c)->getButtonText());
    return names;
}
} // namespace

TEST (VKJuce_UPB_BottomBar, EachModeShowsItsControlsAndCloseKeepsItsVisibility)
{
    VKJuce_UPB_BottomBar bar;
    // The bar always holds its ten controls as children; the modes only show or hide them.
    EXPECT_EQ (bar.getNumChildComponents(), 10);

    struct Case { void (VKJuce_UPB_BottomBar::*mode)(); juce::StringArray shown; };
    // The save mode runs twice, the second time after the add-collection mode, to show it restores
    // its own set whatever mode came before.
    const Case cases[] = {
        { &VKJuce_UPB_BottomBar::showLoadMenuBar, { "Prev", "Next", "Init Patch", "Close", "Random", "Audition", "note", "Prog Change" } },
        { &VKJuce_UPB_BottomBar::showSaveMenuBar, { "Prev", "Next", "Init Patch", "Close", "Save", "Clear Boxes" } },
        { &VKJuce_UPB_BottomBar::showAddColMenuBar, { "Close" } },
        { &VKJuce_UPB_BottomBar::showSaveMenuBar, { "Prev", "Next", "Init Patch", "Close", "Save", "Clear Boxes" } },
    };
    for (const auto& c : cases)
    {
        (bar.*c.mode)();
        // `visibleControls` keeps child order, so this also checks the order in which the bar adds
        // its children.
        EXPECT_EQ (visibleControls (bar), c.shown);
    }

    // "Close" is never shown or hidden by a mode.
    bar.closeButton.setVisible (false);
    bar.showLoadMenuBar();
    EXPECT_FALSE (bar.closeButton.isVisible());
}

TEST (VKJuce_UPB_BottomBar, ControlsSitInTheirShareOfTheBar)
{
    VKJuce_UPB_BottomBar bar;
    // At 2000 by 80, every control is 40 high at y 20, the middle half of the bar.
    bar.setSize (2000, 80);
    struct Case { juce::Component* c; int x, w; };
    // Worked: init starts at 2.5 % (50) and is 7.5 % wide (150); prev is 3.75 % wide (75). Random
    // and Clear Boxes share 1600, and Prog Change and Save share 1800, because each pair is shown
    // in different modes.
    for (auto c : { Case { &bar.initButton, 50, 150 }, Case { &bar.prevButton, 200, 75 }, Case { &bar.nextButton, 275, 75 },
                    Case { &bar.closeButton, 925, 150 }, Case { &bar.auditionButton, 1300, 150 },
                    Case { &bar.noteSlider, 1450, 100 }, Case { &bar.randomButton, 1600, 150 },
                    Case { &bar.clearBoxesButton, 1600, 150 }, Case { &bar.progChangeButton, 1800, 150 },
                    Case { &bar.saveButton, 1800, 150 } })
        EXPECT_EQ (c.c->getBounds(), juce::Rectangle<int> (c.x, 20, c.w, 40)) << c.c->getName();
}

TEST (MidiNoteSlider, NamesNotesFromC1ToC7AndReturnsToC3)
{
    MidiNoteSlider slider;
    struct Case { double value; const char* name; };
    // 36 is C1, 60 C3 and 108 C7. Black keys are named with flats except C# (37, 63 Eb3, 68 Ab3,
    // 70 Bb3), and values outside the range, even ±1e300, name the nearest end.
    for (auto c : { Case { 36, "C1" }, Case { 37, "C#1" }, Case { 48, "C2" }, Case { 60, "C3" }, Case { 63, "Eb3" },
                    Case { 68, "Ab3" }, Case { 70, "Bb3" }, Case { 71, "B3" }, Case { 108, "C7" }, Case { 20, "C1" },
                    Case { 200, "C7" }, Case { 1e300, "C7" }, Case { -1e300, "C1" } })
        EXPECT_EQ (slider.getTextFromValue (c.value), c.name) << c.value;

    // Setting the value clamps it into 36 to 108, for values below or above the range alike.
    for (double v : { 0.0, 35.0, 109.0, 1000.0 })
    {
        slider.setValue (v, juce::dontSendNotification);
        EXPECT_GE (slider.getValue(), 36.0);
        EXPECT_LE (slider.getValue(), 108.0);
    }

    // Command-click and double-click both return to 60, with an asynchronous notification.
    slider.setSize (100, 40);
    int changes = 0;
    slider.onValueChange = [&] { ++changes; };
    slider.setValue (80, juce::dontSendNotification);
    // A command-click resets the value to 60 at once, but the change notification arrives only on
    // a later loop turn, hence the pump.
    slider.mouseDown (eventOn (slider, juce::ModifierKeys::commandModifier | juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (slider.getValue(), 60.0);
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return changes == 1; }));

    slider.setValue (90, juce::dontSendNotification);
    // A double click resets the value the same way and sends a second notification, bringing the
    // count to 2.
    slider.mouseDoubleClick (eventOn (slider, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (slider.getValue(), 60.0);
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return changes == 2; }));
}

TEST (MidiNoteSlider, IsDrawnByTheBrowserLookAndFeel)
{
    VKJuce_UPB_LookAndFeel lnf;
    MidiNoteSlider slider;
    slider.setLookAndFeel (&lnf);
    slider.setSize (100, 40);
    const auto image = krvgui::render (slider);
    // The frame shows on row 4 within a tolerance of 40, while row 0 above it stays transparent.
    EXPECT_TRUE (krvgui::near (image.getPixelAt (50, 4), juce::Colour (0xfffe5000), 40)) << "the accent frame";
    EXPECT_EQ (image.getPixelAt (50, 0).getAlpha(), 0);
    slider.setLookAndFeel (nullptr);
}

TEST (AltButton, CommandWhileMovingOverSaveOffersAQuickSaveUntilTheMouseLeaves)
{
    AltButton save ("Save");
    save.setSize (100, 30);
    struct Step { bool move; juce::ModifierKeys mods; const char* text; bool quick; };
    const Step steps[] = {
        { true, {}, "Save", false },
        { true, juce::ModifierKeys::commandModifier, "Quick Save", true },
        { true, juce::ModifierKeys::commandModifier, "Quick Save", true },
        { true, {}, "Save", false },
        { true, juce::ModifierKeys::commandModifier, "Quick Save", true },
        { false, juce::ModifierKeys::commandModifier, "Save", false }, // leaving always restores
    };
    for (const auto& s : steps)
    {
        // Each step calls the handler directly: a move reads the command key each time, and
        // leaving restores "Save" even with command still down.
        if (s.move)
            save.mouseMove (eventOn (save, s.mods));
        else
            save.mouseExit (eventOn (save, s.mods));
        EXPECT_EQ (save.getButtonText(), s.text);
        EXPECT_EQ (save.quickSave, s.quick);
    }
    // None of the direct handler calls leaves the button in the over or down state.
    EXPECT_EQ (save.getState(), juce::Button::buttonNormal);
}
