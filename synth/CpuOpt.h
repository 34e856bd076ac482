#pragma once

/** The block copy and mix routines the voices call. They point at the plain routines from the
    start; the processor's construction selects them once more with init(), which changes nothing
    that a running instance could see. */
struct CpuOpt
{
    using CopyMixFn = void (*) (float* dst, const float* src, long n, float g0, float g1);

    /** dst[i] = src[i] * gain ramping from g0 towards g1 */
    static CopyMixFn copy_1_1_vlrauto;
    /** dst[i] += src[i] * gain ramping from g0 towards g1 */
    static CopyMixFn mix_1_1_vlrauto;

    /** Selects the plain routines (once per process is enough). */
    static void init() noexcept;
};
