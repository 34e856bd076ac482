#pragma once

// The instrument's film-strip control: a fader style is hit everywhere, any other style only in
// a centred box (55 % of width and height unless the panel sets other fractions; the wheels of
// the performance panel use 0.7 by 0.9). Message thread only.

#include "VK_Shared_Lib/gui/VK_FilmStripImage.h"

class KRV_FilmStripImage : public vantik::gui::FilmStripImage
{
public:
    using vantik::gui::FilmStripImage::FilmStripImage;

    bool hitTest (int x, int y) override;

    float hitWidthFraction = 0.55f;
    float hitHeightFraction = 0.55f;
};
