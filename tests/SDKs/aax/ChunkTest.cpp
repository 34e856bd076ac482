// The controls-state chunk 'elck': byte format, parser, and save / restore / compare through the host.

#include "AaxTestSupport.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <set>

using namespace standin;
using aaxtest::EffectOnHost;

namespace
{
class ControlsChunk : public aaxtest::HostedTest {};

// Each int is truncated to a byte, so writing 0xFF and -1 gives the same 255.
std::vector<uint8_t> bytes (std::initializer_list<int> values)
{
    std::vector<uint8_t> result;
    for (int v : values)
        result.push_back (static_cast<uint8_t> (v));
    return result;
}

/** Saves the chunk as a host does: size first, then a record of that size. */
ChunkRecord saveChunk (AAX_CEffectParameters& effect)
{
    // The size request must come first: GetChunk refuses a record whose size was not just asked
    // for, as GetChunkNeedsAMatchingSizeRequest shows.
    uint32_t size = 0;
    EXPECT_EQ (effect.GetChunkSize (cControlsStateChunkID, &size), AAX_SUCCESS);
    ChunkRecord record (size);
    record.get()->fChunkID = cControlsStateChunkID;
    EXPECT_EQ (effect.GetChunk (cControlsStateChunkID, record.get()), AAX_SUCCESS);
    return record;
}
} // namespace

// One double parameter gives 4 header bytes, then "d_Gain" with its NUL padded from 7 to 8 bytes,
// then an 8-byte value: 4 + 8 + 8 = 20. The name is stored behind a one-letter type tag and an
// underscore.
TEST_F (ControlsChunk, SingleDoubleItemHasTheDocumentedBytes)
{
    EffectOnHost host ({ { "Gain", "Gain", 0.5f } });
    const ChunkRecord record = saveChunk (*host.effect);
    EXPECT_EQ (record.get()->fSize, 20);
    EXPECT_EQ (record.data(), bytes ({ 0x01, 0x01, 0x01, 0x01, 0x64, 0x5F, 0x47, 0x61, 0x69, 0x6E, 0x00, 0x00,
                                       0x3F, 0xE0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 }));
    EXPECT_EQ (record.get()->fVersion, -1);
    // The array is zero-filled after the text, so the 32-byte comparison also checks that the
    // name's unused tail is all zeros.
    char name[32] = "Complete Controls State";
    EXPECT_EQ (std::memcmp (record.get()->fName, name, 32), 0);
}

// The default parameter set also holds MasterBypassID, set in a later test, yet only Gain and
// Cutoff appear, in that order.
TEST_F (ControlsChunk, BypassIsFilteredAndItemsFollowParameterOrder)
{
    EffectOnHost host;
    const ChunkRecord record = saveChunk (*host.effect);
    AAX_CChunkDataParser parser;
    ASSERT_TRUE (parser.LoadChunk (record.get()));
    ASSERT_EQ (parser.Items().size(), 2u);
    EXPECT_STREQ (parser.Items()[0].mDataName.Get(), "Gain");
    EXPECT_STREQ (parser.Items()[1].mDataName.Get(), "Cutoff");
    EXPECT_EQ (parser.Items()[1].mDataType, AAX_CChunkDataParser::kDouble);
}

TEST_F (ControlsChunk, NoParametersGivesTheBareHeader)
{
    // With no parameters the size is the 4 header bytes alone.
    EffectOnHost host (std::vector<ParameterDef> {});
    uint32_t size = 0;
    EXPECT_EQ (host.effect->GetChunkSize (cControlsStateChunkID, &size), AAX_SUCCESS);
    EXPECT_EQ (size, 4u);
    const ChunkRecord record = saveChunk (*host.effect);
    EXPECT_EQ (record.data(), bytes ({ 1, 1, 1, 1 }));

    AAX_CChunkDataParser parser;
    // An item added before loading must be gone afterwards: LoadChunk replaces the parser's items
    // instead of appending to them.
    parser.AddInt32 ("stale", 3);
    EXPECT_TRUE (parser.LoadChunk (record.get()));
    EXPECT_TRUE (parser.Items().empty());
}

TEST_F (ControlsChunk, ChunkIdentifiersAndIndexes)
{
    EffectOnHost host;
    int32_t count = 0;
    EXPECT_EQ (host.effect->GetNumberOfChunks (&count), AAX_SUCCESS);
    EXPECT_EQ (count, 1);
    // The preset 7 shows that a failed index lookup still writes the id, setting it to 0.
    AAX_CTypeID id = 7;
    EXPECT_EQ (host.effect->GetChunkIDFromIndex (0, &id), AAX_SUCCESS);
    EXPECT_EQ (id, 0x656C636Bu);
    EXPECT_EQ (host.effect->GetChunkIDFromIndex (1, &id), AAX_ERROR_INVALID_CHUNK_INDEX);
    EXPECT_EQ (id, 0u);

    // Likewise the preset 9 shows that an unknown chunk id sets the size to 0.
    uint32_t size = 9;
    const AAX_CTypeID other = AAX_FourCC ('a', 'b', 'c', 'd');
    EXPECT_EQ (host.effect->GetChunkSize (other, &size), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_EQ (size, 0u);
    ChunkRecord record (64);
    EXPECT_EQ (host.effect->GetChunk (other, record.get()), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_EQ (host.effect->SetChunk (other, record.get()), AAX_ERROR_INVALID_CHUNK_ID);
}

// A 64-byte record with no size request before it is refused, and its fSize is reset to 0.
TEST_F (ControlsChunk, GetChunkNeedsAMatchingSizeRequest)
{
    EffectOnHost host;
    ChunkRecord record (64);
    EXPECT_EQ (host.effect->GetChunk (cControlsStateChunkID, record.get()), AAX_ERROR_INCORRECT_CHUNK_SIZE);
    EXPECT_EQ (record.get()->fSize, 0);

    // A parameter added after the size request changes the size: nothing is written.
    uint32_t size = 0;
    host.effect->GetChunkSize (cControlsStateChunkID, &size);
    // Adding a parameter after the size request changes the size, so the record sized by that
    // request is refused as well.
    host.effect->manager().AddParameter (makeParameter ("Extra", "Extra", 0.0f));
    EXPECT_EQ (host.effect->GetChunk (cControlsStateChunkID, record.get()), AAX_ERROR_INCORRECT_CHUNK_SIZE);
    EXPECT_EQ (record.get()->fSize, 0);
}

// The chunk is saved with bypass on, then the values change. Compare reports unequal, restoring
// brings Gain and Cutoff back, and a second compare reports equal. Bypass stays off because it is
// never written.
TEST_F (ControlsChunk, SaveChangeRestoreThroughTheHost)
{
    EffectOnHost host;
    host.effect->SetParameterNormalizedValue ("Gain", 0.125);
    host.effect->SetParameterNormalizedValue ("Cutoff", 0.875);
    host.effect->SetParameterNormalizedValue ("MasterBypassID", 1.0);
    const ChunkRecord saved = saveChunk (*host.effect);

    host.effect->SetParameterNormalizedValue ("Gain", 0.5);
    host.effect->SetParameterNormalizedValue ("Cutoff", 0.0);
    host.effect->SetParameterNormalizedValue ("MasterBypassID", 0.0);

    AAX_CBoolean equal = 1;
    EXPECT_EQ (host.effect->CompareActiveChunk (saved.get(), &equal), AAX_SUCCESS);
    EXPECT_EQ (equal, 0);

    // The automation log is cleared so that only the events produced by SetChunk are examined.
    host.controller.automation.clear();
    EXPECT_EQ (host.effect->SetChunk (cControlsStateChunkID, saved.get()), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ (host.value ("Gain"), 0.125);
    EXPECT_DOUBLE_EQ (host.value ("Cutoff"), 0.875);
    EXPECT_DOUBLE_EQ (host.value ("MasterBypassID"), 0.0); // filtered: not restored

    // Each restored value is a request between touch and release.
    std::vector<std::string> kinds;
    for (const auto& e : host.controller.automation)
        if (e.id == "Gain")
            kinds.push_back (e.kind);
    EXPECT_EQ (kinds, (std::vector<std::string> { "touch", "request", "current", "release" }));

    EXPECT_EQ (host.effect->CompareActiveChunk (saved.get(), &equal), AAX_SUCCESS);
    EXPECT_EQ (equal, 1);
}

// A chunk with another id is ignored and compares equal. Gain off by 1e-12 compares equal, off by
// 0.0001 unequal. A chunk naming only a parameter the effect lacks compares unequal.
TEST_F (ControlsChunk, CompareIgnoresOtherChunksAndDifferencesBeyondFloatPrecision)
{
    EffectOnHost host ({ { "Gain", "Gain", 0.5f } });
    ChunkRecord other = ChunkRecord::withData (bytes ({ 1, 1, 1, 1 }), AAX_FourCC ('o', 't', 'h', 'r'));
    AAX_CBoolean equal = 0;
    EXPECT_EQ (host.effect->CompareActiveChunk (other.get(), &equal), AAX_SUCCESS);
    EXPECT_EQ (equal, 1);

    AAX_CChunkDataParser parser;
    parser.AddDouble ("Gain", 0.5 + 1e-12);
    ChunkRecord record (static_cast<uint32_t> (parser.GetChunkDataSize()));
    record.get()->fChunkID = cControlsStateChunkID;
    // GetChunkData returns 0 on success here; the record was sized from GetChunkDataSize.
    ASSERT_EQ (parser.GetChunkData (record.get()), 0);
    EXPECT_EQ (host.effect->CompareActiveChunk (record.get(), &equal), AAX_SUCCESS);
    EXPECT_EQ (equal, 1);

    AAX_CChunkDataParser differs;
    differs.AddDouble ("Gain", 0.5001);
    ChunkRecord different (static_cast<uint32_t> (differs.GetChunkDataSize()));
    different.get()->fChunkID = cControlsStateChunkID;
    differs.GetChunkData (different.get());
    EXPECT_EQ (host.effect->CompareActiveChunk (different.get(), &equal), AAX_SUCCESS);
    EXPECT_EQ (equal, 0);

    AAX_CChunkDataParser missing;
    missing.AddDouble ("Other", 0.5);
    ChunkRecord lacking (static_cast<uint32_t> (missing.GetChunkDataSize()));
    lacking.get()->fChunkID = cControlsStateChunkID;
    missing.GetChunkData (lacking.get());
    EXPECT_EQ (host.effect->CompareActiveChunk (lacking.get(), &equal), AAX_SUCCESS);
    EXPECT_EQ (equal, 0);
}

TEST_F (ControlsChunk, AFilteredParameterIsNeitherWrittenAppliedNorCompared)
{
    // Gain is left out of saving, and the call with nullptr must leave that filter in place, since
    // the saved chunk holds only Cutoff.
    EffectOnHost host;
    host.effect->FilterParameterIDOnSave ("Gain");
    host.effect->FilterParameterIDOnSave (nullptr);
    const ChunkRecord saved = saveChunk (*host.effect);
    AAX_CChunkDataParser parser;
    parser.LoadChunk (saved.get());
    ASSERT_EQ (parser.Items().size(), 1u);
    EXPECT_STREQ (parser.Items()[0].mDataName.Get(), "Cutoff");

    AAX_CChunkDataParser withGain;
    withGain.AddDouble ("Gain", 1.0);
    withGain.AddDouble ("Cutoff", 0.25);
    ChunkRecord record (static_cast<uint32_t> (withGain.GetChunkDataSize()));
    record.get()->fChunkID = cControlsStateChunkID;
    withGain.GetChunkData (record.get());
    AAX_CBoolean equal = 0;
    // The record holds Gain 1.0 while the effect's Gain is 0.5, yet it compares equal: a filtered
    // parameter is skipped on compare. SetChunk likewise leaves Gain at 0.5.
    host.effect->CompareActiveChunk (record.get(), &equal);
    EXPECT_EQ (equal, 1);
    host.effect->SetChunk (cControlsStateChunkID, record.get());
    EXPECT_DOUBLE_EQ (host.value ("Gain"), 0.5);
}

// "r_abc" with its NUL takes 6 bytes, padded to 8, and "hello" with its NUL also pads to 8: 16 for
// the text item. "l_n" with its NUL is 4 bytes and the int32 value 4 more, with its most
// significant byte first: 4 + 16 + 8 = 28.
TEST (ChunkParser, TextItemLayoutAndFollowingItem)
{
    AAX_CChunkDataParser parser;
    parser.AddString ("abc", AAX_CString ("hello"));
    parser.AddInt32 ("n", -2);
    EXPECT_EQ (parser.GetChunkDataSize(), 4 + 16 + 8);
    ChunkRecord record (static_cast<uint32_t> (parser.GetChunkDataSize()));
    ASSERT_EQ (parser.GetChunkData (record.get()), 0);
    EXPECT_EQ (record.data(), bytes ({ 1, 1, 1, 1, 'r', '_', 'a', 'b', 'c', 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0,
                                       'l', '_', 'n', 0, 0xFF, 0xFF, 0xFF, 0xFE }));

    AAX_CChunkDataParser reader;
    ASSERT_TRUE (reader.LoadChunk (record.get()));
    AAX_CString value;
    EXPECT_TRUE (reader.FindString ("abc", &value));
    EXPECT_STREQ (value.Get(), "hello");
    int32_t n = 0;
    EXPECT_TRUE (reader.FindInt32 ("n", &n));
    EXPECT_EQ (n, -2);
    double d = 0.0;
    // The int32 item named "n" is found but refused as a double. The last found index 1 shows the
    // lookup itself succeeded.
    EXPECT_FALSE (reader.FindDouble ("n", &d)); // wrong type: found, but not accepted
    EXPECT_EQ (reader.GetLastFoundIndex(), 1);
}

// Float and short items are parsed and kept with their type, and the unknown tag 'q' becomes a
// kNone entry without value bytes. Parsing continues past all three to "d_z", but FindDouble
// accepts none of them.
TEST (ChunkParser, FloatAndShortItemsAreReadButNotFound)
{
    // "f_x" 1.5f, "s_y" -3, an unknown tag, then "d_z" 2.0
    const auto data = bytes ({ 1, 1, 1, 1, 'f', '_', 'x', 0, 0x3F, 0xC0, 0, 0, 's', '_', 'y', 0, 0xFF, 0xFD, 0, 0,
                               'q', '_', 'w', 0, 'd', '_', 'z', 0, 0x40, 0, 0, 0, 0, 0, 0, 0 });
    ChunkRecord record = ChunkRecord::withData (data, cControlsStateChunkID);
    AAX_CChunkDataParser parser;
    ASSERT_TRUE (parser.LoadChunk (record.get()));
    ASSERT_EQ (parser.Items().size(), 4u);
    EXPECT_EQ (parser.Items()[0].mDataType, AAX_CChunkDataParser::kFloat);
    // A float item keeps its raw 32 bits in mIntValue, the same bytes as written in the data.
    EXPECT_EQ (parser.Items()[0].mIntValue, 0x3FC00000);
    EXPECT_EQ (parser.Items()[1].mDataType, AAX_CChunkDataParser::kShort);
    // A short item reads a 2-byte value, sign-extended to -3, followed by 2 bytes of padding.
    EXPECT_EQ (parser.Items()[1].mIntValue, -3);
    EXPECT_EQ (parser.Items()[2].mDataType, AAX_CChunkDataParser::kNone);
    double z = 0.0;
    EXPECT_TRUE (parser.FindDouble ("z", &z));
    EXPECT_EQ (z, 2.0);
    double x = 0.0;
    EXPECT_FALSE (parser.FindDouble ("x", &x));
    // A refused lookup leaves the output variable untouched.
    EXPECT_EQ (x, 0.0);
}

// FindName starts searching from the last hit and wraps around, so forward and backward passes
// both find every name at its own index. A missing name and an empty parser both return -1.
TEST (ChunkParser, LookupsContinueFromTheLastHitAndWrapAround)
{
    AAX_CChunkDataParser parser;
    const std::vector<std::string> names { "a", "b", "c", "d" };
    for (size_t i = 0; i < names.size(); ++i)
        parser.AddDouble (names[i].c_str(), double (i));
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ (parser.FindName (AAX_CString (names[i].c_str())), int32_t (i));
    for (size_t i = names.size(); i-- > 0;)
        EXPECT_EQ (parser.FindName (AAX_CString (names[i].c_str())), int32_t (i));
    EXPECT_EQ (parser.FindName (AAX_CString ("zz")), -1);
    EXPECT_EQ (parser.GetLastFoundIndex(), 0);
    AAX_CChunkDataParser empty;
    EXPECT_EQ (empty.FindName (AAX_CString ("a")), -1);
}

// Each malformed record is refused and Gain stays at 0.75, so no value is applied unless the whole
// chunk parses.
TEST_F (ControlsChunk, MalformedChunksAreRefusedAndChangeNothing)
{
    EffectOnHost host;
    host.effect->SetParameterNormalizedValue ("Gain", 0.75);
    const std::vector<std::vector<uint8_t>> malformed {
        {},                                                  // no data at all
        bytes ({ 1, 1, 1 }),                                 // shorter than the header
        bytes ({ 1, 1, 1, 2, 'd', '_', 'G', 0 }),            // wrong header
        bytes ({ 1, 1, 1, 1, 'd', '_', 'G', 'a', 'i', 'n', 0, 0, 0x3F, 0xE0 }), // double cut short
        bytes ({ 1, 1, 1, 1, 'd', '_', 'G', 'a', 'i', 'n' }),                    // identifier without NUL
        bytes ({ 1, 1, 1, 1, 'r', '_', 'T', 0, 'a', 'b', 'c', 'd' }),             // text without NUL
    };
    for (const auto& data : malformed)
    {
        ChunkRecord record = ChunkRecord::withData (data, cControlsStateChunkID);
        EXPECT_EQ (host.effect->SetChunk (cControlsStateChunkID, record.get()), AAX_ERROR_MALFORMED_CHUNK) << data.size();
        EXPECT_DOUBLE_EQ (host.value ("Gain"), 0.75);
    }

    // A negative fSize and a null record are refused the same way.
    ChunkRecord negative (8);
    negative.get()->fSize = -8;
    EXPECT_EQ (host.effect->SetChunk (cControlsStateChunkID, negative.get()), AAX_ERROR_MALFORMED_CHUNK);
    EXPECT_EQ (host.effect->SetChunk (cControlsStateChunkID, nullptr), AAX_ERROR_MALFORMED_CHUNK);

    AAX_CBoolean equal = 1;
    // A chunk whose header is wrong is not an error for compare: the call succeeds and reports
    // unequal.
    ChunkRecord wrongHeader = ChunkRecord::withData (bytes ({ 2, 2, 2, 2, 0, 0, 0, 0 }), cControlsStateChunkID);
    EXPECT_EQ (host.effect->CompareActiveChunk (wrongHeader.get(), &equal), AAX_SUCCESS);
    EXPECT_EQ (equal, 0);
}

TEST (ChunkParser, IdentifierLongerThan255BytesIsNotReadPastTheLimit)
{
    std::vector<uint8_t> data { 1, 1, 1, 1, 'd', '_' };
    data.insert (data.end(), 300, 'x');
    data.push_back (0);
    // Pads to a multiple of 4 and adds 8 value bytes, so only the name's length is wrong: 6 + 300
    // + 1 = 307 rounds to 308, plus 8 gives 316.
    data.resize ((data.size() + 3) / 4 * 4 + 8, 0);
    ChunkRecord record = ChunkRecord::withData (data, cControlsStateChunkID);
    AAX_CChunkDataParser parser;
    EXPECT_FALSE (parser.LoadChunk (record.get()));
    EXPECT_TRUE (parser.Items().empty());
}

// Hostile records whose data end at an inaccessible page (GuardedChunkRecord): a read past the
// data stops the test in a plain Release build too.
TEST (ChunkParser, HostileRecordsAreReadOnlyUpToTheirData)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> data;
        bool valid;
        size_t items;
    };
    // 4 header bytes, the tag and 298 name bytes give 304 bytes with no NUL anywhere.
    std::vector<uint8_t> longName { 1, 1, 1, 1, 'd', '_' };
    longName.insert (longName.end(), 298, 'x');
    const std::vector<Case> cases {
        { "no data", {}, false, 0 },
        { "header only", bytes ({ 1, 1, 1, 1 }), true, 0 },
        { "identifier without NUL up to the end", bytes ({ 1, 1, 1, 1, 'd', '_', 'G', 'a', 'i', 'n', 'x', 'y' }), false, 0 },
        { "identifier whose NUL is the last byte", bytes ({ 1, 1, 1, 1, 'l', '_', 'G', 'a', 'i', 'n', 'x', 0 }), false, 0 },
        { "identifier longer than the limit up to the end", longName, false, 0 },
        { "text value without NUL up to the end", bytes ({ 1, 1, 1, 1, 'r', '_', 'T', 0, 'a', 'b', 'c', 'd' }), false, 0 },
        { "text value whose NUL is the last byte", bytes ({ 1, 1, 1, 1, 'r', '_', 'T', 0, 'a', 'b', 'c', 0 }), true, 1 },
        { "text item without any value byte", bytes ({ 1, 1, 1, 1, 'r', '_', 'T', 0 }), false, 0 },
        { "double with half its value", bytes ({ 1, 1, 1, 1, 'd', '_', 'G', 0, 0x3F, 0xE0, 0, 0 }), false, 0 },
        { "float without its value", bytes ({ 1, 1, 1, 1, 'f', '_', 'G', 0 }), false, 0 },
        { "integer without its value", bytes ({ 1, 1, 1, 1, 'l', '_', 'G', 0 }), false, 0 },
        { "short without its value", bytes ({ 1, 1, 1, 1, 's', '_', 'G', 0 }), false, 0 },
        { "untagged entry ending with the data", bytes ({ 1, 1, 1, 1, 'q', '_', 'G', 0 }), true, 1 },
    };
    // One parser is reused for every case, so each expected item count also shows that items from
    // the previous case are not kept.
    AAX_CChunkDataParser parser;
    for (const auto& c : cases)
    {
        GuardedChunkRecord record (c.data, cControlsStateChunkID);
        EXPECT_EQ (parser.LoadChunk (record.get()), c.valid) << c.what;
        EXPECT_EQ (parser.Items().size(), c.items) << c.what;
    }
}

// Every cut of a valid chunk that holds every kind of item (double, float, 32-bit and 16-bit integer,
// text, an untyped entry) after names of every padding, each cut ending at an inaccessible page. A
// cut loads only where an item is complete: at an item's end, or (for a text value or an untyped
// entry) anywhere in the padding after its NUL; any read of a byte past a cut stops the test.
TEST (ChunkParser, EveryCutOfAChunkWithEveryItemTypeStaysInsideTheData)
{
    struct Item
    {
        const char* name;                   // tag and name, as written ("f_Level")
        std::vector<uint8_t> value;         // the value's bytes with their padding
        size_t padding;                     // trailing bytes of the value a cut may leave out
        // The parser type expected when the whole chunk is read.
        int32_t type;
    };
    using D = AAX_CChunkDataParser;
    // Names are chosen so that, with their NUL, they pad by 0, 1, 2 and 3 bytes, as checked below.
    // "r_Empty" has its NUL first, so any cut from 1 to 4 bytes into its value loads. "r_Name" has
    // two bytes after its NUL.
    const std::vector<Item> items {
        { "d_Gain", bytes ({ 0x3F, 0xE0, 0, 0, 0, 0, 0, 0 }), 0, D::kDouble },
        { "f_Level", bytes ({ 0x3F, 0xC0, 0, 0 }), 0, D::kFloat },
        { "l_Steps", bytes ({ 0, 0, 0, 12 }), 0, D::kLong },
        { "s_Count", bytes ({ 0xFF, 0xFD, 0, 0 }), 0, D::kShort },
        { "r_Label", bytes ({ 'K', 'o', 'r', 'v', 'a', 'l', 'i', 'n', 'd', 'e', '2', 0 }), 0, D::kString },
        { "f_Pan", bytes ({ 0xBF, 0x80, 0, 0 }), 0, D::kFloat },
        { "r_Empty", bytes ({ 0, 0, 0, 0 }), 3, D::kString },
        { "s_Bend", bytes ({ 0, 2, 0, 0 }), 0, D::kShort },
        { "q_Note", {}, 0, D::kNone },       // an unknown tag: a name without a value
        { "r_Name", bytes ({ 'a', 'b', 'c', 'd', 'e', 0, 0, 0 }), 2, D::kString },
        { "d_FilterFrequencyLfoRate", bytes ({ 0x3F, 0xC0, 0, 0, 0, 0, 0, 0 }), 0, D::kDouble },
        { "f_Depth", bytes ({ 0x3E, 0x80, 0, 0 }), 0, D::kFloat },
    };

    std::vector<uint8_t> valid { 1, 1, 1, 1 };
    // Entry k is the range of cut lengths at which exactly k items load. Entry 0 is the header
    // alone, 4 bytes.
    std::vector<std::pair<size_t, size_t>> completeFromTo { { 4, 4 } }; // per item count: the cuts that give it
    for (const auto& item : items)
    {
        // Copies the tagged name together with its terminating NUL.
        valid.insert (valid.end(), item.name, item.name + std::strlen (item.name) + 1);
        const auto nameEnd = valid.size();
        // Pads to a multiple of 4; e.g. "d_Gain" written at offset 4 ends at 11 and is padded to
        // 12.
        valid.resize ((valid.size() + 3) / 4 * 4, 0);
        if (item.value.empty())
        {
            // An untagged entry has no value, so it is complete anywhere from its NUL to the end
            // of the padding.
            completeFromTo.emplace_back (nameEnd, valid.size());
            continue;
        }
        valid.insert (valid.end(), item.value.begin(), item.value.end());
        // A valued item is complete from its value's end minus the droppable padding up to its
        // end. For "r_Name", the last three cut lengths of its value load.
        completeFromTo.emplace_back (valid.size() - item.padding, valid.size());
    }

    // The names cover every padding before a value.
    std::set<size_t> namePaddings;
    for (const auto& item : items)
        namePaddings.insert ((4 - (std::strlen (item.name) + 1) % 4) % 4);
    EXPECT_EQ (namePaddings.size(), 4u);

    // The whole chunk reads back as written.
    {
        GuardedChunkRecord record (valid, cControlsStateChunkID);
        AAX_CChunkDataParser reader;
        ASSERT_TRUE (reader.LoadChunk (record.get()));
        ASSERT_EQ (reader.Items().size(), items.size());
        for (size_t i = 0; i < items.size(); ++i)
        {
            // The parser stores the name without its two-character tag, hence the offset of 2.
            EXPECT_STREQ (reader.Items()[i].mDataName.Get(), items[i].name + 2);
            EXPECT_EQ (reader.Items()[i].mDataType, items[i].type) << items[i].name;
        }
        EXPECT_EQ (reader.Items()[1].mIntValue, 0x3FC00000);
        EXPECT_EQ (reader.Items()[3].mIntValue, -3);
        double frequencyRate = 0.0;
        EXPECT_TRUE (reader.FindDouble ("FilterFrequencyLfoRate", &frequencyRate));
        EXPECT_EQ (frequencyRate, 0.125);
    }

    AAX_CChunkDataParser reader;
    // Every cut from empty to the whole chunk is tried, with one reader reused across all cuts.
    for (size_t length = 0; length <= valid.size(); ++length)
    {
        GuardedChunkRecord record (std::vector<uint8_t> (valid.begin(), valid.begin() + long (length)), cControlsStateChunkID);
        // When the record places its data at the page boundary, the cut's end must be exactly the
        // guard address, so any overread touches the page.
        if (GuardedChunkRecord::dataEndsAtThePage)
            ASSERT_EQ (record.get()->fData + length, record.guard()) << length;
        // Ranges do not overlap and lengths 0 to 3 match none. The index of the matching range is
        // the number of complete items, and a cut between ranges must fail.
        const auto complete = std::find_if (completeFromTo.begin(), completeFromTo.end(),
                                            [&] (const auto& range) { return range.first <= length && length <= range.second; });
        const bool loads = complete != completeFromTo.end();
        EXPECT_EQ (reader.LoadChunk (record.get()), loads) << length;
        // A failed load leaves the reader with no items, not with the items parsed before the cut.
        EXPECT_EQ (reader.Items().size(), loads ? size_t (complete - completeFromTo.begin()) : 0u) << length;
    }
}

// Random damage to a valid chunk: the reader stays inside the data (the record ends exactly at
// its data, so the address sanitizer would catch any read past it) and always terminates.
TEST (ChunkParser, FuzzedChunksNeverReadPastTheirData)
{
    // A valid chunk with names of several lengths and three value types, used as the base of every
    // damaged copy.
    AAX_CChunkDataParser writer;
    writer.AddDouble ("Gain", 0.5);
    writer.AddString ("Label", AAX_CString ("Korvalinde2"));
    writer.AddInt32 ("Steps", 12);
    writer.AddDouble ("FilterFrequencyLfoRate", 0.125);
    ChunkRecord source (static_cast<uint32_t> (writer.GetChunkDataSize()));
    ASSERT_EQ (writer.GetChunkData (source.get()), 0);
    const std::vector<uint8_t> valid = source.data();

    // The fixed seed makes each run apply the same damage, so a failure can be reproduced.
    std::mt19937 random (1234);
    AAX_CChunkDataParser reader;
    for (int round = 0; round < 4000; ++round)
    {
        std::vector<uint8_t> data = valid;
        switch (round % 4)
        {
            // Truncation to any length from 0 to the full size.
            case 0: data.resize (random() % (valid.size() + 1)); break;                       // truncation
            case 1: data[random() % data.size()] ^= static_cast<uint8_t> (1u << (random() % 8)); break; // bit flip
            // Overwrites four random positions with random bytes.
            case 2: for (int i = 0; i < 4; ++i) data[random() % data.size()] = static_cast<uint8_t> (random()); break;
            // Truncates, then flips bit 5 of one byte if any data is left; the check for empty
            // data avoids taking a remainder by zero.
            default: data.resize (random() % (valid.size() + 1)); if (! data.empty()) data[random() % data.size()] ^= 0x20u; break;
        }
        ChunkRecord record = ChunkRecord::withData (data, cControlsStateChunkID);
        const bool ok = reader.LoadChunk (record.get());
        // The reader is reused, so a failed load must also clear the previous round's items.
        if (! ok)
        {
            EXPECT_TRUE (reader.Items().empty());
        }
        // Even an accepted chunk never yields a name longer than 255 bytes.
        for (const auto& item : reader.Items())
            EXPECT_LE (item.mDataName.Length(), 255u);
    }
}
