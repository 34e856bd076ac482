/*
 * Builds an archive image in memory: a zeroed first block, then a header, an INFO record and an
 * index of folder and file entries, then each file's data starting on a block boundary. Writer
 * appends little-endian values and logs each one as a Field with kind, name, offset and length.
 * The index length and every file offset are written as zero placeholders and patched once known.
 * Enciphering, when asked for, writes a flag and the seed into the first block and enciphers each
 * block after it. collectFolder gathers a folder's files as sorted relative paths for
 * buildArchive.
 */
#include "CPTArchiveWriter.h"

#include "CPT/vklCPTFormat.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>

namespace krv::cpt
{
namespace
{
    namespace fmt = vantik::vkl::cpt;

    // Each value written through put is logged as a Field covering its byte range; padding,
    // patches and file data bypass put and are not logged.
    struct Writer
    {
        Archive archive;

        std::size_t size() const { return archive.bytes.size(); }

        void put (const void* data, std::size_t n, Field::Kind kind, std::string what)
        {
            archive.fields.push_back ({ kind, std::move (what), size(), n });
            auto* p = static_cast<const std::uint8_t*> (data);
            archive.bytes.insert (archive.bytes.end(), p, p + n);
        }

        void putU32 (std::uint32_t v, Field::Kind kind, std::string what)
        {
            // Low byte first, e.g. 0x01020304 is stored as 04 03 02 01.
            const std::uint8_t b[4] { std::uint8_t (v), std::uint8_t (v >> 8), std::uint8_t (v >> 16), std::uint8_t (v >> 24) };
            put (b, 4, kind, std::move (what));
        }

        void putU16 (std::uint16_t v, Field::Kind kind, std::string what)
        {
            const std::uint8_t b[2] { std::uint8_t (v), std::uint8_t (v >> 8) };
            put (b, 2, kind, std::move (what));
        }

        // Rounds the size up to a multiple of blockSize with zeros; a size already on a boundary
        // is unchanged.
        void padToBlock() { archive.bytes.resize ((size() + fmt::blockSize - 1) / fmt::blockSize * fmt::blockSize, 0); }
    };

    struct Entry
    {
        std::string path;
        bool isFolder;
        std::uint32_t id;
        std::uint32_t parentId;
        const std::vector<std::uint8_t>* data;
    };
}

Archive buildArchive (const std::vector<SourceFile>& files, const Options& options)
{
    // The table of contents: folders get ids as they first appear; id 0 is the archive's root.
    std::vector<Entry> entries;
    std::map<std::string, std::uint32_t> folderIds;
    std::uint32_t nextId = 1;

    for (auto& f : files)
    {
        // Empty and absolute paths are refused, since folders are found by splitting on '/'.
        if (f.path.empty() || f.path.front() == '/')
            throw std::invalid_argument ("not a relative path: " + f.path);

        std::uint32_t parent = 0;
        // Each prefix before a slash is a folder: for "a/b/c.txt" as the first file, "a" gets id 1
        // with parent 0, "a/b" id 2 with parent 1, and the file id 3 with parent 2. Later files
        // reuse these ids.
        for (std::size_t slash = f.path.find ('/'); slash != std::string::npos; slash = f.path.find ('/', slash + 1))
        {
            const auto folder = f.path.substr (0, slash);
            auto it = folderIds.find (folder);
            if (it == folderIds.end())
            {
                it = folderIds.emplace (folder, nextId++).first;
                entries.push_back ({ folder, true, it->second, parent, nullptr });
            }
            parent = it->second;
        }
        // Points into the caller's files, which stay alive for the whole call.
        entries.push_back ({ f.path, false, nextId++, parent, &f.data });
    }

    Writer w;
    // The header starts after one zeroed block; encipherArchive writes its flag and seed there.
    w.archive.bytes.assign (fmt::blockSize, 0);

    w.putU32 (fmt::magic, Field::Kind::tag, "magic");
    w.putU16 (fmt::versionWhole, Field::Kind::version, "version whole");
    w.putU16 (fmt::versionHundredths, Field::Kind::version, "version hundredths");
    w.putU32 (options.headerValue, Field::Kind::value, "header value");
    w.put ("INFO", 4, Field::Kind::tag, "INFO tag");
    w.putU32 (std::uint32_t (options.info.size()), Field::Kind::length, "INFO length");
    w.put (options.info.data(), options.info.size(), Field::Kind::name, "INFO data");
    w.put ("IDX!", 4, Field::Kind::tag, "IDX! tag");

    const auto indexLengthAt = w.size();
    w.putU32 (0, Field::Kind::length, "index length");
    w.putU32 (std::uint32_t (entries.size()), Field::Kind::count, "entry count");

    std::vector<std::size_t> offsetFieldAt;
    for (auto& e : entries)
    {
        w.putU16 (e.isFolder ? 1 : 0, Field::Kind::kind, e.path + " kind");
        w.putU32 (std::uint32_t (e.path.size()), Field::Kind::nameLength, e.path + " name length");
        w.put (e.path.data(), e.path.size(), Field::Kind::name, e.path + " name");
        offsetFieldAt.push_back (w.size());
        w.putU32 (0, Field::Kind::offset, e.path + " offset");
        w.putU32 (e.data != nullptr ? std::uint32_t (e.data->size()) : 0, Field::Kind::size, e.path + " size");
        w.putU32 (e.id, Field::Kind::id, e.path + " id");
        w.putU32 (e.parentId, Field::Kind::parentId, e.path + " parent id");
    }

    // Counts the bytes after the length field itself: the entry count and every entry.
    const auto indexLength = std::uint32_t (w.size() - indexLengthAt - 4);
    auto patchU32 = [&w] (std::size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            w.archive.bytes[at + std::size_t (i)] = std::uint8_t (v >> (8 * i));
    };
    patchU32 (indexLengthAt, indexLength);

    // entries and offsetFieldAt are parallel, one slot per entry; folders have no data and keep
    // offset 0.
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        if (entries[i].data == nullptr)
            continue;
        w.padToBlock();
        // Checked before patching because offsets are stored as 32 bits.
        if (w.size() > 0xffffffffu)
            throw std::length_error ("archive larger than 4 GB");
        patchU32 (offsetFieldAt[i], std::uint32_t (w.size()));
        w.archive.bytes.insert (w.archive.bytes.end(), entries[i].data->begin(), entries[i].data->end());
    }
    w.padToBlock();

    if (options.encipher)
        encipherArchive (w.archive.bytes, options.seed);

    return std::move (w.archive);
}

void encipherArchive (std::vector<std::uint8_t>& bytes, std::uint32_t seed)
{
    // Needs at least one whole block and whole blocks only; buildArchive's output always
    // qualifies, as it starts with one block and ends padded.
    if (bytes.size() < fmt::blockSize || bytes.size() % fmt::blockSize != 0)
        throw std::invalid_argument ("an archive is whole blocks");

    bytes[0] = fmt::cipherFlag;
    for (int i = 0; i < 4; ++i)
        bytes[std::size_t (1 + i)] = std::uint8_t (seed >> (8 * i));

    std::uint32_t key[4];
    fmt::deriveKey (seed, key);
    // Starts at the second block, so the flag and seed in the first block stay as written.
    for (std::size_t at = fmt::blockSize; at < bytes.size(); at += fmt::blockSize)
        fmt::encipherBlock (bytes.data() + at, fmt::blockSize, key);
}

std::vector<SourceFile> collectFolder (const std::filesystem::path& folder)
{
    std::vector<SourceFile> files;
    for (auto& item : std::filesystem::recursive_directory_iterator (folder))
    {
        if (! item.is_regular_file())
            continue;

        SourceFile f;
        // Made relative to the folder with forward slashes, matching buildArchive's split on '/'.
        f.path = item.path().lexically_relative (folder).generic_string();
        std::ifstream in (item.path(), std::ios::binary);
        f.data.assign (std::istreambuf_iterator<char> (in), {});
        files.push_back (std::move (f));
    }
    // Sorting by path makes folder ids and entry order independent of the directory iteration
    // order.
    std::sort (files.begin(), files.end(), [] (auto& a, auto& b) { return a.path < b.path; });
    return files;
}
}
