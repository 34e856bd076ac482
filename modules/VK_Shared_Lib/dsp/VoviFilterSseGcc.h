#pragma once

namespace vantik::ryn::dsp
{
/** The library's block version of the four-stage ladder filter: four bilinear one-pole stages with
    soft-limited states, resonance feedback from the last stage and a smoothed output gain. */
class VoviFilterSseGcc
{
public:
    /** Filters n samples in place. */
    void process_block (float* buf, long n) noexcept;

    float x1 = 0.0f;                         // previous input
    float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f; // stage states
    float b = 0.0f;                          // stage feedback
    float r = 0.0f;                          // stage gain
    float k = 0.0f;                          // resonance
    float gain_target = 1.0f;
    float gain = 1.0f;
    float gain_smoothing = 1.0f;
    bool compensate_input = false;
};
} // namespace vantik::ryn::dsp
