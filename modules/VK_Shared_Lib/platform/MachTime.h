#pragma once

// The monotonic clock the tempo bookkeeping reads: ticks since an arbitrary start and the
// ratio that turns ticks into nanoseconds. Here a tick is one nanosecond of CLOCK_MONOTONIC.

#include <cstdint>
#include <time.h>

struct mach_timebase_info_data_t
{
    uint32_t numer;
    uint32_t denom;
};

inline uint64_t mach_absolute_time() noexcept
{
    timespec ts {};
    clock_gettime (CLOCK_MONOTONIC, &ts);
    return (uint64_t) ts.tv_sec * 1000000000ull + (uint64_t) ts.tv_nsec;
}

inline int mach_timebase_info (mach_timebase_info_data_t* info) noexcept
{
    if (info == nullptr)
        return 4; // invalid argument
    info->numer = 1;
    info->denom = 1;
    return 0;
}
