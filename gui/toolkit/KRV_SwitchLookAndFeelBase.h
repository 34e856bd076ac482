#pragma once

// How the instrument's image switches are drawn. A switch with two pictures shows its on or off
// picture whole; a switch built from one picture holds both states side by side (off on the left,
// on on the right, exchanged when the panel inverted the switch). The look takes its pictures from
// the switch it draws unless a derived look brings its own (pan-mode and waveform switches).
// The panel base owns one per panel. Message thread only (called from paint).

#include "VK_Shared_Lib/gui/VK_SwitchLookAndFeelBase.h"

#include <functional>
#include <utility>

class KRV_ImageSwitch;

class KRV_SwitchLookAndFeelBase : public vantik::gui::SwitchLookAndFeelBase
{
public:
    /** Where images come from, by their name inside the resource archive. */
    using ImageSource = std::function<juce::Image (const juce::String& name)>;

    /** The editor's shared image handler. */
    static ImageSource sharedImages();

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    /** The left or right half of a two-frame picture (each int (width x 0.5) wide). */
    static juce::Rectangle<int> halfOf (const juce::Image& image, bool rightHalf);

    bool takeImagesFromSwitch = true;
    juce::Image currentOnImage, currentOffImage;

protected:
    /** For looks with pictures of their own: loads the named on and off pictures (none for empty
        names) and stops taking pictures from the switches drawn. */
    void useOwnImages (const std::pair<juce::String, juce::String>& names, const ImageSource& images);
};
