#pragma once

#include <juce_graphics/juce_graphics.h>

/** Decodes the resource archive's PNG images, which are 8-bit RGB or RGBA and not interlaced, as our
    artwork generator writes them. Everything else, and every damaged image (a bad chunk checksum, a
    short or overlong chunk, image data that do not inflate to exactly the rows the header promises,
    a header claiming more than maxPixels pixels), gives a null image.

    The image handler uses this rather than the framework's PNG reader, whose error handling returns
    into a stack frame that no longer exists when libpng reports a damaged image (a crash of the host). */
namespace ArchiveImageDecoder
{
    juce::Image decode (const void* data, size_t size, juce::int64 maxPixels);

    /** A PNG image whose chunks, header and zlib header are sound, with its image data's compressed
        bytes, ready to inflate. Invalid (no channels) when anything is wrong. */
    struct Checked
    {
        int width = 0, height = 0, channels = 0;
        juce::MemoryBlock compressed;

        bool isValid() const noexcept { return channels != 0; }
    };

    /** The checks of decode(), without inflating: quick, so that inflating can be done later or elsewhere. */
    Checked check (const void* data, size_t size, juce::int64 maxPixels);

    /** Inflates a checked image into pixels laid out as the framework's images of its size lay them out
        (PixelARGB for 4 channels, PixelRGB for 3; lineStride bytes from row to row, pixelStride from
        pixel to pixel). False, with the pixels partly written, when the data do not inflate to exactly
        the rows the header promises or a row has an unknown filter. Touches nothing but its arguments,
        so any thread may call it. */
    bool inflate (const Checked& image, juce::uint8* pixels, int lineStride, int pixelStride);

    /** The CRC-32 that a PNG chunk carries over its type and data. */
    juce::uint32 chunkChecksum (const void* data, size_t size);
}
