#pragma once

// Block version of the four-stage ladder low-pass: shaped resonance feedback, soft-limited stage states,
// optional input gain compensation for the resonance and a smoothed output gain. The owner sets the
// coefficients directly (stage gain r, stage feedback b, resonance k, output gain target and smoothing).
// Used by its test and the benchmark only: the voice runs its own per-sample ladder (FilterWrapper, in synth/).

namespace vantik::ryn::dsp
{
class VoviFilterSseGcc
{
public:
    VoviFilterSseGcc() = default;
    virtual ~VoviFilterSseGcc() = default;

    /** Filters n samples of buf in place (nothing for n <= 0). */
    void process_block (float* buf, long n) noexcept;

    /** Clears the memories; the output gain jumps to its target. */
    void clear_buffers() noexcept;

    float x1 = 0.0f; // previous input
    float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f; // stage states
    float b = 0.0f;  // stage feedback (pole) coefficient
    float r = 1.0f;  // stage gain; with b = 0 and r = 1 each stage is a plain two-tap sum
    float k = 0.0f;  // resonance
    float gain_target = 1.0f;
    float gain = 1.0f;
    float gain_smoothing = 1.0f;
    bool gain_compensation = false;
};
} // namespace vantik::ryn::dsp
