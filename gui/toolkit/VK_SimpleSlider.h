#pragma once

// A plain knob with its attachment and nothing else: no macro marks, no modulation ring. The macro
// knobs are built on it; the panel base binds it (initialiseSimpleSlider). Message thread only.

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
