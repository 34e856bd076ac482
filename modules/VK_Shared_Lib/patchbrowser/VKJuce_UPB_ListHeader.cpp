/*
 * Draws a darkened title band for a browser list and, when showSearchBar is set, places a search
 * field in the middle of the band.
 */
#include "VKJuce_UPB_ListHeader.h"

#include "UPB_StyleSheet.h"
#include "VKJuce_UPB_ListColours.h"

VKJuce_UPB_ListHeader::VKJuce_UPB_ListHeader (juce::String t) : title (std::move (t))
{
    setOpaque (true);
    searchBar.placeholderText = " Search...";
    addAndMakeVisible (searchBar);
}

void VKJuce_UPB_ListHeader::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    g.setColour (VKJuce_UPB_ListColours::darkened (findColour (juce::ResizableWindow::backgroundColourId)));
    // The fill reaches one pixel past each edge.
    g.fillRect (-1, -1, w + 2, h + 2);

    g.setColour (findColour (juce::ListBox::textColourId));
    g.setFont (UPB_StyleSheet::getOswaldFont());
    if (showSearchBar)
        g.drawText ("   " + title, 0, 0, w, h, juce::Justification::left, true);
    else
        g.drawText (title, 0, 0, w, h, juce::Justification::centred, true);
}

void VKJuce_UPB_ListHeader::resized()
{
    if (! showSearchBar)
        return;

    const auto w = (double) getWidth(), h = (double) getHeight();
    // Placed at a quarter of the width and a fifth of the height, half as wide and 60% as tall,
    // e.g. (50, 8, 100, 24) in a 200 by 40 header.
    searchBar.setBounds (juce::roundToInt (0.25 * w), juce::roundToInt (0.2 * h),
                         juce::roundToInt (0.5 * w), juce::roundToInt (0.6 * h));
}
