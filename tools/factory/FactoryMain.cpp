// krv_factory: writes the factory library, one patch file per factory patch, into a folder
// (factory/Patches in the source tree), one subfolder per category.
//
//   krv_factory FOLDER
//
// Factory patch files already in the folder are removed first, so the folder ends up holding
// exactly the library; files that are not factory patches are left alone. The instrument is run against a private, temporary home while the patches are made, so
// the user's own settings, library and patches are never read or touched.

#include "FactoryLibrary.h"
#include "Paths.h"
#include "PluginProcessor.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_PatchFileIO.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: krv_factory FOLDER\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));

    if (folder.existsAsFile())
    {
        std::fprintf (stderr, "krv_factory: %s is a file\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    // Earlier factory patches go (renamed or dropped ones among them); any other file stays.
    for (const auto& old : folder.findChildFiles (juce::File::findFiles, true, "*.xml"))
    {
        auto error = juce::Result::ok();
        const auto patch = VKJuce_PatchFileIO::readPatchFile (old, error);

        if (patch.isValid() && patch.getChildWithName ("metadata")["collection"].toString() == FactoryLibrary::collection
            && ! old.deleteFile())
        {
            std::fprintf (stderr, "krv_factory: cannot remove %s\n", old.getFullPathName().toRawUTF8());
            return 1;
        }
    }

    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("krv_factory_home", "", false);
    home.createDirectory();
    Paths::setRootForTesting (home);

    juce::Result result = juce::Result::ok();
    {
        KRVAudioProcessor processor;
        result = FactoryLibrary::writeLibrary (processor, folder);
    }

    Paths::setRootForTesting ({});
    home.deleteRecursively();

    if (result.failed())
    {
        std::fprintf (stderr, "krv_factory: %s\n", result.getErrorMessage().toRawUTF8());
        return 1;
    }

    std::printf ("krv_factory: %d patches in %s\n", (int) FactoryLibrary::getPatches().size(),
                 folder.getFullPathName().toRawUTF8());
    return 0;
}
