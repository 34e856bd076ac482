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

    /** The CRC-32 that a PNG chunk carries over its type and data. */
    juce::uint32 chunkChecksum (const void* data, size_t size);
}
