#include "DcKiller1.h"

#include <cmath>

namespace vantik::ryn::dsp
{
void DcKiller1::set_sample_freq (float fs) noexcept
{
    if (! (fs > 2.0f * cutoff) || ! std::isfinite (fs))
        return; // no high-pass at or above Nyquist; keep the coefficients we have

    sample_freq = fs;
    const double k = 1.0 / std::tan (3.141592653589793 * (double) cutoff / (double) fs);
    const double norm = (double) proto_a0 + (double) proto_a1 * k;
    b0 = (float) (((double) proto_b0 + (double) proto_b1 * k) / norm);
    b1 = (float) (((double) proto_b0 - (double) proto_b1 * k) / norm);
    a0 = 1.0f;
    a1 = (float) (((double) proto_a0 - (double) proto_a1 * k) / norm);
}
} // namespace vantik::ryn::dsp
