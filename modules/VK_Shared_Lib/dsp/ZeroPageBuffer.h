#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

namespace vantik::ryn::dsp
{
/** Zero-filled memory for blocks of plain values (delay rings): the untyped allocation behind
    ZeroPageBuffer. Made and released on the message thread (or whichever thread prepares), never
    on the audio thread.

    Every page of a block is committed when it is made: the preparing thread writes it, so that the
    audio thread never takes a page fault on it (a first write to a page makes the system find a
    page and map it, and on Linux takes the process's memory-map lock, behind which any thread that
    maps or unmaps memory can hold the audio thread). A block of at least mappingThreshold bytes is
    an anonymous private mapping (POSIX), which a release gives back to the system at once. Smaller
    blocks, other systems, builds under AddressSanitizer (which then checks every block's bounds)
    and a mapping the system refuses take zeroed heap memory instead, committed the same way. */
struct ZeroPageMemory
{
    /** Blocks from this size on are mapped where the system can map them. */
    static constexpr std::size_t mappingThreshold = 8192;

    /** A zeroed block of `bytes` bytes (none for 0), every page of it committed; throws
        std::bad_alloc when there is no memory. `mapped` tells release how it was made. */
    static void* allocate (std::size_t bytes, bool& mapped);
    /** Gives a block of allocate back. */
    static void release (void* block, std::size_t bytes, bool mapped) noexcept;
    /** True where big blocks are mapped in this build (POSIX, not under AddressSanitizer). */
    static bool mapsBigBlocks() noexcept;

    /** While set, every mapping counts as refused (tests check the fall-back with it). */
    static void refuseMappingsForTesting (bool refuse) noexcept;
};

/** An array of plain values (floats: the effects' rings), all zero when made, of a size fixed when
    made, its memory committed when made (see ZeroPageMemory).

    Writers say what they wrote (markWritten); the buffer keeps the one stretch of values that
    holds everything written since it was last zero, and zero() zeroes that stretch alone. A ring
    that is written forward from where it was last emptied (as every effect ring is) has written
    exactly that stretch until it wraps round, so a reset after a short sound costs what the sound
    wrote, not the ring's length.

    Allocates only when made, copied or assigned (off the audio thread); zero(), markWritten() and
    the accessors never allocate and run on the audio thread. */
template <typename T>
class ZeroPageBuffer
{
    static_assert (std::is_trivially_copyable_v<T>, "the memory is zeroed and copied as bytes");

public:
    ZeroPageBuffer() noexcept = default;
    /** `length` zero values (nothing for 0), committed; std::bad_alloc where they cannot be had, a
        length whose size in bytes does not fit in a size_t among them. */
    explicit ZeroPageBuffer (std::size_t length) : count (length), writtenBegin (length)
    {
        if (length > std::numeric_limits<std::size_t>::max() / sizeof (T))
            throw std::bad_alloc();
        values = static_cast<T*> (ZeroPageMemory::allocate (length * sizeof (T), mapped));
    }

    ~ZeroPageBuffer() { ZeroPageMemory::release (values, count * sizeof (T), mapped); }

    /** A copy of every value (an owner may keep values of its own outside the written stretch, as
        a delay line keeps its guard samples), with the same stretch marked written. */
    ZeroPageBuffer (const ZeroPageBuffer& other) : ZeroPageBuffer (other.count)
    {
        if (count > 0)
            std::memcpy (values, other.values, count * sizeof (T));
        writtenBegin = other.writtenBegin;
        writtenEnd = other.writtenEnd;
    }

    ZeroPageBuffer& operator= (const ZeroPageBuffer& other)
    {
        if (this != &other)
        {
            ZeroPageBuffer copy (other);
            swap (copy);
        }
        return *this;
    }

    ZeroPageBuffer (ZeroPageBuffer&& other) noexcept { swap (other); }

    ZeroPageBuffer& operator= (ZeroPageBuffer&& other) noexcept
    {
        if (this != &other)
        {
            ZeroPageBuffer gone (std::move (other));
            swap (gone);
        }
        return *this;
    }

    void swap (ZeroPageBuffer& other) noexcept
    {
        std::swap (values, other.values);
        std::swap (count, other.count);
        std::swap (mapped, other.mapped);
        std::swap (writtenBegin, other.writtenBegin);
        std::swap (writtenEnd, other.writtenEnd);
    }

    std::size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }

    /** The values for reading. */
    const T* data() const noexcept { return values; }
    /** The values for writing: whoever writes through it marks what it wrote (before or after, in
        the same block). */
    T* data() noexcept { return values; }

    const T* begin() const noexcept { return values; }
    const T* end() const noexcept { return values + count; }

    /** Says that the values [first, first + n) may have been written (what lies beyond the end is
        left out): the next zero() zeroes them. */
    void markWritten (std::size_t first, std::size_t n) noexcept
    {
        if (first >= count || n == 0)
            return;
        writtenBegin = std::min (writtenBegin, first);
        writtenEnd = std::max (writtenEnd, first + std::min (n, count - first));
    }
    /** Says that any value may have been written. */
    void markWritten() noexcept { markWritten (0, count); }

    /** True when something may have been written since the buffer was made or last zeroed. */
    bool mayHoldValues() const noexcept { return writtenBegin < writtenEnd; }
    /** The stretch [firstWritten, endWritten) holds everything written since the buffer was made
        or last zeroed: every value outside it is zero (empty when nothing was written). */
    std::size_t firstWritten() const noexcept { return mayHoldValues() ? writtenBegin : 0; }
    std::size_t endWritten() const noexcept { return mayHoldValues() ? writtenEnd : 0; }

    /** Every value zero again: the written stretch is zeroed, nothing else is touched. */
    void zero() noexcept
    {
        if (mayHoldValues())
            std::memset (values + writtenBegin, 0, (writtenEnd - writtenBegin) * sizeof (T));
        writtenBegin = count;
        writtenEnd = 0;
    }

    /** The values [first, first + n) zero again (what lies beyond the end is left out): only the
        part of them inside the written stretch is zeroed, and the stretch shrinks where they cover
        one of its ends. */
    void zero (std::size_t first, std::size_t n) noexcept
    {
        if (! mayHoldValues() || first >= count)
            return;
        const std::size_t last = first + std::min (n, count - first);
        const std::size_t from = std::max (first, writtenBegin), to = std::min (last, writtenEnd);
        if (from >= to)
            return;

        std::memset (values + from, 0, (to - from) * sizeof (T));
        if (from == writtenBegin && to == writtenEnd)
        {
            writtenBegin = count;
            writtenEnd = 0;
        }
        else if (from == writtenBegin)
            writtenBegin = to;
        else if (to == writtenEnd)
            writtenEnd = from;
    }

    /** True when the block is a mapping of its own (see ZeroPageMemory). */
    bool isMapped() const noexcept { return mapped; }

    friend bool operator== (const ZeroPageBuffer& a, const ZeroPageBuffer& b) noexcept
    {
        return a.count == b.count && (a.count == 0 || std::memcmp (a.values, b.values, a.count * sizeof (T)) == 0);
    }
    friend bool operator!= (const ZeroPageBuffer& a, const ZeroPageBuffer& b) noexcept { return ! (a == b); }

private:
    T* values = nullptr;
    std::size_t count = 0;
    bool mapped = false;
    // Everything written since the last zero lies in [writtenBegin, writtenEnd); empty when begin >= end.
    std::size_t writtenBegin = 0;
    std::size_t writtenEnd = 0;
};
} // namespace vantik::ryn::dsp
