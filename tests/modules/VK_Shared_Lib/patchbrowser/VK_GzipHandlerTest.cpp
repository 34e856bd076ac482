// Compressed value-tree files: round trips, the file handling around them, and reading damaged
// and hostile files (truncations, bit flips, deep and wide nesting, a decompression bomb).

#include "VK_Shared_Lib/patchbrowser/VK_GzipHandler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>

namespace
{
using Bytes = std::vector<juce::uint8>;

// Builds one tree that holds each value kind the binary form carries: int, 64-bit int, double,
// both bools, non-ASCII UTF-8 text, empty text, a void value, a nested array and binary data, with
// child trees below it. The tests compare every read-back against it, so a lost or converted type
// shows up.
juce::ValueTree sampleTree()
{
    juce::ValueTree root ("props");
    root.setProperty ("anInt", -123456, nullptr);
    // The value does not fit in 32 bits, so it must come back as an int64 and not as an int.
    root.setProperty ("anInt64", (juce::int64) 0x123456789abLL, nullptr);
    // 0.1 has no exact binary form; sameVar compares the doubles bit for bit, so any rounding on
    // the way through would fail.
    root.setProperty ("aDouble", 0.1, nullptr);
    root.setProperty ("yes", true, nullptr);
    root.setProperty ("no", false, nullptr);
    root.setProperty ("text", juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e \xe2\x9c\x93 \xf0\x9f\x8e\xb9")), nullptr);
    root.setProperty ("emptyText", juce::String(), nullptr);
    // A void var must stay void and must not become an empty string.
    root.setProperty ("nothing", juce::var(), nullptr);

    juce::Array<juce::var> inner { 1, "two", 3.5 };
    // An array inside an array, holding an int, a string, a double, a bool and an int64, so
    // element types are checked at two levels.
    juce::Array<juce::var> outer { juce::var (inner), true, (juce::int64) -7 };
    root.setProperty ("list", outer, nullptr);

    // The blob includes 0 and bytes with the high bit set, so it cannot pass as text.
    const juce::uint8 blob[] = { 0, 1, 2, 0xff, 0x80 };
    root.setProperty ("blob", juce::MemoryBlock (blob, sizeof (blob)), nullptr);

    juce::ValueTree user ("user");
    user.setProperty ("subBlockProcessingSize", 2, nullptr);
    root.appendChild (user, nullptr);

    juce::ValueTree browser ("UPB_Props");
    juce::ValueTree slots ("ProgChangeSlots");

    // Four slot children that differ only by type name and index, so a swap in child order makes
    // sameTree fail.
    for (int i = 0; i < 4; ++i)
        slots.appendChild (juce::ValueTree ("slot" + juce::String (i), { { "assigned_patch", "Empty" }, { "index", i } }), nullptr);

    browser.appendChild (slots, nullptr);
    browser.appendChild (juce::ValueTree ("AndOrStates"), nullptr);
    root.appendChild (browser, nullptr);

    juce::ValueTree midi ("MIDICC");
    midi.appendChild (juce::ValueTree ("MAPPING", { { "cc", 1 }, { "id", "ModWheel" } }), nullptr);
    root.appendChild (midi, nullptr);
    return root;
}

// Same types, same properties (names, order, value types and values), same children in order.
::testing::AssertionResult sameVar (const juce::var& a, const juce::var& b)
{
    // The type flags are compared first, so 1 as int and 1 as int64 or 1.0 as double count as
    // different, even where the values would compare equal.
    if (a.isVoid() != b.isVoid() || a.isInt() != b.isInt() || a.isInt64() != b.isInt64()
        || a.isDouble() != b.isDouble() || a.isBool() != b.isBool() || a.isString() != b.isString()
        || a.isArray() != b.isArray() || a.isBinaryData() != b.isBinaryData())
        return ::testing::AssertionFailure() << "value types differ: " << a.toString() << " / " << b.toString();

    // Arrays are compared element by element through this same function, so nested arrays are
    // checked at every depth.
    if (a.isArray())
    {
        if (a.size() != b.size())
            return ::testing::AssertionFailure() << "array sizes differ";

        for (int i = 0; i < a.size(); ++i)
            if (auto r = sameVar (a[i], b[i]); ! r)
                return r;

        return ::testing::AssertionSuccess();
    }

    // Doubles are compared by their bytes: 0.1 must keep its exact bits, and -0.0 and 0.0 count as
    // different.
    if (a.isDouble())
    {
        const auto x = (double) a, y = (double) b;
        return std::memcmp (&x, &y, sizeof (x)) == 0 ? ::testing::AssertionSuccess()
                                                    : ::testing::AssertionFailure() << "doubles differ";
    }

    // Binary values are compared by content and not by block identity.
    if (a.isBinaryData())
        return *a.getBinaryData() == *b.getBinaryData() ? ::testing::AssertionSuccess()
                                                        : ::testing::AssertionFailure() << "binary differs";

    // Both equality and the text form must match, which also catches two values that compare equal
    // but print differently.
    if (a != b || a.toString() != b.toString())
        return ::testing::AssertionFailure() << "values differ: " << a.toString() << " / " << b.toString();

    return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameTree (const juce::ValueTree& a, const juce::ValueTree& b)
{
    // An invalid tree matches only another invalid tree.
    if (a.isValid() != b.isValid() || a.getType() != b.getType())
        return ::testing::AssertionFailure() << "types differ: " << a.getType().toString() << " / " << b.getType().toString();

    if (a.getNumProperties() != b.getNumProperties())
        return ::testing::AssertionFailure() << "property counts differ in " << a.getType().toString();

    // Properties are compared by position, so the same properties in another order fail.
    for (int i = 0; i < a.getNumProperties(); ++i)
    {
        const auto name = a.getPropertyName (i);

        if (name != b.getPropertyName (i))
            return ::testing::AssertionFailure() << "property " << i << " differs: " << name.toString();

        if (auto r = sameVar (a[name], b[name]); ! r)
            return r << " (property " << name.toString() << ")";
    }

    if (a.getNumChildren() != b.getNumChildren())
        return ::testing::AssertionFailure() << "child counts differ in " << a.getType().toString();

    // Children are compared pairwise in order, and the first difference found is returned with its
    // message.
    for (int i = 0; i < a.getNumChildren(); ++i)
        if (auto r = sameTree (a.getChild (i), b.getChild (i)); ! r)
            return r;

    return ::testing::AssertionSuccess();
}

Bytes toBytes (const juce::MemoryBlock& m)
{
    const auto* p = static_cast<const juce::uint8*> (m.getData());
    return Bytes (p, p + m.getSize());
}

// The uncompressed binary form that ValueTree::writeToStream gives, which is the content the
// handler's files wrap.
Bytes contentOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return toBytes (out.getMemoryBlock());
}

// windowBits 0: zlib framing; 15 + 16: gzip framing; -15: raw deflate.
Bytes compress (const Bytes& content, int windowBits = 0)
{
    // The compressor sits in its own block so that its destructor finishes the stream before the
    // bytes are taken from out.
    juce::MemoryOutputStream out;
    {
        // Level 9 compression; windowBits picks the framing, as the comment above describes.
        juce::GZIPCompressorOutputStream zip (out, 9, windowBits);
        zip.write (content.data(), content.size());
    }
    return toBytes (out.getMemoryBlock());
}

Bytes readFile (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return toBytes (m);
}

// Writes a probe file, replacing whatever was there before.
void writeFile (const juce::File& f, const Bytes& bytes)
{
    // The file is deleted first, so an earlier probe's bytes cannot stay behind when the empty
    // case only creates the file.
    f.deleteFile();

    // For no bytes the file is created empty, so the empty case reads a file of zero length that
    // exists, not a missing one.
    if (bytes.empty())
    {
        ASSERT_TRUE (f.create().wasOk());
    }
    else
    {
        ASSERT_TRUE (f.replaceWithData (bytes.data(), bytes.size()));
    }
}

/** Builds content in the binary value-tree form byte by byte, for hostile and malformed cases. */
struct ContentWriter
{
    // The bytes follow the layout of ValueTree::writeToStream: a type name with a terminator, a
    // property count, name and value pairs, a child count, then the children.
    juce::MemoryOutputStream out;

    // strlen + 1 includes the terminating zero, as the binary form needs for names.
    ContentWriter& name (const char* s) { out.write (s, std::strlen (s) + 1); return *this; }
    // Writes a compressed int: a size byte, then that many value bytes.
    ContentWriter& cint (int v) { out.writeCompressedInt (v); return *this; }
    // Writes each int as a single byte, to build markers and hand-made values.
    ContentWriter& raw (std::initializer_list<int> bytes)
    {
        for (auto b : bytes)
            out.writeByte ((char) b);
        return *this;
    }
    // A node with this type and zero properties and zero children: name, 0, 0.
    ContentWriter& leaf (const char* type) { return name (type).cint (0).cint (0); }
    Bytes bytes() const { return toBytes (out.getMemoryBlock()); }
};

// Each test works in its own folder at a temporary path, created in SetUp and removed in TearDown.
class GzipHandlerTest : public ::testing::Test
{
protected:
    juce::TemporaryFile folderHolder;
    juce::File folder;

    void SetUp() override
    {
        folder = folderHolder.getFile();
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File file (const juce::String& name = "tree.vantik") const { return folder.getChildFile (name); }

    // Each call overwrites the same probe.vantik, so only one probe file exists at a time; default
    // limits apply unless given.
    juce::ValueTree readBytesAsFile (const Bytes& bytes, const VK_GzipHandler::Limits& limits = {})
    {
        const auto f = file ("probe.vantik");
        writeFile (f, bytes);
        return VK_GzipHandler::getValueTreeFromFile (f, limits);
    }
};

//==============================================================================
TEST_F (GzipHandlerTest, RoundTripKeepsTypesValuesAndOrder)
{
    const auto tree = sampleTree();
    ASSERT_TRUE (VK_GzipHandler::writeValueTreeToFile (tree, file()));

    const auto bytes = readFile (file());
    ASSERT_GE (bytes.size(), 2u);
    // The file must start with the two header bytes of a zlib stream, which shows zlib framing
    // rather than gzip or raw deflate.
    EXPECT_EQ (bytes[0], 0x78);
    EXPECT_EQ (bytes[1], 0x9c);

    const auto back = VK_GzipHandler::getValueTreeFromFile (file());
    EXPECT_TRUE (sameTree (tree, back));
    // The tree read back has no parent, so it is not attached anywhere.
    EXPECT_FALSE (back.getParent().isValid());
    // ValueTree equality means the same shared object, so this shows the read built a new tree.
    EXPECT_NE (back, tree);

    // The content is exactly the framework's own binary form, which its own reader understands too.
    juce::MemoryBlock content;
    // The limit 1 << 20 lets up to 1048576 bytes be unpacked, far more than this content needs.
    ASSERT_TRUE (VK_GzipHandler::decompressZlib (bytes.data(), bytes.size(), 1 << 20, content));
    EXPECT_EQ (toBytes (content), contentOf (tree));
    EXPECT_TRUE (sameTree (juce::ValueTree::readFromData (content.getData(), content.getSize()), back));
}

TEST_F (GzipHandlerTest, InvalidTreeIsStoredAsThreeZeroBytes)
{
    ASSERT_TRUE (VK_GzipHandler::writeValueTreeToFile (juce::ValueTree(), file()));

    const auto bytes = readFile (file());
    juce::MemoryBlock content;
    ASSERT_TRUE (VK_GzipHandler::decompressZlib (bytes.data(), bytes.size(), 1 << 20, content));
    // An invalid tree is written as an empty type name (one zero byte) plus property and child
    // counts of 0, one byte each.
    EXPECT_EQ (toBytes (content), (Bytes { 0, 0, 0 }));
    EXPECT_FALSE (VK_GzipHandler::getValueTreeFromFile (file()).isValid());
}

TEST_F (GzipHandlerTest, ShorterTreeLeavesNothingOfTheLongerOne)
{
    juce::ValueTree big ("big");
    for (int i = 0; i < 500; ++i)
        big.appendChild (juce::ValueTree ("child", { { "value", juce::String::repeatedString ("x", i) } }), nullptr);

    ASSERT_TRUE (VK_GzipHandler::writeValueTreeToFile (big, file()));
    const juce::ValueTree small ("small", { { "a", 1 } });
    ASSERT_TRUE (VK_GzipHandler::writeValueTreeToFile (small, file()));
    // The same small tree is written to a new file so its bytes can be compared with the
    // overwritten file.
    ASSERT_TRUE (VK_GzipHandler::writeValueTreeToFile (small, file ("fresh.vantik")));

    // Equal bytes show that the second write cut the file to the new length, with no tail of the
    // big tree left over.
    EXPECT_EQ (readFile (file()), readFile (file ("fresh.vantik")));
    EXPECT_TRUE (sameTree (VK_GzipHandler::getValueTreeFromFile (file()), small));
}

TEST_F (GzipHandlerTest, WritingCreatesMissingFoldersAndLeavesNoTemporaryFiles)
{
    const auto deep = folder.getChildFile ("a/b/c/props.vantik");
    ASSERT_TRUE (VK_GzipHandler::writeValueTreeToFile (sampleTree(), deep));
    ASSERT_TRUE (VK_GzipHandler::writeValueTreeToFile (sampleTree(), deep));
    EXPECT_TRUE (sameTree (VK_GzipHandler::getValueTreeFromFile (deep), sampleTree()));

    // A count of 1 with hidden files left out shows no visible temporary stayed in the folder.
    const auto entries = deep.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories
                                                                   | juce::File::ignoreHiddenFiles, false);
    // A count of 1 with hidden files included too shows no hidden temporary stayed either.
    const auto all = deep.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false);
    EXPECT_EQ (entries.size(), 1);
    EXPECT_EQ (all.size(), 1);
}

TEST_F (GzipHandlerTest, PathsThatAreNotFilesReadInvalidAndAreNotHarmed)
{
    // An invalid File, a missing file and a folder each read as an invalid tree.
    EXPECT_FALSE (VK_GzipHandler::getValueTreeFromFile (juce::File()).isValid());
    EXPECT_FALSE (VK_GzipHandler::getValueTreeFromFile (file ("missing.vantik")).isValid());
    EXPECT_FALSE (VK_GzipHandler::getValueTreeFromFile (folder).isValid());

    EXPECT_FALSE (VK_GzipHandler::writeValueTreeToFile (sampleTree(), juce::File()));

    const auto sub = folder.getChildFile ("sub");
    ASSERT_TRUE (sub.createDirectory().wasOk());
    ASSERT_TRUE (sub.getChildFile ("keep.txt").replaceWithText ("keep"));
    // Writing to a path that is a folder fails, and the folder and what it holds stay as they
    // were.
    EXPECT_FALSE (VK_GzipHandler::writeValueTreeToFile (sampleTree(), sub));
    EXPECT_TRUE (sub.isDirectory());
    EXPECT_EQ (sub.getChildFile ("keep.txt").loadFileAsString(), "keep");

    // The parent "folder" is a file: nothing can be written below it.
    ASSERT_TRUE (file ("plain").replaceWithText ("x"));
    // The write fails because a plain file stands where a folder should be, and that file keeps
    // its text.
    EXPECT_FALSE (VK_GzipHandler::writeValueTreeToFile (sampleTree(), file ("plain").getChildFile ("t.vantik")));
    EXPECT_EQ (file ("plain").loadFileAsString(), "x");
}

TEST_F (GzipHandlerTest, WritingThroughALinkKeepsTheLink)
{
    const auto target = file ("real.vantik");
    const auto link = file ("link.vantik");
    ASSERT_TRUE (VK_GzipHandler::writeValueTreeToFile (juce::ValueTree ("old"), target));
    // The true argument lets the link replace anything already at that path.
    ASSERT_TRUE (target.createSymbolicLink (link, true));

    // The write through the link must update the target file and leave the link a link.
    ASSERT_TRUE (VK_GzipHandler::writeValueTreeToFile (sampleTree(), link));
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_TRUE (sameTree (VK_GzipHandler::getValueTreeFromFile (target), sampleTree()));
}

TEST_F (GzipHandlerTest, ForeignFramingsAndEmptyFilesReadInvalid)
{
    const auto content = contentOf (sampleTree());

    // Zlib framing of the same content reads back, so the rejected inputs below fail only because
    // of their framing.
    EXPECT_TRUE (sameTree (readBytesAsFile (compress (content)), sampleTree())); // control
    EXPECT_FALSE (readBytesAsFile ({}).isValid());
    EXPECT_FALSE (readBytesAsFile (compress (content, 15 + 16)).isValid()); // gzip
    EXPECT_FALSE (readBytesAsFile (compress (content, -15)).isValid());     // raw deflate
    EXPECT_FALSE (readBytesAsFile (content).isValid());                     // not compressed at all
}

TEST_F (GzipHandlerTest, BytesAfterACompleteStreamAreIgnored)
{
    // A complete stream with a matching checksum holds the whole tree; what follows it is not read.
    auto bytes = compress (contentOf (sampleTree()));
    // Four extra bytes after the end of the compressed stream.
    bytes.insert (bytes.end(), { 0xde, 0xad, 0xbe, 0xef });
    EXPECT_TRUE (sameTree (readBytesAsFile (bytes), sampleTree()));
}

TEST_F (GzipHandlerTest, EveryTruncationReadsInvalid)
{
    const auto bytes = compress (contentOf (sampleTree()));

    // Every prefix shorter than the full file, from zero bytes up to one byte short, must read
    // invalid.
    for (size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE (readBytesAsFile (Bytes (bytes.begin(), bytes.begin() + (long) length)).isValid())
            << "cut at " << length << " of " << bytes.size();
}

TEST_F (GzipHandlerTest, EverySingleBitFlipReadsInvalidOrUnchanged)
{
    // The zlib checksum catches changed content; a flip in unused padding bits changes nothing.
    const auto tree = sampleTree();
    const auto bytes = compress (contentOf (tree));
    int unchanged = 0;

    for (size_t i = 0; i < bytes.size(); ++i)
    {
        for (int bit = 0; bit < 8; ++bit)
        {
            auto damaged = bytes;
            // Flips exactly one bit in a fresh copy of the file.
            damaged[i] ^= (juce::uint8) (1 << bit);
            const auto back = readBytesAsFile (damaged);

            // A read that succeeds must give the original tree; a different tree would mean damage
            // went unnoticed.
            if (back.isValid())
            {
                ++unchanged;
                EXPECT_TRUE (sameTree (back, tree)) << "byte " << i << " bit " << bit;
            }
        }
    }

    // Fewer than 8 flips, less than one byte's worth of bits, may be harmless; more would mean the
    // damage checks are too loose.
    EXPECT_LT (unchanged, 8);
}

//==============================================================================
// The content itself, below the checksum: a writer that stored nonsense with a correct checksum.

TEST (GzipHandlerContent, EveryTruncatedContentIsInvalid)
{
    const auto content = contentOf (sampleTree());
    // The complete content read directly, without compression, gives the original tree.
    ASSERT_TRUE (sameTree (VK_GzipHandler::readValueTreeFromData (content.data(), content.size()), sampleTree()));

    for (size_t length = 0; length < content.size(); ++length)
        EXPECT_FALSE (VK_GzipHandler::readValueTreeFromData (content.data(), length).isValid()) << "cut at " << length;

    // Unlike bytes after a compressed stream, a byte after the tree's content makes the content
    // invalid.
    auto longer = content;
    longer.push_back (0);
    EXPECT_FALSE (VK_GzipHandler::readValueTreeFromData (longer.data(), longer.size()).isValid());
}

TEST (GzipHandlerContent, MutatedContentNeverCrashesAndAgreesWithTheFrameworkWhenAccepted)
{
    const auto content = contentOf (sampleTree());
    // A fixed seed makes every run try the same 4000 mutations, so a failure can be repeated.
    std::mt19937 rng (1234);
    int accepted = 0;

    for (int round = 0; round < 4000; ++round)
    {
        auto damaged = content;
        // Each round makes between 1 and 4 changes.
        const int flips = 1 + (int) (rng() % 4);

        for (int k = 0; k < flips; ++k)
        {
            const auto at = rng() % damaged.size();

            // Each change flips one bit, sets a random byte, or cuts the content at that position.
            switch (rng() % 3)
            {
                case 0:  damaged[at] ^= (juce::uint8) (1u << (rng() % 8)); break;
                case 1:  damaged[at] = (juce::uint8) rng(); break;
                default: damaged.resize (at); break;
            }

            // After a cut to zero bytes, the next rng() % damaged.size() would divide by zero, so
            // the round stops there.
            if (damaged.empty())
                break;
        }

        const auto ours = VK_GzipHandler::readValueTreeFromData (damaged.data(), damaged.size());

        if (ours.isValid())
        {
            // Well-formed content: the framework's own reader must see the same tree.
            ++accepted;
            // Content the handler accepts must decode to the same tree in the framework's own
            // reader.
            EXPECT_TRUE (sameTree (juce::ValueTree::readFromData (damaged.data(), damaged.size()), ours)) << "round " << round;
        }
    }

    // At least one round must be accepted, or the comparison with the framework never ran.
    EXPECT_GT (accepted, 0);
}

struct MalformedCase
{
    const char* what;
    Bytes content;
};

TEST (GzipHandlerContent, MalformedContentIsInvalid)
{
    // Each case breaks one rule of the binary form and the rest is kept plausible, so the named
    // defect is what makes the read fail.
    const std::vector<MalformedCase> cases {
        { "empty type name", ContentWriter().leaf ("").bytes() },
        { "type without terminator", ContentWriter().raw ({ 'a', 'b' }).bytes() },
        { "type not UTF-8", ContentWriter().raw ({ 0xc3, 0x28, 0 }).cint (0).cint (0).bytes() },
        { "size byte above 4", ContentWriter().name ("a").raw ({ 5, 1, 0, 0, 0, 0 }).cint (0).bytes() },
        { "negative property count", ContentWriter().name ("a").cint (-1).cint (0).bytes() },
        { "property count past the data", ContentWriter().name ("a").cint (0x7fffffff).bytes() },
        { "empty property name", ContentWriter().name ("a").cint (1).name ("").cint (0).cint (0).bytes() },
        { "property name not UTF-8", ContentWriter().name ("a").cint (1).raw ({ 0xff, 0 }).cint (0).cint (0).bytes() },
        { "negative value length", ContentWriter().name ("a").cint (1).name ("p").cint (-5).cint (0).bytes() },
        { "value length past the data", ContentWriter().name ("a").cint (1).name ("p").cint (1000).raw ({ 1 }).bytes() },
        { "int of 3 bytes", ContentWriter().name ("a").cint (1).name ("p").cint (4).raw ({ 1, 1, 2, 3 }).cint (0).bytes() },
        { "double of 4 bytes", ContentWriter().name ("a").cint (1).name ("p").cint (5).raw ({ 4, 0, 0, 0, 0 }).cint (0).bytes() },
        { "bool with data", ContentWriter().name ("a").cint (1).name ("p").cint (2).raw ({ 2, 0 }).cint (0).bytes() },
        { "string without terminator", ContentWriter().name ("a").cint (1).name ("p").cint (3).raw ({ 5, 'h', 'i' }).cint (0).bytes() },
        { "string not UTF-8", ContentWriter().name ("a").cint (1).name ("p").cint (3).raw ({ 5, 0xe2, 0 }).cint (0).bytes() },
        { "array count past its bytes", ContentWriter().name ("a").cint (1).name ("p").cint (6).raw ({ 7, 4, 0xff, 0xff, 0xff, 0x7f }).cint (0).bytes() },
        { "array element past its bytes", ContentWriter().name ("a").cint (1).name ("p").cint (5).raw ({ 7, 1, 1, 1, 5 }).raw ({ 1, 0, 0, 0, 0 }).cint (0).bytes() },
        { "array with bytes left over", ContentWriter().name ("a").cint (1).name ("p").cint (5).raw ({ 7, 1, 1, 0, 0 }).cint (0).bytes() },
        { "negative child count", ContentWriter().name ("a").cint (0).cint (-1).bytes() },
        { "child count past the data", ContentWriter().name ("a").cint (0).cint (0x7fffffff).leaf ("b").bytes() },
        { "child with empty type", ContentWriter().name ("a").cint (0).cint (1).leaf ("").bytes() },
        { "child missing", ContentWriter().name ("a").cint (0).cint (2).leaf ("b").bytes() },
    };

    // Each case must read invalid; the case's name is printed when one does not.
    for (const auto& c : cases)
        EXPECT_FALSE (VK_GzipHandler::readValueTreeFromData (c.content.data(), c.content.size()).isValid()) << c.what;

    // Controls written the same way do decode.
    const auto good = ContentWriter().name ("a").cint (1).name ("p").cint (5).raw ({ 1, 42, 0, 0, 0 })
                          .cint (1).leaf ("b").bytes();
    // The control has an int property p (marker 1, then four little-endian bytes for 42) and one
    // leaf child "b".
    const auto tree = VK_GzipHandler::readValueTreeFromData (good.data(), good.size());
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ ((int) tree["p"], 42);
    EXPECT_EQ (tree.getChild (0).getType().toString(), "b");

    // Property u carries marker 9 with no data, which the test expects to read as void; x carries
    // marker 77, which no type uses, and must still be kept and not fail the read.
    const auto undefinedAndUnknown = ContentWriter().name ("a").cint (2).name ("u").cint (1).raw ({ 9 })
                                         .name ("x").cint (3).raw ({ 77, 1, 2 }).cint (0).bytes();
    const auto tolerant = VK_GzipHandler::readValueTreeFromData (undefinedAndUnknown.data(), undefinedAndUnknown.size());
    ASSERT_TRUE (tolerant.isValid());
    EXPECT_TRUE (tolerant["u"].isVoid());
    EXPECT_TRUE (tolerant.hasProperty ("x"));
}

//==============================================================================
// Hostile nesting and sizes.

Bytes deeplyNested (int levels)
{
    // levels - 1 nodes that each hold one child, then a leaf, so the depth is levels; for 3 this
    // is a 0 1, a 0 1, then a 0 0.
    ContentWriter w;
    for (int i = 1; i < levels; ++i)
        w.name ("a").cint (0).cint (1);
    w.leaf ("a");
    return w.bytes();
}

Bytes widelyNested (int children)
{
    // One root with children leaves, so there are children + 1 nodes in all.
    ContentWriter w;
    w.name ("r").cint (0).cint (children);
    for (int i = 0; i < children; ++i)
        w.leaf ("a");
    return w.bytes();
}

int compressedIntSize (int v)
{
    // The size of a compressed int: a size byte plus the value bytes, so 2 gives 2 bytes and 300
    // gives 3.
    juce::MemoryOutputStream m;
    m.writeCompressedInt (v);
    return (int) m.getDataSize();
}

/** A tree "a" whose one property holds arrays nested the given number of levels, the innermost empty. */
Bytes nestedArrays (int levels)
{
    // Each array is {length, marker 7, count, elements}; the lengths are worked out from the inside.
    std::vector<int> lengths ((size_t) levels);
    lengths[0] = 2; // marker and a count of 0
    // The innermost value's full size: its length prefix of 2 (2 bytes) plus its 2 bytes, which
    // makes 4.
    int valueSize = compressedIntSize (2) + 2;

    for (size_t i = 1; i < lengths.size(); ++i)
    {
        // An outer array is a marker, a count of 1 and the inner value; for the first level, 1 + 2
        // + 4 = 7.
        lengths[i] = 1 + compressedIntSize (1) + valueSize;
        // The value's full size adds its own length prefix, so 7 becomes 2 + 7 = 9 for the next
        // level out.
        valueSize = compressedIntSize (lengths[i]) + lengths[i];
    }

    ContentWriter w;
    w.name ("a").cint (1).name ("p");

    // Counts down from levels - 1 to 1, so the outermost array is written first.
    for (size_t i = lengths.size(); --i > 0;)
        w.cint (lengths[i]).raw ({ 7 }).cint (1);

    w.cint (2).raw ({ 7 }).cint (0);
    // Child count 0 of tree "a", after its single property.
    w.cint (0);
    return w.bytes();
}

TEST_F (GzipHandlerTest, SmallFilesThatExpandToMillionsOfNodesAreRefusedQuickly)
{
    // A million levels and three million children shrink to very little because the bytes repeat.
    const auto deep = compress (deeplyNested (1000000));
    const auto wide = compress (widelyNested (3000000));
    EXPECT_LT (deep.size(), 16u * 1024);
    EXPECT_LT (wide.size(), 16u * 1024);

    // Both must be refused, though each file is small, because unpacked they break the default
    // depth or node limits.
    EXPECT_FALSE (readBytesAsFile (deep).isValid());
    EXPECT_FALSE (readBytesAsFile (wide).isValid());
}

TEST_F (GzipHandlerTest, NestingAndNodeLimitsHoldExactly)
{
    // Small limits make the exact boundaries cheap to test.
    VK_GzipHandler::Limits limits;
    limits.maxDepth = 8;
    limits.maxNodes = 100;

    // Depth 8 equals maxDepth and reads; depth 9 is one beyond and fails.
    EXPECT_TRUE (readBytesAsFile (compress (deeplyNested (8)), limits).isValid());
    EXPECT_FALSE (readBytesAsFile (compress (deeplyNested (9)), limits).isValid());

    // 99 children plus the root make 100 nodes, the limit, and read; 100 children make 101 and
    // fail.
    EXPECT_TRUE (readBytesAsFile (compress (widelyNested (99)), limits).isValid());
    EXPECT_FALSE (readBytesAsFile (compress (widelyNested (100)), limits).isValid());

    // Arrays inside a value count as nesting of their own.
    EXPECT_TRUE (readBytesAsFile (compress (nestedArrays (8)), limits).isValid());
    EXPECT_FALSE (readBytesAsFile (compress (nestedArrays (9)), limits).isValid());
    // With default limits, 200000 nested arrays must be refused too.
    EXPECT_FALSE (readBytesAsFile (compress (nestedArrays (200000))).isValid());

    // The default limits keep real trees: a library of 20000 patches with a dozen properties each.
    juce::ValueTree library ("MD_LIB");
    // 20000 patches plus the root make 20001 nodes at depth 2, which the default limits must
    // accept.
    for (int i = 0; i < 20000; ++i)
    {
        juce::ValueTree patch ("Patch");
        for (int p = 0; p < 12; ++p)
            patch.setProperty ("field" + juce::String (p), "value of patch " + juce::String (i), nullptr);
        library.appendChild (patch, nullptr);
    }
    ASSERT_TRUE (VK_GzipHandler::writeValueTreeToFile (library, file()));
    EXPECT_TRUE (sameTree (VK_GzipHandler::getValueTreeFromFile (file()), library));
}

TEST_F (GzipHandlerTest, TreesThatCouldNotBeReadBackAreNotWritten)
{
    ASSERT_TRUE (VK_GzipHandler::writeValueTreeToFile (sampleTree(), file()));

    juce::ValueTree deep ("level");
    auto inner = deep;
    // Adds maxDepth children below the root, so the tree is maxDepth + 1 deep, one level more than
    // a read accepts.
    for (int i = 1; i < VK_GzipHandler::Limits().maxDepth + 1; ++i)
    {
        juce::ValueTree child ("level");
        inner.appendChild (child, nullptr);
        inner = child;
    }

    // The write is refused, and the earlier sampleTree file stays whole, as the next line checks.
    EXPECT_FALSE (VK_GzipHandler::writeValueTreeToFile (deep, file()));
    EXPECT_TRUE (sameTree (VK_GzipHandler::getValueTreeFromFile (file()), sampleTree()));

    // Removing the grandchildren leaves a root with one child, depth 2, which can be written.
    deep.getChild (0).removeAllChildren (nullptr);
    EXPECT_TRUE (VK_GzipHandler::writeValueTreeToFile (deep, file()));
    EXPECT_TRUE (sameTree (VK_GzipHandler::getValueTreeFromFile (file()), deep));
}

TEST_F (GzipHandlerTest, DecompressionBombAndOversizedFilesAreRefused)
{
    // A tree with a 100 MB binary property: about 100 KB compressed, beyond the content limit.
    juce::MemoryOutputStream bombFile;
    {
        juce::GZIPCompressorOutputStream zip (bombFile, 9);
        ContentWriter head;
        // The property's declared length is the binary marker (8) plus 100 MiB of data, so the
        // length prefix fits the zeros that follow.
        head.name ("bomb").cint (1).name ("data").cint (1 + 100 * 1024 * 1024).raw ({ 8 });
        zip << head.out.getMemoryBlock();
        // 100 blocks of 1 MiB of zeros, which compress to very little.
        const std::vector<char> zeros (1024 * 1024, 0);
        for (int i = 0; i < 100; ++i)
            zip.write (zeros.data(), zeros.size());
        // The child count of 0 that closes tree "bomb".
        zip.writeCompressedInt (0);
    }
    const auto bomb = toBytes (bombFile.getMemoryBlock());
    EXPECT_LT (bomb.size(), 200u * 1024);
    EXPECT_FALSE (readBytesAsFile (bomb).isValid());

    // Exactly at the limits the file still reads; one byte beyond, it does not.
    const auto content = contentOf (sampleTree());
    const auto bytes = compress (content);
    VK_GzipHandler::Limits limits;
    // Both limits are set to the exact sizes of this content and this file.
    limits.maxContentBytes = (juce::int64) content.size();
    limits.maxFileBytes = (juce::int64) bytes.size();
    EXPECT_TRUE (readBytesAsFile (bytes, limits).isValid());

    // One content byte under the unpacked size makes the read fail.
    limits.maxContentBytes = (juce::int64) content.size() - 1;
    EXPECT_FALSE (readBytesAsFile (bytes, limits).isValid());

    limits.maxContentBytes = (juce::int64) content.size();
    // With the content limit back at its exact size, one byte under the file size makes the read
    // fail.
    limits.maxFileBytes = (juce::int64) bytes.size() - 1;
    EXPECT_FALSE (readBytesAsFile (bytes, limits).isValid());
}

TEST_F (GzipHandlerTest, ReadersNeverSeeAHalfWrittenFile)
{
    juce::ValueTree small ("small", { { "n", 1 } });
    auto large = sampleTree();
    for (int i = 0; i < 2000; ++i)
        large.appendChild (juce::ValueTree ("filler", { { "i", i }, { "s", juce::String (i * 7919) } }), nullptr);

    ASSERT_TRUE (VK_GzipHandler::writeValueTreeToFile (small, file()));

    // The reader thread and the writer loop share these flags and counters, so they are atomic.
    std::atomic<bool> done { false };
    std::atomic<int> bad { 0 }, reads { 0 };

    std::thread reader ([&] {
        while (! done.load())
        {
            const auto t = VK_GzipHandler::getValueTreeFromFile (file());
            ++reads;
            // Every read must give a whole tree: small with no children, or the large one with
            // 2003 children (sampleTree's 3 plus 2000 fillers). A failed read counts as bad too.
            if (! (t.hasType ("small") && t.getNumChildren() == 0) && ! (t.hasType ("props") && t.getNumChildren() == 2003))
                ++bad;
        }
    });

    // 150 writes alternate large and small trees; the last, at i = 149, writes small.
    for (int i = 0; i < 150; ++i)
        EXPECT_TRUE (VK_GzipHandler::writeValueTreeToFile (i % 2 == 0 ? large : small, file()));

    done = true;
    reader.join();

    EXPECT_EQ (bad.load(), 0) << "of " << reads.load() << " reads";
    // After all the writes only the one file is in the folder, with no temporaries left behind.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1);
}
} // namespace

TEST_F (GzipHandlerTest, TheRootAloneIsReadWithoutItsChildren)
{
    // Three million children, more than the node limit allows: the root still reads, with its count.
    auto content = ContentWriter().name ("r").cint (1).name ("p").cint (5).raw ({ 1, 42, 0, 0, 0 }).cint (3000000).bytes();
    // Each child is a leaf "a": the name, its terminator, and property and child counts of 0.
    for (int i = 0; i < 3000000; ++i)
        for (int b : { (int) 'a', 0, 0, 0 }) // a leaf "a"
            content.push_back ((juce::uint8) b);

    const auto f = file ("wide.vantik");
    writeFile (f, compress (content));
    juce::MemoryBlock read;
    // The content still unpacks within the default limits; only building the full tree is refused.
    ASSERT_TRUE (VK_GzipHandler::readContentFromFile (f, {}, read));
    // Three million children break the node limit, so the full read fails.
    EXPECT_FALSE (VK_GzipHandler::readValueTreeFromData (read.getData(), read.getSize()).isValid());

    juce::int64 children = -1;
    // Only the root's type and properties are decoded, and the announced child count is handed
    // back through children.
    const auto root = VK_GzipHandler::readRootFromData (read.getData(), read.getSize(), {}, children);
    ASSERT_TRUE (root.isValid());
    EXPECT_EQ (root.getType().toString(), "r");
    EXPECT_EQ ((int) root["p"], 42);
    // The root comes back without children; only their count is reported.
    EXPECT_EQ (root.getNumChildren(), 0);
    EXPECT_EQ (children, 3000000);

    // A root that is not well formed, or announces more children than its bytes could hold, reads invalid.
    for (const auto& bad : { ContentWriter().name ("").cint (0).cint (0).bytes(), ContentWriter().name ("r").cint (1).bytes(),
                             ContentWriter().name ("r").cint (0).cint (100).leaf ("a").bytes() })
    {
        // The cases are an empty type name, a property count with no property after it, and 100
        // children announced where the bytes hold one.
        EXPECT_FALSE (VK_GzipHandler::readRootFromData (bad.data(), bad.size(), {}, children).isValid());
        // On failure the child count is set to 0 and not left at the previous value.
        EXPECT_EQ (children, 0);
    }

    // A damaged or missing file yields no content.
    writeFile (f, { 0x78, 0x9c, 1, 2, 3 });
    // The file starts like a zlib stream but continues with bytes that are not a valid one.
    EXPECT_FALSE (VK_GzipHandler::readContentFromFile (f, {}, read));
    // A failed read leaves the output block empty.
    EXPECT_EQ (read.getSize(), 0u);
    EXPECT_FALSE (VK_GzipHandler::readContentFromFile (file ("missing"), {}, read));
}
