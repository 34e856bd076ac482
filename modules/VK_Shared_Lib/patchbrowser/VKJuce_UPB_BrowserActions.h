#pragma once

// What the patch browser's buttons, lists and menus do: previous, next and random patch, audition,
// favourite and alpha marks, Save (save as, quick save), the save, load and directories views,
// Init Patch, the browser font scale, the collection import report, export and rename, and the
// program-change view. The browser template builds one of these over its parts (`createFor`), which
// fills the browser's action slots; parts of the library panel are reached through `LibraryAccess`.
//
// Threads: everything runs on the message thread except the collection rename's job, which runs
// on the rename task's worker. That job touches nothing but the patch files it rewrites and its own
// result list: the library, the GUI state and the current patch are read before it starts and
// updated after it ends, on the message thread; the library (and its file) also when the browser
// closed before the job ended, and when the plug-in goes first (the patch manager's destructor
// ends the job and brings its result in). Files rewritten in place (favourite, alpha, rename)
// go back to the path they were read from; every patch file is written through a temporary file
// that replaces the old one, so a stopped job or a failed write never leaves a cut file.

#include "TextBar.h"
#include "TransformablePopup.h"
#include "VKJuce_AlertWithThread.h"
#include "VKJuce_UPB_AddCollectionMenu.h"
#include "VKJuce_UPB_AlertManager.h"
#include "VKJuce_UPB_BottomBar.h"
#include "VKJuce_UPB_MacroSection.h"
#include "VKJuce_UPB_PatchInfo.h"
#include "VKJuce_UPB_PatchList.h"
#include "VKJuce_UPB_Saving.h"
#include "VKJuce_UniversalPatchManager.h"
#include "VK_Shared_Lib/gui/seams/VK_FileChooserPresenter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class VKJuce_UPB_BrowserActions
{
public:
    /** The browser parts the actions work on; all outlive this object. */
    struct Parts
    {
        juce::Component& browser;
        VKJuce_UniversalPatchManager& patchManager;
        std::shared_ptr<juce::ValueTree>& guiProperties;
        VKJuce_UPB_AlertManager& alerts;
        VKJuce_UPB_Saving& savingMenu;
        VKJuce_UPB_BottomBar& bottomBar;
        VKJuce_UPB_AddCollectionMenu& addCollectionMenu;
        /** The browser's "RENAMING..." task, its "Save Patch" chooser and its after-save hook. */
        ThreadTasks::RenameCollectionTask& renameCollectionTask;
        std::unique_ptr<vantik::gui::FileChooserPresenter::Handle>& fileChooser;
        std::function<void()>& onPatchSaved;
        /** The editor's scale transform as the browser keeps it. */
        const juce::AffineTransform& popupTransform;
        VKJuce_UPB_MacroSection* macroSection = nullptr;
        VKJuce_UPB_PatchInfo* patchInfo = nullptr;
    };

    /** What the actions use of the library panel. Every member may be left empty; the action
        that needs it then skips that step. */
    struct LibraryAccess
    {
        VKJuce_UPB_PatchList* patchList = nullptr;
        /** The Collection, Category, Types and Timbres lists, in that order. */
        std::array<VKJuce_UPB_List*, 4> filterLists {};
        /** The search field (the text field of the patch list's header). */
        TextBar* searchField = nullptr;
        /** The sort menu's popup. */
        TransformablePopup* sortPopup = nullptr;

        /** Rebuilds the library's lists from the metadata library. */
        std::function<void()> updatePatches;
        /** Adds the rows stored in a copy of the GUI state back to the four filter selections. */
        std::function<void (juce::ValueTree guiStateCopy)> updateListboxesAfterSave;
        /** Starts the library's rescan task. */
        std::function<void()> refresh;
        /** The library's program-change view flag; setting it also sets the column unit and lays the panel out. */
        std::function<bool()> isProgChangeShown;
        std::function<void (bool shown)> setProgChangeShown;
        /** Gives the program-change list the popup transform (its rows size their popups from it). */
        std::function<void (const juce::AffineTransform&)> setProgChangeTransform;
        /** Asks the program-change list for an asynchronous update. */
        std::function<void()> updateProgChangeList;
    };

    VKJuce_UPB_BrowserActions (Parts parts, LibraryAccess library);
    ~VKJuce_UPB_BrowserActions();

    /** The actions of a browser built from the template: over its parts and its library panel,
        with every action slot filled but Close and the double-click, which the browser keeps. */
    template <class Browser>
    static std::unique_ptr<VKJuce_UPB_BrowserActions> createFor (Browser& b)
    {
        auto& l = b.library;
        LibraryAccess access;
        access.patchList = &l.patchList;
        access.filterLists = { &l.collectionList, &l.categoryList, &l.typesList, &l.timbresList };
        access.searchField = &l.patchHeader.searchBar;
        access.sortPopup = &l.sortPopup;
        access.updatePatches = [&l] { l.updatePatches(); };
        access.updateListboxesAfterSave = [&l] (juce::ValueTree state) { l.updateListboxesAfterSave (state); };
        access.refresh = [&l, &b] { l.refreshTask.startRescan (b.patchManager); };
        access.isProgChangeShown = [&l] { return l.isProgramChangeViewShown(); };
        access.setProgChangeShown = [&l] (bool shown) { l.setProgramChangeView (shown); };
        access.setProgChangeTransform = [&l] (const juce::AffineTransform& t) { l.programChangeList.setPopupTransform (t); };
        access.updateProgChangeList = [&l] { l.programChangeList.triggerAsyncUpdate(); };

        auto actions = std::make_unique<VKJuce_UPB_BrowserActions> (
            Parts { b, b.patchManager, b.guiProperties, b.alertManager, b.savingMenu, b.bottomBar, b.addCollectionMenu,
                    b.renameCollectionTask, b.fileChooser, b.onPatchSaved, b.popupTransform, &b.macroSection, &b.patchInfo },
            std::move (access));
        actions->fillSlots (b.actions);
        return actions;
    }

    /** Fills the action slots of a browser (the template's Actions) with these actions. */
    template <class Slots>
    void fillSlots (Slots& a)
    {
        a.refresh = [this] { refresh(); };
        a.favouriteChanged = [this] (bool favourite, juce::ValueTree& node) { setPatchFavState (favourite, node); };
        a.alphaChanged = [this] (int alpha, juce::ValueTree& node) { setPatchAlphaState (alpha, node); };
        a.renameCollection = [this] (juce::Identifier newName, juce::Identifier oldName) { renameCollection (newName, oldName); };
        a.previous = [this] { previousPatch(); };
        a.next = [this] { nextPatch(); };
        a.random = [this] { randomPatch(); };
        a.audition = [this] { auditionStateChanged(); };
        a.auditionNoteChanged = [this] { auditionNoteChanged(); };
        a.save = [this] { save(); };
        a.clearBoxes = [this] { parts.savingMenu.clearTextBoxes(); };
        a.toggleProgramChange = [this] { toggleProgChange(); };
        a.openDirectoriesMenu = [this] { openDirectoriesMenu(); };
        a.closeDirectoriesMenu = [this] { closeDirectoriesMenu(); };
        a.saveLocationChosen = [this] (juce::String path) { setSaveLocationLabel (path); };
        a.importFinished = [this] (int imported, int invalid, int duplicate) { showImportAlert (imported, invalid, duplicate); };
        a.exportCollection = [this] (juce::String name) { exportCollection (name); };

        a.quickSave = [this] { doQuickSave(); };
        a.saveAs = [this] { doSaveAs(); };
        a.showSaveMenu = [this] { showSaveMenu(); };
        a.loadInitPatch = [this] { loadInitPatch(); };
        a.saveActions = [this] (juce::String directory) { saveActions (directory); };
        a.showLoadMenu = [this] (bool closeDirectories) { showLoadMenu (closeDirectories); };
        a.setFontSize = [this] (float scale) { setFontSize (scale); };
        a.setPatchFavState = [this] (bool favourite, juce::ValueTree& node) { setPatchFavState (favourite, node); };
        a.setPatchAlphaState = [this] (int alpha, juce::ValueTree& node) { setPatchAlphaState (alpha, node); };
        a.showImportAlert = [this] (int imported, int invalid, int duplicate) { showImportAlert (imported, invalid, duplicate); };
    }

    //==============================================================================
    /** Starts the library's rescan. */
    void refresh();

    void previousPatch();
    void nextPatch();
    /** Loads a patch of the list drawn at random among the rows that are not selected; with fewer
        than two rows, or none unselected, nothing happens. */
    void randomPatch();
    /** Follows the Audition button: note on while it is down, off for that same note otherwise. */
    void auditionStateChanged();
    /** The note slider's value becomes the audition note. */
    void auditionNoteChanged();

    //==============================================================================
    /** Save: a quick save while the button reads "Quick Save", otherwise save as into the save
        directory, or the invalid-location warning when that directory does not exist. */
    void save();
    /** Asks where to save (the "Save Patch" chooser), then saves there. */
    void doSaveAs();
    /** Saves the pending metadata over the current patch file, after checking that the file is
        there and that the save menu holds that patch's name, asking first unless told not to. The
        answer saves exactly the patch it was asked about: when the current patch changed in the
        meantime, the save is refused. */
    void doQuickSave();
    /** The closing steps of every save: write the patch, store and reload the library, rebuild its
        lists and restore the filter selections. A failed write is reported in an alert. */
    juce::Result saveActions (const juce::String& directory);

    void showSaveMenu();
    void showLoadMenu (bool closeDirectoriesMenu);
    /** Empties the save menu, resets the filters and loads the patch named "Init". */
    void loadInitPatch();

    /** Sets the browser-wide font scale and makes every list, text field and popup apply it. */
    void setFontSize (float scale);
    /** The item height of the browser's popups for the editor's transform at the current font scale. */
    static float popupItemHeight (const juce::AffineTransform& popupTransform);
    /** Gives every popup of the browser's parts the item height for the browser's popup transform. */
    void applyPopupTransform();

    //==============================================================================
    /** Writes the favourite mark into the node's patch file (at its "path") and into every copy
        the browser keeps of it. A node without a file changes nothing; a file that cannot be read
        or written is left as it was and the user is told. */
    void setPatchFavState (bool favourite, juce::ValueTree& node);
    /** The same for the alpha mark: 0 or more sets it, below 0 removes it. */
    void setPatchAlphaState (int alpha, juce::ValueTree& node);

    /** Reports a collection import, then rescans when dismissed. */
    void showImportAlert (int imported, int invalid, int duplicate);
    /** Exports the collection of that name through the directories menu's collection panel. */
    void exportCollection (const juce::String& collection);

    /** Renames a collection in every patch file of it, on the rename task's worker. */
    void renameCollection (const juce::Identifier& newName, const juce::Identifier& oldName);

    void openDirectoriesMenu();
    void closeDirectoriesMenu();
    /** The directories menu's label reads "Save Location: " and the folder. */
    void setSaveLocationLabel (const juce::String& path);

    /** Shows or hides the program-change list. */
    void toggleProgChange();

    //==============================================================================
    /** Sets the collection of one patch file, in place; nothing else in the file changes. Any thread. */
    static juce::Result renameCollectionInFile (const juce::File& patchFile, const juce::String& newCollection);

private:
    struct RenameJob;

    void setPatchMark (const juce::Identifier& property, const juce::var& value, juce::ValueTree& node);
    bool quickSaveTargetIsValid (const juce::String& path, const juce::String& currentName);
    void finishSaveAs (const juce::File& chosen);
    void saveInto (const juce::String& directory);
    void askToAddSaveDirectory();
    void finishRename (RenameJob& job);
    void warn (const juce::String& message);
    juce::ValueTree guiState() const;
    juce::String currentPatchName() const;

    Parts parts;
    LibraryAccess library;
    VKJuce_UPB_MDL_Manager& metadataLibrary;
    /** The note the Audition button turned on, -1 when none sounds. */
    int soundingAuditionNote = -1;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VKJuce_UPB_BrowserActions)
    JUCE_DECLARE_NON_COPYABLE (VKJuce_UPB_BrowserActions)
};
