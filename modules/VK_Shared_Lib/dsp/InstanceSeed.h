#pragma once

#include <cstdint>

namespace vantik::ryn::dsp
{
/** Starting values for the random generators of oscillators and LFOs: every instance that asks gets
    a value of its own, taken from one sequence for the whole process. The values are spread over the
    generators' ranges like addresses would be, but a render repeats exactly from run to run (the same
    instances made in the same order get the same values), whatever the memory layout. */
struct InstanceSeed
{
    /** The next value of the sequence, 1 .. 2^31 - 1. Any thread. */
    static std::uint32_t next() noexcept;

    /** Starts the sequence again from its beginning, for renders that must repeat in one process
        (instances made afterwards get the values that the first ones of the process got). */
    static void restart() noexcept;
};
} // namespace vantik::ryn::dsp
