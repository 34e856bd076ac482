#pragma once

namespace vantik::ryn::dsp
{
/** First-order DC-blocking high-pass: the analogue s / (s + 1) at `cutoff` Hz, made digital by the
    bilinear transform. H(z) = (b0 + b1 z^-1) / (1 + a1 z^-1). */
class DcKiller1
{
public:
    DcKiller1() { set_sample_freq (44100.0f); }
    virtual ~DcKiller1() = default;

    /** New rate: the coefficients follow. */
    void set_sample_freq (float fs) noexcept;

    float process_sample (float x) noexcept
    {
        const float y = b0 * x + b1 * x1 - a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    /** process_sample over n samples in place (the memories kept in registers meanwhile). */
    void process_block (float* x, long n) noexcept
    {
        const float c0 = b0, c1 = b1, d1 = a1;
        float xm = x1, ym = y1;
        for (long i = 0; i < n; ++i)
        {
            const float in = x[i];
            const float y = c0 * in + c1 * xm - d1 * ym;
            xm = in;
            ym = y;
            x[i] = y;
        }
        x1 = xm;
        y1 = ym;
    }

    void clear_buffers() noexcept
    {
        x1 = 0.0f;
        y1 = 0.0f;
    }

    float b0 = 0.0f;
    float b1 = 0.0f;
    float a0 = 1.0f;
    float a1 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    float proto_b0 = 0.0f;
    float proto_b1 = 1.0f;
    float proto_a0 = 1.0f;
    float proto_a1 = 1.0f;
    float sample_freq = 44100.0f;
    float cutoff = 5.0f;
};
} // namespace vantik::ryn::dsp
