/*
 * Crossfades two selectable modulation sources and turns the result into integer
 * frequency-modulation amounts, including one scaled for the filter. One side is oscillator 3 or
 * the filter envelope, the other is noise or the global LFO. process_block works from the source
 * buffers, optionally per sample through smooth, with coefficients from set_sample_freq.
 * process_osc3_per_sample instead runs oscillator 3 in a sample-by-sample loop that feeds the mix
 * back into its pitch. Unset or null sources point at a zero buffer.
 */
#include "synth/ModSrcMixer.h"
#include "VK_Shared_Lib/dsp/DspMath.h"

#include "synth/OscVovi.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr std::size_t maxBlock = 8192; // a scratch buffer

// What an unset source reads.
const float silence[maxBlock] = {};


std::int32_t filterShare (std::int32_t v) noexcept
{
    // A 64-bit product, then a shift by 8, gives about 3.53 × v: 256 gives 903 and -256 gives
    // -903.
    return (std::int32_t) (((std::int64_t) v * 903) >> 8);
}
} // namespace

ModSrcMixer::ModSrcMixer()
{
    for (auto& s : _src_arr)
        s = silence;

    // Coefficients exist from construction, before the owner sets the voice rate.
    set_sample_freq (88200.0f);
}

void ModSrcMixer::set_source (int index, const float* buffer) noexcept
{
    if (index >= 0 && index < NbrSrc)
        _src_arr[(std::size_t) index] = buffer != nullptr ? buffer : silence;
}

void ModSrcMixer::set_sample_freq (float voiceRate) noexcept
{
    // The negated test also rejects NaN, since every comparison with NaN is false.
    if (! (voiceRate > 2.0f * _cutoff) || ! std::isfinite (voiceRate))
        return; // no low-pass at or above Nyquist: keep what we have

    _sample_freq = voiceRate;
    _proto_b1 = _b1_val;

    // k = cot(π · cutoff / rate), the prewarped term of a one-pole bilinear transform.
    const double k = 1.0 / std::tan (3.141592653589793 * (double) _cutoff / (double) voiceRate);
    const double norm = k + 1.0;
    b0 = (float) (((double) _proto_b1 * k + 1.0) / norm);
    b1 = (float) ((1.0 - (double) _proto_b1 * k) / norm);
    a0 = 1.0f;
    a1 = (float) ((1.0 - k) / norm);
}

void ModSrcMixer::set_left (bool filterEnvelope) noexcept
{
    _left_sel = filterEnvelope;
    _idx_a = filterEnvelope ? SrcFilterEnv : SrcOsc3;
}

void ModSrcMixer::set_right (bool globalLfo) noexcept
{
    _right_sel = globalLfo;
    _idx_b = globalLfo ? SrcGlobalLfo : SrcNoise;
}

void ModSrcMixer::clear_buffers() noexcept
{
    _mix.snap();
    _x1 = 0.0f;
    _y1 = 0.0f;
}

float ModSrcMixer::mod_scale (float depth) noexcept
{
    // Depth is clamped to 0..1 before scaling, so 1.7 gives fullModScale.
    const float d = depth > 0.0f ? std::min (depth, 1.0f) : 0.0f; // NaN gives 0
    return d * fullModScale;
}

bool ModSrcMixer::needs_per_sample (const OscVovi& osc3) const noexcept
{
    const float s = osc3._pitch_detune + osc3._pitch_key + osc3._pitch_range;
    // Per-sample work is needed when oscillator 3's three pitch terms sum to 12 or more, or when
    // the mix target is above 0.
    return s >= 12.0f || _mix.get_target() > 0.0f;
}

ModSrcMixer::Result ModSrcMixer::process_block (std::int64_t n, float s) noexcept
{
    if (n < 1)
        n = 1;

    const float v = _mix.get_current();
    // The mix ramp moves a whole block forward even when only its first sample is used.
    _mix.advance ((long) n);
    const float e = _mix.get_current();

    const float* a = _src_arr[(std::size_t) _idx_a];
    const float* b = _src_arr[(std::size_t) _idx_b];
    float first;

    if (_per_sample && _out != nullptr)
    {
        const float inc = (e - v) / (float) n;
        for (std::int64_t i = 0; i < n; ++i)
            _out[i] = a[i] + (b[i] - a[i]) * (v + (float) i * inc);

        for (std::int64_t i = 0; i < n; ++i)
            _out[i] = smooth (_out[i]);

        first = _out[0];
    }
    else
    {
        // At block rate only the first sample of each source is used, at the mix value the block
        // starts with.
        first = a[0] + (b[0] - a[0]) * v;
    }

    _val = first;

    Result r;
    // Both amounts come from the block's first mixed value, saturated into int32.
    r.fm = vantik::ryn::dsp::trunc_to_int32_saturating (s * first);
    r.filter_fm = vantik::ryn::dsp::trunc_to_int32_saturating (s * first * filterModRatio);

    if (_per_sample && _out != nullptr)
    {
        auto* values = out_int();
        for (std::int64_t i = 0; i < n; ++i)
            values[i] = vantik::ryn::dsp::trunc_to_int32_saturating (s * _out[i]);
    }

    return r;
}

void ModSrcMixer::begin_per_sample (std::int64_t n) noexcept
{
    if (n < 1)
        n = 1;

    const float before = _mix.get_current();
    _mix.advance ((long) n);
    const float after = _mix.get_current();

    _mix_val = before;
    // The ramp's start, step and position are left in members for next_sample to step through, and
    // _val holds the first mix of the two sources.
    _mix_inc = (after - before) / (float) n;
    _pos = 0;

    const float a = _src_arr[(std::size_t) _idx_a][0];
    const float b = _src_arr[(std::size_t) _idx_b][0];
    _val = a + (b - a) * before;
}

ModSrcMixer::Result ModSrcMixer::process_osc3_per_sample (OscVovi& osc3, std::int64_t n, float s, std::int32_t prevFm) noexcept
{
    if (n < 1)
        n = 1;

    osc3.update_pitch();
    begin_per_sample (n);

    auto* values = out_int();
    std::int32_t e = prevFm;

    for (std::int64_t i = 0; i < n; ++i)
    {
        // Each sample's pitch is the base plus the previous sample's FM amount, starting from
        // prevFm. Summing in 64 bits and then clamping keeps the pitch within int32.
        const std::int64_t p = (std::int64_t) osc3._pitch_base + e;
        osc3._wt._pitch = (std::int32_t) std::clamp<std::int64_t> (p, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
        osc3._wt._step = osc3.pitch_to_step (p);
        const float sample = osc3._wt.read_and_advance();
        if (osc3._out != nullptr)
            osc3._out[i] = sample;

        e = vantik::ryn::dsp::trunc_to_int32_saturating (s * next_sample());
        if (_out != nullptr)
            values[i] = e;
    }

    Result r;
    r.fm = e;
    // Returns the amount of the block's last sample together with its filter share.
    r.filter_fm = filterShare (e);
    return r;
}

void ModSrcMixer::to_filter_fm (std::int32_t* buf, std::int64_t n) noexcept
{
    if (buf == nullptr)
        return;

    for (std::int64_t i = 0; i < n; ++i)
        buf[i] = filterShare (buf[i]);
}

float ModSrcMixer::cutoff_factor (std::int32_t filterFm) noexcept
{
    // 65536 units per octave: 65536 gives 2 and -65536 gives 0.5.
    return std::exp2 ((float) filterFm * (1.0f / 65536.0f));
}
