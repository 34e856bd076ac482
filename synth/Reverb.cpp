#include "Reverb.h"
#include "VK_Shared_Lib/dsp/DspMath.h"
#include "ParameterIDs.h"

#include <ReverbPresetData.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
constexpr float twoPi = 6.283185307179586f;

/** Marks the n samples a ring of `size` samples is written from position `at` on (wrapping round
    its end) as written; the whole ring where they would cover it or `at` lies outside it. */
void markRun (vantik::ryn::dsp::ZeroPageBuffer<float>& ring, std::int32_t size, std::int32_t at, int n) noexcept
{
    if (n <= 0)
        return;
    if (at < 0 || at >= size || n >= size)
    {
        ring.markWritten();
        return;
    }
    const int first = std::min (n, size - at);
    ring.markWritten ((std::size_t) at, (std::size_t) first);
    if (first < n)
        ring.markWritten (0, (std::size_t) (n - first));
}
} // namespace

//==============================================================================
void SimpleDelay::setSampleRate (float newRate)
{
    rate = newRate;
    length = (std::int32_t) (capacity * newRate);
    if (length < 0)
        length = 0;
    size = length + 2;
    buffer = vantik::ryn::dsp::ZeroPageBuffer<float> ((size_t) size);
    write = 0;
    lastOutput = 0.0f;
}

void SimpleDelay::reset() noexcept
{
    buffer.zero();
    write = 0;
    lastOutput = 0.0f;
}

//==============================================================================
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define KRV_AVX_REVERB 1

namespace
{
#define KRV_AVX __attribute__ ((target ("avx")))

/** Line k's four ring samples from first[k] on (k = 0-3) in the low half, line k + 4's in the high one. */
KRV_AVX inline __m256 loadPair (float* const* rings, const std::int32_t* first, int k) noexcept
{
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (rings[k] + first[k])),
                                 _mm_loadu_ps (rings[k + 4] + first[k + 4]), 1);
}

/** The four ring samples the cubic reads for each of eight lines, first[k] the first of line k's:
    every line's four loaded whole (none may run over its ring's end) and transposed, so that a
    holds the first sample of every line, c0 the second, c the third and e the fourth. */
KRV_AVX inline void loadAround (float* const* rings, const std::int32_t* first, __m256& a, __m256& c0, __m256& c,
                                __m256& e) noexcept
{
    const __m256 r0 = loadPair (rings, first, 0), r1 = loadPair (rings, first, 1);
    const __m256 r2 = loadPair (rings, first, 2), r3 = loadPair (rings, first, 3);
    const __m256 t0 = _mm256_unpacklo_ps (r0, r1), t1 = _mm256_unpacklo_ps (r2, r3);
    const __m256 t2 = _mm256_unpackhi_ps (r0, r1), t3 = _mm256_unpackhi_ps (r2, r3);
    a = _mm256_shuffle_ps (t0, t1, _MM_SHUFFLE (1, 0, 1, 0));
    c0 = _mm256_shuffle_ps (t0, t1, _MM_SHUFFLE (3, 2, 3, 2));
    c = _mm256_shuffle_ps (t2, t3, _MM_SHUFFLE (1, 0, 1, 0));
    e = _mm256_shuffle_ps (t2, t3, _MM_SHUFFLE (3, 2, 3, 2));
}

/** The four ring samples from im1 on (0 <= im1 < size), wrapping round the ring's end. */
inline void readFourWrapping (const float* ring, std::int32_t size, std::int32_t im1, float& a, float& c0, float& c,
                              float& e) noexcept
{
    const std::int32_t i = im1 + 1 < size ? im1 + 1 : im1 + 1 - size;
    const std::int32_t ip1 = i + 1 < size ? i + 1 : i + 1 - size;
    const std::int32_t ip2 = i + 2 < size ? i + 2 : i + 2 - size;
    a = ring[im1];
    c0 = ring[i];
    c = ring[ip1];
    e = ring[ip2];
}

/** loadAround where a line's four samples may wrap round the end of its ring (line k's of sizes[k] samples). */
KRV_AVX inline void loadAroundWrapping (float* const* rings, const std::int32_t* first, const std::int32_t* sizes, __m256& a,
                                        __m256& c0, __m256& c, __m256& e) noexcept
{
    alignas (32) float av[8], c0v[8], cv[8], ev[8];
    for (int k = 0; k < 8; ++k)
        readFourWrapping (rings[k], sizes[k], first[k], av[k], c0v[k], cv[k], ev[k]);
    a = _mm256_load_ps (av);
    c0 = _mm256_load_ps (c0v);
    c = _mm256_load_ps (cv);
    e = _mm256_load_ps (ev);
}

/** The four-point cubic of SimpleDelay::processFrame on the four ring samples around each read, with
    the fraction f (the same operations in the same order in every lane). */
KRV_AVX inline __m256 cubic (__m256 a, __m256 c0, __m256 c, __m256 e, __m256 f) noexcept
{
    const __m256 half = _mm256_set1_ps (0.5f);
    const __m256 k1 = _mm256_mul_ps (half, _mm256_sub_ps (c, a));
    const __m256 k2 = _mm256_sub_ps (_mm256_add_ps (_mm256_sub_ps (a, _mm256_mul_ps (_mm256_set1_ps (2.5f), c0)),
                                                    _mm256_mul_ps (_mm256_set1_ps (2.0f), c)),
                                     _mm256_mul_ps (half, e));
    const __m256 k3 = _mm256_add_ps (_mm256_mul_ps (_mm256_set1_ps (1.5f), _mm256_sub_ps (c0, c)), _mm256_mul_ps (half, _mm256_sub_ps (e, a)));
    return _mm256_add_ps (_mm256_mul_ps (_mm256_add_ps (_mm256_mul_ps (_mm256_add_ps (_mm256_mul_ps (k3, f), k2), f), k1), f), c0);
}

/** Delays d (samples) held to 0 .. length as SimpleDelay::processFrame holds them (not a number: 0). */
KRV_AVX inline __m256 heldDelay (__m256 d, __m256 length) noexcept
{
    d = _mm256_and_ps (_mm256_cmp_ps (d, _mm256_setzero_ps(), _CMP_GT_OQ), d); // not above 0 (or NaN): 0
    return _mm256_min_ps (d, length);                                           // d > length ? length : d, d being a number by now
}

/** The least whole number not below d, exactly. */
KRV_AVX inline __m256 ceiling (__m256 d) noexcept
{
    return _mm256_round_ps (d, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
}

/** SimpleDelay::processFrame's read position for held delays d (0 .. length), from up = ceiling (d):
    the cubic's fraction and `back`, how far behind the write position the first of the four ring
    samples lies (1 .. length + 1).

    processFrame splits d into its whole part w and a part p = d - w (exact); with p > 0 it reads
    from w + 1 back with the fraction 1 - p, else from w back with 0. up - d is that fraction: the
    real number up - d equals 1 - p where p > 0 (up = w + 1) and is 0 where p = 0 (up = d), and
    one subtraction rounds it as 1 - p is rounded; back is up + 1 (whole numbers: exact). */
KRV_AVX inline __m256 fractionBelow (__m256 up, __m256 d) noexcept
{
    return _mm256_sub_ps (up, d);
}

KRV_AVX inline __m256 backFrom (__m256 up) noexcept
{
    return _mm256_add_ps (up, _mm256_set1_ps (1.0f));
}

/** readPosition for delays d not yet held to 0 .. length. */
KRV_AVX inline void readPosition (__m256 d, __m256 length, __m256& fraction, __m256& back) noexcept
{
    d = heldDelay (d, length);
    const __m256 up = ceiling (d);
    fraction = fractionBelow (up, d);
    back = backFrom (up);
}

/** Every lane the least (or the greatest) of v's eight lanes. */
KRV_AVX inline __m256 leastOf (__m256 v) noexcept
{
    v = _mm256_min_ps (v, _mm256_permute2f128_ps (v, v, 0x01));
    v = _mm256_min_ps (v, _mm256_permute_ps (v, _MM_SHUFFLE (1, 0, 3, 2)));
    return _mm256_min_ps (v, _mm256_permute_ps (v, _MM_SHUFFLE (2, 3, 0, 1)));
}

KRV_AVX inline __m256 greatestOf (__m256 v) noexcept
{
    v = _mm256_max_ps (v, _mm256_permute2f128_ps (v, v, 0x01));
    v = _mm256_max_ps (v, _mm256_permute_ps (v, _MM_SHUFFLE (1, 0, 3, 2)));
    return _mm256_max_ps (v, _mm256_permute_ps (v, _MM_SHUFFLE (2, 3, 0, 1)));
}

/** What one network brings to runLinesAvx: the network, its input, output and spread, and the
    lengths (seconds) of its lines for the block. */
struct NetworkBlock
{
    MatrixReverb8x8* net;
    const float* in;
    float* out;
    float spread;
    const float* lengths;
};

/** MatrixReverb8x8's per-sample loop for eight lines, each with a ring of its own length and its own
    write index, in AVX vectors, for N networks at once (each on its own input, with the same
    feedback and modulation): every lane of every vector runs the operations of one line's step in
    the same order (no fused multiply-add), so the same bits as one line after the other, and each
    network's steps are the ones it takes alone (the networks share nothing but what they read, so
    the order in which their steps are interleaved changes nothing). The lines' interpolations go
    in pairs, the two networks' line k, or one network's lines k and k + 1, their steps interleaved,
    and two networks' tone filters step by step together: each one's long chain of dependent
    operations runs while the other's waits on its results.

    Runs of eight samples go line by line, the eight samples of a line in the lanes of a vector: no
    read of such a run reaches a sample the run writes (each lies at least four samples further
    back than the run is long; only a delay held near 0 comes closer), so every line's reads and
    interpolation run first, as contiguous loads where a line's read stays at one distance behind
    its write over the run (the delay's whole part does not change, as it seldom does), then the
    tone filter on line 0 sample by sample, then the transform of each sample's previous outputs
    (the Hadamard butterflies between the lines' vectors), the inputs, and the inputs into the rings
    as one store per line. Other samples (a run in which any network's reads come that close, the
    last few of a block) go one at a time with the eight lines in the lanes of a vector. */
template <std::size_t N>
KRV_AVX void runLinesAvx (const NetworkBlock* blocks, const float* feedback, const float* modulation, int n) noexcept
{
    constexpr int numLines = MatrixReverb8x8::numLines;
    static_assert (numLines == 8, "one vector holds the lines, or a run of samples");
    constexpr int run = 8;
    constexpr int nets = (int) N;

    alignas (32) float rates[N][numLines], longest[N][numLines], ringSizes[N][numLines];
    float* rings[N][numLines];
    std::int32_t sizes[N][numLines];
    alignas (32) std::int32_t writes[N][numLines];
    alignas (32) float previous[N][numLines]; // the previous outputs (line 0's after the tone filter)
    float hpState[N], lpState[N], hpCoef[N], lpCoef[N];
    float lastFirst[N]; // line 0's own output before the tone filter
    const float* in[N];
    float* out[N];
    float spread[N];
    alignas (32) float lengths[N][numLines];

    for (int m = 0; m < nets; ++m)
    {
        auto& net = *blocks[m].net;
        for (int k = 0; k < numLines; ++k)
        {
            auto& line = net.lines[(size_t) k];
            rates[m][k] = line.rate;
            longest[m][k] = (float) line.length;
            rings[m][k] = line.buffer.data();
            sizes[m][k] = line.size;
            writes[m][k] = line.write;
            ringSizes[m][k] = (float) line.size; // ring positions are whole numbers far below 2^24: exact in floats
            lengths[m][k] = blocks[m].lengths[k];
            previous[m][k] = net.previousOutputs[k];
        }
        hpState[m] = net.highPassState;
        lpState[m] = net.lowPassState;
        hpCoef[m] = net.highPassCoefficient;
        lpCoef[m] = net.lowPassCoefficient;
        lastFirst[m] = net.lines[0].lastOutput;
        in[m] = blocks[m].in;
        out[m] = blocks[m].out;
        spread[m] = blocks[m].spread;
    }

    // x - y is x + (-y) exactly, so a sign flip and an addition stand for the transform's and the
    // swing's subtractions where the scalar form subtracts.
    constexpr auto sign = (int) 0x80000000;
    const __m256 flipOdd = _mm256_castsi256_ps (_mm256_set_epi32 (sign, 0, sign, 0, sign, 0, sign, 0));

    // One sample of network m with the eight lines in the lanes of a vector: inputs written, then read.
    const auto oneSample = [&] (int m, int i) noexcept KRV_AVX
    {
        const __m256 flipHigh = _mm256_castsi256_ps (_mm256_set_epi32 (sign, sign, 0, 0, sign, sign, 0, 0));

        const __m256 swing = _mm256_xor_ps (_mm256_set1_ps (spread[m] + modulation[i]), flipOdd);
        __m256 fraction, back;
        readPosition (_mm256_mul_ps (_mm256_add_ps (_mm256_load_ps (lengths[m]), swing), _mm256_load_ps (rates[m])),
                      _mm256_load_ps (longest[m]), fraction, back);

        const __m256 zero = _mm256_setzero_ps(), ringSize = _mm256_load_ps (ringSizes[m]);
        __m256 first = _mm256_sub_ps (_mm256_cvtepi32_ps (_mm256_load_si256 (reinterpret_cast<const __m256i*> (writes[m]))), back);
        first = _mm256_add_ps (first, _mm256_and_ps (_mm256_cmp_ps (first, zero, _CMP_LT_OQ), ringSize));
        alignas (32) std::int32_t firsts[numLines];
        _mm256_store_si256 (reinterpret_cast<__m256i*> (firsts), _mm256_cvttps_epi32 (first));
        const bool wraps = _mm256_movemask_ps (_mm256_cmp_ps (first, _mm256_sub_ps (ringSize, _mm256_set1_ps (4.0f)), _CMP_GT_OQ)) != 0;

        // The transform: its first two stages within each half, the third across the halves.
        __m256 v = _mm256_load_ps (previous[m]);
        v = _mm256_add_ps (_mm256_shuffle_ps (v, v, _MM_SHUFFLE (2, 2, 0, 0)),
                           _mm256_xor_ps (_mm256_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 1, 1)), flipOdd));
        v = _mm256_add_ps (_mm256_shuffle_ps (v, v, _MM_SHUFFLE (1, 0, 1, 0)),
                           _mm256_xor_ps (_mm256_shuffle_ps (v, v, _MM_SHUFFLE (3, 2, 3, 2)), flipHigh));
        const __m256 swapped = _mm256_permute2f128_ps (v, v, 0x01);
        const __m256 h = _mm256_blend_ps (_mm256_add_ps (v, swapped), _mm256_sub_ps (swapped, v), 0xf0);

        const __m256 x = _mm256_add_ps (_mm256_set1_ps (in[m][i]), _mm256_mul_ps (_mm256_set1_ps (feedback[i]), h));
        alignas (32) float xs[numLines];
        _mm256_store_ps (xs, x);
        for (int k = 0; k < numLines; ++k)
            rings[m][k][writes[m][k]] = xs[k];

        __m256 a, c0, c, e;
        if (! wraps)
            loadAround (rings[m], firsts, a, c0, c, e);
        else
            loadAroundWrapping (rings[m], firsts, sizes[m], a, c0, c, e);
        __m256 y = cubic (a, c0, c, e, fraction);

        for (int k = 0; k < numLines; ++k)
            if (++writes[m][k] >= sizes[m][k])
                writes[m][k] = 0;

        // Tone filter on line 0: high-pass, then low-pass.
        const float firstOut = _mm256_cvtss_f32 (y);
        lastFirst[m] = firstOut;
        hpState[m] += (firstOut - hpState[m]) * hpCoef[m];
        const float z = firstOut - hpState[m];
        lpState[m] += (z - lpState[m]) * lpCoef[m];
        y = _mm256_blend_ps (y, _mm256_castps128_ps256 (_mm_set_ss (lpState[m])), 0x01);

        _mm256_store_ps (previous[m], y);
        out[m][i] = MatrixReverb8x8::outputGain * lpState[m];
    };

    // A run of eight samples line by line in every network; false (and nothing changed) where a
    // read comes too close in any of them. outputs[m][k][run + j] holds network m's line k's output
    // at sample j of the run, outputs[m][k][run - 1] the one before the run (line 0's after the
    // tone filter).
    alignas (32) float outputs[N][numLines][2 * run];
    const auto lineByLine = [&] (int i) noexcept KRV_AVX
    {
        const __m256 modulations = _mm256_loadu_ps (modulation + i);

        // Where every line's reads lie over the run, from the least and the greatest swing: a read
        // position only ever moves one way as the swing grows (sums, products with a positive rate,
        // the hold to 0 .. length and the ceiling all keep their order), so each line's delays lie
        // between those at the two ends, and where both ends give the same `back`, every sample of
        // the run does. Where the delays at both ends already lie within 0 .. length, so do all the
        // run's, and holding them there changes nothing. A swing that is not a number has no order:
        // every line then goes sample by sample. The least swing is the spread plus the least
        // modulation (a sum keeps the order of what is added), and so for the greatest.
        //
        // A line whose read stays at one distance behind its write over the run (steady) without
        // crossing its ring's end reads the four ring samples of all the run's samples as four
        // contiguous vectors from firsts[m][k] (its bit in contiguous[m]); the others sample by sample.
        const __m256 leastModulation = leastOf (modulations), greatestModulation = greatestOf (modulations);
        alignas (32) float swings[N][2][run]; // the swing, and the swing negated for the odd lines
        alignas (32) std::int32_t firsts[N][numLines];
        int contiguous[N];
        bool inside[N];
        for (int m = 0; m < nets; ++m)
        {
            const __m256 spreads = _mm256_set1_ps (spread[m]);
            const __m256 swing = _mm256_add_ps (spreads, modulations);
            _mm256_store_ps (swings[m][0], swing);
            _mm256_store_ps (swings[m][1], _mm256_xor_ps (swing, _mm256_castsi256_ps (_mm256_set1_epi32 (sign))));
            const bool ordered = _mm256_movemask_ps (_mm256_cmp_ps (swing, swing, _CMP_UNORD_Q)) == 0;
            const __m256 least = _mm256_add_ps (spreads, leastModulation), greatest = _mm256_add_ps (spreads, greatestModulation);

            // Even lines add the swing, odd ones take it away: an odd line's least delay comes with
            // the greatest swing.
            const __m256 lowSwing = _mm256_xor_ps (_mm256_blend_ps (least, greatest, 0xaa), flipOdd);
            const __m256 highSwing = _mm256_xor_ps (_mm256_blend_ps (greatest, least, 0xaa), flipOdd);
            const __m256 lens = _mm256_load_ps (lengths[m]), rate = _mm256_load_ps (rates[m]), length = _mm256_load_ps (longest[m]);
            const __m256 lowDelay = _mm256_mul_ps (_mm256_add_ps (lens, lowSwing), rate);
            const __m256 highDelay = _mm256_mul_ps (_mm256_add_ps (lens, highSwing), rate);
            const __m256 lowBack = backFrom (ceiling (heldDelay (lowDelay, length)));
            const __m256 highBack = backFrom (ceiling (heldDelay (highDelay, length)));
            const int steady = ordered ? _mm256_movemask_ps (_mm256_cmp_ps (lowBack, highBack, _CMP_EQ_OQ)) : 0;
            inside[m] = ordered
                        && _mm256_movemask_ps (_mm256_and_ps (_mm256_cmp_ps (lowDelay, _mm256_setzero_ps(), _CMP_GT_OQ),
                                                              _mm256_cmp_ps (highDelay, length, _CMP_LE_OQ)))
                               == 0xff;

            // A steady read this close to the write would reach a sample the run writes.
            const __m256 far = _mm256_set1_ps ((float) (run + 3));
            if ((_mm256_movemask_ps (_mm256_cmp_ps (lowBack, far, _CMP_LT_OQ)) & steady) != 0)
                return false;

            // Ring positions are whole numbers far below 2^24: exact in floats.
            const __m256 ringSize = _mm256_load_ps (ringSizes[m]);
            __m256 first = _mm256_sub_ps (_mm256_cvtepi32_ps (_mm256_load_si256 (reinterpret_cast<const __m256i*> (writes[m]))), lowBack);
            first = _mm256_add_ps (first, _mm256_and_ps (_mm256_cmp_ps (first, _mm256_setzero_ps(), _CMP_LT_OQ), ringSize));
            const __m256 inRing = _mm256_cmp_ps (_mm256_add_ps (first, _mm256_set1_ps ((float) (run + 2))), ringSize, _CMP_LT_OQ);
            contiguous[m] = steady & _mm256_movemask_ps (inRing);
            _mm256_store_si256 (reinterpret_cast<__m256i*> (firsts[m]), _mm256_cvttps_epi32 (first));
        }

        // Line k of network m sample by sample; false where a read comes too close.
        const auto readOne = [&] (int m, int k) noexcept KRV_AVX
        {
            const __m256 seconds = _mm256_add_ps (_mm256_set1_ps (lengths[m][k]), _mm256_load_ps (swings[m][k & 1]));
            const __m256 d = heldDelay (_mm256_mul_ps (seconds, _mm256_set1_ps (rates[m][k])), _mm256_set1_ps (longest[m][k]));
            const __m256 up = ceiling (d);

            const float* ring = rings[m][k];
            const std::int32_t size = sizes[m][k], write = writes[m][k];
            alignas (32) float backs[run];
            _mm256_store_ps (backs, backFrom (up));
            alignas (32) float av[run], c0v[run], cv[run], ev[run];
            for (int j = 0; j < run; ++j)
            {
                const auto b = (std::int32_t) backs[j];
                if (b < j + 4)
                    return false;
                std::int32_t im1 = write + j - b; // -size < im1 < size
                if (im1 < 0)
                    im1 += size;
                readFourWrapping (ring, size, im1, av[j], c0v[j], cv[j], ev[j]);
            }
            _mm256_store_ps (outputs[m][k] + run, cubic (_mm256_load_ps (av), _mm256_load_ps (c0v), _mm256_load_ps (cv),
                                                         _mm256_load_ps (ev), fractionBelow (up, d)));
            return true;
        };

        // Two contiguous lines (k of network m, l of network o) side by side: their steps
        // interleaved, so that each one's chain runs while the other's waits.
        const auto readTwo = [&] (int m, int k, int o, int l, bool hold) noexcept KRV_AVX
        {
            const __m256 secondsK = _mm256_add_ps (_mm256_set1_ps (lengths[m][k]), _mm256_load_ps (swings[m][k & 1]));
            const __m256 secondsL = _mm256_add_ps (_mm256_set1_ps (lengths[o][l]), _mm256_load_ps (swings[o][l & 1]));
            __m256 dK = _mm256_mul_ps (secondsK, _mm256_set1_ps (rates[m][k]));
            __m256 dL = _mm256_mul_ps (secondsL, _mm256_set1_ps (rates[o][l]));
            if (hold)
            {
                dK = heldDelay (dK, _mm256_set1_ps (longest[m][k]));
                dL = heldDelay (dL, _mm256_set1_ps (longest[o][l]));
            }
            const __m256 upK = ceiling (dK), upL = ceiling (dL);
            const __m256 fK = fractionBelow (upK, dK), fL = fractionBelow (upL, dL);

            const float* ringK = rings[m][k] + firsts[m][k];
            const float* ringL = rings[o][l] + firsts[o][l];
            const __m256 aK = _mm256_loadu_ps (ringK), aL = _mm256_loadu_ps (ringL);
            const __m256 c0K = _mm256_loadu_ps (ringK + 1), c0L = _mm256_loadu_ps (ringL + 1);
            const __m256 cK = _mm256_loadu_ps (ringK + 2), cL = _mm256_loadu_ps (ringL + 2);
            const __m256 eK = _mm256_loadu_ps (ringK + 3), eL = _mm256_loadu_ps (ringL + 3);

            // cubic's steps for both.
            const __m256 half = _mm256_set1_ps (0.5f), two = _mm256_set1_ps (2.0f);
            const __m256 twoAndHalf = _mm256_set1_ps (2.5f), oneAndHalf = _mm256_set1_ps (1.5f);
            const __m256 k1K = _mm256_mul_ps (half, _mm256_sub_ps (cK, aK));
            const __m256 k1L = _mm256_mul_ps (half, _mm256_sub_ps (cL, aL));
            const __m256 k2K = _mm256_sub_ps (_mm256_add_ps (_mm256_sub_ps (aK, _mm256_mul_ps (twoAndHalf, c0K)), _mm256_mul_ps (two, cK)),
                                              _mm256_mul_ps (half, eK));
            const __m256 k2L = _mm256_sub_ps (_mm256_add_ps (_mm256_sub_ps (aL, _mm256_mul_ps (twoAndHalf, c0L)), _mm256_mul_ps (two, cL)),
                                              _mm256_mul_ps (half, eL));
            const __m256 k3K = _mm256_add_ps (_mm256_mul_ps (oneAndHalf, _mm256_sub_ps (c0K, cK)), _mm256_mul_ps (half, _mm256_sub_ps (eK, aK)));
            const __m256 k3L = _mm256_add_ps (_mm256_mul_ps (oneAndHalf, _mm256_sub_ps (c0L, cL)), _mm256_mul_ps (half, _mm256_sub_ps (eL, aL)));
            __m256 yK = _mm256_add_ps (_mm256_mul_ps (k3K, fK), k2K);
            __m256 yL = _mm256_add_ps (_mm256_mul_ps (k3L, fL), k2L);
            yK = _mm256_add_ps (_mm256_mul_ps (yK, fK), k1K);
            yL = _mm256_add_ps (_mm256_mul_ps (yL, fL), k1L);
            yK = _mm256_add_ps (_mm256_mul_ps (yK, fK), c0K);
            yL = _mm256_add_ps (_mm256_mul_ps (yL, fL), c0L);
            _mm256_store_ps (outputs[m][k] + run, yK);
            _mm256_store_ps (outputs[o][l] + run, yL);
        };

        // Lines in pairs: the two networks' line k, or one network's lines k and k + 1.
        constexpr int pairs = nets == 2 ? numLines : numLines / 2;
        for (int p = 0; p < pairs; ++p)
        {
            const int m = 0, k = nets == 2 ? p : 2 * p;
            const int o = nets - 1, l = nets == 2 ? p : 2 * p + 1;
            if (((contiguous[m] >> k) & 1) != 0 && ((contiguous[o] >> l) & 1) != 0)
                readTwo (m, k, o, l, ! (inside[m] && inside[o]));
            else if (! readOne (m, k) || ! readOne (o, l))
                return false;
        }

        const __m256 g = _mm256_loadu_ps (feedback + i);
        __m256 input[N];
        for (int m = 0; m < nets; ++m)
        {
            input[m] = _mm256_loadu_ps (in[m] + i); // before out, which may be in
            for (int k = 0; k < numLines; ++k)
                outputs[m][k][run - 1] = previous[m][k];
            lastFirst[m] = outputs[m][0][2 * run - 1];
        }

        // Tone filter on line 0: high-pass, then low-pass, sample by sample.
        for (int j = 0; j < run; ++j)
            for (int m = 0; m < nets; ++m)
            {
                float* first = outputs[m][0] + run;
                hpState[m] += (first[j] - hpState[m]) * hpCoef[m];
                const float z = first[j] - hpState[m];
                lpState[m] += (z - lpState[m]) * lpCoef[m];
                first[j] = lpState[m];
                out[m][i + j] = MatrixReverb8x8::outputGain * lpState[m];
            }

        // Each sample's inputs from the previous sample's outputs: the transform's butterflies, in
        // the order of one line after the other, between the lines' vectors.
        for (int m = 0; m < nets; ++m)
        {
            __m256 h[numLines];
            for (int k = 0; k < numLines; ++k)
            {
                h[k] = _mm256_loadu_ps (outputs[m][k] + run - 1);
                previous[m][k] = outputs[m][k][2 * run - 1];
            }
            const auto butterfly = [&h] (int k, int l) noexcept KRV_AVX
            {
                const __m256 u = h[k], w = h[l];
                h[k] = _mm256_add_ps (u, w);
                h[l] = _mm256_sub_ps (u, w);
            };
            butterfly (0, 1), butterfly (2, 3), butterfly (4, 5), butterfly (6, 7);
            butterfly (0, 2), butterfly (1, 3), butterfly (4, 6), butterfly (5, 7);
            butterfly (0, 4), butterfly (1, 5), butterfly (2, 6), butterfly (3, 7);

            for (int k = 0; k < numLines; ++k)
            {
                const __m256 x = _mm256_add_ps (input[m], _mm256_mul_ps (g, h[k]));
                float* ring = rings[m][k];
                const std::int32_t size = sizes[m][k];
                std::int32_t w = writes[m][k];
                if (w + run <= size)
                {
                    _mm256_storeu_ps (ring + w, x);
                    w += run;
                }
                else
                {
                    alignas (32) float xs[run];
                    _mm256_store_ps (xs, x);
                    for (int j = 0; j < run; ++j)
                    {
                        ring[w] = xs[j];
                        if (++w >= size)
                            w = 0;
                    }
                }
                writes[m][k] = w < size ? w : 0;
            }
        }
        return true;
    };

    for (int i = 0; i < n;)
    {
        if (n - i >= run && lineByLine (i))
        {
            i += run;
            continue;
        }
        const int end = std::min (n, i + run);
        for (; i < end; ++i)
            for (int m = 0; m < nets; ++m)
                oneSample (m, i);
    }

    for (int m = 0; m < nets; ++m)
    {
        auto& net = *blocks[m].net;
        net.highPassState = hpState[m];
        net.lowPassState = lpState[m];
        for (int k = 0; k < numLines; ++k) // each line's last input, the sample before its write index
        {
            const std::int32_t w = writes[m][k];
            net.inputs[k] = rings[m][k][w > 0 ? w - 1 : sizes[m][k] - 1];
            net.outputs[k] = previous[m][k];
            net.previousOutputs[k] = previous[m][k];
            net.lines[(size_t) k].write = w;
            net.lines[(size_t) k].lastOutput = k == 0 ? lastFirst[m] : previous[m][k];
        }
    }
}

#undef KRV_AVX

} // namespace

bool MatrixReverb8x8::avxLines = vantik::ryn::dsp::processor_has_avx();
#else
bool MatrixReverb8x8::avxLines = false;
#endif

//==============================================================================
void MatrixReverb8x8::setSampleRate (float rate)
{
    for (int k = 0; k < numLines; ++k)
    {
        auto& line = lines[(size_t) k];
        line.capacity = lineCapacity (k);
        line.setSampleRate (rate);
    }

    lowPassOmega = twoPi / rate;
    highPassOmega = twoPi / rate;
    lowPassCorner = highPassCorner = -1.0f;

    // Taken from the longest line, which holds the longest line's full size (1 from about 160 Hz up).
    const auto& longest = lines[numLines - 1];
    sizeNormaliser = longest.rate > 0.0f ? std::min (1.0f, ((float) longest.length / longest.rate) * 0.1f / 0.031f) : 1.0f;

    reset();
}

void MatrixReverb8x8::markLinesWritten (int n) noexcept
{
    for (auto& line : lines)
        markRun (line.buffer, line.size, line.write, n);
}

void MatrixReverb8x8::reset() noexcept
{
    for (auto& line : lines)
        line.reset();

    lowPassState = highPassState = 0.0f;

    for (int k = 0; k < numLines; ++k)
        inputs[k] = outputs[k] = previousOutputs[k] = 0.0f;
}

MatrixReverb8x8::Loop MatrixReverb8x8::prepareBlock (float size, float damping, float* lengths) noexcept
{
    const float t = juce::jlimit (-1.0f, 1.0f, std::isfinite (damping) ? damping : 0.0f);
    const float hp = std::max (0.0f, t);
    const float lp = std::min (1.0f, t + 1.0f);
    const float highCorner = 1980.0f * hp * hp + 20.0f;
    const float lowCorner = 19980.0f * lp * lp + 20.0f;

    if (highCorner != highPassCorner)
    {
        highPassCorner = highCorner;
        highPassCoefficient = 1.0f - std::exp (-highPassOmega * highCorner);
    }

    if (lowCorner != lowPassCorner)
    {
        lowPassCorner = lowCorner;
        lowPassCoefficient = 1.0f - std::exp (-lowPassOmega * lowCorner);
    }

    const float u = sizeNormaliser * 9.0f * size + 1.0f;
    for (int k = 0; k < numLines; ++k)
        lengths[k] = u * lineSeconds[k];

#if defined(__SSE2__)
    bool ready = vectorised;
    bool roomy = true; // every ring holds at least the four samples a read takes
    for (const auto& line : lines)
    {
        ready = ready && ! line.buffer.empty();
        roomy = roomy && line.size >= 4;
    }
    if (ready)
    {
#if KRV_AVX_REVERB
        if (avxLines && roomy)
            return Loop::avx;
#endif
        return Loop::fourLines;
    }
#endif
    return Loop::scalar;
}

void MatrixReverb8x8::runBlock (Loop loop, const float* in, const float* feedback, const float* modulation, float spread,
                                const float* lengths, float* out, int n) noexcept
{
#if KRV_AVX_REVERB
    if (loop == Loop::avx)
    {
        const NetworkBlock block { this, in, out, spread, lengths };
        runLinesAvx<1> (&block, feedback, modulation, n);
        return;
    }
#endif
    if (loop != Loop::scalar)
        runVectorised (in, feedback, modulation, spread, lengths, out, n);
    else
        runScalar (in, feedback, modulation, spread, lengths, out, n);
}

void MatrixReverb8x8::processBlock (const float* in, float size, const float* feedback, const float* modulation,
                                    float damping, float spread, float* out, int n) noexcept
{
    if (n <= 0)
        return;

    markLinesWritten (n);
    float lengths[numLines];
    const auto loop = prepareBlock (size, damping, lengths);
    runBlock (loop, in, feedback, modulation, spread, lengths, out, n);
}

void MatrixReverb8x8::processPair (MatrixReverb8x8& a, const float* inA, float spreadA, float* outA, MatrixReverb8x8& b,
                                   const float* inB, float spreadB, float* outB, float size, const float* feedback,
                                   const float* modulation, float damping, int n) noexcept
{
    if (n <= 0)
        return;

    a.markLinesWritten (n);
    b.markLinesWritten (n);
    float lengthsA[numLines], lengthsB[numLines];
    const auto loopA = a.prepareBlock (size, damping, lengthsA);
    const auto loopB = b.prepareBlock (size, damping, lengthsB);
#if KRV_AVX_REVERB
    if (loopA == Loop::avx && loopB == Loop::avx && &a != &b)
    {
        const NetworkBlock blocks[] { { &a, inA, outA, spreadA, lengthsA }, { &b, inB, outB, spreadB, lengthsB } };
        runLinesAvx<2> (blocks, feedback, modulation, n);
        return;
    }
#endif
    a.runBlock (loopA, inA, feedback, modulation, spreadA, lengthsA, outA, n);
    b.runBlock (loopB, inB, feedback, modulation, spreadB, lengthsB, outB, n);
}

void MatrixReverb8x8::runScalar (const float* in, const float* feedback, const float* modulation, float spread,
                                 const float* lengths, float* out, int n) noexcept
{
    float prev[numLines], x[numLines], y[numLines];
    for (int k = 0; k < numLines; ++k)
        prev[k] = previousOutputs[k];

    float hpState = highPassState, lpState = lowPassState;
    const float hpCoef = highPassCoefficient, lpCoef = lowPassCoefficient;

    for (int i = 0; i < n; ++i)
    {
        // Sylvester-Hadamard product of the previous outputs, as a fast Walsh-Hadamard transform.
        float h[numLines];
        for (int k = 0; k < numLines; ++k)
            h[k] = prev[k];

        for (int half = 1; half < numLines; half <<= 1)
            for (int j = 0; j < numLines; j += half << 1)
                for (int k = j; k < j + half; ++k)
                {
                    const float a = h[k], b = h[k + half];
                    h[k] = a + b;
                    h[k + half] = a - b;
                }

        const float input = in[i];
        const float g = feedback[i];
        const float swing = spread + modulation[i];

        for (int k = 0; k < numLines; ++k)
        {
            x[k] = input + g * h[k];
            const float seconds = (k & 1) == 0 ? lengths[k] + swing : lengths[k] - swing;
            y[k] = lines[(size_t) k].processFrame (x[k], seconds);
        }

        // Tone filter on line 0: high-pass, then low-pass.
        hpState += (y[0] - hpState) * hpCoef;
        const float z = y[0] - hpState;
        lpState += (z - lpState) * lpCoef;
        y[0] = lpState;

        for (int k = 0; k < numLines; ++k)
            prev[k] = y[k];

        out[i] = outputGain * y[0];
    }

    highPassState = hpState;
    lowPassState = lpState;

    for (int k = 0; k < numLines; ++k)
    {
        inputs[k] = x[k];
        outputs[k] = y[k];
        previousOutputs[k] = prev[k];
    }
}

#if defined(__SSE2__)
bool MatrixReverb8x8::vectorised = true;

void MatrixReverb8x8::runVectorised (const float* in, const float* feedback, const float* modulation, float spread,
                                     const float* lengths, float* out, int n) noexcept
{
    // runScalar with lines 0-3 and 4-7 in the lanes of two vectors. x - y is x + (-y) exactly, so a
    // sign flip and an addition stand for the subtractions of the transform and the swing.
    const __m128 flipOdd = _mm_castsi128_ps (_mm_set_epi32 ((int) 0x80000000, 0, (int) 0x80000000, 0));
    const __m128 flipHigh = _mm_castsi128_ps (_mm_set_epi32 ((int) 0x80000000, (int) 0x80000000, 0, 0));
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f), half = _mm_set1_ps (0.5f);
    const __m128 twoAndHalf = _mm_set1_ps (2.5f), two = _mm_set1_ps (2.0f), oneAndHalf = _mm_set1_ps (1.5f);

    alignas (16) float rates[numLines], longest[numLines];
    float* rings[numLines];
    std::int32_t sizes[numLines], writes[numLines];
    for (int k = 0; k < numLines; ++k)
    {
        auto& line = lines[(size_t) k];
        rates[k] = line.rate;
        longest[k] = (float) line.length;
        rings[k] = line.buffer.data();
        sizes[k] = line.size;
        writes[k] = line.write;
    }
    const __m128 rate0 = _mm_load_ps (rates), rate1 = _mm_load_ps (rates + 4);
    const __m128 long0 = _mm_load_ps (longest), long1 = _mm_load_ps (longest + 4);
    const __m128 len0 = _mm_loadu_ps (lengths), len1 = _mm_loadu_ps (lengths + 4);

    __m128 p0 = _mm_loadu_ps (previousOutputs), p1 = _mm_loadu_ps (previousOutputs + 4);
    __m128 x0 = _mm_loadu_ps (inputs), x1 = _mm_loadu_ps (inputs + 4);
    __m128 y0 = _mm_loadu_ps (outputs), y1 = _mm_loadu_ps (outputs + 4);

    float hpState = highPassState, lpState = lowPassState;
    const float hpCoef = highPassCoefficient, lpCoef = lowPassCoefficient;

    // The transform's first two stages within a vector of four.
    const auto stages12 = [&] (__m128 v) noexcept
    {
        v = _mm_add_ps (_mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 2, 0, 0)), _mm_xor_ps (_mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 1, 1)), flipOdd));
        return _mm_add_ps (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 0, 1, 0)), _mm_xor_ps (_mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 2, 3, 2)), flipHigh));
    };

    // SimpleDelay::processFrame for four lines, whose x was written already.
    const auto frames = [&] (int first, __m128 seconds, __m128 rate, __m128 length) noexcept
    {
        __m128 d = _mm_mul_ps (seconds, rate);
        d = _mm_and_ps (_mm_cmpgt_ps (d, zero), d); // not above 0 (or NaN): 0
        const __m128 over = _mm_cmpgt_ps (d, length);
        d = _mm_or_ps (_mm_and_ps (over, length), _mm_andnot_ps (over, d));

        const __m128i whole = _mm_cvttps_epi32 (d);
        const __m128 part = _mm_sub_ps (d, _mm_cvtepi32_ps (whole));
        const __m128 hasPart = _mm_cmpgt_ps (part, zero);
        const __m128 f = _mm_and_ps (hasPart, _mm_sub_ps (one, part));

        alignas (16) std::int32_t w[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (w), whole);
        const int partMask = _mm_movemask_ps (hasPart);

        alignas (16) float av[4], c0v[4], cv[4], ev[4];
        for (int l = 0; l < 4; ++l)
        {
            const int k = first + l;
            const std::int32_t size = sizes[k];
            std::int32_t i = writes[k] - w[l];
            if ((partMask >> l) & 1)
                --i;
            if (i < 0)
                i += size;
            const std::int32_t im1 = i > 0 ? i - 1 : size - 1;
            const std::int32_t ip1 = i + 1 < size ? i + 1 : i + 1 - size;
            const std::int32_t ip2 = i + 2 < size ? i + 2 : i + 2 - size;
            const float* b = rings[k];
            av[l] = b[im1];
            c0v[l] = b[i];
            cv[l] = b[ip1];
            ev[l] = b[ip2];
            if (++writes[k] >= size)
                writes[k] = 0;
        }

        const __m128 a = _mm_load_ps (av), c0 = _mm_load_ps (c0v), c = _mm_load_ps (cv), e = _mm_load_ps (ev);
        const __m128 k1 = _mm_mul_ps (half, _mm_sub_ps (c, a));
        const __m128 k2 = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (a, _mm_mul_ps (twoAndHalf, c0)), _mm_mul_ps (two, c)), _mm_mul_ps (half, e));
        const __m128 k3 = _mm_add_ps (_mm_mul_ps (oneAndHalf, _mm_sub_ps (c0, c)), _mm_mul_ps (half, _mm_sub_ps (e, a)));
        return _mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (k3, f), k2), f), k1), f), c0);
    };

    alignas (16) float xs[numLines];
    float lastFirst = lines[0].lastOutput; // line 0's own output before the tone filter
    for (int i = 0; i < n; ++i)
    {
        const __m128 a = stages12 (p0), b = stages12 (p1);
        const __m128 h0 = _mm_add_ps (a, b), h1 = _mm_sub_ps (a, b);

        const __m128 input = _mm_set1_ps (in[i]);
        const __m128 g = _mm_set1_ps (feedback[i]);
        const __m128 swing = _mm_xor_ps (_mm_set1_ps (spread + modulation[i]), flipOdd);

        x0 = _mm_add_ps (input, _mm_mul_ps (g, h0));
        x1 = _mm_add_ps (input, _mm_mul_ps (g, h1));
        _mm_store_ps (xs, x0);
        _mm_store_ps (xs + 4, x1);
        for (int k = 0; k < numLines; ++k)
            rings[k][writes[k]] = xs[k];

        y0 = frames (0, _mm_add_ps (len0, swing), rate0, long0);
        y1 = frames (4, _mm_add_ps (len1, swing), rate1, long1);

        // Tone filter on line 0: high-pass, then low-pass.
        const float first = _mm_cvtss_f32 (y0);
        lastFirst = first;
        hpState += (first - hpState) * hpCoef;
        const float z = first - hpState;
        lpState += (z - lpState) * lpCoef;
        y0 = _mm_move_ss (y0, _mm_set_ss (lpState));

        p0 = y0;
        p1 = y1;
        out[i] = outputGain * lpState;
    }

    highPassState = hpState;
    lowPassState = lpState;
    _mm_storeu_ps (inputs, x0);
    _mm_storeu_ps (inputs + 4, x1);
    _mm_storeu_ps (outputs, y0);
    _mm_storeu_ps (outputs + 4, y1);
    _mm_storeu_ps (previousOutputs, p0);
    _mm_storeu_ps (previousOutputs + 4, p1);

    alignas (16) float ys[numLines];
    _mm_store_ps (ys, y0);
    _mm_store_ps (ys + 4, y1);
    for (int k = 0; k < numLines; ++k)
    {
        lines[(size_t) k].write = writes[k];
        lines[(size_t) k].lastOutput = k == 0 ? lastFirst : ys[k];
    }
}
#else
bool MatrixReverb8x8::vectorised = false;

void MatrixReverb8x8::runVectorised (const float* in, const float* feedback, const float* modulation, float spread,
                                     const float* lengths, float* out, int n) noexcept
{
    runScalar (in, feedback, modulation, spread, lengths, out, n);
}
#endif

//==============================================================================
namespace
{
/** Copies n samples into the ring of `size` samples from position `at` on, wrapping round its end. */
void copyIntoRing (float* ring, std::int32_t size, std::int32_t at, const float* from, int n) noexcept
{
    const int first = std::min (n, size - at);
    std::copy (from, from + first, ring + at);
    std::copy (from + first, from + n, ring);
}

/** Copies n samples out of the ring from position `at` on, wrapping round its end. */
void copyOutOfRing (const float* ring, std::int32_t size, std::int32_t at, float* to, int n) noexcept
{
    const int first = std::min (n, size - at);
    std::copy (ring + at, ring + at + first, to);
    std::copy (ring, ring + (n - first), to + first);
}
} // namespace

void MatrixReverb::PreDelay::process (const float* in, float* out, int n) noexcept
{
    if (size <= 0 || buffer.empty())
    {
        if (out != in)
            std::copy (in, in + n, out);
        return;
    }

    float* b = buffer.data();
    markRun (buffer, size, write, n);

    if (delay < 0 || delay >= size || write < 0 || write >= size)
    {
        processSampleBySample (in, out, n);
        return;
    }

    // Sample by sample, each input goes into the ring before the sample `delay` back comes out. A
    // run of at most `delay` samples (and at most what lies beyond the delay in the ring) reads
    // nothing the run writes: its inputs go in as one copy and its outputs come out as another,
    // the same samples as one after the other (with no delay, the run's own inputs come out).
    for (int done = 0; done < n;)
    {
        int run = std::min (n - done, size);
        if (delay > 0)
            run = std::min ({ run, delay, size - delay });

        copyIntoRing (b, size, write, in + done, run);
        auto r = write - delay;
        if (r < 0)
            r += size;
        copyOutOfRing (b, size, r, out + done, run);

        write += run;
        if (write >= size)
            write -= size;
        done += run;
    }
}

void MatrixReverb::PreDelay::processSampleBySample (const float* in, float* out, int n) noexcept
{
    if (size <= 0 || buffer.empty())
    {
        if (out != in)
            std::copy (in, in + n, out);
        return;
    }

    float* b = buffer.data();
    markRun (buffer, size, write, n);

    for (int i = 0; i < n; ++i)
    {
        b[write] = in[i];
        auto r = write - delay;
        if (r < 0)
            r += size;
        out[i] = b[r];
        if (++write >= size)
            write = 0;
    }
}

void MatrixReverb::PreDelay::clear() noexcept
{
    buffer.zero();
    write = 0;
}

const std::array<float, MatrixReverb::tableLength>& MatrixReverb::sharedSineTable()
{
    static const auto table = []
    {
        std::array<float, tableLength> t {};
        for (int k = 0; k < tableLength; ++k)
        {
            const double w = 2.0 * juce::MathConstants<double>::pi * (double) k / (double) tableLength;
            t[(size_t) k] = (float) std::sin (w);
        }
        return t;
    }();
    return table;
}

MatrixReverb::MatrixReverb()
{
    wet.clear();
}

void MatrixReverb::setSampleRate (float rate)
{
    left.setSampleRate (rate);
    right.setSampleRate (rate);

    for (auto* p : { &leftPreDelay, &rightPreDelay })
    {
        p->rate = rate;
        p->longest = std::max (0, (std::int32_t) rate);
        p->size = p->longest + 1;
        p->buffer = vantik::ryn::dsp::ZeroPageBuffer<float> ((size_t) p->size);
        p->write = 0;
        p->delay = 0;
    }

    lfoStep = 1.0f / rate;
    feedbackWork.assign ((size_t) workLength, 0.0f);
    modulationWork.assign ((size_t) workLength, 0.0f);
}

void MatrixReverb::reset() noexcept
{
    left.reset();
    right.reset();
    leftPreDelay.clear();
    rightPreDelay.clear();
}

namespace
{
/** The LFO's phase one step on, kept in [0, 1). */
inline float steppedPhase (float phase, float step) noexcept
{
    phase += step;
    if (phase >= 1.0f)
        phase -= 1.0f;
    else if (phase < 0.0f)
        phase += 1.0f;

    if (! (phase >= 0.0f && phase < 1.0f))
        phase = std::isfinite (phase) ? phase - std::floor (phase) : 0.0f;
    return phase;
}
} // namespace

void MatrixReverb::runLfo (float* out, int n, float freq, float depthMs) noexcept
{
    const float depth = depthMs * 0.001f;
    const float step = lfoStep * freq;
    const float* table = sineTable.data();

    // The phase is kept in a local: out might be taken to overlap it, and its chain of steps would
    // then go through memory every sample.
    float phase = lfoPhase;

    if (step >= 0.0f && step < 1.0f && phase >= 0.0f && phase < 1.0f)
    {
        // With the phase and the step both in [0, 1), a step is an addition and, from 1 up, an exact
        // subtraction (see advanceLfo), and phase * tableLength lies in [0, tableLength): the
        // phases go first, a short chain of their own, into out; then each becomes its value, the
        // samples apart from each other, four to a vector where SSE2 is there.
        for (int i = 0; i < n; ++i)
        {
            out[i] = phase;
            phase += step;
            if (phase >= 1.0f)
                phase -= 1.0f;
        }
        lfoPhase = phase;

        int i = 0;
#if defined(__SSE2__)
        const __m128 scale = _mm_set1_ps ((float) tableLength), depths = _mm_set1_ps (depth);
        for (; i + 4 <= n; i += 4)
        {
            const __m128 x = _mm_mul_ps (_mm_loadu_ps (out + i), scale);
            const __m128i whole = _mm_cvttps_epi32 (x);
            alignas (16) std::int32_t k[4];
            _mm_store_si128 (reinterpret_cast<__m128i*> (k), whole);
            const __m128 a = _mm_setr_ps (table[k[0]], table[k[1]], table[k[2]], table[k[3]]);
            constexpr int last = tableLength - 1;
            const __m128 b = _mm_setr_ps (table[(k[0] + 1) & last], table[(k[1] + 1) & last], table[(k[2] + 1) & last],
                                          table[(k[3] + 1) & last]);
            const __m128 y = _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), _mm_sub_ps (x, _mm_cvtepi32_ps (whole))));
            _mm_storeu_ps (out + i, _mm_mul_ps (y, depths));
        }
#endif
        for (; i < n; ++i)
        {
            const float x = out[i] * (float) tableLength;
            const auto k = (int) x;
            const float a = table[k];
            const float b = table[(k + 1) & (tableLength - 1)];
            out[i] = (a + (b - a) * (x - (float) k)) * depth;
        }
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const float x = phase * (float) tableLength;
        auto k = (int) x;
        if (k >= tableLength)
            k = tableLength - 1;
        else if (k < 0)
            k = 0;
        const float a = table[k];
        const float b = table[(k + 1) & (tableLength - 1)];
        out[i] = (a + (b - a) * (x - (float) k)) * depth;

        phase = steppedPhase (phase, step);
    }
    lfoPhase = phase;
}

void MatrixReverb::stepLfoPhase (float step) noexcept
{
    lfoPhase = steppedPhase (lfoPhase, step);
}

void MatrixReverb::advanceLfo (int n, float freq) noexcept
{
    const float step = lfoStep * freq;

    // With the phase and the step both in [0, 1), a sum is below 2 (it is exact up to 2 - 2^-23)
    // and a sum of 1 or more comes back by an exact subtraction: the phase stays in [0, 1) and
    // stepLfoPhase takes no other branch. Within one binade [2^e, 2^(e+1)) of the phase, every sum
    // that stays below the binade's top rounds to the binade's grid of u = 2^(e-23), so each step
    // adds the same multiple d of u (the step rounded to that grid), unless the step lies exactly
    // halfway between two grid points (then the rounding to even alternates): the steps that stay
    // in the binade are taken together, on the phase's 24-bit significand, which is exact, and the
    // others one by one. The same bits as stepping sample by sample.
    if (step >= 0.0f && step < 1.0f && lfoPhase >= 0.0f && lfoPhase < 1.0f)
    {
        float phase = lfoPhase;
        int left = n;

        while (left > 0)
        {
            std::uint32_t bits = 0;
            std::memcpy (&bits, &phase, sizeof bits);
            const auto biased = (std::int64_t) (bits >> 23); // the phase is positive: no sign bit

            if (biased >= 24) // a normal phase whose grid u is a normal double power of two
            {
                const auto significand = (std::int64_t) ((bits & 0x7fffffu) | 0x800000u);
                const std::int64_t room = (std::int64_t { 1 } << 24) - significand; // grid points to the top

                // q = step / u, exact: u is a power of two.
                const auto scaleBits = (std::uint64_t) (150 - biased + 1023) << 52;
                double scale = 0.0;
                std::memcpy (&scale, &scaleBits, sizeof scale);
                const double q = (double) step * scale;

                if (q < (double) room)
                {
                    const auto whole = (std::int64_t) q;
                    const double part = q - (double) whole;

                    if (part != 0.5)
                    {
                        const std::int64_t d = whole + (part > 0.5 ? 1 : 0);
                        if (d == 0)
                            break; // every further sum rounds back to the phase

                        // Steps whose sums stay at least one grid point below the top.
                        const auto k = std::min<std::int64_t> ((room - 1) / d, left);
                        if (k > 0)
                        {
                            const auto moved = (std::uint32_t) ((biased << 23) | ((significand + k * d) & 0x7fffff));
                            std::memcpy (&phase, &moved, sizeof phase);
                            left -= (int) k;
                            continue;
                        }
                    }
                }
            }

            phase += step;
            if (phase >= 1.0f)
                phase -= 1.0f;
            --left;
        }

        lfoPhase = phase;
        return;
    }

    for (int i = 0; i < n; ++i)
        stepLfoPhase (step);
}

bool MatrixReverb::linesQuiet (int n, bool stereo, float level) const noexcept
{
    for (const auto* network : { &left, &right })
    {
        if (network == &right && ! stereo)
            break;

        for (const auto& line : network->lines)
        {
            if (line.buffer.empty())
                continue;

            // The n samples before the write index, which may wrap round the ring's start.
            const std::int32_t count = std::min (n, line.size);
            std::int32_t i = line.write - count;
            if (i < 0)
                i += line.size;

            const float* b = line.buffer.data();
            for (std::int32_t k = 0; k < count; ++k)
            {
                if (! (std::abs (b[i]) < level))
                    return false;
                if (++i >= line.size)
                    i = 0;
            }
        }
    }

    return true;
}

std::int32_t MatrixReverb::longestRing() const noexcept
{
    std::int32_t longest = std::max (leftPreDelay.size, rightPreDelay.size);
    for (const auto* network : { &left, &right })
        for (const auto& line : network->lines)
            longest = std::max (longest, line.size);
    return longest;
}

//==============================================================================
Reverb::Reverb (juce::AudioProcessorValueTreeState& tree, float rate, vantik::ryn::mppi::TimeUnit& clock,
                vantik::MacroManager& macros)
    : vantik::XModdedProcessor<KorvalindeAudioProcessorBase> (tree, rate, clock, macros),
      reverbDecay (clock, 1, 1, vantik::XModAdd),
      reverbDamping (clock, 2, 1, vantik::XModAdd),
      reverbMix (clock, 1, 1, vantik::XModAdd),
      reverbModFreq (clock, 1, 1, vantik::XModExponent),
      reverbModDepth (clock, 1, 1, vantik::XModAdd)
{
    initialiseParameter (reverbSize, nullptr, ParameterIDs::ReverbSize);
    initialiseXModParameter (reverbDecay, nullptr, ParameterIDs::ReverbDecay, 1);
    initialiseXModParameter (reverbDamping, nullptr, ParameterIDs::ReverbDamping, 1);
    initialiseXModParameter (reverbMix, nullptr, ParameterIDs::ReverbMix, 1);
    initialiseXModParameter (reverbModFreq, nullptr, ParameterIDs::ReverbModFreq, 1);
    initialiseXModParameter (reverbModDepth, nullptr, ParameterIDs::ReverbModDepth, 1);
    initialiseParameter (reverbPredelay, nullptr, ParameterIDs::ReverbPreDelay);
    initialiseParameter (reverbState, nullptr, ParameterIDs::ReverbState);

    if (macroManager != nullptr)
    {
        macroManager->addParameter (&reverbSize);
        macroManager->addParameter (&reverbPredelay);
    }

    matrixReverb.setSampleRate (rate);
    matrixReverb.reset();
    lastMixGain = reverbMix.getValue();

    for (int i = 0; i < numPresets; ++i)
        if (auto xml = juce::parseXML (getPresetXml (i)))
            presets[(size_t) i] = juce::ValueTree::fromXml (*xml);
}

Reverb::~Reverb() = default;

juce::String Reverb::getPresetXml (int index)
{
    static const char* const data[numPresets] = { ReverbPresetData::ReverbPreset0_xml, ReverbPresetData::ReverbPreset1_xml,
                                                  ReverbPresetData::ReverbPreset2_xml, ReverbPresetData::ReverbPreset3_xml,
                                                  ReverbPresetData::ReverbPreset4_xml };
    static const int sizes[numPresets] = { ReverbPresetData::ReverbPreset0_xmlSize, ReverbPresetData::ReverbPreset1_xmlSize,
                                           ReverbPresetData::ReverbPreset2_xmlSize, ReverbPresetData::ReverbPreset3_xmlSize,
                                           ReverbPresetData::ReverbPreset4_xmlSize };

    if (index < 0 || index >= numPresets)
        return {};

    return juce::String::fromUTF8 (data[index], sizes[index]);
}

juce::ValueTree Reverb::getPreset (int index) const
{
    if (index < 0 || index >= numPresets)
        return {};

    return presets[(size_t) index];
}

void Reverb::setSampleRate (float rate)
{
    KorvalindeAudioProcessorBase::setSampleRate (rate);
    matrixReverb.setSampleRate (rate);
    restEmpty();
}

void Reverb::reset() noexcept
{
    matrixReverb.reset();
    resetRequest.store (false);
    restEmpty();
}

void Reverb::restEmpty() noexcept
{
    // Empty networks and pre-delays fed quiet input compute nothing but zeros: they rest at once,
    // and the silence before the first sound never writes the rings.
    quietSamples = (std::int64_t) matrixReverb.longestRing() + 1;
    resting = true;
}

bool Reverb::isQuiet (const float* x, int n) noexcept
{
    return vantik::ryn::dsp::all_below (x, n, restLevel);
}

int Reverb::wetPosition (int startSample, int numSamples) noexcept
{
    constexpr int capacity = MatrixReverb::wetLength;

    if (startSample >= 0 && numSamples <= capacity - startSample)
        return startSample;

    const int wrapped = startSample > 0 ? startSample % capacity : 0;
    return numSamples <= capacity - wrapped ? wrapped : 0;
}

bool Reverb::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, bool silentInput)
{
    const int channels = std::min (buffer.getNumChannels(), 2);
    const int end = std::min (startSample + numSamples, buffer.getNumSamples());
    bool untouched = true;

    for (int start = std::max (0, startSample); start < end;)
    {
        const int n = std::min (end - start, MatrixReverb::wetLength);

        processParameterChangeQueue (n);

        if (resetRequest.load())
            reset();

        if (getStateValue() != 0.0f && channels > 0)
        {
            const bool quietInput = silentInput
                                    || (isQuiet (buffer.getReadPointer (0, start), n)
                                        && (channels < 2 || isQuiet (buffer.getReadPointer (1, start), n)));

            if (resting && quietInput)
            {
                restChunk (n);
                start += n;
                continue;
            }

            resting = false;
            untouched = false;
            processChunk (buffer, start, n);

            // Quiet input and quiet rings for longer than the longest ring: nothing louder than
            // restLevel is left anywhere in the reverb.
            if (quietInput && matrixReverb.linesQuiet (n, channels > 1, restLevel))
                quietSamples += n;
            else
                quietSamples = 0;
            resting = quietSamples > (std::int64_t) matrixReverb.longestRing();

            const auto wetLevel = decidingWetLevel (start, n, channels);

            if (! std::isfinite (wetLevel))
            {
                // Networks that hold a non-finite value would ring with it for good: they are
                // emptied, the modulators start again and this chunk adds nothing.
                reset();
                recoverModulation();
                if (! std::isfinite (lastMixGain))
                    lastMixGain = 0.0f;
                nonFiniteResets.fetch_add (1);
            }
            else
            {
                if (wetLevel < silenceLevel)
                    terminateXMod();

                addWet (buffer, start, n);
            }
        }

        start += n;
    }

    return silentInput && untouched;
}

bool Reverb::canPassSilence() const noexcept
{
    const auto steady = [] (const vantik::Parameter& p) { return ! p.hasNewValue.load() && p.rampStepsLeft <= 0; };

    if (hasQueuedChanges() || resetRequest.load() || ! steady (reverbState))
        return false;

    return reverbState.rampTarget == 0.0f || (resting && steady (reverbPredelay) && steady (reverbSize));
}

void Reverb::passSilence (int total, int chunk) noexcept
{
    processParameterChangeQueue (std::min (total, chunk));

    if (getStateValue() != 0.0f)
        restChunk (total);
}

void Reverb::restChunk (int numSamples)
{
    // The same reads and steps as processChunk, getWetLevel (silent) and addWet, without the audio.
    auto& m = matrixReverb;
    const float predelay = reverbPredelay.getValue();
    for (auto* p : { &m.leftPreDelay, &m.rightPreDelay })
    {
        const float d = p->rate * predelay;
        p->delay = d > 0.0f ? (std::int32_t) std::min (d, (float) p->longest) : 0;
    }

    m.advanceLfo (numSamples, reverbModFreq.getValue());
    reverbSize.getValue();

    terminateXMod();
    lastMixGain = reverbMix.getValue();
}

void Reverb::processChunk (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const int channels = std::min (buffer.getNumChannels(), 2);
    const int n = std::min ({ numSamples, MatrixReverb::wetLength, buffer.getNumSamples() - startSample });

    if (n <= 0 || channels <= 0 || startSample < 0)
        return;

    const juce::ScopedNoDenormals noDenormals;
    auto& m = matrixReverb;
    const int pos = wetPosition (startSample, n);

    const float predelay = reverbPredelay.getValue();
    for (auto* p : { &m.leftPreDelay, &m.rightPreDelay })
    {
        const float d = p->rate * predelay;
        p->delay = d > 0.0f ? (std::int32_t) std::min (d, (float) p->longest) : 0;
    }

    float* wetLeft = m.wet.getWritePointer (0, pos);
    float* wetRight = m.wet.getWritePointer (1, pos);

    m.leftPreDelay.process (buffer.getReadPointer (0, startSample), wetLeft, n);
    if (channels > 1)
        m.rightPreDelay.process (buffer.getReadPointer (1, startSample), wetRight, n);

    const float decay = reverbDecay.getValue();
    const float open = 1.0f - decay;
    const float gain = (1.0f - open * open * open) * 0.35f;
    std::fill (m.feedbackWork.begin(), m.feedbackWork.begin() + n, gain);

    m.runLfo (m.modulationWork.data(), n, reverbModFreq.getValue(), reverbModDepth.getValue());

    const float size = reverbSize.getValue();
    const float damping = reverbDamping.getValue();
    if (channels > 1)
        MatrixReverb8x8::processPair (m.left, wetLeft, -0.0005f, wetLeft, m.right, wetRight, 0.0005f, wetRight, size,
                                      m.feedbackWork.data(), m.modulationWork.data(), damping, n);
    else
        m.left.processBlock (wetLeft, size, m.feedbackWork.data(), m.modulationWork.data(), damping, -0.0005f, wetLeft, n);
}

double Reverb::getWetLevel (int startSample, int numSamples, int numChannels) const noexcept
{
    const int n = std::min (numSamples, MatrixReverb::wetLength);
    if (n <= 0)
        return 0.0;

    const int pos = wetPosition (startSample, n);
    float level = 0.0f;

    for (int ch = 0; ch < std::min (numChannels, matrixReverb.wet.getNumChannels()); ++ch)
    {
        const float* w = matrixReverb.wet.getReadPointer (ch, pos);
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += (double) w[i] * (double) w[i];
        level += (float) std::sqrt (sum / (double) n);
    }

    return (double) level;
}

double Reverb::decidingWetLevel (int startSample, int numSamples, int numChannels) const noexcept
{
    // getWetLevel is only asked whether it is finite and whether it is below silenceLevel: bounds
    // on it answer both as it would where they agree (it is never below the lower one nor above the
    // upper one), and the lower one then stands for it; otherwise it is worked out.
    const int n = std::min (numSamples, MatrixReverb::wetLength);
    if (n <= 0)
        return getWetLevel (startSample, numSamples, numChannels);

    const int pos = wetPosition (startSample, n);
    float low = 0.0f, high = 0.0f;
    for (int ch = 0; ch < std::min (numChannels, matrixReverb.wet.getNumChannels()); ++ch)
    {
        float l = 0.0f, h = 0.0f;
        if (! vantik::ryn::dsp::root_mean_square_bounds (matrixReverb.wet.getReadPointer (ch, pos), n, l, h))
            return getWetLevel (startSample, numSamples, numChannels);
        low += l;
        high += h;
    }

    if (std::isfinite (high) && ((double) low < silenceLevel) == ((double) high < silenceLevel))
        return (double) low;
    return getWetLevel (startSample, numSamples, numChannels);
}

void Reverb::addWet (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const int channels = std::min (buffer.getNumChannels(), 2);
    const int n = std::min ({ numSamples, MatrixReverb::wetLength, buffer.getNumSamples() - startSample });
    const float mix = reverbMix.getValue();

    if (n > 0 && startSample >= 0)
    {
        const int pos = wetPosition (startSample, n);
        for (int ch = 0; ch < channels; ++ch)
            buffer.addFromWithRamp (ch, startSample, matrixReverb.wet.getReadPointer (ch, pos), n, lastMixGain, mix);
    }

    lastMixGain = mix;
}
