#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vantik::ryn::mppi
{
/** Big-endian numbers of legacy program files. The caller guarantees the bytes are there. */
namespace BigEndian
{
    inline uint32_t readU32 (const uint8_t* p) noexcept
    {
        return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3];
    }

    inline int32_t readS32 (const uint8_t* p) noexcept { return (int32_t) readU32 (p); }
    inline int16_t readS16 (const uint8_t* p) noexcept { return (int16_t) (uint16_t) (((unsigned) p[0] << 8) | p[1]); }

    inline float readFloat (const uint8_t* p) noexcept
    {
        const auto bits = readU32 (p);
        float f;
        std::memcpy (&f, &bits, sizeof (f));
        return f;
    }

    inline void writeU32 (uint8_t* p, uint32_t v) noexcept
    {
        p[0] = (uint8_t) (v >> 24);
        p[1] = (uint8_t) (v >> 16);
        p[2] = (uint8_t) (v >> 8);
        p[3] = (uint8_t) v;
    }

    inline void writeU16 (uint8_t* p, uint16_t v) noexcept
    {
        p[0] = (uint8_t) (v >> 8);
        p[1] = (uint8_t) v;
    }

    inline void writeFloat (uint8_t* p, float f) noexcept
    {
        uint32_t bits;
        std::memcpy (&bits, &f, sizeof (bits));
        writeU32 (p, bits);
    }
} // namespace BigEndian

/** The payload of one tagged chunk of a program's chunk area: a view into the program's chunk
    bytes, holding only bytes that are really there. Absent when data is null. Every read is
    checked against the payload's size. */
struct PresetChunk
{
    const uint8_t* data = nullptr;
    size_t size = 0;

    bool isPresent() const noexcept { return data != nullptr; }

    bool readInt32 (size_t offset, int32_t& value) const noexcept
    {
        if (data == nullptr || offset > size || size - offset < 4)
            return false;

        value = BigEndian::readS32 (data + offset);
        return true;
    }

    /** True when the payload begins with these four bytes. */
    bool startsWith (const char (&tag)[5]) const noexcept
    {
        return data != nullptr && size >= 4 && std::memcmp (data, tag, 4) == 0;
    }
};
} // namespace vantik::ryn::mppi
