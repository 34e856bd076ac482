#pragma once

// A small numeric display with a glow, changed by dragging (10 pixels per unit) or, in step mode,
// by clicking its upper or lower half. The tempo display, the popup displays and the panels'
// glowing numeric displays build on it; an attachment binds it to its parameter like a knob.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vantik::gui
{
class Display : public juce::Slider
{
public:
    Display();
    ~Display() override;

    /** The text height before fontScale: half the display's height. */
    virtual float getFontHeight() { return 0.5f * (float) getHeight(); }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    std::unique_ptr<juce::Slider::ScopedDragNotification> dragNotification;
    bool isInteractive = true;
    bool dragToChange = true;
    bool clickStepDisabled = false;
    bool mouseIsDown = false;
    bool pressedInUpperHalf = false;
    float fontScale = 1.0f;
    float glowRadius = 1.5f;
    juce::String valueText;
    juce::Font displayFont;
    juce::Point<float> mouseDownPosition, lastDragPosition;
    juce::Image offscreen;
    double startValue = 0.0;
    juce::Colour glowColour { 0x00000000 };

private:
    void setValueWithinRange (double v);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Display)
};
} // namespace vantik::gui
