#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

/** Our writer of the editor's resource archive (data.cpt5). It packs files under their relative paths,
    adds a folder entry for every folder on the way, puts every entry's data at a 4096-aligned offset,
    pads the file to whole 4096-byte blocks and, when asked, enciphers every block after block 0
    (layout and cipher in modules/VK_Shared_Lib/CPT/vklCPTFormat.h). Used by the krv_cpt_pack tool and
    by the tests, which also use the field list to damage archives on purpose. Framework-free. */
namespace krv::cpt
{
    struct SourceFile
    {
        std::string path; // relative, folders separated by "/"
        std::vector<std::uint8_t> data;
    };

    struct Options
    {
        bool encipher = true;
        std::uint32_t seed = 0x4b525632u;
        std::string info = "Korvalinde2 resources";
        std::uint32_t headerValue = 0;
    };

    /** One header or index field of a written archive, at its offset in the file. */
    struct Field
    {
        enum class Kind { tag, version, value, length, count, kind, nameLength, name, offset, size, id, parentId };
        Kind kind;
        std::string what;  // a readable name, for test messages
        std::size_t offset;
        std::size_t size;
    };

    struct Archive
    {
        std::vector<std::uint8_t> bytes;
        std::vector<Field> fields; // the header and index fields, in file order
    };

    /** Builds an archive of the files (in the order given, each after the folders that hold it). */
    Archive buildArchive (const std::vector<SourceFile>& files, const Options& options);

    /** Enciphers blocks 1.. of a plain archive in place and marks block 0 with the flag and the seed. */
    void encipherArchive (std::vector<std::uint8_t>& bytes, std::uint32_t seed);

    /** Every regular file below the folder, paths relative to it, in sorted order. */
    std::vector<SourceFile> collectFolder (const std::filesystem::path& folder);
}
