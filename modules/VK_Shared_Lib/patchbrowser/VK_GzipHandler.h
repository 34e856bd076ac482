#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Stores one value tree in a file and reads it back, compressed.

    The file is exactly one zlib stream (zlib header 78 9C, default level, 15-bit window) whose
    content is the tree in the framework's binary value-tree form (ValueTree::writeToStream).
    An invalid tree is stored as the three zero bytes of an empty tree and reads back invalid.

    Every file read here comes from outside (the properties file, the patch library, collection
    files that users exchange), so reading is bounded: the file size, the decompressed size,
    the nesting depth and the number of nodes are capped, the zlib stream must be complete with
    a matching checksum, and the content must be exactly one well-formed tree. A file that
    breaks any of these reads as the invalid tree; nothing of it is kept.

    Writing replaces the file atomically: the new content goes into a hidden sibling that is
    then renamed over the file, so a reader (or a crash) never sees a half-written file. */
class VK_GzipHandler
{
public:
    /** Bounds of reading. The defaults leave room for large patch libraries and collections. */
    struct Limits
    {
        /** Largest compressed file that is opened at all. */
        juce::int64 maxFileBytes = 32 * 1024 * 1024;
        /** Largest decompressed content. */
        juce::int64 maxContentBytes = 96 * 1024 * 1024;
        /** Deepest nesting of trees, and separately of arrays inside a property value (the root is depth 1). */
        int maxDepth = 32;
        /** Most trees plus array elements in one file. */
        juce::int64 maxNodes = 1000000;
    };

    /** Writes the tree to the file, creating missing parent folders. The old content stays
        untouched unless the new one was written completely. Returns false (and leaves the
        file as it was) when the path is empty, names a folder, cannot be written, or the tree
        is beyond the default reading limits (it could not be read back). */
    static bool writeValueTreeToFile (const juce::ValueTree& tree, juce::File file);

    /** True when the file already holds exactly what writeValueTreeToFile would write for the
        tree, so that writing it again would change nothing. Reads the file's bytes only. */
    static bool fileHolds (const juce::ValueTree& tree, const juce::File& file);

    /** True for a path that names a regular file (after following links). A folder, a named
        pipe, a device or a socket is not one: opening a pipe or a device to read can block for good. */
    static bool isRegularFile (const juce::File& file);

    /** Reads a tree written by writeValueTreeToFile. Returns a new tree shared with nothing,
        or the invalid tree when the path is empty, names no regular file, or the file is
        damaged, foreign or beyond the limits. */
    static juce::ValueTree getValueTreeFromFile (juce::File file);
    static juce::ValueTree getValueTreeFromFile (juce::File file, const Limits& limits);

    /** Decodes the binary value-tree form (uncompressed) with the given limits. The bytes must
        hold exactly one tree; anything else gives the invalid tree. */
    static juce::ValueTree readValueTreeFromData (const void* data, size_t numBytes);
    static juce::ValueTree readValueTreeFromData (const void* data, size_t numBytes, const Limits& limits);

    /** Reads a file written by writeValueTreeToFile up to the decompressed content (the binary
        value-tree form), within the limits' file and content sizes. False, with dest empty, when
        the path names no regular file or the file is damaged, foreign or beyond those limits. */
    static bool readContentFromFile (juce::File file, const Limits& limits, juce::MemoryBlock& dest);

    /** Only the root of the binary value-tree form: its type and properties (without children),
        and in numChildren the number of children it announces, without reading any of them. The
        invalid tree when the root itself is not well formed. Lets a reader refuse content by its
        size before decoding the rest. */
    static juce::ValueTree readRootFromData (const void* data, size_t numBytes, const Limits& limits, juce::int64& numChildren);

    /** Inflates one complete zlib stream into dest. False when the stream is damaged, cut
        short, needs a preset dictionary, or would decompress to more than maxContentBytes. */
    static bool decompressZlib (const void* data, size_t numBytes, juce::int64 maxContentBytes, juce::MemoryBlock& dest);

private:
    VK_GzipHandler() = delete;
};
