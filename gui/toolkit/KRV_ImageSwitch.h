#pragma once

// The instrument's image switch: the first image is its on state, the second its off state.
// With reducedHitArea only clicks in the centred 65 % box count (set by the panel base for
// switches that sit in a decorated frame). Message thread only.

#include "VK_Shared_Lib/gui/VK_ImageSwitch.h"

class KRV_ImageSwitch : public vantik::gui::ImageSwitch
{
public:
    KRV_ImageSwitch (juce::Image onImage, juce::Image offImage);

    bool hitTest (int x, int y) override;

    bool reducedHitArea = false;
    /** The on and off states are two separate pictures (otherwise one image holds both). */
    bool hasTwoImages = false;
    /** The panel base exchanged the two images. */
    bool isInverted = false;

    static constexpr float reducedHitFraction = 0.65f;
};
