/*
 * Decodes a legacy program's chunk area into the converter's chunks and rebuilds the routing tree
 * chunks.midiVT from the "KRST" list. convert_bank checks that the bank has 12 slots and converts
 * only the first. convert_prog walks the tagged chunks and keeps the first one of each known tag.
 * It then builds the routing tree and checks the identity, settings and routing in that order. The
 * chunk fields, midiVT and lastStatus all stay on the converter after each call, and each call
 * clears them first.
 */
#include "BankConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace vantik::ryn::mppi;

bool BankConverter::convert_bank (BankManager& bank)
{
    // The size test comes first, so front() is never reached on an empty slot list.
    return bank.slots.size() == 12 && convert_prog (bank.slots.front());
}

bool BankConverter::convert_prog (ProgramSlot& slot)
{
    // Each call starts from empty fields. Without this, keepFirst would see the chunks of an
    // earlier program and report every tag of the next one as repeated.
    chunks.misc = chunks.krst = chunks.lpst = chunks.autn = chunks.vers = {};

    auto status = statusOk;
    bool identitySeen = false, identityFound = false;

    const auto* area = slot.chunk_data.data();
    const auto areaSize = slot.chunk_data.size();
    size_t pos = 0;

    // Every step moves on by at least the 8 bytes of a chunk header, so the walk always ends.
    while (status == statusOk && pos < areaSize && areaSize - pos >= 8)
    {
        const auto* tag = area + pos;
        // The length is read as signed, so a length with its top bit set comes out negative and
        // rejects the program.
        const auto length = BigEndian::readS32 (area + pos + 4);

        if (length < 0)
        {
            status = statusNegativeLength;
            break;
        }

        const auto payloadStart = pos + 8;
        // Bit 0 is dropped. For example, a length of 7 gives a 6-byte payload, and the next header
        // is looked for at pos + 14.
        const auto payloadLength = (size_t) (length & ~1);

        PresetChunk payload;
        payload.data = area + payloadStart;
        // The loop guarantees that at least 8 bytes remain, so payloadStart never passes areaSize.
        // For example, a header at 100 in a 110-byte area with length 20 keeps 2 bytes.
        payload.size = std::min (payloadLength, areaSize - payloadStart);

        // A second chunk of a tag sets statusRepeatedTag, and the loop test then stops the walk
        // before the next header.
        auto keepFirst = [&status, &payload] (PresetChunk& field)
        {
            if (field.isPresent())
                status = statusRepeatedTag;
            else
                field = payload;
        };

        if (std::memcmp (tag, "PIID", 4) == 0)
        {
            if (identitySeen)
                status = statusRepeatedTag;

            identitySeen = true;
            identityFound = payload.startsWith ("ZKRQ");
        }
        else if (std::memcmp (tag, "MISC", 4) == 0) keepFirst (chunks.misc);
        else if (std::memcmp (tag, "AUTN", 4) == 0) keepFirst (chunks.autn);
        else if (std::memcmp (tag, "VERS", 4) == 0) keepFirst (chunks.vers);
        else if (std::memcmp (tag, "KRST", 4) == 0) keepFirst (chunks.krst);
        else if (std::memcmp (tag, "LPST", 4) == 0) keepFirst (chunks.lpst);

        pos = payloadStart + payloadLength; // may pass the end: that ends the walk
    }

    // The tree is rebuilt before the status checks, so midiVT belongs to this call even when the
    // walk failed.
    const bool routingOk = buildRoutingTree();

    int32_t polyphony;

    if (status == statusOk && ! identityFound)
        status = statusNoIdentity;

    // The word only has to be readable; its value is used later by the state converter.
    if (status == statusOk && ! chunks.misc.readInt32 (0, polyphony))
        status = statusNoSettings;

    if (status == statusOk && ! routingOk)
        status = statusBadRouting;

    lastStatus = status;
    return status == statusOk;
}

bool BankConverter::buildRoutingTree()
{
    // Clearing first means an absent, empty or rejected list leaves no entries from an earlier
    // program.
    chunks.midiVT.removeAllChildren (nullptr);

    const auto& krst = chunks.krst;

    if (! krst.isPresent())
        return true; // no routing list: nothing is routed

    int32_t count;

    if (! krst.readInt32 (0, count))
        return false;

    if (count <= 0)
        return true;

    // The count must fit the payload after the 4-byte count. For example, a 20-byte payload holds
    // (20 - 4) / 8 = 2 entries, so a count of 3 is rejected.
    if (count > maxRoutingEntries || (size_t) count > (krst.size - 4) / routingEntrySize)
        return false;

    int childIndex = 0;

    for (int32_t i = 0; i < count; ++i)
    {
        // Each 8-byte entry holds a big-endian 16-bit parameter number, a signed source byte, a
        // signed curve byte, two bytes that are not read, and a big-endian float level at offset
        // 4.
        const auto* entry = krst.data + 4 + routingEntrySize * (size_t) i;
        const auto param = BigEndian::readS16 (entry);
        const auto src = (int8_t) entry[2];
        const auto curve = (int8_t) entry[3];
        const auto level = BigEndian::readFloat (entry + 4);

        if (! std::isfinite (level))
            continue; // a damaged amount routes nothing

        // Skipped entries take no index, so the nodes are numbered node0, node1 and so on without
        // gaps. Every value is stored as a string, and readers compare "src" as text.
        juce::ValueTree node ("node" + juce::String (childIndex++));
        node.setProperty ("param", juce::String ((int) param), nullptr);
        node.setProperty ("curve", juce::String ((int) curve), nullptr);
        node.setProperty ("level", juce::String ((double) level), nullptr);
        node.setProperty ("src", juce::String ((int) src), nullptr);
        chunks.midiVT.appendChild (node, nullptr);
    }

    return true;
}
