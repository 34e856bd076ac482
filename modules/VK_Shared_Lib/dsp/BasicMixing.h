#pragma once

namespace vantik::ryn::dsp
{
/** Block gain, copy and mix routines. The ramped forms move the gain linearly from g0 towards g1:
    sample i gets g0 + i * (g1 - g0) / n, so the next block can start exactly at g1.
    A block of n <= 0 samples is left alone. */
struct BasicMixing
{
    /** buf[i] *= g */
    static void scale_1_v (float* buf, long n, float g) noexcept;
    /** dst[i] = src[i] * gain(i) */
    static void copy_1_1_vlrauto (float* dst, const float* src, long n, float g0, float g1) noexcept;
    /** dst[i] += src[i] * gain(i) */
    static void mix_1_1_vlrauto (float* dst, const float* src, long n, float g0, float g1) noexcept;
    /** n zeros */
    static void clear (float* buf, long n) noexcept;
    /** n copies of v */
    static void fill (float* buf, long n, float v) noexcept;
};
} // namespace vantik::ryn::dsp
