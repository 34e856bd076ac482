/*
 * Lets clicks reach an image switch as the base class decides, or, with reducedHitArea, only
 * inside the centred 65 % box while the switch takes clicks.
 */
#include "KRV_ImageSwitch.h"

#include "KRV_HitBox.h"

KRV_ImageSwitch::KRV_ImageSwitch (juce::Image on, juce::Image off)
    : vantik::gui::ImageSwitch (on, off)
{
}

bool KRV_ImageSwitch::hitTest (int x, int y)
{
    if (! reducedHitArea)
        return vantik::gui::ImageSwitch::hitTest (x, y);

    return krv::takesClicks (*this)
           && krv::isInsideCentredBox (x, y, getWidth(), getHeight(), reducedHitFraction, reducedHitFraction);
}
