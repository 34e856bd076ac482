/*
 * Builds every file location of the instrument from one home folder, the user's real home or a
 * root set for tests. Settings, user data and cache follow the .config, .local/share and .cache
 * layout, with maker and product as sub-folders. The factory content folder is the first existing
 * of three candidates, and the factory patch and archive locations are taken from it.
 */
#include "Paths.h"

namespace Paths
{
namespace
{
    const char* const maker = "Vantik";
    const char* const product = "Korvalinde2";

    juce::File& testRoot()
    {
        // A function-local static, made on first use and shared by every getter; an empty file
        // means no test root.
        static juce::File root;
        return root;
    }

    juce::File home()
    {
        if (testRoot() != juce::File())
            return testRoot();
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }

    juce::File dataHome() { return home().getChildFile (".local/share").getChildFile (maker).getChildFile (product); }
}

juce::File getSettingsFolder() { return home().getChildFile (".config").getChildFile (maker).getChildFile (product); }
juce::File getPluginPropertiesFile() { return getSettingsFolder().getChildFile ("props.vantik"); }
juce::File getMetadataLibraryFile() { return getSettingsFolder().getChildFile ("UPB_md_lib.vantik"); }

juce::File getFactoryContentFolder()
{
    const juce::File candidates[] {
        dataHome().getChildFile ("Factory"),
        testRoot() != juce::File() ? testRoot().getChildFile ("usr/local/share").getChildFile (maker).getChildFile (product)
                                   : juce::File ("/usr/local/share").getChildFile (maker).getChildFile (product),
        testRoot() != juce::File() ? testRoot().getChildFile ("usr/share").getChildFile (maker).getChildFile (product)
                                   : juce::File ("/usr/share").getChildFile (maker).getChildFile (product),
    };

    for (auto& c : candidates)
        if (c.isDirectory())
            return c;

    // When none exists, the user's Factory folder is returned anyway, although it is not there.
    return candidates[0];
}

juce::File getResourceArchiveFile() { return getFactoryContentFolder().getChildFile ("data.cpt5"); }
juce::File getCacheFolder() { return home().getChildFile (".cache").getChildFile (maker).getChildFile (product); }

juce::String getPathToPresetsFolder() { return getFactoryContentFolder().getChildFile ("Patches").getFullPathName(); }
juce::String getPathToUserPresetsFolder() { return dataHome().getChildFile ("Patches").getFullPathName(); }

void setRootForTesting (const juce::File& root) { testRoot() = root; }
juce::File getRootForTesting() { return testRoot(); }
}
