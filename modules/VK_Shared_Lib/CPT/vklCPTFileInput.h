#pragma once

#include "vklInput.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <memory>

/** The input stream over one entry of the resource archive: reads the entry's bytes block by block
    (blocks of 4096 bytes counted from the entry's offset), deciphering each block as a whole when the
    archive is enciphered. Made by CPTFile::CreateInputStreamForPath; message thread only. */
namespace vantik::vkl
{
/** Reads the whole 4096-byte block that starts at `start` of an archive file into `block`.
    The archive is whole blocks, so a block that cannot be read in full means the file is damaged
    or was cut short since it was opened: throws on a failed seek or a short read. */
void readArchiveBlock (std::FILE* file, juce::uint64 start, unsigned char (&block)[4096]);

    class CPTFileInput : public Input
    {
    public:
        /** Opens its own stream on the archive; throws Exception ("Couldn't open file") when it cannot. */
        CPTFileInput (juce::String archivePath, juce::uint64 offset, juce::uint32 size, const juce::uint32* key, bool isEnciphered);
        ~CPTFileInput() override;

        /** Copies up to count bytes from the current position, never past the entry's end. A block
            that the file cannot deliver in full (the archive shrank) throws Exception. */
        unsigned int Read (unsigned char* buffer, unsigned int count) override;
        /** Copies up to and including the next line feed, at most count - 1 bytes, and adds a zero
            byte; a count of 0 returns at once and leaves the buffer alone. */
        void ReadLine (unsigned char* buffer, unsigned int count) override;
        /** Not supported: throws Exception ("Unimplemented"). */
        float ReadFloat (ENDIANNESS order) override;
        void Seek (unsigned int offset, POS origin) override;
        unsigned int CurPos() override { return position; }
        bool Eof() override { return position >= size; }
        void Close() override;
        unsigned int GetSize() override { return size; }

    private:
        struct FileCloser
        {
            void operator() (std::FILE* f) const noexcept { if (f != nullptr) std::fclose (f); }
        };

        void LoadBlock (int k);

        juce::String archivePath;
        juce::uint64 offset = 0;
        juce::uint32 size = 0;
        juce::uint32 key[4] {};
        juce::uint32 position = 0;
        std::unique_ptr<std::FILE, FileCloser> file;
        unsigned char block[4096] {};
        int cachedBlock = -1;
        bool isEnciphered = false;
    };
}
