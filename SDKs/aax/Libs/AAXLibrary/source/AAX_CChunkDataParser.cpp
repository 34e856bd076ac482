/*
 * Serializes a list of named values into a chunk record and parses such records back. Add* calls
 * append items to mDataValues. GetChunkDataSize gives the byte count that chunk->fData must hold
 * before GetChunkData writes the header and then, for each item, a two-byte tag, the name and a
 * NUL padded to a multiple of 4, followed by the big-endian value, padded the same way. LoadChunk
 * rebuilds mDataValues from such a record. The Find* calls look up by name through FindName, which
 * remembers its last hit.
 */
#include "AAX_CChunkDataParser.h"
#include "AAX_CHostServices.h"

#include <cstring>

namespace
{
// Every record begins with these four bytes. GetChunkData writes them, and LoadChunk rejects data
// that lacks them.
constexpr uint8_t kHeader[4] = { 1, 1, 1, 1 };
// LoadChunk searches at most this many bytes for the NUL that ends a tag and name; a longer one
// makes the load fail.
constexpr size_t kMaxTaggedNameLength = 255;

// Rounds up to a multiple of 4, for example 5 to 8, 8 to 8 and 0 to 0.
constexpr size_t PadTo4 (size_t n) noexcept { return (n + 3u) & ~size_t (3u); }

// A string needs its text plus a NUL, so "abc" takes 4 bytes and "abcd" takes 8. Every type other
// than double and string, short included, takes a 4-byte slot.
size_t ValueSize (const AAX_CChunkDataParser::DataValue& item)
{
    switch (item.mDataType)
    {
        case AAX_CChunkDataParser::kDouble: return 8;
        case AAX_CChunkDataParser::kString: return PadTo4 (item.mStringValue.Length() + 1u);
        default: return 4;
    }
}

size_t ItemSize (const AAX_CChunkDataParser::DataValue& item)
{
    // The tag, name and NUL are padded, then the value is added. A double named "gain" takes
    // PadTo4(7) = 8, plus 8, for 16 bytes in total.
    return PadTo4 (item.mDataName.Length() + 3u) + ValueSize (item);
}

// Writes the low bytes of value, most significant first: 0x0102 with bytes = 2 gives 01 02.
void WriteBigEndian (uint8_t* target, uint64_t value, size_t bytes)
{
    for (size_t i = 0; i < bytes; ++i)
        target[i] = static_cast<uint8_t> (value >> (8u * (bytes - 1u - i)));
}

uint64_t ReadBigEndian (const uint8_t* source, size_t bytes)
{
    uint64_t value = 0;
    for (size_t i = 0; i < bytes; ++i)
        value = (value << 8u) | source[i];
    return value;
}

/** Length of the NUL-terminated text at data[pos], looking at no more than limit bytes; -1 without a NUL. */
long TextLength (const uint8_t* data, size_t pos, size_t end, size_t limit)
{
    // Stops at end or after limit bytes, whichever comes first. Because end - pos is unsigned,
    // callers must keep pos <= end.
    const size_t last = (end - pos) < limit ? end : pos + limit;
    for (size_t i = pos; i < last; ++i)
        if (data[i] == 0)
            return static_cast<long> (i - pos);
    return -1;
}
} // namespace

void AAX_CChunkDataParser::AddDouble (const char* name, double value)
{
    DataValue item;
    item.mDataType = kDouble;
    item.mDataName = AAX_CString (name);
    uint64_t bits = 0;
    // The double's bit pattern is kept in the integer field, so GetChunkData and FindDouble see
    // exactly the stored bits.
    std::memcpy (&bits, &value, sizeof (bits));
    item.mIntValue = static_cast<int64_t> (bits);
    mDataValues.push_back (item);
}

void AAX_CChunkDataParser::AddInt32 (const char* name, int32_t value)
{
    DataValue item;
    item.mDataType = kLong;
    item.mDataName = AAX_CString (name);
    item.mIntValue = value;
    mDataValues.push_back (item);
}

void AAX_CChunkDataParser::AddString (const char* name, const AAX_CString& value)
{
    DataValue item;
    item.mDataType = kString;
    item.mDataName = AAX_CString (name);
    item.mStringValue = value;
    mDataValues.push_back (item);
}

bool AAX_CChunkDataParser::FindDouble (const char* name, double* value)
{
    const int32_t index = FindName (AAX_CString (name));
    // Only the entry that FindName returns is type-checked. On a false return, *value is left
    // untouched.
    if (index < 0 || mDataValues[static_cast<size_t> (index)].mDataType != kDouble)
        return false;
    const auto bits = static_cast<uint64_t> (mDataValues[static_cast<size_t> (index)].mIntValue);
    std::memcpy (value, &bits, sizeof (*value));
    return true;
}

bool AAX_CChunkDataParser::FindInt32 (const char* name, int32_t* value)
{
    const int32_t index = FindName (AAX_CString (name));
    if (index < 0 || mDataValues[static_cast<size_t> (index)].mDataType != kLong)
        return false;
    *value = static_cast<int32_t> (mDataValues[static_cast<size_t> (index)].mIntValue);
    return true;
}

bool AAX_CChunkDataParser::FindString (const char* name, AAX_CString* value)
{
    const int32_t index = FindName (AAX_CString (name));
    if (index < 0 || mDataValues[static_cast<size_t> (index)].mDataType != kString)
        return false;
    value->Set (mDataValues[static_cast<size_t> (index)].mStringValue.Get());
    return true;
}

// Duplicate names are returned in turn. With "x" at indices 1 and 3, repeated lookups give 1, 3, 1
// and so on. The result is -1 when nothing matches.
int32_t AAX_CChunkDataParser::FindName (const AAX_CString& name)
{
    // Lookups made in the order of writing continue from the last hit and cost one comparison each.
    const auto count = static_cast<int32_t> (mDataValues.size());
    // After a hit on the final entry, or with an empty list, the search starts at 0 and the
    // wrap-around pass is skipped.
    if (count == 0 || mLastFoundIndex >= count - 1)
        mLastFoundIndex = -1;

    for (int32_t i = mLastFoundIndex + 1; i < count; ++i)
    {
        if (std::strcmp (mDataValues[static_cast<size_t> (i)].mDataName.Get(), name.Get()) == 0)
        {
            mLastFoundIndex = i;
            return i;
        }
    }

    if (mLastFoundIndex == -1)
        return -1;

    // The wrap-around pass includes the last hit itself, so a lookup of a name that occurs once
    // finds it again.
    for (int32_t i = 0; i <= mLastFoundIndex; ++i)
    {
        if (std::strcmp (mDataValues[static_cast<size_t> (i)].mDataName.Get(), name.Get()) == 0)
        {
            mLastFoundIndex = i;
            return i;
        }
    }
    return -1;
}

int32_t AAX_CChunkDataParser::GetChunkDataSize() const
{
    // The header plus every item's padded size: one double named "gain" gives 4 + 16 = 20.
    size_t size = sizeof (kHeader);
    for (const auto& item : mDataValues)
        size += ItemSize (item);
    return static_cast<int32_t> (size);
}

int32_t AAX_CChunkDataParser::GetChunkData (AAX_SPlugInChunk* chunk) const
{
    const int32_t size = GetChunkDataSize();
    // The sum is at least 4, so a smaller value can only come from the int32 conversion of a very
    // large total.
    if (size < 4)
        return kChunkDataOverflow;

    uint8_t* data = chunk->fData;
    // Zeroing first supplies each name's and each string's NUL and every padding byte, none of
    // which the copies below write.
    std::memset (data, 0, static_cast<size_t> (size));
    std::memcpy (data, kHeader, sizeof (kHeader));

    // The table is indexed by the type value, so the letters must follow the enumeration's order
    // for LoadChunk to map them back. A type outside kFloat..kString gets no tag, which leaves two
    // zero bytes.
    static const char* const kTags[] = { nullptr, "f_", "l_", "d_", "s_", "r_" };

    size_t pos = sizeof (kHeader);
    for (const auto& item : mDataValues)
    {
        // Checked before the item is written. fSize is not set on this return.
        if (pos + ItemSize (item) > static_cast<size_t> (size))
        {
            AAX_CHostServices::Trace (AAX_eTracePriorityHost_Critical, "AAX_CChunkDataParser::GetChunkData ERROR: %s",
                                      "aborting: chunk data will overflow buffer");
            return kChunkDataOverflow;
        }

        if (item.mDataType >= kFloat && item.mDataType <= kString)
            std::memcpy (data + pos, kTags[item.mDataType], 2);
        std::memcpy (data + pos + 2, item.mDataName.Get(), item.mDataName.Length());
        // For "gain" at pos 4: 4 + 2 + 4 + 1 = 11, which rounds to 12.
        pos = PadTo4 (pos + 2 + item.mDataName.Length() + 1);

        const auto raw = static_cast<uint64_t> (item.mIntValue);
        switch (item.mDataType)
        {
            case kDouble:
                WriteBigEndian (data + pos, raw, 8);
                break;
            // Only the low 16 bits are written; the other two bytes of the slot stay zero.
            case kShort:
                WriteBigEndian (data + pos, raw & 0xFFFFu, 2);
                break;
            case kString:
                std::memcpy (data + pos, item.mStringValue.Get(), item.mStringValue.Length());
                break;
            // kLong, kFloat and any other type write the low 32 bits.
            default:
                WriteBigEndian (data + pos, raw & 0xFFFFFFFFu, 4);
                break;
        }
        pos += ValueSize (item);
    }

    chunk->fSize = size;
    return 0;
}

bool AAX_CChunkDataParser::LoadChunk (const AAX_SPlugInChunk* chunk)
{
    // State is reset before any check, so every failing return leaves an empty parser.
    mLastFoundIndex = -1;
    mChunkVersion = -1;
    mDataValues.clear();
    if (chunk == nullptr)
        return false;

    // The version is kept even when the data below is rejected.
    mChunkVersion = chunk->fVersion;
    if (chunk->fSize < 4)
        return false;

    const auto size = static_cast<size_t> (chunk->fSize);
    const uint8_t* data = chunk->fData;
    if (std::memcmp (data, kHeader, sizeof (kHeader)) != 0)
        return false;

    size_t pos = sizeof (kHeader);
    while (pos < size)
    {
        // The tag and name form one NUL-terminated text at pos, such as "d_gain".
        const long textLength = TextLength (data, pos, size, kMaxTaggedNameLength);
        if (textLength < 0)
            break;

        const auto* text = reinterpret_cast<const char*> (data + pos);
        // "d_gain" at pos 4 gives 4 + 6 + 1 = 11, so the value starts at 12.
        const size_t valuePos = PadTo4 (pos + static_cast<size_t> (textLength) + 1);

        DataValue item;
        // The first two characters are the tag; a text shorter than 2 gives an empty name.
        item.mDataName = AAX_CString (textLength >= 2 ? std::string (text + 2, static_cast<size_t> (textLength - 2)) : std::string());
        size_t next = valuePos;
        bool fits = true;

        // An unknown letter, or a zero byte at pos (length 0), takes the default case, which moves
        // pos to the next boundary.
        switch (textLength > 0 ? text[0] : '\0')
        {
            case 'd':
                item.mDataType = kDouble;
                fits = valuePos + 8 <= size;
                if (fits)
                    item.mIntValue = static_cast<int64_t> (ReadBigEndian (data + valuePos, 8));
                next = valuePos + 8;
                break;
            case 'f':
                item.mDataType = kFloat;
                fits = valuePos + 4 <= size;
                // Float bits are kept raw, without sign extension.
                if (fits)
                    item.mIntValue = static_cast<int64_t> (ReadBigEndian (data + valuePos, 4));
                next = valuePos + 4;
                break;
            case 'l':
                item.mDataType = kLong;
                fits = valuePos + 4 <= size;
                // Sign-extends the 32 bits, so FF FF FF FF loads as -1, the int32 that
                // GetChunkData wrote.
                if (fits)
                    item.mIntValue = static_cast<int32_t> (static_cast<uint32_t> (ReadBigEndian (data + valuePos, 4)));
                next = valuePos + 4;
                break;
            case 's':
                item.mDataType = kShort;
                // A short needs its full 4-byte slot to fit, although only 2 bytes are read and
                // sign-extended to 16 bits.
                fits = valuePos + 4 <= size;
                if (fits)
                    item.mIntValue = static_cast<int16_t> (static_cast<uint16_t> (ReadBigEndian (data + valuePos, 2)));
                next = valuePos + 4;
                break;
            case 'r':
            {
                item.mDataType = kString;
                // The valuePos < size guard keeps TextLength's pos <= end rule. The string may run
                // to the end of the data, but it needs a NUL there.
                const long valueLength = valuePos < size ? TextLength (data, valuePos, size, size - valuePos) : -1;
                fits = valueLength >= 0;
                if (fits)
                {
                    item.mStringValue = AAX_CString (std::string (reinterpret_cast<const char*> (data + valuePos), static_cast<size_t> (valueLength)));
                    // "abc" at 12 ends with its NUL at 15, so the next item starts at 16.
                    next = PadTo4 (valuePos + static_cast<size_t> (valueLength) + 1);
                }
                break;
            }
            default:
                item.mDataType = kNone; // unknown tag: an untyped entry, reading goes on at its value position
                break;
        }

        // Parsing stops with pos before the end, so the check below fails the load.
        if (! fits)
            break;
        mDataValues.push_back (item);
        pos = next;
    }

    // Success means reaching or passing the end. An unknown-tag entry can pad pos up to 3 bytes
    // beyond size, and that still succeeds.
    if (pos < size)
    {
        // An item ran past the data or lacked its terminator: the record is malformed.
        mDataValues.clear();
        return false;
    }
    return true;
}

// The same reset as the start of LoadChunk.
void AAX_CChunkDataParser::Clear()
{
    mLastFoundIndex = -1;
    mChunkVersion = -1;
    mDataValues.clear();
}
