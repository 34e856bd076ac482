/*
 * Implements the mixing routines. Plain scaling and clearing use Accelerate's vDSP. The ramped
 * gains and fill use plain loops.
 */
#include "BasicMixing.h"

#include "VK_Shared_Lib/platform/Accelerate.h"

namespace vantik::ryn::dsp
{
void BasicMixing::scale_1_v (float* buf, long n, float g) noexcept
{
    if (n <= 0)
        return;
    // The same buffer is passed as input and output with stride 1, so the scaling happens in
    // place.
    vDSP_vsmul (buf, 1, &g, buf, 1, (vDSP_Length) n);
}

void BasicMixing::copy_1_1_vlrauto (float* dst, const float* src, long n, float g0, float g1) noexcept
{
    if (n <= 0)
        return;

    // When the two gains are equal, the ramp arithmetic is skipped.
    if (g0 == g1)
    {
        for (long i = 0; i < n; ++i)
            dst[i] = src[i] * g0;
        return;
    }

    // This is the gain step per sample. With g0 0, g1 1 and n 4, the gains are 0, 0.25, 0.5 and
    // 0.75, which leaves 1 for the first sample of the next block.
    const float d = (g1 - g0) / (float) n;
    for (long i = 0; i < n; ++i)
        dst[i] = src[i] * (g0 + (float) i * d);
}

void BasicMixing::mix_1_1_vlrauto (float* dst, const float* src, long n, float g0, float g1) noexcept
{
    if (n <= 0)
        return;

    if (g0 == g1)
    {
        for (long i = 0; i < n; ++i)
            dst[i] += src[i] * g0;
        return;
    }

    const float d = (g1 - g0) / (float) n;
    for (long i = 0; i < n; ++i)
        dst[i] += src[i] * (g0 + (float) i * d);
}

void BasicMixing::clear (float* buf, long n) noexcept
{
    if (n <= 0)
        return;
    vDSP_vclr (buf, 1, (vDSP_Length) n);
}

void BasicMixing::fill (float* buf, long n, float v) noexcept
{
    for (long i = 0; i < n; ++i)
        buf[i] = v;
}
} // namespace vantik::ryn::dsp
