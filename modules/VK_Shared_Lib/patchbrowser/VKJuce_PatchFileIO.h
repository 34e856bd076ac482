#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** Reading and writing patch files, the one place where patch XML meets the disk.

    Patch files come from users, collections and other machines, so reading is guarded before the
    framework's parser sees a byte: the file size is capped, the element nesting is measured first
    (the parser recurses once per level), and document type declarations are refused (a patch has
    none, and entity declarations are how a small file grows without bound). Writing goes through
    the framework's XML writer with its default text form (declaration, CR LF line ends, attributes
    wrapped at 60 columns), into a temporary sibling that is then moved over the target. */
namespace VKJuce_PatchFileIO
{
    /** Largest patch file that is read. A patch of the instrument is about 40 KB. */
    constexpr juce::int64 maxPatchFileBytes = 2 * 1024 * 1024;
    /** Deepest element nesting accepted; a patch needs four levels. */
    constexpr int maxElementDepth = 32;

    /** Checks XML text for what the parser must not be given: nesting deeper than maxDepth,
        document type or entity declarations, and unterminated markup. */
    juce::Result checkXmlStructure (const juce::String& text, int maxDepth = maxElementDepth);

    /** Reads and parses an XML file within the limits above. On failure returns nullptr and
        puts a message in error; nothing is changed anywhere. */
    std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file, juce::Result& error);

    /** The value tree of a parsed document. Text content, which no patch has and a value tree
        cannot hold, is dropped. */
    juce::ValueTree toValueTree (juce::XmlElement& xml);

    /** Reads a patch file into a value tree: the root must be "patch". The invalid tree, with a
        message in error, for anything else. */
    juce::ValueTree readPatchFile (const juce::File& file, juce::Result& error);

    /** The XML text of a patch tree exactly as it is written to disk. */
    juce::String toPatchText (const juce::ValueTree& patch);

    /** True when every type and property name in the tree is a valid XML name. The framework's
        XML writer puts names into the text as they are, so a name holding markup (quotes, "<",
        ">", "&", blanks) would write a different document than the tree: such a tree is never written. */
    bool hasOnlyXmlNames (const juce::ValueTree& tree);

    /** Writes a patch tree to the file in the patch text form, replacing a file of that name
        whole. False when nothing could be written (also for a tree with a name that is not a valid
        XML name); the old file is then left as it was. */
    bool writePatchFile (const juce::ValueTree& patch, const juce::File& file);

    /** A test seam: a function writePatchFile calls (on its own thread) just before it writes a
        file, for tests that hold a job in the middle of its work. Null (none) unless a test sets it. */
    using WriteHook = void (*) (const juce::File& file);
    void setWriteHookForTests (WriteHook hook);

    /** Longest name part of a patch file, in bytes of UTF-8. With ".xml", and the temporary sibling
        a file is written through (the name, "_temp", up to eight hexadecimal digits and ".xml"),
        this stays within the 255 bytes a file name may take. */
    constexpr int maxFileNameStemBytes = 200;

    /** A name made a legal file name without extension: path separators and other characters that
        are not allowed are dropped, leading dots and surrounding blanks removed, and the result cut
        to at most maxBytes bytes of UTF-8 between two characters (a character keeps the combining
        marks that follow it, or goes with them). Empty when nothing is left. */
    juce::String legalFileNameStem (const juce::String& name, int maxBytes = maxFileNameStemBytes);

    /** The file a patch of this name is saved as in the folder: legalFileNameStem of the name
        with ".xml" appended. Fails for a folder that is not an absolute path, for a name that
        leaves nothing (empty, ".", ".."), and whenever the result would not lie directly inside the folder. */
    juce::Result patchFileFor (const juce::String& folderPath, const juce::String& patchName, juce::File& result);
}
