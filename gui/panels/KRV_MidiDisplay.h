#pragma once

// The MIDI panel's destination display: shows the chosen velocity or aftertouch destination with
// chevrons towards the neighbours that exist. A click in the upper half steps to the previous
// destination, in the lower half to the next; a right-click or Command-click opens a menu of all
// destinations instead. Message thread only.

#include "VK_PopupDisplay.h"

class KRV_MidiDisplay : public vantik::gui::PopupDisplay
{
public:
    static constexpr int numVelocityDestinations = 9;
    static constexpr int numAftertouchDestinations = 10;

    static constexpr const char* velocityNames[numVelocityDestinations] = { "GAIN", "VCF", "CONT", "EMPH", "FB",
                                                                            "M1", "M2", "M3", "M4" };
    static constexpr const char* aftertouchNames[numAftertouchDestinations] = { "GAIN", "VCF", "EMPH", "FB", "MOD",
                                                                                "LFO", "M1", "M2", "M3", "M4" };

    explicit KRV_MidiDisplay (bool isAftertouchDisplay);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Right button or Command: the menu gesture rather than a click step. */
    static bool isMenuGesture (const juce::ModifierKeys& mods) noexcept { return mods.isRightButtonDown() || mods.isCommandDown(); }

    /** The destination name for an index, empty outside the table. */
    juce::String nameFor (int index) const;

    bool isAftertouch = false;
    /** The current press opened the menu: its release does not step. */
    bool menuPress = false;
    const char* velocityDestinationNames[numVelocityDestinations];
    const char* aftertouchDestinationNames[numAftertouchDestinations];

private:
    JUCE_DECLARE_NON_COPYABLE (KRV_MidiDisplay)
};
