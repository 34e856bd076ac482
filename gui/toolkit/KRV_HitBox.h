#pragma once

// The centred click box of the instrument's knobs, film strips and switches: clicks on the corona
// and tick area around a control's body do not reach it. Message thread (hit tests).

#include <juce_gui_basics/juce_gui_basics.h>

namespace krv
{
/** True when (x, y) lies in the box of int(width * fx) by int(height * fy) pixels centred in a
    width x height component (integer halving of the margins). */
inline bool isInsideCentredBox (int x, int y, int width, int height, float fx, float fy)
{
    const int bw = (int) ((float) width * fx);
    const int bh = (int) ((float) height * fy);
    const int left = (width - bw) / 2;
    const int top = (height - bh) / 2;
    return x >= left && x < left + bw && y >= top && y < top + bh;
}

/** False for a component set to ignore mouse clicks on itself. */
inline bool takesClicks (const juce::Component& c)
{
    bool self = false, children = false;
    c.getInterceptsMouseClicks (self, children);
    return self;
}
} // namespace krv
