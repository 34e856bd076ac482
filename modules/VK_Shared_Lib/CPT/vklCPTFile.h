#pragma once

#include "vklCPTFileInput.h"
#include "vklFileSystemProvider.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <memory>
#include <vector>

/** The editor's resource archive "data.cpt5": opens it, reads its header and table of contents,
    answers questions about its paths and opens input streams on its entries (vklCPTFormat.h gives the
    layout). The image handler opens one at start-up; message thread only.

    Every count, length and offset of the header and the table of contents is checked against the
    file's size, the file must be whole 4096-byte blocks, a short read is damage, and entry paths that
    climb out of the archive (a ".." component, a leading "/") make the archive unacceptable. Every
    failure throws Exception; nothing here catches it. */
namespace vantik::vkl
{
    /** One entry of the table of contents. */
    struct CPTTOCEntry
    {
        juce::String path;
        juce::uint64 offset = 0;
        juce::uint32 size = 0;
        bool isFolder = false;
        juce::uint32 id = 0;
        juce::uint32 parentId = 0;
    };

    class CPTFile : public FileSystemProvider
    {
    public:
        /** Opens and parses the archive; throws Exception when it cannot be opened or is not acceptable. */
        explicit CPTFile (const juce::String& archivePath);
        ~CPTFile() override;

        bool IsPathFolder (const juce::String& path) override;
        bool PathExists (const juce::String& path) override;
        void GetPathChildren (const juce::String& path, std::vector<juce::String>& children) override;
        CPTFileInput* CreateInputStreamForPath (const juce::String& path) override;

        /** Extracts a file entry once into this archive's private folder below the extraction folder
            (see setExtractionFolder) and returns it; the empty file for an unknown path, a folder
            entry, no extraction folder, or a folder that is not private to this user. */
        juce::File GetJuceFileForPath (const juce::String& path) override;

        /** Where GetJuceFileForPath extracts: a sub-folder named after the archive's identity, below
            this folder; both are made readable by this user only (mode 0700). Unset, nothing is extracted. */
        void setExtractionFolder (const juce::File& folder) { extractionFolder = folder; }

        /** Reads a whole entry into memory (throws Exception on a damaged read); null for an unknown path. */
        std::unique_ptr<juce::MemoryBlock> readEntry (const juce::String& path);

        const std::vector<CPTTOCEntry>& getEntries() const noexcept { return entries; }
        bool isArchiveEnciphered() const noexcept { return isEnciphered; }
        float getVersion() const noexcept { return version; }
        juce::uint32 getInfoLength() const noexcept { return infoLength; }
        juce::uint32 getHeaderValue() const noexcept { return headerValue; }
        /** A 64-bit identity of this archive file: its path, size, inode, modification time and table of contents. */
        juce::uint64 getIdentity() const noexcept { return identity; }

    private:
        struct FileCloser
        {
            void operator() (std::FILE* f) const noexcept { if (f != nullptr) std::fclose (f); }
        };

        const CPTTOCEntry* findEntry (const juce::String& path) const;
        void LoadBlock (int k);
        void readHeaderBytes (void* dest, juce::uint32 numBytes);
        juce::uint32 readUInt32();
        juce::uint16 readUInt16();
        bool GetChunkInfo (const char* tag, juce::uint32& length);
        void readEntries (juce::uint32 count);

        juce::uint32 headerValue = 0;
        juce::uint32 infoLength = 0;
        float version = 0.0f;
        juce::String archivePath;
        bool isEnciphered = false;
        juce::uint32 key[4] {};
        std::unique_ptr<std::FILE, FileCloser> file;
        std::vector<CPTTOCEntry> entries;
        unsigned char block[4096] {};
        int cachedBlock = -1; // an int rather than 16 bits: archives may be longer than 32767 blocks
        juce::uint32 position = 0;

        juce::uint64 fileSize = 0;
        juce::uint64 identity = 0;
        juce::File extractionFolder;
    };

    /** Makes the folder (and its missing parents) and restricts it to this user (mode 0700). False
        when it is not a real folder of this user's that only they can read and write. */
    bool makePrivateFolder (const juce::File& folder);
}
