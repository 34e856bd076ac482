/*
 * Plain loops over float blocks for four-times rate change, clipping and the envelope's saturation
 * curve; each routine forces n to at least 1.
 */
#include "synth/MiscFncCpp.h"

#include <cmath>

namespace MiscFncCpp
{
namespace
{
inline long atLeastOne (long n) noexcept { return n < 1 ? 1 : n; }

inline float saturateCurve (float e) noexcept
{
    const float d = e - 0.9f;
    // d + |d| is 0 up to 0.9 and 2d above it, so e = 1 gives 1 − 1.3 × 0.04 = 0.948.
    const float a = d + std::fabs (d);
    return e - 1.3f * (a * a);
}
} // namespace

float upsample_x4_linear (float* out, const float* in, long n, float previous) noexcept
{
    n = atLeastOne (n);
    float p = previous;
    for (long i = 0; i < n; ++i)
    {
        const float x = in[i];
        const float d = x - p;
        float* o = out + 4 * i;
        // Going from previous 0 to input 1, the four outputs are 0.25, 0.5, 0.75 and 1.
        o[0] = d * 0.25f + p;
        o[1] = d * 0.5f + p;
        o[2] = d * 0.75f + p;
        o[3] = x;
        p = x;
    }
    return p;
}

void downsample_x4_fir4 (float* out, const float* in, long n) noexcept
{
    n = atLeastOne (n);
    for (long i = 0; i < n; ++i)
    {
        const float* s = in + 4 * i;
        // The taps sum to 1, so a constant passes unchanged. out[i] is written only after
        // in[4i..4i+3] are read, which lets out be the same buffer as in.
        out[i] = s[3] * 0.17f + (s[2] * 0.33f + (s[1] * 0.33f + s[0] * 0.17f));
    }
}

void clip (float* x, long n) noexcept
{
    n = atLeastOne (n);
    for (long i = 0; i < n; ++i)
    {
        const float v = x[i];
        x[i] = v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
    }
}

void saturate_env (float* x, long n) noexcept
{
    n = atLeastOne (n);
    for (long i = 0; i < n; ++i)
        x[i] = saturateCurve (x[i]);
}

void saturate_env_and_multiply (float* x, const float* env, long n) noexcept
{
    n = atLeastOne (n);
    for (long i = 0; i < n; ++i)
        x[i] = x[i] * saturateCurve (env[i]);
}
} // namespace MiscFncCpp
