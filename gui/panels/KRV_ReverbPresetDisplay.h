#pragma once

// The reverb panel's preset number (1 to 5). A click steps to the next preset, after the fifth back
// to the first; a right-click or Command-click opens the menu of the five presets. After either
// choice onPresetChosen runs (the panel stores the preset). Message thread only.

#include "VK_PopupDisplay.h"

#include <functional>

class KRV_ReverbPresetDisplay : public vantik::gui::PopupDisplay
{
public:
    KRV_ReverbPresetDisplay() = default;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override {}

    static bool isMenuGesture (const juce::ModifierKeys& mods) noexcept { return mods.isRightButtonDown() || mods.isCommandDown(); }

    std::function<void()> onPresetChosen;
    /** The current press opened the menu: its release does not step. */
    bool menuPress = false;

private:
    void choose (double value);

    JUCE_DECLARE_NON_COPYABLE (KRV_ReverbPresetDisplay)
};
