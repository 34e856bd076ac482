#pragma once

// Collection files (".krv2Col"): the patches of one collection in a single file that users pass
// around. The file is the library's compressed value-tree container (VK_GzipHandler) holding a
// root "VANTIK_COLLECTION" with "name" (the file's name) and "instrument", and one child per patch:
// the patch file's document as a value tree. Reading is bounded like every outside file (size,
// nesting and node count are capped by VK_GzipHandler); the patches inside are checked one by one
// by whoever imports them. Any thread; nothing here touches the library.

#include <juce_data_structures/juce_data_structures.h>

namespace CollectionFile
{
    /** The root's type. */
    inline const juce::Identifier rootType { "VANTIK_COLLECTION" };
    inline const juce::Identifier nameProperty { "name" };
    inline const juce::Identifier instrumentProperty { "instrument" };

    /** The instrument whose collections these are. */
    inline const juce::String instrumentName { "Korvalinde2" };
    /** The plug-in's four-character product code. */
    constexpr juce::uint32 productCode = ('K' << 24) | ('r' << 16) | ('v' << 8) | '2';

    /** "." + the product code as text, in lower case, + "Col": the code's decimal text when it is
        four characters long, otherwise its four characters. */
    juce::String extensionFor (juce::uint32 code);
    /** The extension of this instrument's collection files, ".krv2Col". */
    juce::String extension();

    /** What writing a collection did. */
    struct WriteResult
    {
        /** True when the file was written. */
        bool written = false;
        /** Patches put into the file. */
        int patches = 0;
        /** Patch files left out because they could not be read as XML documents. */
        juce::Array<juce::File> unreadable;
    };

    /** Writes the patch files, in order, into a collection file named `name`, replacing the file's
        content (atomically: a failed write leaves the old file). */
    WriteResult write (const juce::File& target, const juce::String& name, const juce::Array<juce::File>& patchFiles);

    /** Most patches one collection file may hold. Collections hold tens to a few hundred patches;
        a thousand complete patches (about 620 trees each) still read within the container's bounds,
        and importing them takes seconds. A file announcing more is refused before it is decoded. */
    constexpr int maxPatches = 1000;

    /** What reading a collection file found. */
    struct Contents
    {
        enum class Status
        {
            /** `tree` is the whole collection. */
            ok,
            /** The file cannot be read, or its root is not a collection: `tree` is invalid. */
            unreadable,
            /** The file holds more than maxPatches patches: `tree` is only the root with its
                properties, nothing of the patches was read. */
            tooManyPatches
        };

        Status status = Status::unreadable;
        juce::ValueTree tree;
        /** The number of patches the file holds (ok and tooManyPatches). */
        juce::int64 patches = 0;
    };

    /** Reads a collection file within the container's bounds; the number of patches is checked
        from the root alone, before any patch is decoded. */
    Contents readContents (const juce::File& file);

    /** The collection tree of a file, or the invalid tree when the file cannot be read, its root
        is not a collection, or it holds more than maxPatches patches. */
    juce::ValueTree read (const juce::File& file);
}
