#pragma once

// The small glowing numeric display of the performance and settings panels (pitch-bend range,
// polyphony): a display at one and a half times its usual text size with a soft blue-white glow,
// and the holder of its parameter attachment (bound by the panel base). Message thread only.

#include "gui/KRV_StyleSheet.h"

#include "VK_Shared_Lib/gui/VK_Display.h"
#include "VK_Shared_Lib/gui/VK_SliderAttachment.h"

#include <memory>

struct DisplayWrapper
{
    DisplayWrapper()
    {
        display.fontScale = 1.5f;
        glow.setGlowProperties (1.0f, glowColour(), {});
        display.setComponentEffect (&glow);
    }

    ~DisplayWrapper() { display.setComponentEffect (nullptr); }

    /** White smoke a quarter of the way towards the instrument's blue. */
    static juce::Colour glowColour() { return juce::Colours::whitesmoke.interpolatedWith (StyleSheet::kr2Blue, 0.25f); }

    juce::GlowEffect glow; // declared first: it outlives the display that draws with it
    vantik::gui::Display display;
    std::unique_ptr<vantik::gui::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE (DisplayWrapper)
};
