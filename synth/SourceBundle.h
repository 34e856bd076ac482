#pragma once

#include "VK_Shared_Lib/dsp/LinearRamp.h"

class OscVovi;

/** One channel of the source mixer: its input buffer, the oscillator whose mean pre-charges the DC
    blocker (none for noise and feedback), an on-factor and a level, and the gain ramp that moves to
    on-factor x level over 64 samples whenever either changes. Parameter callbacks may write the
    factors from another thread; the ramp is atomic, the factors are single words. */
struct SourceBundle
{
    SourceBundle() = default;

    /** Gain ramps move over ramp_time x ramp_rate = 64 samples. */
    static constexpr float gainRampTime = 1.0f;
    static constexpr float gainRampRate = 64.0f;

    /** Heads the gain for on-factor x level. */
    void retarget() noexcept { _gain.set (_on * _vol); }

    void set_on (float on) noexcept
    {
        _on = on;
        retarget();
    }

    void set_vol (float vol) noexcept
    {
        _vol = vol;
        retarget();
    }

    /** Advances the gain ramp by n samples and returns its value before and after. */
    void advance (long n, float& start, float& end) noexcept
    {
        start = _gain.get_current();
        _gain.advance (n);
        end = _gain.get_current();
    }

    /** Silent and settled: the gain heads for (about) zero and no longer moves. */
    bool is_silent() const noexcept { return ! (_gain.get_target() > 1e-06f) && ! _gain.is_moving(); }

    const float* _buf = nullptr;
    OscVovi* _src = nullptr;
    vantik::ryn::dsp::LinearRamp _gain { gainRampTime, gainRampRate };
    float _on = 1.0f;
    float _vol = 0.0f;
};
