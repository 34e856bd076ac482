#pragma once

// The voice's noise source: a linear congruential generator whose bits make a random sign and one of
// 128 magnitudes between 0.5 and 1, coloured by one of two fixed second-order filters, "White" (a broad
// band-pass around 450 Hz) or "Pink" (a shelf falling above 1.73 kHz). Audio thread only; the filter
// choice may be written by a parameter callback (a single pointer).

#include <cstdint>

class NoiseGen
{
public:
    /** One colouring filter: the analogue prototype (B0 + B1 s + B2 s^2) / (A0 + A1 s + A2 s^2),
        normalised to f0, made digital by the bilinear transform with pre-warping at f0. */
    struct Filter
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a0 = 1.0f, a1 = 0.0f, a2 = 0.0f;
        float x[2] {}, y[2] {};
        std::int32_t pos = 0; // slot of the most recent sample
        float B0 = 1.0f, B1 = 0.0f, B2 = 0.0f, A0 = 1.0f, A1 = 0.0f, A2 = 0.0f;
        float sample_freq = 0.0f;
        float f0 = 1000.0f;

        /** Bilinear transform of the prototype at rate r with the gain given. */
        void design (double r, double gain) noexcept;
        /** Filters n samples in place. */
        void process (float* buf, std::int64_t n) noexcept;
        void clear() noexcept;
    };

    enum FilterIndex : int
    {
        White = 0,
        Pink = 1
    };

    NoiseGen();
    virtual ~NoiseGen() = default;

    /** Designs both filters for the voice rate r. Until the first call they pass the noise unchanged. */
    void set_sample_freq (float r) noexcept;

    /** "PinkNoiseState": 0 "White", otherwise "Pink". Takes effect at the next block. */
    void select_filter (bool pink) noexcept { _flt = &_filters[pink ? Pink : White]; }

    /** Writes n coloured noise samples to _out. */
    void process_block (std::int64_t n) noexcept;

    /** The next raw sample (before colouring). */
    float next_raw() noexcept;

    std::uint32_t _state = 1;
    std::uint32_t _bits = 0x3F000000u; // 0.5f
    Filter _filters[2];
    Filter* _flt = &_filters[White];
    float* _out = nullptr;
};
