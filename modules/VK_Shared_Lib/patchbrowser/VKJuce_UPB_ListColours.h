#pragma once

// Small colour rule shared by the browser's headers and dialogs.

#include <juce_graphics/juce_graphics.h>

namespace VKJuce_UPB_ListColours
{
/** The colour with red, green and blue each scaled by 0.8 (truncated), alpha kept: the shade of
    header bands and of the save dialog's side areas. */
inline juce::Colour darkened (juce::Colour c)
{
    return juce::Colour ((juce::uint8) (c.getRed() * 0.8), (juce::uint8) (c.getGreen() * 0.8),
                         (juce::uint8) (c.getBlue() * 0.8), c.getAlpha());
}
}
