/*
 * Cross-fades two signals as a 0-or-1 switch moves: switch_to sets the target and per-sample step,
 * advance moves pos one chunk on and keeps its start in prev_pos, and mix ramps linearly between
 * the two.
 */
#include "SwitchCrossfade.h"

#include <algorithm>
#include <cmath>

namespace vantik::ryn::dsp
{
namespace
{
float inc_for (double fs, double time) noexcept
{
    const double len = fs * time;
    // A length under one sample (or NaN) gives an increment of 1; 44.1 kHz and 0.02 s give 1/882.
    return (float) (1.0 / (len > 1.0 ? len : 1.0)); // also 1 for NaN
}
} // namespace

void SwitchCrossfade::set_sample_freq (double fs) noexcept
{
    sample_freq = fs;
    const float new_inc = inc_for (fs, switch_time);

    if (new_inc != 0.0f)
        pos_step *= (double) inc / (double) new_inc;
    else
    {
        pos = target;
        pos_step = 0.0;
    }

    inc = new_inc;
}

void SwitchCrossfade::set_switch_time (double t) noexcept
{
    switch_time = t;
    inc = inc_for (sample_freq, t);
    pos_step = 1.0 / ((double) inc * (double) ref_rate);
}

void SwitchCrossfade::switch_to (int v) noexcept
{
    const float t = v != 0 ? 1.0f : 0.0f;

    if (inc != 0.0f)
        pos_step = 1.0 / ((double) inc * (double) ref_rate);
    else
    {
        pos = t;
        pos_step = 0.0;
    }

    target = t;
}

void SwitchCrossfade::advance (long n) noexcept
{
    // Saved before the early return, so a resting switch mixes with a flat position.
    prev_pos = (float) pos;

    if (pos_step == 0.0 || n <= 0)
        return;

    const double move = pos_step * (double) n;

    if (pos < target)
        pos = std::min ((double) target, pos + move);
    else
        pos = std::max ((double) target, pos - move);

    if (pos == (double) target)
        pos_step = 0.0;
}

void SwitchCrossfade::mix (float* out, const float* first, const float* second, long n) const noexcept
{
    if (n <= 0)
        return;

    const float a = prev_pos;
    const auto b = (float) pos;

    if (a < 1.0e-5f && b < 1.0e-5f)
    {
        if (out != first)
            std::copy (first, first + n, out);
        return;
    }

    if (a > 0.99999f && b > 0.99999f)
    {
        if (out != second)
            std::copy (second, second + n, out);
        return;
    }

    const float d = (b - a) / (float) n;
    // x runs a, a+d, ... and stops one step short of b, where the next chunk begins: a=0, b=1, n=4
    // gives 0, 0.25, 0.5, 0.75.
    for (long i = 0; i < n; ++i)
    {
        const float x = a + (float) i * d;
        out[i] = (1.0f - x) * first[i] + x * second[i];
    }
}
} // namespace vantik::ryn::dsp
