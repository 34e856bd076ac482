/*
 * Implements the ladder's coefficient law and the ways of running it. One ladder can run at a
 * time, through Steps, process_block_cpp, or a per-sample FM form that recomputes its coefficients
 * from a modulation buffer. Many ladders can also run together, their state spread over the lanes
 * of SSE or AVX vectors. update_eq and the FM form turn a cutoff and a resonance into k, g, h and
 * a gain target. Every processing form reads those and advances the state x1, y1..y4 and gain. The
 * lane forms copy each ladder's state in, run the scalar step's operations lane by lane, and write
 * back only that state.
 */
#include "synth/FilterWrapper.h"
#include "VK_Shared_Lib/dsp/DspMath.h"

#include <algorithm>
#include <cstdint>
#include <iostream>

namespace
{
// Cutoffs are kept above this: at zero the coefficient law divides by zero. Far below hearing.
constexpr float lowestCutoff = 0.01f;
} // namespace

// Writes a notice to standard output each time a ladder is constructed.
FilterWrapper::FilterWrapper()
{
    std::cout << "FilterWrapper::FilterWrapper() : Uses classic filter.\n" << std::endl;
}

void FilterWrapper::set_sample_freq (float ladderRate) noexcept
{
    // Non-positive, NaN and infinite rates are ignored, and the old rate and smoothing stay.
    if (! (ladderRate > 0.0f) || ! std::isfinite (ladderRate))
        return;
    sampleRate = ladderRate;
    // The step shrinks as the rate grows: 1378.125 / 176400 = 1/128 per sample. The gain therefore
    // closes on its target in about the same time at any rate.
    gainSmoothing = 1378.125f / ladderRate;
}

float FilterWrapper::fadedResonance (float c) const noexcept
{
    // Full resonance from 150 Hz up, none at 65 Hz and below.
    const float ratio = (c - 65.0f) / 85.0f;
    // Examples: 107.5 Hz gives a ratio of 0.5 and half the set resonance. 65 Hz and below give 0.
    // Callers only use this below 150 Hz, where the ratio stays under 1.
    return (float) ((double) resonanceSet * std::max (0.0, (double) ratio));
}

void FilterWrapper::applyGainTarget (float f, float r) noexcept
{
    const float d = f - 0.25f;
    // With no resonance the target is 1. At full resonance it is 0.5 at f 0.25 and 24 × 0.0625 +
    // 0.5 = 2 at f 0.
    gainTarget = (24.0f * (d * d) + 0.5f) * r + (1.0f - r);
}

void FilterWrapper::update_eq (float newCutoff, float newResonance) noexcept
{
    // NaN and anything below 0.01 Hz become 0.01 Hz, which keeps the division by the tangent below
    // finite.
    if (! (newCutoff >= lowestCutoff))
        newCutoff = lowestCutoff;

    cutoff = newCutoff;
    // resonanceSet keeps the unfaded value, which the FM form fades again at its own per-sample
    // cutoffs.
    resonanceSet = newResonance;
    float r = newResonance;
    if (newCutoff < 150.0f && fade > 0.0f)
        r = fadedResonance (newCutoff);
    resonance = r;

    // f is the cutoff as a fraction of the ladder's rate; Filter's ceiling keeps it at or below
    // 0.1875.
    const float f = newCutoff / sampleRate;
    // The feedback falls as f rises. Near f 0 the divisor is 2, so k is 5.5 r. At f 0.1875 the
    // divisor is about 3.354, so k is about 3.28 r.
    k = 11.0f * r / (((8.0f * f + 5.0f) * f + 6.0f) * f + 2.0f);

    const double t = std::tan (3.141592653589793 * (double) f);
    // With t = tan(π f), g is t / (1 + t) and h works out to (t − 1) / (t + 1). Both are computed
    // in double and rounded to float once.
    g = (float) (1.0 / (1.0 / t + 1.0));
    h = (float) ((double) g * (1.0 - 1.0 / t));

    applyGainTarget (f, r);
}

void FilterWrapper::process_sample_fm_spl_cpp (float* buffer, const int* fm, float baseCutoff, float maxCutoff, long i, long j) noexcept
{
    // fm holds values in 1/65536 octave (1.5258789e-05 is 1/65536), so 65536 doubles the base
    // cutoff.
    float c = std::exp2 ((float) fm[i] * 1.5258789e-05f) * baseCutoff;
    // A NaN fails this test and takes maxCutoff; the lower limit then leaves it there.
    if (! (c <= maxCutoff))
        c = maxCutoff;
    if (! (c >= lowestCutoff))
        c = lowestCutoff;
    cutoff = c;

    // Resonance is recomputed only below 350 Hz. Above that, the value from the last update stays
    // in resonance.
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
    // t = w + w³/3 + 2w⁵/15, the first three terms of tan's series. g and h then follow
    // update_eq's law in float.
    const float t = ((w2 * 0.13333334f + 0.33333334f) * w2 + 1.0f) * w;
    g = 1.0f / (1.0f / t + 1.0f);
    h = (1.0f - 1.0f / t) * g;

    applyGainTarget (f, r);

    // j is the oversampled position of input sample i: processBlock passes 4 i, and processSample
    // passes 0 with its own four-value buffer.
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
    // The gain jumps to its target, so a reset voice starts without a gain glide.
    gain = gainTarget;
}

//==============================================================================
// The block forms keep the ladder's state in registers and the drive's factor out of the loop (it
// depends on the feedback amount only); they compute exactly what process_sample_cpp computes.

void FilterWrapper::process_block_cpp (float* buffer, long n) noexcept
{
    // Steps holds the ladder's state in locals for the loop; store writes it back, and without
    // that call the block would leave no trace.
    Steps run (*this);
    for (long i = 0; i < n; ++i)
        buffer[i] = run.step (buffer[i]);
    run.store (*this);
}

#if defined(__SSE2__)
#include <emmintrin.h>

namespace
{
/** softLimit in four lanes: the same operations in the same order. */
inline __m128 softLimit4 (__m128 y, __m128 absMask) noexcept
{
    // (|y + 1| − |y − 1|) / 2 is y limited to ±1, so e is the part of y beyond ±1, and the result
    // is y − |e| e / 2. For example, 0.5 stays 0.5, 2 gives 1.5 and −3 gives −1.
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 half = _mm_set1_ps (0.5f);
    const __m128 a = _mm_and_ps (_mm_add_ps (y, one), absMask);
    const __m128 b = _mm_and_ps (_mm_sub_ps (y, one), absMask);
    const __m128 e = _mm_sub_ps (y, _mm_mul_ps (_mm_sub_ps (a, b), half));
    return _mm_sub_ps (y, _mm_mul_ps (_mm_mul_ps (_mm_and_ps (e, absMask), e), half));
}

/** G groups of four ladders, each group in the lanes of one vector; the groups' steps are interleaved,
    so that one group's arithmetic fills the time another's waits for its previous result. */
template <std::size_t G>
void processLanes (FilterWrapper* const* ladder, float* const* buffer, long n) noexcept
{
    // Returns before reading any ladder, so a zero-length call leaves every state as it was.
    if (n <= 0)
        return;

    constexpr std::size_t L = 4 * G;
    // A missing ladder's lane runs on silence with every coefficient 0 and is not written back.
    alignas (16) float x1s[L] {}, y1s[L] {}, y2s[L] {}, y3s[L] {}, y4s[L] {}, gs[L] {}, hs[L] {}, ks[L] {};
    // factors is not zero-initialised, but the loop below writes every entry before any lane reads
    // it.
    alignas (16) float gains[L] {}, targets[L] {}, smooth[L] {}, factors[L];
    alignas (16) std::uint32_t driven[L] {};

    for (std::size_t l = 0; l < L; ++l)
    {
        // Lanes of missing or undriven ladders multiply by 1.
        factors[l] = 1.0f;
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
        // An all-ones or all-zeros mask, so step can select the driven input with bitwise
        // operations instead of a branch.
        driven[l] = f->drive ? 0xffffffffu : 0u;
        factors[l] = f->drive ? f->driveFactor() : 1.0f;
    }

    // Clearing the sign bit gives the absolute value in softLimit4 and in the shaper.
    const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 offset = _mm_set1_ps (0.125f), lo = _mm_set1_ps (-1.0f), hi = _mm_set1_ps (1.0f);
    const __m128 bias = _mm_set1_ps (0.138671875f);

    __m128 g[G], h[G], k[G], target[G], smoothing[G], factor[G], drive[G];
    __m128 gain[G], xp[G], s1[G], s2[G], s3[G], s4[G];
    for (std::size_t q = 0; q < G; ++q)
    {
        const std::size_t o = 4 * q;
        g[q] = _mm_load_ps (gs + o);
        h[q] = _mm_load_ps (hs + o);
        k[q] = _mm_load_ps (ks + o);
        target[q] = _mm_load_ps (targets + o);
        smoothing[q] = _mm_load_ps (smooth + o);
        factor[q] = _mm_load_ps (factors + o);
        drive[q] = _mm_load_ps (reinterpret_cast<const float*> (driven + o));
        gain[q] = _mm_load_ps (gains + o);
        xp[q] = _mm_load_ps (x1s + o);
        s1[q] = _mm_load_ps (y1s + o);
        s2[q] = _mm_load_ps (y2s + o);
        s3[q] = _mm_load_ps (y3s + o);
        s4[q] = _mm_load_ps (y4s + o);
    }

    // One step of every group: the scalar step's operations in the same order, lane by lane.
    const auto step = [&] (__m128* u) noexcept
    {
        for (std::size_t q = 0; q < G; ++q)
        {
            // Per sample, the gain moves the smoothing fraction of its distance to the target.
            gain[q] = _mm_add_ps (gain[q], _mm_mul_ps (_mm_sub_ps (target[q], gain[q]), smoothing[q]));
            // Driven lanes take u × factor; the other lanes take u unchanged.
            __m128 v = _mm_or_ps (_mm_and_ps (drive[q], _mm_mul_ps (u[q], factor[q])), _mm_andnot_ps (drive[q], u[q]));

            // s < -1 ? -1 : (s > 1 ? 1 : s), a NaN passing through as in the scalar form
            __m128 s = _mm_add_ps (s4[q], offset);
            s = _mm_max_ps (lo, _mm_min_ps (hi, s));
            // shaped = (|s| − s²) s + s − bias. With s4 at 0, s is 0.125, (0.125 − 0.015625) ×
            // 0.125 + 0.125 is 0.138671875, and shaped is exactly 0, so a silent ladder feeds
            // nothing back.
            const __m128 shaped = _mm_sub_ps (_mm_add_ps (_mm_mul_ps (_mm_sub_ps (_mm_and_ps (s, absMask), _mm_mul_ps (s, s)), s), s), bias);
            v = _mm_sub_ps (v, _mm_mul_ps (k[q], shaped));

            const __m128 l1 = softLimit4 (s1[q], absMask);
            const __m128 l2 = softLimit4 (s2[q], absMask);
            const __m128 l3 = softLimit4 (s3[q], absMask);
            const __m128 l4 = softLimit4 (s4[q], absMask);

            // Each stage's new value is g times its input minus h times its own limited old value.
            // The first stage's input is the previous plus the current feedback input; every later
            // stage's input is the previous stage's new value plus that stage's limited old value.
            s1[q] = _mm_sub_ps (_mm_mul_ps (_mm_add_ps (xp[q], v), g[q]), _mm_mul_ps (h[q], l1));
            s2[q] = _mm_sub_ps (_mm_mul_ps (_mm_add_ps (s1[q], l1), g[q]), _mm_mul_ps (h[q], l2));
            s3[q] = _mm_sub_ps (_mm_mul_ps (_mm_add_ps (s2[q], l2), g[q]), _mm_mul_ps (h[q], l3));
            s4[q] = _mm_sub_ps (_mm_mul_ps (_mm_add_ps (s3[q], l3), g[q]), _mm_mul_ps (h[q], l4));
            xp[q] = v;
            // The output replaces the input in u, so the caller's vector carries the result back
            // to the transpose.
            u[q] = _mm_mul_ps (gain[q], s4[q]);
        }
    };

    float* io[L];
    for (std::size_t l = 0; l < L; ++l)
        io[l] = ladder[l] != nullptr ? buffer[l] : nullptr;

    const auto load = [] (const float* p, long i) { return p != nullptr ? _mm_loadu_ps (p + i) : _mm_setzero_ps(); };
    const auto store = [] (float* p, long i, __m128 v)
    {
        if (p != nullptr)
            _mm_storeu_ps (p + i, v);
    };

    long i = 0;
    // Four samples of each ladder at a time: a 4 x 4 transpose puts one sample of each of a group's
    // ladders in a vector.
    for (; i + 4 <= n; i += 4)
    {
        __m128 r[4][G];
        for (std::size_t q = 0; q < G; ++q)
        {
            // After the transpose, a holds sample i of the group's four ladders, b holds sample i
            // + 1, and so on.
            __m128 a = load (io[4 * q], i), b = load (io[4 * q + 1], i), c = load (io[4 * q + 2], i), d = load (io[4 * q + 3], i);
            _MM_TRANSPOSE4_PS (a, b, c, d);
            r[0][q] = a;
            r[1][q] = b;
            r[2][q] = c;
            r[3][q] = d;
        }
        // The steps run in sample order, each advancing every group by one sample.
        step (r[0]);
        step (r[1]);
        step (r[2]);
        step (r[3]);
        for (std::size_t q = 0; q < G; ++q)
        {
            __m128 a = r[0][q], b = r[1][q], c = r[2][q], d = r[3][q];
            _MM_TRANSPOSE4_PS (a, b, c, d);
            store (io[4 * q], i, a);
            store (io[4 * q + 1], i, b);
            store (io[4 * q + 2], i, c);
            store (io[4 * q + 3], i, d);
        }
    }

    // Remaining samples when n is not a multiple of 4. For example, n = 6 runs 4 through the
    // transposes and 2 here.
    for (; i < n; ++i)
    {
        alignas (16) float v[L];
        for (std::size_t l = 0; l < L; ++l)
            v[l] = io[l] != nullptr ? io[l][i] : 0.0f;
        __m128 r[G];
        for (std::size_t q = 0; q < G; ++q)
            r[q] = _mm_load_ps (v + 4 * q);
        step (r);
        for (std::size_t q = 0; q < G; ++q)
            _mm_store_ps (v + 4 * q, r[q]);
        for (std::size_t l = 0; l < L; ++l)
            if (io[l] != nullptr)
                io[l][i] = v[l];
    }

    // Only state is written back: gain and the ladder memories. The coefficients are unchanged by
    // processing.
    for (std::size_t q = 0; q < G; ++q)
    {
        const std::size_t o = 4 * q;
        _mm_store_ps (gains + o, gain[q]);
        _mm_store_ps (x1s + o, xp[q]);
        _mm_store_ps (y1s + o, s1[q]);
        _mm_store_ps (y2s + o, s2[q]);
        _mm_store_ps (y3s + o, s3[q]);
        _mm_store_ps (y4s + o, s4[q]);
    }

    for (std::size_t l = 0; l < L; ++l)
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
} // namespace

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
// Set only for GCC-compatible x86 builds, where the target attribute below can compile AVX code
// into a file not built for AVX.
#define KRV_AVX_LADDERS 1

namespace
{
// Lets these functions use AVX instructions without the rest of the file needing them; they are
// reached only when avxLadders is set.
#define KRV_AVX __attribute__ ((target ("avx")))

/** softLimit4 in eight lanes. */
KRV_AVX inline __m256 softLimit8 (__m256 y, __m256 absMask) noexcept
{
    const __m256 one = _mm256_set1_ps (1.0f);
    const __m256 half = _mm256_set1_ps (0.5f);
    const __m256 a = _mm256_and_ps (_mm256_add_ps (y, one), absMask);
    const __m256 b = _mm256_and_ps (_mm256_sub_ps (y, one), absMask);
    const __m256 e = _mm256_sub_ps (y, _mm256_mul_ps (_mm256_sub_ps (a, b), half));
    return _mm256_sub_ps (y, _mm256_mul_ps (_mm256_mul_ps (_mm256_and_ps (e, absMask), e), half));
}

/** The state of G groups of eight ladders, each group in the lanes of one AVX vector. */
template <std::size_t G>
struct AvxLanes
{
    __m256 g[G], h[G], k[G], target[G], smoothing[G], factor[G], drive[G];
    __m256 gain[G], xp[G], s1[G], s2[G], s3[G], s4[G];

    /** One step of every group: processLanes' step, lane by lane the same operations in the same order. */
    KRV_AVX void step (__m256* u) noexcept
    {
        // The same constants as processLanes, kept in eight lanes.
        const __m256 absMask = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
        const __m256 offset = _mm256_set1_ps (0.125f), lo = _mm256_set1_ps (-1.0f), hi = _mm256_set1_ps (1.0f);
        const __m256 bias = _mm256_set1_ps (0.138671875f);

        for (std::size_t q = 0; q < G; ++q)
        {
            gain[q] = _mm256_add_ps (gain[q], _mm256_mul_ps (_mm256_sub_ps (target[q], gain[q]), smoothing[q]));
            __m256 v = _mm256_or_ps (_mm256_and_ps (drive[q], _mm256_mul_ps (u[q], factor[q])), _mm256_andnot_ps (drive[q], u[q]));

            __m256 s = _mm256_add_ps (s4[q], offset);
            s = _mm256_max_ps (lo, _mm256_min_ps (hi, s));
            const __m256 shaped = _mm256_sub_ps (
                _mm256_add_ps (_mm256_mul_ps (_mm256_sub_ps (_mm256_and_ps (s, absMask), _mm256_mul_ps (s, s)), s), s), bias);
            v = _mm256_sub_ps (v, _mm256_mul_ps (k[q], shaped));

            const __m256 l1 = softLimit8 (s1[q], absMask);
            const __m256 l2 = softLimit8 (s2[q], absMask);
            const __m256 l3 = softLimit8 (s3[q], absMask);
            const __m256 l4 = softLimit8 (s4[q], absMask);

            s1[q] = _mm256_sub_ps (_mm256_mul_ps (_mm256_add_ps (xp[q], v), g[q]), _mm256_mul_ps (h[q], l1));
            s2[q] = _mm256_sub_ps (_mm256_mul_ps (_mm256_add_ps (s1[q], l1), g[q]), _mm256_mul_ps (h[q], l2));
            s3[q] = _mm256_sub_ps (_mm256_mul_ps (_mm256_add_ps (s2[q], l2), g[q]), _mm256_mul_ps (h[q], l3));
            s4[q] = _mm256_sub_ps (_mm256_mul_ps (_mm256_add_ps (s3[q], l3), g[q]), _mm256_mul_ps (h[q], l4));
            xp[q] = v;
            u[q] = _mm256_mul_ps (gain[q], s4[q]);
        }
    }
};

// Same behaviour as processLanes' load and store lambdas, in the AVX target.
KRV_AVX inline __m128 loadOrZero (const float* p, long i) noexcept { return p != nullptr ? _mm_loadu_ps (p + i) : _mm_setzero_ps(); }

KRV_AVX inline void storeIfThere (float* p, long i, __m128 v) noexcept
{
    if (p != nullptr)
        _mm_storeu_ps (p + i, v);
}

/** processLanes with G groups of eight ladders in AVX vectors. Started on a 64-byte boundary, as
    the lone ladder's loop is (Filter::processBlock), so that its speed does not move with the
    layout of unrelated code. */
template <std::size_t G>
KRV_AVX __attribute__ ((aligned (64))) void processLanesAvx (FilterWrapper* const* ladder, float* const* buffer, long n) noexcept
{
    if (n <= 0)
        return;

    constexpr std::size_t L = 8 * G;
    alignas (32) float x1s[L] {}, y1s[L] {}, y2s[L] {}, y3s[L] {}, y4s[L] {}, gs[L] {}, hs[L] {}, ks[L] {};
    alignas (32) float gains[L] {}, targets[L] {}, smooth[L] {}, factors[L];
    alignas (32) std::uint32_t driven[L] {};

    for (std::size_t l = 0; l < L; ++l)
    {
        factors[l] = 1.0f;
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

    AvxLanes<G> lanes;
    for (std::size_t q = 0; q < G; ++q)
    {
        const std::size_t o = 8 * q;
        lanes.g[q] = _mm256_load_ps (gs + o);
        lanes.h[q] = _mm256_load_ps (hs + o);
        lanes.k[q] = _mm256_load_ps (ks + o);
        lanes.target[q] = _mm256_load_ps (targets + o);
        lanes.smoothing[q] = _mm256_load_ps (smooth + o);
        lanes.factor[q] = _mm256_load_ps (factors + o);
        lanes.drive[q] = _mm256_load_ps (reinterpret_cast<const float*> (driven + o));
        lanes.gain[q] = _mm256_load_ps (gains + o);
        lanes.xp[q] = _mm256_load_ps (x1s + o);
        lanes.s1[q] = _mm256_load_ps (y1s + o);
        lanes.s2[q] = _mm256_load_ps (y2s + o);
        lanes.s3[q] = _mm256_load_ps (y3s + o);
        lanes.s4[q] = _mm256_load_ps (y4s + o);
    }

    float* io[L];
    for (std::size_t l = 0; l < L; ++l)
        io[l] = ladder[l] != nullptr ? buffer[l] : nullptr;

    long i = 0;
    // Four samples of each ladder at a time: two 4 x 4 transposes per group put one sample of each
    // of its eight ladders in a vector.
    for (; i + 4 <= n; i += 4)
    {
        __m256 r[4][G];
        for (std::size_t q = 0; q < G; ++q)
        {
            float* const* p = io + 8 * q;
            __m128 a = loadOrZero (p[0], i), b = loadOrZero (p[1], i), c = loadOrZero (p[2], i), d = loadOrZero (p[3], i);
            __m128 e = loadOrZero (p[4], i), f = loadOrZero (p[5], i), g = loadOrZero (p[6], i), h = loadOrZero (p[7], i);
            _MM_TRANSPOSE4_PS (a, b, c, d);
            _MM_TRANSPOSE4_PS (e, f, g, h);
            // The low half takes ladders 0..3 and the high half ladders 4..7, so lane l holds
            // ladder l of the group.
            r[0][q] = _mm256_insertf128_ps (_mm256_castps128_ps256 (a), e, 1);
            r[1][q] = _mm256_insertf128_ps (_mm256_castps128_ps256 (b), f, 1);
            r[2][q] = _mm256_insertf128_ps (_mm256_castps128_ps256 (c), g, 1);
            r[3][q] = _mm256_insertf128_ps (_mm256_castps128_ps256 (d), h, 1);
        }
        lanes.step (r[0]);
        lanes.step (r[1]);
        lanes.step (r[2]);
        lanes.step (r[3]);
        for (std::size_t q = 0; q < G; ++q)
        {
            float* const* p = io + 8 * q;
            // The halves are split back and transposed again, so each ladder's four results land
            // in its own buffer.
            __m128 a = _mm256_castps256_ps128 (r[0][q]), b = _mm256_castps256_ps128 (r[1][q]);
            __m128 c = _mm256_castps256_ps128 (r[2][q]), d = _mm256_castps256_ps128 (r[3][q]);
            __m128 e = _mm256_extractf128_ps (r[0][q], 1), f = _mm256_extractf128_ps (r[1][q], 1);
            __m128 g = _mm256_extractf128_ps (r[2][q], 1), h = _mm256_extractf128_ps (r[3][q], 1);
            _MM_TRANSPOSE4_PS (a, b, c, d);
            _MM_TRANSPOSE4_PS (e, f, g, h);
            storeIfThere (p[0], i, a);
            storeIfThere (p[1], i, b);
            storeIfThere (p[2], i, c);
            storeIfThere (p[3], i, d);
            storeIfThere (p[4], i, e);
            storeIfThere (p[5], i, f);
            storeIfThere (p[6], i, g);
            storeIfThere (p[7], i, h);
        }
    }

    for (; i < n; ++i)
    {
        alignas (32) float v[L];
        for (std::size_t l = 0; l < L; ++l)
            v[l] = io[l] != nullptr ? io[l][i] : 0.0f;
        __m256 r[G];
        for (std::size_t q = 0; q < G; ++q)
            r[q] = _mm256_load_ps (v + 8 * q);
        lanes.step (r);
        for (std::size_t q = 0; q < G; ++q)
            _mm256_store_ps (v + 8 * q, r[q]);
        for (std::size_t l = 0; l < L; ++l)
            if (io[l] != nullptr)
                io[l][i] = v[l];
    }

    for (std::size_t q = 0; q < G; ++q)
    {
        const std::size_t o = 8 * q;
        _mm256_store_ps (gains + o, lanes.gain[q]);
        _mm256_store_ps (x1s + o, lanes.xp[q]);
        _mm256_store_ps (y1s + o, lanes.s1[q]);
        _mm256_store_ps (y2s + o, lanes.s2[q]);
        _mm256_store_ps (y3s + o, lanes.s3[q]);
        _mm256_store_ps (y4s + o, lanes.s4[q]);
    }

    for (std::size_t l = 0; l < L; ++l)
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

#undef KRV_AVX

} // namespace

// Decided once during static initialisation; process_block_x8 and process_block_x16 read it on
// each call.
bool FilterWrapper::avxLadders = vantik::ryn::dsp::processor_has_avx();
#else
bool FilterWrapper::avxLadders = false;
#endif

void FilterWrapper::process_block_x4 (FilterWrapper* const ladder[4], float* const buffer[4], long n) noexcept
{
    // Four ladders fill exactly one SSE vector, so this form has no AVX branch.
    processLanes<1> (ladder, buffer, n);
}

void FilterWrapper::process_block_x8 (FilterWrapper* const ladder[8], float* const buffer[8], long n) noexcept
{
#if KRV_AVX_LADDERS
    if (avxLadders)
    {
        processLanesAvx<1> (ladder, buffer, n);
        return;
    }
#endif
    // Without AVX, eight ladders run as two interleaved SSE groups of four.
    processLanes<2> (ladder, buffer, n);
}

void FilterWrapper::process_block_x16 (FilterWrapper* const ladder[16], float* const buffer[16], long n) noexcept
{
#if KRV_AVX_LADDERS
    if (avxLadders)
    {
        processLanesAvx<2> (ladder, buffer, n);
        return;
    }
#endif
    // Without AVX, sixteen ladders run as two passes of eight, one after the other, over the same
    // n samples.
    processLanes<2> (ladder, buffer, n);
    processLanes<2> (ladder + 8, buffer + 8, n);
}
#else
// Without SSE2 there are no lane forms; the block functions below run each ladder on its own.
bool FilterWrapper::avxLadders = false;

void FilterWrapper::process_block_x4 (FilterWrapper* const ladder[4], float* const buffer[4], long n) noexcept
{
    // Each present ladder runs process_block_cpp over its buffer in turn; null slots are skipped.
    for (int l = 0; l < 4; ++l)
        if (ladder[l] != nullptr)
            ladder[l]->process_block_cpp (buffer[l], n);
}

void FilterWrapper::process_block_x8 (FilterWrapper* const ladder[8], float* const buffer[8], long n) noexcept
{
    for (int l = 0; l < 8; ++l)
        if (ladder[l] != nullptr)
            ladder[l]->process_block_cpp (buffer[l], n);
}

void FilterWrapper::process_block_x16 (FilterWrapper* const ladder[16], float* const buffer[16], long n) noexcept
{
    for (int l = 0; l < 16; ++l)
        if (ladder[l] != nullptr)
            ladder[l]->process_block_cpp (buffer[l], n);
}
#endif
