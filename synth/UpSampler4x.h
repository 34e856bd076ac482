#pragma once

#include "synth/Downsampler2x.h"

/** Rate quadrupler of the filter stage. What runs is the linear interpolation (MiscFncCpp::upsample_x4_linear)
    with its one-sample memory; the two half-band interpolation stages are only cleared. */
class UpSampler4x
{
public:
    UpSampler4x() noexcept
    {
        stage1.set_coefs (DownUp4xCoefs::stage1);
        stage2.set_coefs (DownUp4xCoefs::stage2);
    }

    virtual ~UpSampler4x() = default;

    void clear_buffers() noexcept
    {
        previous = 0.0f;
        stage1.clear_buffers();
        stage2.clear_buffers();
    }

    float previous = 0.0f; // last sample handed to the linear interpolation
    vantik::ryn::dsp::Upsampler2x<2> stage1;
    vantik::ryn::dsp::Upsampler2x<4> stage2;
};
