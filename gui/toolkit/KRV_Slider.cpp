/*
 * Knobs answer clicks only on their centred body, faders anywhere; both share one drag length.
 */
#include "KRV_Slider.h"

#include "KRV_HitBox.h"

KRV_Slider::KRV_Slider (juce::Image image) : vantik::gui::Slider (image)
{
    setMouseDragSensitivity (fullDragPixels);
}

bool KRV_Slider::hitTest (int x, int y)
{
    // Checked first, so neither faders nor knobs answer when krv::takesClicks refuses.
    if (! krv::takesClicks (*this))
        return false;

    if (getSliderStyle() == juce::Slider::LinearVertical)
        return true;

    return krv::isInsideCentredBox (x, y, getWidth(), getHeight(), hitFraction, hitFraction);
}
