#include "InstanceSeed.h"

#include <atomic>

namespace vantik::ryn::dsp
{
namespace
{
std::atomic<std::uint64_t> counter { 0 };

/** A 64-bit mixing function (the finaliser of SplitMix64): neighbouring counts give unrelated values. */
std::uint64_t mix (std::uint64_t z) noexcept
{
    z += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
} // namespace

std::uint32_t InstanceSeed::next() noexcept
{
    const auto n = counter.fetch_add (1, std::memory_order_relaxed);
    const auto v = (std::uint32_t) (mix (n) & 0x7fffffffu);
    return v == 0 ? 1u : v;
}

void InstanceSeed::restart() noexcept
{
    counter.store (0, std::memory_order_relaxed);
}
} // namespace vantik::ryn::dsp
