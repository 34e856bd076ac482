// The maker's widgets: display, film strip, image switch and buttons, image keyboard.

#include "VK_Shared_Lib/gui/VK_Display.h"
#include "VK_Shared_Lib/gui/VK_FilmStripImage.h"
#include "VK_Shared_Lib/gui/VK_ImageSwitch.h"
#include "VK_Shared_Lib/gui/VK_Image_Keyboard.h"
#include "gui/toolkit/KRV_ImageButton.h"
#include "harness/ControlProbes.h"
#include "harness/DiagnosticImages.h"

#include <gtest/gtest.h>

namespace
{
/** Counts the framework's drag notifications and the value changes made inside them. */
struct DragCounter : juce::Slider::Listener
{
    // A change counts as inside when at least one drag is open, so a nonzero changesOutside means
    // a change was made outside any drag bracket.
    void sliderValueChanged (juce::Slider*) override { ++(open > 0 ? changesInside : changesOutside); }
    // open tracks the nesting depth of the framework's drag notifications.
    void sliderDragStarted (juce::Slider*) override { ++starts; ++open; }
    void sliderDragEnded (juce::Slider*) override { ++ends; --open; }
    int starts = 0, ends = 0, open = 0, changesInside = 0, changesOutside = 0;
};

struct DisplayRig
{
    DisplayRig()
    {
        display.setRange (0.0, 10.0);
        display.addListener (&counter);
    }
    // The listener is removed in the destructor body, before any member is destroyed.
    ~DisplayRig() { display.removeListener (&counter); }

    vantik::gui::Display display;
    // host is built on display, which is declared earlier and so exists by then.
    krvgui::Host host { display, { 0, 0, 60, 40 } };
    DragCounter counter;
};
} // namespace

TEST (Display, StepModeClicksStepByOneWithinTheRange)
{
    struct Case { double start; float y; double after; };
    // The display is 40 px tall: y 19 is in the upper half and steps up, y 20 counts as the lower
    // half and steps down; 10 at the top and 0 at the bottom stay where they are.
    const Case cases[] = { { 10.0, 5.0f, 10.0 }, { 10.0, 30.0f, 9.0 }, { 0.0, 30.0f, 0.0 }, { 4.0, 19.0f, 5.0 }, { 4.0, 20.0f, 3.0 } };
    for (const auto& c : cases)
    {
        DisplayRig rig;
        // With dragToChange off, a click steps the value by one instead of starting a drag.
        rig.display.dragToChange = false;
        rig.display.setValue (c.start, juce::dontSendNotification);
        krvgui::Mouse (rig.host).click ({ 30.0f, c.y });
        EXPECT_EQ (rig.display.getValue(), c.after) << c.start << " at y " << c.y;
        // Each step is made inside a started and ended drag, so no change lands outside one.
        EXPECT_EQ (rig.counter.starts, rig.counter.ends);
        EXPECT_EQ (rig.counter.changesOutside, 0);
    }

    DisplayRig disabled;
    disabled.display.dragToChange = false;
    // clickStepDisabled stops an upper-half click from stepping 4 to 5.
    disabled.display.clickStepDisabled = true;
    disabled.display.setValue (4.0, juce::dontSendNotification);
    krvgui::Mouse (disabled.host).click ({ 30.0f, 5.0f });
    EXPECT_EQ (disabled.display.getValue(), 4.0);
}

TEST (Display, DraggingUpTenPixelsAddsOneInsideOneGesture)
{
    DisplayRig rig;
    rig.display.setValue (2.0, juce::dontSendNotification);
    krvgui::Mouse (rig.host).drag ({ 30, 30 }, { 30, 5 }, 5);
    // 25 px up at one per 10 px adds 2.5: 2.0 + 2.5 = 4.5.
    EXPECT_DOUBLE_EQ (rig.display.getValue(), 4.5);
    EXPECT_EQ (rig.counter.starts, 1);
    EXPECT_EQ (rig.counter.ends, 1);
    EXPECT_GT (rig.counter.changesInside, 0);
    EXPECT_EQ (rig.counter.changesOutside, 0);

    // 400 px down from 4.5 would give -35.5, held at the bottom of the range, 0.
    krvgui::Mouse (rig.host).drag ({ 30, 0 }, { 30, 400 }); // clamped at the range
    EXPECT_EQ (rig.display.getValue(), 0.0);

    // A display that is not interactive ignores the drag and stays at 0.
    rig.display.isInteractive = false;
    krvgui::Mouse (rig.host).drag ({ 30, 30 }, { 30, 0 });
    EXPECT_EQ (rig.display.getValue(), 0.0);
}

TEST (Display, PaintsItsValueInTheLabelColour)
{
    vantik::gui::Display display;
    display.setRange (0.0, 100.0);
    display.setValue (88.0);
    display.setColour (juce::Label::textColourId, juce::Colours::red);
    display.setSize (80, 40);
    const auto image = krvgui::render (display);
    EXPECT_EQ (display.valueText, juce::String (88.0));
    // More than ten strongly red pixels show that the text is drawn in the label's text colour.
    EXPECT_GT (krvgui::countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 60; }), 10);
}

TEST (FilmStripImage, ShowsTheFrameOfItsValue)
{
    for (bool horizontal : { false, true })
    {
        // A strip of 127 frames of 4 px each, laid out vertically and then horizontally.
        vantik::gui::FilmStripImage strip (krvgui::filmStrip (127, 4, horizontal), 127, horizontal);
        strip.setRange (0.0, 1.0);
        strip.setSize (4, 4);
        EXPECT_EQ (strip.frameWidth, 4);
        EXPECT_EQ (strip.frameHeight, 4);

        struct Case { double value; bool inverted; int frame; };
        // The frame is the value times the last index, 126: 0.5 gives 63; isInverted counts from
        // the other end, so 0 gives 126.
        const Case cases[] = { { 1.0, false, 126 }, { 0.5, false, 63 }, { 0.0, false, 0 }, { 0.0, true, 126 }, { 1.0, true, 0 } };
        for (const auto& c : cases)
        {
            strip.isInverted = c.inverted;
            strip.setValue (c.value);
            // Reads the centre pixel of the component, which is exactly one 4 by 4 frame.
            EXPECT_EQ (krvgui::frameOf (krvgui::render (strip).getPixelAt (2, 2)), c.frame)
                << (horizontal ? "horizontal " : "vertical ") << c.value << (c.inverted ? " inverted" : "");
        }
    }
}

TEST (FilmStripImage, WithoutAnImageItHasNoFramesAndDrawsNothing)
{
    vantik::gui::FilmStripImage strip ({}, 127, false);
    strip.setSize (40, 40);
    EXPECT_EQ (strip.frameWidth, 0);
    EXPECT_EQ (strip.frameHeight, 0);
    const auto image = krvgui::render (strip);
    // With no image every pixel stays transparent.
    EXPECT_TRUE (krvgui::isUniform (image, image.getBounds(), juce::Colours::transparentBlack, 0));
}

using LearnWidgets = krvgui::EditorProcessorFixture;

TEST_F (LearnWidgets, DoubleClickInLearnModeRemovesTheMappingOfAFilmStripOrSwitchAndKeepsItsValue)
{
    vantik::gui::FilmStripImage wave (krvgui::filmStrip (6, 4, false), 6, false);
    vantik::gui::SliderAttachment attachment (&param ("Osc1Waveform"), wave, &undo(), false, true);
    vantik::gui::ImageSwitch onOff (krvgui::solid (juce::Colours::white), krvgui::solid (juce::Colours::black));
    // The switch's name is the parameter id its mapping is looked up by.
    onOff.setName ("Osc1State");

    for (auto* c : std::initializer_list<vantik::gui::MidiMappable_GUI_Base*> { &wave, &onOff })
    {
        // The mapping goes to whichever parameter is focussed, so each control is focussed in turn
        // before CC 20 is mapped to it.
        controllers().setFocussedParam (c->component.getName());
        controllers().createMapping (20);
        c->setMidiCCManager (controllers());
        ASSERT_EQ (c->ccNumber, 20);
    }

    wave.setValue (4.0, juce::sendNotificationSync);
    krvgui::Host host (wave, { 0, 0, 40, 40 });
    auto event = [&] (juce::Component& c) {
        // The argument 2 is the click count, so the handler sees a double-click on c.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, juce::Time(), {}, juce::Time(), 2, false);
    };

    // Outside learn mode a double-click resets the value to the parameter's default and keeps the
    // CC mapping.
    wave.mouseDoubleClick (event (wave)); // learn mode off: back to the default
    EXPECT_EQ (wave.getValue(), param ("Osc1Waveform").convertFrom0to1 (param ("Osc1Waveform").getDefaultValue()));
    EXPECT_EQ (wave.ccNumber, 20);
    wave.setValue (4.0, juce::sendNotificationSync);

    // Learn mode is a property of the controller tree; from here a double-click removes the
    // mapping.
    controllers().getControllerTree().setProperty ("learn", true, nullptr);
    wave.mouseDoubleClick (event (wave));
    onOff.mouseDoubleClick (event (onOff));
    EXPECT_EQ (wave.ccNumber, -1);
    EXPECT_EQ (onOff.ccNumber, -1);
    EXPECT_EQ (controllers().getCCNumberForParam ("Osc1Waveform"), -1);
    EXPECT_EQ (controllers().getCCNumberForParam ("Osc1State"), -1);
    // Removing the mapping leaves the value at 4.
    EXPECT_EQ (wave.getValue(), 4.0);
}

TEST (KRV_ImageButton, ShowsTheLeftHalfOfTheNormalImageAndTheRightHalfOfThePressedOne)
{
    KRV_ImageButton button (krvgui::halves (juce::Colours::red, juce::Colours::lime),
                            krvgui::halves (juce::Colours::blue, juce::Colours::yellow));
    button.setSize (30, 30);

    // The up state renders one uniform colour, blue; hover draws the same, and only buttonDown
    // changes it, to lime.
    EXPECT_TRUE (krvgui::isUniform (krvgui::render (button), { 0, 0, 30, 30 }, juce::Colours::blue));
    button.setState (juce::Button::buttonOver);
    EXPECT_TRUE (krvgui::isUniform (krvgui::render (button), { 0, 0, 30, 30 }, juce::Colours::blue));
    button.setState (juce::Button::buttonDown);
    EXPECT_TRUE (krvgui::isUniform (krvgui::render (button), { 0, 0, 30, 30 }, juce::Colours::lime));

    // isBlank draws nothing, so the render is fully transparent while the mouse is not over the
    // button.
    button.isBlank = true; // no image; without the mouse over it, nothing at all
    EXPECT_TRUE (krvgui::isUniform (krvgui::render (button), { 0, 0, 30, 30 }, juce::Colours::transparentBlack, 0));
}

TEST (Image_Keyboard, TwentyTwoWhiteKeysFillTheWidthAndHeldKeysShowTheirDownImage)
{
    juce::MidiKeyboardState state;
    vantik::gui::Image_Keyboard keys (state, juce::KeyboardComponentBase::horizontalKeyboard,
                                      krvgui::solid (juce::Colours::white), krvgui::solid (juce::Colours::red),
                                      krvgui::solid (juce::Colours::darkgrey), krvgui::solid (juce::Colours::blue));
    keys.setAvailableRange (36, 72);
    keys.setSize (440, 100);
    // Notes 36 to 72 hold 22 white keys, and 440 px / 22 = 20 px each.
    EXPECT_EQ (keys.getKeyWidth(), 20.0f);
    EXPECT_EQ (keys.getRangeStart(), 36);

    auto red = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60; };
    EXPECT_EQ (krvgui::countPixels (krvgui::render (keys), keys.getLocalBounds(), red), 0);
    // A note-on at the range's lowest note; the held key should switch to its red down image.
    state.noteOn (1, 36, 1.0f);
    // The keyboard repaints through the message loop, so the loop is pumped until red shows up
    // before the pixel count is checked.
    krvgui::pumpUntil ([&] { return krvgui::countPixels (krvgui::render (keys), keys.getLocalBounds(), red) > 0; });
    EXPECT_GT (krvgui::countPixels (krvgui::render (keys), keys.getLocalBounds(), red), 100);
}
