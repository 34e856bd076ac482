#pragma once

#include "legacy/KRV_LegacyStateConverter.h"
#include "synth/KRV_MidiModCurves.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UniversalPatchManager.h"

/** The instrument's patch manager: the general patch manager with the response curves of the
    macros ("curve_data", saved with every patch and restored with it) and the import of legacy
    program files (".krm"). The library scan sees legacy files and lists them apart (they must hold an
    importable program), and convertLegacyPatches turns them into patch files in one batch.

    A converted patch never replaces an existing file: when its name is taken in the target folder
    it is saved under the first free name "<name> (2)", "<name> (3)", ... and its patch name follows
    the file name. The last conversion's counts are kept for the browser to show. */
class KRV_PatchManager : public VKJuce_UniversalPatchManager
{
public:
    /** What the last convertLegacyPatches did. */
    struct LegacyConversionReport
    {
        int converted = 0; ///< patch files written
        int renamed = 0;   ///< of those, written under a new name because theirs was taken
        int failed = 0;    ///< legacy files that did not convert or could not be written
        bool stopped = false;
    };

    /** The most siblings "<name> (n)" tried before a name counts as unusable. */
    static constexpr int maxNameSuffix = 9999;

    KRV_PatchManager (juce::AudioProcessorValueTreeState& parameterTree,
                      juce::Array<juce::File> patchFolders,
                      juce::Array<juce::File> defaultPatchFolders,
                      juce::File propertiesFile,
                      juce::File libraryFile,
                      KRV_MidiModCurves& curves);

    /** Ends the library's jobs first, their results handed over while this manager is whole
        (see endLibraryJobs); may wait for the file a job has in hand. */
    ~KRV_PatchManager() override;

    /** Patch files and legacy program files. */
    void setMdlWildCard() override;

    /** True for a file with the extension ".krm" (any case) that holds an importable legacy
        program. Files of any other extension are not read. The library's legacy test
        (isLegacyFile) is the same test and keeps nothing of this manager, so a scan on a worker
        may use it after the manager has gone. */
    bool legacyFileTest (const juce::File& file);

    /** Converts the library's legacy files (from the last scan) into patch files in the folder
        (a full path; created when missing), collection "User Legacy", then rescans the library.
        The work runs on copies (the legacy list, the folders, a converter of its own over the
        parameters' ranges, copied here: the manager holds no converter of its own) and may
        outlive this manager; a stop request ends the batch before the next file and skips the
        rescan, and the files written so far then join the library one by one. The counts
        (getLastLegacyConversion) and the library change when the job is finished, on the message
        thread. An empty folder text does nothing at all. */
    LibraryJob prepareLegacyConversion (const juce::String& folder) override;

    /** The library selected a node: its patch file is loaded with loadPatch. */
    void nodeSelected (juce::ValueTree& node) override;

    /** Loads a patch file. A patch converted from a legacy program (its parameters carry
        "PI_GLOB_TEMPO") has convertedPatchResetList reset to their defaults. The curves tree then
        holds the patch's "curve_data", the last entry of an identifier winning, and is empty for a
        patch without one. A file that does not load changes nothing, curves included. */
    juce::Result loadPatch (const juce::String& path);

    /** True for a patch tree converted from a legacy program. */
    static bool isConvertedPatch (const juce::ValueTree& patch);

    /** The parameters a converted patch leaves at their defaults (with the sub-parameters of the
        modulatable ones): what the legacy programs did not have. */
    static const juce::StringArray convertedPatchResetList;

    /** Sets the parameters of a "parameter_data" tree, after three repairs of stored values made in
        the tree itself: unison off for a poly keyboard, the shortest release times for the
        three-stage envelope, and the old gain velocity amount carried over to the new one. */
    void restoreParameters (juce::ValueTree parameterData) override;

    /** As the general overwrite; the file keeps its own curves, as it keeps its parameters. */
    juce::Result overwritePatch (juce::ValueTree request, const juce::String& folder) override;

    /** Writes a converted patch into the folder under its metadata "name", or under the first free
        "<name> (n)" when that file exists, whose name then becomes the patch name too. */
    static juce::Result writeConvertedPatch (juce::ValueTree patch, const juce::String& folder, bool& renamed,
                                             juce::File* written = nullptr);

    LegacyConversionReport getLastLegacyConversion() const noexcept { return lastLegacyConversion; }

    KRV_MidiModCurves& midiModCurves;

protected:
    /** A saved patch carries a copy of the curves tree as its "curve_data". */
    void addInstrumentDataToPatch (juce::ValueTree& patch) override;

private:
    void resetToDefault (const juce::String& id);

    bool overwriting = false;

    LegacyConversionReport lastLegacyConversion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRV_PatchManager)
};
