#pragma once

#include "synth/KRV_MacroParameter.h"
#include "synth/KorvalindeAudioProcessorBase.h"
#include "VK_Shared_Lib/parameters/VK_XModdedProcessor.h"

/** One voice's macro stage: four macro engine parameters, one per macro knob, that turn knob value,
    velocity and aftertouch into offsets on the voice's engine parameters of every mapped destination.
    It has no modulated parameters of its own. */
class MacroStage : public vantik::XModdedProcessor<KorvalindeAudioProcessorBase>
{
public:
    static constexpr int numMacros = 4;

    MacroStage (juce::AudioProcessorValueTreeState& tree, int voiceIndex, float sampleRate,
                vantik::ryn::mppi::TimeUnit& clock, vantik::MacroManager& macroManager, KRV_MidiModCurves& curves);
    ~MacroStage() override;

    /** Macro k, 1 to 4. */
    KRV_MacroParameter& getMacro (int k) noexcept;

    KRV_MacroParameter macro1, macro2, macro3, macro4;

private:
    JUCE_DECLARE_NON_COPYABLE (MacroStage)
};
