// Legacy program files: the record, the chunk decoder and the file reader, with round trips of
// files written by the tests' own writer, and damaged, truncated and hostile files.

#include "LegacyTestFiles.h"
#include "legacy/BankConverter.h"
#include "legacy/LegacyProgramFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace legacytest;
using vantik::ryn::mppi::BankManager;
using vantik::ryn::mppi::ProgramSlot;

namespace
{
// Tests the reading of legacy program records and the decoding of their chunk area, using files
// built by the helpers in LegacyTestFiles.h. Most checks go through decode, which runs
// LegacyProgramFile::readProgram on record 0 and then, only if that succeeds,
// BankConverter::convert_prog on the filled slot. The fixture follows the same path from disk
// through LegacyProgramFile::validate. Accepted variants, rejected damage, truncation at every
// length and thousands of seeded mutations are all checked with viewsInside, which keeps the
// converter's chunk views within the slot's own bytes. The fixture's slot and converter are reused
// within a test, so some tests also check that a later call keeps nothing from an earlier one.
std::vector<float> rampValues (size_t n)
{
    std::vector<float> v (n);
    // Value i is i × 0.002 − 0.25, so every value is finite and distinct: 0 gives −0.25, 125 gives
    // 0 and 428 gives 0.606.
    for (size_t i = 0; i < n; ++i)
        v[i] = (float) i * 0.002f - 0.25f;
    return v;
}

// Each route's fields come back as param, src, curve and level in that order; the first route has
// param −1, source 3, curve 2 and level 0.25.
const std::vector<Route> twoRoutes { { -1, 3, 2, 0.25f }, { 19, 5, 0, -0.75f } };

// One record of 429 values, as many as the parameter table has positions, with the usual chunks;
// the polyphony and the routes can be varied.
Bytes typicalFile (int32_t polyphony = 8, const std::vector<Route>& routes = twoRoutes)
{
    return fileOf ({ recordOf (makeSlot ("Warm Pad", rampValues (429), typicalChunks (polyphony, routes))) });
}

// A record with only 4 values, so nearly all of its size is the given chunk area.
Bytes fileWithChunks (const std::vector<Chunk>& chunks)
{
    return fileOf ({ recordOf (makeSlot ("P", rampValues (4), chunks)) });
}

/** Reads and decodes a file held in memory, as validate does for a file on disk. */
bool decode (const Bytes& file, ProgramSlot& slot, BankConverter& converter)
{
    // The && runs the conversion only when the record was read; after a read failure decode does
    // not touch the converter.
    return LegacyProgramFile::readProgram (file.data(), file.size(), 0, slot) && converter.convert_prog (slot);
}

bool decode (const Bytes& file)
{
    // A fresh slot and converter on each call, so nothing carries over from earlier decodes.
    ProgramSlot slot;
    BankConverter converter;
    return decode (file, slot, converter);
}

int32_t polyphonyOf (const BankConverter& c)
{
    // Polyphony is the int32 at the start of the settings payload, so miscPayload (8) gives 8; p
    // starts at the most negative int32, a value no test expects.
    int32_t p = std::numeric_limits<int32_t>::min();
    c.chunks.misc.readInt32 (0, p);
    return p;
}

/** The decoded payloads must lie inside the slot's chunk bytes. */
::testing::AssertionResult viewsInside (const BankConverter& c, const ProgramSlot& slot)
{
    const auto* begin = slot.chunk_data.data();
    const auto* end = begin + slot.chunk_data.size();

    // Only chunks that are present are checked; midiVT is a tree built from the routing list and
    // holds no view, so it is not in this list.
    for (const auto* chunk : { &c.chunks.misc, &c.chunks.krst, &c.chunks.lpst, &c.chunks.autn, &c.chunks.vers })
        if (chunk->isPresent() && (chunk->data < begin || chunk->data + chunk->size > end))
            return ::testing::AssertionFailure() << "a payload lies outside the chunk bytes";

    return ::testing::AssertionSuccess();
}

class LegacyProgramFileTest : public ::testing::Test
{
protected:
    // Supplies a unique path that SetUp turns into a directory; TearDown removes that directory
    // and everything in it.
    juce::TemporaryFile folderHolder;
    juce::File folder;
    ProgramSlot slot;
    // Shared by every validateFile call within one test, which
    // ReusedConverterKeepsNothingOfThePreviousFile relies on.
    BankConverter converter;

    void SetUp() override
    {
        folder = folderHolder.getFile();
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Writes the bytes under the given name in the folder, then validates record 0 into the
    // fixture's slot and converter.
    bool validateFile (const Bytes& bytes, const juce::String& name = "program.krm")
    {
        const auto f = folder.getChildFile (name);
        writeFile (f, bytes);
        return LegacyProgramFile::validate (f, 0, slot, converter);
    }
};

//==============================================================================
TEST_F (LegacyProgramFileTest, WrittenProgramReadsBackWithItsChunksAndRouting)
{
    // The leading word 0xfffffffe must come back as the signed value −2; a second record follows,
    // and record 0 must be the one that is read.
    auto original = makeSlot ("Warm Pad", rampValues (429), typicalChunks (8, twoRoutes), 0xfffffffe);
    const auto record = recordOf (original);
    const auto second = recordOf (makeSlot ("Other", rampValues (5), typicalChunks (2, {})));
    ASSERT_TRUE (validateFile (fileOf ({ record, second })));

    EXPECT_EQ (slot.getName(), "Warm Pad");
    EXPECT_EQ (slot.values, original.values);
    EXPECT_EQ (slot.chunk_data, original.chunk_data);
    EXPECT_EQ (slot.leading_word, -2); // the first word, sign-extended

    EXPECT_EQ (polyphonyOf (converter), 8);
    EXPECT_TRUE (converter.chunks.vers.isPresent());
    EXPECT_EQ (converter.chunks.autn.size, 6u);
    EXPECT_EQ (converter.chunks.lpst.size, 2u);
    // The routing list is a 4-byte count followed by 8 bytes per entry, so two routes give 4 + 2 ×
    // 8 = 20.
    EXPECT_EQ (converter.chunks.krst.size, 4u + 2 * 8);
    EXPECT_TRUE (viewsInside (converter, slot));

    const auto& routing = converter.chunks.midiVT;
    // Routes become children named node0, node1 and so on in file order, each with four string
    // properties in the order param, curve, level, src.
    EXPECT_TRUE (routing.hasType ("midiVT"));
    ASSERT_EQ (routing.getNumChildren(), 2);

    const char* names[] = { "param", "curve", "level", "src" };
    const char* expected[2][4] = { { "-1", "2", "0.25", "3" }, { "19", "0", "-0.75", "5" } };

    for (int i = 0; i < 2; ++i)
    {
        const auto node = routing.getChild (i);
        EXPECT_EQ (node.getType().toString(), "node" + juce::String (i));
        ASSERT_EQ (node.getNumProperties(), 4);

        for (int p = 0; p < 4; ++p)
        {
            EXPECT_EQ (node.getPropertyName (p).toString(), names[p]);
            EXPECT_TRUE (node[names[p]].isString());
            EXPECT_EQ (node[names[p]].toString(), expected[i][p]) << names[p];
        }
    }

    // Written again, the record is the same bytes.
    EXPECT_EQ (recordOf (slot), record);
}

TEST (LegacyProgramSlot, SizeAndWriting)
{
    ProgramSlot slot;
    EXPECT_EQ (slot.getName(), "Default");
    EXPECT_EQ (slot.leading_word, 0);

    slot.values = { 1.0f, 2.0f, 3.0f };
    slot.chunk_data.assign (10, 0);
    // The 76-byte head holds the leading word, the name-field length, the value count, the
    // chunk-area length and a 64-byte name; with 3 × 4 value bytes and 10 chunk bytes that makes
    // 98.
    EXPECT_EQ (slot.get_object_size(), 98u);

    Bytes small (97);
    // One byte short of the reported size, so the write is refused.
    EXPECT_FALSE (slot.write_to_memory (small.data(), small.size()));

    // A value count that a signed 16-bit field cannot hold is refused rather than cut short.
    slot.values.assign (ProgramSlot::maxValues + 1, 0.0f);
    // A buffer of the reported size, so the value count is the only reason left to refuse the
    // write.
    Bytes big (slot.get_object_size());
    EXPECT_FALSE (slot.write_to_memory (big.data(), big.size()));
}

TEST (LegacyProgramSlot, NameKeepsAtMost63Characters)
{
    const std::string full (64, 'x');
    // A name field of 64 bytes holding 64 'x' characters, one value and no chunk area.
    const auto record = rawRecord (0, 64, 1, 0, full, { 0.5f }, {});

    ProgramSlot slot;
    ASSERT_EQ (slot.read_from_memory (record.data(), record.size()), ProgramSlot::readOk);
    // The 64th character is dropped.
    EXPECT_EQ (slot.getName(), std::string (63, 'x'));
}

TEST (LegacyProgramSlot, ShortNameFieldPlacesTheValuesAndIsWrittenBackAs64)
{
    const auto chunks = chunkArea ({ { "PIID", identity() }, { "MISC", miscPayload (4) } });
    // The name field is only 32 bytes, so the values start at 12 + 32 = 44 instead of 76.
    const auto record = rawRecord (7, 32, 2, (int32_t) chunks.size(), "Short", { 0.125f, 0.75f }, chunks);

    ProgramSlot slot;
    ASSERT_EQ (slot.read_from_memory (record.data(), record.size()), ProgramSlot::readOk);
    EXPECT_EQ (slot.values, (std::vector<float> { 0.125f, 0.75f }));
    EXPECT_EQ (slot.getName(), "Short");
    EXPECT_EQ (slot.chunk_data, chunks);

    const auto back = recordOf (slot);
    // Written back with a 64-byte name field: 76 + 2 × 4 + the chunk bytes, the name-field length
    // at offset 4 is now 64, and the values sit at 76 and 80.
    ASSERT_EQ (back.size(), 76u + 8 + chunks.size());
    EXPECT_EQ (vantik::ryn::mppi::BigEndian::readS16 (back.data() + 4), 64);
    EXPECT_EQ (vantik::ryn::mppi::BigEndian::readFloat (back.data() + 76), 0.125f);
    EXPECT_EQ (vantik::ryn::mppi::BigEndian::readFloat (back.data() + 80), 0.75f);
}

TEST (LegacyProgramSlot, FailedReadLeavesTheSlotUnchanged)
{
    auto slot = makeSlot ("Keep", { 0.5f }, typicalChunks (8, {}));
    const auto before = recordOf (slot);

    // Three values are announced but only two are present, so the record ends 4 bytes early.
    auto record = rawRecord (0, 64, 3, 0, "New", { 1.0f, 2.0f }, {}); // three values announced, two present
    EXPECT_EQ (slot.read_from_memory (record.data(), record.size()), ProgramSlot::readTooShort);
    // Comparing serialised records checks the name, values, leading word and chunk bytes all at
    // once.
    EXPECT_EQ (recordOf (slot), before);
}

TEST (LegacyChunks, OddLengthIsRoundedDown)
{
    // "PIID" declares 5 payload bytes: the next chunk starts 12 bytes after the tag, so the fifth
    // byte is the first letter of the next tag.
    Bytes area;
    putText (area, "PIID");
    putU32 (area, 5);
    putText (area, "ZKRQ");
    // Taking 5 as 4 puts the next header at offset 12, on the MISC tag, so the settings are found
    // and polyphony 12 is read.
    putText (area, "MISC");
    putU32 (area, 8);
    const auto misc = miscPayload (12);
    area.insert (area.end(), misc.begin(), misc.end());

    ProgramSlot slot;
    slot.chunk_data = area;
    BankConverter converter;
    ASSERT_TRUE (converter.convert_prog (slot));
    EXPECT_EQ (polyphonyOf (converter), 12);
}

struct FileCase
{
    // Label streamed into failure messages.
    const char* what;
    Bytes file;
};

TEST (LegacyChunks, SoundVariantsAreAccepted)
{
    const std::vector<Route> withNaN { { 4, 3, 0, 0.5f }, { 5, 3, 0, std::numeric_limits<float>::quiet_NaN() }, { 6, 5, 1, 1.0f } };

    auto runsPastTheEnd = typicalChunks (8, twoRoutes);
    // Dropping the last two chunks leaves the routing list at the end of the area.
    runsPastTheEnd.pop_back();
    runsPastTheEnd.pop_back();
    runsPastTheEnd.back().declaredLength = 1000; // the routing list is last and claims more than there is

    auto fragment = chunkArea (typicalChunks (8, twoRoutes));
    // Five trailing bytes, fewer than a chunk's 8-byte tag and length, follow the last chunk.
    fragment.insert (fragment.end(), { 'X', 'Y', 'Z', 0, 1 });
    auto fragmentSlot = makeSlot ("F", rampValues (3), {});
    fragmentSlot.chunk_data = fragment;

    const std::vector<FileCase> cases {
        { "typical", typicalFile() },
        { "unknown tags between known ones", fileWithChunks ({ { "PIID", identity() }, { "ABCD", { 1, 2, 3, 4 } },
                                                              { "MISC", miscPayload (8) }, { "zzzz", {} },
                                                              { "KRST", routingPayload (twoRoutes) } }) },
        { "no routing list", fileWithChunks ({ { "PIID", identity() }, { "MISC", miscPayload (8) } }) },
        { "routing count 0", fileWithChunks ({ { "PIID", identity() }, { "MISC", miscPayload (8) }, { "KRST", routingPayload ({}) } }) },
        { "negative routing count", fileWithChunks ({ { "PIID", identity() }, { "MISC", miscPayload (8) }, { "KRST", routingPayload ({}, -3) } }) },
        { "last chunk runs past the end", fileWithChunks (runsPastTheEnd) },
        { "fragment after the last chunk", fileOf ({ recordOf (fragmentSlot) }) },
        { "record without padding", fileOf ({ recordOf (makeSlot ("U", rampValues (9), typicalChunks (8, twoRoutes))) }, false) },
        { "amount that is not a number", fileWithChunks (typicalChunks (8, withNaN)) },
        { "no values", fileOf ({ recordOf (makeSlot ("E", {}, typicalChunks (1, {}))) }) },
    };

    // Each case gets a fresh slot and converter; the status is streamed on failure to show why the
    // file was refused.
    for (const auto& c : cases)
    {
        ProgramSlot slot;
        BankConverter converter;
        EXPECT_TRUE (decode (c.file, slot, converter)) << c.what << " (status " << converter.getLastStatus() << ")";
        EXPECT_TRUE (viewsInside (converter, slot)) << c.what;
    }

    ProgramSlot slot;
    BankConverter converter;
    ASSERT_TRUE (decode (fileWithChunks (runsPastTheEnd), slot, converter));
    EXPECT_EQ (converter.chunks.krst.size, 4u + 2 * 8); // only the bytes that are there
    EXPECT_EQ (converter.chunks.midiVT.getNumChildren(), 2);

    // A routing entry with a damaged amount is skipped; the others keep their order.
    ASSERT_TRUE (decode (fileWithChunks (typicalChunks (8, withNaN)), slot, converter));
    // Three entries with a NaN in the middle give two nodes; the third entry is renamed node1 so
    // the names stay contiguous, and it keeps param 6.
    ASSERT_EQ (converter.chunks.midiVT.getNumChildren(), 2);
    EXPECT_EQ (converter.chunks.midiVT.getChild (0)["param"].toString(), "4");
    EXPECT_EQ (converter.chunks.midiVT.getChild (1).getType().toString(), "node1");
    EXPECT_EQ (converter.chunks.midiVT.getChild (1)["param"].toString(), "6");

    ASSERT_TRUE (decode (fileWithChunks ({ { "PIID", identity() }, { "MISC", miscPayload (8) }, { "KRST", routingPayload ({}, -3) } }), slot, converter));
    // A negative count is read as no entries rather than as an error.
    EXPECT_EQ (converter.chunks.midiVT.getNumChildren(), 0);
}

TEST (LegacyChunks, UnusableProgramsAreRejected)
{
    const auto misc = miscPayload (8);
    const auto routes = routingPayload (twoRoutes);
    auto bytesOf = [] (std::initializer_list<uint8_t> b) { return Bytes (b); };

    // One entry more than the limit, with every entry itself well formed.
    const Bytes manyRoutes = routingPayload (std::vector<Route> ((size_t) BankConverter::maxRoutingEntries + 1, Route { 4, 3, 0, 0.5f }));

    const auto validRecord = recordOf (makeSlot ("P", rampValues (4), typicalChunks (8, twoRoutes)));
    // withWord and withHalf overwrite one big-endian field of a valid record, so each case differs
    // from an accepted file in that field alone.
    auto withWord = [&validRecord] (size_t offset, uint32_t word)
    {
        auto r = validRecord;
        vantik::ryn::mppi::BigEndian::writeU32 (r.data() + offset, word);
        return fileOf ({ r });
    };
    auto withHalf = [&validRecord] (size_t offset, uint16_t half)
    {
        auto r = validRecord;
        vantik::ryn::mppi::BigEndian::writeU16 (r.data() + offset, half);
        return fileOf ({ r });
    };
    // The first chunk tag sits at the 76-byte head plus 4 values of 4 bytes, which is 92;
    // chunkStart + 4 is therefore the identity chunk's length.
    const auto chunkStart = 76 + 4 * 4;

    // In the header, 0xffff at offset 4 is a name-field length of −1 and 0x8000 at offset 6 is a
    // value count of −32768. The one-byte case sets the area length to the bytes after the head
    // and values plus 1, and leaves out padding, so exactly one byte is missing.
    const std::vector<FileCase> cases {
        { "two settings chunks", fileWithChunks ({ { "PIID", identity() }, { "MISC", misc }, { "MISC", misc } }) },
        { "two identity chunks", fileWithChunks ({ { "PIID", identity() }, { "MISC", misc }, { "PIID", identity() } }) },
        { "two routing lists", fileWithChunks ({ { "PIID", identity() }, { "MISC", misc }, { "KRST", routes }, { "KRST", routes } }) },
        { "two version chunks", fileWithChunks ({ { "PIID", identity() }, { "MISC", misc }, { "VERS", {} }, { "VERS", {} } }) },
        { "no identity", fileWithChunks ({ { "MISC", misc }, { "KRST", routes } }) },
        { "foreign identity", fileWithChunks ({ { "PIID", bytesOf ({ 'A', 'B', 'C', 'D' }) }, { "MISC", misc } }) },
        { "identity too short", fileWithChunks ({ { "PIID", bytesOf ({ 'Z', 'K' }) }, { "MISC", misc } }) },
        { "no settings", fileWithChunks ({ { "PIID", identity() }, { "KRST", routes } }) },
        { "settings too short", fileWithChunks ({ { "PIID", identity() }, { "MISC", bytesOf ({ 0, 8 }) } }) },
        { "settings cut off at the end", fileWithChunks ({ { "PIID", identity() }, { "MISC", bytesOf ({ 0, 0 }), 8 } }) },
        { "negative chunk length", fileWithChunks ({ { "PIID", identity() }, { "MISC", misc }, { "LPST", {}, -8 } }) },
        { "most negative chunk length", fileWithChunks ({ { "PIID", identity() }, { "MISC", misc }, { "LPST", {}, INT32_MIN } }) },
        { "routing count past its payload", fileWithChunks ({ { "PIID", identity() }, { "MISC", misc }, { "KRST", routingPayload (twoRoutes, 3) } }) },
        { "routing count far past its payload", fileWithChunks ({ { "PIID", identity() }, { "MISC", misc }, { "KRST", routingPayload (twoRoutes, INT32_MAX) } }) },
        { "routing list too short for its count", fileWithChunks ({ { "PIID", identity() }, { "MISC", misc }, { "KRST", bytesOf ({ 0, 0, 1 }) } }) },
        { "too many routing entries", fileWithChunks ({ { "PIID", identity() }, { "MISC", misc }, { "KRST", manyRoutes } }) },
        { "empty chunk area", fileWithChunks ({}) },
        { "negative name-field length", withHalf (4, 0xffff) },
        { "negative value count", withHalf (6, 0x8000) },
        { "negative chunk-area length", withWord (8, 0x80000000u) },
        { "name field past the end", withHalf (4, 0x7fff) },
        { "values past the end", withHalf (6, 0x7fff) },
        { "chunk area past the end", withWord (8, 0x7fffffffu) },
        { "chunk area one byte past the end", [&] { auto r = validRecord; vantik::ryn::mppi::BigEndian::writeU32 (r.data() + 8, (uint32_t) (r.size() - 76 - 16 + 1)); return fileOf ({ r }, false); }() },
        { "value that is not a number", withWord (76, 0x7fc00000u) },
        { "infinite value", withWord (80, 0x7f800000u) },
        { "identity chunk length negative", withWord ((size_t) chunkStart + 4, 0xfffffff0u) },
        { "empty file", {} },
        { "header only", Bytes (16, 0) },
        { "header and part of a record head", Bytes (16 + 11, 0) },
        { "record head only", [&] { return Bytes (validRecord.begin(), validRecord.begin() + 12); }() },
    };

    for (const auto& c : cases)
    {
        ProgramSlot slot;
        BankConverter converter;
        EXPECT_FALSE (decode (c.file, slot, converter)) << c.what;
        // Even a rejected file must leave every present view inside the slot's bytes.
        EXPECT_TRUE (viewsInside (converter, slot)) << c.what;
    }

    // The specific reasons of a few.
    BankConverter converter;
    ProgramSlot slot;
    EXPECT_FALSE (decode (fileWithChunks ({ { "PIID", identity() }, { "KRST", routes } }), slot, converter));
    EXPECT_EQ (converter.getLastStatus(), BankConverter::statusNoSettings);
    EXPECT_FALSE (decode (fileWithChunks ({ { "PIID", identity() }, { "MISC", misc }, { "MISC", misc } }), slot, converter));
    EXPECT_EQ (converter.getLastStatus(), BankConverter::statusRepeatedTag);
    EXPECT_FALSE (decode (fileWithChunks ({ { "MISC", misc } }), slot, converter));
    EXPECT_EQ (converter.getLastStatus(), BankConverter::statusNoIdentity);
    EXPECT_FALSE (decode (fileWithChunks ({ { "PIID", identity() }, { "MISC", misc }, { "LPST", {}, -8 } }), slot, converter));
    EXPECT_EQ (converter.getLastStatus(), BankConverter::statusNegativeLength);
    EXPECT_FALSE (decode (fileWithChunks ({ { "PIID", identity() }, { "MISC", misc }, { "KRST", routingPayload (twoRoutes, 3) } }), slot, converter));
    EXPECT_EQ (converter.getLastStatus(), BankConverter::statusBadRouting);
}

TEST_F (LegacyProgramFileTest, FilesThatCannotBeReadAreRejected)
{
    // A missing file, a directory and a default-constructed File are all refused.
    EXPECT_FALSE (LegacyProgramFile::validate (folder.getChildFile ("missing.krm"), 0, slot, converter));
    EXPECT_FALSE (LegacyProgramFile::validate (folder, 0, slot, converter));
    EXPECT_FALSE (LegacyProgramFile::validate (juce::File(), 0, slot, converter));

    // Too large to be a program file: not read at all.
    auto huge = typicalFile();
    // One byte over maxFileBytes is refused, while exactly maxFileBytes is accepted, because the
    // zero bytes after the record do not affect record 0.
    huge.resize ((size_t) LegacyProgramFile::maxFileBytes + 1, 0);
    EXPECT_FALSE (validateFile (huge, "huge.krm"));
    huge.resize ((size_t) LegacyProgramFile::maxFileBytes);
    EXPECT_TRUE (validateFile (huge, "large.krm"));

    // Only record 0 exists; asking for another one is refused.
    const auto f = folder.getChildFile ("one.krm");
    writeFile (f, typicalFile());
    // Indices past the only record, a negative index and the int maximum are all refused.
    EXPECT_FALSE (LegacyProgramFile::validate (f, 1, slot, converter));
    EXPECT_FALSE (LegacyProgramFile::validate (f, -1, slot, converter));
    EXPECT_FALSE (LegacyProgramFile::validate (f, std::numeric_limits<int>::max(), slot, converter));
}

TEST_F (LegacyProgramFileTest, ReusedConverterKeepsNothingOfThePreviousFile)
{
    ASSERT_TRUE (validateFile (typicalFile (8, twoRoutes), "a.krm"));
    ASSERT_EQ (converter.chunks.midiVT.getNumChildren(), 2);

    // The second file has no routing list and no AUTN chunk, so both must read as absent instead
    // of keeping the first file's data.
    ASSERT_TRUE (validateFile (fileWithChunks ({ { "PIID", identity() }, { "MISC", miscPayload (3) } }), "b.krm"));
    EXPECT_EQ (converter.chunks.midiVT.getNumChildren(), 0);
    EXPECT_FALSE (converter.chunks.krst.isPresent());
    EXPECT_FALSE (converter.chunks.autn.isPresent());
    EXPECT_EQ (polyphonyOf (converter), 3);
    EXPECT_EQ (slot.getName(), "P");

    // A file that cannot be read changes nothing; what was decoded stays readable.
    EXPECT_FALSE (validateFile (Bytes (20, 0), "c.krm"));
    // After the failed call, the converter still reports polyphony 3 and its views still lie
    // within the slot's bytes.
    EXPECT_EQ (polyphonyOf (converter), 3);
    EXPECT_TRUE (viewsInside (converter, slot));
}

TEST (LegacyBank, ConvertsOnlyBanksOfTwelve)
{
    const auto good = makeSlot ("G", rampValues (3), typicalChunks (8, twoRoutes));
    // This slot lacks an identity chunk, so converting it on its own fails.
    const auto bad = makeSlot ("B", rampValues (3), { { "MISC", miscPayload (8) } });
    BankConverter converter;

    // Banks of 0, 11 and 13 slots are refused, even when every slot in them decodes.
    for (size_t n : { 0u, 11u, 13u })
    {
        BankManager bank;
        bank.slots.assign (n, good);
        EXPECT_FALSE (converter.convert_bank (bank)) << n;
    }

    BankManager bank;
    // With twelve slots, a good slot 0 is enough even though the other eleven fail; a bad slot 0
    // fails the bank even when slot 1 is good.
    bank.slots.assign (12, bad);
    bank.slots[0] = good;
    EXPECT_TRUE (converter.convert_bank (bank));
    bank.slots[0] = bad;
    bank.slots[1] = good;
    EXPECT_FALSE (converter.convert_bank (bank));

    // After these calls, second_chunks holds no routing nodes and no settings.
    EXPECT_TRUE (converter.second_chunks.midiVT.getNumChildren() == 0 && ! converter.second_chunks.misc.isPresent());
}

//==============================================================================
TEST_F (LegacyProgramFileTest, EveryTruncationOfTheRecordIsRejected)
{
    const auto file = typicalFile();
    // recordEnd counts the 16-byte file header plus the record; any padding after it is not
    // needed.
    const auto recordEnd = 16 + recordOf (makeSlot ("Warm Pad", rampValues (429), typicalChunks (8, twoRoutes))).size();

    for (size_t length = 0; length <= file.size(); ++length)
    {
        const Bytes cut (file.begin(), file.begin() + (long) length);
        // Every prefix is tried: a prefix decodes exactly when it holds the whole record.
        EXPECT_EQ (decode (cut), length >= recordEnd) << "cut at " << length;
    }

    // The same through files, at a sample of lengths.
    for (size_t length = 0; length < recordEnd; length += 97)
        EXPECT_FALSE (validateFile (Bytes (file.begin(), file.begin() + (long) length))) << "cut at " << length;
}

TEST_F (LegacyProgramFileTest, MutatedFilesNeverCrashOrReadOutsideTheirData)
{
    // Mutations of a valid file: bit flips, random bytes, hostile words at the places that hold
    // lengths and counts, and truncations. Fixed seed, so every run tries the same files.
    const auto program = makeSlot ("Warm Pad", rampValues (429),
                                   typicalChunks (8, { { 4, 3, 1, 0.5f }, { 300, 5, 2, -1.0f }, { 428, 1, 0, 0.1f } }));
    const auto file = fileOf ({ recordOf (program) });
    const size_t record = 16;
    // The chunk area starts after the file header, the 76-byte record head and 4 bytes per value.
    const size_t chunks = record + 76 + 4 * program.values.size();
    const size_t chunksEnd = chunks + program.chunk_data.size();

    // The three header fields sit at record offsets 4, 6 and 8; a 32-bit word written at 4 or 6
    // also spans the next field.
    std::vector<size_t> lengthFields { record + 4, record + 6, record + 8 };
    // Walks the valid chunk area, noting each chunk's length field and, for the routing list, also
    // its count at +8.
    for (size_t at = chunks; at + 8 <= chunksEnd;)
    {
        lengthFields.push_back (at + 4);
        if (std::memcmp (file.data() + at, "KRST", 4) == 0)
            lengthFields.push_back (at + 8);
        at += 8 + (size_t) vantik::ryn::mppi::BigEndian::readS32 (file.data() + at + 4);
    }
    // 3 header fields, 6 chunk lengths and 1 routing count.
    ASSERT_EQ (lengthFields.size(), 3u + 6 + 1);

    // Small values, the signed and unsigned limits of 16 and 32 bits, and −8 and −1 as 32-bit
    // words.
    const uint32_t hostileWords[] = { 0, 1, 2, 3, 7, 8, 0x7fff, 0x8000, 0xffff, 0x10000, 0x7fffffff,
                                      0x80000000, 0xfffffff8, 0xffffffff };

    std::mt19937 rng (20261212);
    int accepted = 0;

    for (int round = 0; round < 6000; ++round)
    {
        auto damaged = file;
        // One to three mutations per round, all applied to the same copy.
        const int mutations = 1 + (int) (rng() % 3);

        // The loop stops if a truncation empties the copy, which also keeps every rng() %
        // damaged.size() below from dividing by zero.
        for (int m = 0; m < mutations && ! damaged.empty(); ++m)
        {
            switch (rng() % 4)
            {
                // Flips one bit anywhere in the file, including the file header.
                case 0: damaged[rng() % damaged.size()] ^= (uint8_t) (1u << (rng() % 8)); break;
                case 1:
                    // Writes a random byte, but only after the 16-byte file header.
                    if (damaged.size() > record)
                        damaged[record + rng() % (damaged.size() - record)] = (uint8_t) rng();
                    break;
                case 2:
                {
                    const auto at = lengthFields[rng() % lengthFields.size()];
                    // One time in four the word is fully random, otherwise it is a hostile one; it
                    // is written only if all 4 bytes still fit after earlier truncations.
                    const auto word = (rng() % 4 == 0) ? (uint32_t) rng() : hostileWords[rng() % std::size (hostileWords)];
                    if (at + 4 <= damaged.size())
                        vantik::ryn::mppi::BigEndian::writeU32 (damaged.data() + at, word);
                    break;
                }
                // Truncates to a random, strictly shorter length, which can be zero.
                default: damaged.resize (rng() % damaged.size()); break;
            }
        }

        // Fresh objects each round, so the state of one round cannot hide a problem in another.
        ProgramSlot freshSlot;
        BankConverter freshConverter;

        if (decode (damaged, freshSlot, freshConverter))
        {
            ++accepted;
            EXPECT_TRUE (viewsInside (freshConverter, freshSlot)) << "round " << round;
            // Each node needs an 8-byte entry in the routing list, so there can be no more nodes
            // than krst.size / 8.
            EXPECT_LE (freshConverter.chunks.midiVT.getNumChildren(), (int) (freshConverter.chunks.krst.size / 8));
            for (auto v : freshSlot.values)
            {
                // Every value of an accepted file must be finite, matching the NaN and infinity
                // cases refused above.
                ASSERT_TRUE (std::isfinite (v)) << "round " << round;
            }
        }

        // A sample goes through real files as well.
        if (round % 20 == 0)
        {
            // Every 20th round, reading from disk must agree with the in-memory decode;
            // validateFile uses the fixture's objects, while decode uses fresh ones.
            EXPECT_EQ (validateFile (damaged), decode (damaged)) << "round " << round;
        }
    }

    // At least one mutated file must still be accepted, so that the checks on accepted files
    // actually run.
    EXPECT_GT (accepted, 0);
}
} // namespace
