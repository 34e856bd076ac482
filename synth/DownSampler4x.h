#pragma once

#include "synth/Downsampler2x.h"

/** Two-stage 4x decimator of the filter stage (2 coefficients, then 4). The voice clears it with the filter;
    the running path decimates the filter with a four-tap FIR instead (MiscFncCpp::downsample_x4_fir4). */
class DownSampler4x
{
public:
    DownSampler4x() noexcept
    {
        stage1.set_coefs (DownUp4xCoefs::stage1);
        stage2.set_coefs (DownUp4xCoefs::stage2);
    }

    virtual ~DownSampler4x() = default;

    void clear_buffers() noexcept
    {
        stage1.clear_buffers();
        stage2.clear_buffers();
    }

    vantik::ryn::dsp::Downsampler2x<2> stage1;
    vantik::ryn::dsp::Downsampler2x<4> stage2;
};
