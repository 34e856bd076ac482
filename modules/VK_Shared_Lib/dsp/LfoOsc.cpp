/*
 * Implements the LFO waveforms: the phased base turns rate and period into a per-sample phase
 * step, and the shape classes map phase to a value. The noise types draw from a seeded generator;
 * stepped noise draws once per 256 samples and passes each draw through one-pole stages whose gain
 * and coefficient follow rate and period. The n-phase and chaotic sines keep their own phase and
 * counters and recompute their steps whenever rate, period or a variation changes. Each do_tick
 * takes a whole block length and updates once, so values are read only at block ends.
 */
#include "LfoOsc.h"

#include "DspMath.h"
#include "InstanceSeed.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vantik::ryn::dsp
{
namespace
{
constexpr double pi = 3.141592653589793;

/** Samples per period, or 0 when rate or period make no sense (the oscillator then stands still). */
double samples_per_period (float fs, float period) noexcept
{
    const double spp = (double) fs * (double) period;
    // NaN, infinity, zero and negative products all give 0, and step_for then gives step 0.
    return (spp > 0.0 && std::isfinite (spp)) ? spp : 0.0;
}

double step_for (double samplesPerPeriod) noexcept
{
    return samplesPerPeriod > 0.0 ? 1.0 / samplesPerPeriod : 0.0;
}

/** Each instance starts from a seed of its own. */
std::uint64_t instance_seed() noexcept
{
    return InstanceSeed::next();
}

/** Gain and one-pole coefficient of the stepped noises: steps at fs / 256, corner at the LFO
    frequency (at most 0.4375 of the step rate), gain normalised for that corner. */
void noise_filter (float fs, float period, float& gain, float& coefficient) noexcept
{
    const double r = (double) fs / 256.0;
    const double inverse = period > 0.0f ? 1.0 / (double) period : HUGE_VAL;
    // Example: 44100 Hz and period 1 s give steps at about 172.3 Hz and a corner of 1 Hz; a period
    // of 0 or less clamps the corner to 0.4375 of the step rate.
    const double fc = std::min (inverse, 0.4375 * r);

    if (! (r > 0.0) || ! (fc > 0.0))
    {
        gain = 0.0f;
        coefficient = 0.0f;
        return;
    }

    const double b = std::cos (2.0 * pi * fc / r);
    const double t = 2.0 - b;
    // coefficient is the share of the gap a stage moves per step. Example: fc a quarter of r gives
    // b 0, t 2 and a coefficient of √3 − 1, about 0.732; a corner near 0 gives a coefficient near
    // 0.
    coefficient = (float) (std::sqrt (t * t - 1.0) + 1.0 - t);
    // The 1/2^30 factor pairs with the 0x3fffffff centring in do_tick; the square root raises the
    // gain as the corner falls, e.g. fc = r/8 doubles it.
    gain = (float) (std::sqrt (r / (2.0 * fc)) * (1.0 / 1073741824.0));
}
} // namespace

float lfo_sine_of_phase (double p) noexcept
{
    constexpr double c1 = 6.283185307179586;
    constexpr double c2 = -2.26548245743669;
    constexpr double c3 = -27.46903508512662;
    // The cubic starts with slope 2π, reaches exactly 1 with zero slope at q = 0.25, and is
    // mirrored into the other three quarters.
    const auto piece = [] (double q) { return q * (c1 + q * (c2 + q * c3)); };

    if (p < 0.25)
        return (float) piece (p);
    if (p < 0.5)
        return (float) piece (0.5 - p);
    if (p < 0.75)
        return (float) -piece (p - 0.5);
    return (float) -piece (1.0 - p);
}

//==============================================================================
void LfoOscPhased::do_set_sample_freq (float fs)
{
    sample_freq = fs;
    update_step();
}

void LfoOscPhased::do_set_period (float seconds)
{
    period = seconds;
    update_step();
}

void LfoOscPhased::update_step() noexcept
{
    step = step_for (samples_per_period (sample_freq, period));
}

float LfoOscTriangle::do_get_val() const
{
    // Phase 0 gives +1, 0.25 gives 0, 0.5 gives −1.
    return (float) (std::abs (4.0 * phase - 2.0) - 1.0);
}

float LfoOscHalfCos::do_get_val() const
{
    constexpr double c1 = 3.141592653589793;
    constexpr double c2 = -0.5663706143591725;
    constexpr double c3 = -3.4336293856408275;
    // piece(0.5) is exactly 1 and its slope at 0 is π, so phase 0 gives −1, 0.5 gives 0 and the
    // ramp nears +1 as phase nears 1.
    const auto piece = [] (double q) { return q * (c1 + q * (c2 + q * c3)); };

    if (phase < 0.5)
        return (float) -piece (0.5 - phase);
    return (float) piece (phase - 0.5);
}

//==============================================================================
LfoOscNoiseWhite::LfoOscNoiseWhite() : seed (instance_seed()) {}

void LfoOscNoiseWhite::do_tick (long n)
{
    advance_phase (n);
    lcg_draw (seed);
    // One draw per call, so the value changes once per block whatever n is.
    value = (float) ((double) seed * (1.0 / 1073741824.0) - 1.0);
}

void LfoOscNoiseWhite::do_clear_buffers()
{
    value = 0.0f;
    // Back to seed 1, so after clearing every instance repeats one sequence.
    seed = 1;
}

//==============================================================================
template <int numStages>
LfoOscSteppedNoise<numStages>::LfoOscSteppedNoise()
{
    noise_filter (sample_freq, period, gain, coefficient);
}

template <int numStages>
void LfoOscSteppedNoise<numStages>::do_set_sample_freq (float fs)
{
    LfoOscPhased::do_set_sample_freq (fs);
    noise_filter (sample_freq, period, gain, coefficient);
}

template <int numStages>
void LfoOscSteppedNoise<numStages>::do_set_period (float seconds)
{
    LfoOscPhased::do_set_period (seconds);
    noise_filter (sample_freq, period, gain, coefficient);
}

template <int numStages>
void LfoOscSteppedNoise<numStages>::do_tick (long n)
{
    advance_phase (n);
    counter += n;

    // counter carries the remainder: from 0, a block of 600 makes two draws and leaves 88.
    while (counter >= step_len)
    {
        counter -= step_len;
        lcg_draw (seed);
        float x = (float) ((std::int64_t) seed - 0x3fffffff) * gain;

        for (auto& stage : stages)
        {
            stage += (x - stage) * coefficient;
            x = stage;
        }
    }
}

template <int numStages>
void LfoOscSteppedNoise<numStages>::do_clear_buffers()
{
    for (auto& stage : stages)
        stage = 0.0f;
    counter = 0;
    seed = 1;
}

// Explicit instantiation, since the member definitions live only in this file.
template class LfoOscSteppedNoise<1>;
template class LfoOscSteppedNoise<2>;

LfoOscNoiseBrown::LfoOscNoiseBrown()
{
    seed = instance_seed();
}

//==============================================================================
LfoOscNPhase::LfoOscNPhase()
{
    recompute();
}

void LfoOscNPhase::do_set_sample_freq (float fs)
{
    sample_freq = fs;
    recompute();
}

void LfoOscNPhase::do_set_period (float seconds)
{
    period = seconds;
    recompute();
}

void LfoOscNPhase::do_set_variation (int index, float value)
{
    if (index == 0)
        variation0 = value;
    else if (index == 1)
        variation1 = value;
    else
        return;

    recompute();
}

void LfoOscNPhase::recompute() noexcept
{
    rate_factor = fast_exp2 (8.0f * variation0);

    // Example: variation1 0 gives 2 offsets, 0.5 gives 5, 1 gives 8.
    const float count = std::floor (variation1 * 6.0f + 2.0f + 0.5f);
    n = count >= 8.0f ? 8 : (count >= 2.0f ? (std::int32_t) count : 2); // 2 to 8 phases; NaN gives 2
    inv_n = 1.0f / (float) n;

    const double spp = samples_per_period (sample_freq, period);
    // The sine takes n periods per cycle, while the counter moves rate_factor offsets per period.
    // Example: n 4, variation0 0: one cycle over 4 periods, the offset changing each period.
    step = step_for (spp * n);
    counter_step = spp > 0.0 ? (double) rate_factor / spp : 0.0;
    if (! std::isfinite (counter_step))
        counter_step = 0.0;

    if (counter >= n)
        counter = std::fmod (counter, (double) n);
}

void LfoOscNPhase::do_set_phase (double p)
{
    phase = p;
    // Matches do_tick's ratio: the counter runs n × rate_factor times faster than the phase.
    counter = (double) n * (double) rate_factor * p;

    if (! std::isfinite (counter) || counter < 0.0)
        counter = 0.0;
    else if (counter >= n)
        counter = std::fmod (counter, (double) n);
}

void LfoOscNPhase::do_tick (long samples)
{
    phase += (double) samples * step;
    phase = wrap_phase (phase);

    counter += (double) samples * counter_step;
    if (counter >= n)
        counter = std::fmod (counter, (double) n);
}

float LfoOscNPhase::do_get_val() const
{
    // floor(counter)/n is below 1 and phase below 1, so one subtraction wraps a. Example: n 4,
    // counter 2.7, phase 0.6 give 1.1, then 0.1.
    double a = std::floor (counter) * inv_n + phase;
    if (a >= 1.0)
        a -= 1.0;
    return lfo_sine_of_phase (a);
}

//==============================================================================
LfoOscChaosin::LfoOscChaosin() : seed (instance_seed()) {}

void LfoOscChaosin::do_set_sample_freq (float fs)
{
    sample_freq = fs;
    recompute();
}

void LfoOscChaosin::do_set_period (float seconds)
{
    period = seconds;
    recompute();
}

void LfoOscChaosin::recompute() noexcept
{
    const double spp = samples_per_period (sample_freq, period);
    step = step_for (spp);
    // About two thirds of a period between disturbances, e.g. 29400 samples at 44100 Hz and 1 s.
    const double wait = std::floor (spp * 0.6666667 + 0.5);
    wait_len = wait < 4.0e18 ? (std::int64_t) wait : (std::int64_t) 4.0e18; // spp is finite and not negative
    wait_pos = 0;
}

void LfoOscChaosin::start_disturbance() noexcept
{
    active = true;

    lcg_draw (seed);
    const float e = (float) ((double) seed * (1.0 / 2147483648.0) * 4.0 - 2.0);
    const float m = fast_exp2 (e); // 1/4 to 4 periods per disturbance
    const double len = (double) period * (double) sample_freq * (double) m;
    // c runs from −1 to 1, a distance of 2; the fallback ends the disturbance within one tick.
    speed = len > 0.0 && std::isfinite (len) ? (float) (2.0 / len) : 2.0f;
    c = -1.0f;

    const std::uint32_t r = lcg_draw (seed);
    // Bits 4 to 7 below 5, 5 of their 16 patterns, pick the shift.
    kind = (r & 0xf0u) < 0x50u ? 1 : 0;

    if (kind == 1)
    {
        negate = 0;
        if (m >= 1.0f)
            negate = (std::int32_t) (lcg_draw (seed) & 1u);
    }
    else
    {
        lcg_draw (seed);
        const float h = (float) ((double) seed * (1.0 / 2147483648.0));
        height = h * h;
        negate = (std::int32_t) (lcg_draw (seed) & 1u);
    }

    wait_pos = 0;
}

void LfoOscChaosin::do_tick (long n)
{
    phase += (double) n * step;
    phase = wrap_phase (phase);

    if (! active)
    {
        wait_pos = std::min (wait_pos + (std::int64_t) n, wait_len);
        if (wait_pos >= wait_len)
            start_disturbance();
    }

    if (active)
    {
        c += (float) n * speed;

        if (c > 1.0f)
        {
            active = false;
            wait_pos = 0;
            c = 0.0f;
            speed = 0.0f;
            offset = 0.0f;
        }
        else
        {
            if (kind == 1)
                offset = c * 0.25f * (3.0f - c * c) + 0.5f; // a smooth shift by one whole cycle
            else
            {
                const float u = 1.0f - c * c;
                offset = u * u * height; // a bump that returns to 0
            }

            if (negate != 0)
                offset = -offset;
        }
    }
}

float LfoOscChaosin::do_get_val() const
{
    // floor wraps a into [0, 1) whichever sign the offset has.
    double a = phase + 1.0 + (double) offset;
    a -= std::floor (a);
    return lfo_sine_of_phase (a);
}

void LfoOscChaosin::do_clear_buffers()
{
    active = false;
    wait_pos = 0;
    c = 0.0f;
    speed = 0.0f;
    offset = 0.0f;
}
} // namespace vantik::ryn::dsp
