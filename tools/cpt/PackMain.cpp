// krv_cpt_pack: packs a folder of images into the editor's resource archive.
//   krv_cpt_pack [--plain] [--seed N] FOLDER OUTPUT
// Enciphered by default; --plain writes an archive whose blocks are not enciphered.

#include "CPTArchiveWriter.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

// Exit codes: 2 for bad usage, 1 when collecting, building or writing throws, 0 on success.
int main (int argc, char** argv)
{
    krv::cpt::Options options;
    std::string folder, output;

    // Flags may appear anywhere. The first other argument is the folder and the second is the
    // output. A third one clears the folder and ends the loop, so the usage message follows. A
    // --seed with nothing after it is taken as a positional argument.
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // The --seed value is read with base 0, so a 0x-prefixed hex value works, and the result
        // is cut to 32 bits.
        if (arg == "--plain")
            options.encipher = false;
        else if (arg == "--seed" && i + 1 < argc)
            options.seed = std::uint32_t (std::strtoul (argv[++i], nullptr, 0));
        else if (folder.empty())
            folder = arg;
        else if (output.empty())
            output = arg;
        else
            folder.clear(), i = argc;
    }

    if (folder.empty() || output.empty())
    {
        std::fprintf (stderr, "usage: krv_cpt_pack [--plain] [--seed N] FOLDER OUTPUT\n");
        return 2;
    }

    try
    {
        const auto archive = krv::cpt::buildArchive (krv::cpt::collectFolder (folder), options);
        // The bytes go to OUTPUT.part first and are renamed onto OUTPUT only after the write
        // succeeded.
        const auto temp = output + ".part";
        {
            // The inner scope closes the stream before the rename.
            std::ofstream out (temp, std::ios::binary | std::ios::trunc);
            out.write (reinterpret_cast<const char*> (archive.bytes.data()), std::streamsize (archive.bytes.size()));
            if (! out)
                throw std::runtime_error ("cannot write " + temp);
        }
        if (std::rename (temp.c_str(), output.c_str()) != 0)
            throw std::runtime_error ("cannot rename " + temp + " to " + output);
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "krv_cpt_pack: %s\n", e.what());
        return 1;
    }
    return 0;
}
