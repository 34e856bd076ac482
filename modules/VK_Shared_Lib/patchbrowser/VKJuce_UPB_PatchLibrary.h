#pragma once

// The library page of the patch browser: four tag lists (Collection, Category, Types, Timbres), the
// patch list with the search field in its header and, while the program-change view is on, the
// 128 program-change slots. A row of buttons above the lists opens the directories menu, rescans
// the patch folders, switches the Types and Timbres lists between AND and OR, picks the patch
// order and clears the program-change slots.
//
// The panel listens to the trees of its five lists. Every change of a row's "selected" flag
// rebuilds the lists to the right of the changed list (each starts again from "ALL") and the patch
// list, from the library and the selections as they stand (VKJuce_UPB_LibraryFilter does the
// filtering); a change of "favourite" or "alpha" on a patch row goes to the browser's hooks.
// Selections, the search text and the AND/OR modes are kept in "GUIProperties" and the patch
// manager's trees, so they survive closing the editor. Message thread only.

#include "TransformablePopup.h"
#include "VKJuce_AlertWithThread.h"
#include "VKJuce_UPB_AlertManager.h"
#include "VKJuce_UPB_LibraryFilter.h"
#include "VKJuce_UPB_LibraryTasks.h"
#include "VKJuce_UPB_List.h"
#include "VKJuce_UPB_ListHeader.h"
#include "VKJuce_UPB_MDL_Manager.h"
#include "VKJuce_UPB_PatchList.h"
#include "VKJuce_UPB_ProgramChangeList.h"
#include "VKJuce_UniversalPatchManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class VKJuce_UPB_AddCollectionMenu;
class VKJuce_UPB_Saving;
class VKJuce_UPB_PatchInfo;

class VKJuce_UPB_PatchLibrary : public juce::Component,
                                public juce::ValueTree::Listener,
                                public juce::TextEditor::Listener,
                                public VKJuce_UniversalPatchManager::Listener,
                                public VKJuce_UPB_MDL_Manager::Listener
{
public:
    /** The white line along the right edge of the Timbres list; it takes no mouse clicks. */
    class WhiteBorder : public juce::Component
    {
    public:
        WhiteBorder() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override;
    };

    /** directories: the patch manager's patch folders. Builds the lists and restores their selections,
        the search text, the sort order and the AND/OR modes. */
    VKJuce_UPB_PatchLibrary (juce::Array<juce::File>& directories, VKJuce_UniversalPatchManager& manager,
                             std::shared_ptr<juce::ValueTree>& guiProperties, VKJuce_UPB_AlertManager& alerts);
    ~VKJuce_UPB_PatchLibrary() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    /** With the browser's look-and-feel, the search field takes its style sheet's font. */
    void lookAndFeelChanged() override;

    /** The search: a leading "~" searches the whole library, ignoring the tag lists. */
    void textEditorTextChanged (juce::TextEditor&) override;
    /** A patch left the library (its collection was deleted): the library file is rewritten and
        read back, the lists rebuilt, the tag selections and the patch list's scroll position kept. */
    void nodeRemoved (juce::ValueTree&) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void patchChanged (VKJuce_UniversalPatchManager*) override {}

    //==============================================================================
    /** Reacts to a property change in one of the five list trees. */
    void listboxVTChanged (juce::ValueTree& node, const juce::Identifier& property);

    /** Rebuilds the tag lists from the whole library: the Collection list gets "ALL" and every
        collection, unselected; the other lists and the patch list are emptied. Callers then select
        the Collection list's row 0, which fills the rest. */
    void updatePatches();

    /** Refills the patch list for the current selections and search text, in the current order. */
    void populatePatchListbox();

    /** Adds the rows stored in a copy of "GUIProperties" to the selections of the four tag lists,
        left to right (after updatePatches and a fresh "ALL" selection of the Collection list). */
    void updateListboxesAfterSave (juce::ValueTree guiState);

    /** Applies and keeps a patch order (PatchSortType); it is ticked in the sort menu. */
    void sortTypeChanged (int sortType);

    /** Shows or hides the program-change column (the patch list then marks and drags rows). */
    void setProgramChangeView (bool shown);
    bool isProgramChangeViewShown() const noexcept { return showProgChange; }

    /** The button text and the flag follow the button's state; with a key, "GUIProperties" keeps it. */
    void setAndOrButtonText (juce::TextButton& button, bool& flag, juce::Identifier key);

    /** Restores a list's selection from "GUIProperties" (exclusive: only the last stored row stays). */
    void setListboxState (VKJuce_UPB_List& list, juce::Identifier key, bool exclusive);
    /** The same from rows read earlier (an array of row numbers; anything else selects nothing). */
    void restoreListboxState (VKJuce_UPB_List& list, juce::var storedRows, bool exclusive);

    /** After a rescan: offers to convert the legacy programs it found; false (nothing shown) when there were none. */
    virtual bool launchLegacyPatchesDialogue();
    /** After a rescan or a conversion: reports the duplicate and invalid patch files it found. */
    void launchInvalidPatchesDialogue();

    /** The lists' selections, the AND/OR modes and the search field's text, as the filter reads them. */
    VKJuce_UPB_LibraryQuery currentQuery() const;

    //==============================================================================
    /** Set by the browser: a patch row's favourite flag or alpha value changed (alpha -1: none). */
    std::function<void (bool, juce::ValueTree&)> onFavouriteChanged;
    std::function<void (int, juce::ValueTree&)> onAlphaChanged;

    VKJuce_UniversalPatchManager& patchManager;
    VKJuce_UPB_AlertManager& alertManager;
    VKJuce_UPB_MDL_Manager* library;

    /** The browser's other parts, set by the browser before the panel is used. */
    VKJuce_UPB_AddCollectionMenu* collectionMenu = nullptr;
    VKJuce_UPB_Saving* saveMenu = nullptr;
    VKJuce_UPB_PatchInfo* patchInfo = nullptr;

    std::shared_ptr<juce::ValueTree>& guiProperties;

    VKJuce_UPB_ListHeader collectionHeader { "Collection" };
    VKJuce_UPB_List collectionList;
    VKJuce_UPB_ListHeader categoryHeader { "Category" };
    VKJuce_UPB_List categoryList;
    VKJuce_UPB_ListHeader typesHeader { "Types" };
    VKJuce_UPB_List typesList;
    VKJuce_UPB_ListHeader timbresHeader { "Timbres" };
    VKJuce_UPB_List timbresList;
    /** Its header's text field is the search field. */
    VKJuce_UPB_ListHeader patchHeader { "Patch" };
    VKJuce_UPB_PatchList patchList;
    VKJuce_UPB_ListHeader programChangeHeader { "Program Change" };
    VKJuce_UPB_ProgramChangeList programChangeList;

    juce::Array<juce::File>& directories;

    TransformablePopup sortPopup { 30.0f, 0 };
    juce::ImageButton sortButton, refreshButton, folderButton, deleteButton;

    /** The rescan and the legacy conversion, each behind a progress alert. When either ends, the
        lists are rebuilt from the new library and the reports follow. */
    ThreadTasks::RefreshPatchesClass refreshTask;
    ThreadTasks::ScanLegacyPatchesClass legacyTask;

    bool typesAnd = false;
    juce::TextButton typesAndOrButton;
    bool timbresAnd = false;
    juce::TextButton timbresAndOrButton;

    WhiteBorder whiteBorder;

protected:
    /** The width of one tag column as a fraction of the panel's width. */
    float getColumnUnit() const noexcept { return columnUnit; }

    /** The layout with the fixed-height strips (headers, button row) scaled by ratio; the product
        browser passes its extend ratio. With ratio 1 and singlePrecisionHeader false this is the
        panel's own layout. */
    void layoutPanel (double ratio, bool singlePrecisionHeader);

private:
    VKJuce_UPB_List* listForStage (VKJuce_UPB_LibraryFilter::Stage stage);
    /** A selection changed in the list of that stage: rebuilds the lists to its right and the patch list. */
    void refreshFrom (VKJuce_UPB_LibraryFilter::Stage stage);
    void toggleAndOr (juce::TextButton& button, bool& flag, const juce::Identifier& key, VKJuce_UPB_List& list);
    void initSortTypesPopup();
    void initImageButton (juce::ImageButton& button, const juce::String& imageName);
    /** The library was scanned again: the lists, the save menu's tags and the collection menu's list follow it. */
    void libraryRescanned();

    bool showProgChange = false;
    float columnUnit = 0.2f;
    /** The search field's text as typed (with a leading "~" when present). */
    juce::String searchFieldText;
    /** Set while the lists to the right of a changed list are rebuilt: their own "ALL" selections
        are part of that rebuild and are not handled again. */
    bool rebuildingLists = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VKJuce_UPB_PatchLibrary)
};
