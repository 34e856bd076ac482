#pragma once

#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

namespace vantik::ryn::dsp
{
/** Zero-filled memory for blocks of plain values (delay rings): the untyped allocation behind
    ZeroPageBuffer. Made and released on the message thread, never on the audio thread.

    A block of at least mappingThreshold bytes is an anonymous private mapping (POSIX): the system
    hands its pages out as zeros and commits each one only when it is first written, so a ring that
    nothing has played through holds no memory, and a released one goes back to the system at once.
    Smaller blocks, other systems, builds under AddressSanitizer (which then checks every block's
    bounds) and a mapping the system refuses take zeroed heap memory instead. */
struct ZeroPageMemory
{
    /** Blocks from this size on are mapped where the system can map them. */
    static constexpr std::size_t mappingThreshold = 8192;

    /** A zeroed block of `bytes` bytes (none for 0); throws std::bad_alloc when there is no memory.
        `mapped` tells release how it was made. */
    static void* allocate (std::size_t bytes, bool& mapped);
    /** Gives a block of allocate back. */
    static void release (void* block, std::size_t bytes, bool mapped) noexcept;
    /** True where big blocks are mapped in this build (POSIX, not under AddressSanitizer). */
    static bool mapsBigBlocks() noexcept;

    /** While set, every mapping counts as refused (tests check the fall-back with it). */
    static void refuseMappingsForTesting (bool refuse) noexcept;
};

/** An array of plain values (floats: the effects' rings), all zero when made, of a size fixed when
    made. Writers say that they wrote (markWritten); zero() then touches the memory only when
    something may have been written since it was last zero, so that a ring that never played
    commits no page, not even when it is reset.

    Allocates only when made, copied or assigned (message thread); zero(), markWritten() and the
    accessors never allocate and run on the audio thread. */
template <typename T>
class ZeroPageBuffer
{
    static_assert (std::is_trivially_copyable_v<T>, "the memory is zeroed and copied as bytes");

public:
    ZeroPageBuffer() noexcept = default;
    /** `length` zero values (nothing for 0); std::bad_alloc where they cannot be had, a length
        whose size in bytes does not fit in a size_t among them. */
    explicit ZeroPageBuffer (std::size_t length) : count (length)
    {
        if (length > std::numeric_limits<std::size_t>::max() / sizeof (T))
            throw std::bad_alloc();
        values = static_cast<T*> (ZeroPageMemory::allocate (length * sizeof (T), mapped));
    }

    ~ZeroPageBuffer() { ZeroPageMemory::release (values, count * sizeof (T), mapped); }

    /** A copy of the values; what was never written stays in zero pages in the copy too. */
    ZeroPageBuffer (const ZeroPageBuffer& other) : ZeroPageBuffer (other.count)
    {
        if (other.written && count > 0)
        {
            std::memcpy (values, other.values, count * sizeof (T));
            written = true;
        }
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
        std::swap (written, other.written);
    }

    std::size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }

    /** The values for reading. */
    const T* data() const noexcept { return values; }
    /** The values for writing: whoever writes through it calls markWritten (before or after, in
        the same block). */
    T* data() noexcept { return values; }

    const T* begin() const noexcept { return values; }
    const T* end() const noexcept { return values + count; }

    /** Says that values may have been written: the next zero() zeroes them. */
    void markWritten() noexcept { written = true; }
    /** True when something may have been written since the buffer was made or last zeroed. */
    bool mayHoldValues() const noexcept { return written; }

    /** Every value zero again. Touches nothing when nothing was written since the last time. */
    void zero() noexcept
    {
        if (written && count > 0)
            std::memset (values, 0, count * sizeof (T));
        written = false;
    }

    /** True when the block is a mapping of zero pages (see ZeroPageMemory). */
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
    bool written = false;
};
} // namespace vantik::ryn::dsp
