#pragma once

// How an image switch is drawn: its whole on image while on, its whole off image while off,
// stretched to the switch, with the MIDI controller badge while learning. Switch looks with their
// own images derive from it. Message thread only (called from paint).

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantik::gui
{
class SwitchLookAndFeelBase : public juce::LookAndFeel_V4
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    juce::Image onImage, offImage;
};
} // namespace vantik::gui
