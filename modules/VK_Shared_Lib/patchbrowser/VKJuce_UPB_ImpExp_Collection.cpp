/*
 * Provides a panel that lists the metadata library's collections and exports, imports or trashes
 * one. populateList fills collectionList with each distinct collection name, and a click on a row
 * stores it in selectedCollection, which every button then acts on. Export picks a target file,
 * gathers the collection's patch files from the library file on disk and writes them with
 * CollectionFile. Import validates the file on the message thread, then runImport writes each
 * patch into the user folder on a background task. A handover adds the new nodes to the library,
 * and a completion callback reports the counts. Trash moves each of the collection's patch files
 * to the trash and drops the library entries whose files went.
 */
#include "VKJuce_UPB_ImpExp_Collection.h"

#include "UPB_StyleSheet.h"
#include "VKJuce_PatchFileIO.h"
#include "VKJuce_UPB_Identifiers.h"
#include "VKJuce_UPB_LookAndFeel.h"
#include "VK_GzipHandler.h"
#include "VK_Shared_Lib/gui/seams/VK_DesktopActions.h"

#include <set>

namespace
{
// The child of a patch tree that holds its metadata; importPatch reads the patch name from it.
const juce::Identifier metadataType { "metadata" };

/** The metadata library as stored on disk, or the invalid tree. */
juce::ValueTree readLibraryFile (const juce::String& path)
{
    // A relative or empty path gives the invalid tree, which iterates as empty, so callers simply
    // find no entries.
    if (! juce::File::isAbsolutePath (path))
        return {};
    return VK_GzipHandler::getValueTreeFromFile (juce::File (path));
}
} // namespace

//==============================================================================
VKJuce_UPB_ImpExp_Collection::ExportListBox::ExportListBox (juce::ValueTree& tree, std::function<void (juce::String)> onClick)
    : juce::ListBox ({}, nullptr), collections (tree), clickCallback (std::move (onClick))
{
    setModel (this);
    // One collection at a time; the click callback receives the clicked row's collection name.
    setMultipleSelectionEnabled (false);
    setRowHeight (rowHeightForFontScale());
}

VKJuce_UPB_ImpExp_Collection::ExportListBox::~ExportListBox()
{
    // Stops a queued refresh from running after destruction.
    cancelPendingUpdate();
    setModel (nullptr);
}

int VKJuce_UPB_ImpExp_Collection::ExportListBox::rowHeightForFontScale()
{
    // Example: a multiplier of 1.0 gives 2 × 35 = 70 px; 0.5 gives 2 × 17 = 34. jmax keeps a zero
    // multiplier at 1 px.
    return juce::jmax (1, 2 * (int) (35.0f * UPB_StyleSheet::fontSizeMultiplier));
}

void VKJuce_UPB_ImpExp_Collection::ExportListBox::mouseDown (const juce::MouseEvent&)
{
    // Presses on rows go to the rows: this is the list's empty area.
    deselectAllRows();
}

int VKJuce_UPB_ImpExp_Collection::ExportListBox::getNumRows()
{
    return juce::jmax (0, collections.getNumChildren());
}

void VKJuce_UPB_ImpExp_Collection::ExportListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height,
                                                                    bool rowIsSelected)
{
    if (auto* lnf = dynamic_cast<VKJuce_UPB_LookAndFeel*> (&getLookAndFeel()))
        lnf->drawListboxRow (row, g, width, height, collections.getChild (row).getType().toString(), rowIsSelected);
}

void VKJuce_UPB_ImpExp_Collection::ExportListBox::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    const auto child = collections.getChild (row);
    // A row past the children yields an invalid child, so no callback fires.
    if (child.isValid() && clickCallback != nullptr)
        clickCallback (child.getType().toString());
}

void VKJuce_UPB_ImpExp_Collection::ExportListBox::handleAsyncUpdate()
{
    setRowHeight (rowHeightForFontScale());
    getViewport()->setSingleStepSizes (20, getRowHeight());
    updateContent();
    updateContent();
    repaint();
}

//==============================================================================
VKJuce_UPB_ImpExp_Collection::VKJuce_UPB_ImpExp_Collection (VKJuce_UPB_MDL_Manager* mdl, juce::String libraryFile,
                                                            juce::Array<juce::File>& dirs, VKJuce_UPB_AlertManager& alerts)
    : alertManager (alerts),
      library (mdl),
      libraryFilePath (std::move (libraryFile)),
      fileExtension (CollectionFile::extension()),
      directories (dirs),
      listBox (collectionList, [this] (juce::String name) { selectedCollection = name; })
{
    // All six parts are children; the layout comes from resized.
    for (auto* c : std::initializer_list<juce::Component*> { &header, &listBox, &footer, &exportButton, &importButton,
                                                             &deleteButton })
        addAndMakeVisible (c);

    // The button passes false, so besides a stored name, a row must also be selected in the list.
    exportButton.onClick = [this] { exportCollection (false); };
    importButton.onClick = [this] { importCollection(); };
    deleteButton.onClick = [this] { deleteCollection(); };
}

VKJuce_UPB_ImpExp_Collection::~VKJuce_UPB_ImpExp_Collection() = default;

void VKJuce_UPB_ImpExp_Collection::populateList()
{
    // Children are removed from the end down, so the indices still to remove stay valid.
    for (int i = collectionList.getNumChildren(); --i >= 0;)
        collectionList.removeChild (i, nullptr);

    if (library != nullptr)
        for (const auto& node : library->mdLib)
            if (const auto name = node[collectionID].toString(); ! collectionList.getChildWithName (name).isValid())
                collectionList.appendChild (juce::ValueTree (name), nullptr);

    // The list box refreshes asynchronously, not during this call.
    listBox.triggerAsyncUpdate();
}

void VKJuce_UPB_ImpExp_Collection::showErrorMessage (WarningMessage code, juce::String first, juce::String second)
{
    juce::String message;
    // first carries an instrument name or a patch count and second a collection name, depending on
    // the code; an unknown code shows nothing.
    switch (code)
    {
        case differentInstrument: message = "The imported file belongs to a different instrument: " + first; break;
        case corruptedFile: message = "The imported file is corrupted and cannot be read."; break;
        case noUserDirectory:
            message = "Could not place the imported patches in User Directory.\n"
                      "Please add a valid User Directory location and re-attempt the import.";
            break;
        case collectionExists:
            message = "A collection already exists with the name: " + second
                      + "\nTo avoid overwriting patches, please rename or remove the existing collection and try importing again.";
            break;
        case noCollectionSelected: message = "Please select a collection from the list."; break;
        case tooManyPatches:
            message = "The imported collection holds " + first + " patches, more than the "
                      + juce::String (CollectionFile::maxPatches) + " a collection can hold.\nNothing has been imported.";
            break;
        default: return;
    }

    alertManager.createAndShowAlert ({}, "WARNING", message, "OK", {}, {}, false, false);
}

//==============================================================================
juce::File VKJuce_UPB_ImpExp_Collection::exportStartFor (const juce::String& collection)
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    const auto name = VKJuce_PatchFileIO::legalFileNameStem (collection);
    // The chooser starts on a desktop file named after the collection's legal stem, or on the
    // desktop itself when the name leaves no legal stem.
    return name.isEmpty() ? desktop : desktop.getChildFile (name);
}

juce::File VKJuce_UPB_ImpExp_Collection::exportTargetFor (const juce::File& chosen)
{
    // Whatever extension was typed is replaced. Example: choosing "Pads.txt" writes "Pads" with
    // the collection extension next to it.
    return chosen.getParentDirectory().getChildFile (chosen.getFileNameWithoutExtension() + CollectionFile::extension());
}

void VKJuce_UPB_ImpExp_Collection::exportCollection (bool fromCollectionMenu)
{
    // From the collection menu a stored name is enough; from the button, a row must also be
    // selected.
    if (selectedCollection.isEmpty() || (! fromCollectionMenu && listBox.getNumSelectedRows() == 0))
    {
        showErrorMessage (noCollectionSelected, {}, {});
        return;
    }

    vantik::gui::FileChooserPresenter::Request request;
    request.title = "Export your collection: " + selectedCollection;
    request.initialFileOrDirectory = exportStartFor (selectedCollection);
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectDirectories
                    | juce::FileBrowserComponent::warnAboutOverwriting;

    // Drops any earlier chooser before opening a new one.
    exportChooser.reset();
    exportChooser = vantik::gui::FileChooserPresenter::open (request, [this] (const juce::Array<juce::File>& result) {
        // A cancelled chooser gives no file or the default file; nothing is exported.
        if (result.isEmpty() || result.getFirst() == juce::File())
            return;

        const auto chosen = result.getFirst();
        const auto target = exportTargetFor (chosen);

        // The chooser warned about the file it showed; the collection's own extension may name
        // another one, which is only replaced after asking.
        if (target != chosen && target.exists())
        {
            // The answer arrives later, so the panel may be gone by then, and the captured name
            // guards against selectedCollection changing in between.
            juce::Component::SafePointer<VKJuce_UPB_ImpExp_Collection> safeThis (this);
            alertManager.createAndShowAlert ([safeThis, target, collection = selectedCollection] (int answer)
            {
                // Answer 0 is the first button, "Overwrite".
                if (safeThis == nullptr || answer != 0)
                    return;

                safeThis->selectedCollection = collection; // the collection the question was about
                safeThis->exportTo (target);
            },
            "WARNING", "The file '" + target.getFileName() + "' already exists.\nDo you want to overwrite it?",
            "Overwrite", "Cancel", {}, false, false);
            return;
        }

        exportTo (target);
    });
}

void VKJuce_UPB_ImpExp_Collection::exportTo (const juce::File& target)
{
    // The file list must be gathered before writing, since writeExportFile reads exportFileList.
    exportFileName = target.getFileNameWithoutExtension();
    scanAndStoreCollection();
    writeExportFile (target);
}

void VKJuce_UPB_ImpExp_Collection::scanAndStoreCollection()
{
    exportFileList.clear();

    // Entries come from the library file on disk and are kept only while the in-memory library
    // still finds the patch by name. The file must be at an absolute path and exist as a file.
    for (const auto& entry : readLibraryFile (libraryFilePath))
    {
        if (entry[collectionID].toString() != selectedCollection)
            continue;

        if (library == nullptr || ! library->findPatch (entry[nameID].toString()).isValid())
            continue;

        const auto path = entry[pathID].toString();
        if (juce::File::isAbsolutePath (path))
            if (const juce::File file (path); file.existsAsFile())
                exportFileList.add (file);
    }
}

void VKJuce_UPB_ImpExp_Collection::writeExportFile (juce::File file)
{
    // The collection inside the file takes the target's file stem as its name, not the library's
    // collection name.
    const auto result = CollectionFile::write (file, file.getFileNameWithoutExtension(), exportFileList);

    if (! result.written)
    {
        alertManager.createAndShowAlert ({}, "WARNING", "The collection file could not be written:\n" + file.getFullPathName(),
                                         "OK", {}, {}, false, false);
        return;
    }

    // The file was written, but unreadable patches were left out; only their count is reported.
    if (! result.unreadable.isEmpty())
        alertManager.createAndShowAlert ({}, "WARNING",
                                         juce::String (result.unreadable.size())
                                             + " patch files could not be read and were left out of the collection.",
                                         "OK", {}, {}, false, false);
}

//==============================================================================
void VKJuce_UPB_ImpExp_Collection::importCollection()
{
    vantik::gui::FileChooserPresenter::Request request;
    request.title = "Import a collection";
    request.initialFileOrDirectory = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    // The chooser offers only files with the collection extension.
    request.filePatterns = "*" + fileExtension;
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                    | juce::FileBrowserComponent::warnAboutOverwriting;

    importChooser.reset();
    importChooser = vantik::gui::FileChooserPresenter::open (request, [this] (const juce::Array<juce::File>& result) {
        // An empty file name means the chooser was cancelled.
        if (result.isEmpty() || result.getFirst().getFileName().isEmpty())
            return;

        importFromFile (result.getFirst());
    });
}

void VKJuce_UPB_ImpExp_Collection::importFromFile (const juce::File& file)
{
    // Only one import runs at a time; a second request while a task is active is ignored.
    if (importTask.isTaskActive() || importTask.isThreadRunning())
        return;

    const auto contents = CollectionFile::readContents (file);

    if (contents.status == CollectionFile::Contents::Status::unreadable)
    {
        showErrorMessage (corruptedFile, {}, {});
        return;
    }

    const auto& collection = contents.tree;

    // The instrument is checked before the patch count, so a file for another instrument reports
    // the instrument even when it is also too large.
    if (const auto instrument = collection[CollectionFile::instrumentProperty].toString(); instrument != CollectionFile::instrumentName)
    {
        showErrorMessage (differentInstrument, instrument, {});
        return;
    }

    if (contents.status == CollectionFile::Contents::Status::tooManyPatches)
    {
        showErrorMessage (tooManyPatches, juce::String (contents.patches), {});
        return;
    }

    const auto name = collection[CollectionFile::nameProperty].toString();
    // The import is refused if any library node already carries this collection name, so existing
    // patches are never mixed with imported ones.
    if (library != nullptr)
        for (const auto& node : library->mdLib)
            if (node[collectionID].toString() == name)
            {
                showErrorMessage (collectionExists, {}, name);
                return;
            }

    // The second folder of the list is the user folder; with fewer than two, the import stops with
    // an error.
    const auto userDirectory = directories.size() > 1 ? directories[1] : juce::File();
    if (userDirectory == juce::File() || ! userDirectory.isDirectory())
    {
        showErrorMessage (noUserDirectory, {}, {});
        return;
    }

    importedCount = 0;

    // The library's patch names are copied now, on the message thread, so the background task
    // checks duplicates without reading the library tree.
    auto job = std::make_shared<ImportJob>();
    job->collection = collection;
    job->userDirectory = userDirectory;
    if (library != nullptr)
        for (const auto& node : library->mdLib)
            job->libraryNames.insert (node[nameID].toString());

    // The job may outlive the task (and this panel): it holds its progress, not the task. It ends
    // before the library does, which takes in whatever patches it wrote.
    importTask.job = [job, progress = importTask.jobProgress()] { runImport (*job, progress.get()); };
    importTask.owner = library != nullptr ? library->libraryJobs : nullptr;
    // The handover appends each imported node whose name the library doesn't hold yet, and saves
    // the library file only when at least one was added.
    importTask.handover = library != nullptr ? library->libraryJobs->whileAlive ([job, library = library]
    {
        bool added = false;

        for (const auto& node : job->importedNodes)
        {
            if (! library->findPatch (node[nameID].toString()).isValid())
            {
                library->mdLib.appendChild (node, nullptr);
                added = true;
            }
        }

        if (added)
            library->writeToFile();
    }) : std::function<void()>();

    juce::Component::SafePointer<VKJuce_UPB_ImpExp_Collection> safeThis (this);
    // If the panel is gone, nothing is reported; the library still receives the patches through
    // the handover.
    importTask.completion = [safeThis, job]
    {
        if (safeThis == nullptr)
            return;

        safeThis->importedCount = job->imported;
        if (safeThis->importCompletionCallback != nullptr)
            safeThis->importCompletionCallback (job->imported, job->invalid, job->duplicates);
    };

    importTask.launchThread (5);
}

void VKJuce_UPB_ImpExp_Collection::runImport (ImportJob& job, VKJuce_JobProgress* progress)
{
    std::set<juce::String> namesSoFar;
    // Runs on the task thread. With zero patches the loop never runs, so there is no division by
    // zero.
    const auto total = job.collection.getNumChildren();

    for (int i = 0; i < total; ++i)
    {
        // Between files: a file begun is always finished.
        if (progress != nullptr && progress->shouldStop())
        {
            job.stopped = true;
            return;
        }

        juce::ValueTree node;

        // node is filled only for an imported patch.
        switch (importPatch (job.collection.getChild (i), job.userDirectory, job.libraryNames, namesSoFar, &node))
        {
            case PatchOutcome::imported:
                ++job.imported;
                job.importedNodes.add (node);
                break;
            case PatchOutcome::invalid:   ++job.invalid; break;
            case PatchOutcome::duplicate: ++job.duplicates; break;
        }

        if (progress != nullptr)
            progress->setProgress ((double) (i + 1) / (double) total);
    }
}

VKJuce_UPB_ImpExp_Collection::PatchOutcome VKJuce_UPB_ImpExp_Collection::importPatch (const juce::ValueTree& patch,
                                                                                       const juce::File& folder,
                                                                                       const std::set<juce::String>& libraryNames,
                                                                                       std::set<juce::String>& namesSoFar,
                                                                                       juce::ValueTree* libraryNode)
{
    // The framework writes element and attribute names into the text as they are: a name with
    // markup in it would write another document than the one checked here.
    if (VKJuce_UPB_MDL_Manager::testForInvalidPatch (patch, juce::File()) || ! VKJuce_PatchFileIO::hasOnlyXmlNames (patch))
        return PatchOutcome::invalid;

    const auto patchName = patch.getChildWithName (metadataType)[nameID].toString();

    // Known to the library, or met earlier in this file.
    if (libraryNames.count (patchName) > 0 || namesSoFar.count (patchName) > 0)
        return PatchOutcome::duplicate;

    // One legal file name, directly inside the folder; a name that leaves none is invalid.
    juce::File target;
    if (VKJuce_PatchFileIO::patchFileFor (folder.getFullPathName(), patchName, target).failed())
        return PatchOutcome::invalid;

    // Never replaces a file: one already there (another patch of a similar name) is left alone.
    if (target.exists())
        return PatchOutcome::duplicate;

    // What the library's scan would refuse to read is not imported either.
    auto xml = patch.createXml();
    // The limit applies to the UTF-8 byte length of the XML text, checked before writing.
    if (xml == nullptr || (juce::int64) xml->toString().getNumBytesAsUTF8() > VKJuce_PatchFileIO::maxPatchFileBytes)
        return PatchOutcome::invalid;

    if (! VKJuce_PatchFileIO::writePatchFile (patch, target))
        return PatchOutcome::invalid;

    // Kept only when the file reads back, as a scan reads it, to exactly the tree checked above
    // (its values as the text they were written as).
    auto error = juce::Result::ok();
    const auto readBack = VKJuce_PatchFileIO::readPatchFile (target, error);

    if (! readBack.isValid() || ! readBack.isEquivalentTo (juce::ValueTree::fromXml (*xml))
        || VKJuce_UPB_MDL_Manager::testForInvalidPatch (readBack, target))
    {
        // A file that doesn't read back is deleted, so a refused patch leaves nothing behind.
        target.deleteFile();
        return PatchOutcome::invalid;
    }

    // The name is recorded only after a successful write and read-back.
    namesSoFar.insert (patchName);

    if (libraryNode != nullptr)
        *libraryNode = VKJuce_UPB_MDL_Manager::parsePatchMetadata (readBack, target.getFullPathName());

    return PatchOutcome::imported;
}

//==============================================================================
void VKJuce_UPB_ImpExp_Collection::deleteCollection()
{
    // Without a chosen collection there is nothing to delete (it would act on patches without one).
    if (selectedCollection.isEmpty())
    {
        showErrorMessage (noCollectionSelected, {}, {});
        return;
    }

    // Button 0 is "Delete"; "Cancel" does nothing.
    alertManager.createAndShowAlert (
        [this] (int button) {
            if (button == 0)
                moveCollectionToTrash();
        },
        "WARNING", "Move the selected collection to the trash?\nThis action cannot be undone.", "Delete", "Cancel", {}, false,
        false);
}

void VKJuce_UPB_ImpExp_Collection::moveCollectionToTrash()
{
    // Without a library there are no entries to act on.
    if (library == nullptr)
        return;

    juce::StringArray names;
    // Names come from the library file on disk for the selected collection, kept only when the
    // in-memory library still has the patch.
    for (const auto& entry : readLibraryFile (libraryFilePath))
        if (entry[collectionID].toString() == selectedCollection)
            if (const auto node = library->findPatch (entry[nameID].toString()); node.isValid())
                names.add (node[nameID].toString());

    if (library->undoManager != nullptr)
        library->undoManager->clearUndoHistory();

    int failed = 0;
    for (const auto& name : names)
    {
        auto node = library->findPatch (name);
        if (! node.isValid())
            continue;

        const auto path = node[pathID].toString();
        // An entry without an absolute path to an existing file is skipped and keeps its library
        // entry.
        if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
            continue;

        // A file the trash did not take stays, and so does its library entry.
        if (vantik::gui::DesktopActions::current().moveToTrash (juce::File (path)))
            library->mdLib.removeChild (node, nullptr);
        else
            ++failed;
    }

    auto last = names.isEmpty() ? juce::ValueTree() : library->findPatch (names[names.size() - 1]);
    // Listeners get a single nodeRemoved call for the whole batch, looked up by the last name
    // after the removals.
    library->listeners.call ([&last] (VKJuce_UPB_MDL_Manager::Listener& l) { l.nodeRemoved (last); });

    // The list is rebuilt from the library, so a collection with files that stayed is still
    // listed.
    populateList();

    if (failed > 0)
        alertManager.createAndShowAlert ({}, "WARNING",
                                         juce::String (failed) + " patch files could not be moved to the trash and stay in the library.",
                                         "OK", {}, {}, false, false);
}

//==============================================================================
void VKJuce_UPB_ImpExp_Collection::paint (juce::Graphics& g)
{
    g.setColour (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    // The fill extends one pixel past the bounds on every side.
    g.fillRect (getLocalBounds().expanded (1));
}

void VKJuce_UPB_ImpExp_Collection::resized()
{
    // The layout is fractional: the header on top, the list below it, then the footer, with the
    // buttons each 20% wide at 10%, 40% and 70% of the width.
    header.setBoundsRelative (0.0f, 0.0f, 1.0f, headerFraction);
    listBox.setBoundsRelative (0.0f, headerFraction, 1.0f, 1.0f - headerFraction - listBottomMargin);
    footer.setBoundsRelative (0.0f, footerTop, 1.0f, 1.0f - footerTop);
    exportButton.setBoundsRelative (0.1f, buttonY, 0.2f, buttonHeight);
    importButton.setBoundsRelative (0.4f, buttonY, 0.2f, buttonHeight);
    deleteButton.setBoundsRelative (0.7f, buttonY, 0.2f, buttonHeight);
}
