#pragma once

// One destination display of the MIDI panel with what it needs around it: its glow, the holder of
// its attachment to the destination parameter and the listener the panel uses to follow that
// parameter. Message thread only.

#include "KRV_MidiDisplay.h"

#include "gui/KRV_StyleSheet.h"

#include "VK_Shared_Lib/gui/VK_AsyncAudioParameterListener.h"
#include "VK_Shared_Lib/gui/VK_SliderAttachment.h"

#include <memory>

struct MidiDisplayWrapper
{
    explicit MidiDisplayWrapper (bool isAftertouch) : display (isAftertouch)
    {
        const int numItems = isAftertouch ? KRV_MidiDisplay::numAftertouchDestinations : KRV_MidiDisplay::numVelocityDestinations;
        for (int i = 0; i < numItems; ++i)
            display.menu.addItem (i + 1, display.nameFor (i), true, false);

        glow.setGlowProperties (1.0f, juce::Colours::whitesmoke.interpolatedWith (StyleSheet::kr2Blue, 0.25f), {});
        display.setComponentEffect (&glow);
    }

    ~MidiDisplayWrapper()
    {
        listener.detach();
        attachment.reset();
        display.setComponentEffect (nullptr);
    }

    KRV_MidiDisplay display;
    juce::GlowEffect glow;
    std::unique_ptr<vantik::gui::SliderAttachment> attachment;
    vantik::AsyncAudioParameterListener listener;

    JUCE_DECLARE_NON_COPYABLE (MidiDisplayWrapper)
};
