// The browser style sheet's process-wide font scale and its two font factories.

#include "UPB_StyleSheet.h"

float UPB_StyleSheet::fontSizeMultiplier = 1.0f;

juce::Font UPB_StyleSheet::getRegularFont()
{
    // Asked for by family name only: without the typeface installed the framework's fallback face
    // is used at the same height.
    return juce::Font ("Sintony", regularFontHeight * fontSizeMultiplier, juce::Font::plain);
}

juce::Font UPB_StyleSheet::getOswaldFont()
{
    return juce::Font ("Oswald", oswaldFontHeight * fontSizeMultiplier, juce::Font::plain);
}
