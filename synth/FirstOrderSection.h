#pragma once

#include <algorithm>
#include <cmath>

/** A first-order IIR section designed from an analog prototype H(s) = (p0 + p1 s/w) / (q0 + q1 s/w) at a
    corner frequency by the bilinear transform with tangent pre-warping. Used for the filter's pre- and
    de-emphasis and the amplifier's DC-blocking high-pass. */
struct FirstOrderSection
{
    float b0 = 1.0f, b1 = 0.0f, a0 = 1.0f, a1 = 0.0f;
    float x1 = 0.0f, y1 = 0.0f;
    float p0 = 1.0f, p1 = 0.0f, q0 = 1.0f, q1 = 0.0f;
    float sampleRate = 44100.0f;
    float corner = 1000.0f;

    FirstOrderSection() = default;

    FirstOrderSection (float P0, float P1, float Q0, float Q1, float cornerHz) noexcept
        : p0 (P0), p1 (P1), q0 (Q0), q1 (Q1), corner (cornerHz)
    {
    }

    /** Recomputes the coefficients for a sample rate; memories are kept. */
    void design (float rate) noexcept
    {
        if (! (rate > 0.0f) || ! std::isfinite (rate))
            return;

        sampleRate = rate;
        // A corner at or above Nyquist has no tangent: keep it just below.
        const double w = std::min ((double) corner / (double) rate, 0.499);
        const double A = 1.0 / std::tan (3.141592653589793 * w);
        const double e = 1.0 / ((double) q1 * A + (double) q0);
        b0 = (float) (((double) p1 * A + (double) p0) * e);
        b1 = (float) (((double) p0 - (double) p1 * A) * e);
        a0 = 1.0f;
        a1 = (float) (e * ((double) q0 - (double) q1 * A));
    }

    float processSample (float x) noexcept
    {
        const float y = b0 * x + b1 * x1 - a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    /** In place over n samples. */
    void process (float* x, long n) noexcept
    {
        float xm = x1, ym = y1;

        for (long i = 0; i < n; ++i)
        {
            const float in = x[i];
            const float y = b0 * in + b1 * xm - a1 * ym;
            xm = in;
            ym = y;
            x[i] = y;
        }

        x1 = xm;
        y1 = ym;
    }

    void clear() noexcept { x1 = y1 = 0.0f; }
};
