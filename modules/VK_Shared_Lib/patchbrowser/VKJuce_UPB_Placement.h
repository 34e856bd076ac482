#pragma once

// Placing the browser parts' children by fractions of their parent's size.

#include <juce_gui_basics/juce_gui_basics.h>

/** Gives the child the rectangle (x, y, width, height), each a fraction of the parent's w or h,
    rounded to whole pixels. */
inline void placeRelative (juce::Component& child, double w, double h, double x, double y, double width, double height)
{
    child.setBounds (juce::roundToInt (x * w), juce::roundToInt (y * h), juce::roundToInt (width * w), juce::roundToInt (height * h));
}
