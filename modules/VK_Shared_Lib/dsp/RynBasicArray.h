#pragma once

#include <array>
#include <cstddef>

namespace vantik::ryn::basic
{
/** A fixed-size array that lives inline in its owner (no allocation). */
template <typename T, std::size_t N>
struct Array
{
    static constexpr std::size_t size() noexcept { return N; }
    T* data() noexcept { return items.data(); }
    const T* data() const noexcept { return items.data(); }
    T& operator[] (std::size_t i) noexcept { return items[i]; }
    const T& operator[] (std::size_t i) const noexcept { return items[i]; }
    T* begin() noexcept { return items.data(); }
    T* end() noexcept { return items.data() + N; }
    const T* begin() const noexcept { return items.data(); }
    const T* end() const noexcept { return items.data() + N; }
    void fill (const T& v) { items.fill (v); }

    std::array<T, N> items {};
};
} // namespace vantik::ryn::basic

namespace vantik
{
/** Floats in each buffer of the scratch bank: twice what its longest user writes (the filter's
    four-times work buffer for a 64-sample sub-block, 256; the delay's 128-sample steps). */
inline constexpr std::size_t scratchBufferLength = 512;

/** The shared scratch bank: 13 work buffers of scratchBufferLength floats, owned by the processor
    and lent to the modules, which use them one at a time. */
using ScratchBank = ryn::basic::Array<ryn::basic::Array<float, scratchBufferLength>, 13>;
} // namespace vantik
