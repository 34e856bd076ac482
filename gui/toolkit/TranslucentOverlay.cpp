/*
 * Fills the component black at the set opacity, rounding corners by cornerSize when asked.
 */
#include "TranslucentOverlay.h"

void TranslucentOverlay::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black.withAlpha (opacity));

    if (hasRoundedCorners)
        g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerSize);
    else
        g.fillAll();
}
