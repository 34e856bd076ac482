/*
 * Implements the per-parameter LFO. Callbacks set the period and fade-in from beats at the clock's
 * tempo, the waveform and its sign from the shape index, the sample-and-hold and smoothing
 * lengths, the resync phase, and the depth, which also switches the modulator on or off. tick
 * advances the waveform by whole samples and multiplies an exponential fade level toward 1, and
 * getValue combines depth, waveform, sign and fade. noteOn and clearBuffers reset phase and fade.
 * updateTempo re-sends the rate always and the fade-in only when the tempo moved.
 */
#include "VK_XLfo.h"
#include "VK_XModParameterIDs.h"

#include <cmath>

namespace vantik
{
const int32_t XLfo::WF_TYPE[10] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };

namespace
{
    /** x to the power n (n ≥ 0) by repeated squaring. */
    double powerBySquaring (double x, int64_t n)
    {
        double result = 1.0;

        // Square-and-multiply example for n = 5 (binary 101): the first pass takes x, the second
        // skips x², and the third multiplies in x⁴, giving x⁵ in three passes. Any n ≤ 0 returns
        // 1.
        while (n > 0)
        {
            if ((n & 1) != 0)
                result *= x;
            x *= x;
            n >>= 1;
        }

        return result;
    }
} // namespace

XLfo::XLfo (XModParameter& ownerParameter, ryn::mppi::TimeUnit& modulationClock)
    : Modulator (ownerParameter), clock (modulationClock)
{
    // A depth at or below 0.001 keeps the LFO inactive (see depthChanged).
    threshold = 0.001f;
}

XLfo::~XLfo() = default;

void XLfo::attachParameters (juce::AudioProcessorValueTreeState& tree, const juce::String& baseID)
{
    namespace S = XModParameterIDs;

    initialiseParameter (tree, rate_param, baseID + S::LfoRate, [this] (float v) { rateChanged (v); });
    initialiseParameter (tree, depth_param, baseID + S::LfoDepth, [this] (float v) { depthChanged (v); });
    initialiseParameter (tree, shape_param, baseID + S::LfoShape, [this] (float v) { shapeChanged (v); });
    initialiseParameter (tree, snh_param, baseID + S::LfoSampleHold, [this] (float v) { sampleHoldChanged (v); });
    initialiseParameter (tree, smooth_param, baseID + S::LfoSmoothing, [this] (float v) { smoothingChanged (v); });
    initialiseParameter (tree, resync_param, baseID + S::LfoResync, [this] (float v) { resyncChanged (v); });
    initialiseParameter (tree, fade_in_param, baseID + S::LfoFadeIn, [this] (float v) { fadeInChanged (v); });
}

float XLfo::getValue()
{
    // A depth of zero or below returns 0 here.
    if (amount > 0.0f && active)
        return amount * (float) ((double) (lfo.get_val() * shape_sign) * fade_level);

    return 0.0f;
}

void XLfo::setSampleRate (float rate)
{
    sample_rate = rate;
    lfo.set_sample_freq (rate);
    // fade_rate mirrors the sample rate, so fade_time × fade_rate gives the fade length in
    // samples.
    fade_rate = rate;
    updateFadeGrowth();

    for (auto* p : parameters)
        p->setSampleRate (rate);
}

void XLfo::tick (float n)
{
    if (! isRunning())
        return;

    // Unlike the envelope, a block shorter than one sample truncates to 0 and advances nothing.
    const auto samples = (int64_t) n;

    if (fade_level < 1.0)
        fade_level = std::min (1.0, fade_level * powerBySquaring (fade_growth, samples));

    lfo.tick ((long) samples);
}

void XLfo::clearBuffers()
{
    lfo.use_osc().do_clear_buffers();
    lfo.use_osc().do_set_phase (0.0);
    restartFade();
}

void XLfo::updateTempo()
{
    // The rate always: setting a period restarts what some shapes count within it.
    const bool moved = tempoMovedSinceLastHeard (clock.bpm.load());
    redeliver (rate_param);
    redeliverIfMoved (fade_in_param, moved);
}

void XLfo::noteOn()
{
    // Free-running LFOs keep their phase across notes.
    if (! free_running)
        lfo.set_phase ((double) resync_phase);

    restartFade();
    ticking = true;
}

void XLfo::rateChanged (float beats)
{
    lfo.set_period ((float) ((double) beats * 60.0 / clock.bpm.load()));
}

void XLfo::depthChanged (float depth)
{
    // This runs only on the crossing from at-or-below threshold to above it; a change between two
    // active depths leaves the phase running. Setting snh_val to the reset oscillator's value
    // makes the held value start from the waveform's beginning too.
    if (amount <= threshold && depth > threshold)
    {
        // Switched on: the waveform starts from its beginning.
        auto& osc = lfo.use_osc();
        osc.do_set_phase (0.0);
        lfo.snh_phase = 0.0;
        lfo.snh_val = osc.do_get_val();
    }

    amount = depth;
    setActive (std::abs (depth) > threshold);
}

void XLfo::shapeChanged (float shape)
{
    // Indices out of range clamp: 12 becomes 9 and −1 becomes 0.
    const auto index = juce::jlimit (0, 9, (int) shape);
    const auto m = WF_TYPE[index];

    int type = 0;
    shape_sign = 1.0f;

    switch (m)
    {
        case 0: type = 0; break;                    // sine
        case 1: type = 1; break;                    // triangle
        case 2: type = 2; break;                    // square
        case 3: type = 3; break;                    // rising ramp
        case 4: type = 4; break;                    // rising half-cosine
        // Falling shapes reuse the rising waveform with shape_sign −1, which getValue multiplies
        // in.
        case 5: type = 3; shape_sign = -1.0f; break; // falling ramp
        case 6: type = 4; shape_sign = -1.0f; break; // falling half-cosine
        case 7: type = 9; break;                    // chaotic sine
        case 8: type = 6; break;                    // brown noise
        default: type = 7; break;                   // red noise
    }

    // The waveform is set only when it differs, so re-delivering the same shape leaves the
    // oscillator alone.
    if (type != lfo.get_type())
        lfo.set_type (type);
}

void XLfo::sampleHoldChanged (float periods) { lfo.set_snh (periods); }

void XLfo::smoothingChanged (float periods) { lfo.set_smooth (periods); }

void XLfo::resyncChanged (float value)
{
    // With resync_limit 99, values of 0.99 and above mean free-running; below that, the value is
    // the phase restored at note-on.
    free_running = value >= (float) resync_limit / 100.0f;

    if (! free_running)
        resync_phase = value;
}

void XLfo::fadeInChanged (float beats)
{
    fade_time = (float) ((double) beats * 60.0 / clock.bpm.load());
    updateFadeGrowth();
}

void XLfo::updateFadeGrowth()
{
    const double samples = (double) fade_time * (double) fade_rate;
    // The growth g solves fade_start × g^samples = 1. With fade_start 0.001 and 1000 samples, g =
    // exp(ln 1000 / 1000) ≈ 1.0069. A fade under one sample uses g = 1.
    fade_growth = samples < 1.0 ? 1.0 : std::exp (-std::log ((double) fade_start) / samples);
}

void XLfo::restartFade()
{
    // The fade starts at fade_start (0.001, about −60 dB) unless the fade is shorter than one
    // sample, in which case it starts at full level.
    fade_level = (double) fade_time * (double) fade_rate < 1.0 ? 1.0 : (double) fade_start;
}
} // namespace vantik
