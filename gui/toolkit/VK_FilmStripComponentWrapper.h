#pragma once

// A film-strip control with its parameter attachment (bound by the panel base). Message thread.

#include "KRV_FilmStripImage.h"

#include "VK_Shared_Lib/gui/VK_SliderAttachment.h"

#include <memory>

class VK_FilmStripComponentWrapper
{
public:
    VK_FilmStripComponentWrapper (juce::Image strip, int frameCount, bool isHorizontal)
        : filmStrip (strip, frameCount, isHorizontal)
    {
    }

    virtual ~VK_FilmStripComponentWrapper() = default;

    KRV_FilmStripImage filmStrip;
    std::unique_ptr<vantik::gui::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE (VK_FilmStripComponentWrapper)
};
