#include "VK_GzipHandler.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>

namespace
{
// Markers of the framework's variant stream form (juce_Variant.cpp); the stored files depend on them.
enum VariantMarker : juce::uint8
{
    markerInt       = 1,
    markerBoolTrue  = 2,
    markerBoolFalse = 3,
    markerDouble    = 4,
    markerString    = 5,
    markerInt64     = 6,
    markerArray     = 7,
    markerBinary    = 8,
    markerUndefined = 9
};

/** True when the bytes are well-formed UTF-8 without a zero byte. */
bool isWellFormedUtf8 (const juce::uint8* p, size_t n) noexcept
{
    size_t i = 0;

    while (i < n)
    {
        const auto c = p[i];

        if (c == 0)
            return false;

        if (c < 0x80)
        {
            ++i;
            continue;
        }

        int extra;
        juce::uint32 cp;

        if ((c & 0xe0) == 0xc0)      { extra = 1; cp = c & 0x1fu; }
        else if ((c & 0xf0) == 0xe0) { extra = 2; cp = c & 0x0fu; }
        else if ((c & 0xf8) == 0xf0) { extra = 3; cp = c & 0x07u; }
        else                         return false;

        if (n - i <= (size_t) extra)
            return false;

        for (int k = 1; k <= extra; ++k)
        {
            const auto cc = p[i + (size_t) k];

            if ((cc & 0xc0) != 0x80)
                return false;

            cp = (cp << 6) | (cc & 0x3fu);
        }

        if (cp > 0x10ffff)
            return false;

        i += (size_t) extra + 1;
    }

    return true;
}

/** Reads the binary value-tree form from memory, checking every length against the bytes present.
    It runs twice over the same bytes: first without building anything, to check the structure and
    the limits, then (only for well-formed content) to build the tree. So a hostile file never
    makes it build more than the limits allow, and a bad file is rejected before any tree exists. */
template <bool build>
class TreeDecoder
{
public:
    TreeDecoder (const juce::uint8* data, size_t size, const VK_GzipHandler::Limits& l) noexcept
        : pos (data), end (data + size), limits (l)
    {
    }

    /** Decodes one tree that must use up every byte. */
    bool decodeWhole (juce::ValueTree& result)
    {
        if (! readTree (result, 1))
            return false;

        return pos == end;
    }

    /** Decodes the root's type and properties and the number of children it announces, and
        stops there. */
    bool decodeRoot (juce::ValueTree& result, juce::int64& numChildren)
    {
        return countNode() && readTreeHeader (result) && readCount (numChildren, 4);
    }

private:
    const juce::uint8* pos;
    const juce::uint8* end;
    const VK_GzipHandler::Limits& limits;
    juce::int64 nodes = 0;

    size_t remaining() const noexcept { return (size_t) (end - pos); }

    bool countNode() noexcept { return ++nodes <= limits.maxNodes; }

    bool readByte (juce::uint8& b) noexcept
    {
        if (pos >= end)
            return false;

        b = *pos++;
        return true;
    }

    /** The framework's compressed integer: a size byte (low 7 bits: 0..4 value bytes, top bit:
        negative) followed by the magnitude in little-endian order. */
    bool readCompressedInt (juce::int64& value) noexcept
    {
        juce::uint8 sizeByte;

        if (! readByte (sizeByte))
            return false;

        const auto numBytes = (size_t) (sizeByte & 0x7f);

        if (numBytes > 4 || numBytes > remaining())
            return false;

        juce::uint32 magnitude = 0;

        for (size_t i = 0; i < numBytes; ++i)
            magnitude |= (juce::uint32) pos[i] << (8 * i);

        pos += numBytes;
        value = (sizeByte & 0x80) != 0 ? -(juce::int64) magnitude : (juce::int64) magnitude;
        return true;
    }

    /** A count or length: never negative, and never more than the bytes left could hold. */
    bool readCount (juce::int64& count, size_t minBytesEach) noexcept
    {
        if (! readCompressedInt (count) || count < 0 || count > std::numeric_limits<int>::max())
            return false;

        return (juce::uint64) count <= remaining() / minBytesEach;
    }

    /** A zero-terminated, non-empty UTF-8 name (a tree type or a property name). */
    bool readName (juce::String& name)
    {
        const auto* terminator = static_cast<const juce::uint8*> (std::memchr (pos, 0, remaining()));

        if (terminator == nullptr || terminator == pos)
            return false;

        const auto length = (size_t) (terminator - pos);

        if (! isWellFormedUtf8 (pos, length))
            return false;

        if constexpr (build)
            name = juce::String::fromUTF8 (reinterpret_cast<const char*> (pos), (int) length);

        pos = terminator + 1;
        return true;
    }

    static juce::int32 readLE32 (const juce::uint8* p) noexcept
    {
        return (juce::int32) juce::ByteOrder::littleEndianInt (p);
    }

    static juce::int64 readLE64 (const juce::uint8* p) noexcept
    {
        return (juce::int64) juce::ByteOrder::littleEndianInt64 (p);
    }

    /** One value in the variant stream form: its byte length (marker included), the marker, the data. */
    bool readVar (juce::var& value, int depth)
    {
        juce::int64 numBytes;

        if (! readCompressedInt (numBytes) || numBytes < 0 || (juce::uint64) numBytes > remaining())
            return false;

        if (numBytes == 0)
            return true; // a void value

        const auto marker = *pos;
        const auto* payload = pos + 1;
        const auto payloadSize = (size_t) numBytes - 1;
        pos += numBytes;

        switch (marker)
        {
            case markerInt:
                if (payloadSize != 4)
                    return false;
                if constexpr (build)
                    value = readLE32 (payload);
                return true;

            case markerInt64:
                if (payloadSize != 8)
                    return false;
                if constexpr (build)
                    value = readLE64 (payload);
                return true;

            case markerDouble:
            {
                if (payloadSize != 8)
                    return false;
                if constexpr (build)
                {
                    const auto bits = (juce::uint64) readLE64 (payload);
                    double d;
                    std::memcpy (&d, &bits, sizeof (d));
                    value = d;
                }
                return true;
            }

            case markerBoolTrue:
            case markerBoolFalse:
                if (payloadSize != 0)
                    return false;
                if constexpr (build)
                    value = (marker == markerBoolTrue);
                return true;

            case markerString:
            {
                // UTF-8 and its terminator; the text ends at the first zero byte.
                const auto* terminator = static_cast<const juce::uint8*> (std::memchr (payload, 0, payloadSize));

                if (terminator == nullptr)
                    return false;

                const auto length = (size_t) (terminator - payload);

                if (! isWellFormedUtf8 (payload, length))
                    return false;

                if constexpr (build)
                    value = juce::String::fromUTF8 (reinterpret_cast<const char*> (payload), (int) length);
                return true;
            }

            case markerBinary:
                if constexpr (build)
                    value = juce::MemoryBlock (payload, payloadSize);
                return true;

            case markerArray:
            {
                if (depth > limits.maxDepth)
                    return false;

                // The elements must lie exactly within the array's own bytes.
                const auto* outerEnd = end;
                end = payload + payloadSize;
                pos = payload;

                juce::int64 count;
                bool ok = readCount (count, 1);

                if (ok)
                {
                    juce::Array<juce::var> elements;

                    if constexpr (build)
                        elements.ensureStorageAllocated ((int) count);

                    for (juce::int64 i = 0; ok && i < count; ++i)
                    {
                        juce::var element;
                        ok = countNode() && readVar (element, depth + 1);

                        if constexpr (build)
                            elements.add (std::move (element));
                    }

                    ok = ok && pos == end;

                    if constexpr (build)
                        if (ok)
                            value = std::move (elements);
                }

                pos = payload + payloadSize;
                end = outerEnd;
                return ok;
            }

            case markerUndefined:
            default:
                // The framework reads an undefined value, and any marker it does not know, as void.
                return true;
        }
    }

    /** A tree's type and its properties. */
    bool readTreeHeader (juce::ValueTree& tree)
    {
        juce::String type;

        if (! readName (type))
            return false;

        if constexpr (build)
            tree = juce::ValueTree (juce::Identifier (type));

        juce::int64 numProperties;

        // A property needs at least a one-character name, its terminator and a length byte.
        if (! readCount (numProperties, 3))
            return false;

        for (juce::int64 i = 0; i < numProperties; ++i)
        {
            juce::String name;
            juce::var value;

            if (! readName (name) || ! readVar (value, 1))
                return false;

            if constexpr (build)
                tree.setProperty (juce::Identifier (name), std::move (value), nullptr);
        }

        return true;
    }

    bool readTree (juce::ValueTree& tree, int depth)
    {
        if (depth > limits.maxDepth || ! countNode() || ! readTreeHeader (tree))
            return false;

        juce::int64 numChildren;

        // A child needs at least a one-character type, its terminator and two counts.
        if (! readCount (numChildren, 4))
            return false;

        for (juce::int64 i = 0; i < numChildren; ++i)
        {
            juce::ValueTree child;

            if (! readTree (child, depth + 1))
                return false;

            if constexpr (build)
                tree.appendChild (child, nullptr);
        }

        return true;
    }
};

/** The tree in the binary value-tree form, as one zlib stream: default level (6), 15-bit window,
    memory level 8, default strategy, which gives the header 78 9C. Fails for a tree that the
    reader would refuse under the default limits, so nothing is stored that cannot be read back. */
bool compressZlib (const juce::ValueTree& tree, juce::MemoryBlock& dest)
{
    const VK_GzipHandler::Limits limits;
    juce::MemoryOutputStream content;
    tree.writeToStream (content); // an invalid tree gives three zero bytes

    const auto* bytes = static_cast<const juce::uint8*> (content.getData());
    const auto numBytes = content.getDataSize();
    juce::ValueTree unused;

    if (tree.isValid() && ((juce::int64) numBytes > limits.maxContentBytes
                           || ! TreeDecoder<false> (bytes, numBytes, limits).decodeWhole (unused)))
        return false;

    auto bound = compressBound ((uLong) numBytes);
    dest.setSize ((size_t) bound);

    if (compress2 (static_cast<Bytef*> (dest.getData()), &bound, bytes, (uLong) numBytes, Z_DEFAULT_COMPRESSION) != Z_OK)
        return false;

    dest.setSize ((size_t) bound);
    return (juce::int64) bound <= limits.maxFileBytes;
}

juce::File hiddenSiblingFor (const juce::File& target)
{
    juce::Random random;

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto candidate = target.getSiblingFile ("." + target.getFileName() + ".tmp-"
                                                      + juce::String::toHexString (random.nextInt64()));
        if (! candidate.exists())
            return candidate;
    }

    return {};
}
} // namespace

//==============================================================================
bool VK_GzipHandler::decompressZlib (const void* data, size_t numBytes, juce::int64 maxContentBytes, juce::MemoryBlock& dest)
{
    dest.reset();

    z_stream stream {};

    if (inflateInit2 (&stream, 15) != Z_OK) // zlib framing only: a gzip or raw deflate stream does not decode
        return false;

    struct InflateEnd
    {
        z_stream& s;
        ~InflateEnd() { inflateEnd (&s); }
    } inflateEndGuard { stream };

    stream.next_in = static_cast<Bytef*> (const_cast<void*> (data));
    size_t inputLeft = numBytes;

    constexpr size_t chunk = 64 * 1024;
    juce::HeapBlock<juce::uint8> buffer (chunk);
    juce::MemoryOutputStream out (dest, false);
    juce::int64 produced = 0;

    for (;;)
    {
        if (stream.avail_in == 0 && inputLeft > 0)
        {
            const auto feed = (uInt) std::min<size_t> (inputLeft, 1u << 30);
            stream.avail_in = feed;
            inputLeft -= feed;
        }

        stream.next_out = buffer;
        stream.avail_out = (uInt) chunk;

        const auto status = inflate (&stream, Z_NO_FLUSH);
        const auto got = chunk - stream.avail_out;

        if (got > 0)
        {
            produced += (juce::int64) got;

            if (produced > maxContentBytes)
                return false;

            if (! out.write (buffer, got))
                return false;
        }

        if (status == Z_STREAM_END)
            return true; // the checksum matched; bytes after the stream are ignored

        if (status == Z_BUF_ERROR && stream.avail_in == 0 && inputLeft == 0)
            return false; // cut short

        if (status != Z_OK && status != Z_BUF_ERROR)
            return false; // damaged data, wrong checksum, preset dictionary or no memory
    }
}

juce::ValueTree VK_GzipHandler::readValueTreeFromData (const void* data, size_t numBytes)
{
    return readValueTreeFromData (data, numBytes, Limits {});
}

juce::ValueTree VK_GzipHandler::readValueTreeFromData (const void* data, size_t numBytes, const Limits& limits)
{
    if (data == nullptr || numBytes == 0)
        return {};

    try
    {
        const auto* bytes = static_cast<const juce::uint8*> (data);
        juce::ValueTree unused;

        if (! TreeDecoder<false> (bytes, numBytes, limits).decodeWhole (unused))
            return {};

        juce::ValueTree tree;

        if (! TreeDecoder<true> (bytes, numBytes, limits).decodeWhole (tree))
            return {};

        return tree;
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}

juce::ValueTree VK_GzipHandler::getValueTreeFromFile (juce::File file)
{
    return getValueTreeFromFile (file, Limits {});
}

juce::ValueTree VK_GzipHandler::getValueTreeFromFile (juce::File file, const Limits& limits)
{
    try
    {
        juce::MemoryBlock content;

        if (! readContentFromFile (file, limits, content))
            return {};

        return readValueTreeFromData (content.getData(), content.getSize(), limits);
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}

juce::ValueTree VK_GzipHandler::readRootFromData (const void* data, size_t numBytes, const Limits& limits, juce::int64& numChildren)
{
    numChildren = 0;

    if (data == nullptr || numBytes == 0)
        return {};

    try
    {
        const auto* bytes = static_cast<const juce::uint8*> (data);
        juce::ValueTree root;
        juce::int64 count = 0;

        if (! TreeDecoder<false> (bytes, numBytes, limits).decodeRoot (root, count)
            || ! TreeDecoder<true> (bytes, numBytes, limits).decodeRoot (root, count))
            return {};

        numChildren = count;
        return root;
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}

bool VK_GzipHandler::readContentFromFile (juce::File file, const Limits& limits, juce::MemoryBlock& dest)
{
    dest.reset();

    if (file == juce::File() || ! isRegularFile (file))
        return false;

    try
    {
        const auto size = file.getSize();

        if (size <= 0 || size > limits.maxFileBytes)
            return false;

        juce::FileInputStream in (file);

        if (! in.openedOk())
            return false;

        // Read the opened file to its end, at most one byte beyond the limit. The stream's own
        // length query looks at the path again, which may name a newer file by now.
        juce::MemoryBlock compressed;
        {
            juce::MemoryOutputStream collected (compressed, false);
            char chunk[16384];

            while ((juce::int64) collected.getDataSize() <= limits.maxFileBytes)
            {
                const auto n = in.read (chunk, (int) sizeof (chunk));
                if (n <= 0)
                    break;
                collected.write (chunk, (size_t) n);
            }
        }

        if ((juce::int64) compressed.getSize() > limits.maxFileBytes)
            return false;

        if (decompressZlib (compressed.getData(), compressed.getSize(), limits.maxContentBytes, dest))
            return true;
    }
    catch (const std::bad_alloc&)
    {
    }

    dest.reset();
    return false;
}

bool VK_GzipHandler::isRegularFile (const juce::File& file)
{
    struct stat info;
    return file.getFullPathName().isNotEmpty() && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

bool VK_GzipHandler::fileHolds (const juce::ValueTree& tree, const juce::File& file)
{
    if (! isRegularFile (file))
        return false;

    try
    {
        juce::MemoryBlock compressed;

        if (! compressZlib (tree, compressed) || file.getSize() != (juce::int64) compressed.getSize())
            return false;

        juce::FileInputStream in (file);

        if (! in.openedOk())
            return false;

        // One byte more than expected, in case the file grew since its size was taken.
        juce::MemoryBlock stored;
        in.readIntoMemoryBlock (stored, (ssize_t) compressed.getSize() + 1);
        return stored == compressed;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool VK_GzipHandler::writeValueTreeToFile (const juce::ValueTree& tree, juce::File file)
{
    if (file == juce::File())
        return false;

    // Write through a link to the file it names, so the link stays a link.
    if (file.isSymbolicLink())
        file = file.getLinkedTarget();

    if (file.isDirectory() || ! file.getParentDirectory().createDirectory().wasOk())
        return false;

    try
    {
        juce::MemoryBlock compressed;

        if (! compressZlib (tree, compressed))
            return false;

        const auto temporary = hiddenSiblingFor (file);

        if (temporary == juce::File())
            return false;

        bool written = false;

        {
            juce::FileOutputStream out (temporary);

            if (out.openedOk())
            {
                written = out.write (compressed.getData(), compressed.getSize());
                out.flush(); // also forces the bytes to disk before the rename
                written = written && out.getStatus().wasOk();
            }
        }

        // rename() replaces the old file in one step; it fails (and changes nothing) for a folder.
        if (written && std::rename (temporary.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0)
            return true;

        temporary.deleteFile();
        return false;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}
