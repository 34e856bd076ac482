#pragma once

// The front panel's settings button: the cog "cogglyph.svg" of the editor's images, light grey,
// darker while pressed. The front panel adds and places it and sets its click to open the settings
// dialog. Message thread only.

#include "VK_Shared_Lib/gui/VK_SVG_Button.h"

#include <memory>

namespace KRV_SettingsButton
{
    inline constexpr const char* svgName = "cogglyph.svg";

    /** The colours the button is built with, before the front panel sets the shown ones. */
    inline const juce::Colour initialPressed = juce::Colours::yellow.withAlpha (0.8f);
    inline const juce::Colour initialNormal = juce::Colours::black.withAlpha (0.8f);
    /** The colours the button shows. */
    inline const juce::Colour pressed { 0xff989997 };
    inline const juce::Colour normal { 0xffd5d7d4 };

    /** The cog's file as the editor's image handler yields it (the empty file when it has none). */
    juce::File svgFile();

    /** A new settings button on the cog's file, in the initial colours. */
    std::unique_ptr<vantik::gui::SVG_Button> create();
}
