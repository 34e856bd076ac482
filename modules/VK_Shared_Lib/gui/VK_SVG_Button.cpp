/*
 * Loads the SVG file into two drawings, recoloured from black to the pressed and the normal
 * colour. When painting, it draws whichever one matches the button's pressed state, centred in its
 * bounds.
 */
#include "VK_SVG_Button.h"

namespace vantik::gui
{
SVG_Button::SVG_Button (juce::File file, juce::Colour pressed, juce::Colour normal)
    : juce::Button ("button"), svgFile (std::move (file))
{
    setColours (pressed, normal);
}

SVG_Button::~SVG_Button() = default;

void SVG_Button::setColours (juce::Colour pressed, juce::Colour normal)
{
    // The file is read again on every call, and a missing file gives a null drawing.
    auto load = [this] (juce::Colour colour) -> std::unique_ptr<juce::Drawable> {
        if (! svgFile.existsAsFile())
            return {};

        auto drawable = juce::Drawable::createFromSVGFile (svgFile);
        if (drawable != nullptr)
            drawable->replaceColour (juce::Colours::black, colour);
        return drawable;
    };

    pressedDrawable = load (pressed);
    normalDrawable = load (normal);
    repaint();
}

void SVG_Button::paintButton (juce::Graphics& g, bool, bool isButtonDown)
{
    // If either drawing failed, nothing is painted.
    if (pressedDrawable == nullptr || normalDrawable == nullptr)
        return;

    auto& drawable = isButtonDown ? *pressedDrawable : *normalDrawable;
    drawable.drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
}
} // namespace vantik::gui
