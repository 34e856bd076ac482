#pragma once

// A knob with its parameter attachment and nothing more (no macro or modulation machinery):
// the macro knobs. Bound by the panel base's initialiseSimpleSlider. Message thread only.

#include "KRV_Slider.h"

#include "VK_Shared_Lib/gui/VK_SliderAttachment.h"

#include <memory>

class VK_SimpleSlider
{
public:
    explicit VK_SimpleSlider (juce::Image image = {}) : slider (image) {}
    virtual ~VK_SimpleSlider() = default;

    KRV_Slider slider;
    std::unique_ptr<vantik::gui::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE (VK_SimpleSlider)
};
