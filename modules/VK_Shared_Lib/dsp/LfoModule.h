#pragma once

#include "LfoOsc.h"

#include <cstddef>
#include <cstdint>

namespace vantik::ryn::dsp
{
namespace detail
{
    constexpr std::size_t lfo_osc_sizes[] = { sizeof (LfoOscSin), sizeof (LfoOscTriangle), sizeof (LfoOscSquare),
                                              sizeof (LfoOscSaw), sizeof (LfoOscHalfCos), sizeof (LfoOscNoiseWhite),
                                              sizeof (LfoOscNoiseBrown), sizeof (LfoOscNoiseRed), sizeof (LfoOscNPhase),
                                              sizeof (LfoOscChaosin) };
    constexpr std::size_t lfo_osc_aligns[] = { alignof (LfoOscSin), alignof (LfoOscTriangle), alignof (LfoOscSquare),
                                               alignof (LfoOscSaw), alignof (LfoOscHalfCos), alignof (LfoOscNoiseWhite),
                                               alignof (LfoOscNoiseBrown), alignof (LfoOscNoiseRed), alignof (LfoOscNPhase),
                                               alignof (LfoOscChaosin) };

    template <std::size_t N>
    constexpr std::size_t lfo_osc_max (const std::size_t (&values)[N])
    {
        std::size_t m = 0;
        for (std::size_t v : values)
            m = v > m ? v : m;
        return m;
    }
} // namespace detail

/** Control-rate LFO: one of ten waveform oscillators held in place (no allocation when the
    waveform changes), followed by an optional sample-and-hold and an optional exponential
    smoother. Advanced a whole block at a time.

    Types: 0 sine, 1 triangle, 2 square, 3 saw (rising), 4 half-cosine ramp (rising), 5 white noise,
    6 brown noise, 7 red noise, 8 n-phase sine, 9 chaotic sine. */
class LfoModule
{
public:
    static constexpr int num_types = 10;

    LfoModule();
    ~LfoModule();
    LfoModule (const LfoModule& other);
    LfoModule& operator= (const LfoModule& other);

    /** Rate in Hz; then the sample-and-hold and the smoother follow it. */
    void set_sample_freq (float fs);
    /** Period in seconds; then the smoother and the sample-and-hold follow it. */
    void set_period (float seconds);
    /** Waveform 0 to 9 (other values are ignored). The phase carries over to the new waveform. */
    void set_type (int new_type);
    /** Advances n samples (n <= 0 does nothing). */
    void tick (long n);
    /** Sample-and-hold interval in periods; 1e-6 or less switches it off. */
    void set_snh (float interval);
    /** Smoothing time in periods; 0 or less switches it off. */
    void set_smooth (float time);
    /** Oscillator and sample-and-hold phase (reduced into [0, 1)); the held value is re-read. */
    void set_phase (double p);
    /** The smoother's value when on, else the held value when on, else the oscillator's value. */
    float get_val() const noexcept;

    /** What a cleared LFO does: the oscillator forgets its random state and restarts at phase 0. */
    void clear_buffers();

    /** After non-finite values were found downstream: clear_buffers, and the sample-and-hold and the
        smoother start again from 0 as well. */
    void recover() noexcept;

    LfoOscInterface& use_osc() noexcept { return *osc_ptr; }
    const LfoOscInterface& use_osc() const noexcept { return *osc_ptr; }
    int get_type() const noexcept { return type; }

    void update_snh();
    void update_smooth();

    static constexpr std::size_t max_osc_size() { return detail::lfo_osc_max (detail::lfo_osc_sizes); }
    static constexpr std::size_t max_osc_align() { return detail::lfo_osc_max (detail::lfo_osc_aligns); }

    alignas (detail::lfo_osc_max (detail::lfo_osc_aligns)) unsigned char osc_storage[detail::lfo_osc_max (detail::lfo_osc_sizes)];
    float sample_freq = -1.0f;
    float period = 1.0f;
    float variation[2] = { 0.0f, 0.0f };
    float snh_interval = 0.0f;
    float smooth_time = 0.0f;
    std::int32_t type = 0;
    double snh_phase = 0.0;
    double snh_step = 0.0;
    float snh_val = 0.0f;
    float smooth_val = 0.0f;
    float smooth_coef = 0.0f;
    bool snh_flag = false;
    bool smooth_flag = false;

private:
    LfoOscInterface* osc_ptr = nullptr; // the object living in osc_storage

    void construct_osc (int t);
    void copy_osc_from (const LfoModule& other);
    void destroy_osc() noexcept;
    void advance (long n);
};
} // namespace vantik::ryn::dsp
