/*
 * Reads one entry of the archive. Each Read finds the 4096-byte block of the entry that holds the
 * current position. It loads that whole block into a one-block cache and deciphers it when the
 * archive is enciphered, then copies bytes out of the cache. Every stream opens its own FILE
 * handle in the constructor, so streams on the same archive never move each other's file position.
 */
#include "vklCPTFileInput.h"

#include "vklCPTFormat.h"
#include "vklException.h"

#include <algorithm>

namespace vantik::vkl
{
void readArchiveBlock (std::FILE* file, juce::uint64 start, unsigned char (&block)[4096])
{
    // A non-zero result from the C library becomes the exception's code, in place of one of the
    // reader's own codes.
    const auto result = fseeko (file, static_cast<off_t> (start), SEEK_SET);
    if (result != 0)
        VKL_THROW ("Couldn't seek to offset in CPT2 archive", result);

    if (std::fread (block, 1, sizeof (block), file) != sizeof (block))
        VKL_THROW ("Short read in CPT2 archive", Exception::notAcceptable);
}

CPTFileInput::CPTFileInput (juce::String path, juce::uint64 entryOffset, juce::uint32 entrySize, const juce::uint32* entryKey, bool enciphered)
    : archivePath (std::move (path)), offset (entryOffset), size (entrySize), isEnciphered (enciphered)
{
    // Exactly four words are copied, which is the XTEA key size, so a non-null key must point at
    // four words.
    if (entryKey != nullptr)
        std::copy (entryKey, entryKey + 4, key);

    file.reset (std::fopen (archivePath.toRawUTF8(), "rb"));
    if (file == nullptr)
        VKL_THROW ("Couldn't open file", Exception::cannotOpen);
}

CPTFileInput::~CPTFileInput() = default;

void CPTFileInput::LoadBlock (int k)
{
    if (file == nullptr)
        VKL_THROW ("Couldn't open file", Exception::cannotOpen);

    // The cache is marked empty before the read, so if the seek or read throws, the next Read does
    // not take the partly filled buffer for block k.
    cachedBlock = -1;
    readArchiveBlock (file.get(), offset + juce::uint64 (k) * cpt::blockSize, block);

    if (isEnciphered)
        cpt::decipherBlock (block, sizeof (block), key);

    cachedBlock = k;
}

unsigned int CPTFileInput::Read (unsigned char* buffer, unsigned int count)
{
    unsigned int copied = 0;
    while (copied < count && position < size)
    {
        // The block index counts from the entry's offset. With position 9000, k is 2 and inBlock
        // is 808.
        const auto k = static_cast<int> (position / cpt::blockSize);
        if (k != cachedBlock)
            LoadBlock (k);

        const auto inBlock = position % cpt::blockSize;
        // Copies the smallest of three amounts: what is left in the block, in the entry and in the
        // request. At inBlock 808 with 500 entry bytes left and 1000 wanted, 500 are copied.
        const auto n = std::min ({ static_cast<juce::uint32> (cpt::blockSize - inBlock), size - position, count - copied });
        std::memcpy (buffer + copied, block + inBlock, n);
        copied += n;
        position += n;
    }
    return copied;
}

void CPTFileInput::ReadLine (unsigned char* buffer, unsigned int count)
{
    if (count < 1)
        return;

    unsigned int n = 0;
    // Stops one byte short of count so there is room for the terminator. A count of 1 writes only
    // the zero byte.
    while (n + 1 < count)
    {
        unsigned char c = 0;
        if (Read (&c, 1) != 1)
            break;
        buffer[n++] = c;
        if (c == 10)
            break;
    }
    buffer[n] = 0;
}

float CPTFileInput::ReadFloat (ENDIANNESS)
{
    VKL_THROW ("Unimplemented", Exception::notAcceptable);
}

void CPTFileInput::Seek (unsigned int n, POS origin)
{
    switch (origin)
    {
        case START: position = n; break;
        case CURRENT: position += n; break;
        case END: position = size - n; break;
        default: break;
    }
}

void CPTFileInput::Close()
{
    file.reset();
    position = 0;
}
}
