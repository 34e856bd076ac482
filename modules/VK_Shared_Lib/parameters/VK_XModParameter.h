#pragma once

#include "VK_Parameter.h"
#include "VK_XAdsr.h"
#include "VK_XLfo.h"

#include <atomic>
#include <vector>

namespace vantik
{
/** How a modulated parameter combines its base value with its modulation (scaled by its modulation scale). */
enum XModParameterType : int32_t
{
    XModAdd = 0,      ///< base + mod
    XModExponent = 1, ///< base × 2^mod
    XModFactor = 2    ///< base × (1 + mod)
};

/** The engine-side value of a modulatable host parameter: a ramped parameter with its own LFO
    and envelope. Each block its module ticks it from the change queues; it advances its
    modulators once, combines the ramped base with the modulation, clamps the result to the host
    range and delivers it. While anything moves it keeps itself queued for the next block. */
class XModParameter : public RampedParameter
{
public:
    XModParameter (ryn::mppi::TimeUnit& modulationClock, int num, int den, XModParameterType type);
    ~XModParameter() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void attachToValueTreeParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID) override;
    void tick (float numSamples) override;
    void setSampleRate (float rate) override;
    /** Stops the base ramp at its target and drops a starting envelope back to 0 (a modulator was switched off). */
    void killRamp() override;
    /** The value last handed to the module. */
    float getValue() override;
    virtual void noteOn (int noteNumber, float velocity);
    /** Lets both modulators advance again; queues the parameter when one of them is active. */
    virtual void startTicking();

    /** Follows a host parameter: range, current value, listener. */
    void attachMainParameter (juce::RangedAudioParameter* host);
    /** Recomputes the delivered value (one base ramp step plus the current modulation). */
    void updateFinalValue();

    /** Modulators already advanced in this block; cleared by the module after its drains. */
    std::atomic<bool> advanced { false };
    float (*combine) (float base, float scaledMod) = nullptr;
    ryn::mppi::TimeUnit& clock;
    XLfo xlfo;
    XAdsr xadsr;
    int32_t note = 0;
    float note_velocity = 0.0f;
    float final_value = 0.0f;
    /** The host parameter's range, to which the delivered value is clamped. */
    float rangeStart = 0.0f;
    float rangeEnd = 0.0f;
    std::atomic<bool> final_dirty { true };
    bool clamp = true;
    float scale = 1.0f;
    int32_t tick_multiplier = 1;
    float own_rate = 48000.0f;
    /** The sub-parameter i of 14 (LFO 0 .. 6, then envelope 7 .. 13) as the module wired them
        (the modulators keep them; nullptr for one not wired). */
    Parameter* getSubParameter (int i) const noexcept
    {
        const auto& list = i < (int) xlfo.parameters.size() ? xlfo.parameters : xadsr.parameters;
        const auto at = (size_t) (i < (int) xlfo.parameters.size() ? i : i - (int) xlfo.parameters.size());
        return i >= 0 && at < list.size() ? list[at] : nullptr;
    }

protected:
    /** The note-on steps shared by every kind: modulators restarted, value dirty. */
    void startNote (int noteNumber, float velocity);

private:
    float stepBase();
};
} // namespace vantik
