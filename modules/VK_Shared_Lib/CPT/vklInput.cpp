/*
 * Provides the stream's default integer reads, all built on the subclass's Read.
 */
#include "vklInput.h"

namespace vantik::vkl
{
namespace
{
    std::uint32_t readBigEndian (Input& in, unsigned int numBytes)
    {
        unsigned char bytes[4] {};
        in.Read (bytes, numBytes);
        std::uint32_t v = 0;
        // Shifts bytes in most significant first, so 0x12 followed by 0x34 gives 0x1234.
        for (unsigned int i = 0; i < numBytes; ++i)
            v = (v << 8) | bytes[i];
        return v;
    }
}

std::int16_t Input::ReadShort (ENDIANNESS) { return static_cast<std::int16_t> (readBigEndian (*this, 2)); }
std::int32_t Input::ReadLong (ENDIANNESS) { return static_cast<std::int32_t> (readBigEndian (*this, 4)); }
std::int8_t Input::ReadByte() { return static_cast<std::int8_t> (readBigEndian (*this, 1)); }
}
