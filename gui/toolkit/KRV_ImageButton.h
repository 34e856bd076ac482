#pragma once

// The instrument's image button. A blank button draws only hover and press tints over whatever
// lies behind it; otherwise it shows the left half of its normal image, or the right half of its
// pressed image while held down. Message thread only.

#include "VK_Shared_Lib/gui/VK_ImageButton.h"

class KRV_ImageButton : public vantik::gui::ImageButton
{
public:
    KRV_ImageButton (juce::Image pressedImage, juce::Image normalImage);

    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;

    bool isBlank = false;
};
