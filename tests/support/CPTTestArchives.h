#pragma once

// Small resource archives for the reader and image handler tests, written with our archive writer.

#include "CPTArchiveWriter.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <fstream>
#include <string>
#include <vector>

namespace krvtest
{
/** A file in a fresh temporary folder that is removed with the object. */
struct TempArchiveFile
{
    TempArchiveFile() { folder.createDirectory(); }
    ~TempArchiveFile() { folder.deleteRecursively(); }

    juce::File write (const std::vector<std::uint8_t>& bytes, const juce::String& name = "data.cpt5") const
    {
        auto f = folder.getChildFile (name);
        std::ofstream out (f.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
        out.write (reinterpret_cast<const char*> (bytes.data()), std::streamsize (bytes.size()));
        return f;
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("krv-cpt-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
};

inline std::vector<std::uint8_t> bytesOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8() };
}

/** A small PNG of a solid colour, w x h pixels. */
inline std::vector<std::uint8_t> pngBytes (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return { static_cast<const std::uint8_t*> (out.getData()), static_cast<const std::uint8_t*> (out.getData()) + out.getDataSize() };
}

/** A PNG written by hand: 8-bit RGB (3 channels) or RGBA (4), w x h, whose image data inflate to
    rows exactly as given (each a filter byte and its filtered samples, or anything else a test wants).
    Every chunk carries a right checksum, so only what rows says can be wrong with it. */
inline std::vector<std::uint8_t> handMadePng (int w, int h, int channels, const std::vector<std::uint8_t>& rows)
{
    std::vector<std::uint8_t> png { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    const auto put32 = [] (std::vector<std::uint8_t>& v, std::uint32_t x)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            v.push_back (std::uint8_t (x >> shift));
    };
    const auto chunk = [&] (const char* type, const std::vector<std::uint8_t>& body)
    {
        put32 (png, std::uint32_t (body.size()));
        std::vector<std::uint8_t> covered (type, type + 4);
        covered.insert (covered.end(), body.begin(), body.end());
        std::uint32_t crc = 0xffffffffu; // bit by bit, independent of the decoder's tables
        for (auto byte : covered)
        {
            crc ^= byte;
            for (int k = 0; k < 8; ++k)
                crc = (crc & 1) != 0 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
        png.insert (png.end(), covered.begin(), covered.end());
        put32 (png, crc ^ 0xffffffffu);
    };

    std::vector<std::uint8_t> header;
    put32 (header, std::uint32_t (w));
    put32 (header, std::uint32_t (h));
    header.insert (header.end(), { 8, std::uint8_t (channels == 4 ? 6 : 2), 0, 0, 0 });
    chunk ("IHDR", header);

    juce::MemoryOutputStream compressed;
    {
        juce::GZIPCompressorOutputStream zlib (compressed);
        zlib.write (rows.data(), rows.size());
    }
    const auto* z = static_cast<const std::uint8_t*> (compressed.getData());
    chunk ("IDAT", { z, z + compressed.getDataSize() });
    chunk ("IEND", {});
    return png;
}

/** The small archive that the damage tests start from: folders, two images and a text file. */
inline std::vector<krv::cpt::SourceFile> smallArchiveFiles()
{
    return {
        { "KR2_Test.png", pngBytes (4, 6, juce::Colours::red) },
        { "Backgrounds/Light/KR2_Background.png", pngBytes (8, 2, juce::Colours::green) },
        { "notes.txt", bytesOf ("first line\nsecond line\nno end") },
    };
}
} // namespace krvtest
