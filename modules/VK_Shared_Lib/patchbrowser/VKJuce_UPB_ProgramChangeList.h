#pragma once

// The browser's table of the 128 program-change slots. A MIDI program change loads the patch of the
// slot at its position (program 0 is "Slot1"); this list is where the user makes the assignments:
// patches are dropped onto a slot from the patch list (one, or several onto consecutive slots), a
// slot is moved by dragging it onto another, a slot is cleared from its popup, and all slots from the
// library panel. A drop that would replace an assignment asks first, unless the user hid that
// question for good ("state" of the patch manager's "ProgChangeOverwriteState").
//
// The slot tree belongs to the patch manager, which keeps it for the plug-in instance and saves it;
// the list edits it without undo. Each question acts on exactly the drop it asked about: what was
// dropped (patch names and paths, or the moved slot's assignment) and where are captured when it
// asks. Message thread only.

#include "TransformablePopup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class VKJuce_UniversalPatchManager;
class VKJuce_UPB_AlertManager;
class VKJuce_UPB_ProgramChangeList;

/** One visible slot row: a drop target for patches and slots, a drag source for its own assignment
    ("Reorder"), and the home of the row's "Clear" popup. */
class ProgramChangeListRowComponent : public juce::Component,
                                      public juce::DragAndDropTarget,
                                      public juce::AsyncUpdater
{
public:
    ProgramChangeListRowComponent (VKJuce_UPB_ProgramChangeList& owner, int row);
    ~ProgramChangeListRowComponent() override;

    /** Right button or Command: highlights the row and shows its popup. */
    void mouseDown (const juce::MouseEvent&) override;
    /** Starts dragging the slot's assignment; a free slot cannot be dragged. */
    void mouseDrag (const juce::MouseEvent&) override;
    /** The highlight only; the row's text is painted by the list underneath. */
    void paint (juce::Graphics&) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override {}
    void itemDragExit (const SourceDetails&) override;
    /** Clears the highlight and, for a known description, hands the drop to the list. */
    void itemDropped (const SourceDetails&) override;

    void handleAsyncUpdate() override { repaint(); }

    /** Fills the popup with "Clear" for the row shown now. */
    void initPopup();

    VKJuce_UPB_ProgramChangeList& owner;
    TransformablePopup popup;
    bool highlighted = false;
    int row = -1;
    juce::String dragDescription { "Reorder" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramChangeListRowComponent)
};

class VKJuce_UPB_ProgramChangeList : public juce::ListBox,
                                     public juce::ListBoxModel,
                                     public juce::AsyncUpdater
{
public:
    /** The drag descriptions the slots accept. */
    static const juce::String singlePatchDrag; ///< "ProgramChange"
    static const juce::String multiPatchDrag;  ///< "ProgramChangeMulti"
    static const juce::String reorderDrag;     ///< "Reorder"
    /** The assignment text of a free slot. */
    static const juce::String emptySlotText;   ///< "Empty"

    VKJuce_UPB_ProgramChangeList (juce::ValueTree& slots, VKJuce_UPB_AlertManager& alertManager,
                                  VKJuce_UniversalPatchManager& patchManager);
    ~VKJuce_UPB_ProgramChangeList() override;

    //==============================================================================
    void resized() override;
    int getNumRows() override { return numSlots; }
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool isSelected) override;
    /** Row height again at the current font scale, then the content twice and a repaint. */
    void handleAsyncUpdate() override;
    juce::Component* refreshComponentForRow (int row, bool isSelected, juce::Component* existing) override;

    //==============================================================================
    /** Rebuilds the slot at row as a free one ("Empty", no path). */
    void clearRow (int row);
    /** True unless the slot at row is free; a row without a slot counts as taken. */
    bool testForRowOverwritten (int row) const;

    /** The three drops. Each asks first when it would replace an assignment and the question is
        not hidden; a source that is gone (or not of the expected kind) makes the drop do nothing. */
    void assignToSlot (const juce::DragAndDropTarget::SourceDetails& details, int row);
    void assignToMultipleSlots (const juce::DragAndDropTarget::SourceDetails& details, int row);
    void reorderSlots (const juce::DragAndDropTarget::SourceDetails& details, int row);

    /** Asks "Clear all Program Change assignments?"; only the "Clear" answer frees the 128 slots. */
    void askToClearAllSlots();
    /** Frees the 128 slots at once. */
    void clearAllSlots();

    /** The editor's scale transform, for the size of the rows' popups. */
    void setPopupTransform (juce::AffineTransform transform);
    /** The popup item height: the y of (50, 50) under the popup transform, times the font scale. */
    float getPopupItemHeight() const;

    /** True while the overwrite questions are shown (the user has not hidden them). */
    bool shouldAskBeforeOverwriting() const;

    /** The row height of the list at the current font scale (at least 1). */
    static int rowHeightForFontScale();

    static constexpr int numSlots = 128;

    //==============================================================================
    juce::ValueTree& slotTree;
    VKJuce_UPB_AlertManager& alertManager;
    VKJuce_UniversalPatchManager& patchManager;
    juce::AffineTransform popupTransform;
    /** The target row and a copy of the details of the latest known drop. */
    int pendingRow = -1;
    juce::DragAndDropTarget::SourceDetails pendingDrop { {}, nullptr, {} };

private:
    /** One patch as a drop carries it. */
    struct DroppedPatch
    {
        juce::String name, path;
    };

    void setSlot (int row, const juce::String& name, const juce::String& path);
    void assignPatches (const std::vector<DroppedPatch>& patches, int row);
    void moveSlot (int sourceRow, const juce::ValueTree& sourceContent, int targetRow);
    /** Shows an overwrite question; on "overwrite" (or "overwrite and hide", which also hides the
        question for good) the action runs while the list still exists. */
    void askBeforeOverwriting (const juce::String& message, const juce::String& yes, const juce::String& yesAndHide,
                               std::function<void()> action);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VKJuce_UPB_ProgramChangeList)
};
