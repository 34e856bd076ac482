/*
 * These tests run the image handler against the installed resource archive and against small
 * archives built inside each test. They check that every image name the editor's sources mention
 * or build by rule can be loaded and that film strips and backgrounds have the expected geometry.
 * They also check that decoded sizes fit a memory budget, that requests share one image, and that
 * images stay correct when read by several threads or after their handler is destroyed. The damage
 * tests write truncated, rewritten, bit-flipped or enciphered archives to a temporary file and
 * accept null images or a missing archive, never an exception. Tests that go through Paths::Images
 * install an archive for their scope with InstalledArchive.
 */
#include "ArtworkList.h"
#include "gui/ArchiveImageDecoder.h"
#include "gui/BuiltInResources.h"
#include "gui/ImageHandler.h"
#include "support/CPTTestArchives.h"
#include "support/InstalledArchive.h"
#include "VK_Shared_Lib/CPT/vklCPTFile.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <regex>
#include <set>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Path of the archive produced by the build, fixed at compile time through KRV_RESOURCE_ARCHIVE.
const juce::File builtArchive (KRV_RESOURCE_ARCHIVE);

/** Every image or SVG name written as a string literal in the editor's sources. */
std::set<juce::String> namesInEditorCode()
{
    std::set<juce::String> names;
    // Matches a double-quoted literal on one line ending in .png, .PNG or .svg; group 1 is the
    // name without its quotes.
    const std::regex literal (R"re("([^"\n]+\.(png|PNG|svg))")re");
    // The true argument makes the walk recursive, over .cpp and .h files only.
    for (auto* folder : { "gui", "modules/VK_Shared_Lib/gui" })
        for (auto& entry : juce::RangedDirectoryIterator (juce::File (KRV_SOURCE_DIR).getChildFile (folder), true, "*.cpp;*.h"))
        {
            const auto text = entry.getFile().loadFileAsString().toStdString();
            for (std::sregex_iterator it (text.begin(), text.end(), literal), end; it != end; ++it)
                names.insert (juce::String ((*it)[1].str()));
        }
    return names;
}

/** The names built by rule rather than written out: glow levels, waveform buttons, corners, skins. */
std::set<juce::String> namesBuiltByRule()
{
    std::set<juce::String> names;
    // Levels are zero-padded to two digits, so level 5 gives "...KR05.png"; with the waveform,
    // corner and skin names this yields 100 + 20 + 4 + 6 = 130 names.
    for (int level = 0; level < 100; ++level)
        names.insert ("XMod knob glow KR2/XMod knob glow KR" + juce::String (level).paddedLeft ('0', 2) + ".png");
    for (int n = 1; n <= 10; ++n)
    {
        names.insert ("Waveforms/Waveform-" + juce::String (n) + "-on.png");
        names.insert ("Waveforms/Waveform-" + juce::String (n) + "-off.png");
    }
    for (int corner = 1; corner <= 4; ++corner)
        names.insert ("XModCorners/xmod-focus-corner-" + juce::String (corner) + ".png");
    for (auto skin : { "Light", "Dark", "Black" })
    {
        names.insert (juce::String ("Backgrounds/") + skin + "/KR2_Background.png");
        names.insert (juce::String ("Backgrounds/") + skin + "/KR2_Main_Section.png");
    }
    return names;
}

/** The image as the decoder gives it from the archive entry's bytes, without the handler. */
juce::Image decodedDirectly (const juce::File& archiveFile, const juce::String& name)
{
    vantik::vkl::CPTFile archive (archiveFile.getFullPathName());
    const auto data = archive.readEntry (name);
    // Uses the handler's own pixel limit, so the direct decode refuses exactly what the handler
    // would; a missing entry gives a null image.
    return data != nullptr ? ArchiveImageDecoder::decode (data->getData(), data->getSize(), ImageHandler::maxPixels) : juce::Image();
}

/** True when both images have the same size, format and pixels, byte for byte. */
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (pa.getLinePointer (y), pb.getLinePointer (y), size_t (a.getWidth() * pa.pixelStride)) != 0)
            return false;
    return true;
}

bool isBuiltIn (const juce::String& name)
{
    // Exact, case-sensitive match against the built-in list.
    for (auto& art : krv::artwork::getBuiltInImages())
        if (art.name == name)
            return true;
    return false;
}

TEST (ImageHandler, EveryImageTheEditorUsesIsInTheInstalledArchive)
{
    ASSERT_TRUE (builtArchive.existsAsFile()) << builtArchive.getFullPathName();
    krvtest::InstalledArchive installed (builtArchive);
    ASSERT_TRUE (Paths::Images.hasArchive());

    auto names = namesInEditorCode();
    for (auto& n : namesBuiltByRule())
        names.insert (n);
    for (auto& art : krv::artwork::getArchiveImages())
        names.insert (art.name);

    for (auto& name : names)
    {
        // Built-in images come from the binary, not the archive, so they are checked there.
        if (isBuiltIn (name))
        {
            EXPECT_TRUE (BuiltInResources::getImage (name).isValid()) << name;
            continue;
        }
        if (name.endsWith (".svg"))
        {
            // SVGs are taken out as files; one that fails to parse gives a null drawable.
            const auto file = Paths::Images.getFile (name);
            EXPECT_NE (juce::Drawable::createFromSVGFile (file), nullptr) << name;
            continue;
        }
        EXPECT_TRUE (Paths::Images.getImage (name).isValid()) << name;
    }
}

TEST (ImageHandler, FilmStripsHaveTheirFrameCounts)
{
    krvtest::InstalledArchive installed (builtArchive);

    // Vertical strips: frames stacked top to bottom.
    struct Strip { const char* name; int frames; bool squareFrames; };
    const Strip strips[] {
        { "KR2_Knob.png", 127, true }, { "KR2_KnobShadow.png", 127, true },
        { "KR2_TuningKnob.png", 400, true }, { "KR2_TuningKnobShadow.png", 400, true },
        { "KR2_Fader.png", 127, false }, { "KR2_BendWheel.png", 127, false },
        { "KR2_PointedKnob.png", 6, true }, { "KR2_OverloadLight.png", 70, false },
    };
    for (auto& s : strips)
    {
        const auto image = Paths::Images.getImage (s.name);
        ASSERT_TRUE (image.isValid()) << s.name;
        // The height must divide into whole frames; for square frames each frame is as tall as the
        // strip is wide, so 127 frames of 64 pixels make a strip 8128 high.
        EXPECT_EQ (image.getHeight() % s.frames, 0) << s.name;
        if (s.squareFrames)
        {
            EXPECT_EQ (image.getHeight() / s.frames, image.getWidth()) << s.name;
        }
    }

    // A shadow strip is cut with its knob strip's frame size.
    EXPECT_EQ (Paths::Images.getImage ("KR2_KnobShadow.png").getBounds(), Paths::Images.getImage ("KR2_Knob.png").getBounds());
    EXPECT_EQ (Paths::Images.getImage ("KR2_TuningKnobShadow.png").getBounds(), Paths::Images.getImage ("KR2_TuningKnob.png").getBounds());

    // Two-frame switches: off on the left, on on the right, halves of equal width.
    for (auto name : { "KR2_PushSwitch.png", "KR2_RockerSwitchWhite.png", "KR2_RockerSwitchRed.png", "KR2_RockerSwitchBlue.png",
                       "KR2_RockerSwitchRedVertical.png", "KR2_RockerSwitchBlueVertical.png" })
    {
        const auto image = Paths::Images.getImage (name);
        ASSERT_TRUE (image.isValid()) << name;
        EXPECT_EQ (image.getWidth() % 2, 0) << name;
        // Each pixel of the left half is compared with the one half the width to its right.
        const int half = image.getWidth() / 2;
        int differing = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < half; ++x)
                differing += image.getPixelAt (x, y) != image.getPixelAt (x + half, y) ? 1 : 0;
        // More than 5% of the half's pixels must differ: for a half of 40 x 20, more than 40.
        EXPECT_GT (differing, half * image.getHeight() / 20) << name << ": the off and on halves look alike";
    }

    // The backgrounds are drawn at the editor's native layout.
    for (auto skin : { "Light", "Dark", "Black" })
    {
        EXPECT_EQ (Paths::Images.getImage (juce::String ("Backgrounds/") + skin + "/KR2_Background.png").getBounds(), juce::Rectangle<int> (0, 0, 2670, 1809)) << skin;
        EXPECT_EQ (Paths::Images.getImage (juce::String ("Backgrounds/") + skin + "/KR2_Main_Section.png").getBounds(), juce::Rectangle<int> (0, 0, 2670, 1448)) << skin;
    }
}

TEST (ImageHandler, DecodedImagesStayWellWithinMemory)
{
    // Everything but the backgrounds, plus one skin's background and main section: what an open
    // editor holds at once.
    juce::int64 shared = 0, largestSkin = 0, all = 0;
    std::map<juce::String, juce::int64> perSkin;
    for (auto& art : krv::artwork::getArchiveImages())
    {
        // Four bytes per decoded pixel, whatever the source's colour type.
        const juce::int64 bytes = juce::int64 (art.imageWidth()) * art.imageHeight() * 4;
        all += bytes;
        if (art.name.startsWith ("Backgrounds/"))
            perSkin[art.name.fromFirstOccurrenceOf ("/", false, false).upToFirstOccurrenceOf ("/", false, false)] += bytes;
        else
            shared += bytes;
    }
    for (auto& [skin, bytes] : perSkin)
        largestSkin = juce::jmax (largestSkin, bytes);

    // Binary megabytes, 1048576 bytes each.
    const auto megabytes = [] (juce::int64 b) { return double (b) / (1024.0 * 1024.0); };
    std::cout << "decoded images: one skin open " << megabytes (shared + largestSkin) << " MB, every image " << megabytes (all) << " MB\n";
    EXPECT_LT (megabytes (shared + largestSkin), 150.0);
    EXPECT_LT (megabytes (all), 200.0);
}

TEST (ImageHandler, NoArchiveMeansNullImagesAndNoFiles)
{
    krvtest::TempArchiveFile temp;
    // Both a path that does not exist and a folder that exists but is no archive file count as no
    // archive.
    for (auto place : { temp.folder.getChildFile ("absent"), temp.folder })
    {
        krvtest::InstalledArchive installed (place);
        EXPECT_FALSE (Paths::Images.hasArchive()) << place.getFullPathName();
        EXPECT_FALSE (Paths::Images.getImage ("KR2_Knob.png").isValid());
        EXPECT_EQ (Paths::Images.getFile ("cogglyph.svg"), juce::File());
    }
}

TEST (ImageHandler, RequestsShareOneImageAndNamesAreCaseSensitive)
{
    krvtest::TempArchiveFile temp;
    ImageHandler handler (temp.write (krv::cpt::buildArchive (krvtest::smallArchiveFiles(), {}).bytes));
    ASSERT_TRUE (handler.hasArchive());

    const auto first = handler.getImage ("KR2_Test.png");
    const auto second = handler.getImage ("KR2_Test.png");
    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getBounds(), juce::Rectangle<int> (0, 0, 4, 6));
    // Equal pixel-data pointers show the second request got the same shared image rather than a
    // second decode.
    EXPECT_EQ (first.getPixelData(), second.getPixelData());
    EXPECT_EQ (first.getPixelAt (1, 1), juce::Colours::red);

    EXPECT_FALSE (handler.getImage ("kr2_test.png").isValid());
    EXPECT_FALSE (handler.getImage ("notes.txt").isValid()) << "not an image";
    // Entries that are not images, and folder names, give null images rather than errors.
    EXPECT_FALSE (handler.getImage ("Backgrounds").isValid()) << "a folder";
}

TEST (ImageHandler, HandedOutImagesAreTheDecodersImagesWhoeverReadsThemFirst)
{
    // Every image but two of the skins' backgrounds, requested at once; then read by four threads
    // together while the handler's pool may still be inflating them.
    ImageHandler handler (builtArchive);
    ASSERT_TRUE (handler.hasArchive());
    std::vector<std::pair<juce::String, juce::Image>> images;
    for (auto& art : krv::artwork::getArchiveImages())
        if (art.name.endsWith (".png") && ! art.name.startsWith ("Backgrounds/Light/") && ! art.name.startsWith ("Backgrounds/Black/"))
            images.emplace_back (art.name, handler.getImage (art.name));

    std::vector<std::thread> readers;
    std::vector<std::vector<juce::uint32>> seen (4);
    for (size_t r = 0; r < seen.size(); ++r)
        readers.emplace_back ([&images, &seen, r]
        {
            for (size_t k = 0; k < images.size(); ++k)
            {
                // Reader r starts 7 * r images along and wraps, so the readers touch different
                // images at the same moment while each still reads every image once.
                auto& image = images[(k + r * 7) % images.size()].second;
                const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
                juce::uint32 sum = 0;
                for (int y = 0; y < image.getHeight(); y += 3)
                    sum = sum * 31 + juce::uint32 (pixels.getPixelColour (image.getWidth() / 2, y).getARGB());
                seen[r].push_back (sum);
            }
        });
    for (auto& t : readers)
        t.join();

    for (auto& [name, image] : images)
    {
        ASSERT_TRUE (image.isValid()) << name;
        // Each image handed out must equal, byte for byte, a direct decode of the same entry.
        EXPECT_TRUE (samePixels (image, decodedDirectly (builtArchive, name))) << name;
    }
    for (size_t r = 1; r < seen.size(); ++r)
        for (size_t k = 0; k < images.size(); ++k)
            EXPECT_EQ (seen[r][k], seen[0][(k + r * 7) % images.size()]) << images[(k + r * 7) % images.size()].first;
}

TEST (ImageHandler, ImagesStayWholeAfterTheirHandlerIsGone)
{
    // The handler goes while its pool has barely started; the images inflate when first read.
    // (Images of this archive that earlier tests read are still cached: let them go first.)
    juce::ImageCache::releaseUnusedImages();
    const juce::StringArray names { "KR2_TuningKnob.png", "KR2_TuningKnobShadow.png", "KR2_Knob.png", "KR2_Fader.png", "Backgrounds/Dark/KR2_Background.png" };
    std::vector<juce::Image> images;
    {
        ImageHandler handler (builtArchive);
        for (auto& name : names)
            images.push_back (handler.getImage (name));
    }
    for (int i = 0; i < names.size(); ++i)
        EXPECT_TRUE (samePixels (images[size_t (i)], decodedDirectly (builtArchive, names[i]))) << names[i];

    // A copy made before anything read the pixels is a whole copy too.
    images.clear();
    juce::ImageCache::releaseUnusedImages();
    ImageHandler handler (builtArchive);
    // createCopy reads the pixels, so it must produce the full decoded image, not a copy of pixels
    // that were never filled in.
    const auto copy = handler.getImage ("KR2_BendWheel.png").createCopy();
    EXPECT_TRUE (samePixels (copy, decodedDirectly (builtArchive, "KR2_BendWheel.png")));
}

TEST (ImageHandler, TakesFilesOutIntoAPrivateFolderOnly)
{
    krvtest::InstalledArchive installed (builtArchive);
    const auto file = Paths::Images.getFile ("cogglyph.svg");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.isAChildOf (Paths::getCacheFolder()));
    struct stat info {};
    ASSERT_EQ (::stat (file.getParentDirectory().getFullPathName().toRawUTF8(), &info), 0);
    // Masks the permission bits; 0700 means only the owner may read, write or enter the folder.
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    // An unknown name gives the default File, not a path.
    EXPECT_EQ (Paths::Images.getFile ("nothing.svg"), juce::File());
}

/** Builds a handler on the damaged archive and asks it for every name; it must neither throw nor crash. */
void expectNoHarm (const juce::File& f, const std::vector<krv::cpt::SourceFile>& files)
{
    // An exception of any type counts as a failure; null images and empty files are acceptable
    // results.
    try
    {
        ImageHandler handler (f);
        for (auto& file : files)
        {
            handler.getImage (file.path);
            handler.getFile (file.path);
        }
    }
    catch (...)
    {
        ADD_FAILURE() << "the handler let an exception out";
    }
}

TEST (ImageHandlerDamage, DamagedArchivesCountAsMissingOrGiveNullImages)
{
    const auto files = krvtest::smallArchiveFiles();
    const auto plain = krv::cpt::buildArchive (files, krv::cpt::Options { false });
    krvtest::TempArchiveFile temp;

    // Truncated at every header and index field and at every block boundary: the archive is missing.
    std::vector<std::size_t> cuts { 0, 1, 4095, 4096 };
    for (auto& field : plain.fields)
        for (auto n = field.offset; n < field.offset + field.size; ++n)
            cuts.push_back (n);
    for (std::size_t b = 8192; b < plain.bytes.size(); b += 4096)
        cuts.push_back (b);
    for (auto n : cuts)
    {
        const auto f = temp.write ({ plain.bytes.begin(), plain.bytes.begin() + std::ptrdiff_t (n) });
        ImageHandler handler (f);
        EXPECT_FALSE (handler.hasArchive()) << "cut at " << n;
        EXPECT_FALSE (handler.getImage ("KR2_Test.png").isValid());
    }

    // Hostile values in every field, plain and enciphered.
    for (bool encipher : { false, true })
        for (auto& field : plain.fields)
        {
            // Only 2- and 4-byte fields are rewritten; fields of other sizes stay as built.
            if (field.size != 2 && field.size != 4)
                continue;
            // Zero, one block, one past the file's size, and the largest signed and unsigned
            // 32-bit values.
            for (std::uint32_t value : { 0u, 4096u, std::uint32_t (plain.bytes.size()) + 1, 0x7fffffffu, 0xffffffffu })
            {
                auto bytes = plain.bytes;
                // Written least significant byte first, so a 2-byte field takes only the low half:
                // 0xffffffff becomes ff ff.
                for (std::size_t i = 0; i < field.size; ++i)
                    bytes[field.offset + i] = std::uint8_t (value >> (8 * i));
                if (encipher)
                    krv::cpt::encipherArchive (bytes, 99);
                expectNoHarm (temp.write (bytes), files);
            }
        }

    // Bit flips anywhere in the header, the index and the image data.
    for (bool encipher : { false, true })
    {
        const auto archive = krv::cpt::buildArchive (files, krv::cpt::Options { encipher });
        const auto indexEnd = archive.fields.back().offset + archive.fields.back().size;
        // Bytes 0 to 4 of the header, every byte from 4096 to the end of the index, then every
        // 53rd byte of the data after it.
        std::vector<std::size_t> positions { 0, 1, 2, 3, 4 };
        for (auto at = std::size_t (4096); at < indexEnd; ++at)
            positions.push_back (at);
        for (auto at = indexEnd; at < archive.bytes.size(); at += 53)
            positions.push_back (at);
        for (auto at : positions)
        {
            auto bytes = archive.bytes;
            // The flipped bit depends on the position (at % 8), so different bits get flipped
            // across the run.
            bytes[at] ^= std::uint8_t (1 << (at % 8));
            expectNoHarm (temp.write (bytes), files);
        }
    }
}

TEST (ImageHandlerDamage, ImagesThatClaimAHugeSizeAreNotDecoded)
{
    auto png = krvtest::pngBytes (4, 4, juce::Colours::blue);
    // The header's width and height become 100000 x 100000, with a matching checksum.
    for (int i : { 16, 20 })
    {
        // Bytes 16 to 19 and 20 to 23 hold IHDR's width and height.
        png[std::size_t (i)] = 0x00; png[std::size_t (i + 1)] = 0x01; png[std::size_t (i + 2)] = 0x86; png[std::size_t (i + 3)] = 0xa0;
    }
    // The checksum covers IHDR's type and its 13 data bytes, 17 bytes from offset 12, and is
    // stored at 29 to 32.
    const auto crc = ArchiveImageDecoder::chunkChecksum (png.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        png[std::size_t (29 + i)] = std::uint8_t (crc >> (24 - 8 * i));
    krvtest::TempArchiveFile temp;
    ImageHandler handler (temp.write (krv::cpt::buildArchive ({ { "huge.png", png }, { "garbage.png", krvtest::bytesOf ("not a png") } }, {}).bytes));
    ASSERT_TRUE (handler.hasArchive());
    // The huge entry is refused for claiming more pixels than the handler allows; the garbage
    // entry is refused as not a PNG.
    EXPECT_FALSE (handler.getImage ("huge.png").isValid());
    EXPECT_FALSE (handler.getImage ("garbage.png").isValid());
}

TEST (ImageHandlerDamage, ImageDataThatPassEveryCheckButDoNotInflateGiveATransparentImage)
{
    // Sound chunks and checksums; the third row's filter type is 5. The handler hands the image out
    // before inflating it, so it stays an image of its size, with nothing drawn on it.
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < 4; ++y)
    {
        // Filter byte 5 on row 2 and 0 elsewhere, each followed by 12 samples of 0xff for three
        // RGBA pixels.
        rows.push_back (y == 2 ? 5 : 0);
        for (int i = 0; i < 3 * 4; ++i)
            rows.push_back (0xff);
    }
    krvtest::TempArchiveFile temp;
    ImageHandler handler (temp.write (krv::cpt::buildArchive ({ { "odd.png", krvtest::handMadePng (3, 4, 4, rows) } }, {}).bytes));
    const auto image = handler.getImage ("odd.png");
    // Valid because the handler sizes the image from the header before the rows are inflated.
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 3, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ (image.getPixelAt (x, y), juce::Colours::transparentBlack) << x << "," << y;
}

TEST (ImageHandlerDamage, AnArchiveCutShortAfterOpeningGivesNullImages)
{
    krvtest::TempArchiveFile temp;
    const auto f = temp.write (krv::cpt::buildArchive (krvtest::smallArchiveFiles(), {}).bytes);
    ImageHandler handler (f);
    ASSERT_TRUE (handler.hasArchive());
    // Cut to 8192 bytes after the handler has opened the archive, so later reads run past the
    // file's end.
    ASSERT_EQ (::truncate (f.getFullPathName().toRawUTF8(), 8192), 0);
    EXPECT_FALSE (handler.getImage ("Backgrounds/Light/KR2_Background.png").isValid());
    // An entry listed in the index but cut off from the file gives the default File.
    EXPECT_EQ (handler.getFile ("notes.txt"), juce::File());
}
} // namespace
