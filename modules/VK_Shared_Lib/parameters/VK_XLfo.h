#pragma once

#include "VK_Modulator.h"
#include "VK_Shared_Lib/dsp/LfoModule.h"
#include "VK_Shared_Lib/dsp/TimeUnit.h"

namespace vantik
{
/** The LFO of one modulatable parameter: an LfoModule driven by seven host sub-parameters, with
    its period and fade-in in beats of the modulation clock. Delivers one value per block:
    depth × waveform × sign × fade-in. */
class XLfo : public Modulator
{
public:
    XLfo (XModParameter& ownerParameter, ryn::mppi::TimeUnit& modulationClock);
    ~XLfo() override;

    void attachParameters (juce::AudioProcessorValueTreeState& tree, const juce::String& baseID) override;
    float getValue() override;
    void setSampleRate (float rate) override;
    void tick (float n) override;
    void clearBuffers() override;
    void updateTempo() override;

    /** A note starts: the phase goes back to the resync point (unless free-running), the fade-in restarts, and the LFO ticks. */
    void noteOn();

    // The sub-parameters' reactions (engine values).
    void rateChanged (float beats);
    void depthChanged (float depth);
    void shapeChanged (float shape);
    void sampleHoldChanged (float periods);
    void smoothingChanged (float periods);
    void resyncChanged (float value);
    void fadeInChanged (float beats);

    /** Host shape index to waveform number (passes through unchanged). */
    static const int32_t WF_TYPE[10];

    ryn::dsp::LfoModule lfo;
    float fade_rate = 44100.0f;
    float fade_time = 0.0f;
    float fade_start = 0.001f;
    double fade_level = 1.0;
    double fade_growth = 1.0;
    float shape_sign = 1.0f;
    float resync_phase = 0.0f;
    int32_t resync_limit = 99;
    bool free_running = false;

    RampedQueueableParameter rate_param;
    RampedQueueableParameter depth_param;
    StaticParameter shape_param;
    RampedQueueableParameter snh_param;
    RampedQueueableParameter smooth_param;
    RampedQueueableParameter resync_param;
    RampedQueueableParameter fade_in_param;

    ryn::mppi::TimeUnit& clock;

private:
    void updateFadeGrowth();
    void restartFade();
};
} // namespace vantik
