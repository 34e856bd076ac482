/*
 * Google Test checks for the CPT archive reader. The XTEA tests compare single-pair encipher and
 * decipher with fixed vectors, and check that whole-block calls read each 8-byte group as two
 * big-endian words. The archive tests build bytes with krv::cpt::buildArchive, plain or
 * enciphered, write them to a TempArchiveFile, open them through CPTFile by path, and read entries
 * or streams back. The damage tests patch fields found through the builder's field list, cut files
 * short or flip bits, and only the reader's own Exception may escape. The extraction tests check
 * folder modes, that an extracted file is not written again, and that a linked folder is refused.
 */
#include "VK_Shared_Lib/CPT/vklCPTFile.h"
#include "VK_Shared_Lib/CPT/vklCPTFormat.h"
#include "VK_Shared_Lib/CPT/vklException.h"
#include "support/CPTTestArchives.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using vantik::vkl::CPTFile;
using vantik::vkl::Exception;
namespace fmt = vantik::vkl::cpt;

// Parses a hex word with strtoul in base 16, so "dee9d4d8" and other values above 0x7fffffff still
// fit the 32-bit result.
std::uint32_t fromHex32 (const char* hex) { return std::uint32_t (std::strtoul (hex, nullptr, 16)); }

TEST (XteaCipher, MatchesPublishedVectors)
{
    // Each case holds a key of four words, a plain pair and the cipher pair that encipher must
    // produce from it.
    struct Case { const char* key[4]; const char* plain[2]; const char* cipher[2]; };
    const Case cases[] {
        { { "00010203", "04050607", "08090a0b", "0c0d0e0f" }, { "41424344", "45464748" }, { "497df3d0", "72612cb5" } },
        { { "00000000", "00000000", "00000000", "00000000" }, { "00000000", "00000000" }, { "dee9d4d8", "f7131ed9" } },
    };

    for (auto& c : cases)
    {
        const std::uint32_t key[4] { fromHex32 (c.key[0]), fromHex32 (c.key[1]), fromHex32 (c.key[2]), fromHex32 (c.key[3]) };
        std::uint32_t v[2] { fromHex32 (c.plain[0]), fromHex32 (c.plain[1]) };
        // Enciphering in place and then deciphering with the same key must give back the plain
        // pair, so both directions are checked on one buffer.
        fmt::xteaEncipher (v, key);
        EXPECT_EQ (v[0], fromHex32 (c.cipher[0])) << c.cipher[0];
        EXPECT_EQ (v[1], fromHex32 (c.cipher[1])) << c.cipher[1];
        fmt::xteaDecipher (v, key);
        EXPECT_EQ (v[0], fromHex32 (c.plain[0]));
        EXPECT_EQ (v[1], fromHex32 (c.plain[1]));
    }
}

TEST (XteaCipher, BlockGroupsAreBigEndianWords)
{
    // The first 8-byte group of a block is the vector's plain text with its words big-endian.
    const std::uint32_t key[4] { 0x00010203, 0x04050607, 0x08090a0b, 0x0c0d0e0f };
    // Only the first 8 bytes are set; the rest of the block stays zero and is enciphered too, but
    // only the first group is compared.
    std::vector<std::uint8_t> block (fmt::blockSize, 0);
    const std::uint8_t plain[8] { 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48 };
    std::copy (plain, plain + 8, block.begin());
    fmt::encipherBlock (block.data(), block.size(), key);
    // The first case's cipher words laid out big-endian, so a little-endian reading of the group
    // would fail here.
    const std::uint8_t expected[8] { 0x49, 0x7d, 0xf3, 0xd0, 0x72, 0x61, 0x2c, 0xb5 };
    EXPECT_TRUE (std::equal (expected, expected + 8, block.begin()));
    fmt::decipherBlock (block.data(), block.size(), key);
    EXPECT_TRUE (std::equal (plain, plain + 8, block.begin()));
}

TEST (XteaCipher, DecipheringABlockIsDecipheringEachGroup)
{
    // Whole blocks, a run of groups that does not fill the last batch, and a tail shorter than a group.
    const std::uint32_t key[4] { 0xdeadbeef, 0x01234567, 0x89abcdef, 0x0badf00d };
    // Sizes traced: blockSize whole, 520 bytes as 65 whole groups, 29 bytes as 3 groups plus a
    // 5-byte tail, and 7 bytes with no whole group at all.
    for (std::size_t size : { fmt::blockSize, std::size_t (8 * 64 + 8), std::size_t (8 * 3 + 5), std::size_t (7) })
    {
        std::vector<std::uint8_t> block (size);
        // A fill that varies from byte to byte (i*131+17 modulo 256), so a group deciphered at the
        // wrong offset gives different bytes.
        for (std::size_t i = 0; i < size; ++i)
            block[i] = std::uint8_t (i * 131 + 17);

        auto expected = block;
        // Builds the expected result one group at a time; the loop stops before a partial group,
        // so for 29 bytes the bytes at 24 to 28 keep their values and decipherBlock must leave its
        // tail untouched too.
        for (std::size_t at = 0; at + 8 <= size; at += 8)
        {
            // Reads four bytes from position i as one big-endian word, the first byte in the top 8
            // bits.
            auto word = [&] (std::size_t i) { return std::uint32_t (expected[i]) << 24 | std::uint32_t (expected[i + 1]) << 16 | std::uint32_t (expected[i + 2]) << 8 | expected[i + 3]; };
            std::uint32_t v[2] { word (at), word (at + 4) };
            fmt::xteaDecipher (v, key);
            for (int k = 0; k < 4; ++k)
            {
                // Writes the deciphered words back big-endian, the reverse of the reading lambda.
                expected[at + std::size_t (k)] = std::uint8_t (v[0] >> (24 - 8 * k));
                expected[at + 4 + std::size_t (k)] = std::uint8_t (v[1] >> (24 - 8 * k));
            }
        }

        fmt::decipherBlock (block.data(), block.size(), key);
        EXPECT_EQ (block, expected) << size << " bytes";
    }
}

krv::cpt::Options optionsFor (bool enciphered)
{
    krv::cpt::Options o;
    o.encipher = enciphered;
    return o;
}

// Both a missing entry and an empty one give an empty vector, so the comparisons below cannot tell
// those two apart.
std::vector<std::uint8_t> readAll (CPTFile& archive, const juce::String& path)
{
    auto data = archive.readEntry (path);
    if (data == nullptr)
        return {};
    auto* p = static_cast<const std::uint8_t*> (data->getData());
    return { p, p + data->getSize() };
}

// The bool parameter chooses whether the built archive is enciphered.
class CPTRoundTrip : public ::testing::TestWithParam<bool>
{
};

TEST_P (CPTRoundTrip, EntriesFoldersAndDataComeBack)
{
    // Three full blocks plus 123 bytes, so the entry ends partway through its fourth block.
    std::vector<std::uint8_t> big (3 * fmt::blockSize + 123);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = std::uint8_t (i * 7 + (i >> 9));

    auto files = krvtest::smallArchiveFiles();
    files.push_back ({ "Waveforms/big.bin", big });

    krvtest::TempArchiveFile temp;
    const auto archiveFile = temp.write (krv::cpt::buildArchive (files, optionsFor (GetParam())).bytes);
    CPTFile archive (archiveFile.getFullPathName());

    EXPECT_EQ (archive.isArchiveEnciphered(), GetParam());
    EXPECT_EQ (archive.getVersion(), 5.0f);
    EXPECT_TRUE (archive.IsPathFolder ("Backgrounds"));
    EXPECT_TRUE (archive.IsPathFolder ("Backgrounds/Light"));
    EXPECT_FALSE (archive.IsPathFolder ("KR2_Test.png"));
    EXPECT_TRUE (archive.PathExists ("KR2_Test.png"));
    // Path lookup is case-sensitive: the same name in lower case must not be found.
    EXPECT_FALSE (archive.PathExists ("kr2_test.png"));

    for (auto& f : files)
        EXPECT_EQ (readAll (archive, f.path), f.data) << f.path;

    // Every file entry must start on a block boundary, and the file length must be a whole number
    // of blocks.
    for (auto& e : archive.getEntries())
        if (! e.isFolder)
            EXPECT_EQ (e.offset % fmt::blockSize, 0u) << e.path;
    EXPECT_EQ (archiveFile.getSize() % juce::int64 (fmt::blockSize), 0);

    std::vector<juce::String> children;
    archive.GetPathChildren ("Backgrounds", children);
    // Only the direct child folder comes back, as a full path; the image inside Backgrounds/Light
    // is not listed.
    EXPECT_EQ (children, std::vector<juce::String> { "Backgrounds/Light" });

    // Reads in odd pieces cross the entry's block boundaries.
    std::unique_ptr<vantik::vkl::CPTFileInput> in (archive.CreateInputStreamForPath ("Waveforms/big.bin"));
    ASSERT_NE (in, nullptr);
    std::vector<std::uint8_t> pieces;
    unsigned char buffer[1000];
    // Reads of 999 bytes never line up with block boundaries; the loop ends when Read returns 0.
    while (auto n = in->Read (buffer, 999))
        pieces.insert (pieces.end(), buffer, buffer + n);
    EXPECT_EQ (pieces, big);
    EXPECT_TRUE (in->Eof());
    // After the end, Eof holds and further reads return nothing.
    EXPECT_EQ (in->Read (buffer, 10), 0u);
}

INSTANTIATE_TEST_SUITE_P (PlainAndEnciphered, CPTRoundTrip, ::testing::Bool());

// Covers 61 INFO lengths in each mode, 122 archives, and every entry must still read back intact.
TEST (CPTFile, HeaderFieldsAcrossTheFirstBlockBoundary)
{
    // INFO lengths that put every header and index field in turn across the boundary at 8192.
    for (bool enciphered : { false, true })
        for (std::size_t infoLength = 4040; infoLength <= 4100; ++infoLength)
        {
            auto options = optionsFor (enciphered);
            options.info.assign (infoLength, 'i');
            krvtest::TempArchiveFile temp;
            const auto files = krvtest::smallArchiveFiles();
            const auto f = temp.write (krv::cpt::buildArchive (files, options).bytes);
            CPTFile archive (f.getFullPathName());
            EXPECT_EQ (archive.getInfoLength(), infoLength);
            for (auto& file : files)
                EXPECT_EQ (readAll (archive, file.path), file.data) << infoLength << " " << file.path;
        }
}

TEST (CPTFile, Latin1NamesAreReadAsLatin1)
{
    krvtest::TempArchiveFile temp;
    const auto f = temp.write (krv::cpt::buildArchive ({ { "caf\xe9.png", krvtest::bytesOf ("x") } }, optionsFor (true)).bytes);
    CPTFile archive (f.getFullPathName());
    EXPECT_TRUE (archive.PathExists (juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9.png"))));
}

TEST (CPTFile, PathQueriesOnFilesAndUnknownPathsAnswerNothing)
{
    krvtest::TempArchiveFile temp;
    const auto f = temp.write (krv::cpt::buildArchive (krvtest::smallArchiveFiles(), optionsFor (true)).bytes);
    CPTFile archive (f.getFullPathName());

    std::vector<juce::String> children;
    // The vector is not cleared between the two calls, so one empty check covers both a file path
    // and an unknown path.
    archive.GetPathChildren ("KR2_Test.png", children);
    archive.GetPathChildren ("Nowhere", children);
    EXPECT_TRUE (children.empty());
    EXPECT_EQ (archive.CreateInputStreamForPath ("Nowhere"), nullptr);
    EXPECT_EQ (archive.readEntry ("Nowhere"), nullptr);
    EXPECT_EQ (archive.GetJuceFileForPath ("Nowhere"), juce::File());
}

TEST (CPTFileInput, LinesSeeksAndFixedSizeReads)
{
    krvtest::TempArchiveFile temp;
    const auto f = temp.write (krv::cpt::buildArchive (krvtest::smallArchiveFiles(), optionsFor (true)).bytes);
    CPTFile archive (f.getFullPathName());
    std::unique_ptr<vantik::vkl::CPTFileInput> in (archive.CreateInputStreamForPath ("notes.txt"));
    ASSERT_NE (in, nullptr);

    struct LineCase { unsigned int count; const char* expected; };
    // Traced on "first line\nsecond line\nno end": the count includes the terminating zero, so 4
    // gives "sec" and 1 gives only the terminator; the newline is kept, and once the data is used
    // up the result is "".
    const LineCase lines[] { { 100, "first line\n" }, { 4, "sec" }, { 1, "" }, { 100, "ond line\n" }, { 100, "no end" }, { 100, "" } };
    for (auto& c : lines)
    {
        unsigned char buffer[100];
        // 0xaa in every byte makes EXPECT_STREQ fail unless ReadLine writes its terminator.
        std::fill (std::begin (buffer), std::end (buffer), 0xaa);
        in->ReadLine (buffer, c.count);
        EXPECT_STREQ (reinterpret_cast<const char*> (buffer), c.expected);
    }

    // A count below 1 returns at once and leaves the buffer as it was.
    in->Seek (0, vantik::vkl::Input::START);
    unsigned char untouched = 0x5a;
    in->ReadLine (&untouched, 0);
    EXPECT_EQ (untouched, 0x5a);
    // A zero count also leaves the position where the seek put it.
    EXPECT_EQ (in->CurPos(), 0u);

    // "fi" read as a big-endian 16-bit value, then the next four bytes.
    EXPECT_EQ (in->ReadShort (vantik::vkl::LITTLE_ENDIAN_ORDER), std::int16_t (('f' << 8) | 'i'));
    EXPECT_EQ (in->ReadLong (vantik::vkl::LITTLE_ENDIAN_ORDER), std::int32_t (('r' << 24) | ('s' << 16) | ('t' << 8) | ' '));
    // Two bytes plus four bytes consume "first ", so the next byte is the one at position 6.
    EXPECT_EQ (in->ReadByte(), 'l');

    struct SeekCase { unsigned int n; vantik::vkl::Input::POS origin; unsigned int expected; };
    const auto size = in->GetSize();
    // START counts from 0, CURRENT adds to 3 to give 5, and END counts back from the size, giving
    // size - 4.
    const SeekCase seeks[] { { 3, vantik::vkl::Input::START, 3 }, { 2, vantik::vkl::Input::CURRENT, 5 }, { 4, vantik::vkl::Input::END, size - 4 } };
    for (auto& s : seeks)
    {
        in->Seek (s.n, s.origin);
        EXPECT_EQ (in->CurPos(), s.expected);
    }
    in->Seek (0, vantik::vkl::Input::END);
    EXPECT_TRUE (in->Eof());

    // A four-byte read at the end must throw rather than return a partial value.
    EXPECT_THROW (in->ReadFloat (vantik::vkl::BIG_ENDIAN_ORDER), Exception);
    in->Close();
    // Close resets the position to 0.
    EXPECT_EQ (in->CurPos(), 0u);
}

// Overwrites size bytes at the given offset with value, lowest byte first; bits beyond size bytes
// are dropped, so size 2 with 0x00012345 writes 0x45 0x23.
std::vector<std::uint8_t> withField (std::vector<std::uint8_t> bytes, std::size_t at, std::size_t size, std::uint32_t value)
{
    for (std::size_t i = 0; i < size; ++i)
        bytes[at + i] = std::uint8_t (value >> (8 * i));
    return bytes;
}

// Looks a field up by its description and throws when none matches, rather than returning a
// reference to nothing.
const krv::cpt::Field& fieldNamed (const krv::cpt::Archive& a, const std::string& what)
{
    for (auto& f : a.fields)
        if (f.what == what)
            return f;
    throw std::runtime_error ("no field " + what);
}

TEST (CPTFile, UnacceptableArchivesFailWithTheirMessage)
{
    const auto plain = krv::cpt::buildArchive (krvtest::smallArchiveFiles(), optionsFor (false));
    // Every case patches a copy of the same plain archive, so exactly one field differs from a
    // readable file.
    auto field = [&] (const char* what, std::uint32_t value)
    {
        auto& f = fieldNamed (plain, what);
        return withField (plain.bytes, f.offset, f.size, value);
    };

    struct Case { const char* name; std::vector<std::uint8_t> bytes; const char* message; int code; };
    // Each tag case flips the 0x20 bit of the stored tag, so the tag is wrong by one bit.
    const Case cases[] {
        { "magic", field ("magic", 0xF00B04FE), "Not a valid CPT2 file", Exception::notAcceptable },
        { "version 5.1", field ("version hundredths", 10), "Wrong Version of CPT File", Exception::notAcceptable },
        { "version 6.0", field ("version whole", 6), "Wrong Version of CPT File", Exception::notAcceptable },
        { "INFO tag", field ("INFO tag", 0x4f464e49 ^ 0x20), "Invalid CPT File", Exception::notAcceptable },
        { "IDX! tag", field ("IDX! tag", 0x21584449 ^ 0x20), "Invalid CPT File", Exception::notAcceptable },
        { "empty file", {}, "Not a valid CPT2 file", Exception::notAcceptable },
        { "block 0 only", std::vector<std::uint8_t> (plain.bytes.begin(), plain.bytes.begin() + 4096), "Not a valid CPT2 file", Exception::notAcceptable },
    };

    for (auto& c : cases)
    {
        krvtest::TempArchiveFile temp;
        const auto f = temp.write (c.bytes);
        try
        {
            CPTFile archive (f.getFullPathName());
            ADD_FAILURE() << c.name << " was accepted";
        }
        catch (const Exception& e)
        {
            EXPECT_EQ (e.message, c.message) << c.name;
            EXPECT_EQ (e.code, c.code) << c.name;
            // The exception must carry its origin: a source file name and a positive line.
            EXPECT_TRUE (e.sourceFile.endsWith ("vklCPTFile.cpp")) << c.name;
            EXPECT_GT (e.line, 0) << c.name;
        }
    }
}

TEST (CPTFile, MissingFilesAndFoldersCannotBeOpened)
{
    krvtest::TempArchiveFile temp;
    // Both a path that does not exist and a path that is a folder must fail with cannotOpen.
    for (auto path : { temp.folder.getChildFile ("absent.cpt5"), temp.folder })
    {
        try
        {
            CPTFile archive (path.getFullPathName());
            ADD_FAILURE() << path.getFullPathName();
        }
        catch (const Exception& e)
        {
            EXPECT_EQ (e.message, "Couldn't open file");
            EXPECT_EQ (e.code, Exception::cannotOpen);
        }
    }
}

TEST (CPTFile, PathsThatClimbOutOfTheArchiveAreRefused)
{
    // Each name either climbs out with ".." or starts at the root, and each one must make the
    // constructor throw.
    for (const char* name : { "../evil.png", "Waveforms/../../evil.png", "..", "/etc/evil.png" })
    {
        // The writer refuses a leading "/", so that one is patched into the written name.
        const std::string written = name[0] == '/' ? std::string ("x") + (name + 1) : name;
        auto archive = krv::cpt::buildArchive ({ { written, krvtest::bytesOf ("x") } }, optionsFor (false));
        if (name[0] == '/')
        {
            // The stored name's first byte is set to '/', so "xetc/evil.png" becomes
            // "/etc/evil.png" in the file without the writer ever seeing it.
            auto& f = fieldNamed (archive, written + " name");
            archive.bytes[f.offset] = '/';
        }
        krvtest::TempArchiveFile temp;
        const auto f = temp.write (archive.bytes);
        EXPECT_THROW (CPTFile (f.getFullPathName()), Exception) << name;
    }
}

/** Opens the archive and reads every entry; true when it opened. Never lets anything but the
    reader's own exception out. */
bool openAndReadEverything (const juce::File& f)
{
    try
    {
        CPTFile archive (f.getFullPathName());
        for (auto& e : archive.getEntries())
        {
            try
            {
                // A failure to read one entry is ignored, so the result reports only whether the
                // constructor accepted the file.
                archive.readEntry (e.path);
            }
            catch (const Exception&)
            {
            }
        }
        return true;
    }
    catch (const Exception&)
    {
        return false;
    }
}

TEST (CPTFileDamage, EveryTruncationIsRefused)
{
    for (bool enciphered : { false, true })
    {
        const auto bytes = krv::cpt::buildArchive (krvtest::smallArchiveFiles(), optionsFor (enciphered)).bytes;
        krvtest::TempArchiveFile temp;
        // Cuts inside every header and index field, and at every block boundary.
        std::vector<std::size_t> cuts { 0, 1, 5, 4095 };
        // The offsets come from the plain build's field list and are used for both modes.
        for (auto& field : krv::cpt::buildArchive (krvtest::smallArchiveFiles(), optionsFor (false)).fields)
            for (std::size_t n = field.offset; n < field.offset + field.size; ++n)
                cuts.push_back (n);
        for (std::size_t b = 4096; b < bytes.size(); b += 4096)
            for (std::size_t n : { b - 1, b, b + 1 })
                cuts.push_back (n);

        for (auto n : cuts)
        {
            // The length is capped at one byte less than the file, so every cut, including those
            // past the end, truly shortens it; since openAndReadEverything counts a file as opened
            // even when entry reads fail, the constructor itself must reject each cut.
            const auto f = temp.write ({ bytes.begin(), bytes.begin() + std::ptrdiff_t (std::min (n, bytes.size() - 1)) });
            EXPECT_FALSE (openAndReadEverything (f)) << "cut at " << n << (enciphered ? " enciphered" : " plain");
        }
    }
}

TEST (CPTFileDamage, HostileLengthsCountsAndOffsetsAreRefused)
{
    using Kind = krv::cpt::Field::Kind;
    for (bool enciphered : { false, true })
    {
        const auto plain = krv::cpt::buildArchive (krvtest::smallArchiveFiles(), optionsFor (false));
        const auto fileSize = std::uint32_t (plain.bytes.size());
        krvtest::TempArchiveFile temp;

        for (auto& field : plain.fields)
        {
            // Fields of 2 or 4 bytes are all patched; only these kinds get an expectation, and
            // every other field just must not crash or throw a foreign exception.
            const bool checked = field.kind == Kind::length || field.kind == Kind::count || field.kind == Kind::nameLength
                                 || field.kind == Kind::offset || field.kind == Kind::size;
            if (field.size != 4 && field.size != 2)
                continue;

            for (std::uint32_t value : { 0u, 1u, 4095u, 4096u, fileSize - 1, fileSize, fileSize + 1, 0x7fffffffu, 0xfffffff0u, 0xffffffffu })
            {
                auto bytes = withField (plain.bytes, field.offset, field.size, value);
                // The patch is made before enciphering, so the reader sees the hostile value once
                // it deciphers.
                if (enciphered)
                    krv::cpt::encipherArchive (bytes, 0x1234567);
                const auto f = temp.write (bytes);
                const bool opened = openAndReadEverything (f);
                // Only a 4-byte checked field whose value is beyond the file size must be refused;
                // the index length field is not held to this.
                if (checked && field.size == 4 && value > fileSize && field.what != "index length")
                    EXPECT_FALSE (opened) << field.what << " = " << value;
            }
        }
    }
}

TEST (CPTFileDamage, BitFlipsNeverCrash)
{
    for (bool enciphered : { false, true })
    {
        const auto archive = krv::cpt::buildArchive (krvtest::smallArchiveFiles(), optionsFor (enciphered));
        const auto indexEnd = archive.fields.back().offset + archive.fields.back().size;
        krvtest::TempArchiveFile temp;

        // Flips the first five bytes, every byte from 4096 to the end of the last listed field,
        // and every 97th byte after that, each in all 8 bits.
        std::vector<std::size_t> bytesToFlip { 0, 1, 2, 3, 4 };
        for (std::size_t i = 4096; i < indexEnd; ++i)
            bytesToFlip.push_back (i);
        for (std::size_t i = indexEnd; i < archive.bytes.size(); i += 97)
            bytesToFlip.push_back (i);

        int opened = 0;
        for (auto at : bytesToFlip)
            for (int bit = 0; bit < 8; ++bit)
            {
                auto bytes = archive.bytes;
                bytes[at] ^= std::uint8_t (1 << bit);
                opened += openAndReadEverything (temp.write (bytes)) ? 1 : 0;
            }
        // At least one flipped archive must still open, so the reader is not simply refusing
        // everything.
        EXPECT_GT (opened, 0); // flips in data and spare fields leave a readable archive
    }
}

TEST (CPTFileDamage, AnArchiveCutShortAfterOpeningReportsAShortRead)
{
    krvtest::TempArchiveFile temp;
    const auto bytes = krv::cpt::buildArchive (krvtest::smallArchiveFiles(), optionsFor (true)).bytes;
    const auto f = temp.write (bytes);
    CPTFile archive (f.getFullPathName());
    // Truncating to 8192 bytes after opening makes the later read run short, and that must throw,
    // not return short data.
    ASSERT_EQ (::truncate (f.getFullPathName().toRawUTF8(), 8192), 0);
    EXPECT_THROW (archive.readEntry ("notes.txt"), Exception);
}

TEST (CPTFileExtraction, ExtractsOnceIntoAPrivateFolder)
{
    krvtest::TempArchiveFile temp;
    const auto files = krvtest::smallArchiveFiles();
    const auto f = temp.write (krv::cpt::buildArchive (files, optionsFor (true)).bytes);
    CPTFile archive (f.getFullPathName());

    // With no extraction folder set, the lookup returns an empty File.
    EXPECT_EQ (archive.GetJuceFileForPath ("notes.txt"), juce::File()) << "no extraction folder set";

    const auto cache = temp.folder.getChildFile ("cache");
    cache.createDirectory();
    ::chmod (cache.getFullPathName().toRawUTF8(), 0755);
    archive.setExtractionFolder (cache);

    const auto extracted = archive.GetJuceFileForPath ("Backgrounds/Light/KR2_Background.png");
    ASSERT_TRUE (extracted.existsAsFile());
    EXPECT_TRUE (extracted.isAChildOf (cache));
    juce::MemoryBlock content;
    extracted.loadFileAsData (content);
    // files[1] is expected to be the data of the background entry being extracted.
    EXPECT_EQ (content, juce::MemoryBlock (files[1].data.data(), files[1].data.size()));

    // Both the cache folder and the subfolder named by the archive identity in hex must end up at
    // mode 0700; lstat checks the folder itself, not a link target.
    for (auto folder : { cache, cache.getChildFile (juce::String::toHexString (static_cast<juce::int64> (archive.getIdentity()))) })
    {
        struct stat info {};
        ASSERT_EQ (::lstat (folder.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 0777, 0700u) << folder.getFullPathName();
    }

    // An extracted file is never written again.
    extracted.replaceWithText ("changed");
    // The second lookup returns the same path and keeps the changed content.
    EXPECT_EQ (archive.GetJuceFileForPath ("Backgrounds/Light/KR2_Background.png"), extracted);
    EXPECT_EQ (extracted.loadFileAsString(), "changed");

    // Asking for a folder path gives an empty File instead of extracting anything.
    EXPECT_EQ (archive.GetJuceFileForPath ("Backgrounds"), juce::File()) << "folders are not extracted";
}

TEST (CPTFileExtraction, AFolderThatIsALinkIsNotUsed)
{
    krvtest::TempArchiveFile temp;
    const auto f = temp.write (krv::cpt::buildArchive (krvtest::smallArchiveFiles(), optionsFor (true)).bytes);
    CPTFile archive (f.getFullPathName());

    const auto elsewhere = temp.folder.getChildFile ("elsewhere");
    elsewhere.createDirectory();
    const auto link = temp.folder.getChildFile ("cache");
    // The cache path is a symbolic link to another folder, created with overwrite allowed.
    ASSERT_TRUE (elsewhere.createSymbolicLink (link, true));
    archive.setExtractionFolder (link);
    EXPECT_EQ (archive.GetJuceFileForPath ("notes.txt"), juce::File());
    // Nothing at all may be written through the link into its target.
    EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}
} // namespace
