// The cover over locked controls: how it looks and that it takes their clicks.

#include "gui/toolkit/TranslucentOverlay.h"
#include "harness/ControlProbes.h"

#include <gtest/gtest.h>

TEST (TranslucentOverlay, PaintsBlackAtItsOpacityAndLeavesRoundedCornersUncovered)
{
    TranslucentOverlay overlay;
    overlay.setSize (200, 100);

    // At its defaults the overlay fills the whole 200 x 100 image with black at alpha 0.4.
    auto image = krvgui::render (overlay);
    EXPECT_TRUE (krvgui::isUniform (image, image.getBounds(), juce::Colours::black.withAlpha (0.4f)));

    overlay.hasRoundedCorners = true;
    overlay.opacity = 0.6f;
    image = krvgui::render (overlay);
    // With rounded corners the four extreme pixels stay fully transparent while the centre takes
    // the new 0.6 opacity.
    for (auto corner : { juce::Point<int> (0, 0), { 199, 0 }, { 0, 99 }, { 199, 99 } })
        EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getAlpha(), 0) << corner.toString();
    EXPECT_TRUE (krvgui::near (image.getPixelAt (100, 50), juce::Colours::black.withAlpha (0.6f)));
}

using OverlayClicks = krvgui::EditorProcessorFixture;

TEST_F (OverlayClicks, AVisibleOverlaySwallowsTheClicksAimedAtTheControlsUnderIt)
{
    VK_ModdedComponentWrapper knob;
    krvgui::bindKnob (knob, state(), "Glide");
    krvgui::Host host (knob.slider);
    TranslucentOverlay overlay;
    host.addAndMakeVisible (overlay);
    overlay.setBounds (host.getLocalBounds());
    krvgui::GestureProbe probe (param ("Glide"));

    // The drag returns the component that received it, so the overlay, not the knob, must take it;
    // the double-click after it must neither reset Glide nor begin a gesture.
    EXPECT_EQ (krvgui::Mouse (host).drag (krvgui::knobCentre, krvgui::knobCentre.translated (0, -100)), &overlay);
    krvgui::Mouse (host).doubleClick (krvgui::knobCentre);
    EXPECT_EQ (real ("Glide"), 0.0f);
    EXPECT_EQ (probe.begins, 0);

    overlay.setVisible (false); // unlocked: the knob takes the drag again
    krvgui::Mouse (host).drag (krvgui::knobCentre, krvgui::knobCentre.translated (0, -52));
    EXPECT_NEAR (norm ("Glide"), 0.1f, 1e-4f);
}
