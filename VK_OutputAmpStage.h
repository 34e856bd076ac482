#pragma once

// The instrument's output stage: the master gain after the effects. Built by the processor on the
// message thread; process() runs on the audio thread as the last step of the processor's block.

#include "VK_Shared_Lib/parameters/VK_XModdedProcessor.h"
#include "synth/KRV_XModParameter.h"
#include "synth/KorvalindeAudioProcessorBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** The master output gain: the value of "OutputGain", modulated by its own LFO and envelope,
    ramped so that gain changes never step. */
class VK_OutputAmpStage : public vantik::XModdedProcessor<KorvalindeAudioProcessorBase>
{
public:
    VK_OutputAmpStage (juce::AudioProcessorValueTreeState& tree, float sampleRate,
                       vantik::ryn::mppi::TimeUnit& xModTimeUnit, vantik::MacroManager& macros);
    ~VK_OutputAmpStage() override;

    /** Binds the gain to "OutputGain" and its modulation sub-parameters. */
    void initialiseParameters();

    /** Drains the queues once for the block, then applies the gain to every channel: a linear ramp
        from the previous gain when it changed, else a plain scale (nothing at exactly 1, a clear at exactly 0).

        silentInput says the buffer holds nothing but +0.0 (the caller knows it without looking): a
        settled positive gain then leaves it as it is without scaling it. Returns true when the
        buffer still holds nothing but +0.0. */
    bool process (juce::AudioBuffer<float>& buffer, bool silentInput = false);

    /** The longest ramp, in samples. A ramp spans the whole block up to this length; in longer blocks
        it ends here and the rest of the block gets the new gain, so that a change (and the fade-in of
        the first block) takes the same time whatever block size the host uses. */
    static constexpr int maxRampLength = 512;

    KRV_XModParameter outputGain;
    float gainTarget = 1.0f;
    float previousGain = 0.0f;
};
