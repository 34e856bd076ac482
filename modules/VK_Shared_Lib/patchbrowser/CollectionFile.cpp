/*
 * Writes and reads collection files. write turns each patch file readable as XML into a child
 * value tree under a root carrying the collection's name and instrument, tallies kept and skipped
 * files, and saves the root through the gzip container. readContents loads the bytes once, decodes
 * only the root to learn the patch count, then decodes the whole tree from the same bytes only
 * within maxPatches; read keeps just an ok tree.
 */
#include "CollectionFile.h"

#include "VKJuce_PatchFileIO.h"
#include "VK_GzipHandler.h"

namespace CollectionFile
{
juce::String extensionFor (juce::uint32 code)
{
    auto text = juce::String ((juce::int64) code);

    // A code whose decimal text has four characters, such as 1234, gives ".1234Col"; any other
    // code is spelled from its hexadecimal digits, one character per byte.
    if (text.length() != 4)
    {
        // The hexadecimal digits, two at a time, each pair one character.
        const auto hex = juce::String::toHexString ((juce::int64) code);
        text.clear();
        for (int i = 0; i + 1 < hex.length(); i += 2)
            text += juce::String::charToString ((juce::juce_wchar) hex.substring (i, i + 2).getHexValue32());
    }

    return "." + text.toLowerCase() + "Col";
}

juce::String extension()
{
    return extensionFor (productCode);
}

WriteResult write (const juce::File& target, const juce::String& name, const juce::Array<juce::File>& patchFiles)
{
    WriteResult result;
    juce::ValueTree root (rootType);
    root.setProperty (nameProperty, name, nullptr);
    root.setProperty (instrumentProperty, instrumentName, nullptr);

    for (const auto& file : patchFiles)
    {
        // Read within the patch reader's bounds; a file that is no longer a document is left out.
        auto error = juce::Result::ok();
        auto xml = VKJuce_PatchFileIO::readXmlFile (file, error);
        if (xml == nullptr)
        {
            result.unreadable.add (file);
            continue;
        }

        root.appendChild (VKJuce_PatchFileIO::toValueTree (*xml), nullptr);
        ++result.patches;
    }

    result.written = VK_GzipHandler::writeValueTreeToFile (root, target);
    return result;
}

Contents readContents (const juce::File& file)
{
    Contents contents;
    const VK_GzipHandler::Limits limits;
    juce::MemoryBlock content;

    if (! VK_GzipHandler::readContentFromFile (file, limits, content))
        return contents;

    auto root = VK_GzipHandler::readRootFromData (content.getData(), content.getSize(), limits, contents.patches);

    if (! root.hasType (rootType))
        return contents;

    // The root alone is kept so a caller can still show the collection's name and patch count.
    if (contents.patches > maxPatches)
    {
        contents.status = Contents::Status::tooManyPatches;
        contents.tree = root;
        return contents;
    }

    // The same bytes are decoded a second time, now with every patch.
    auto tree = VK_GzipHandler::readValueTreeFromData (content.getData(), content.getSize(), limits);

    if (! tree.hasType (rootType))
        return contents;

    contents.status = Contents::Status::ok;
    contents.tree = tree;
    return contents;
}

juce::ValueTree read (const juce::File& file)
{
    auto contents = readContents (file);
    return contents.status == Contents::Status::ok ? contents.tree : juce::ValueTree();
}
} // namespace CollectionFile
