#include "synth/FilterWrapper.h"

#include <algorithm>
#include <iostream>

namespace
{
// Cutoffs are kept above this: at zero the coefficient law divides by zero. Far below hearing.
constexpr float lowestCutoff = 0.01f;
} // namespace

FilterWrapper::FilterWrapper()
{
    std::cout << "FilterWrapper::FilterWrapper() : Uses classic filter.\n" << std::endl;
}

void FilterWrapper::set_sample_freq (float ladderRate) noexcept
{
    if (! (ladderRate > 0.0f) || ! std::isfinite (ladderRate))
        return;
    sampleRate = ladderRate;
    gainSmoothing = 1378.125f / ladderRate;
}

float FilterWrapper::fadedResonance (float c) const noexcept
{
    // Full resonance from 150 Hz up, none at 65 Hz and below.
    const float ratio = (c - 65.0f) / 85.0f;
    return (float) ((double) resonanceSet * std::max (0.0, (double) ratio));
}

void FilterWrapper::applyGainTarget (float f, float r) noexcept
{
    const float d = f - 0.25f;
    gainTarget = (24.0f * (d * d) + 0.5f) * r + (1.0f - r);
}

void FilterWrapper::update_eq (float newCutoff, float newResonance) noexcept
{
    if (! (newCutoff >= lowestCutoff))
        newCutoff = lowestCutoff;

    cutoff = newCutoff;
    resonanceSet = newResonance;
    float r = newResonance;
    if (newCutoff < 150.0f && fade > 0.0f)
        r = fadedResonance (newCutoff);
    resonance = r;

    const float f = newCutoff / sampleRate;
    k = 11.0f * r / (((8.0f * f + 5.0f) * f + 6.0f) * f + 2.0f);

    const double t = std::tan (3.141592653589793 * (double) f);
    g = (float) (1.0 / (1.0 / t + 1.0));
    h = (float) ((double) g * (1.0 - 1.0 / t));

    applyGainTarget (f, r);
}

void FilterWrapper::process_sample_fm_spl_cpp (float* buffer, const int* fm, float baseCutoff, float maxCutoff, long i, long j) noexcept
{
    float c = std::exp2 ((float) fm[i] * 1.5258789e-05f) * baseCutoff;
    if (! (c <= maxCutoff))
        c = maxCutoff;
    if (! (c >= lowestCutoff))
        c = lowestCutoff;
    cutoff = c;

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
    const float t = ((w2 * 0.13333334f + 0.33333334f) * w2 + 1.0f) * w;
    g = 1.0f / (1.0f / t + 1.0f);
    h = (1.0f - 1.0f / t) * g;

    applyGainTarget (f, r);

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
    gain = gainTarget;
}
