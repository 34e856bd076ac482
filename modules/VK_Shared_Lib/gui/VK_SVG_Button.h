#pragma once

// A button drawn from an SVG file in one colour normally and another while pressed (every black
// of the drawing takes the colour); hovering has no look of its own. The front panel's settings
// button (a cog) is one. A file that is missing or does not parse draws nothing, and the button
// still reacts to clicks. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vantik::gui
{
class SVG_Button : public juce::Button
{
public:
    SVG_Button (juce::File svgFile, juce::Colour pressed, juce::Colour normal);
    ~SVG_Button() override;

    /** Reads the file again and builds both drawings in these colours. */
    void setColours (juce::Colour pressed, juce::Colour normal);

    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;

    juce::File svgFile;
    std::unique_ptr<juce::Drawable> pressedDrawable;
    std::unique_ptr<juce::Drawable> normalDrawable;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SVG_Button)
};
} // namespace vantik::gui
