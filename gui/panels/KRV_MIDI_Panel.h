#pragma once

// The MIDI panel of the extended strip: where key velocity and channel aftertouch go, and by how
// much. Each has a destination display (click to step, right-click or Command-click for the menu)
// and one amount knob that always edits the amount parameter of the chosen destination, so one
// knob serves nine velocity amounts and one knob ten aftertouch amounts. Message thread only.

#include "KRV_Panel_Modded_Params.h"
#include "MidiDisplayWrapper.h"

#include "gui/toolkit/VK_ModdedComponentWrapper.h"

#include <array>

class KRV_MIDI_Panel : public KRV_Panel_Modded_Params
{
public:
    /** The amount parameter for each destination index. */
    static const std::array<juce::String, KRV_MidiDisplay::numVelocityDestinations> velocityAmountParameterIDs;
    static const std::array<juce::String, KRV_MidiDisplay::numAftertouchDestinations> aftertouchAmountParameterIDs;

    /** Native-layout rectangles. */
    static inline const juce::Rectangle<int> velocityKnobArea { 2278, 128, 140, 140 }, aftertouchKnobArea { 2278, 307, 140, 140 },
                                             velocityDisplayArea { 2452, 164, 84, 67 }, aftertouchDisplayArea { 2452, 343, 84, 67 };

    KRV_MIDI_Panel (juce::AudioProcessorValueTreeState& state, KRV_XMod_Panel& xmod, juce::AudioProcessorEditor& editor);
    ~KRV_MIDI_Panel() override;

    void resized() override;
    /** The destination menus grow with the editor. */
    void transformChanged (juce::AffineTransform t) override;

    juce::AudioProcessorValueTreeState& parameters;
    VK_ModdedComponentWrapper velocityAmount, aftertouchAmount;
    MidiDisplayWrapper velocityDestination { false };
    MidiDisplayWrapper aftertouchDestination { true };

private:
    template <size_t N>
    void followDestination (VK_ModdedComponentWrapper& knob, const std::array<juce::String, N>& amountIDs, float value);

    JUCE_DECLARE_NON_COPYABLE (KRV_MIDI_Panel)
};
