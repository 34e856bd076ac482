#pragma once

// The instrument's knob and fader slider: the control slider with a full drag of 520 pixels, and
// a knob reacts to clicks only on its body (the centred 55 % box), not on the corona and ticks
// around it; a fader is hit everywhere. Built by the control wrappers; message thread only.

#include "VK_Shared_Lib/gui/VK_Slider.h"

class KRV_Slider : public vantik::gui::Slider
{
public:
    explicit KRV_Slider (juce::Image image = {});

    bool hitTest (int x, int y) override;

    static constexpr float hitFraction = 0.55f;
    static constexpr int fullDragPixels = 520;
};
