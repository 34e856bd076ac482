/*
 * Builds the envelope half of the XMod editor: two knobs, five faders and an envelope value
 * display. Each control is initialised with the shared selected parameter ID and its own
 * sub-parameter ID. The four time faders become timebase sliders tied to the XModSync parameter
 * and the envelope notch list. updateAttachments runs once all controls exist, and
 * writeStateToClipboard reports the seven values in a fixed order.
 */
#include "KRV_XADSR_Panel.h"

#include "VK_Shared_Lib/parameters/VK_ProcessorParameterFloat.h"
#include "synth/ParameterIDs.h"

namespace
{
// Native layout (editor coordinates, 2670 wide).
const juce::Rectangle<int> displayBounds { 949, 127, 384, 46 };
const juce::Rectangle<int> ampBounds { 810, 128, 140, 140 };
const juce::Rectangle<int> velocityBounds { 810, 298, 140, 140 };
constexpr int faderY = 138, faderW = 64, faderH = 318;
// resized reads these positions by index, so its fader array must keep this order. For example,
// the third fader, envSustainLevel, lands at x 1110.
constexpr int faderX[] = { 940, 1025, 1110, 1195, 1280 }; // attack, decay, slope start, slope time, release
} // namespace

KRV_XADSR_Panel::KRV_XADSR_Panel (juce::AudioProcessorValueTreeState& state, juce::AudioProcessorEditor& e, juce::String& selected)
    : KRV_XMod_Panel_Base (state, e, selected)
{
    createDisplay (vantik::gui::XMod_Parameter_Display::Env);

    initialiseXModKnob (envAmp, selectedParamID, ParameterIDs::EnvAmp);
    initialiseXModKnob (envVelocity, selectedParamID, ParameterIDs::EnvVelocity);
    initialiseXModSlider (envAttack, selectedParamID, ParameterIDs::EnvAttack);
    initialiseXModSlider (envDecay, selectedParamID, ParameterIDs::EnvDecay);
    initialiseXModSlider (envSustainLevel, selectedParamID, ParameterIDs::EnvSustainLevel);
    initialiseXModSlider (envSustainTime, selectedParamID, ParameterIDs::EnvSustainTime);
    initialiseXModSlider (envRelease, selectedParamID, ParameterIDs::EnvRelease);

    auto* sync = treeState.getParameter (ParameterIDs::XModSync);
    // Amount, velocity and sustain level are not times, so only these four get timebase behaviour.
    for (auto* w : { &envAttack, &envDecay, &envSustainTime, &envRelease })
        w->slider.setIsTimebaseSlider (true, vantik::TimebaseProcessorParameterFloat::XAdsrEnvNotchList, sync);

    updateAttachments();
    // toFront(false) raises the display above the faders without taking keyboard focus.
    display->toFront (false);
}

int KRV_XADSR_Panel::writeStateToClipboard (ClipboardState& state, int first)
{
    auto i = first;
    for (auto* w : { &envAmp, &envVelocity, &envAttack, &envDecay, &envSustainLevel, &envSustainTime, &envRelease })
    {
        // Looks the parameter up by the slider's component name, and a missing one is written as 0
        // so the slot still advances. Starting from first = 7, this writes slots 7 to 13 and
        // returns 14.
        auto* p = treeState.getParameter (w->slider.getName());
        state[(size_t) i++] = { w->suffix, p != nullptr ? p->getValue() : 0.0f };
    }
    return i;
}

void KRV_XADSR_Panel::resized()
{
    display->setBounds (fromNative (displayBounds));
    envAmp.slider.setBounds (fromNative (ampBounds));
    envVelocity.slider.setBounds (fromNative (velocityBounds));

    // This list must match the order of faderX.
    VK_XModComponentWrapper* faders[] = { &envAttack, &envDecay, &envSustainLevel, &envSustainTime, &envRelease };
    for (size_t i = 0; i < std::size (faders); ++i)
        faders[i]->slider.setBounds (fromNative ({ faderX[i], faderY, faderW, faderH }));
}
