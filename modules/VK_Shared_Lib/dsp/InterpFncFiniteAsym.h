#pragma once

#include <atomic>
#include <cstddef>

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
