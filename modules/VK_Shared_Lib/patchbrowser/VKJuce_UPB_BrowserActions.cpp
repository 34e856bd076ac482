/*
 * Carries out the patch browser's actions on the parts it was built over: `Parts` holds references
 * to the browser's components and patch manager, and `LibraryAccess` holds optional pointers and
 * hooks into the library panel, each skipped when left empty. Every save ends in `saveActions`,
 * reached either from `doQuickSave` or through the chooser, `finishSaveAs` and `saveInto`; it
 * writes the patch, writes and rereads the metadata library, rebuilds the lists and restores the
 * filter selections from a GUI-state copy taken beforehand. Alert and chooser callbacks hold a
 * weak reference, so an answer that arrives after this object is gone does nothing. A collection
 * rename fills a `RenameJob` on the message thread, rewrites the files on the task's worker, lets
 * the handover update the library, and finishes in `finishRename`. The favourite and alpha marks
 * rewrite one patch file in place and then mirror the change into the library and the current
 * patch's copies.
 */
#include "VKJuce_UPB_BrowserActions.h"
#include "UPB_StyleSheet.h"
#include "VKJuce_PatchFileIO.h"
#include "VKJuce_UPB_GUIState.h"
#include "VKJuce_UPB_Identifiers.h"
#include "VKJuce_UPB_LookAndFeel.h"

#include <vector>

namespace
{
// Key in the patch manager's quick-save confirmation tree; while it reads true, a quick save asks
// before overwriting.
const juce::Identifier stateID { "state" };
const juce::String warningTitle { "WARNING" };

juce::File fileAt (const juce::String& path)
{
    // A relative or empty path gives the default `juce::File`, which callers compare against
    // `juce::File()` or reject through an existence check; for example "Pad.xml" alone becomes
    // `juce::File()`.
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

/** True when the folder is one of the listed folders (whatever the case) or lies inside one. */
bool isListedOrInside (const juce::File& folder, const juce::Array<juce::File>& folders)
{
    for (const auto& listed : folders)
    {
        // A listed entry with an empty path is skipped, so it can never match.
        if (listed.getFullPathName().isEmpty())
            continue;

        // The names are compared without regard to case, so "/Patches/Pads" matches a listed
        // "/patches/pads"; `isAChildOf` covers folders nested at any depth below a listed one.
        if (folder.getFullPathName().equalsIgnoreCase (listed.getFullPathName()) || folder.isAChildOf (listed))
            return true;
    }

    return false;
}
} // namespace

/** One rename: what the job works on, taken on the message thread before it starts, and what it
    did, read on the message thread after it ended. The worker reads the first part and fills the
    second while it runs; nothing else touches either meanwhile. */
struct VKJuce_UPB_BrowserActions::RenameJob
{
    // Copies of the identifiers' text, so the worker never touches the `juce::Identifier` objects.
    juce::String newName, oldName;
    /** The library's paths in library order; empty for nodes of other collections. */
    juce::StringArray paths;
    // A copy of the GUI state taken before launch; `finishRename` stores the renamed collection's
    // row in it and hands it to `updateListboxesAfterSave`.
    juce::ValueTree guiStateSnapshot;

    // Paths whose files were rewritten; only these are handed to `setCollectionOfPaths`, so files
    // that failed keep their old collection in the library as well.
    juce::StringArray renamedPaths;
    // One error message per file that could not be changed, reported together in a single warning.
    juce::StringArray failures;

    /** Set by the handover: the library file holds the renamed collection. */
    bool libraryWritten = false;
};

//==============================================================================
VKJuce_UPB_BrowserActions::VKJuce_UPB_BrowserActions (Parts p, LibraryAccess l)
    : parts (p),
      library (std::move (l)),
      metadataLibrary (p.patchManager.mdlManager)
{
}

// `metadataLibrary` refers into the patch manager, which `Parts` requires to outlive this object.
VKJuce_UPB_BrowserActions::~VKJuce_UPB_BrowserActions()
{
    // A rename still running goes on without the browser: its job holds only its own data, and
    // its handover still brings the library in line with the files; only the lists' update goes.
    parts.renameCollectionTask.completion = nullptr;

    // An audition held while the browser goes (the host closed the editor) does not keep sounding.
    if (soundingAuditionNote >= 0)
        parts.patchManager.auditionKeyboardState.noteOff (1, soundingAuditionNote, 0.5f);
}

//==============================================================================
juce::ValueTree VKJuce_UPB_BrowserActions::guiState() const
{
    // With no GUI properties the result is an invalid tree; callers test `isValid` before writing
    // to it, and reads from it yield a void var, which converts to false.
    return parts.guiProperties != nullptr ? *parts.guiProperties : juce::ValueTree();
}

juce::String VKJuce_UPB_BrowserActions::currentPatchName() const
{
    return parts.patchManager.currentMetadata[nameID].toString();
}

void VKJuce_UPB_BrowserActions::warn (const juce::String& message)
{
    // A one-button alert whose callback ignores the answer.
    parts.alerts.createAndShowAlert ([] (int) {}, warningTitle, message, "OK", {}, {}, false, false);
}

void VKJuce_UPB_BrowserActions::refresh()
{
    // Does nothing when no rescan hook was supplied.
    if (library.refresh)
        library.refresh();
}

//==============================================================================
void VKJuce_UPB_BrowserActions::previousPatch()
{
    // Does nothing when no patch list was supplied.
    if (library.patchList != nullptr)
        library.patchList->selectPrev (false);
}

void VKJuce_UPB_BrowserActions::nextPatch()
{
    if (library.patchList != nullptr)
        library.patchList->selectNext (false);
}

void VKJuce_UPB_BrowserActions::randomPatch()
{
    auto* list = library.patchList;

    if (list == nullptr)
        return;

    // With no row or a single row, there is nothing else to pick.
    const int rows = list->getNumRows();

    if (rows < 2)
        return;

    // Drawn among the rows that are not selected, so the draw always ends (and does nothing when
    // every row is selected).
    std::vector<int> candidates;
    for (int row = 0; row < rows; ++row)
        if (! list->isRowSelected (row))
            candidates.push_back (row);

    if (candidates.empty())
        return;

    // For example, with 5 rows and row 2 selected, the candidates are {0,1,3,4}; `nextInt(4)`
    // returns 0 to 3, so a draw of 2 picks row 3. The patch is then selected by its row text.
    const auto row = candidates[(size_t) list->random.nextInt ((int) candidates.size())];
    metadataLibrary.selectPatch (list->itemText (row), true);
}

void VKJuce_UPB_BrowserActions::auditionStateChanged()
{
    auto& keyboard = parts.patchManager.auditionKeyboardState;
    // Only the fully pressed state counts as down; every other button state releases the note.
    const bool down = parts.bottomBar.auditionButton.getState() == juce::Button::buttonDown;

    // A note is started only when none is sounding, so repeated down notifications do not stack
    // notes. Both on and off use channel 1 with velocity 0.5.
    if (down && soundingAuditionNote < 0)
    {
        soundingAuditionNote = parts.patchManager.auditionNote;
        keyboard.noteOn (1, soundingAuditionNote, 0.5f);
    }
    else if (! down && soundingAuditionNote >= 0)
    {
        // The note that was turned on, even if the audition note changed meanwhile.
        keyboard.noteOff (1, soundingAuditionNote, 0.5f);
        soundingAuditionNote = -1;
    }
}

void VKJuce_UPB_BrowserActions::auditionNoteChanged()
{
    // The cast truncates the slider's value, so 60.7 becomes note 60. A note that is already
    // sounding keeps its old number until it is released.
    parts.patchManager.auditionNote = (int) parts.bottomBar.noteSlider.getValue();
}

//==============================================================================
void VKJuce_UPB_BrowserActions::save()
{
    // The quick-save flag is checked first; the save directory is only validated for a save as.
    if (parts.bottomBar.saveButton.quickSave)
        doQuickSave();
    else if (parts.savingMenu.saveDirectory.isDirectory())
        doSaveAs();
    else
        parts.savingMenu.showInvalidLocationWarning();
}

void VKJuce_UPB_BrowserActions::doSaveAs()
{
    auto& saving = parts.savingMenu;

    vantik::gui::FileChooserPresenter::Request request;
    request.title = "Save Patch";
    // The chooser opens at the save directory, on the pending patch name without an extension.
    request.initialFileOrDirectory = saving.saveDirectory.getChildFile (saving.pendingMetadata[nameID].toString());
    request.filePatterns = "*.xml";
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                    | juce::FileBrowserComponent::warnAboutOverwriting;

    juce::WeakReference<VKJuce_UPB_BrowserActions> weakThis (this);
    // The previous chooser handle is released first, so only one "Save Patch" chooser is held at a
    // time.
    parts.fileChooser.reset();
    parts.fileChooser = vantik::gui::FileChooserPresenter::open (request, [weakThis] (const juce::Array<juce::File>& result)
    {
        // A cancelled chooser gives an empty result or a default file, and nothing is saved.
        if (weakThis == nullptr || result.isEmpty() || result.getFirst() == juce::File())
            return;

        weakThis->finishSaveAs (result.getFirst());
    });
}

void VKJuce_UPB_BrowserActions::finishSaveAs (const juce::File& chosen)
{
    auto& saving = parts.savingMenu;
    const auto folder = chosen.getParentDirectory();

    // A folder other than the save directory becomes the new save directory, and the label follows
    // it.
    if (folder.getFullPathName() != saving.saveDirectory.getFullPathName())
    {
        saving.saveDirectory = folder;
        setSaveLocationLabel (folder.getFullPathName());
    }

    const auto name = chosen.getFileNameWithoutExtension();

    // The chosen file's base name becomes the pending name; for example, "Pad.txt" sets "Pad". An
    // empty name stops the save after these updates.
    if (name != saving.pendingMetadata[nameID].toString())
        saving.pendingMetadata.setProperty (nameID, name, nullptr);

    if (name.isEmpty())
        return;

    // The patch is written as <name>.xml, which need not be the file the chooser warned about
    // (a chosen "Pad.txt" becomes "Pad.xml"): a different file that exists is only replaced after asking.
    juce::File target;
    const auto directory = saving.saveDirectory.getFullPathName();

    // If `patchFileFor` fails, this check is skipped and `saveInto` runs, which reports any
    // failure through `saveActions`. The chosen file itself is excluded here because the chooser
    // has already warned about it.
    if (VKJuce_PatchFileIO::patchFileFor (directory, name, target).wasOk() && target != chosen && target.exists())
    {
        juce::WeakReference<VKJuce_UPB_BrowserActions> weakThis (this);
        parts.alerts.createAndShowAlert ([weakThis, directory] (int answer)
        {
            // Answer 0 is the first button, "Overwrite".
            if (weakThis != nullptr && answer == 0)
                weakThis->saveInto (directory);
        },
        warningTitle, "The file '" + target.getFileName() + "' already exists.\nDo you want to overwrite it?",
        "Overwrite", "Cancel", {}, false, false);
        return;
    }

    saveInto (directory);
}

void VKJuce_UPB_BrowserActions::saveInto (const juce::String& directory)
{
    const auto saved = saveActions (directory);
    // The load view comes back after every save, failed or not.
    showLoadMenu (true);

    // After a failed save (already reported) there is no new patch whose folder could be listed.
    if (saved.wasOk() && ! isListedOrInside (juce::File (directory), parts.patchManager.patchFolders))
        askToAddSaveDirectory();
}

void VKJuce_UPB_BrowserActions::askToAddSaveDirectory()
{
    juce::WeakReference<VKJuce_UPB_BrowserActions> weakThis (this);
    parts.alerts.createAndShowAlert ([weakThis] (int answer)
    {
        // Answer 0 is "Yes". The save directory is read when the answer arrives, not when the
        // question was asked.
        if (weakThis == nullptr || answer != 0)
            return;

        weakThis->parts.addCollectionMenu.addDirectory (weakThis->parts.savingMenu.saveDirectory);
        weakThis->refresh();
        weakThis->showLoadMenu (true);
    },
    warningTitle,
    "Could not find the directory for your newly saved patch. Would you like to add this directory now?\n This process will rescan all patches.",
    "Yes", "No", {}, false, false);
}

//==============================================================================
bool VKJuce_UPB_BrowserActions::quickSaveTargetIsValid (const juce::String& path, const juce::String& currentName)
{
    const auto file = fileAt (path);

    // A relative path also ends here, because `fileAt` turns it into an empty file, which does not
    // exist.
    if (path.isEmpty() || ! file.exists())
    {
        warn ("'" + path + "'\nFile not found");
        return false;
    }

    auto saveName = parts.savingMenu.pendingMetadata[nameID].toString();

    if (currentName != saveName)
    {
        // An empty pending name is shown as a single space between the quotes.
        if (saveName.isEmpty())
            saveName = " ";

        warn ("Could not find file to overwrite.\nIf you want to create a new patch, press Save without the Command key.\nThe current patch '"
              + currentName + ".xml' does not match '" + saveName + "'");
        return false;
    }

    // A quick save only ever replaces the current patch file: a file whose name is not the patch's
    // own would otherwise leave it alone and make a new one beside it.
    juce::File target;

    // For example, a current file "Old.xml" holding the patch "Lead" yields a different target and
    // is refused.
    if (VKJuce_PatchFileIO::patchFileFor (file.getParentDirectory().getFullPathName(), saveName, target).failed() || target != file)
    {
        warn ("Could not find file to overwrite.\nIf you want to create a new patch, press Save without the Command key.\nThe current patch file '"
              + file.getFileName() + "' is not named after the patch '" + currentName + "'");
        return false;
    }

    return true;
}

void VKJuce_UPB_BrowserActions::doQuickSave()
{
    // While any alert is open, a quick save does nothing.
    if (! parts.alerts.alerts.empty())
        return;

    const auto path = parts.patchManager.currentPatchPath;
    const auto name = currentPatchName();

    if (! quickSaveTargetIsValid (path, name))
        return;

    const auto folder = juce::File (path).getParentDirectory().getFullPathName();
    auto& confirmation = parts.patchManager.qsConfimationState;

    // With the confirmation switched off, the save happens at once with no question.
    if (! (bool) confirmation[stateID])
    {
        saveActions (folder);
        return;
    }

    // The answer saves the patch the question was about, or nothing: the current patch, its name
    // and the pending name are checked again when it comes.
    juce::WeakReference<VKJuce_UPB_BrowserActions> weakThis (this);
    parts.alerts.createAndShowAlert ([weakThis, path, name, folder] (int answer)
    {
        // Answer 2 is "Cancel". Answer 1, "OK & Hide", switches the confirmation off and then
        // saves just as "OK" does.
        if (weakThis == nullptr || answer == 2)
            return;

        auto& self = *weakThis.get();

        if (answer == 1)
            self.parts.patchManager.qsConfimationState.setProperty (stateID, false, nullptr);

        const auto nowPath = self.parts.patchManager.currentPatchPath;
        const auto nowName = self.currentPatchName();

        if (nowPath != path || nowName != name)
        {
            self.warn ("Could not find file to overwrite.\nIf you want to create a new patch, press Save without the Command key.\nThe current patch '"
                       + nowName + ".xml' does not match '" + (name.isEmpty() ? juce::String (" ") : name) + "'");
            return;
        }

        // The file is checked again, because it could have been removed or renamed while the
        // question was open.
        if (self.quickSaveTargetIsValid (path, name))
            self.saveActions (folder);
    },
    warningTitle,
    "This action will overwrite the currently selected patch. Do you want to continue?\nSelect OK & Hide to not show this message again when this plugin is reopened.",
    "OK", "OK & Hide", "Cancel", false, false);
}

juce::Result VKJuce_UPB_BrowserActions::saveActions (const juce::String& directory)
{
    // Copied before the save so that the filter selections can be restored once the lists have
    // been rebuilt.
    auto stateCopy = guiState().createCopy();

    const auto result = parts.patchManager.savePatch (parts.savingMenu.pendingMetadata, directory);

    // The after-save hook runs whether the write succeeded or failed.
    if (parts.onPatchSaved)
        parts.onPatchSaved();

    // Read back only what was written: a library file that cannot be written must not empty the
    // library or take it back to before the change.
    if (metadataLibrary.writeToFile())
        metadataLibrary.populateVTFromFile();

    if (library.updatePatches)
        library.updatePatches();

    // The collection filter is set back to row 0 before the saved selections are restored.
    if (auto* collections = library.filterLists[0])
        collections->setToValue (0, true);

    if (library.updateListboxesAfterSave)
        library.updateListboxesAfterSave (stateCopy);

    // The failure is reported only after the lists have been brought up to date.
    if (result.failed())
        warn ("The patch was not saved.\n" + result.getErrorMessage());

    return result;
}

//==============================================================================
void VKJuce_UPB_BrowserActions::showSaveMenu()
{
    // Records the save view in the GUI state so that `closeDirectoriesMenu` can return the bottom
    // bar to it.
    parts.savingMenu.setVisible (true);

    if (auto state = guiState(); state.isValid())
        state.setProperty (VKJuce_UPB_GUIState::saveMenuVisible, true, nullptr);

    parts.bottomBar.showSaveMenuBar();
    parts.addCollectionMenu.setVisible (false);
    parts.savingMenu.refreshListboxes();
}

// When `closeDirectoriesMenu` is false, the directories menu is restored from the GUI state; an
// invalid state reads as closed.
void VKJuce_UPB_BrowserActions::showLoadMenu (bool closeDirectoriesMenu)
{
    auto state = guiState();
    parts.savingMenu.setVisible (false);

    if (state.isValid())
        state.setProperty (VKJuce_UPB_GUIState::saveMenuVisible, false, nullptr);

    parts.bottomBar.showLoadMenuBar();

    if (closeDirectoriesMenu)
    {
        parts.addCollectionMenu.setVisible (false);

        if (state.isValid())
            state.setProperty (VKJuce_UPB_GUIState::addCollectionVisible, false, nullptr);
        return;
    }

    const bool directoriesOpen = (bool) state[VKJuce_UPB_GUIState::addCollectionVisible];
    parts.addCollectionMenu.setVisible (directoriesOpen);

    if (directoriesOpen)
        parts.bottomBar.showAddColMenuBar();
}

void VKJuce_UPB_BrowserActions::loadInitPatch()
{
    auto& saving = parts.savingMenu;
    // Each of the four tag lists of the save menu is set to no tag.
    saving.clearTextBoxes();

    for (auto* list : { &saving.collectionList, &saving.categoryList, &saving.typesList, &saving.timbresList })
        list->setToNoTag();

    // Init starts with no alpha mark and with the favourite flag as the string "0".
    saving.pendingMetadata.removeProperty (alphaID, nullptr);
    saving.pendingMetadata.setProperty (favID, "0", nullptr);

    // All filter lists are set back to row 0, so the Init patch can be found.
    for (auto* list : library.filterLists)
        if (list != nullptr)
            list->setToValue (0, true);

    metadataLibrary.selectPatch (InitID.toString(), true);
}

//==============================================================================
float VKJuce_UPB_BrowserActions::popupItemHeight (const juce::AffineTransform& t)
{
    return UPB_StyleSheet::popupItemHeight (t);
}

void VKJuce_UPB_BrowserActions::applyPopupTransform()
{
    const auto& popupTransform = parts.popupTransform;
    const auto height = popupItemHeight (popupTransform);
    auto& saving = parts.savingMenu;

    // The same height goes to every popup, so they all scale together.
    parts.addCollectionMenu.listBox.popup.itemHeight = height;

    if (auto* collections = library.filterLists[0])
        collections->popup.itemHeight = height;

    if (auto* patchList = library.patchList)
        patchList->popup.itemHeight = height;

    for (auto* fill : { &saving.authorFill, &saving.macroFill1, &saving.macroFill2, &saving.macroFill3, &saving.macroFill4 })
        fill->popup.itemHeight = height;

    if (library.setProgChangeTransform)
        library.setProgChangeTransform (popupTransform);

    if (library.sortPopup != nullptr)
        library.sortPopup->itemHeight = height;
}

void VKJuce_UPB_BrowserActions::setFontSize (float scale)
{
    // The multiplier changes only under the browser's own LookAndFeel; the repaint and the updates
    // below run in either case.
    if (dynamic_cast<VKJuce_UPB_LookAndFeel*> (&parts.browser.getLookAndFeel()) != nullptr)
        UPB_StyleSheet::fontSizeMultiplier = scale;

    parts.browser.repaint();

    auto& menu = parts.addCollectionMenu;
    menu.listBox.triggerAsyncUpdate();
    menu.collectionPanel.listBox.triggerAsyncUpdate();

    auto& saving = parts.savingMenu;
    saving.refreshListboxes();

    for (auto* bar : { &saving.nameBar, &saving.authorBar, &saving.notesBar, &saving.macroBar1, &saving.macroBar2, &saving.macroBar3, &saving.macroBar4 })
        bar->triggerAsyncUpdate();

    for (auto* field : { &saving.collectionAdd, &saving.categoryAdd, &saving.typesAdd, &saving.timbresAdd })
        field->triggerAsyncUpdate();

    for (auto* list : library.filterLists)
        if (list != nullptr)
            list->triggerAsyncUpdate();

    if (library.patchList != nullptr)
        library.patchList->triggerAsyncUpdate();

    if (library.updateProgChangeList)
        library.updateProgChangeList();

    if (library.searchField != nullptr)
        library.searchField->triggerAsyncUpdate();

    if (parts.patchInfo != nullptr)
        parts.patchInfo->triggerAsyncUpdate();

    // Runs after the multiplier has changed, because the item height depends on the current font
    // scale.
    applyPopupTransform();

    if (parts.macroSection != nullptr)
        parts.macroSection->triggerAsyncUpdate();
}

//==============================================================================
void VKJuce_UPB_BrowserActions::setPatchFavState (bool favourite, juce::ValueTree& node)
{
    setPatchMark (favID, favourite, node);
}

void VKJuce_UPB_BrowserActions::setPatchAlphaState (int alpha, juce::ValueTree& node)
{
    // For example, alpha 3 stores 3, while -1 passes a void var, which `setPatchMark` takes as a
    // removal.
    setPatchMark (alphaID, alpha >= 0 ? juce::var (alpha) : juce::var(), node);
}

void VKJuce_UPB_BrowserActions::setPatchMark (const juce::Identifier& property, const juce::var& value, juce::ValueTree& node)
{
    const auto path = node[pathID].toString();
    const auto file = fileAt (path);

    // A node without a usable file changes nothing, and no warning is shown.
    if (path.isEmpty() || ! file.existsAsFile())
        return;

    auto error = juce::Result::ok();
    auto patch = VKJuce_PatchFileIO::readPatchFile (file, error);
    auto metadata = patch.getChildWithName (metaDataID);

    // Both a failed read and a file without metadata end here; the message uses the read error
    // when there is one.
    if (! metadata.isValid())
    {
        warn ("The patch file could not be changed:\n" + (error.failed() ? error.getErrorMessage() : file.getFullPathName() + " has no metadata."));
        return;
    }

    // Only a void value removes the mark; the favourite always passes a bool, so it is always set.
    const bool remove = value.isVoid();
    // Applies the same set or remove to each copy and skips any tree that is invalid.
    const auto apply = [&] (juce::ValueTree target, const juce::var& v)
    {
        if (! target.isValid())
            return;

        if (remove)
            target.removeProperty (property, nullptr);
        else
            target.setProperty (property, v, nullptr);
    };

    apply (metadata, value);

    // Back to the file it was read from, whatever its name.
    if (! VKJuce_PatchFileIO::writePatchFile (patch, file))
    {
        warn ("The patch file could not be changed:\n" + file.getFullPathName());
        return;
    }

    const auto name = metadata[nameID].toString();
    // The library stores the favourite as 1 or 0; for example, true becomes 1, while the file and
    // the current-patch copies receive the value as given.
    const auto libraryValue = property == favID ? juce::var ((bool) value ? 1 : 0) : value;

    // The library node is found by patch name, not by path.
    apply (metadataLibrary.mdLib.getChildWithProperty (nameID, name), libraryValue);

    auto& current = metadataLibrary.currentNode;

    // The current patch's copies change only when the current node is selected and carries the
    // same name.
    if (current.isValid() && (bool) current[selectedID] && current[nameID].toString() == name)
    {
        apply (parts.savingMenu.pendingMetadata, value);
        apply (parts.patchManager.currentMetadata, value);
        apply (current, value);
    }

    if (library.patchList != nullptr)
        library.patchList->triggerAsyncUpdate();

    metadataLibrary.writeToFile();
}

//==============================================================================
void VKJuce_UPB_BrowserActions::showImportAlert (int imported, int invalid, int duplicate)
{
    // With no patch imported, the title is a warning, whatever the other counts are.
    const auto title = imported < 1 ? juce::String ("WARNING") : juce::String ("SUCCESS");
    auto message = imported < 1 ? juce::String ("No valid patches found.\n") : "Imported " + juce::String (imported) + " patches.\n";

    // For example, (3, 1, 0) gives "Imported 3 patches." followed by "1 invalid", "0 duplicate"
    // and the note about skipped patches; with both counts at 0, that part is left out.
    if (invalid > 0 || duplicate > 0)
        message << invalid << " invalid patches found.\n" << duplicate
                << " duplicate patches found.\nInvalid and Duplicate patches have not been imported.";

    juce::WeakReference<VKJuce_UPB_BrowserActions> weakThis (this);
    parts.alerts.createAndShowAlert ([weakThis] (int)
    {
        // The rescan starts when the alert is dismissed.
        if (weakThis != nullptr)
            weakThis->refresh();
    },
    title, message, "OK", {}, {}, false, false);
}

void VKJuce_UPB_BrowserActions::exportCollection (const juce::String& collection)
{
    auto& panel = parts.addCollectionMenu.collectionPanel;
    // Set first, because the panel exports the collection it has selected.
    panel.selectedCollection = collection;
    panel.exportCollection (true);
}

//==============================================================================
juce::Result VKJuce_UPB_BrowserActions::renameCollectionInFile (const juce::File& patchFile, const juce::String& newCollection)
{
    auto error = juce::Result::ok();
    // `readPatchFile` fills `error` on failure, and that result is returned as it is.
    auto patch = VKJuce_PatchFileIO::readPatchFile (patchFile, error);

    if (! patch.isValid())
        return error;

    auto metadata = patch.getChildWithName (metaDataID);

    if (! metadata.isValid())
        return juce::Result::fail ("The patch \"" + patchFile.getFileName() + "\" has no metadata.");

    metadata.setProperty (collectionID, newCollection, nullptr);

    if (! VKJuce_PatchFileIO::writePatchFile (patch, patchFile))
        return juce::Result::fail ("The patch \"" + patchFile.getFullPathName() + "\" could not be written.");

    return juce::Result::ok();
}

void VKJuce_UPB_BrowserActions::renameCollection (const juce::Identifier& newName, const juce::Identifier& oldName)
{
    // Only one rename runs at a time; a request made while one is active is ignored.
    if (parts.renameCollectionTask.isTaskActive() || parts.renameCollectionTask.isThreadRunning())
        return;

    auto job = std::make_shared<RenameJob>();
    job->newName = newName.toString();
    job->oldName = oldName.toString();
    job->guiStateSnapshot = guiState().createCopy();

    // One entry per library node, in library order, with empty strings for other collections. For
    // example, nodes [A:old, B:other, C:old] give ["A's path", "", "C's path"].
    for (const auto& node : metadataLibrary.mdLib)
        job->paths.add (node[collectionID].toString() == job->oldName ? node[pathID].toString() : juce::String());

    auto& task = parts.renameCollectionTask;

    task.job = [job, progress = task.jobProgress()]
    {
        const auto total = job->paths.size();

        for (int i = 0; i < total; ++i)
        {
            if (const auto& path = job->paths[i]; path.isNotEmpty())
            {
                const auto file = fileAt (path);
                // A relative path is recorded as a failure instead of being written.
                const auto result = file == juce::File() ? juce::Result::fail ("\"" + path + "\" is not a full path.")
                                                         : renameCollectionInFile (file, job->newName);
                if (result.wasOk())
                    job->renamedPaths.add (path);
                else
                    job->failures.add (result.getErrorMessage());
            }

            // The stop request is checked only after the current entry, so a file being rewritten
            // is finished first.
            if (progress->shouldStop())
                break;

            // Empty entries still advance the progress; for example, with 4 entries, the second
            // gives 0.5. With no entries the loop never runs, so nothing is divided by zero.
            progress->setProgress ((double) (i + 1) / (double) total);
        }
    };

    // The files are rewritten; the library follows them on the message thread, also when the
    // browser has closed meanwhile, and when the patch manager goes first, in its destructor
    // (which stops the job and waits for the file at hand first).
    task.owner = metadataLibrary.libraryJobs;
    task.handover = parts.patchManager.whileAlive ([job, library = &metadataLibrary]
    {
        library->setCollectionOfPaths (job->renamedPaths, job->newName);
        // Records whether the library file was written, so `finishRename` rereads it only in that
        // case.
        job->libraryWritten = library->writeToFile();
    });

    juce::WeakReference<VKJuce_UPB_BrowserActions> weakThis (this);
    task.completion = [weakThis, job]
    {
        if (weakThis != nullptr)
            weakThis->finishRename (*job);
    };

    task.launchThread (5);
}

void VKJuce_UPB_BrowserActions::finishRename (RenameJob& job)
{
    // Read back only what was written: a library file that cannot be written must not empty the
    // library or take it back to before the change.
    if (job.libraryWritten)
        metadataLibrary.populateVTFromFile();

    if (library.updatePatches)
        library.updatePatches();

    // The Collection filter is reset before the save menu learns the new name.
    auto* collections = library.filterLists[0];

    if (collections != nullptr)
        collections->setToValue (0, true);

    parts.savingMenu.collectionRenamed (job.oldName, job.newName);

    if (collections != nullptr)
    {
        // The renamed collection's row is stored as the collection selection; for example, as the
        // third child, row 2 gives colLBState [2]. If the name is not found, the snapshot is left
        // unchanged.
        const auto row = collections->listTree.indexOf (collections->listTree.getChildWithName (job.newName));

        if (row >= 0 && job.guiStateSnapshot.isValid())
            job.guiStateSnapshot.setProperty (VKJuce_UPB_GUIState::colLBState, juce::Array<juce::var> { row }, nullptr);
    }

    if (library.updateListboxesAfterSave)
        library.updateListboxesAfterSave (job.guiStateSnapshot);

    // An empty value is passed, which resets the painted row.
    if (library.patchList != nullptr)
        library.patchList->updatePaintedPatchRow ({});

    // Only the failures are listed, one message per line, after their count.
    if (! job.failures.isEmpty())
        warn (juce::String (job.failures.size()) + " patch files keep the collection \"" + job.oldName + "\":\n"
              + job.failures.joinIntoString ("\n"));
}

//==============================================================================
void VKJuce_UPB_BrowserActions::openDirectoriesMenu()
{
    auto& menu = parts.addCollectionMenu;
    menu.setVisible (true);
    menu.setOpened();

    if (auto state = guiState(); state.isValid())
        state.setProperty (VKJuce_UPB_GUIState::addCollectionVisible, true, nullptr);

    parts.bottomBar.showAddColMenuBar();
    // The collection panel's list is filled each time the menu opens.
    menu.collectionPanel.populateList();
}

void VKJuce_UPB_BrowserActions::closeDirectoriesMenu()
{
    auto& menu = parts.addCollectionMenu;
    auto state = guiState();
    menu.setVisible (false);

    if (state.isValid())
        state.setProperty (VKJuce_UPB_GUIState::addCollectionVisible, false, nullptr);

    // The bottom bar goes back to the save or load bar according to the GUI state; an invalid
    // state gives the load bar.
    if ((bool) state[VKJuce_UPB_GUIState::saveMenuVisible])
        parts.bottomBar.showSaveMenuBar();
    else
        parts.bottomBar.showLoadMenuBar();

    // A rescan starts only when the directory list differs from the snapshot taken at opening.
    if (menu.directories != menu.openingSnapshot)
        refresh();
}

void VKJuce_UPB_BrowserActions::setSaveLocationLabel (const juce::String& path)
{
    parts.addCollectionMenu.saveLocationLabel.setText ("Save Location: " + path, juce::dontSendNotification);
}

void VKJuce_UPB_BrowserActions::toggleProgChange()
{
    // With no query hook, the view counts as hidden, so the toggle shows it.
    const bool shown = ! (library.isProgChangeShown ? library.isProgChangeShown() : false);

    if (library.setProgChangeShown)
        library.setProgChangeShown (shown);

    auto* patchList = library.patchList;

    if (patchList != nullptr)
    {
        patchList->showProgChange = shown;

        if (! shown)
        {
            // When hidden, the painted patch row is reset with an empty value.
            patchList->updatePaintedPatchRow ({});
        }
        else if (const auto first = patchList->getSelectedRow (0); first >= 0)
        {
            // When shown, the first selected row is deselected while `suppressRowSelected` is held
            // true; the guard restores the flag when it leaves scope.
            const juce::ScopedValueSetter<bool> guard (patchList->suppressRowSelected, true);
            patchList->deselectRow (first);
        }
    }

    if (auto state = guiState(); state.isValid())
        state.setProperty (VKJuce_UPB_GUIState::showProgChange, shown, nullptr);
}
