#include "VoviFilterSseGcc.h"

#include <algorithm>
#include <cmath>

namespace vantik::ryn::dsp
{
namespace
{
inline float soften (float o) noexcept
{
    if (std::abs (o) <= 1.0f)
        return o;

    const float over = o - std::clamp (o, -1.0f, 1.0f);
    return o - 0.5f * over * std::abs (over);
}

/** A rational approximation of tanh. */
inline float tanhApprox (float h) noexcept
{
    const float h2 = h * h, h4 = h2 * h2, h6 = h4 * h2;
    return h * (135135.0f + 17325.0f * h2 + 378.0f * h4 + h6) / (135135.0f + 62370.0f * h2 + 3150.0f * h4 + 28.0f * h6);
}
} // namespace

void VoviFilterSseGcc::process_block (float* buf, long n) noexcept
{
    for (long i = 0; i < n; ++i)
    {
        float x = buf[i];
        gain += (gain_target - gain) * gain_smoothing;

        if (compensate_input)
        {
            float h = std::clamp (k / 5.5f, 0.0f, 1.0f);
            h = (1.0f - h) * (1.0f - 4.0f * (h - 0.5f) * (h - 0.5f)) * 4.0f;
            x *= tanhApprox (h) * 1.017294f * 0.625f + 1.0f;
        }

        const float f = std::clamp (s3 + 0.125f, -1.0f, 1.0f);
        x -= k * (f * (std::abs (f) - f * f) + f - 0.138671875f);

        const float c0 = soften (s0), c1 = soften (s1), c2 = soften (s2), c3 = soften (s3);
        s0 = (x1 + x) * r - b * c0;
        s1 = (s0 + c0) * r - b * c1;
        s2 = (s1 + c1) * r - b * c2;
        s3 = (s2 + c2) * r - b * c3;
        x1 = x;

        buf[i] = gain * s3;
    }
}
} // namespace vantik::ryn::dsp
