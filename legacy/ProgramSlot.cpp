/*
 * Decodes and encodes one big-endian program record. Reading validates every length and value into
 * locals first and assigns the members only at the end, so a failed read leaves the slot
 * unchanged. Writing always emits a 64-byte name field.
 */
#include "ProgramSlot.h"
#include "PresetChunk.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vantik::ryn::mppi
{
ProgramSlot::ProgramSlot()
{
    setName ("Default");
}

std::string ProgramSlot::getName() const
{
    const auto end = std::find (name.begin(), name.end(), '\0');
    return std::string (name.begin(), end);
}

void ProgramSlot::setName (const std::string& newName)
{
    // Zeroing the whole field first and copying at most 63 bytes keeps a terminator in the last
    // byte, so getName always stops inside the array.
    name.fill ('\0');
    std::memcpy (name.data(), newName.data(), std::min (newName.size(), nameFieldSize - 1));
}

size_t ProgramSlot::get_object_size() const
{
    return valuesOffsetWhenWritten + 4 * values.size() + chunk_data.size();
}

int ProgramSlot::read_from_memory (const uint8_t* bytes, size_t numBytes)
{
    if (bytes == nullptr || numBytes < headSize)
        return readTooShort;

    const auto nameFieldLength = BigEndian::readS16 (bytes + 4);
    const auto numValues = BigEndian::readS16 (bytes + 6);
    const auto chunkBytes = BigEndian::readS32 (bytes + 8);

    if (nameFieldLength < 0 || numValues < 0 || chunkBytes < 0)
        return readBadLayout;

    // Done in 64 bits so even the largest counts cannot overflow. With L = 64, N = 429 and M =
    // 100, values start at 76 and chunks at 76 + 1716 = 1792, so the record needs 1892 bytes.
    const uint64_t valuesOffset = headSize + (uint64_t) nameFieldLength;
    const uint64_t chunksOffset = valuesOffset + 4 * (uint64_t) numValues;

    if (chunksOffset + (uint64_t) chunkBytes > numBytes)
        return readTooShort;

    std::vector<float> newValues ((size_t) numValues);

    for (size_t i = 0; i < newValues.size(); ++i)
    {
        newValues[i] = BigEndian::readFloat (bytes + valuesOffset + 4 * i);

        if (! std::isfinite (newValues[i]))
            return readBadValue;
    }

    // The name: from offset 12 up to its terminator, at most 64 bytes, and only bytes present.
    std::array<char, nameFieldSize> newName {};
    // Only bytes actually present are searched, whatever L says. When no terminator lies among
    // them, all available bytes become the name, of which at most 63 are kept.
    const auto available = std::min (nameFieldSize, numBytes - headSize);
    const auto* terminator = static_cast<const uint8_t*> (std::memchr (bytes + headSize, 0, available));
    const auto nameBytes = terminator != nullptr ? (size_t) (terminator - (bytes + headSize)) : available;
    std::memcpy (newName.data(), bytes + headSize, std::min (nameBytes, nameFieldSize - 1));

    leading_word = (int64_t) BigEndian::readS32 (bytes);
    name = newName;
    values = std::move (newValues);
    chunk_data.assign (bytes + chunksOffset, bytes + chunksOffset + chunkBytes);
    return readOk;
}

bool ProgramSlot::write_to_memory (uint8_t* dest, size_t capacity) const
{
    // These checks make sure the counts fit their header fields: the value count must fit a signed
    // 16-bit number and the chunk length a signed 32-bit one.
    if (dest == nullptr || values.size() > maxValues || chunk_data.size() > (size_t) INT32_MAX
        || capacity < get_object_size())
        return false;

    BigEndian::writeU32 (dest, (uint32_t) leading_word);
    BigEndian::writeU16 (dest + 4, (uint16_t) nameFieldSize);
    BigEndian::writeU16 (dest + 6, (uint16_t) values.size());
    BigEndian::writeU32 (dest + 8, (uint32_t) chunk_data.size());

    std::memset (dest + headSize, 0, nameFieldSize);
    std::memcpy (dest + headSize, name.data(), std::min (getName().size(), nameFieldSize - 1));

    auto* p = dest + valuesOffsetWhenWritten;

    for (auto v : values)
    {
        BigEndian::writeFloat (p, v);
        p += 4;
    }

    if (! chunk_data.empty())
        std::memcpy (p, chunk_data.data(), chunk_data.size());

    return true;
}
} // namespace vantik::ryn::mppi
