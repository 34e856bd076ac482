#include "synth/FilterWrapper.h"

#include <algorithm>
#include <cstdint>
#include <iostream>

namespace
{
// Cutoffs are kept above this: at zero the coefficient law divides by zero. Far below hearing.
constexpr float lowestCutoff = 0.01f;
} // namespace

FilterWrapper::FilterWrapper()
{
    std::cout << "FilterWrapper::FilterWrapper() : Uses classic filter.\n" << std::endl;
}

void FilterWrapper::set_sample_freq (float ladderRate) noexcept
{
    if (! (ladderRate > 0.0f) || ! std::isfinite (ladderRate))
        return;
    sampleRate = ladderRate;
    gainSmoothing = 1378.125f / ladderRate;
}

float FilterWrapper::fadedResonance (float c) const noexcept
{
    // Full resonance from 150 Hz up, none at 65 Hz and below.
    const float ratio = (c - 65.0f) / 85.0f;
    return (float) ((double) resonanceSet * std::max (0.0, (double) ratio));
}

void FilterWrapper::applyGainTarget (float f, float r) noexcept
{
    const float d = f - 0.25f;
    gainTarget = (24.0f * (d * d) + 0.5f) * r + (1.0f - r);
}

void FilterWrapper::update_eq (float newCutoff, float newResonance) noexcept
{
    if (! (newCutoff >= lowestCutoff))
        newCutoff = lowestCutoff;

    cutoff = newCutoff;
    resonanceSet = newResonance;
    float r = newResonance;
    if (newCutoff < 150.0f && fade > 0.0f)
        r = fadedResonance (newCutoff);
    resonance = r;

    const float f = newCutoff / sampleRate;
    k = 11.0f * r / (((8.0f * f + 5.0f) * f + 6.0f) * f + 2.0f);

    const double t = std::tan (3.141592653589793 * (double) f);
    g = (float) (1.0 / (1.0 / t + 1.0));
    h = (float) ((double) g * (1.0 - 1.0 / t));

    applyGainTarget (f, r);
}

void FilterWrapper::process_sample_fm_spl_cpp (float* buffer, const int* fm, float baseCutoff, float maxCutoff, long i, long j) noexcept
{
    float c = std::exp2 ((float) fm[i] * 1.5258789e-05f) * baseCutoff;
    if (! (c <= maxCutoff))
        c = maxCutoff;
    if (! (c >= lowestCutoff))
        c = lowestCutoff;
    cutoff = c;

    if (c < 350.0f)
    {
        float r = resonanceSet;
        if (c < 150.0f && fade > 0.0f)
            r = fadedResonance (c);
        resonance = r;
    }
    const float r = resonance;

    const float f = c / sampleRate;
    k = 12.0f * r / (((8.0f * f + 5.0f) * f + 6.0f) * f + 2.0f);

    // tan (pi f) by its series, accurate enough below a quarter of the ladder rate.
    const float w = 3.1415927f * f;
    const float w2 = w * w;
    const float t = ((w2 * 0.13333334f + 0.33333334f) * w2 + 1.0f) * w;
    g = 1.0f / (1.0f / t + 1.0f);
    h = (1.0f - 1.0f / t) * g;

    applyGainTarget (f, r);

    float* b = buffer + j;
    b[0] = process_sample_cpp (b[0]);
    b[1] = process_sample_cpp (b[1]);
    b[2] = process_sample_cpp (b[2]);
    b[3] = process_sample_cpp (b[3]);
}

void FilterWrapper::clear_buffers() noexcept
{
    x1 = 0.0f;
    y1 = y2 = y3 = y4 = 0.0f;
    gain = gainTarget;
}

//==============================================================================
// The block forms keep the ladder's state in registers and the drive's factor out of the loop (it
// depends on the feedback amount only); they compute exactly what process_sample_cpp computes.

void FilterWrapper::process_block_cpp (float* buffer, long n) noexcept
{
    const float drivenBy = drive ? driveFactor() : 1.0f;
    const bool driven = drive;
    const float kk = k, gg = g, hh = h, target = gainTarget, smoothing = gainSmoothing;
    float gn = gain, xp = x1, s1 = y1, s2 = y2, s3 = y3, s4 = y4;

    for (long i = 0; i < n; ++i)
    {
        gn += (target - gn) * smoothing;

        float u = buffer[i];
        if (driven)
            u = u * drivenBy;

        float s = s4 + 0.125f;
        s = s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s);
        u = u - kk * ((std::fabs (s) - s * s) * s + s - 0.138671875f);

        const float l1 = softLimit (s1);
        const float l2 = softLimit (s2);
        const float l3 = softLimit (s3);
        const float l4 = softLimit (s4);

        s1 = (xp + u) * gg - hh * l1;
        s2 = (s1 + l1) * gg - hh * l2;
        s3 = (s2 + l2) * gg - hh * l3;
        s4 = (s3 + l3) * gg - hh * l4;
        xp = u;

        buffer[i] = gn * s4;
    }

    gain = gn;
    x1 = xp;
    y1 = s1;
    y2 = s2;
    y3 = s3;
    y4 = s4;
}

#if defined(__SSE2__)
#include <emmintrin.h>

namespace
{
/** softLimit in four lanes: the same operations in the same order. */
inline __m128 softLimit4 (__m128 y, __m128 absMask) noexcept
{
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 half = _mm_set1_ps (0.5f);
    const __m128 a = _mm_and_ps (_mm_add_ps (y, one), absMask);
    const __m128 b = _mm_and_ps (_mm_sub_ps (y, one), absMask);
    const __m128 e = _mm_sub_ps (y, _mm_mul_ps (_mm_sub_ps (a, b), half));
    return _mm_sub_ps (y, _mm_mul_ps (_mm_mul_ps (_mm_and_ps (e, absMask), e), half));
}
} // namespace

void FilterWrapper::process_block_x4 (FilterWrapper* const ladder[4], float* const buffer[4], long n) noexcept
{
    if (n <= 0)
        return;

    // A missing ladder's lane runs on silence with every coefficient 0 and is not written back.
    alignas (16) float x1s[4] {}, y1s[4] {}, y2s[4] {}, y3s[4] {}, y4s[4] {}, gs[4] {}, hs[4] {}, ks[4] {};
    alignas (16) float gains[4] {}, targets[4] {}, smooth[4] {}, factors[4] { 1.0f, 1.0f, 1.0f, 1.0f };
    alignas (16) std::uint32_t driven[4] {};

    for (int l = 0; l < 4; ++l)
    {
        const FilterWrapper* f = ladder[l];
        if (f == nullptr)
            continue;
        x1s[l] = f->x1;
        y1s[l] = f->y1;
        y2s[l] = f->y2;
        y3s[l] = f->y3;
        y4s[l] = f->y4;
        gs[l] = f->g;
        hs[l] = f->h;
        ks[l] = f->k;
        gains[l] = f->gain;
        targets[l] = f->gainTarget;
        smooth[l] = f->gainSmoothing;
        driven[l] = f->drive ? 0xffffffffu : 0u;
        factors[l] = f->drive ? f->driveFactor() : 1.0f;
    }

    const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 g = _mm_load_ps (gs), h = _mm_load_ps (hs), k = _mm_load_ps (ks);
    const __m128 target = _mm_load_ps (targets), smoothing = _mm_load_ps (smooth);
    const __m128 factor = _mm_load_ps (factors);
    const __m128 drive = _mm_load_ps (reinterpret_cast<const float*> (driven));
    const __m128 offset = _mm_set1_ps (0.125f), lo = _mm_set1_ps (-1.0f), hi = _mm_set1_ps (1.0f);
    const __m128 bias = _mm_set1_ps (0.138671875f);
    __m128 gain = _mm_load_ps (gains), xp = _mm_load_ps (x1s);
    __m128 s1 = _mm_load_ps (y1s), s2 = _mm_load_ps (y2s), s3 = _mm_load_ps (y3s), s4 = _mm_load_ps (y4s);

    const auto step = [&] (__m128 u) noexcept
    {
        gain = _mm_add_ps (gain, _mm_mul_ps (_mm_sub_ps (target, gain), smoothing));
        u = _mm_or_ps (_mm_and_ps (drive, _mm_mul_ps (u, factor)), _mm_andnot_ps (drive, u));

        // s < -1 ? -1 : (s > 1 ? 1 : s), a NaN passing through as in the scalar form
        __m128 s = _mm_add_ps (s4, offset);
        s = _mm_max_ps (lo, _mm_min_ps (hi, s));
        const __m128 shaped = _mm_sub_ps (_mm_add_ps (_mm_mul_ps (_mm_sub_ps (_mm_and_ps (s, absMask), _mm_mul_ps (s, s)), s), s), bias);
        u = _mm_sub_ps (u, _mm_mul_ps (k, shaped));

        const __m128 l1 = softLimit4 (s1, absMask);
        const __m128 l2 = softLimit4 (s2, absMask);
        const __m128 l3 = softLimit4 (s3, absMask);
        const __m128 l4 = softLimit4 (s4, absMask);

        s1 = _mm_sub_ps (_mm_mul_ps (_mm_add_ps (xp, u), g), _mm_mul_ps (h, l1));
        s2 = _mm_sub_ps (_mm_mul_ps (_mm_add_ps (s1, l1), g), _mm_mul_ps (h, l2));
        s3 = _mm_sub_ps (_mm_mul_ps (_mm_add_ps (s2, l2), g), _mm_mul_ps (h, l3));
        s4 = _mm_sub_ps (_mm_mul_ps (_mm_add_ps (s3, l3), g), _mm_mul_ps (h, l4));
        xp = u;
        return _mm_mul_ps (gain, s4);
    };

    float* io[4];
    for (int l = 0; l < 4; ++l)
        io[l] = ladder[l] != nullptr ? buffer[l] : nullptr;

    long i = 0;
    // Four samples of each ladder at a time: a 4 x 4 transpose puts one sample of every ladder in a vector.
    for (; i + 4 <= n; i += 4)
    {
        __m128 r0 = io[0] != nullptr ? _mm_loadu_ps (io[0] + i) : _mm_setzero_ps();
        __m128 r1 = io[1] != nullptr ? _mm_loadu_ps (io[1] + i) : _mm_setzero_ps();
        __m128 r2 = io[2] != nullptr ? _mm_loadu_ps (io[2] + i) : _mm_setzero_ps();
        __m128 r3 = io[3] != nullptr ? _mm_loadu_ps (io[3] + i) : _mm_setzero_ps();
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
        r0 = step (r0);
        r1 = step (r1);
        r2 = step (r2);
        r3 = step (r3);
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
        if (io[0] != nullptr) _mm_storeu_ps (io[0] + i, r0);
        if (io[1] != nullptr) _mm_storeu_ps (io[1] + i, r1);
        if (io[2] != nullptr) _mm_storeu_ps (io[2] + i, r2);
        if (io[3] != nullptr) _mm_storeu_ps (io[3] + i, r3);
    }

    for (; i < n; ++i)
    {
        alignas (16) float v[4];
        for (int l = 0; l < 4; ++l)
            v[l] = io[l] != nullptr ? io[l][i] : 0.0f;
        _mm_store_ps (v, step (_mm_load_ps (v)));
        for (int l = 0; l < 4; ++l)
            if (io[l] != nullptr)
                io[l][i] = v[l];
    }

    _mm_store_ps (gains, gain);
    _mm_store_ps (x1s, xp);
    _mm_store_ps (y1s, s1);
    _mm_store_ps (y2s, s2);
    _mm_store_ps (y3s, s3);
    _mm_store_ps (y4s, s4);

    for (int l = 0; l < 4; ++l)
        if (auto* f = ladder[l])
        {
            f->gain = gains[l];
            f->x1 = x1s[l];
            f->y1 = y1s[l];
            f->y2 = y2s[l];
            f->y3 = y3s[l];
            f->y4 = y4s[l];
        }
}
#else
void FilterWrapper::process_block_x4 (FilterWrapper* const ladder[4], float* const buffer[4], long n) noexcept
{
    for (int l = 0; l < 4; ++l)
        if (ladder[l] != nullptr)
            ladder[l]->process_block_cpp (buffer[l], n);
}
#endif
