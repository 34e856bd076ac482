/*
 * Keeps the patch library: a tree with one child per patch file, holding its path, name, metadata
 * and tags. The tree is saved gzipped to an absolute file path, with the selected flag stripped
 * from every child. populateVTFromFile loads it, dropping entries whose files are gone or whose
 * names repeat. The scan functions build a fresh tree from patch files in folders, sorting bad,
 * legacy and repeated ones into lists, and applyScanResult swaps that tree in and saves it.
 * Selection is a selected property on one child: selectPatch moves it, and
 * valueTreePropertyChanged turns it into currentNode and a nodeSelected call.
 */
#include "VKJuce_UPB_MDL_Manager.h"
#include "VKJuce_PatchFileIO.h"
#include "VKJuce_UPB_Identifiers.h"
#include "VK_GzipHandler.h"

#include <juce_events/juce_events.h>

#include <set>
#include <unordered_set>
#include <vector>

#include <sys/stat.h>

namespace
{
// The root tag a scanned XML file must have to count as a patch.
const juce::Identifier patchTag { "patch" };

// A linear walk over the children, comparing the name property exactly.
bool hasNodeNamed (const juce::ValueTree& library, const juce::String& name)
{
    for (const auto& child : library)
        if (child[nameID].toString() == name)
            return true;

    return false;
}

juce::ValueTree firstNodeNamed (const juce::ValueTree& library, const juce::String& name)
{
    for (const auto& child : library)
        if (child[nameID].toString() == name)
            return child;

    // Returns an invalid tree when no child has the name. When names repeat, only the first child
    // is ever found.
    return {};
}

juce::File fileFromPath (const juce::String& path)
{
    // A relative or empty path gives the default File. Callers compare against that default to
    // mean there is no library file.
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
} // namespace

VKJuce_UPB_MDL_Manager::VKJuce_UPB_MDL_Manager (juce::UndoManager* um, const juce::File& libraryFile)
    : undoManager (um),
      mdLib (MetadataLibraryID),
      libraryFilePath (libraryFile.getFullPathName())
{
    // The jobs object gets the same resolved file, so a relative path leaves it with the default
    // File too.
    libraryJobs->setLibraryFile (fileFromPath (libraryFilePath));
    // Listening lets the manager see selection changes on its children through
    // valueTreePropertyChanged.
    mdLib.addListener (this);
}

juce::File VKJuce_UPB_MDL_Manager::getLibraryFile() const
{
    return fileFromPath (libraryFilePath);
}

VKJuce_UPB_MDL_Manager::~VKJuce_UPB_MDL_Manager()
{
    libraryJobs->endJobs();
    mdLib.removeListener (this);
}

//==============================================================================
bool VKJuce_UPB_MDL_Manager::writeToFile()
{
    const auto file = fileFromPath (libraryFilePath);

    if (file == juce::File())
        return false;

    // A deep copy, so stripping the selection for the file leaves the live tree's selection
    // untouched.
    auto copy = mdLib.createCopy();

    for (auto child : copy)
        child.removeProperty (selectedID, nullptr);

    // A failed write is reported to the jobs object and returns false.
    if (VK_GzipHandler::writeValueTreeToFile (copy, file))
        return true;

    libraryJobs->libraryWriteFailed();
    return false;
}

void VKJuce_UPB_MDL_Manager::removeAllNodes()
{
    // Children are removed back to front without the undo manager, so the clear cannot be undone.
    for (int i = mdLib.getNumChildren(); --i >= 0;)
        mdLib.removeChild (i, nullptr);
}

bool VKJuce_UPB_MDL_Manager::populateVTFromFile()
{
    // The tree is emptied first, so a missing or malformed file leaves an empty library and
    // returns false.
    removeAllNodes();

    const auto file = fileFromPath (libraryFilePath);
    const auto stored = file.existsAsFile() ? VK_GzipHandler::getValueTreeFromFile (file) : juce::ValueTree();

    if (! stored.isValid() || ! stored.hasType (MetadataLibraryID))
    {
        removedCount = 0;
        return false;
    }

    // The root's own properties come along; of the entries, only patches that still exist do.
    for (int i = mdLib.getNumProperties(); --i >= 0;)
        mdLib.removeProperty (mdLib.getPropertyName (i), nullptr);

    // Every stored root property is copied over after the old ones have been deleted.
    for (int i = 0; i < stored.getNumProperties(); ++i)
    {
        const auto name = stored.getPropertyName (i);
        mdLib.setProperty (name, stored[name], nullptr);
    }

    // Names seen so far: the first entry with a name is kept, and later ones are counted as
    // removed.
    std::unordered_set<juce::String> names;

    for (const auto& entry : stored)
    {
        const auto path = entry[pathID].toString();
        const auto name = entry[nameID].toString();

        // The order of the checks matters: a name is recorded only after the type and file checks
        // pass. An entry with a missing file therefore never blocks a later valid entry of the
        // same name. For example, entries A (file present), B (file gone) and A again give one
        // node and a count of 2.
        if (entry.hasType (MdlChildID) && fileFromPath (path).existsAsFile() && names.insert (name).second)
        {
            auto node = entry.createCopy();
            node.removeProperty (selectedID, nullptr); // a selection is never taken from a file
            mdLib.appendChild (node, nullptr);
        }
        else
            ++removedCount;
    }

    // Any dropped entry triggers a rewrite so the file matches the tree. The count is then reset
    // whether or not the write succeeds.
    if (removedCount > 0)
    {
        writeToFile();
        removedCount = 0;
    }

    return true;
}

juce::ValueTree VKJuce_UPB_MDL_Manager::findPatch (const juce::String& name) const
{
    return firstNodeNamed (mdLib, name);
}

void VKJuce_UPB_MDL_Manager::selectPatch (const juce::String& name, bool notify)
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    // Only the first selected child is cleared, so at most one child is expected to be selected.
    // The clear happens even when the name is not found, leaving nothing selected.
    for (auto child : mdLib)
    {
        if ((bool) child[selectedID])
        {
            child.setProperty (selectedID, false, undoManager);
            break;
        }
    }

    auto node = findPatch (name);

    if (! node.isValid())
        return;

    // Without notify, this manager's own listener is skipped, so currentNode and nodeSelected stay
    // unchanged. Other listeners of the tree still hear the change.
    if (notify)
        node.setProperty (selectedID, true, undoManager);
    else
        node.setPropertyExcludingListener (this, selectedID, true, undoManager);
}

void VKJuce_UPB_MDL_Manager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only a node of the library becoming selected is a selection; favourites, sort positions and
    // other flags never load anything.
    if (property != selectedID || tree.getParent() != mdLib || ! (bool) tree[property])
        return;

    // currentNode follows notified selections only; clearing a flag never resets it.
    currentNode = tree;
    auto node = tree;
    listeners.call ([&node] (Listener& l) { l.nodeSelected (node); });
}

//==============================================================================
bool VKJuce_UPB_MDL_Manager::testForInvalidPatch (const juce::ValueTree& patch, const juce::File& file)
{
    // Returns true when the patch is unusable: one missing section, missing required property or
    // empty collection is enough.
    if (! patch.isValid())
        return true;

    const auto metadata = patch.getChildWithName (metaDataID);

    if (! metadata.isValid() || ! patch.getChildWithName (paramDataID).isValid() || ! patch.getChildWithName (macroDataID).isValid())
        return true;

    for (const auto* id : { &nameID, &authorID, &collectionID })
        if (! metadata.hasProperty (*id))
            return true;

    // The collection must be present and non-empty. The other properties only need to exist, even
    // if empty.
    if (metadata[collectionID].toString().isEmpty())
        return true;

    for (const auto* id : { &notesID, &categoryID, &favID, &instrumentID, &typesID, &timbresID })
        if (! metadata.hasProperty (*id))
            return true;

    // A default File has an empty name and skips this test. Otherwise the path must exist and must
    // not be a folder.
    if (file.getFileName().isNotEmpty() && (! file.exists() || file.isDirectory()))
        return true;

    return false;
}

bool VKJuce_UPB_MDL_Manager::testForDuplicatePatch (const juce::ValueTree& metadata) const
{
    // Duplicates are judged by name alone, against the live library.
    return hasNodeNamed (mdLib, metadata[nameID].toString());
}

juce::ValueTree VKJuce_UPB_MDL_Manager::parsePatchMetadata (const juce::ValueTree& patch, const juce::String& path)
{
    // The node starts as a copy of the metadata section, or empty if the patch has none.
    juce::ValueTree node (MdlChildID);
    const auto metadata = patch.getChildWithName (metaDataID);

    if (metadata.isValid())
        node.copyPropertiesAndChildrenFrom (metadata, nullptr);

    node.setProperty (pathID, path, nullptr);
    // Comma-separated timbres and types become numbered properties, and the original list
    // properties are removed.
    convertList (node, metadata[timbresID].toString(), timbresID);
    convertList (node, metadata[typesID].toString(), typesID);

    const auto macroData = patch.getChildWithName (macroDataID);

    // Macro labels come from the children macro1 to macro4 of the macro section. A missing macro
    // stores an empty var in its slot.
    for (int i = 1; i <= 4; ++i)
    {
        const auto macro = macroData.getChildWithName ("macro" + juce::String (i));
        node.setProperty (macroLabelID[i - 1], macro.isValid() ? macro.getProperty (nameID) : juce::var(), nullptr);
    }

    return node;
}

void VKJuce_UPB_MDL_Manager::convertList (juce::ValueTree& node, const juce::String& list, const juce::Identifier& key)
{
    // Example: "Pad, ,Lead" fills positions 0 and 2, because the blank middle token is not empty
    // before trimming and still takes a slot. "Pad,,Lead" fills 0 and 1, because an empty token is
    // skipped without counting. Each property is named by the key's name followed by the position.
    int position = 0;

    for (const auto& item : juce::StringArray::fromTokens (list.trim(), ",", {}))
    {
        if (item.isEmpty())
            continue;

        if (const auto tag = item.trim(); tag.isNotEmpty())
            node.setProperty (key.toString() + juce::String (position), tag, nullptr);

        ++position;
    }

    // Removing the original key leaves only the numbered form on the node.
    node.removeProperty (key, nullptr);
}

//==============================================================================
VKJuce_UPB_MDL_Manager::ScanResult VKJuce_UPB_MDL_Manager::scanPatchFolders (VKJuce_JobProgress* job,
                                                                           const juce::Array<juce::File>& folders,
                                                                           juce::Array<juce::File>& scannedFiles,
                                                                           const LegacyFileTest& isLegacyFile) const
{
    // Passes the manager's wildcard; an empty one falls back to *.xml in scanFolders.
    return scanFolders (job, folders, scannedFiles, isLegacyFile, wildcard);
}

bool VKJuce_UPB_MDL_Manager::findFilesUnder (const juce::File& root, VKJuce_JobProgress* job, juce::Array<juce::File>& files)
{
    // Links are followed, so the same real folder can be reached along many paths (a link back to
    // an ancestor, or two links into one outside folder that links back to itself): each real
    // folder, known by its device and inode, is entered once, and never deeper than the bound.
    struct Pending
    {
        juce::File folder;
        int depth;
    };

    std::set<std::pair<dev_t, ino_t>> entered;
    std::vector<Pending> pending { { root, 0 } };

    while (! pending.empty())
    {
        if (job != nullptr && job->shouldStop())
            return false;

        // Taken from the back of the list, so folders are explored depth first.
        const auto [folder, depth] = pending.back();
        pending.pop_back();

        struct stat info;

        // A path that cannot be stat'ed, is not a folder, or whose device and inode were already
        // entered is skipped. stat follows links, so a linked folder is known by its target.
        if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode)
            || ! entered.insert ({ info.st_dev, info.st_ino }).second)
            continue;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*",
                                                                juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
        {
            // Every non-folder entry is collected; filtering by pattern and file type happens in
            // scanFolders. Folders at the depth bound are not queued, so files come from depths 0
            // through maxFolderDepth.
            if (! entry.isDirectory())
                files.add (entry.getFile());
            else if (depth < maxFolderDepth)
                pending.push_back ({ entry.getFile(), depth + 1 });
        }
    }

    // True means the walk finished. False comes only from a stop request, with files partly
    // filled.
    return true;
}

VKJuce_UPB_MDL_Manager::ScanResult VKJuce_UPB_MDL_Manager::scanFolders (VKJuce_JobProgress* job,
                                                                      const juce::Array<juce::File>& folders,
                                                                      juce::Array<juce::File>& scannedFiles,
                                                                      const LegacyFileTest& isLegacyFile,
                                                                      const juce::String& wildcard)
{
    ScanResult result;
    result.library = juce::ValueTree (MetadataLibraryID);

    // Patterns are separated by semicolons: "*.xml; *.patch" gives two trimmed patterns.
    const auto pattern = wildcard.isNotEmpty() ? wildcard : juce::String ("*.xml");
    juce::StringArray patterns;
    patterns.addTokens (pattern, ";", "");
    patterns.trim();
    patterns.removeEmptyStrings();

    // File names match whatever the case of their extension ("PATCH.XML"); only regular files
    // count, since opening a named pipe or a device called "*.xml" would block the scan.
    auto isPatchCandidate = [&patterns] (const juce::File& file)
    {
        for (const auto& p : patterns)
            if (file.getFileName().matchesWildcard (p, true))
                return VK_GzipHandler::isRegularFile (file);

        return false;
    };

    // One search per folder serves both the progress total and the examination.
    std::vector<juce::Array<juce::File>> found;
    // Each folder adds one slot to found, empty when the folder path is blank or not a directory,
    // so found stays aligned with folders by index.
    double total = 0.0;

    for (const auto& folder : folders)
    {
        juce::Array<juce::File> files;

        if (folder.getFullPathName().isNotEmpty() && folder.isDirectory())
        {
            // A stop during the search returns a result that is not marked complete and has an
            // empty library.
            if (! findFilesUnder (folder, job, files))
                return result;

            files.removeIf ([&isPatchCandidate] (const juce::File& f) { return ! isPatchCandidate (f); });
            // Sorting makes the examination order follow path order within a folder. That order
            // decides which of two same-named files is kept.
            files.sort();
        }

        total += files.size();
        found.push_back (std::move (files));
    }

    double done = 0.0;
    std::unordered_set<juce::String> names;

    for (size_t f = 0; f < found.size(); ++f)
    {
        if (folders.getReference ((int) f).getFullPathName().isEmpty() || ! folders.getReference ((int) f).exists())
            continue;

        // scannedFiles is overwritten per folder, so afterwards it holds the files of the last
        // folder examined.
        scannedFiles = found[f];

        for (const auto& file : scannedFiles)
        {
            if (job != nullptr)
            {
                if (job->shouldStop())
                    return result;

                // Progress counts files across all folders, so the 3rd of 12 files reports 0.25.
                // total cannot be zero here, since at least this file was counted.
                job->setProgress (++done / total);
            }

            // Legacy files are set aside before any parsing.
            if (isLegacyFile && isLegacyFile (file))
            {
                result.legacyFiles.add (file);
                continue;
            }

            auto error = juce::Result::ok();
            auto xml = VKJuce_PatchFileIO::readXmlFile (file, error);

            // Unreadable XML or a different root tag marks the file invalid.
            if (xml == nullptr || xml->getTagName() != patchTag.toString())
            {
                result.invalidFiles.add (file);
                continue;
            }

            const auto patch = VKJuce_PatchFileIO::toValueTree (*xml);
            const auto metadata = patch.getChildWithName (metaDataID);

            // A patch root without a metadata section lands in none of the result lists.
            if (! metadata.isValid())
                continue;

            // Earlier folders and earlier paths win a name. Later files with the same name are
            // listed as duplicates.
            if (testForInvalidPatch (patch, file))
                result.invalidFiles.add (file);
            else if (! names.insert (metadata[nameID].toString()).second)
                result.duplicateFiles.add (file);
            else
                result.library.appendChild (parsePatchMetadata (patch, file.getFullPathName()), nullptr);
        }
    }

    // Only a run that reaches the end marks the result complete.
    result.completed = true;
    return result;
}

bool VKJuce_UPB_MDL_Manager::applyScanResult (ScanResult result)
{
    removeAllNodes();

    // Each node is detached from the scan tree before it is appended, since a tree node has only
    // one parent. No undo manager is used.
    while (result.library.getNumChildren() > 0)
    {
        auto node = result.library.getChild (0);
        result.library.removeChild (0, nullptr);
        mdLib.appendChild (node, nullptr);
    }

    // The three lists replace those of the previous scan.
    invalidFiles = std::move (result.invalidFiles);
    legacyFiles = std::move (result.legacyFiles);
    duplicateFiles = std::move (result.duplicateFiles);

    return writeToFile();
}

bool VKJuce_UPB_MDL_Manager::rebuildAfterCutOffJob (const juce::Array<juce::File>& folders,
                                                    juce::Array<juce::File>& scannedFiles,
                                                    const LegacyFileTest& isLegacyFile)
{
    const auto file = fileFromPath (libraryFilePath);
    const auto stored = file.existsAsFile() ? VK_GzipHandler::getValueTreeFromFile (file) : juce::ValueTree();
    // With no job the scan cannot be stopped and runs to the end.
    auto result = scanPatchFolders (nullptr, folders, scannedFiles, isLegacyFile);

    // Stored entries are considered only when the file holds a tree of the library type.
    if (stored.hasType (MetadataLibraryID))
        addEntriesOutsideFolders (result, stored, folders);

    return applyScanResult (std::move (result));
}

void VKJuce_UPB_MDL_Manager::addEntriesOutsideFolders (ScanResult& result, const juce::ValueTree& stored,
                                                       const juce::Array<juce::File>& folders)
{
    // What the scan looked at is its own to judge, listed or not; so is anything below a folder.
    std::unordered_set<juce::String> scannedPaths, names;

    // Names of scanned entries are recorded first, so a scanned patch wins over a stored entry
    // with the same name.
    for (const auto& node : result.library)
    {
        scannedPaths.insert (node[pathID].toString());
        names.insert (node[nameID].toString());
    }

    for (const auto* list : { &result.invalidFiles, &result.legacyFiles, &result.duplicateFiles })
        for (const auto& f : *list)
            scannedPaths.insert (f.getFullPathName());

    auto belowAFolder = [&folders] (const juce::File& f)
    {
        for (const auto& folder : folders)
            if (folder.getFullPathName().isNotEmpty() && f.isAChildOf (folder))
                return true;

        return false;
    };

    for (const auto& entry : stored)
    {
        const auto path = entry[pathID].toString();
        const auto f = fileFromPath (path);

        // Skipped: non-patch entries, relative or missing files, files the scan already sorted
        // into a list, and any file below a scanned folder.
        if (! entry.hasType (MdlChildID) || f == juce::File() || ! f.existsAsFile()
            || scannedPaths.count (path) > 0 || belowAFolder (f))
            continue;

        // The file as it is now (a job cut off may have changed it); as listed when it is no
        // patch now, since only the scan sorts files out.
        auto error = juce::Result::ok();
        const auto patch = VKJuce_PatchFileIO::readPatchFile (f, error);
        auto node = patch.isValid() && ! testForInvalidPatch (patch, f) ? parsePatchMetadata (patch, path) : entry.createCopy();
        // A stored selection is never carried over.
        node.removeProperty (selectedID, nullptr);

        // An entry whose name is already taken by the scan or by an earlier kept entry is dropped.
        if (names.insert (node[nameID].toString()).second)
            result.library.appendChild (node, nullptr);
    }
}

bool VKJuce_UPB_MDL_Manager::rescanFromPatchFiles (VKJuce_JobProgress* job,
                                                   const juce::Array<juce::File>& folders,
                                                   juce::Array<juce::File>& scannedFiles,
                                                   const LegacyFileTest& isLegacyFile)
{
    auto result = scanPatchFolders (job, folders, scannedFiles, isLegacyFile);

    // A stopped scan changes nothing and returns false.
    if (! result.completed)
        return false;

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    // The result is applied directly on the message thread, when there is no job, or when no
    // message manager exists.
    if (job == nullptr || mm == nullptr || mm->isThisTheMessageThread())
    {
        applyScanResult (std::move (result));
        return true;
    }

    // On a worker: hand the result to the message thread and wait until it has been applied. A
    // stop request while waiting withdraws it, unless the message thread has already begun.
    struct Handoff
    {
        juce::WaitableEvent applied;
        std::atomic<int> state { 0 }; // 0 waiting, 1 taken by the message thread, 2 withdrawn
        ScanResult result;
    };

    // Shared ownership keeps the handoff alive for whichever side finishes last, for example a
    // callback that runs after the worker has withdrawn and returned.
    auto handoff = std::make_shared<Handoff>();
    handoff->result = std::move (result);
    juce::WeakReference<VKJuce_UPB_MDL_Manager> self (this);

    const bool posted = juce::MessageManager::callAsync ([handoff, self]
    {
        int expected = 0;

        // The state leaves 0 exactly once, so either this callback applies the result or the
        // worker withdraws it, never both.
        if (! handoff->state.compare_exchange_strong (expected, 1))
            return;

        // If the manager has been deleted, the result is dropped, but the event is still
        // signalled.
        if (auto* library = self.get())
            library->applyScanResult (std::move (handoff->result));

        handoff->applied.signal();
    });

    // If the message could not be posted, nothing is applied and false is returned.
    if (! posted)
        return false;

    // Polls every 20 ms, so a stop request or application shutdown is noticed while waiting.
    while (! handoff->applied.wait (20))
    {
        if (job->shouldStop() || mm->hasStopMessageBeenSent())
        {
            int expected = 0;

            // Withdrawal succeeds only while the state is still waiting. Once the message thread
            // has taken the result, the worker keeps waiting and returns true after it is applied.
            if (handoff->state.compare_exchange_strong (expected, 2))
                return false;
        }
    }

    return true;
}

void VKJuce_UPB_MDL_Manager::setCollectionOfPaths (const juce::StringArray& paths, const juce::String& collection)
{
    // Paths must match the stored path string exactly. The change bypasses the undo manager and is
    // not written to the file here.
    const std::unordered_set<juce::String> renamed (paths.begin(), paths.end());

    for (auto node : mdLib)
        if (renamed.count (node[pathID].toString()) > 0)
            node.setProperty (collectionID, collection, nullptr);
}

juce::Result VKJuce_UPB_MDL_Manager::scanAndAddPatch (const juce::File& file)
{
    auto error = juce::Result::ok();
    const auto patch = VKJuce_PatchFileIO::readPatchFile (file, error);

    // A read failure returns the reader's error as it is.
    if (! patch.isValid())
        return error;

    if (! patch.getChildWithName (metaDataID).isValid())
        return juce::Result::fail ("The patch \"" + file.getFileName() + "\" has no metadata.");

    auto node = parsePatchMetadata (patch, file.getFullPathName());

    if (undoManager != nullptr)
        undoManager->clearUndoHistory();

    // A patch with an existing name replaces that entry instead of being rejected.
    if (auto existing = findPatch (node[nameID].toString()); existing.isValid())
        mdLib.removeChild (existing, nullptr);

    mdLib.appendChild (node, nullptr);
    // Listeners hear nodeAdded first; then selectPatch with notify sends nodeSelected for the same
    // node. The library file is not rewritten here.
    listeners.call ([&node] (Listener& l) { l.nodeAdded (node); });
    selectPatch (node[nameID].toString(), true);
    return juce::Result::ok();
}
