#pragma once

// The voice's oscillator-modulation signal: a crossfade ("OscModMix") between a left source
// (oscillator 3 or the filter envelope, "ModMixLeft") and a right source (noise or the global LFO,
// "ModMixRight"), smoothed by a first-order low-pass at 4 kHz and scaled into pitch units
// (1/65536 octave) for the oscillators' FM inputs and the filter's cutoff modulation.
// Block-rate modulation takes one value per block (the block's first sample, unsmoothed);
// per-sample modulation writes a value per sample into the output buffer as int32.
// Audio thread only, apart from the fields parameter callbacks write (the ramp is atomic; the
// source indexes and switches are single words).

#include "VK_Shared_Lib/dsp/LinearRamp.h"
#include "VK_Shared_Lib/dsp/RynBasicArray.h"

#include <cstdint>

class OscVovi;

class ModSrcMixer
{
public:
    enum Source : int
    {
        SrcOsc3 = 0,
        SrcNoise = 1,
        SrcGlobalLfo = 2,
        SrcFilterEnv = 3,
        NbrSrc = 4
    };

    /** Pitch units per unit of modulation signal at full depth (0.708 octave). */
    static constexpr float fullModScale = 46421.332f;
    /** The filter's share of the block modulation value. */
    static constexpr float filterModRatio = 3.5294118f;

    /** The block's modulation values: F for the oscillators, Ff for the filter cutoff (pitch units). */
    struct Result
    {
        std::int32_t fm = 0;
        std::int32_t filter_fm = 0;
    };

    ModSrcMixer();
    virtual ~ModSrcMixer() = default;

    /** The smoothing low-pass follows the voice rate. */
    void set_sample_freq (float voiceRate) noexcept;

    /** "OscModMix": the crossfade glides to v over 64 samples. */
    void set_mix (float v) noexcept { _mix.set (v); }
    /** "ModMixLeft": the filter envelope instead of oscillator 3. */
    void set_left (bool filterEnvelope) noexcept;
    /** "ModMixRight": the global LFO instead of noise. */
    void set_right (bool globalLfo) noexcept;

    /** Voice reset: the crossfade snaps to its target and the smoothing memory is cleared. */
    void clear_buffers() noexcept;

    /** The scale in pitch units per unit of modulation signal for a depth: clamp(depth, 0, 1) x 46421.332. */
    static float mod_scale (float depth) noexcept;

    /** Whether the modulation must run per sample: oscillator 3 is at audio pitch (detune + key + range
        of its core at least 12 semitones) or the crossfade heads above 0. */
    bool needs_per_sample (const OscVovi& osc3) const noexcept;

    /** Block step with scale s (run after oscillator 3 rendered its block): advances the crossfade;
        per sample (_per_sample) the smoothed mix goes to _out as int32 pitch units, otherwise one value
        from the sources' first samples. */
    Result process_block (std::int64_t n, float s) noexcept;

    /** Oscillator 3 modulating itself sample by sample: each of its samples is rendered at its base
        pitch plus the previous sample's modulation value (prevFm for the first), written to its output
        buffer, and the smoothed mix of that sample becomes the next modulation value, also written to
        _out as int32. */
    Result process_osc3_per_sample (OscVovi& osc3, std::int64_t n, float s, std::int32_t prevFm) noexcept;

    /** Start of a per-sample walk through the mix over n samples: the crossfade advances, its value
        then moves linearly within the block. Used by the pulse oscillator. */
    void begin_per_sample (std::int64_t n) noexcept;

    /** The next sample of the walk: crossfaded and smoothed. */
    float next_sample() noexcept
    {
        const float a = _src_arr[(std::size_t) _idx_a][_pos];
        const float b = _src_arr[(std::size_t) _idx_b][_pos];
        const float x = a + (b - a) * _mix_val;
        const float y = smooth (x);
        ++_pos;
        _mix_val += _mix_inc;
        return y;
    }

    /** One step of the smoothing low-pass. */
    float smooth (float x) noexcept
    {
        const float y = b0 * x + b1 * _x1 - a1 * _y1;
        _x1 = x;
        _y1 = y;
        return y;
    }

    /** The filter's per-sample modulation from the oscillators' values: (v x 903) >> 8 in place. */
    static void to_filter_fm (std::int32_t* buf, std::int64_t n) noexcept;

    /** The cutoff factor of a filter modulation value: 2^(v / 65536). */
    static float cutoff_factor (std::int32_t filterFm) noexcept;

    /** The int32 view of the output buffer (valid after a per-sample step). */
    std::int32_t* out_int() noexcept { return reinterpret_cast<std::int32_t*> (_out); }

    /** A source buffer; unset sources read silence. */
    void set_source (int index, const float* buffer) noexcept;

    vantik::ryn::dsp::LinearRamp _mix { 1.0f, 64.0f };
    vantik::ryn::basic::Array<const float*, NbrSrc> _src_arr {};
    float b0 = 0.0f, b1 = 0.0f, a0 = 1.0f, a1 = 0.0f;
    float _x1 = 0.0f, _y1 = 0.0f;
    float _proto_b0 = 1.0f, _proto_b1 = 0.0f, _proto_a0 = 1.0f, _proto_a1 = 1.0f;
    float _sample_freq = 0.0f;
    float _cutoff = 4000.0f;
    float _b1_val = 0.0f; // the numerator's s term that a rate change copies into the prototype
    float* _out = nullptr;
    float _val = 0.0f;    // the block's modulation value (its first sample)
    float _mix_val = 0.0f;
    float _mix_inc = 0.0f;
    std::int64_t _pos = 0;
    bool _per_sample = false;
    bool _left_sel = false;
    bool _right_sel = false;
    std::int32_t _idx_a = SrcOsc3;
    std::int32_t _idx_b = SrcNoise;
};
