#pragma once

// The look of the two pan-spread mode switches (centred and random spread): each draws its own
// pair of pictures whatever the switch was built with. Message thread only.

#include "KRV_SwitchLookAndFeelBase.h"

class PanModeToggleButtonLookAndFeel : public KRV_SwitchLookAndFeelBase
{
public:
    enum PanMode : int
    {
        centred = 0,
        random = 1
    };

    /** Any mode other than the two gets no pictures and draws nothing. */
    explicit PanModeToggleButtonLookAndFeel (PanMode mode, ImageSource images = sharedImages());

    /** The on and off picture names of a mode (empty for an unknown mode). */
    static std::pair<juce::String, juce::String> imageNames (PanMode mode);

    const PanMode panMode;
};
