#pragma once

// The patch browser's colours and fonts: the browser look-and-feel derives every colour it draws
// from a style sheet, and the browser's lists and the in-editor alerts take their text fonts from it.
// Message thread only. The instrument supplies a subclass whose accent follows the editor skin.

#include <juce_graphics/juce_graphics.h>

#include <functional>

class UPB_StyleSheet
{
public:
    UPB_StyleSheet() = default;
    virtual ~UPB_StyleSheet() = default;

    /** The accent (selection, highlights, blue-keyed icon overlays). */
    virtual juce::Colour getMainAccentColour() { return mainAccentColour; }
    virtual juce::Colour getDarkBackgroundColour() { return darkBackgroundColour; }
    virtual juce::Colour getBackgroundColour() { return backgroundColour; }
    virtual juce::Colour getLightBackgroundColour() { return lightBackgroundColour; }
    /** Text is always white. */
    virtual juce::Colour getTextColour() { return juce::Colours::white; }
    virtual juce::Font getCustomFont() { return getRegularFont(); }
    virtual juce::Font getHeaderFont() { return getRegularFont(); }

    juce::Colour mainAccentColour      { 0xfffe5000 };
    juce::Colour darkBackgroundColour  { 0xff2b2b2b };
    juce::Colour backgroundColour      { 0xff383838 };
    juce::Colour lightBackgroundColour { 0xffe3e3e3 };

    /** Called by whoever changes the colours; the owning look-and-feel installs its colour refresh here. */
    std::function<void()> onChange;

    /** The browser's font scale, 1.0 to 1.5 (1 + 0.1 x the browser font-size setting).
        Deliberately one value for the whole process: every plug-in instance and every browser in it
        shares this setting, so two instances in one host always show the same text size. Written and
        read on the message thread only. */
    static float fontSizeMultiplier;

    /** "Sintony", plain, 29 x the font scale at the moment of the call. */
    static juce::Font getRegularFont();
    /** "Oswald", plain, 39 x the font scale at the moment of the call. */
    static juce::Font getOswaldFont();

    /** The item height of the browser's popups under the editor's transform: the y of the point
        (50, 50) under it, times the font scale. */
    static float popupItemHeight (const juce::AffineTransform& t)
    {
        return (50.0f * t.mat10 + 50.0f * t.mat11 + t.mat12) * fontSizeMultiplier;
    }

    /** Unscaled heights of the two fonts. */
    static constexpr float regularFontHeight = 29.0f;
    static constexpr float oswaldFontHeight  = 39.0f;
};
