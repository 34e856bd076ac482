#pragma once

#include <juce_core/juce_core.h>

/** Where the instrument keeps its files on this system.
    Settings and the patch library: ~/.config/Vantik/Korvalinde2
    User patches:                   ~/.local/share/Vantik/Korvalinde2/Patches
    Factory content (the factory Patches folder, data.cpt5, Images): the first existing of
    ~/.local/share/Vantik/Korvalinde2/Factory, /usr/local/share/Vantik/Korvalinde2, /usr/share/Vantik/Korvalinde2.
    Private cache (files taken out of the resource archive, the editor's fonts): ~/.cache/Vantik/Korvalinde2 */
namespace Paths
{
    /** The properties file "props.vantik". */
    juce::File getPluginPropertiesFile();
    /** The metadata library file "UPB_md_lib.vantik". */
    juce::File getMetadataLibraryFile();
    /** The folder that holds the settings and the patch library. */
    juce::File getSettingsFolder();
    /** The factory patch folder, as path text. */
    juce::String getPathToPresetsFolder();
    /** The user patch folder, as path text. */
    juce::String getPathToUserPresetsFolder();
    /** The folder of the factory content (patches, resource archive, images). */
    juce::File getFactoryContentFolder();
    /** The editor's resource archive "data.cpt5" in the factory content folder. */
    juce::File getResourceArchiveFile();
    /** This user's cache folder of the instrument (its sub-folders are made private by their users). */
    juce::File getCacheFolder();

    /** Points every location below one folder (tests), or back at the real locations with an empty file. */
    void setRootForTesting (const juce::File& root);
    /** The folder setRootForTesting points every location below (none: the real locations). */
    juce::File getRootForTesting();
}
