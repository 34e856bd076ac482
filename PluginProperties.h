#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The user's settings tree and the properties file "props.vantik" that every instance shares.

    The file is rewritten whole by whoever saves last. Writers are serialised across threads,
    instances and processes by an exclusive lock on a sibling lock file, and each write replaces
    the file atomically. A damaged file is kept aside as "props.vantik.damaged" before it is
    first overwritten, so nothing the user had is lost silently. */
namespace PluginProperties
{
    /** A settings tree "user" with the thirteen settings at their defaults. */
    juce::ValueTree createDefaultSettings();

    /** The properties file's content, or an invalid tree when it is missing or unreadable. */
    juce::ValueTree readPropertiesFile (const juce::File& file);

    /** Overlays the settings stored in the file's "user" child onto the settings the tree already
        holds. The skin ("EditorSkin", 0 to 2) and the browser's font scale ("upbFontSize", 0 to 5)
        are kept within their choices (see storedChoice), with the tree's value as the fallback. */
    void applyStoredSettings (juce::ValueTree& settings, const juce::ValueTree& props);

    /** A stored choice index kept within lowest to highest: a finite number (or a text that is one
        number) outside the range takes the nearest choice, truncated to a whole index; anything
        else (NaN, infinity, other text, no value) gives the fallback. */
    juce::var storedChoice (const juce::var& stored, int lowest, int highest, const juce::var& fallback);

    /** The folder list stored in "UPB_Props"/"GlobalDirectoryList". When the file is missing or
        unreadable or has no folder list, the default folders. */
    juce::Array<juce::File> readFolderList (const juce::ValueTree& props, const juce::Array<juce::File>& defaultFolders);

    /** The tree "props": the settings (browser hidden), "UPB_Props" with the folder list followed
        by the browser's trees in the order given, and the controller mappings. */
    juce::ValueTree buildProperties (const juce::ValueTree& settings,
                                     const juce::Array<juce::File>& folders,
                                     const juce::Array<juce::ValueTree>& browserTrees,
                                     const juce::ValueTree& controllerTree);

    /** Writes "props" to the file under the writers' lock; false when it could not be written.
        A file that already holds exactly this content is left untouched (true). */
    bool writePropertiesFile (const juce::ValueTree& props, const juce::File& file);
}
