#include "ArchiveImageDecoder.h"

#include <array>
#include <vector>

namespace ArchiveImageDecoder
{
namespace
{
    juce::uint32 readBigEndian (const juce::uint8* p)
    {
        return (juce::uint32 (p[0]) << 24) | (juce::uint32 (p[1]) << 16) | (juce::uint32 (p[2]) << 8) | p[3];
    }

    /** CRC-32 (polynomial 0xEDB88320) as PNG chunks carry it over their type and data, eight bytes a step. */
    juce::uint32 crc32 (const juce::uint8* p, size_t n)
    {
        using Tables = std::array<std::array<juce::uint32, 256>, 8>;
        static const Tables tables = []
        {
            Tables t {};
            for (juce::uint32 i = 0; i < 256; ++i)
            {
                juce::uint32 c = i;
                for (int k = 0; k < 8; ++k)
                    c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                t[0][i] = c;
            }
            for (size_t k = 1; k < 8; ++k)
                for (size_t i = 0; i < 256; ++i)
                    t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xff];
            return t;
        }();

        juce::uint32 c = 0xffffffffu;
        for (; n >= 8; n -= 8, p += 8)
        {
            const auto lo = c ^ (juce::uint32 (p[0]) | (juce::uint32 (p[1]) << 8) | (juce::uint32 (p[2]) << 16) | (juce::uint32 (p[3]) << 24));
            c = tables[7][lo & 0xff] ^ tables[6][(lo >> 8) & 0xff] ^ tables[5][(lo >> 16) & 0xff] ^ tables[4][lo >> 24]
              ^ tables[3][p[4]] ^ tables[2][p[5]] ^ tables[1][p[6]] ^ tables[0][p[7]];
        }
        for (; n > 0; --n, ++p)
            c = tables[0][(c ^ *p) & 0xff] ^ (c >> 8);
        return c ^ 0xffffffffu;
    }

    int paeth (int a, int b, int c)
    {
        const int p = a + b - c, pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);
        return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
    }

    /** Undoes one row's filter in place. previous is the row above, already unfiltered (zeros for the first row).
        Bpp is the number of bytes a pixel takes. */
    template <size_t Bpp>
    bool unfilterRow (int filter, juce::uint8* line, const juce::uint8* previous, size_t stride)
    {
        switch (filter)
        {
            case 0:
                return true;
            case 1:
                for (size_t i = Bpp; i < stride; ++i)
                    line[i] = juce::uint8 (line[i] + line[i - Bpp]);
                return true;
            case 2:
                for (size_t i = 0; i < stride; ++i)
                    line[i] = juce::uint8 (line[i] + previous[i]);
                return true;
            case 3:
                for (size_t i = 0; i < Bpp; ++i)
                    line[i] = juce::uint8 (line[i] + (previous[i] >> 1));
                for (size_t i = Bpp; i < stride; ++i)
                    line[i] = juce::uint8 (line[i] + ((int (line[i - Bpp]) + previous[i]) >> 1));
                return true;
            case 4:
                for (size_t i = 0; i < Bpp; ++i)
                    line[i] = juce::uint8 (line[i] + previous[i]); // left and upper-left are zero: Paeth picks up
                for (size_t i = Bpp; i < stride; ++i)
                    line[i] = juce::uint8 (line[i] + paeth (line[i - Bpp], previous[i], previous[i - Bpp]));
                return true;
            default:
                return false;
        }
    }
}

juce::uint32 chunkChecksum (const void* data, size_t size)
{
    return crc32 (static_cast<const juce::uint8*> (data), size);
}

Checked check (const void* data, size_t size, juce::int64 maxPixels)
{
    static const juce::uint8 signature[8] { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    auto* bytes = static_cast<const juce::uint8*> (data);
    if (bytes == nullptr || size < 8 || std::memcmp (bytes, signature, 8) != 0)
        return {};

    Checked result;
    bool sawEnd = false;
    {
        // The stream writes into result's block and trims it to what it wrote when it goes.
        juce::MemoryOutputStream compressed (result.compressed, false);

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
                if (result.channels != 0 || length != 13)
                    return {};
                const auto width = readBigEndian (body);
                const auto height = readBigEndian (body + 4);
                const int bitDepth = body[8], colourType = body[9], compression = body[10], filter = body[11], interlace = body[12];
                const int channels = colourType == 6 ? 4 : (colourType == 2 ? 3 : 0);
                if (bitDepth != 8 || channels == 0 || compression != 0 || filter != 0 || interlace != 0)
                    return {};
                if (width == 0 || height == 0 || juce::int64 (width) * height > maxPixels)
                    return {};
                result.width = int (width);
                result.height = int (height);
                result.channels = channels;
            }
            else if (std::memcmp (type, "IDAT", 4) == 0)
            {
                if (result.channels == 0)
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
    }

    // The zlib header: deflate with a window of at most 32 KB, no preset dictionary, its check bits right.
    const auto* z = static_cast<const juce::uint8*> (result.compressed.getData());
    if (result.channels == 0 || result.compressed.getSize() < 2 || (z[0] & 0x0f) != 8 || (z[0] >> 4) > 7
        || (z[1] & 0x20) != 0 || ((unsigned (z[0]) << 8) | z[1]) % 31 != 0)
        return {};
    return result;
}

bool inflate (const Checked& image, juce::uint8* pixels, int lineStride, int pixelStride)
{
    if (! image.isValid() || pixels == nullptr)
        return false;

    // Inflate exactly the rows the header promises, one at a time: a filter byte and width x channels
    // bytes each, unfiltered against the row above and written out. Only two rows are held.
    // The stream's own Adler-32 is not checked: the chunk checksums already cover every byte.
    const size_t stride = size_t (image.width) * size_t (image.channels);
    std::vector<juce::uint8> rows (2 * (stride + 1), 0);
    auto* row = rows.data();
    auto* previous = rows.data() + stride + 1; // starts as zeros: the row above the first

    juce::MemoryInputStream in (static_cast<const char*> (image.compressed.getData()) + 2, image.compressed.getSize() - 2, false);
    juce::GZIPDecompressorInputStream inflater (&in, false, juce::GZIPDecompressorInputStream::deflateFormat);

    for (int y = 0; y < image.height; ++y)
    {
        for (size_t got = 0; got < stride + 1;)
        {
            const auto n = inflater.read (row + got, int (stride + 1 - got));
            if (n <= 0)
                return false;
            got += size_t (n);
        }

        auto* line = row + 1;
        if (! (image.channels == 4 ? unfilterRow<4> (row[0], line, previous + 1, stride)
                                   : unfilterRow<3> (row[0], line, previous + 1, stride)))
            return false;

        auto* dest = pixels + size_t (y) * size_t (lineStride);
        const auto* src = line;
        if (image.channels == 4)
        {
            for (int x = 0; x < image.width; ++x, src += 4, dest += pixelStride)
            {
                auto* p = reinterpret_cast<juce::PixelARGB*> (dest);
                p->setARGB (src[3], src[0], src[1], src[2]);
                if (src[3] != 0xff)
                    p->premultiply();
            }
        }
        else
        {
            for (int x = 0; x < image.width; ++x, src += 3, dest += pixelStride)
                reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0xff, src[0], src[1], src[2]);
        }
        std::swap (row, previous);
    }

    // Data beyond the promised rows mean the header and the data disagree.
    juce::uint8 extra = 0;
    return inflater.read (&extra, 1) <= 0;
}

juce::Image decode (const void* data, size_t size, juce::int64 maxPixels)
{
    const auto checked = check (data, size, maxPixels);
    if (! checked.isValid())
        return {};

    juce::Image image (checked.channels == 4 ? juce::Image::ARGB : juce::Image::RGB, checked.width, checked.height, false);
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        if (! inflate (checked, pixels.data, pixels.lineStride, pixels.pixelStride))
            return {};
    }
    return image;
}
}
