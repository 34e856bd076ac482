/*
 * Shows a tag list whose items are the children of listTree, one per tag, with the tag text as the
 * child's type and "NO TAG" kept at row 0. setDataList records the selected tags, rebuilds the
 * items from the library's patch nodes and sorts them. updatePaintedRows then selects those tags
 * again at their new rows. Each selection change passes through selectedRowsChanged to
 * doRowSelected, which copies the selection into each item's "selected" flag and records the tags.
 * suppressRowSelected turns that copying off while code reselects rows. Tree changes and most
 * calls end in an async update, which rereads the row height and falls back to "NO TAG" when
 * nothing is selected.
 */
#include "VKJuce_UPB_EditList.h"

#include "UPB_StyleSheet.h"
#include "VKJuce_UPB_List.h"
#include "VKJuce_UPB_LookAndFeel.h"
#include "VKJuce_UniversalPatchManager.h"

const juce::Identifier VKJuce_UPB_EditList::noTagID { "NO TAG" };

namespace
{
// The list type that sortData orders by the patch manager's factory collection order instead of
// alphabetically.
const juce::Identifier editCollectionListType { "Edit_Col_VT" };
}

VKJuce_UPB_EditList::VKJuce_UPB_EditList (juce::Identifier listType, VKJuce_UniversalPatchManager& manager,
                                          VKJuce_UPB_MDL_Manager* library)
    : juce::ListBox ({}, nullptr),
      patchManager (manager),
      metadataLibrary (library),
      listTree (listType)
{
    setModel (this);
    setWantsKeyboardFocus (true);
    setHasFocusOutline (true);
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    setRowHeight (VKJuce_UPB_List::rowHeightForFontScale());
    getViewport()->setSingleStepSizes (20, getRowHeight());
    updateContent();
    // Registered after the first updateContent; from here on, each child added or removed
    // schedules an async refresh.
    listTree.addListener (this);
}

VKJuce_UPB_EditList::~VKJuce_UPB_EditList()
{
    // A queued handleAsyncUpdate must not run on a list that is being torn down.
    cancelPendingUpdate();
    listTree.removeListener (this);
    setModel (nullptr);
}

juce::String VKJuce_UPB_EditList::itemText (int row) const
{
    // A row outside the items, such as a stale row number, gives an empty string.
    return juce::isPositiveAndBelow (row, listTree.getNumChildren()) ? listTree.getChild (row).getType().toString() : juce::String();
}

juce::StringArray VKJuce_UPB_EditList::selectedItemTexts() const
{
    juce::StringArray texts;
    const auto rows = getSelectedRows();
    for (int i = 0; i < rows.size(); ++i)
        if (juce::isPositiveAndBelow (rows[i], listTree.getNumChildren()))
            texts.add (itemText (rows[i]));
    return texts;
}

juce::Array<juce::var> VKJuce_UPB_EditList::getSelectedRowsAsInts() const
{
    juce::Array<juce::var> result;
    const auto rows = getSelectedRows();
    // The SparseSet yields rows in ascending order, so the result is sorted too.
    for (int i = 0; i < rows.size(); ++i)
        result.add (rows[i]);
    return result;
}

int VKJuce_UPB_EditList::getNumRows()
{
    return listTree.getNumChildren();
}

//==============================================================================
void VKJuce_UPB_EditList::setDataList (const juce::ValueTree& library, juce::String key, bool multi)
{
    // Tags are recorded by text before the children are cleared, because the same tag can sit at a
    // different row after the rebuild.
    selectedTags = selectedItemTexts();

    // The framework keeps its selected row numbers; updatePaintedRows brings the tags back.
    listTree.removeAllChildren (nullptr);
    triggerAsyncUpdate();
    // "NO TAG" goes in first, and sortData moves it back to row 0 after sorting.
    listTree.addChild (juce::ValueTree (noTagID), 0, nullptr);

    const auto addTag = [this] (const juce::String& tag)
    {
        // Empty values, "Init" and tags already present are skipped, so each tag appears once.
        if (tag.isNotEmpty() && tag != InitID.toString() && ! listTree.getChildWithName (tag).isValid())
            listTree.appendChild (juce::ValueTree (juce::Identifier (tag)), nullptr);
    };

    for (const auto& node : library)
    {
        if (! multi)
            addTag (node[juce::Identifier (key)].toString());
        else
            for (int i = 0; i < maxTags; ++i)
                addTag (node[juce::Identifier (key + juce::String (i))].toString());
    }

    sortData();
    triggerAsyncUpdate();
}

void VKJuce_UPB_EditList::sortData()
{
    if (listTree.getType() == editCollectionListType)
    {
        const auto order = patchManager.getFactoryCollectionOrder();
        // Only collections found in the factory order get an index; the others keep whatever
        // colOrder property they already carry.
        for (auto child : listTree)
            if (const auto index = order.indexOf (child.getType().toString()); index >= 0)
                child.setProperty (colOrderID, index, nullptr);

        ListboxSorter::Collection collectionOrder;
        listTree.sort (collectionOrder, nullptr, false);
    }
    else
    {
        ListboxSorter::AtoZ aToZ;
        listTree.sort (aToZ, nullptr, false);
    }

    // Sorting can move "NO TAG" away from the top, so it is put back at row 0.
    if (const auto noTag = listTree.getChildWithName (noTagID); noTag.isValid())
        listTree.moveChild (listTree.indexOf (noTag), 0, nullptr);

    triggerAsyncUpdate();
}

// The third parameter is ignored. selectRow notifies selectedRowsChanged, so doRowSelected also
// runs unless it is suppressed.
void VKJuce_UPB_EditList::setToValue (int row, bool deselectOthers, bool)
{
    updateContent(); // the framework selects only rows it knows
    selectRow (row, false, deselectOthers);
    if (auto item = listTree.getChild (row); item.isValid())
        item.setProperty (selectedID, true, nullptr);
    triggerAsyncUpdate();
}

void VKJuce_UPB_EditList::setToNoTag()
{
    updateContent();
    // Selecting row 0 deselects the others. When row 0 is already selected alone, the framework
    // does not notify again, which ends the doRowSelected → setToNoTag round trip.
    selectRow (0);
    if (auto item = listTree.getChild (0); item.isValid())
        item.setProperty (selectedID, true, nullptr);
    triggerAsyncUpdate();
}

void VKJuce_UPB_EditList::updatePaintedRows()
{
    // Runs only on the message thread. It flushes a queued update first, so its "NO TAG" fallback
    // cannot fire after the tags below are selected again.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread() && isUpdatePending())
        handleUpdateNowIfNeeded();

    // The old row numbers point at other tags once the items changed: the selection is dropped
    // (flags untouched) before the recorded tags are selected again at their new rows.
    updateContent();
    suppressRowSelected = true;
    deselectAllRows();
    suppressRowSelected = false;

    for (const auto& tag : selectedTags)
    {
        // The initial selectedTags holds one empty entry; empty entries are skipped.
        if (tag.isEmpty())
            continue;

        // Example: {"Bass", "Lead"} after a rebuild where "Bass" sits at row 3 and "Lead" is gone
        // selects row 3 only. If no tag is found, the async update below selects "NO TAG".
        const auto row = listTree.indexOf (listTree.getChildWithName (tag));

        if (juce::MessageManager::getInstance()->isThisTheMessageThread() && isUpdatePending())
            handleUpdateNowIfNeeded();

        if (row >= 0)
        {
            suppressRowSelected = true;
            selectRow (row, false, false);
            suppressRowSelected = false;
        }
    }

    triggerAsyncUpdate();
}

//==============================================================================
void VKJuce_UPB_EditList::selectedRowsChanged (int lastRow)
{
    // Choosing a tag drops "NO TAG" (also while changes by code are suppressed).
    if (isRowSelected (0) && lastRow > 0)
        deselectRow (0);

    doRowSelected (lastRow);
}

void VKJuce_UPB_EditList::doRowSelected (int row)
{
    if (suppressRowSelected)
        return;

    // Choosing "NO TAG" clears the flag of every other item and leaves row 0 selected alone.
    if (row == 0)
    {
        for (int i = 1; i < listTree.getNumChildren(); ++i)
            listTree.getChild (i).setProperty (selectedID, false, nullptr);
        setToNoTag();
        return;
    }

    // An eleventh tag is refused: its row is deselected again, which comes back here.
    if (multiTag && getNumSelectedRows() > maxTags)
    {
        if (const auto last = getLastRowSelected(); isRowSelected (last))
            deselectRow (last);
        return;
    }

    // Flags follow the current selection exactly: unselected rows are cleared first, then every
    // selected row is set.
    for (int i = 0; i < listTree.getNumChildren(); ++i)
        if (! isRowSelected (i))
            listTree.getChild (i).setProperty (selectedID, false, nullptr);

    const auto rows = getSelectedRows();
    for (int i = 0; i < rows.size(); ++i)
        if (auto item = listTree.getChild (rows[i]); item.isValid())
            item.setProperty (selectedID, true, nullptr);

    // Recorded so that the next setDataList and updatePaintedRows can restore this selection.
    selectedTags = selectedItemTexts();
}

void VKJuce_UPB_EditList::listBoxItemClicked (int, const juce::MouseEvent& event)
{
    // A command-click that deselects the last selected row would leave nothing selected, so "NO
    // TAG" is selected instead.
    if (event.mods.isCommandDown() && getNumSelectedRows() == 0)
        setToNoTag();
}

void VKJuce_UPB_EditList::handleAsyncUpdate()
{
    // A list never rests with nothing selected: an empty selection falls back to "NO TAG".
    if (getNumSelectedRows() == 0)
        setToNoTag();

    // The font scale can change while the list is shown, so the row height and the scroll step are
    // read again.
    setRowHeight (VKJuce_UPB_List::rowHeightForFontScale());
    getViewport()->setSingleStepSizes (20, getRowHeight());
    updateContent();
    updateContent();
    repaint();
}

bool VKJuce_UPB_EditList::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto last = getLastRowSelected();
    // l is -1 when nothing is selected. Example: with 8 rows, up from row 5 selects row 4 alone,
    // down from row 7 stays at 7, and down with no selection selects row 0.
    const auto l = isRowSelected (last) ? last : -1;

    if (code == juce::KeyPress::upKey)
        selectRow (l < 2 ? 0 : l - 1);
    else if (code == juce::KeyPress::downKey)
        selectRow (l >= 0 ? juce::jmin (getNumRows() - 1, l + 1) : 0);
    else if (code == juce::KeyPress::leftKey)
    {
        // Left and right move focus to the neighbouring list, gated on listPosition. Other keys
        // return false so the framework or a parent can handle them.
        if (listPosition >= 0)
            moveKeyboardFocusToSibling (false);
    }
    else if (code == juce::KeyPress::rightKey)
    {
        if (listPosition < 1)
            moveKeyboardFocusToSibling (true);
    }
    else
        return false;

    return true;
}

void VKJuce_UPB_EditList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected)
{
    // Rows are drawn only under the browser's look and feel; under any other, the row stays
    // unpainted.
    if (auto* lf = dynamic_cast<VKJuce_UPB_LookAndFeel*> (&getLookAndFeel()))
        lf->drawListboxRow (row, g, width, height, row == 0 ? noTagID.toString() : itemText (row), isSelected);
}

void VKJuce_UPB_EditList::resized()
{
    juce::ListBox::resized();
    // The scrollbar is 3% of the width, for example 9 px for a 300 px list.
    getViewport()->setScrollBarThickness ((int) (getWidth() * 0.03));
}
