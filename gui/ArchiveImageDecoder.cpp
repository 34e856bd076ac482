#include "ArchiveImageDecoder.h"

#include <array>

namespace ArchiveImageDecoder
{
namespace
{
    juce::uint32 readBigEndian (const juce::uint8* p)
    {
        return (juce::uint32 (p[0]) << 24) | (juce::uint32 (p[1]) << 16) | (juce::uint32 (p[2]) << 8) | p[3];
    }

    /** CRC-32 (polynomial 0xEDB88320) as PNG chunks carry it over their type and data. */
    juce::uint32 crc32 (const juce::uint8* p, size_t n)
    {
        static const auto table = []
        {
            std::array<juce::uint32, 256> t {};
            for (juce::uint32 i = 0; i < 256; ++i)
            {
                juce::uint32 c = i;
                for (int k = 0; k < 8; ++k)
                    c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                t[i] = c;
            }
            return t;
        }();

        juce::uint32 c = 0xffffffffu;
        for (size_t i = 0; i < n; ++i)
            c = table[(c ^ p[i]) & 0xff] ^ (c >> 8);
        return c ^ 0xffffffffu;
    }

    int paeth (int a, int b, int c)
    {
        const int p = a + b - c, pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);
        return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
    }
}

juce::uint32 chunkChecksum (const void* data, size_t size)
{
    return crc32 (static_cast<const juce::uint8*> (data), size);
}

juce::Image decode (const void* data, size_t size, juce::int64 maxPixels)
{
    static const juce::uint8 signature[8] { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    auto* bytes = static_cast<const juce::uint8*> (data);
    if (bytes == nullptr || size < 8 || std::memcmp (bytes, signature, 8) != 0)
        return {};

    juce::uint32 width = 0, height = 0;
    int channels = 0;
    bool sawHeader = false, sawEnd = false;
    juce::MemoryOutputStream compressed;

    for (size_t at = 8; ! sawEnd;)
    {
        if (size - at < 12)
            return {};
        const auto length = readBigEndian (bytes + at);
        if (length > size - at - 12)
            return {};

        const auto* type = bytes + at + 4;
        const auto* body = bytes + at + 8;
        if (crc32 (type, length + 4) != readBigEndian (body + length))
            return {};

        if (std::memcmp (type, "IHDR", 4) == 0)
        {
            if (sawHeader || length != 13)
                return {};
            width = readBigEndian (body);
            height = readBigEndian (body + 4);
            const int bitDepth = body[8], colourType = body[9], compression = body[10], filter = body[11], interlace = body[12];
            channels = colourType == 6 ? 4 : (colourType == 2 ? 3 : 0);
            if (bitDepth != 8 || channels == 0 || compression != 0 || filter != 0 || interlace != 0)
                return {};
            if (width == 0 || height == 0 || juce::int64 (width) * height > maxPixels)
                return {};
            sawHeader = true;
        }
        else if (std::memcmp (type, "IDAT", 4) == 0)
        {
            if (! sawHeader)
                return {};
            compressed.write (body, length);
        }
        else if (std::memcmp (type, "IEND", 4) == 0)
        {
            sawEnd = true;
        }
        else if ((type[0] & 0x20) == 0)
        {
            return {}; // a critical chunk this decoder does not know (a palette, say)
        }
        at += size_t (length) + 12;
    }

    if (! sawHeader)
        return {};

    // Inflate exactly the rows the header promises: one filter byte and width x channels bytes each.
    const size_t stride = size_t (width) * size_t (channels);
    const size_t expected = (stride + 1) * height;
    juce::HeapBlock<juce::uint8> raw;
    raw.allocate (expected + 1, false);
    if (raw == nullptr)
        return {};
    {
        juce::MemoryInputStream in (compressed.getData(), compressed.getDataSize(), false);
        juce::GZIPDecompressorInputStream inflater (&in, false, juce::GZIPDecompressorInputStream::zlibFormat);
        size_t got = 0;
        while (got < expected + 1)
        {
            const auto n = inflater.read (raw + got, int (juce::jmin<size_t> (expected + 1 - got, 1 << 20)));
            if (n <= 0)
                break;
            got += size_t (n);
        }
        if (got != expected)
            return {};
    }

    // Undo the row filters in place.
    for (juce::uint32 y = 0; y < height; ++y)
    {
        auto* row = raw + size_t (y) * (stride + 1);
        const auto filter = row[0];
        auto* line = row + 1;
        const juce::uint8* previous = y > 0 ? raw + size_t (y - 1) * (stride + 1) + 1 : nullptr;
        for (size_t i = 0; i < stride; ++i)
        {
            const int left = i >= size_t (channels) ? line[i - size_t (channels)] : 0;
            const int up = previous != nullptr ? previous[i] : 0;
            const int upLeft = (previous != nullptr && i >= size_t (channels)) ? previous[i - size_t (channels)] : 0;
            switch (filter)
            {
                case 0: break;
                case 1: line[i] = juce::uint8 (line[i] + left); break;
                case 2: line[i] = juce::uint8 (line[i] + up); break;
                case 3: line[i] = juce::uint8 (line[i] + ((left + up) >> 1)); break;
                case 4: line[i] = juce::uint8 (line[i] + paeth (left, up, upLeft)); break;
                default: return {};
            }
        }
    }

    juce::Image image (channels == 4 ? juce::Image::ARGB : juce::Image::RGB, int (width), int (height), false);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (juce::uint32 y = 0; y < height; ++y)
    {
        const auto* src = raw + size_t (y) * (stride + 1) + 1;
        auto* dest = pixels.getLinePointer (int (y));
        for (juce::uint32 x = 0; x < width; ++x, src += channels, dest += pixels.pixelStride)
        {
            if (channels == 4)
            {
                auto* p = reinterpret_cast<juce::PixelARGB*> (dest);
                p->setARGB (src[3], src[0], src[1], src[2]);
                p->premultiply();
            }
            else
            {
                reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0xff, src[0], src[1], src[2]);
            }
        }
    }
    return image;
}
}
