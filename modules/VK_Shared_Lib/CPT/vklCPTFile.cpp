/*
 * Opens a block-structured archive, checks its header, reads its table of entries and answers path
 * queries against that table. The constructor parses everything through readHeaderBytes, which
 * reads at a moving position through a one-block cache filled by LoadBlock; when the archive is
 * enciphered, LoadBlock deciphers every block after block 0. Entry contents come through separate
 * CPTFileInput streams opened on the archive path. GetJuceFileForPath copies an entry into a
 * private folder named after a hash of the archive and its table.
 */
#include "vklCPTFile.h"

#include "vklCPTFormat.h"
#include "vklException.h"

#include <sys/stat.h>
#include <unistd.h>

namespace vantik::vkl
{
namespace
{
    constexpr const char* invalidFile = "Invalid CPT File";

    // Maps each byte to the code point of the same value, as Latin-1 does, and appends a
    // terminator. Names containing a zero byte are rejected before this is called, so a name is
    // never cut short.
    juce::String fromLatin1 (const std::vector<unsigned char>& bytes)
    {
        std::vector<juce::juce_wchar> chars (bytes.begin(), bytes.end());
        chars.push_back (0);
        return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (chars.data())));
    }

    /** Paths that would climb out of the folder they are extracted into. */
    bool isUnsafePath (const juce::String& path)
    {
        // Rejects absolute paths and any path with a ".." component between slashes.
        if (path.startsWithChar ('/'))
            return true;
        for (auto& part : juce::StringArray::fromTokens (path, "/", ""))
            if (part == "..")
                return true;
        return false;
    }

    // One 64-bit FNV-1a step per byte: xor the byte in, then multiply by the prime, wrapping
    // modulo 2^64. Because h carries the state between calls, several pieces hash as one stream.
    juce::uint64 fnv1a (juce::uint64 h, const void* data, size_t n)
    {
        auto* p = static_cast<const unsigned char*> (data);
        for (size_t i = 0; i < n; ++i)
        {
            h ^= p[i];
            h *= 0x100000001b3ull;
        }
        return h;
    }
}

// Returns true only for a real directory owned by the effective user with no group or other
// permission bits. lstat does not follow links, so a symbolic link in place of the folder fails
// the S_ISDIR test.
bool makePrivateFolder (const juce::File& folder)
{
    if (! folder.isDirectory() && ! folder.createDirectory())
        return false;

    const auto path = folder.getFullPathName();
    struct stat info {};
    if (::lstat (path.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::geteuid())
        return false;

    if ((info.st_mode & 0777) != 0700 && ::chmod (path.toRawUTF8(), 0700) != 0)
        return false;

    return ::lstat (path.toRawUTF8(), &info) == 0 && (info.st_mode & 0077) == 0;
}

CPTFile::CPTFile (const juce::String& path)
    : archivePath (path)
{
    file.reset (std::fopen (archivePath.toRawUTF8(), "rb"));
    if (file == nullptr)
        VKL_THROW ("Couldn't open file", Exception::cannotOpen);

    struct stat info {};
    if (::fstat (::fileno (file.get()), &info) != 0 || ! S_ISREG (info.st_mode))
        VKL_THROW ("Couldn't open file", Exception::cannotOpen);

    fileSize = static_cast<juce::uint64> (info.st_size);

    // Offsets are 32-bit and the content sits in whole blocks after block 0.
    if (fileSize < 2 * cpt::blockSize || fileSize % cpt::blockSize != 0 || fileSize > 0xffffffffull)
        VKL_THROW ("Not a valid CPT2 file", Exception::notAcceptable);

    LoadBlock (0);
    // Block 0 is loaded without deciphering, since LoadBlock deciphers only blocks after 0, so the
    // flag and the little-endian seed in bytes 1 to 4 are read as stored.
    if (block[0] == cpt::cipherFlag)
    {
        const juce::uint32 seed = juce::uint32 (block[1]) | (juce::uint32 (block[2]) << 8) | (juce::uint32 (block[3]) << 16) | (juce::uint32 (block[4]) << 24);
        cpt::deriveKey (seed, key);
        isEnciphered = true;
    }

    position = cpt::magicOffset;
    if (readUInt32() != cpt::magic)
        VKL_THROW ("Not a valid CPT2 file", Exception::notAcceptable);

    const auto whole = readUInt16();
    const auto hundredths = readUInt16();
    headerValue = readUInt32();
    // Two 16-bit fields give the whole part and the hundredths. For example, 5 and 0 give 5.0, the
    // only accepted version, while 4 and 99 give 4.99 and are refused.
    version = float (whole) + float (hundredths) * 0.01f;
    if (version != 5.0f)
        VKL_THROW ("Wrong Version of CPT File", Exception::notAcceptable);

    position = cpt::infoTagOffset;
    juce::uint32 length = 0;
    if (! GetChunkInfo ("INFO", length))
        VKL_THROW (invalidFile, Exception::notAcceptable);
    infoLength = length;

    // The index tag follows the INFO chunk's 4-byte tag, its 4-byte length and its payload. Twelve
    // bytes are needed there for the IDX! tag, its length and the entry count.
    const auto indexTag = juce::uint64 (cpt::infoTagOffset) + 8 + infoLength;
    if (indexTag + 12 > fileSize)
        VKL_THROW (invalidFile, Exception::notAcceptable);

    position = static_cast<juce::uint32> (indexTag);
    if (! GetChunkInfo ("IDX!", length))
        VKL_THROW (invalidFile, Exception::notAcceptable);

    readEntries (readUInt32());

    // The identity tells this file apart from every other archive and from its own later versions.
    juce::uint64 h = 0xcbf29ce484222325ull;
    h = fnv1a (h, archivePath.toRawUTF8(), archivePath.getNumBytesAsUTF8());
    const juce::int64 stamp[] { static_cast<juce::int64> (fileSize), static_cast<juce::int64> (info.st_dev), static_cast<juce::int64> (info.st_ino),
                                static_cast<juce::int64> (info.st_mtim.tv_sec), static_cast<juce::int64> (info.st_mtim.tv_nsec) };
    h = fnv1a (h, stamp, sizeof (stamp));
    for (auto& e : entries)
    {
        h = fnv1a (h, e.path.toRawUTF8(), e.path.getNumBytesAsUTF8());
        h = fnv1a (h, &e.offset, sizeof (e.offset));
        h = fnv1a (h, &e.size, sizeof (e.size));
    }
    identity = h;
}

CPTFile::~CPTFile() = default;

void CPTFile::readEntries (juce::uint32 count)
{
    // Each entry takes at least minimumEntrySize bytes, so a count that could not fit in the rest
    // of the file is refused before reserve allocates for it.
    if (juce::uint64 (count) * cpt::minimumEntrySize > fileSize - position)
        VKL_THROW (invalidFile, Exception::notAcceptable);

    entries.reserve (count);
    std::vector<unsigned char> name;

    for (juce::uint32 i = 0; i < count; ++i)
    {
        CPTTOCEntry e;
        e.isFolder = readUInt16() == 1;

        const auto nameLength = readUInt32();
        if (nameLength > fileSize - position)
            VKL_THROW (invalidFile, Exception::notAcceptable);

        name.resize (nameLength);
        if (nameLength > 0)
            readHeaderBytes (name.data(), nameLength);

        if (std::find (name.begin(), name.end(), 0) != name.end())
            VKL_THROW (invalidFile, Exception::notAcceptable);

        e.path = fromLatin1 (name);
        if (isUnsafePath (e.path))
            VKL_THROW (invalidFile, Exception::notAcceptable);

        e.offset = readUInt32();
        e.size = readUInt32();
        e.id = readUInt32();
        e.parentId = readUInt32();

        // The entry's data are read in whole blocks counted from its offset.
        const auto blocks = (juce::uint64 (e.size) + cpt::blockSize - 1) / cpt::blockSize;
        // The block count rounds up: a size one byte larger than blockSize needs two blocks, so
        // offset + 2 × blockSize must not pass the end of the file. The sum is done in 64 bits.
        if (e.offset + blocks * cpt::blockSize > fileSize)
            VKL_THROW (invalidFile, Exception::notAcceptable);

        entries.push_back (std::move (e));
    }
}

void CPTFile::LoadBlock (int k)
{
    // Marked empty first, so that if the read or the decipher throws, the buffer is not later
    // taken to hold block k.
    cachedBlock = -1;
    readArchiveBlock (file.get(), juce::uint64 (k) * cpt::blockSize, block);

    if (isEnciphered && k > 0)
        cpt::decipherBlock (block, sizeof (block), key);

    cachedBlock = k;
}

void CPTFile::readHeaderBytes (void* dest, juce::uint32 numBytes)
{
    if (juce::uint64 (position) + numBytes > fileSize)
        VKL_THROW (invalidFile, Exception::notAcceptable);

    auto* out = static_cast<unsigned char*> (dest);
    while (numBytes > 0)
    {
        // Copies block by block. With position two bytes before a block boundary and numBytes 4,
        // two bytes come from block k, then block k + 1 is loaded and two more bytes follow;
        // position ends just after the last byte copied.
        const auto k = static_cast<int> (position / cpt::blockSize);
        if (k != cachedBlock)
            LoadBlock (k);

        const auto inBlock = position % cpt::blockSize;
        const auto n = std::min (static_cast<juce::uint32> (cpt::blockSize - inBlock), numBytes);
        std::memcpy (out, block + inBlock, n);
        out += n;
        numBytes -= n;
        position += n;
    }
}

juce::uint32 CPTFile::readUInt32()
{
    unsigned char b[4];
    readHeaderBytes (b, 4);
    return juce::uint32 (b[0]) | (juce::uint32 (b[1]) << 8) | (juce::uint32 (b[2]) << 16) | (juce::uint32 (b[3]) << 24);
}

juce::uint16 CPTFile::readUInt16()
{
    unsigned char b[2];
    readHeaderBytes (b, 2);
    return static_cast<juce::uint16> (b[0] | (b[1] << 8));
}

bool CPTFile::GetChunkInfo (const char* tag, juce::uint32& length)
{
    // The tag is consumed even when it does not match, and length is written only on a match.
    char found[4];
    readHeaderBytes (found, 4);
    if (std::memcmp (found, tag, 4) != 0)
        return false;
    length = readUInt32();
    return true;
}

const CPTTOCEntry* CPTFile::findEntry (const juce::String& path) const
{
    for (auto& e : entries)
        if (e.path == path)
            return &e;
    return nullptr;
}

bool CPTFile::IsPathFolder (const juce::String& path)
{
    for (auto& e : entries)
        if (e.isFolder && e.path == path)
            return true;
    return false;
}

bool CPTFile::PathExists (const juce::String& path)
{
    return findEntry (path) != nullptr;
}

void CPTFile::GetPathChildren (const juce::String& path, std::vector<juce::String>& children)
{
    const CPTTOCEntry* folder = nullptr;
    // Only a folder entry can be the parent, and the parent's own entry is skipped in case its
    // parentId equals its id. Children are appended to the caller's vector without clearing it,
    // and an unknown path adds nothing.
    for (auto& e : entries)
        if (e.isFolder && e.path == path)
        {
            folder = &e;
            break;
        }

    if (folder == nullptr)
        return;

    for (auto& e : entries)
        if (e.parentId == folder->id && &e != folder)
            children.push_back (e.path);
}

CPTFileInput* CPTFile::CreateInputStreamForPath (const juce::String& path)
{
    // The caller owns the returned stream and must delete it; an unknown path gives nullptr.
    if (auto* e = findEntry (path))
        return new CPTFileInput (archivePath, e->offset, e->size, key, isEnciphered);
    return nullptr;
}

std::unique_ptr<juce::MemoryBlock> CPTFile::readEntry (const juce::String& path)
{
    std::unique_ptr<CPTFileInput> in (CreateInputStreamForPath (path));
    if (in == nullptr)
        return {};

    auto data = std::make_unique<juce::MemoryBlock> (in->GetSize());
    if (in->Read (static_cast<unsigned char*> (data->getData()), in->GetSize()) != in->GetSize())
        VKL_THROW ("Short read in CPT2 archive", Exception::notAcceptable);
    return data;
}

juce::File CPTFile::GetJuceFileForPath (const juce::String& path)
{
    const auto* e = findEntry (path);
    if (e == nullptr || e->isFolder || extractionFolder == juce::File())
        return {};

    // The identity hashes the path, size, device, inode, modification time and table, so an
    // archive that changes in any of these gets a new subfolder, and a file already extracted
    // below it comes from the same archive.
    const auto folder = extractionFolder.getChildFile (juce::String::toHexString (static_cast<juce::int64> (identity)));
    if (! makePrivateFolder (extractionFolder) || ! makePrivateFolder (folder))
        return {};

    const auto target = folder.getChildFile (path);
    // Confirms that the resolved target stays below the folder, independently of the path check
    // made when the table was read.
    if (! target.isAChildOf (folder))
        return {};

    if (target.existsAsFile())
        return target;

    for (auto parent = target.getParentDirectory(); parent != folder; parent = parent.getParentDirectory())
        if (! parent.isDirectory() && ! parent.createDirectory())
            return {};

    const auto data = readEntry (path);

    // Written beside the target and renamed into place, so that a target is always complete.
    juce::TemporaryFile temp (target);
    if (! temp.getFile().replaceWithData (data->getData(), data->getSize()) || ! temp.overwriteTargetFileWithTemporary())
        return {};
    return target;
}
}
