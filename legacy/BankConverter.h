#pragma once

#include "BankManager.h"
#include "PresetChunkPreformated.h"
#include "ProgramSlot.h"

namespace vantik::ryn::mppi
{
class BankConverterInterface
{
public:
    virtual ~BankConverterInterface() = default;
    virtual bool convert_bank (BankManager& bank) = 0;
    virtual bool convert_prog (ProgramSlot& slot) = 0;
};
} // namespace vantik::ryn::mppi

/** Decodes the tagged chunks of a legacy program.

    A chunk is a four-character tag, a 32-bit big-endian length whose bit 0 is ignored, and
    that many payload bytes; the next chunk follows the payload. The program is accepted when
    its identity chunk "PIID" begins with "ZKRQ" and its settings chunk "MISC" holds at least
    the 4-byte polyphony word. Repeated known tags, negative lengths and a routing list
    "KRST" whose count runs past its payload reject it. Unknown tags are skipped; a chunk
    that runs past the end of the area keeps only the bytes that are there. */
class BankConverter : public vantik::ryn::mppi::BankConverterInterface
{
public:
    enum Status
    {
        statusOk = 0,
        statusNegativeLength = -1,
        statusRepeatedTag = -3,
        statusNoIdentity = -4,
        statusNoSettings = -5,
        statusBadRouting = -6
    };

    /** The most routing entries a program may hold. */
    static constexpr int maxRoutingEntries = 4096;
    static constexpr size_t routingEntrySize = 8;

    /** convert_prog of the first slot when the bank holds exactly 12 slots; otherwise false. */
    bool convert_bank (vantik::ryn::mppi::BankManager& bank) override;

    /** Decodes the slot's chunk area into chunks and rebuilds chunks.midiVT. */
    bool convert_prog (vantik::ryn::mppi::ProgramSlot& slot) override;

    /** Why the last convert_prog failed, or statusOk. */
    Status getLastStatus() const noexcept { return lastStatus; }

    PresetChunkPreformated chunks;
    PresetChunkPreformated second_chunks;

private:
    bool buildRoutingTree();

    Status lastStatus = statusOk;
};
