#pragma once

// The front panel's tempo display with its soft glow: the front panel adds and places `display`.
// Message thread only.

#include "VK_Shared_Lib/gui/VK_TempoDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

struct KRV_TempoDisplayWrapper
{
    KRV_TempoDisplayWrapper();
    ~KRV_TempoDisplayWrapper();

    /** The text height as a fraction of the display base's font height. */
    static constexpr float fontHeightFactor = 0.795f;

    vantik::gui::TempoDisplay display;
    juce::GlowEffect glow;

    JUCE_DECLARE_NON_COPYABLE (KRV_TempoDisplayWrapper)
};
