/*
 * Produces the voice's noise and colours it. next_raw builds each sample by splicing generator
 * bits into a float, and process_block fills _out with such samples, then runs the selected Filter
 * over the block in place. set_sample_freq fills both filters' analogue prototypes from pre-warped
 * frequency ratios, and design turns each prototype into the digital coefficients that process
 * uses.
 */
#include "synth/NoiseGen.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr double pi = 3.141592653589793;

/** tan(pi fa / r) * fb / (fa tan(pi fb / r)): how far the bilinear transform warped fa against fb. */
float warpRatio (double fa, double fb, double r) noexcept
{
    return (float) (std::tan (pi * fa / r) * fb / (fa * std::tan (pi * fb / r)));
}
} // namespace

void NoiseGen::Filter::design (double r, double gain) noexcept
{
    // k = cot(pi f0 / r) is s at f0 after pre-warping, so the digital response matches the
    // prototype at f0. Dividing by the denominator's value makes a0 exactly 1, which process
    // relies on by never reading it.
    const double k = 1.0 / std::tan (pi * (double) f0 / r);
    const double kk = k * k;
    const double norm = 1.0 / ((double) A2 * kk + (double) A1 * k + (double) A0);

    b0 = (float) (((double) B2 * kk + (double) B1 * k + (double) B0) * norm * gain);
    b1 = (float) (2.0 * ((double) B0 - (double) B2 * kk) * norm * gain);
    b2 = (float) (((double) B2 * kk - (double) B1 * k + (double) B0) * norm * gain);
    a0 = 1.0f;
    a1 = (float) (2.0 * ((double) A0 - (double) A2 * kk) * norm);
    a2 = (float) (((double) A2 * kk - (double) A1 * k + (double) A0) * norm);
    sample_freq = (float) r;
}

void NoiseGen::Filter::process (float* buf, std::int64_t n) noexcept
{
    for (std::int64_t i = 0; i < n; ++i)
    {
        // Slot pos holds the latest input and output, and slot pos ^ 1 holds the ones before. The
        // older slot is overwritten with the new sample and becomes the latest, so the history
        // moves without copying.
        const int older = pos ^ 1;
        const float xn = buf[i];
        const float yn = b0 * xn + b1 * x[pos] + b2 * x[older] - a1 * y[pos] - a2 * y[older];
        x[older] = xn;
        y[older] = yn;
        pos = older;
        buf[i] = yn;
    }
}

void NoiseGen::Filter::clear() noexcept
{
    x[0] = x[1] = y[0] = y[1] = 0.0f;
    pos = 0;
}

NoiseGen::NoiseGen() = default;

void NoiseGen::set_sample_freq (float rate) noexcept
{
    // Both filters are pre-warped at frequencies up to 4.5 kHz: below 9.1 kHz there is nothing sensible to design.
    if (! (rate > 9100.0f) || ! std::isfinite (rate))
        return;

    const double r = (double) rate;

    {
        auto& w = _filters[White];
        const double f0 = 450.0;
        const float e = warpRatio (45.0, f0, r);
        const float d = warpRatio (4500.0, f0, r);
        const float f = 1.0f / d + 1.0f / e;
        const float g = 1.0f / (e * d);
        w.B0 = 0.0f, w.B1 = f, w.B2 = 0.0f;
        w.A0 = 1.0f, w.A1 = f, w.A2 = g;
        w.f0 = (float) f0;
        w.design (r, 2.25);
    }
    {
        auto& p = _filters[Pink];
        const double f0 = 1732.0508;
        const float w = warpRatio (1000.0, f0, r);
        const float v = warpRatio (3000.0, f0, r);
        p.B0 = 1.0f, p.B1 = 0.0f / v + 0.1f / w, p.B2 = 0.02f / (w * v);
        p.A0 = 1.0f, p.A1 = 1.0f / v + 1.0f / w, p.A2 = 1.0f / (w * v);
        p.f0 = (float) f0;
        p.design (r, 2.82);
    }
}

float NoiseGen::next_raw() noexcept
{
    // Keeps the state's sign bit and its top seven mantissa bits, and takes the exponent and the
    // other bits from _bits. With _bits at its default, each sample is plus or minus 0.5 x (1 +
    // m/128) for m from 0 to 127. The state then advances by unsigned wrap modulo 2^32.
    const std::uint32_t bits = (_state & 0x807F0000u) | _bits;
    _state = _state * 1234567u + 890123u;
    float v;
    std::memcpy (&v, &bits, sizeof v);
    return v;
}

void NoiseGen::process_block (std::int64_t n) noexcept
{
    if (_out == nullptr || n <= 0)
        return;

    for (std::int64_t i = 0; i < n; ++i)
        _out[i] = next_raw();

    _flt->process (_out, n);
}
