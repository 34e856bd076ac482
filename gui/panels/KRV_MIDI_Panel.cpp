/*
 * Shows one knob for velocity amount and one for aftertouch amount, each with a popup display that
 * picks its destination. When a destination parameter changes, its listener rebinds the knob to
 * the amount parameter at that index in the matching table. As a result, one knob edits whichever
 * destination is selected, and the same knob keeps working across every switch.
 */
#include "KRV_MIDI_Panel.h"

#include "synth/ParameterIDs.h"

// The table's order is the order of the VelocityDestination index: index 0 binds GainVelAmount and
// index 8 binds Macro4VelAmount. The fixed size rejects surplus entries at compile time.
const std::array<juce::String, KRV_MidiDisplay::numVelocityDestinations> KRV_MIDI_Panel::velocityAmountParameterIDs {
    ParameterIDs::GainVelAmount,   ParameterIDs::VCFVelAmount,    ParameterIDs::ContourVelAmount,
    ParameterIDs::EmphasisVelAmount, ParameterIDs::FeedbackVelAmount, ParameterIDs::Macro1VelAmount,
    ParameterIDs::Macro2VelAmount, ParameterIDs::Macro3VelAmount, ParameterIDs::Macro4VelAmount,
};

// Ten entries, indexed by AftertouchDestination in the same way as the velocity table.
const std::array<juce::String, KRV_MidiDisplay::numAftertouchDestinations> KRV_MIDI_Panel::aftertouchAmountParameterIDs {
    ParameterIDs::GainATAmount,   ParameterIDs::VCFATAmount,    ParameterIDs::EmphasisATAmount, ParameterIDs::FeedbackATAmount,
    ParameterIDs::ModAmtATAmount, ParameterIDs::LfoRateATAmount, ParameterIDs::Macro1ATAmount,  ParameterIDs::Macro2ATAmount,
    ParameterIDs::Macro3ATAmount, ParameterIDs::Macro4ATAmount,
};

KRV_MIDI_Panel::KRV_MIDI_Panel (juce::AudioProcessorValueTreeState& state, KRV_XMod_Panel& xmod, juce::AudioProcessorEditor& ed)
    : KRV_Panel_Modded_Params (state, xmod, ed), parameters (state)
{
    // Plain knobs: the amounts carry no modulation of their own to select.
    KRV_GUI_Base::initialiseRotarySlider (velocityAmount, ParameterIDs::GainVelAmount, {});
    KRV_GUI_Base::initialiseRotarySlider (aftertouchAmount, ParameterIDs::GainATAmount, {});

    initialiseDisplay (&velocityDestination.display, velocityDestination.attachment, ParameterIDs::VelocityDestination);
    initialiseDisplay (&aftertouchDestination.display, aftertouchDestination.attachment, ParameterIDs::AftertouchDestination);

    // Neither amount knob accepts a dropped macro.
    velocityAmount.slider.acceptsMacros = false;
    aftertouchAmount.slider.acceptsMacros = false;

    // The final true applies the current destination at once, so the knob matches the saved choice
    // from the start.
    velocityDestination.listener.attachToValueTreeParameter (
        parameters.getParameter (ParameterIDs::VelocityDestination),
        [this] (float v) { followDestination (velocityAmount, velocityAmountParameterIDs, v); }, true);
    aftertouchDestination.listener.attachToValueTreeParameter (
        parameters.getParameter (ParameterIDs::AftertouchDestination),
        [this] (float v) { followDestination (aftertouchAmount, aftertouchAmountParameterIDs, v); }, true);
}

KRV_MIDI_Panel::~KRV_MIDI_Panel()
{
    velocityDestination.listener.detach();
    aftertouchDestination.listener.detach();

    for (auto* knob : { &velocityAmount, &aftertouchAmount })
        knob->slider.setLookAndFeel (nullptr);
}

template <size_t N>
void KRV_MIDI_Panel::followDestination (VK_ModdedComponentWrapper& knob, const std::array<juce::String, N>& amountIDs, float value)
{
    // The index truncates toward zero, so a value of 2.7 binds index 2, ContourVelAmount. For
    // velocity, 9 is past the nine entries and changes nothing.
    const auto index = (int) value;

    // A value outside the table leaves the knob on the parameter it has.
    if (index >= 0 && index < (int) N)
        knob.swapAttachment (parameters, amountIDs[(size_t) index]);
}

void KRV_MIDI_Panel::resized()
{
    place (velocityAmount.slider, velocityKnobArea);
    place (aftertouchAmount.slider, aftertouchKnobArea);
    place (velocityDestination.display, velocityDisplayArea);
    place (aftertouchDestination.display, aftertouchDisplayArea);
}

// The popup rows follow the editor's zoom, so both menus keep a scaled item height.
void KRV_MIDI_Panel::transformChanged (juce::AffineTransform t)
{
    const auto height = vantik::gui::PopupDisplay::scaledMenuItemHeight (t);
    velocityDestination.display.menuItemHeight = height;
    aftertouchDestination.display.menuItemHeight = height;
}
