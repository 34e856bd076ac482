#pragma once

#include "VK_Modulator.h"
#include "VK_Shared_Lib/dsp/AdsrLin.h"
#include "VK_Shared_Lib/dsp/TimeUnit.h"

namespace vantik
{
/** The envelope of one modulatable parameter: a linear envelope driven by seven host
    sub-parameters, with times in beats of the modulation clock and a velocity-scaled amount. */
class XAdsr : public Modulator
{
public:
    XAdsr (XModParameter& ownerParameter, ryn::mppi::TimeUnit& modulationClock);
    ~XAdsr() override;

    void attachParameters (juce::AudioProcessorValueTreeState& tree, const juce::String& baseID) override;
    float getValue() override;
    void setSampleRate (float rate) override;
    void tick (float n) override;
    void clearBuffers() override;
    void updateTempo() override;

    /** A note starts: the attack rises from the current value, the envelope ticks. */
    void noteOn (float noteVelocity);
    /** A note ends: attack, decay and slope go into the release. */
    void noteOff();

    void amountChanged (float value);

    /** Envelope amounts at or below this contribute nothing and stand still. */
    static constexpr float amountThreshold = 0.01f;

    ryn::mppi::TimeUnit& clock;
    ryn::dsp::AdsrLin env;

    RampedQueueableParameter attack_param;
    RampedQueueableParameter decay_param;
    RampedQueueableParameter sus_time_param;
    RampedQueueableParameter sus_level_param;
    RampedQueueableParameter release_param;
    RampedQueueableParameter amount_param;
    RampedQueueableParameter velo_param;

    float velocity = 1.0f;
    float velo_amount = 0.0f;

private:
    float beatsToSeconds (float beats) const noexcept { return (float) ((double) beats * 60.0 / clock.bpm.load()); }
};
} // namespace vantik
