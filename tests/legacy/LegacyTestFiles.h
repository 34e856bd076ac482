// Builders of legacy bank and program bytes (chunks, routings, parameter tables) for the legacy readers' tests.
#pragma once

// A writer of legacy program files for the tests: every fixture is made here, from known values.

#include "legacy/PresetChunk.h"
#include "legacy/ProgramSlot.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

namespace legacytest
{
using Bytes = std::vector<uint8_t>;

inline void putU32 (Bytes& b, uint32_t v)
{
    const size_t at = b.size();
    b.resize (at + 4);
    vantik::ryn::mppi::BigEndian::writeU32 (b.data() + at, v);
}

inline void putU16 (Bytes& b, uint16_t v)
{
    const size_t at = b.size();
    b.resize (at + 2);
    vantik::ryn::mppi::BigEndian::writeU16 (b.data() + at, v);
}

inline void putFloat (Bytes& b, float f)
{
    const size_t at = b.size();
    b.resize (at + 4);
    vantik::ryn::mppi::BigEndian::writeFloat (b.data() + at, f);
}

inline void putText (Bytes& b, const std::string& s) { b.insert (b.end(), s.begin(), s.end()); }

struct Chunk
{
    std::string tag;
    Bytes payload;
    std::optional<int32_t> declaredLength {}; // the stored length, when it is not the payload's size
};

inline Bytes chunkArea (const std::vector<Chunk>& chunks)
{
    Bytes area;

    for (const auto& c : chunks)
    {
        putText (area, c.tag);
        putU32 (area, (uint32_t) c.declaredLength.value_or ((int32_t) c.payload.size()));
        area.insert (area.end(), c.payload.begin(), c.payload.end());
    }

    return area;
}

struct Route
{
    int16_t param;
    int8_t src;
    int8_t curve;
    float level;
};

inline Bytes routingPayload (const std::vector<Route>& routes, std::optional<int32_t> count = {})
{
    Bytes b;
    putU32 (b, (uint32_t) count.value_or ((int32_t) routes.size()));

    for (const auto& r : routes)
    {
        putU16 (b, (uint16_t) r.param);
        b.push_back ((uint8_t) r.src);
        b.push_back ((uint8_t) r.curve);
        putFloat (b, r.level);
    }

    return b;
}

inline Bytes miscPayload (int32_t polyphony)
{
    Bytes b;
    putU32 (b, (uint32_t) polyphony);
    putU32 (b, 0x01020304u); // further settings, not interpreted
    return b;
}

inline Bytes identity() { return { 'Z', 'K', 'R', 'Q', 0, 0, 0, 1 }; }

/** The chunks of a typical program: identity, version, settings, routing, automation, loop. */
inline std::vector<Chunk> typicalChunks (int32_t polyphony, const std::vector<Route>& routes)
{
    return { { "PIID", identity() },
             { "VERS", { 0, 0, 2, 1 } },
             { "MISC", miscPayload (polyphony) },
             { "KRST", routingPayload (routes) },
             { "AUTN", { 9, 9, 9, 9, 9, 9 } },
             { "LPST", { 7, 7 } } };
}

inline vantik::ryn::mppi::ProgramSlot makeSlot (const std::string& name, std::vector<float> values,
                                                const std::vector<Chunk>& chunks, int64_t leadingWord = 0x4b524d31)
{
    vantik::ryn::mppi::ProgramSlot slot;
    slot.setName (name);
    slot.values = std::move (values);
    slot.chunk_data = chunkArea (chunks);
    slot.leading_word = leadingWord;
    return slot;
}

/** A 16-byte header, then each record padded to the 7084-byte stride (the last one unpadded when asked). */
inline Bytes fileOf (const std::vector<Bytes>& records, bool padLast = true)
{
    Bytes file;
    putText (file, "KRM-BANK");
    putU32 (file, 1);
    putU32 (file, (uint32_t) records.size());

    for (size_t i = 0; i < records.size(); ++i)
    {
        file.insert (file.end(), records[i].begin(), records[i].end());

        if (padLast || i + 1 < records.size())
            file.resize (16 + 7084 * (i + 1), 0xee);
    }

    return file;
}

inline Bytes recordOf (const vantik::ryn::mppi::ProgramSlot& slot)
{
    Bytes record (slot.get_object_size(), 0xcd);
    if (! slot.write_to_memory (record.data(), record.size()))
        record.clear();
    return record;
}

/** A record with every head field chosen freely: name field of nameFieldLength bytes (the name
    zero-padded or cut to fit), the values and the chunk bytes. */
inline Bytes rawRecord (uint32_t lead, int16_t nameFieldLength, int16_t numValues, int32_t chunkBytes,
                        const std::string& name, const std::vector<float>& values, const Bytes& chunks)
{
    Bytes b;
    putU32 (b, lead);
    putU16 (b, (uint16_t) nameFieldLength);
    putU16 (b, (uint16_t) numValues);
    putU32 (b, (uint32_t) chunkBytes);
    Bytes field ((size_t) std::max<int> (nameFieldLength, 0), 0);
    std::copy_n (name.begin(), std::min (name.size(), field.size()), field.begin());
    b.insert (b.end(), field.begin(), field.end());
    for (auto v : values)
        putFloat (b, v);
    b.insert (b.end(), chunks.begin(), chunks.end());
    return b;
}

inline void writeFile (const juce::File& f, const Bytes& bytes)
{
    f.deleteFile();
    if (bytes.empty())
        f.create();
    else
        f.replaceWithData (bytes.data(), bytes.size());
}
} // namespace legacytest
