// The harness itself: painting, pixel probes and mouse routing behave as the editor tests rely on.

#include "harness/GuiHarness.h"

#include <gtest/gtest.h>

namespace
{
// A component that fills itself with one colour and counts the presses it receives.
struct Filled : juce::Component
{
    explicit Filled (juce::Colour c) : colour (c) {}
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    juce::Colour colour;
    int presses = 0;
};
} // namespace

TEST (GuiHarness, RenderPaintsChildrenOverTheirParent)
{
    Filled parent (juce::Colours::black), child (juce::Colours::red);
    parent.setSize (40, 20);
    parent.addAndMakeVisible (child);
    // The child covers the right half, so exactly 20 x 20 = 400 pixels must be red. Any red
    // spilling onto the parent would raise the count.
    child.setBounds (20, 0, 20, 20);

    const auto image = krvgui::render (parent);
    EXPECT_TRUE (krvgui::isUniform (image, { 0, 0, 20, 20 }, juce::Colours::black));
    EXPECT_TRUE (krvgui::isUniform (image, { 20, 0, 20, 20 }, juce::Colours::red));
    EXPECT_EQ (krvgui::countPixels (image, image.getBounds(), [] (juce::Colour c) { return c == juce::Colours::red; }), 400);
}

TEST (GuiHarness, PressesGoToTheTopmostVisibleComponentUnderThePoint)
{
    Filled root (juce::Colours::black), below (juce::Colours::red), cover (juce::Colours::blue);
    root.setSize (100, 100);
    root.addAndMakeVisible (below);
    root.addAndMakeVisible (cover);
    below.setBounds (0, 0, 50, 50);
    // The cover overlaps the lower-right quarter of the first component. It was added later, so it
    // lies on top at (30, 30).
    cover.setBounds (25, 25, 50, 50);
    krvgui::Mouse mouse (root);

    EXPECT_EQ (mouse.click ({ 10, 10 }), &below);
    EXPECT_EQ (mouse.click ({ 30, 30 }), &cover);
    // With the cover hidden, the same point falls through to the component below. A point at x 200
    // is outside the 100-wide root, so it finds nothing.
    cover.setVisible (false);
    EXPECT_EQ (mouse.click ({ 30, 30 }), &below);
    EXPECT_EQ (mouse.click ({ 200, 30 }), nullptr);
    // The lower component is pressed twice, at (10, 10) and at (30, 30) once the cover is hidden.
    EXPECT_EQ (below.presses, 2);
}

TEST (GuiHarness, DragMovesAFrameworkSliderAndBracketsItWithDragStartAndEnd)
{
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.0);
    slider.setBounds (0, 0, 20, 200);
    int starts = 0, ends = 0;
    slider.onDragStart = [&] { ++starts; };
    slider.onDragEnd = [&] { ++ends; };

    krvgui::Mouse mouse (slider);
    // Dragging upward on a vertical slider raises its value. Across all eight steps, each drag
    // callback must fire exactly once.
    mouse.drag ({ 10, 150 }, { 10, 50 });
    EXPECT_GT (slider.getValue(), 0.3);
    EXPECT_EQ (starts, 1);
    EXPECT_EQ (ends, 1);
}

TEST (GuiHarness, PumpUntilDeliversAsyncCalls)
{
    bool delivered = false;
    // callAsync only queues the call, so nothing has run until the loop is pumped.
    juce::MessageManager::callAsync ([&] { delivered = true; });
    EXPECT_FALSE (delivered);
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return delivered; }));
}
