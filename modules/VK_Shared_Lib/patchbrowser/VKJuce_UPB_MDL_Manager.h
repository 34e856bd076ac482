#pragma once

#include "VKJuce_JobOwner.h"
#include "VKJuce_JobProgress.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

/** The metadata library: one "Patch" node per known patch file under the tree "MD_LIB", kept in
    the compressed file "UPB_md_lib.vantik" and rebuilt from the patch folders on request.

    The library also holds the selection: at most one node carries "selected" = true, and a node
    becoming selected is how a patch gets loaded (listeners hear nodeSelected). Selections are
    recorded in the parameter tree's undo manager, so undo returns to the patch selected before.

    The library tree and its listeners belong to the message thread. A rescan may run on a worker:
    it builds a detached tree there and swaps it in on the message thread, and a cancelled rescan
    leaves the library and its file as they were. The jobs that run on workers for the library
    (rescans, conversions, collection renames and imports) are its `libraryJobs`: they end before
    the library goes, their results brought in (see VKJuce_JobOwner). */
class VKJuce_UPB_MDL_Manager : public juce::ValueTree::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void nodeSelected (juce::ValueTree&) {}
        virtual void nodeAdded (juce::ValueTree&) {}
        virtual void nodeRemoved (juce::ValueTree&) {}
    };

    /** What a scan of the patch folders found, built away from the library. */
    struct ScanResult
    {
        juce::ValueTree library;
        juce::Array<juce::File> invalidFiles, legacyFiles, duplicateFiles;
        /** False when the scan was stopped before its end. */
        bool completed = false;
    };

    using LegacyFileTest = std::function<bool (const juce::File&)>;

    VKJuce_UPB_MDL_Manager (juce::UndoManager* undoManager, const juce::File& libraryFile);

    /** Ends the library's jobs (unless the owner did so first), which may wait for the file a job has in hand. */
    ~VKJuce_UPB_MDL_Manager() override;

    //==============================================================================
    /** Writes the library (without any "selected" mark) to the library file, creating missing
        folders. False when there is no library file or it could not be written. */
    bool writeToFile();

    /** Replaces the library by the content of the library file. Entries whose file is gone (or is
        a folder), entries that are not "Patch" nodes and second entries of a name are dropped, and
        the file is then rewritten without them. Returns false when the file is missing, unreadable
        or not a library; the library is then empty and the file is left alone. */
    bool populateVTFromFile();

    /** The library file (none when its path is not a full path). */
    juce::File getLibraryFile() const;

    /** Clears the current mark and marks the node of that name. With notify, listeners hear
        nodeSelected (and the patch manager loads the patch); without, the node is only marked. */
    void selectPatch (const juce::String& name, bool notify);

    /** The first node of that name, or the invalid tree. */
    juce::ValueTree findPatch (const juce::String& name) const;

    //==============================================================================
    /** Rebuilds the library from the patch folders, in folder order, recursively, skipping
        hidden files and folders, and sorts what it cannot take into the invalid, legacy and
        duplicate lists; then writes the library file. With a job the scan reports progress and
        can be stopped; a stopped scan changes nothing and returns false. May run on a worker
        thread given a job: the finished result is then applied on the message thread. */
    bool rescanFromPatchFiles (VKJuce_JobProgress* job,
                               const juce::Array<juce::File>& folders,
                               juce::Array<juce::File>& scannedFiles,
                               const LegacyFileTest& isLegacyFile);

    /** The scan itself: touches neither the library nor its lists. */
    ScanResult scanPatchFolders (VKJuce_JobProgress* job,
                                 const juce::Array<juce::File>& folders,
                                 juce::Array<juce::File>& scannedFiles,
                                 const LegacyFileTest& isLegacyFile) const;

    /** The same scan with the file patterns given (see `wildcard`): reads nothing of any library,
        so a worker may run it on copies while the library goes. Each patch folder is walked
        through its symbolic links, but every real folder is entered once (told apart by device
        and inode), at most maxFolderDepth levels below the patch folder; the job's stop request
        is checked between folders and between files. */
    static ScanResult scanFolders (VKJuce_JobProgress* job,
                                   const juce::Array<juce::File>& folders,
                                   juce::Array<juce::File>& scannedFiles,
                                   const LegacyFileTest& isLegacyFile,
                                   const juce::String& wildcard);

    /** How deep below a patch folder a scan looks for patch files. */
    static constexpr int maxFolderDepth = 32;

    /** The patch files under one folder (every file the walk above finds, unsorted). False, with
        what was found so far, when the job asked to stop. */
    static bool findFilesUnder (const juce::File& folder, VKJuce_JobProgress* job, juce::Array<juce::File>& files);

    /** Makes a scan's result the library and its lists and writes the library file (message
        thread); false when the file could not be written. */
    bool applyScanResult (ScanResult result);

    /** Rebuilds the library when its file may not agree with the patch files (a job was cut off,
        see VKJuce_UnfinishedMarks): a scan of the folders as rescanFromPatchFiles makes it,
        followed by every entry of the library file whose patch file exists outside the folders
        (a patch saved elsewhere, listed only there), as that file reads now; entries whose file
        is gone are dropped. Runs on the calling thread; true when the library file was written. */
    bool rebuildAfterCutOffJob (const juce::Array<juce::File>& folders,
                                juce::Array<juce::File>& scannedFiles,
                                const LegacyFileTest& isLegacyFile);

    /** True when the tree is not a complete patch: it needs "metadata", "parameter_data" and
        "macro_data", metadata with "name", "author", a non-empty "collection", "notes",
        "category", "favourite", "instrument", "types" and "timbres", and, for a named file,
        the file must exist and not be a folder. */
    static bool testForInvalidPatch (const juce::ValueTree& patch, const juce::File& file);

    /** True when the library already has a node of the metadata's "name". */
    bool testForDuplicatePatch (const juce::ValueTree& metadata) const;

    /** A new "Patch" node for a patch tree stored at path. */
    static juce::ValueTree parsePatchMetadata (const juce::ValueTree& patch, const juce::String& path);

    /** Splits a comma-separated tag list into key0, key1, ... on the node and removes key itself. */
    static void convertList (juce::ValueTree& node, const juce::String& list, const juce::Identifier& key);

    /** Gives every node whose "path" is one of paths the collection: one pass over the library
        and one over the paths, so a large rename is handed over in time linear in both. */
    void setCollectionOfPaths (const juce::StringArray& paths, const juce::String& collection);

    /** Adds (or replaces, by name) the node of a patch file just written and selects it with
        notification. Fails, changing nothing, for a file that cannot be read or is no patch. */
    juce::Result scanAndAddPatch (const juce::File& file);

    //==============================================================================
    juce::UndoManager* undoManager = nullptr;
    /** The file-name patterns a scan lists, separated by ";" ("*.xml;*.krm"); matched whatever the case. */
    juce::String wildcard;
    juce::ValueTree mdLib;
    juce::ValueTree currentNode;
    juce::ListenerList<Listener> listeners;
    juce::String libraryFilePath;
    juce::Array<juce::File> invalidFiles;
    juce::Array<juce::File> legacyFiles;
    juce::Array<juce::File> duplicateFiles;
    int removedCount = 0;

    /** The jobs running on workers for this library, and the guard their handovers go through.
        The most derived owner ends them first thing in its destructor, while what their handovers
        touch is whole. */
    const std::shared_ptr<VKJuce_JobOwner> libraryJobs = std::make_shared<VKJuce_JobOwner>();

private:
    /** Adds the stored entries whose files exist outside the folders to a scan's library, after
        it and under names it does not list yet. */
    static void addEntriesOutsideFolders (ScanResult& result, const juce::ValueTree& stored, const juce::Array<juce::File>& folders);

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void removeAllNodes();

    JUCE_DECLARE_WEAK_REFERENCEABLE (VKJuce_UPB_MDL_Manager)
    JUCE_DECLARE_NON_COPYABLE (VKJuce_UPB_MDL_Manager)
};
