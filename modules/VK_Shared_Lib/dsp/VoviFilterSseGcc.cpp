/*
 * Per sample, the input may be boosted by resonance and is reduced by shaped feedback from the
 * last stage. Four stages each mix the previous stage's new output with their own softened old
 * state.
 */
#include "VK_Shared_Lib/dsp/VoviFilterSseGcc.h"

#include <cmath>

namespace vantik::ryn::dsp
{
namespace
{
inline float clampUnit (float v) noexcept { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); }

inline float soften (float o) noexcept
{
    if (std::fabs (o) <= 1.0f)
        return o;
    const float e = o - clampUnit (o);
    // Beyond ±1 the excess e is cut by half its square: 1.5 becomes 1.375.
    return o - 0.5f * e * std::fabs (e);
}
} // namespace

void VoviFilterSseGcc::process_block (float* buf, long n) noexcept
{
    for (long i = 0; i < n; ++i)
    {
        float x = buf[i];

        gain += (gain_target - gain) * gain_smoothing;

        if (gain_compensation)
        {
            float h = k / 5.5f;
            if (! (h >= 0.0f))
                h = 0.0f;
            if (h > 1.0f)
                h = 1.0f;
            const float c = h - 0.5f;
            h = (1.0f - h) * (1.0f - 4.0f * (c * c)) * 4.0f;
            const float h2 = h * h;
            // A rational approximation of tanh(h); h itself is zero at k = 0 and at k ≥ 5.5.
            const float t = h * (135135.0f + h2 * (17325.0f + h2 * (378.0f + h2)))
                            / (135135.0f + h2 * (62370.0f + h2 * (3150.0f + h2 * 28.0f)));
            x *= t * 1.017294f * 0.625f + 1.0f;
        }

        const float f = clampUnit (s3 + 0.125f);
        // At s3 = 0, f = 0.125 and the curve gives 0.138671875, so the constant makes the feedback
        // zero for a silent filter.
        x -= k * (f * (std::fabs (f) - f * f) + f - 0.138671875f);

        // All four are softened before any state changes, since each stage reads its own old
        // value.
        const float c0 = soften (s0);
        const float c1 = soften (s1);
        const float c2 = soften (s2);
        const float c3 = soften (s3);

        s0 = (x1 + x) * r - b * c0;
        s1 = (s0 + c0) * r - b * c1;
        s2 = (s1 + c1) * r - b * c2;
        s3 = (s2 + c2) * r - b * c3;
        x1 = x;

        buf[i] = gain * s3;
    }
}

void VoviFilterSseGcc::clear_buffers() noexcept
{
    x1 = s0 = s1 = s2 = s3 = 0.0f;
    gain = gain_target;
}
} // namespace vantik::ryn::dsp
