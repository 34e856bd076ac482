/*
 * Implements the per-parameter envelope. Seven sub-parameter callbacks write the envelope times
 * (converted from beats at the clock's current tempo), sustain level, amount and velocity depth
 * into a linear envelope. The owning parameter ticks it and reads getValue. noteOn restarts the
 * attack and marks the envelope ticking, and noteOff starts the release. updateTempo re-sends the
 * four time parameters when the tempo has moved, so their second values follow it.
 */
#include "VK_XAdsr.h"
#include "VK_XModParameterIDs.h"

#include <cmath>

namespace vantik
{
XAdsr::XAdsr (XModParameter& ownerParameter, ryn::mppi::TimeUnit& modulationClock)
    : Modulator (ownerParameter), clock (modulationClock)
{
    // Placeholders that hold only until setSampleRate and the sub-parameter callbacks overwrite
    // them.
    env.sample_freq = 44100.0f;
    env.attack_time = 0.01f;
    env.decay_time = 0.1f;
    env.sustain_level = 0.85f;
    env.sustain_time = 4.0f;
    env.release_time = 0.25f;
    env.clear();
}

XAdsr::~XAdsr() = default;

void XAdsr::attachParameters (juce::AudioProcessorValueTreeState& tree, const juce::String& baseID)
{
    namespace S = XModParameterIDs;

    initialiseParameter (tree, attack_param, baseID + S::EnvAttack, [this] (float v) { env.attack_time = beatsToSeconds (v); });
    initialiseParameter (tree, decay_param, baseID + S::EnvDecay, [this] (float v) { env.decay_time = beatsToSeconds (v); });
    initialiseParameter (tree, sus_time_param, baseID + S::EnvSustainTime, [this] (float v) { env.sustain_time = beatsToSeconds (v); });
    initialiseParameter (tree, sus_level_param, baseID + S::EnvSustainLevel, [this] (float v) { env.sustain_level = v; });
    initialiseParameter (tree, release_param, baseID + S::EnvRelease, [this] (float v) { env.release_time = beatsToSeconds (v); });
    initialiseParameter (tree, amount_param, baseID + S::EnvAmp, [this] (float v) { amountChanged (v); });
    initialiseParameter (tree, velo_param, baseID + S::EnvVelocity, [this] (float v) { velo_amount = v; });
}

float XAdsr::getValue()
{
    // Below the threshold the envelope contributes exactly 0, matching amountChanged, which
    // deactivates it there.
    if (std::abs (amount) <= amountThreshold)
        return 0.0f;

    // Velocity scaling example: with velo_amount 0.5 and velocity 0.6, the factor is (0.6 − 1) ×
    // 0.5 + 1 = 0.8. A velo_amount of 0 ignores velocity entirely.
    return amount * ((velocity - 1.0f) * velo_amount + 1.0f) * (float) env.value;
}

void XAdsr::setSampleRate (float rate)
{
    sample_rate = rate;
    env.sample_freq = rate;

    for (auto* p : parameters)
        p->setSampleRate (rate);
}

void XAdsr::tick (float n)
{
    if (! isRunning())
        return;

    // At least one envelope step runs per call, even for a fractional or zero block: n = 0.4 casts
    // to 0 and still ticks once.
    const auto samples = std::max ((int64_t) 1, (int64_t) n);

    for (int64_t i = 0; i < samples; ++i)
        env.tick();
}

void XAdsr::clearBuffers() { env.clear(); }

void XAdsr::updateTempo()
{
    // Only the four beat-based times depend on tempo; sustain level, amount and velocity depth are
    // not re-sent.
    const bool moved = tempoMovedSinceLastHeard (clock.bpm.load());
    redeliverIfMoved (attack_param, moved);
    redeliverIfMoved (decay_param, moved);
    redeliverIfMoved (sus_time_param, moved);
    redeliverIfMoved (release_param, moved);
}

void XAdsr::noteOn (float noteVelocity)
{
    env.start_attack();
    velocity = noteVelocity;
    ticking = true;
}

void XAdsr::noteOff() { env.start_release(); }

void XAdsr::amountChanged (float value)
{
    amount = value;
    setActive (std::abs (value) > amountThreshold);
}
} // namespace vantik
