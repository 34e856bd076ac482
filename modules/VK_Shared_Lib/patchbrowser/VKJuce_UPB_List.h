#pragma once

// A tag list of the browser's library panel (Collection, Category, Types, Timbres), and the base of
// the patch list. The items are the children of `listTree`, whose types are the items' texts; the
// first item of a tag list is "ALL" (no filter). The list marks the chosen items "selected" and
// the library panel, listening to the tree, does the filtering. The selected rows are also kept in
// "GUIProperties" under the list's state key, so the choice survives closing the browser.
// Message thread.

#include "ListboxSorter.h"
#include "TransformablePopup.h"
#include "VKJuce_UPB_AlertManager.h"
#include "VKJuce_UPB_MDL_Manager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class VKJuce_UniversalPatchManager;

class VKJuce_UPB_List : public juce::ListBox,
                        public juce::ListBoxModel,
                        public juce::AsyncUpdater
{
public:
    VKJuce_UPB_List (juce::Identifier listType, std::shared_ptr<juce::ValueTree>& guiProperties, juce::Identifier stateKey,
                     VKJuce_UniversalPatchManager& patchManager, VKJuce_UPB_MDL_Manager* metadataLibrary,
                     VKJuce_UPB_AlertManager& alertManager);
    ~VKJuce_UPB_List() override;

    //==============================================================================
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool isSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void handleAsyncUpdate() override;

    /** Marks the items of the selected rows "selected" ("ALL" alone for row 0). */
    virtual void doRowSelected (int row);
    /** Up and Down: one row towards the top or the bottom (extend: grow the selection instead). */
    virtual void selectPrev (bool extend);
    virtual void selectNext (bool extend);
    /** Fills the Collection list's popup: "Export" and "Rename". */
    virtual void initListPopup();

    //==============================================================================
    /** Rebuilds the items: "ALL", then every item but "Init"; sorts and selects "ALL". */
    void setDataList (juce::Array<juce::String> items);
    /** Appends one item unless it is listed already; no sorting. */
    void setData (juce::String item);
    /** Sorts by a PatchSortType (1 A to Z, 2 Z to A); the Collection list always uses the collection order. */
    void sortData (int type);
    /** Selects the row as code does (not as a click) and marks its item selected. */
    void setToValue (int row, bool deselectOthers, bool unused = false);
    /** The selected rows in ascending order. */
    juce::Array<juce::var> getSelectedRowsAsInts() const;

    /** The row height of the browser lists at the current font scale. */
    static int rowHeightForFontScale();

    //==============================================================================
    std::function<void (juce::String)> onExport;
    /** New name, then old name. Called only with a name the list accepts (see initListPopup). */
    std::function<void (juce::Identifier, juce::Identifier)> onRename;
    juce::String renameText;

    std::shared_ptr<juce::ValueTree>& guiProperties;
    juce::Identifier stateKey;
    juce::ValueTree listTree;
    VKJuce_UniversalPatchManager& patchManager;
    VKJuce_UPB_AlertManager& alertManager;
    VKJuce_UPB_MDL_Manager* metadataLibrary;
    int sortType = PatchSortType::AtoZ;
    /** -1 first of the browser's lists, 0 inner, 1 last: where Left and Right stop. */
    int listPosition = 0;
    /** While set, selection changes made by code do not reach the items. */
    bool suppressRowSelected = false;

    ListboxSorter::AtoZ aToZ;
    ListboxSorter::ZtoA zToA;
    TransformablePopup popup { 30.0f, 0 };

    /** The text of the item at row, empty beyond the list. */
    juce::String itemText (int row) const;

protected:
    /** The first selected row, -1 when none. */
    int firstSelectedRow() const;
    /** Stores the selected rows in "GUIProperties" under the state key. */
    void storeSelectedRows();
    /** Applies the list row height and refreshes the content twice. */
    void refreshRows();
    /** Why a new collection name is refused, or an empty text when it is accepted. */
    juce::String checkNewCollectionName (const juce::String& newName, const juce::String& oldName) const;
    void showRenameRefusal (const juce::String& message);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VKJuce_UPB_List)
};
