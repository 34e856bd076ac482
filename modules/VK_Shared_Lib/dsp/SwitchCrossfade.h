#pragma once

namespace vantik::ryn::dsp
{
/** A two-position switch (0 or 1) that cross-fades between its two routings in about switch_time
    seconds at the reference rate of 44.1 kHz. The owner advances it once per chunk and mixes with
    the positions before and after that advance. */
class SwitchCrossfade
{
public:
    SwitchCrossfade() = default;
    SwitchCrossfade (double fs, double time)
    {
        set_switch_time (time);
        set_sample_freq (fs);
    }
    virtual ~SwitchCrossfade() = default;

    void set_sample_freq (double fs) noexcept;
    void set_switch_time (double t) noexcept;
    /** Heads for position v (0 or 1). */
    void switch_to (int v) noexcept;
    /** Moves one chunk of n samples on; prev_pos keeps where the chunk started. */
    void advance (long n) noexcept;
    /** out[i] = (1 - x) * first[i] + x * second[i], x going from prev_pos towards pos over the n samples.
        out may be either input. */
    void mix (float* out, const float* first, const float* second, long n) const noexcept;

    double sample_freq = 44100.0;
    double switch_time = 0.02;
    float inc = 1.0f / 882.0f;
    float ref_rate = 44100.0f;
    float target = 0.0f;
    double pos = 0.0;
    double pos_step = 0.0;
    float prev_pos = 0.0f;
};
} // namespace vantik::ryn::dsp
