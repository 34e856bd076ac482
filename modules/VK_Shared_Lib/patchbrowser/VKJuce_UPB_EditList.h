#pragma once

// A tag list of the save dialog (Collection, Category, Types, Timbres): the user chooses the tags
// the saved patch will carry. Like the browser's tag lists, but its first row is "NO TAG", it
// collects its items from the metadata library's patch nodes itself, keeps no state in
// "GUIProperties", has no popup, and the Types and Timbres lists take up to ten tags.
// Message thread.

#include "ListboxSorter.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VKJuce_UniversalPatchManager;
class VKJuce_UPB_MDL_Manager;

class VKJuce_UPB_EditList : public juce::ListBox,
                            public juce::ListBoxModel,
                            public juce::AsyncUpdater,
                            public juce::ValueTree::Listener
{
public:
    VKJuce_UPB_EditList (juce::Identifier listType, VKJuce_UniversalPatchManager& patchManager, VKJuce_UPB_MDL_Manager* metadataLibrary);
    ~VKJuce_UPB_EditList() override;

    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool isSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void handleAsyncUpdate() override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { triggerAsyncUpdate(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { triggerAsyncUpdate(); }

    /** Rebuilds the items from the library's patch nodes: the property key (multi: key0..key9). */
    void setDataList (const juce::ValueTree& library, juce::String key, bool multi);
    /** Sorts the items ("NO TAG" first; the Collection list in the collection order). */
    void sortData();
    /** Selects the row as code does and marks its item selected. */
    void setToValue (int row, bool deselectOthers, bool unused = false);
    /** Selects "NO TAG" alone. */
    void setToNoTag();
    /** Applies the selection to the items' "selected" flags. */
    void doRowSelected (int row);
    juce::Array<juce::var> getSelectedRowsAsInts() const;
    /** Selects again the rows of the tags recorded before a rebuild (flags untouched). */
    void updatePaintedRows();

    /** The "NO TAG" row's item. */
    static const juce::Identifier noTagID;
    /** Most tags a multi-tag list keeps selected. */
    static constexpr int maxTags = 10;

    int listPosition = 0;
    VKJuce_UniversalPatchManager& patchManager;
    VKJuce_UPB_MDL_Manager* metadataLibrary;
    bool multiTag = false;
    juce::ValueTree listTree;
    bool suppressRowSelected = false;
    juce::StringArray selectedTags { juce::String() };

private:
    juce::String itemText (int row) const;
    juce::StringArray selectedItemTexts() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VKJuce_UPB_EditList)
};
