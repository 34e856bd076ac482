/*
 * Analytic single-cycle shapes for the wavetable bank: each do_get_val maps a phase in [0, 1) to a
 * value.
 */
#include "synth/WfGen.h"

namespace vantik::ryn::dsp
{
namespace
{
// 2 c (1.02 c / (0.02 + c))^3: a ramp from 0 to 2 whose start is rounded off.
inline float roundedRamp (float c, float top) noexcept
{
    const float d = 1.02f * c / (0.02f + c);
    return top * c * (d * d * d);
}
} // namespace

double WfRect::do_get_val (double phase) const
{
    // With param 0.265, the output is 0 for the first 26.5% of the cycle and 2 after that.
    return phase < (double) _param ? 0.0 : 2.0;
}

double WfSaw::do_get_val (double phase) const
{
    if (! (phase > 0.0))
        return 0.062f; // the middle of the jump

    const float x = (float) phase;
    return (2.0f * x - 1.0f) * _param + 0.062f;
}

double WfSawTri::do_get_val (double phase) const
{
    const float x = (float) phase;
    const float p = _param;
    float y;

    // At x = p the linear rise stands at 1.56, while the rounded fall starts from 2.
    if (x < p)
        y = (x / p) * 1.56f;
    else
        y = roundedRamp (1.0f - (x - p) / (1.0f - p), 2.0f);

    return (y - 1.0f) * 0.62777776f;
}

double WfTri::do_get_val (double phase) const
{
    const float x = (float) phase;
    const float p = _param;
    float y;

    // The rise reaches 2 at x = p, and the fall then starts from 2.05.
    if (x < p)
        y = roundedRamp (x / p, 2.0f);
    else
        y = roundedRamp (1.0f - (x - p) / (1.0f - p), 2.05f);

    return (y - 1.0f) * 0.92777777f + 0.102f;
}
} // namespace vantik::ryn::dsp
