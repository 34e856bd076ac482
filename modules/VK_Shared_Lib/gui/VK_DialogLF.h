#pragma once

// The settings dialog's look-and-feel: a dark grey surface with an orange accent, text in Oswald,
// gradient buttons with a thin outline, and popup-menu items whose tick is an orange dot. Installed
// on the dialog only (never as the process-wide default). Message thread only.

#include "VK_StyleSheet.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantik::gui
{
class VKDialogLF : public juce::LookAndFeel_V4
{
public:
    VKDialogLF();

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    juce::Font getLabelFont (juce::Label&) override;

    /** "Oswald", 24 high, plain. */
    juce::Font getOswaldFont();

    /** The fill of a button's background for its state. */
    juce::ColourGradient buttonFill (juce::Colour backgroundColour, float height, bool isMouseOver, bool isDown) const;

    juce::Colour accentColour { StyleSheet::Orange };
    juce::Colour backgroundColour { StyleSheet::DarkGrey };
};
} // namespace vantik::gui
