#pragma once

#include "synth/DownSampler4x.h"
#include "synth/FilterWrapper.h"
#include "synth/UpSampler4x.h"

/** What the filter module holds per voice: the rate changers around the ladder and the ladder itself.
    The four-times work buffer and the modulation buffer are lent by the voice. */
class FilterStage
{
public:
    virtual ~FilterStage() = default;

    /** Voice reset: ladder memories and interpolation memory cleared, output gain at its target. */
    void clear_buffers() noexcept
    {
        upSampler.clear_buffers();
        downSampler.clear_buffers();
        filter.clear_buffers();
    }

    UpSampler4x upSampler;
    DownSampler4x downSampler;
    FilterWrapper filter;
};
