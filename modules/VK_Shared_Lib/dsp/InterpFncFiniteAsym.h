#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantik::ryn::dsp
{
/** A function of one variable tabulated on [XMIN, XMAX] as cubic Hermite segments of unit length,
    each stored as a polynomial in x itself; below XMIN and from XMAX up it returns the function's
    value at the ends. FTOR is a default-constructible functor double -> double. The table is
    process-wide: init_coef() fills it once, whichever thread calls it first. */
template <int XMIN, int XMAX, class FTOR>
class InterpFncFiniteAsym
{
public:
    static_assert (XMIN < XMAX, "the range needs at least one segment");

    static constexpr int NBR_SEG = XMAX - XMIN;

    /** Fills the table the first time it is called; later calls return at once. */
    static void init_coef()
    {
        static const bool built = [] {
            build();
            return true;
        }();
        (void) built;
    }

    /** The tabulated function at x. NaN gives the value below the range. */
    static float process_sample (float x) noexcept
    {
        const float t = x + (float) (1 - XMIN);
        if (! (t >= 1.0f))
            return _val_minus_inf;
        if (t >= (float) (NBR_SEG + 1))
            return _val_plus_inf;

        const float* c = _coef[(std::size_t) ((int) t - 1)];
        return ((c[3] * x + c[2]) * x + c[1]) * x + c[0];
    }

    /** process_sample over n samples in place, the same result sample for sample (four at a time in
        one vector where SSE2 is there). */
    static void process_block (float* x, long n) noexcept
    {
        long i = 0;
#if defined(__SSE2__)
        const __m128 shift = _mm_set1_ps ((float) (1 - XMIN));
        const __m128 one = _mm_set1_ps (1.0f);
        const __m128 top = _mm_set1_ps ((float) (NBR_SEG + 1));
        const __m128 below = _mm_set1_ps (_val_minus_inf);
        const __m128 above = _mm_set1_ps (_val_plus_inf);

        for (; i + 4 <= n; i += 4)
        {
            const __m128 v = _mm_loadu_ps (x + i);
            const __m128 t = _mm_add_ps (v, shift);
            const __m128 inside = _mm_cmpge_ps (t, one);  // false for NaN, as ! (t >= 1) sends it below
            const __m128 high = _mm_cmpge_ps (t, top);
            const __m128 tabled = _mm_andnot_ps (high, inside);

            // Segment of each tabled lane; the others read segment 0 and are replaced below.
            alignas (16) std::int32_t seg[4];
            _mm_store_si128 (reinterpret_cast<__m128i*> (seg),
                             _mm_and_si128 (_mm_sub_epi32 (_mm_cvttps_epi32 (_mm_and_ps (tabled, t)), _mm_set1_epi32 (1)),
                                            _mm_castps_si128 (tabled)));
            __m128 c0 = _mm_loadu_ps (_coef[(std::size_t) seg[0]]);
            __m128 c1 = _mm_loadu_ps (_coef[(std::size_t) seg[1]]);
            __m128 c2 = _mm_loadu_ps (_coef[(std::size_t) seg[2]]);
            __m128 c3 = _mm_loadu_ps (_coef[(std::size_t) seg[3]]);
            _MM_TRANSPOSE4_PS (c0, c1, c2, c3);

            const __m128 y = _mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (c3, v), c2), v), c1), v), c0);
            const __m128 ends = _mm_or_ps (_mm_and_ps (high, above), _mm_andnot_ps (inside, below));
            _mm_storeu_ps (x + i, _mm_or_ps (_mm_and_ps (tabled, y), _mm_andnot_ps (tabled, ends)));
        }
#endif
        for (; i < n; ++i)
            x[i] = process_sample (x[i]);
    }

    static inline float _coef[(std::size_t) NBR_SEG][4] {}; // c0, c1, c2, c3 of each segment
    static inline float _val_minus_inf = 0.0f;
    static inline float _val_plus_inf = 0.0f;
    static inline std::atomic<bool> _coef_init_flag { false };

private:
    static void build()
    {
        const FTOR f {};
        constexpr double h = 1.0 / 2048.0;
        auto slope = [&f] (double x) { return (f (x + h) - f (x - h)) * 1024.0; };

        for (int k = 0; k < NBR_SEG; ++k)
        {
            const double xk = (double) (XMIN + k);
            const double v0 = f (xk), v1 = f (xk + 1.0);
            const double d0 = slope (xk), d1 = slope (xk + 1.0);
            const double dv = v1 - v0;
            const double a2 = 3.0 * dv - 2.0 * d0 - d1;
            const double a3 = d0 + d1 - 2.0 * dv;

            _coef[k][3] = (float) a3;
            _coef[k][2] = (float) (a2 - 3.0 * a3 * xk);
            _coef[k][1] = (float) (d0 - 2.0 * a2 * xk + 3.0 * a3 * xk * xk);
            _coef[k][0] = (float) (v0 - d0 * xk + a2 * xk * xk - a3 * xk * xk * xk);
        }

        _val_minus_inf = (float) f ((double) XMIN);
        _val_plus_inf = (float) f ((double) XMAX);
        _coef_init_flag.store (true);
    }
};
} // namespace vantik::ryn::dsp
