/*
 * Lets clicks reach a film-strip control only when it takes clicks: everywhere for a vertical
 * fader, otherwise only inside the centred hit box.
 */
#include "KRV_FilmStripImage.h"

#include "KRV_HitBox.h"

bool KRV_FilmStripImage::hitTest (int x, int y)
{
    if (! krv::takesClicks (*this))
        return false;

    if (getSliderStyle() == juce::Slider::LinearVertical)
        return true;

    return krv::isInsideCentredBox (x, y, getWidth(), getHeight(), hitWidthFraction, hitHeightFraction);
}
