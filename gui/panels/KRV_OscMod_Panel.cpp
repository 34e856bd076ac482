/*
 * Binds the oscillator-modulation rocker switch to its parameter and places it from its native
 * rectangle.
 */
#include "KRV_OscMod_Panel.h"

#include "gui/ImageHandler.h"
#include "synth/ParameterIDs.h"

KRV_OscMod_Panel::KRV_OscMod_Panel (juce::AudioProcessorValueTreeState& state, KRV_XMod_Panel& xmod, juce::AudioProcessorEditor& editorToUse)
    : KRV_Panel_Modded_Params (state, xmod, editorToUse),
      OscModState (Paths::Images.getImage ("KR2_RockerSwitchRed.png"))
{
    initialiseSwitch (OscModState, ParameterIDs::OscModState, {}, false, true);
}

void KRV_OscMod_Panel::resized()
{
    // Placed again from the native layout on every resize.
    OscModState.button.setBounds (nativeToLocal (oscModStateArea));
}
