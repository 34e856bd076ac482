#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vantik::ryn::basic
{
/** An object that is stored as a block of bytes. */
class SerializableInterface
{
public:
    virtual ~SerializableInterface() = default;

    /** Decodes the object from the first numBytes bytes. Returns 0 on success, or a negative
        code when the bytes do not hold a whole, sound object; the object is then unchanged. */
    virtual int read_from_memory (const uint8_t* bytes, size_t numBytes) = 0;

    /** Encodes the object into dest, which holds capacity bytes. Returns false, writing
        nothing, when get_object_size() bytes do not fit or the object cannot be encoded. */
    virtual bool write_to_memory (uint8_t* dest, size_t capacity) const = 0;

    virtual size_t get_object_size() const = 0;
};
} // namespace vantik::ryn::basic

namespace vantik::ryn::mppi
{
/** One program record of a legacy program file (big-endian):

        0   u32     leading word, carried through unchanged
        4   s16     name-field length L (64 when written)
        6   s16     value count N
        8   s32     chunk-area length M
        12  64      name, zero-terminated (always read from offset 12)
        12 + L      N floats, the parameter values in legacy order
        12 + L + 4N M bytes of tagged chunks

    Reading checks every length against the bytes present, and refuses negative lengths
    and values that are not finite numbers. */
class ProgramSlot : public basic::SerializableInterface
{
public:
    enum ReadResult
    {
        readOk = 0,
        readTooShort = -1,   ///< the bytes end before the record does
        readBadLayout = -2,  ///< a negative name-field length, value count or chunk-area length
        readBadValue = -3    ///< a value that is not a finite number
    };

    static constexpr size_t headSize = 12;
    static constexpr size_t nameFieldSize = 64;
    static constexpr size_t valuesOffsetWhenWritten = headSize + nameFieldSize;
    static constexpr size_t maxValues = 32767; // the count is stored as a signed 16-bit number

    ProgramSlot();

    int read_from_memory (const uint8_t* bytes, size_t numBytes) override;
    bool write_to_memory (uint8_t* dest, size_t capacity) const override;
    /** 76 + 4 × number of values + number of chunk bytes. */
    size_t get_object_size() const override;

    /** The name up to its terminator. */
    std::string getName() const;
    /** Sets the name, keeping at most 63 bytes. */
    void setName (const std::string& newName);

    std::string program_name;              ///< the imported patch's name; not part of the record
    std::vector<float> values;
    std::vector<uint8_t> chunk_data;
    std::array<char, nameFieldSize> name {};
    int64_t leading_word = 0;              ///< the record's first word, sign-extended
};
} // namespace vantik::ryn::mppi
