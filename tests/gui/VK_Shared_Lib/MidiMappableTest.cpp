// MIDI controller learn on a control, with the real processor's controller manager.

#include "harness/ControlProbes.h"

#include <gtest/gtest.h>

using vantik::gui::MidiMappable_GUI_Base;

namespace
{
struct MidiLearnTest : krvgui::EditorProcessorFixture
{
    void SetUp() override
    {
        EditorProcessorFixture::SetUp();
        for (auto* w : { &glide, &gain })
        {
            krvgui::bindKnob (*w, state(), w == &glide ? "Glide" : "OutputGain");
            w->slider.setMidiCCManager (controllers());
        }
    }

    void setLearn (bool on) { controllers().getControllerTree().setProperty ("learn", on, nullptr); }

    /** A controller message through the processor's block, as a played controller arrives. */
    void playController (int number, int value)
    {
        juce::AudioBuffer<float> audio (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, number, value), 0);
        processor->processBlock (audio, midi);
    }

    /** Blue pixels of the badge drawn over the whole control. */
    int bluePixels (MidiMappable_GUI_Base& control, juce::Rectangle<float> area)
    {
        juce::Image image (juce::Image::ARGB, 140, 140, true);
        juce::Graphics g (image);
        control.drawMidiCCNumber (g, area, 30.0f);
        return krvgui::countPixels (image, image.getBounds(),
                                    [] (juce::Colour c) { return c.getBlue() > 200 && c.getRed() < 120 && c.getGreen() < 120; });
    }

    VK_ModdedComponentWrapper glide, gain;
};
} // namespace

TEST_F (MidiLearnTest, LearningAssignsTheLastMovedControllerToTheTouchedControlAndItsBadgeShowsIt)
{
    processor->prepareToPlay (48000.0, 256);
    krvgui::Host host (glide.slider);
    EXPECT_EQ (glide.slider.ccNumber, -1);

    setLearn (true);
    EXPECT_TRUE (glide.slider.overlay.isVisible());
    EXPECT_EQ (glide.slider.overlay.getBounds(), glide.slider.getLocalBounds());

    // A click in learn mode lands on the overlay, not the knob, and makes it the learn target
    // (the click's focus change: offscreen there is no keyboard focus, so it is delivered here).
    auto* hit = krvgui::Mouse (host).drag (krvgui::knobCentre, krvgui::knobCentre.translated (0, -100));
    EXPECT_EQ (hit, &glide.slider.overlay);
    EXPECT_EQ (real ("Glide"), 0.0f);
    glide.slider.overlay.focusGained (juce::Component::focusChangedByMouseClick);
    EXPECT_EQ (controllers().getControllerTree()["param"].toString(), "Glide");
    EXPECT_TRUE (glide.slider.overlay.isLearnTarget);

    playController (20, 10);
    playController (74, 64); // the last one moved
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return glide.slider.ccNumber == 74; }, 5000));
    EXPECT_EQ (controllers().getCCNumberForParam ("Glide"), 74);
    EXPECT_EQ (gain.slider.ccNumber, -1);

    // The badge, still in learn mode: the target's number in blue.
    EXPECT_GT (bluePixels (glide.slider, { 20, 40, 100, 60 }), 0);
    EXPECT_EQ (bluePixels (gain.slider, { 20, 40, 100, 60 }), 0);

    // Another control becomes the target: the first turns white.
    gain.slider.overlay.focusGained (juce::Component::focusChangedByMouseClick);
    EXPECT_FALSE (glide.slider.overlay.isLearnTarget);
    EXPECT_TRUE (gain.slider.overlay.isLearnTarget);

    setLearn (false);
    EXPECT_FALSE (glide.slider.overlay.isVisible());
    processor->releaseResources();
}

TEST_F (MidiLearnTest, DoubleClickInLearnModeRemovesTheMappingAndOnlyWhenThereIsOne)
{
    controllers().setFocussedParam ("Glide");
    controllers().createMapping (74);
    ASSERT_EQ (glide.slider.ccNumber, 74);
    krvgui::Host host (glide.slider);

    krvgui::Mouse (host).doubleClick (krvgui::knobCentre); // learn mode off: an ordinary double-click
    EXPECT_EQ (glide.slider.ccNumber, 74);

    setLearn (true);
    const auto mappings = controllers().getControllerTree().getNumChildren();
    krvgui::Mouse (host).doubleClick (krvgui::knobCentre);
    EXPECT_EQ (glide.slider.ccNumber, -1);
    EXPECT_EQ (controllers().getCCNumberForParam ("Glide"), -1);
    EXPECT_EQ (controllers().getControllerTree().getNumChildren(), mappings - 1);

    krvgui::Mouse (host).doubleClick (krvgui::knobCentre); // nothing left to remove
    EXPECT_EQ (controllers().getControllerTree().getNumChildren(), mappings - 1);

    // The removal is undoable, and the badge follows the undo.
    undo().undo();
    EXPECT_EQ (glide.slider.ccNumber, 74);
}

TEST_F (MidiLearnTest, TurningLearnOnWhileTheTargetIsNamedHighlightsItAtOnce)
{
    controllers().setFocussedParam ("Osc1Amp");

    // A control connected after the target was named learns it when learn mode comes on.
    VK_ModdedComponentWrapper amp;
    krvgui::bindKnob (amp, state(), "Osc1Amp");
    amp.slider.setMidiCCManager (controllers());
    EXPECT_FALSE (amp.slider.overlay.isLearnTarget);

    setLearn (true);
    EXPECT_TRUE (amp.slider.overlay.isLearnTarget);
    EXPECT_FALSE (glide.slider.overlay.isLearnTarget);
}

TEST_F (MidiLearnTest, ExistingMappingsAreReadAtConnectionAndChangedNumbersFollow)
{
    VK_ModdedComponentWrapper wheel;
    krvgui::bindKnob (wheel, state(), "ModWheel");
    wheel.slider.setMidiCCManager (controllers());
    EXPECT_EQ (wheel.slider.ccNumber, 1); // the default mapping of the mod wheel

    controllers().setFocussedParam ("ModWheel");
    controllers().createMapping (11);
    EXPECT_EQ (wheel.slider.ccNumber, 11);
}

TEST (MidiBadge, TheTextShrinksInTenthsUntilItFitsAndStopsAtTheFloor)
{
    // The fit walked down one tenth at a time, as the badge defines it.
    auto walked = [] (const juce::String& text, float width, float h) {
        h = juce::jmin (h, 10000.0f);
        int steps = 0;
        auto at = [&] (int k) { return h - 0.1f * (float) k; };
        while (at (steps) >= MidiMappable_GUI_Base::minimumBadgeHeight
               && std::ceil (juce::Font (at (steps)).getStringWidthFloat (text)) > width)
            ++steps;
        return juce::jmax (MidiMappable_GUI_Base::minimumBadgeHeight, at (steps));
    };

    struct Case { const char* text; juce::Rectangle<float> area; float height; };
    const Case cases[] = { { "74", { 0, 0, 60, 30 }, 12.0f },  { "127", { 0, 0, 12, 12 }, 20.0f },
                           { "--", { 0, 0, 8, 20 }, 16.0f },   { "127", { 0, 0, 3, 3 }, 12.0f },
                           { "127", { 0, 0, 30, 30 }, 1.0e6f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto h = MidiMappable_GUI_Base::fittedBadgeHeight (c.text, c.area, c.height);
        EXPECT_NEAR (h, walked (c.text, c.area.getWidth(), c.height), 1e-3f);
        EXPECT_GE (h, MidiMappable_GUI_Base::minimumBadgeHeight);
    }

    // Below about two pixels in either direction (or a smaller font) nothing is drawn at all.
    for (auto area : { juce::Rectangle<float> (0, 0, 1, 20), { 0, 0, 20, 1.5f }, { 0, 0, 0, 0 } })
        EXPECT_EQ (MidiMappable_GUI_Base::fittedBadgeHeight ("127", area, 12.0f), 0.0f);
    EXPECT_EQ (MidiMappable_GUI_Base::fittedBadgeHeight ("1", { 0, 0, 20, 20 }, 1.0f), 0.0f);

    juce::Component control;
    MidiMappable_GUI_Base hookUp (control);
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (image);
    hookUp.drawMidiCCNumber (g, { 0, 0, 1, 1 }, 12.0f);
    EXPECT_TRUE (krvgui::isUniform (image, image.getBounds(), juce::Colours::transparentBlack, 0));
}

TEST_F (MidiLearnTest, AControlConnectedWhileLearningIsCoveredAtOnce)
{
    controllers().setFocussedParam ("Osc2Amp");
    setLearn (true);

    VK_ModdedComponentWrapper amp;
    krvgui::bindKnob (amp, state(), "Osc2Amp");
    amp.slider.setMidiCCManager (controllers());
    EXPECT_TRUE (amp.slider.overlay.isVisible());
    EXPECT_TRUE (amp.slider.overlay.isLearnTarget);
}
