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
