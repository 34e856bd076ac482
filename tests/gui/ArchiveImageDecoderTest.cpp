/*
 * These tests check the archive PNG decoder against the framework's own PNG reader. Inputs are
 * images the framework writes, hand-made rows that use every filter type, and bytes that are
 * truncated, bit-flipped or carry hostile header values. The helpers write a gradient image to PNG
 * bytes and recompute a chunk's checksum after a test edits that chunk. That way the edited
 * values, not a checksum mismatch, are what the decoder must refuse. Most tests pass a pixel limit
 * too large to matter; the last test probes the limit itself.
 */
#include "gui/ArchiveImageDecoder.h"
#include "support/CPTTestArchives.h"

#include <gtest/gtest.h>

namespace
{
// 16777216 pixels, far above the largest image decoded here (300 x 40 = 12000).
constexpr juce::int64 plenty = 1 << 24;

std::vector<std::uint8_t> encode (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    // Copies the stream's bytes into the vector so they outlive out.
    auto* p = static_cast<const std::uint8_t*> (out.getData());
    return { p, p + out.getDataSize() };
}

juce::Image gradient (juce::Image::PixelFormat format, int w, int h)
{
    juce::Image image (format, w, h, true);
    juce::Graphics g (image);
    // A gradient from translucent red to opaque cyan gives varied colours and partial alpha, so
    // row filters and alpha handling see more than flat pixels.
    g.setGradientFill (juce::ColourGradient (juce::Colours::red.withAlpha (0.2f), 0, 0, juce::Colours::cyan, float (w), float (h), false));
    g.fillEllipse (0, 0, float (w), float (h));
    g.setColour (juce::Colours::white);
    g.drawLine (0, 0, float (w), float (h), 1.5f);
    return image;
}

/** Rewrites the checksum of the chunk whose length field is at offset at. */
void fixChecksum (std::vector<std::uint8_t>& png, std::size_t at)
{
    // A PNG chunk is a 4-byte big-endian length, a 4-byte type, the data, then a CRC over type and
    // data. For IHDR at offset 8 the length is 13, so the checksum covers 17 bytes from 12 and is
    // written big-endian at 29 to 32.
    const std::size_t length = (std::size_t (png[at]) << 24) | (std::size_t (png[at + 1]) << 16) | (std::size_t (png[at + 2]) << 8) | png[at + 3];
    const auto crc = ArchiveImageDecoder::chunkChecksum (png.data() + at + 4, length + 4);
    for (int i = 0; i < 4; ++i)
        png[at + 8 + length + std::size_t (i)] = std::uint8_t (crc >> (24 - 8 * i));
}

TEST (ArchiveImageDecoder, DecodesWhatTheArtworkWriterWrites)
{
    struct Case { juce::Image::PixelFormat format; int w, h; };
    // Sizes include a single pixel, odd widths, an RGB image without alpha and one 300 pixels
    // wide.
    for (auto c : { Case { juce::Image::ARGB, 1, 1 }, Case { juce::Image::ARGB, 3, 5 }, Case { juce::Image::ARGB, 64, 7 },
                    Case { juce::Image::RGB, 17, 9 }, Case { juce::Image::ARGB, 300, 40 } })
    {
        const auto source = gradient (c.format, c.w, c.h);
        const auto png = encode (source);
        const auto expected = juce::ImageFileFormat::loadFrom (png.data(), png.size());
        const auto decoded = ArchiveImageDecoder::decode (png.data(), png.size(), plenty);
        ASSERT_TRUE (decoded.isValid()) << c.w << "x" << c.h;
        ASSERT_EQ (decoded.getBounds(), expected.getBounds());
        EXPECT_EQ (decoded.hasAlphaChannel(), expected.hasAlphaChannel());
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                ASSERT_EQ (decoded.getPixelAt (x, y), expected.getPixelAt (x, y)) << c.w << "x" << c.h << " at " << x << "," << y;
    }
}

TEST (ArchiveImageDecoder, UndoesEveryRowFilter)
{
    // Rows of random filtered samples, their filter types in turn 0 to 4, so that each follows each;
    // the framework's own PNG reader decodes the same bytes for comparison.
    juce::Random random (7);
    for (int channels : { 3, 4 })
        for (int w : { 1, 2, 13 })
        {
            const int h = 26;
            std::vector<std::uint8_t> rows;
            for (int y = 0; y < h; ++y)
            {
                // Filter type per row: rows 0 to 4 get 0, 1, 2, 3, 4, rows 5 to 9 get 1, 2, 3, 4,
                // 0, rows 10 to 14 start at 2, and so on.
                rows.push_back (std::uint8_t ((y + y / 5) % 5));
                for (int i = 0; i < w * channels; ++i)
                    rows.push_back (std::uint8_t (random.nextInt (256)));
            }
            // The rows are handed over already filtered, each a filter byte followed by w *
            // channels samples.
            const auto png = krvtest::handMadePng (w, h, channels, rows);
            const auto expected = juce::ImageFileFormat::loadFrom (png.data(), png.size());
            const auto decoded = ArchiveImageDecoder::decode (png.data(), png.size(), plenty);
            ASSERT_TRUE (expected.isValid());
            ASSERT_TRUE (decoded.isValid()) << channels << " channels, " << w << " wide";
            ASSERT_EQ (decoded.getBounds(), expected.getBounds());
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ (decoded.getPixelAt (x, y), expected.getPixelAt (x, y))
                        << channels << " channels, " << w << " wide, filter " << int (rows[size_t (y * (w * channels + 1))]) << " at " << x << "," << y;
        }
}

TEST (ArchiveImageDecoder, DataThatPassTheChecksButDoNotMakeTheRowsAreRefused)
{
    // Every chunk is sound; only the inflated rows disagree with the header.
    const int w = 3, h = 4, stride = w * 4 + 1;
    // Every row has filter 0 and zero samples: 13 bytes per row for three RGBA pixels, 52 bytes in
    // all.
    const std::vector<std::uint8_t> good (size_t (stride * h), 0);
    struct Case { const char* what; std::vector<std::uint8_t> rows; };
    auto unknownFilter = good;
    // Index 26 is the filter byte of row 2.
    unknownFilter[size_t (2 * stride)] = 5;
    auto oneByteOver = good;
    oneByteOver.push_back (0);
    const Case cases[] {
        { "a row with filter type 5", unknownFilter },
        { "a byte short", { good.begin(), good.end() - 1 } },
        { "a byte over", oneByteOver },
        { "no rows", {} },
    };
    const auto sound = krvtest::handMadePng (w, h, 4, good);
    // The unedited rows decode, so each failure below comes from its edit alone.
    ASSERT_TRUE (ArchiveImageDecoder::decode (sound.data(), sound.size(), plenty).isValid());
    for (auto& c : cases)
    {
        const auto png = krvtest::handMadePng (w, h, 4, c.rows);
        const auto checked = ArchiveImageDecoder::check (png.data(), png.size(), plenty);
        // check's result is valid because every chunk and checksum is sound; only decode, which
        // inflates and unfilters the rows, finds the mismatch with the header.
        EXPECT_TRUE (checked.isValid()) << c.what << ": the chunks are sound";
        EXPECT_FALSE (ArchiveImageDecoder::decode (png.data(), png.size(), plenty).isValid()) << c.what;
    }
}

TEST (ArchiveImageDecoder, TruncationsAndBitFlipsGiveNullImagesOrValidOnes)
{
    const auto png = encode (gradient (juce::Image::ARGB, 9, 6));
    // Every prefix, from the empty one up to one byte short, must give a null image.
    for (std::size_t n = 0; n < png.size(); ++n)
        EXPECT_FALSE (ArchiveImageDecoder::decode (png.data(), n, plenty).isValid()) << "cut at " << n;

    for (std::size_t at = 0; at < png.size(); ++at)
        for (int bit = 0; bit < 8; ++bit)
        {
            auto damaged = png;
            damaged[at] ^= std::uint8_t (1 << bit);
            // Every flip is caught by a signature, a length or a checksum, except in ancillary chunks.
            const auto image = ArchiveImageDecoder::decode (damaged.data(), damaged.size(), plenty);
            // A flip the decoder does not catch may change colours, but never the image's size.
            if (image.isValid())
            {
                EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 9, 6)) << at << ":" << bit;
            }
        }
}

TEST (ArchiveImageDecoder, HostileHeadersAreRefused)
{
    const auto png = encode (gradient (juce::Image::ARGB, 4, 4));
    // IHDR: length at 8, type at 12, width 16, height 20, depth 24, colour type 25, interlace 28.
    struct Case { const char* what; std::size_t at; std::vector<std::uint8_t> bytes; };
    // Bit depth, colour types and interlacing the decoder refuses, a zero or huge size, and
    // heights that disagree with the 4 rows the data actually holds.
    const Case cases[] {
        { "huge width and height", 16, { 0, 1, 0x86, 0xa0, 0, 1, 0x86, 0xa0 } },
        { "zero width", 16, { 0, 0, 0, 0 } },
        { "16-bit samples", 24, { 16 } },
        { "palette colours", 25, { 3 } },
        { "grey with alpha", 25, { 4 } },
        { "interlaced", 28, { 1 } },
        { "taller than the data", 20, { 0, 0, 0, 5 } },
        { "shorter than the data", 20, { 0, 0, 0, 3 } },
    };
    for (auto& c : cases)
    {
        auto damaged = png;
        std::copy (c.bytes.begin(), c.bytes.end(), damaged.begin() + std::ptrdiff_t (c.at));
        // Recomputing IHDR's checksum after the edit means the value itself, not a bad checksum,
        // is what must be refused.
        fixChecksum (damaged, 8);
        EXPECT_FALSE (ArchiveImageDecoder::decode (damaged.data(), damaged.size(), plenty).isValid()) << c.what;
    }

    auto overlong = png;
    // All four bytes of IHDR's length field are set, so the chunk claims more bytes than the file
    // holds.
    overlong[8] = overlong[9] = overlong[10] = overlong[11] = 0xff;
    EXPECT_FALSE (ArchiveImageDecoder::decode (overlong.data(), overlong.size(), plenty).isValid()) << "chunk longer than the file";
    // The limit is inclusive: a 4 x 4 image has 16 pixels, refused with 15 allowed and decoded
    // with 16.
    EXPECT_FALSE (ArchiveImageDecoder::decode (png.data(), png.size(), 15).isValid()) << "more pixels than allowed";
    EXPECT_TRUE (ArchiveImageDecoder::decode (png.data(), png.size(), 16).isValid());
    // Null data with zero size gives a null image, not a crash.
    EXPECT_FALSE (ArchiveImageDecoder::decode (nullptr, 0, plenty).isValid());
}
} // namespace
