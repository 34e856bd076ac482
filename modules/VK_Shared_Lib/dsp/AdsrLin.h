#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace vantik::ryn::dsp
{
/** Envelope of straight segments: attack from the current value up to 1, decay to the sustain
    level, a slope from the sustain level down to 0 over the sustain time (a sustain time of
    1998 s or more holds the level), and a release from wherever it is down to 0.
    Every section takes at least one sample. */
struct AdsrLin
{
    enum Section : std::int32_t
    {
        idle = 0,
        attack = 1,
        decay = 2,
        sustain = 3,
        release = 4
    };

    static constexpr std::int64_t forever = std::numeric_limits<std::int64_t>::max();
    static constexpr float hold_time = 1998.0f;

    float sample_freq = 44100.0f;
    float attack_time = 0.01f;
    float decay_time = 0.1f;
    float sustain_level = 0.85f;
    float sustain_time = 4.0f;
    float release_time = 0.25f;
    double value = 0.0;
    double step = 0.0;
    std::int64_t remaining = forever;
    std::int32_t section = idle;

    /** Samples in a section of the given length: at least one. */
    std::int64_t samples_of (float seconds) const noexcept
    {
        const float x = seconds * sample_freq;
        if (! (x >= 1.0f)) // also NaN
            return 1;
        if (x >= 9.0e18f)
            return forever;
        return (std::int64_t) x;
    }

    /** Note-on: rises from the current value (not from 0) to 1 in the attack time. */
    void start_attack() noexcept
    {
        remaining = samples_of (attack_time);
        step = (1.0 - value) / (double) remaining;
        section = attack;
    }

    /** Note-off: attack, decay and slope go into the release; idle and release stay as they are. */
    void start_release() noexcept
    {
        if (section == attack || section == decay || section == sustain)
        {
            section = sustain;
            set_next_section();
        }
    }

    /** One sample. */
    void tick() noexcept
    {
        value += step;
        const auto before = remaining;
        remaining -= 1;
        if (before <= 1)
            set_next_section();
    }

    /** Back to rest: value 0, idle. */
    void clear() noexcept
    {
        value = 0.0;
        step = 0.0;
        remaining = forever;
        section = idle;
    }

    /** Ends the current section and starts the next. */
    void set_next_section() noexcept
    {
        switch (section)
        {
            case attack:
                remaining = samples_of (decay_time);
                value = 1.0;
                step = ((double) sustain_level - 1.0) / (double) remaining;
                section = decay;
                break;

            case decay:
                value = sustain_level;
                if (sustain_time >= hold_time)
                {
                    // Held until the note is released.
                    remaining = forever;
                    step = 0.0;
                }
                else
                {
                    remaining = samples_of (sustain_time);
                    step = -(double) sustain_level / (double) remaining;
                }
                section = sustain;
                break;

            case sustain:
                if (std::abs (value) < 1.0e-9)
                {
                    clear();
                }
                else
                {
                    remaining = samples_of (release_time);
                    step = -value / (double) remaining;
                    section = release;
                }
                break;

            case release:
                clear();
                break;

            default:
                remaining = forever;
                break;
        }
    }
};
} // namespace vantik::ryn::dsp
