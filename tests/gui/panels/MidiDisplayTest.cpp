// The MIDI destination display on its own: click steps by half, the menu gesture, the chevrons.

#include "gui/panels/MidiDisplayWrapper.h"
#include "harness/ControlProbes.h"

#include <gtest/gtest.h>

namespace
{
// These tests use the display alone, with no processor. `menus` records any menu it opens.
struct MidiDisplay : ::testing::Test
{
    krvgui::MenuRecorder menus;

    // Gives the display the range its parameter would have: steps of 1 from 0 to 8 for velocity's
    // nine destinations, or 0 to 9 for aftertouch's ten. It also sets the 84 by 67 size the click
    // positions assume.
    static void setUp (KRV_MidiDisplay& d)
    {
        const auto last = d.isAftertouch ? 9.0 : 8.0;
        d.setRange (0.0, last, 1.0);
        d.setSize (84, 67);
    }
};

TEST_F (MidiDisplay, AClickInTheUpperHalfStepsBackAndInTheLowerHalfForwardStoppingAtTheEnds)
{
    struct Case { bool aftertouch; double start; bool upper; double expected; };
    // Each case gives the side, the start value, whether the click is in the upper half and the
    // value expected after it.
    const Case cases[] = {
        { false, 3.0, true, 2.0 }, { false, 3.0, false, 4.0 },
        { false, 0.0, true, 0.0 }, { false, 8.0, false, 8.0 }, // velocity "GAIN" and "M4"
        { true, 9.0, false, 9.0 }, { true, 0.0, true, 0.0 },   // aftertouch "M4" and "GAIN"
        { true, 8.0, false, 9.0 },
    };

    for (const auto& c : cases)
    {
        MidiDisplayWrapper w (c.aftertouch);
        setUp (w.display);
        w.display.setValue (c.start, juce::dontSendNotification);

        krvgui::Host host (w.display, { 0, 0, 84, 67 });
        // The display is 67 high, so y = 10 falls in the upper half and y = 57 in the lower.
        krvgui::Mouse (host).click ({ 40.0f, c.upper ? 10.0f : 57.0f });
        EXPECT_EQ (w.display.getValue(), c.expected) << c.aftertouch << " " << c.start << " " << c.upper;
    }
    // A plain click in either half only steps; it never opens a menu.
    EXPECT_EQ (menus.getNumShown(), 0);
}

TEST_F (MidiDisplay, TheMenuGestureOpensAllDestinationsAndDoesNotStep)
{
    // Two gestures both open the menu: the right button alone, and the left button with command.
    for (auto mods : { juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                       juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier) })
    {
        MidiDisplayWrapper w (false);
        setUp (w.display);
        w.display.setValue (5.0, juce::dontSendNotification);
        krvgui::Host host (w.display, { 0, 0, 84, 67 });

        const auto before = menus.getNumShown();
        // This is a lower-half click, which as a plain click would step 5 to 6. The value staying
        // at 5 shows the menu gesture replaces the step.
        krvgui::Mouse (host).click ({ 40.0f, 57.0f }, mods);
        ASSERT_EQ (menus.getNumShown(), before + 1);
        EXPECT_EQ (w.display.getValue(), 5.0);
        EXPECT_EQ (menus.itemTexts(), juce::StringArray ({ "GAIN", "VCF", "CONT", "EMPH", "FB", "M1", "M2", "M3", "M4" }));

        // EMPH is the fourth item, so choosing it sets the value to index 3.
        ASSERT_TRUE (menus.choose ("EMPH"));
        EXPECT_EQ (w.display.getValue(), 3.0);
    }

    MidiDisplayWrapper at (true);
    setUp (at.display);
    krvgui::Host host (at.display, { 0, 0, 84, 67 });
    krvgui::Mouse (host).click ({ 40.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier);
    // The aftertouch list has no CONT but adds MOD and LFO, so it holds ten items against
    // velocity's nine.
    EXPECT_EQ (menus.itemTexts(), juce::StringArray ({ "GAIN", "VCF", "EMPH", "FB", "MOD", "LFO", "M1", "M2", "M3", "M4" }));
    menus.dismiss();
    // The display started at 0 and was never stepped.
    EXPECT_EQ (at.display.getValue(), 0.0) << "dismissing chooses nothing";
}

TEST_F (MidiDisplay, ShowsItsDestinationsNameWithAChevronOnlyTowardsNeighboursThatExist)
{
    MidiDisplayWrapper w (true);
    setUp (w.display);

    const auto up = juce::Rectangle<int> (64, 4, 14, 12);    // around (0.85 w, 0.15 h)
    const auto down = juce::Rectangle<int> (64, 51, 14, 12); // around (0.85 w, 0.85 h)
    auto lit = [] (juce::Colour c) { return c.getAlpha() > 64; };

    struct Case { double value; const char* name; bool upChevron, downChevron; };
    // Value 4 is MOD in the aftertouch list. The first entry has no up chevron and the last has no
    // down chevron.
    const Case cases[] = { { 0.0, "GAIN", false, true }, { 4.0, "MOD", true, true }, { 9.0, "M4", true, false } };

    for (const auto& c : cases)
    {
        w.display.setValue (c.value, juce::dontSendNotification);
        const auto image = krvgui::render (w.display);
        EXPECT_EQ (w.display.valueText, c.name);
        EXPECT_EQ (krvgui::countPixels (image, up, lit) > 0, c.upChevron) << c.value;
        EXPECT_EQ (krvgui::countPixels (image, down, lit) > 0, c.downChevron) << c.value;
    }
}
} // namespace
