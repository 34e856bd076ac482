#pragma once

// The instrument editor's colour set (ARGB, alpha in the top byte). Read on the message thread by the
// editor's drawing code; the shared widgets have their own set in VK_Shared_Lib/gui/VK_StyleSheet.h.

#include <juce_graphics/juce_graphics.h>

namespace StyleSheet
{
    inline const juce::Colour Gold        { 0xff998a46 };
    inline const juce::Colour DarkGold    { 0xff7a6f39 };
    inline const juce::Colour DarkerGold  { 0xff3f3a1d };
    inline const juce::Colour DarkGrey    { 0xff1f201f };
    inline const juce::Colour Green       { 0xff14c92e };
    inline const juce::Colour Red         { 0xffea4936 };
    inline const juce::Colour kr2Blue     { 0xffaaffff };
    // kr2Blue dimmed to 80 %, each component truncated.
    inline const juce::Colour displayBlue { (juce::uint8) (kr2Blue.getRed() * 0.8f),
                                            (juce::uint8) (kr2Blue.getGreen() * 0.8f),
                                            (juce::uint8) (kr2Blue.getBlue() * 0.8f),
                                            (juce::uint8) 0xff };
    inline const juce::Colour kr2DarkBlue { 0xff214652 };
    inline const juce::Colour Orange      { 0xfffe5000 };
    inline const juce::Colour LightWood   { 0xffaf7a39 };
    inline const juce::Colour DarkWood    { 0xff563428 };
} // namespace StyleSheet
