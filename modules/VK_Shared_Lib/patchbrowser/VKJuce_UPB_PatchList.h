#pragma once

// The browser's patch list: one row per patch that passes the library panel's filters and search,
// in the chosen order. A click selects the patch in the metadata library, which loads it; the list
// follows the library's selection (nodeSelected). Each row has a heart for the favourite flag and,
// for patches of the alpha set, an alpha icon; the popup deletes a patch (to the trash, after
// asking) or shows its file. In program-change mode the rows are marked and dragged onto the
// program-change slots instead. Message thread.

#include "VKJuce_UPB_List.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VKJuce_UPB_PatchList;

/** The buttons of one patch row, over the row the list paints; in program-change mode it also
    draws the name, takes the presses for marking rows and starts the drags. */
class PatchListboxRowComponent : public juce::Component
{
public:
    /** The heart: toggles on click, reacts only in the middle 55 % of its width. */
    class FavButton : public juce::ImageButton
    {
    public:
        bool hitTest (int x, int y) override;
    };

    PatchListboxRowComponent (VKJuce_UPB_PatchList& owner, int row);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Shows the row: its node, the icons and their tint, the heart's state. */
    void update (int row);

    int row = -1;
    /** The list-tree child of the row (invalid beyond the list). */
    juce::ValueTree node;
    VKJuce_UPB_PatchList& owner;
    juce::String dragDescription { "ProgramChange" };
    FavButton favButton;
    juce::Image favOnImage, favOffImage;
    juce::ImageButton alphaButton;
    juce::Image alphaImage;
    bool isSelectedRow = false;

private:
    void setFavImages (juce::Colour tint);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchListboxRowComponent)
};

/** Starts dragging a browser row (a patch or a program-change slot) with the description the drop
    targets look for, its picture the label in white at 90 % of the row's size. Does nothing outside a
    drag container, while a drag is on, or for a row with no size. */
void VKJuce_UPB_startRowDrag (juce::Component& row, const juce::String& description, const juce::String& label);

class VKJuce_UPB_PatchList : public VKJuce_UPB_List,
                             public VKJuce_UPB_MDL_Manager::Listener
{
public:
    VKJuce_UPB_PatchList (juce::Identifier listType, std::shared_ptr<juce::ValueTree>& guiProperties, juce::Identifier stateKey,
                          VKJuce_UniversalPatchManager& patchManager, VKJuce_UPB_MDL_Manager* metadataLibrary,
                          VKJuce_UPB_AlertManager& alertManager);
    ~VKJuce_UPB_PatchList() override;

    //==============================================================================
    void paintOverChildren (juce::Graphics&) override {}
    bool keyPressed (const juce::KeyPress&) override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool isSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void doRowSelected (int row) override;
    void handleAsyncUpdate() override;
    /** The previous or next patch of the list, without wrapping at either end. */
    void selectPrev (bool) override;
    void selectNext (bool) override;
    /** "Delete Patch" and "Show Patch File". */
    void initListPopup() override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    juce::Component* refreshComponentForRow (int row, bool isSelected, juce::Component* existing) override;

    void nodeSelected (juce::ValueTree& node) override;

    //==============================================================================
    /** Appends a patch row unless the name is listed already (alpha < 0: not of the alpha set). */
    void setPatchData (juce::String name, juce::String path, int favourite, int alpha);
    /** Stores and applies a PatchSortType, then selects the current patch's row again. */
    void sortPatchData (int sortType);
    /** Selects the row of that name (empty: the current patch) without loading anything. */
    void updatePaintedPatchRow (juce::String name);
    /** Clears every program-change mark. */
    void setAllMultiDragFalse();
    /** Copies of the marked rows, in the current sort order ("multidragVT"). */
    juce::ValueTree getSortedMultiDragChildren();

    /** Number of rows marked for a drag. */
    int getNumMarkedRows() const;

    //==============================================================================
    int multiDragAnchor = -1;
    std::function<void()> onDoubleClick;
    ListboxSorter::Fav favSorter;
    ListboxSorter::Alpha alphaSorter;
    juce::Random random;
    bool showProgChange = false;
    int lastClickedRow = -1;
    /** The library's selected "Patch" node. */
    juce::ValueTree currentNode;

private:
    void sortTree (juce::ValueTree& tree, int type);
    void deletePatch (const juce::String& name);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VKJuce_UPB_PatchList)
};
