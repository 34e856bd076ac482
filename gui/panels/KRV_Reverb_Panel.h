#pragma once

// The reverb panel of the extended strip: size, decay, damping, mix, pre-delay, modulation rate and
// depth, the on switch, the padlock and the preset display. The preset (1 to 5 on the display) is
// stored as "ReverbPreset" (0 to 4) in "processor_data", where the processor applies it to the
// reverb's parameters. Each preset choice is one undo step of its own. The preset display lies
// above the lock's cover and stays usable while the reverb is locked. Message thread only.

#include "KRV_FX_Panel_Base.h"
#include "KRV_Panel_Modded_Params.h"
#include "KRV_ReverbPresetDisplay.h"

class KRV_Reverb_Panel : public KRV_Panel_Modded_Params,
                         public KRV_FX_Panel_Base
{
public:
    /** The parameters the reverb's padlock keeps when a patch loads. */
    static juce::StringArray lockedIDs();
    /** Menu texts of the presets 1 to 5. */
    static const juce::StringArray presetNames;

    KRV_Reverb_Panel (juce::AudioProcessorValueTreeState& state, KRV_XMod_Panel& xmod, juce::AudioProcessorEditor& editor,
                      juce::ValueTree& processorTree);
    ~KRV_Reverb_Panel() override;

    /** "ReverbPreset" moves the display (without storing it again); the lock flag as in the base. */
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    /** A restored state: the lock and the preset as the new tree holds them. */
    void valueTreeRedirected (juce::ValueTree&) override;
    void transformChanged (juce::AffineTransform t) override;
    void resized() override;
    void paint (juce::Graphics&) override {}

    juce::AudioProcessorValueTreeState& parameters;
    VK_ModdedComponentWrapper reverbSize, reverbDecay, reverbDamping, reverbMix, reverbPreDelay, reverbModFreq, reverbModDepth;
    SwitchWrapper reverbState;
    KRV_ReverbPresetDisplay presetDisplay;
    juce::GlowEffect presetGlow;

private:
    void storePreset();

    JUCE_DECLARE_NON_COPYABLE (KRV_Reverb_Panel)
};
