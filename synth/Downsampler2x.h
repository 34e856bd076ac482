#pragma once

// Half-band decimation by two with a polyphase IIR filter: two parallel chains of first-order allpass
// sections run at the output rate, one on the later and one on the earlier input sample of each pair;
// the output is the mean of both chains.

#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantik::ryn::dsp
{
class Downsampler2xInterface
{
public:
    virtual ~Downsampler2xInterface() = default;
    /** Copies the allpass coefficients (as many as the instance has). */
    virtual void set_coefs (const float* coefs) noexcept = 0;
    /** Copies the allpass coefficients, rounded to floats. Missing values leave their coefficient as it is. */
    virtual void set_coefs (const std::vector<double>& coefs) noexcept = 0;
    /** Consumes in[0] (the earlier sample) and in[1]; returns one output sample. */
    virtual float process_sample (const float* in) noexcept = 0;
    /** out[i] = process_sample (in + 2 i) for max (n, 1) outputs; out may be in (in-place decimation). */
    virtual void process_block (float* out, const float* in, long n) noexcept = 0;
    /** Clears the filter memories; the coefficients stay. */
    virtual void clear_buffers() noexcept = 0;
    /** False when a section output holds a subnormal value or -0.0. */
    virtual bool check_denormal() const noexcept = 0;
};

template <int N>
class Downsampler2x : public Downsampler2xInterface
{
public:
    static_assert (N >= 2 && N % 2 == 0, "two chains of N/2 sections each");
    static constexpr int NBR_COEFS = N;

    void set_coefs (const float* coefs) noexcept override
    {
        for (int k = 0; k < N; ++k)
            coef[k] = coefs[k];
    }

    void set_coefs (const std::vector<double>& coefs) noexcept override
    {
        for (int k = 0; k < N && k < (int) coefs.size(); ++k)
            coef[k] = (float) coefs[(size_t) k];
    }

    float process_sample (const float* in) noexcept override
    {
        float a = in[1];
        float b = in[0];
        for (int k = 0; k < N; k += 2)
        {
            const float ra = (a - y[k]) * coef[k] + x[k];
            x[k] = a;
            y[k] = ra;
            a = ra;

            const float rb = (b - y[k + 1]) * coef[k + 1] + x[k + 1];
            x[k + 1] = b;
            y[k + 1] = rb;
            b = rb;
        }
        return 0.5f * (a + b);
    }

    void process_block (float* out, const float* in, long n) noexcept override
    {
        long i = 0;
        do
        {
            const float v = process_sample (in + 2 * i);
            out[i] = v;
            ++i;
        } while (i < n);
    }

    void clear_buffers() noexcept override
    {
        for (int k = 0; k < N; ++k)
        {
            x[k] = 0.0f;
            y[k] = 0.0f;
        }
    }

    bool check_denormal() const noexcept override
    {
        for (int k = 0; k < N; ++k)
        {
            std::uint32_t bits;
            std::memcpy (&bits, &y[k], sizeof (bits));
            if ((bits & 0x7F800000u) == 0 && bits != 0)
                return false;
        }
        return true;
    }

    float coef[(std::size_t) N] {};
    float x[(std::size_t) N] {};
    float y[(std::size_t) N] {};
};

/** Two decimators of the same size over a stereo pair: left.process_block (outL, inL, n) and
    right.process_block (outR, inR, n), computed together (the four allpass chains in the lanes of
    one vector where SSE2 is there), with the same results. Either output may be its input. */
template <int N>
void process_block_pair (Downsampler2x<N>& left, Downsampler2x<N>& right, float* outL, const float* inL,
                         float* outR, const float* inR, long n) noexcept
{
#if defined(__SSE2__)
    // Lanes: left's later-sample chain, left's earlier-sample chain, and the same for right.
    constexpr std::size_t P = (std::size_t) N / 2;
    __m128 c[P], x[P], y[P];
    for (std::size_t p = 0; p < P; ++p)
    {
        const std::size_t k = 2 * p;
        c[p] = _mm_setr_ps (left.coef[k], left.coef[k + 1], right.coef[k], right.coef[k + 1]);
        x[p] = _mm_setr_ps (left.x[k], left.x[k + 1], right.x[k], right.x[k + 1]);
        y[p] = _mm_setr_ps (left.y[k], left.y[k + 1], right.y[k], right.y[k + 1]);
    }

    const __m128 half = _mm_set1_ps (0.5f);
    long i = 0;
    do
    {
        const __m128 pairL = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (inL + 2 * i)));
        const __m128 pairR = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (inR + 2 * i)));
        __m128 v = _mm_shuffle_ps (pairL, pairR, _MM_SHUFFLE (0, 1, 0, 1)); // L[1], L[0], R[1], R[0]

        for (std::size_t p = 0; p < P; ++p)
        {
            const __m128 r = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (v, y[p]), c[p]), x[p]);
            x[p] = v;
            y[p] = r;
            v = r;
        }

        const __m128 sum = _mm_mul_ps (half, _mm_add_ps (v, _mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 3, 0, 1))));
        outL[i] = _mm_cvtss_f32 (sum);
        outR[i] = _mm_cvtss_f32 (_mm_movehl_ps (sum, sum));
        ++i;
    } while (i < n);

    for (std::size_t p = 0; p < P; ++p)
    {
        alignas (16) float xs[4], ys[4];
        _mm_store_ps (xs, x[p]);
        _mm_store_ps (ys, y[p]);
        const std::size_t k = 2 * p;
        left.x[k] = xs[0];
        left.x[k + 1] = xs[1];
        right.x[k] = xs[2];
        right.x[k + 1] = xs[3];
        left.y[k] = ys[0];
        left.y[k + 1] = ys[1];
        right.y[k] = ys[2];
        right.y[k + 1] = ys[3];
    }
#else
    left.process_block (outL, inL, n);
    right.process_block (outR, inR, n);
#endif
}

/** Memory and coefficients of a half-band allpass interpolator (doubling the rate). The 4x upsampler keeps
    two of them beside its linear interpolation; they are cleared with it but do not run. */
template <int N>
class Upsampler2x
{
public:
    void set_coefs (const float* coefs) noexcept
    {
        for (int k = 0; k < N; ++k)
            coef[k] = coefs[k];
    }

    void clear_buffers() noexcept
    {
        for (int k = 0; k < N; ++k)
        {
            x[k] = 0.0f;
            y[k] = 0.0f;
        }
    }

    float coef[(std::size_t) N] {};
    float x[(std::size_t) N] {};
    float y[(std::size_t) N] {};
};
} // namespace vantik::ryn::dsp

/** Coefficients of the voice's output decimators (2x, 8 allpass coefficients). */
struct DownUp2xCoefGen
{
    static constexpr float _coef_arr[8] = { 0.046505354f, 0.17018425f, 0.3341874f, 0.50177765f,
                                             0.65022165f,  0.772369f,   0.8718102f, 0.9579739f };
};

/** Coefficient sets of the filter stage's two-stage 4x rate changers. */
struct DownUp4xCoefs
{
    static constexpr float stage1[2] = { 0.13421465f, 0.5784896f };
    static constexpr float stage2[4] = { 0.08546178f, 0.29936704f, 0.56387466f, 0.84391934f };
};
