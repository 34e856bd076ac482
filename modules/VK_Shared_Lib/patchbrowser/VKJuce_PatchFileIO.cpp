#include "VKJuce_PatchFileIO.h"
#include "VK_GzipHandler.h"

#include <atomic>
#include <string_view>

namespace VKJuce_PatchFileIO
{
namespace
{
    const juce::Identifier patchTag { "patch" };

    bool startsWith (std::string_view text, size_t pos, std::string_view prefix)
    {
        return text.compare (pos, prefix.size(), prefix) == 0;
    }
}

juce::Result checkXmlStructure (const juce::String& text, int maxDepth)
{
    // Markup characters are all ASCII and never occur inside a UTF-8 multi-byte sequence, so the
    // bytes can be walked directly.
    const std::string_view v (text.toRawUTF8(), text.getNumBytesAsUTF8());
    constexpr auto npos = std::string_view::npos;
    int depth = 0;

    for (size_t i = v.find ('<'); i != npos; i = v.find ('<', i))
    {
        if (startsWith (v, i, "<!--"))
        {
            const auto end = v.find ("-->", i + 4);
            if (end == npos)
                return juce::Result::fail ("The XML has an unterminated comment.");
            i = end + 3;
            continue;
        }

        if (startsWith (v, i, "<![CDATA["))
        {
            const auto end = v.find ("]]>", i + 9);
            if (end == npos)
                return juce::Result::fail ("The XML has an unterminated CDATA section.");
            i = end + 3;
            continue;
        }

        if (startsWith (v, i, "<!"))
            return juce::Result::fail ("The XML declares a document type or entities; a patch never does.");

        if (startsWith (v, i, "<?"))
        {
            const auto end = v.find ("?>", i + 2);
            if (end == npos)
                return juce::Result::fail ("The XML has an unterminated processing instruction.");
            i = end + 2;
            continue;
        }

        const bool closing = startsWith (v, i, "</");
        size_t j = i + 1;
        char quote = 0;

        for (; j < v.size(); ++j)
        {
            const char c = v[j];

            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                break;
            }
        }

        if (j >= v.size())
            return juce::Result::fail ("The XML ends inside a tag.");

        if (closing)
        {
            if (depth > 0)
                --depth;
        }
        else if (v[j - 1] != '/' && ++depth > maxDepth)
        {
            return juce::Result::fail ("The XML is nested more than " + juce::String (maxDepth) + " levels deep.");
        }

        i = j + 1;
    }

    return juce::Result::ok();
}

std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file, juce::Result& error)
{
    if (! file.existsAsFile())
    {
        error = juce::Result::fail ("The file \"" + file.getFullPathName() + "\" does not exist.");
        return {};
    }

    // A named pipe or a device would block the reader until something writes to it.
    if (! VK_GzipHandler::isRegularFile (file))
    {
        error = juce::Result::fail ("\"" + file.getFullPathName() + "\" is not a regular file.");
        return {};
    }

    if (file.getSize() > maxPatchFileBytes)
    {
        error = juce::Result::fail ("The file \"" + file.getFileName() + "\" is too large to be a patch.");
        return {};
    }

    juce::FileInputStream in (file);

    if (! in.openedOk())
    {
        error = juce::Result::fail ("The file \"" + file.getFileName() + "\" cannot be read: " + in.getStatus().getErrorMessage());
        return {};
    }

    // Read at most one byte more than allowed, in case the file grew since its size was taken.
    juce::MemoryBlock data;
    in.readIntoMemoryBlock (data, (ssize_t) maxPatchFileBytes + 1);

    if ((juce::int64) data.getSize() > maxPatchFileBytes)
    {
        error = juce::Result::fail ("The file \"" + file.getFileName() + "\" is too large to be a patch.");
        return {};
    }

    const auto text = juce::String::createStringFromData (data.getData(), (int) data.getSize());

    if (auto check = checkXmlStructure (text); check.failed())
    {
        error = juce::Result::fail ("The file \"" + file.getFileName() + "\" is not a usable patch: " + check.getErrorMessage());
        return {};
    }

    juce::XmlDocument doc (text);
    auto xml = doc.getDocumentElement();

    if (xml == nullptr)
    {
        const auto why = doc.getLastParseError();
        error = juce::Result::fail ("The file \"" + file.getFileName() + "\" is not valid XML"
                                    + (why.isNotEmpty() ? ": " + why : juce::String ("."))) ;
        return {};
    }

    error = juce::Result::ok();
    return xml;
}

namespace
{
    void dropTextElements (juce::XmlElement& xml)
    {
        xml.deleteAllTextElements();

        for (auto* child : xml.getChildIterator())
            dropTextElements (*child);
    }
}

juce::ValueTree toValueTree (juce::XmlElement& xml)
{
    dropTextElements (xml); // nesting is bounded by the structure check
    return juce::ValueTree::fromXml (xml);
}

juce::ValueTree readPatchFile (const juce::File& file, juce::Result& error)
{
    auto xml = readXmlFile (file, error);

    if (xml == nullptr)
        return {};

    if (xml->getTagName() != patchTag.toString())
    {
        error = juce::Result::fail ("The file \"" + file.getFileName() + "\" is not a patch.");
        return {};
    }

    return toValueTree (*xml);
}

juce::String toPatchText (const juce::ValueTree& patch)
{
    if (auto xml = patch.createXml())
        return xml->toString();

    return {};
}

bool hasOnlyXmlNames (const juce::ValueTree& tree)
{
    if (! juce::XmlElement::isValidXmlName (tree.getType().toString()))
        return false;

    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (! juce::XmlElement::isValidXmlName (tree.getPropertyName (i).toString()))
            return false;

    for (const auto& child : tree)
        if (! hasOnlyXmlNames (child))
            return false;

    return true;
}

namespace
{
std::atomic<WriteHook> writeHook { nullptr };
}

void setWriteHookForTests (WriteHook hook)
{
    writeHook.store (hook);
}

bool writePatchFile (const juce::ValueTree& patch, const juce::File& file)
{
    // The framework would replace an empty folder of that name; a folder is never replaced.
    if (file.isDirectory() || ! patch.isValid() || ! hasOnlyXmlNames (patch))
        return false;

    auto xml = patch.createXml();

    if (auto hook = writeHook.load())
        hook (file);

    // Written to a temporary file that then replaces the old one.
    return xml != nullptr && xml->writeTo (file);
}

namespace
{
    /** Characters drawn together with the one before them: combining marks, variation selectors,
        skin-tone modifiers, tag characters and the zero-width joiner. */
    bool attachesToPrevious (juce::juce_wchar c) noexcept
    {
        return (c >= 0x0300 && c <= 0x036f) || (c >= 0x1ab0 && c <= 0x1aff) || (c >= 0x1dc0 && c <= 0x1dff)
            || (c >= 0x20d0 && c <= 0x20ff) || (c >= 0xfe20 && c <= 0xfe2f) || (c >= 0xfe00 && c <= 0xfe0f)
            || (c >= 0x3099 && c <= 0x309a) || c == 0x200d || (c >= 0x1f3fb && c <= 0x1f3ff)
            || (c >= 0xe0020 && c <= 0xe007f) || (c >= 0xe0100 && c <= 0xe01ef);
    }

    /** The longest start of the text that takes at most maxBytes bytes of UTF-8, ending between
        two characters; where that would part a character from the marks that follow it, the
        character goes too (unless nothing else would be left). */
    juce::String cutToBytes (const juce::String& text, int maxBytes)
    {
        if ((int) text.getNumBytesAsUTF8() <= maxBytes)
            return text;

        auto p = text.getCharPointer();
        const auto* start = p.getAddress();
        const char* cut = start;  // end of the longest start that fits
        const char* base = start; // where the character whose marks follow began
        juce::juce_wchar last = 0;

        for (;;)
        {
            const auto* here = p.getAddress();
            const auto c = p.getAndAdvance();

            if (c == 0)
                break;

            if (p.getAddress() - start > maxBytes)
            {
                // A joiner binds the next character too: it never ends the cut.
                if ((attachesToPrevious (c) || last == 0x200d) && base > start)
                    cut = base;
                break;
            }

            if (! attachesToPrevious (c) && last != 0x200d)
                base = here;

            cut = p.getAddress();
            last = c;
        }

        return juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (cut));
    }
}

juce::String legalFileNameStem (const juce::String& name, int maxBytes)
{
    juce::String leaf;
    for (auto c : juce::File::createLegalFileName (name))
        if (c >= 0x20 && c != 0x7f)
            leaf += juce::String::charToString (c);

    leaf = leaf.trim().trimCharactersAtStart (". ").trim();

    // File names are limited in bytes, not in characters: 128 characters of emoji take 512.
    return cutToBytes (leaf, maxBytes).trimEnd();
}

juce::Result patchFileFor (const juce::String& folderPath, const juce::String& patchName, juce::File& result)
{
    result = juce::File();

    if (! folderPath.startsWithChar (juce::File::getSeparatorChar()))
        return juce::Result::fail ("The patch folder \"" + folderPath + "\" is not a full path.");

    const juce::File folder (folderPath);
    const auto leaf = legalFileNameStem (patchName);

    if (leaf.isEmpty())
        return juce::Result::fail ("The patch name \"" + patchName + "\" cannot be used as a file name.");

    const juce::File target (folder.getFullPathName() + juce::File::getSeparatorString() + leaf + ".xml");

    if (target.getParentDirectory() != folder || target.getFileName() != leaf + ".xml")
        return juce::Result::fail ("The patch name \"" + patchName + "\" does not make a file inside its folder.");

    result = target;
    return juce::Result::ok();
}
} // namespace VKJuce_PatchFileIO
