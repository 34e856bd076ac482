/*
 * A tag list keeps its items as the children of listTree and mirrors the ListBox selection onto
 * their "selected" property, which the library panel listens to. Every selection change goes
 * through selectedRowsChanged: it stores the rows in the GUI state, drops "ALL" when a real item
 * joins it, and passes on to doRowSelected. Filling (setDataList, setData), sorting and setToValue
 * each queue an async update. That update reselects "ALL" when nothing is chosen and reapplies the
 * row height. The Collection list's popup offers Export and a checked Rename.
 */
#include "VKJuce_UPB_List.h"

#include "TextBar.h"
#include "UPB_StyleSheet.h"
#include "VKJuce_UPB_LookAndFeel.h"
#include "VKJuce_UniversalPatchManager.h"

namespace
{
// sortData compares the list's tree type with this to give the Collection list its own order.
const juce::Identifier collectionListType { "Col_VT" };
// Used both to add the menu item and to find it again in doRowSelected, so the two always match.
const juce::String renameItemText { "Rename" };
} // namespace

VKJuce_UPB_List::VKJuce_UPB_List (juce::Identifier listType, std::shared_ptr<juce::ValueTree>& gui, juce::Identifier key,
                                  VKJuce_UniversalPatchManager& manager, VKJuce_UPB_MDL_Manager* library,
                                  VKJuce_UPB_AlertManager& alerts)
    : juce::ListBox ({}, nullptr),
      guiProperties (gui),
      stateKey (key),
      listTree (listType),
      patchManager (manager),
      alertManager (alerts),
      metadataLibrary (library)
{
    // The list is its own model, so getNumRows and paintListBoxItem read listTree directly.
    setModel (this);
    setWantsKeyboardFocus (true);
    setHasFocusOutline (true);
    setRowHeight (rowHeightForFontScale());
    // Scrolling by the wheel or arrows moves one row at a time vertically.
    getViewport()->setSingleStepSizes (20, getRowHeight());
    updateContent();
}

VKJuce_UPB_List::~VKJuce_UPB_List()
{
    // A queued update must not run on a list being destroyed; open popup menus are closed because
    // their items call back into this list.
    cancelPendingUpdate();
    juce::PopupMenu::dismissAllActiveMenus();
    setModel (nullptr);
}

int VKJuce_UPB_List::rowHeightForFontScale()
{
    // For example, a multiplier of 1.2 gives 42 pixels; jmax keeps the height at least 1 for a
    // zero or tiny multiplier.
    return juce::jmax (1, (int) (35.0f * UPB_StyleSheet::fontSizeMultiplier));
}

//==============================================================================
juce::String VKJuce_UPB_List::itemText (int row) const
{
    // Returns an empty text for -1, which firstSelectedRow gives when nothing is selected.
    return juce::isPositiveAndBelow (row, listTree.getNumChildren()) ? listTree.getChild (row).getType().toString() : juce::String();
}

int VKJuce_UPB_List::firstSelectedRow() const
{
    return getNumSelectedRows() > 0 ? getSelectedRow (0) : -1;
}

juce::Array<juce::var> VKJuce_UPB_List::getSelectedRowsAsInts() const
{
    // Stored as an array of vars so that it can be set as a single property of the GUI state tree.
    juce::Array<juce::var> rows;
    const auto chosen = getSelectedRows();
    for (int i = 0; i < chosen.size(); ++i)
        rows.add (chosen[i]);
    return rows;
}

void VKJuce_UPB_List::storeSelectedRows()
{
    // guiProperties may hold no tree; then the choice is simply not kept.
    if (guiProperties != nullptr)
        guiProperties->setProperty (stateKey, getSelectedRowsAsInts(), nullptr);
}

void VKJuce_UPB_List::refreshRows()
{
    setRowHeight (rowHeightForFontScale());
    getViewport()->setSingleStepSizes (20, getRowHeight());
    updateContent();
    updateContent();
    repaint();
}

//==============================================================================
int VKJuce_UPB_List::getNumRows()
{
    return listTree.getNumChildren();
}

void VKJuce_UPB_List::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected)
{
    if (auto* lf = dynamic_cast<VKJuce_UPB_LookAndFeel*> (&getLookAndFeel()))
        lf->drawListboxRow (row, g, width, height, itemText (row), isSelected);
}

void VKJuce_UPB_List::resized()
{
    juce::ListBox::resized();
    // The scroll bar is 3% of the width, e.g. 6 pixels for a 200-pixel list.
    getViewport()->setScrollBarThickness ((int) (getWidth() * 0.03));
}

void VKJuce_UPB_List::selectedRowsChanged (int lastRow)
{
    // Only a real selection is stored, so clearing the selection never wipes the kept rows.
    if (getNumSelectedRows() > 0 && getSelectedRow (0) >= 0)
        storeSelectedRows();

    // Choosing a real item drops "ALL" (the deselection comes back here as a change of its own).
    if (isRowSelected (0) && lastRow > 0)
        deselectRow (0);

    // This runs for deselections too, so the items follow every change.
    doRowSelected (lastRow);
}

// The menu is updated before the suppress check, so Rename follows the row even for selections
// made by code.
void VKJuce_UPB_List::doRowSelected (int row)
{
    // The factory collection keeps its name.
    for (juce::PopupMenu::MenuItemIterator it (popup.menu); it.next();)
        if (it.getItem().text == renameItemText)
            it.getItem().isEnabled = itemText (row) != InitID.toString();

    if (suppressRowSelected)
        return;

    // Row 0 is "ALL": every other item is cleared and only "ALL" is marked.
    if (row == 0)
    {
        for (auto child : listTree)
            child.setProperty (selectedID, false, nullptr);
        listTree.getChild (0).setProperty (selectedID, true, nullptr);
        return;
    }

    // Items of rows that are no longer selected are cleared first; the selected ones are then
    // marked.
    for (int i = 0; i < listTree.getNumChildren(); ++i)
        if (! isRowSelected (i))
            listTree.getChild (i).setProperty (selectedID, false, nullptr);

    const auto chosen = getSelectedRows();
    for (int i = 0; i < chosen.size(); ++i)
    {
        auto item = listTree.getChild (chosen[i]);
        // A row beyond the tree gives an invalid child; "ALL" is marked instead, and any later
        // rows are left unmarked.
        if (! item.isValid())
        {
            listTree.getChild (0).setProperty (selectedID, true, nullptr);
            break;
        }
        item.setProperty (selectedID, true, nullptr);
    }
}

void VKJuce_UPB_List::listBoxItemClicked (int, const juce::MouseEvent& event)
{
    // A Command-click that toggled off the only selected row leaves nothing chosen, so "ALL" is
    // selected again.
    if (event.mods.isCommandDown() && getNumSelectedRows() == 0)
        setToValue (0, true);

    // The popup acts on the first selected item, not the clicked row, and never on "ALL".
    const auto text = itemText (firstSelectedRow());
    if ((event.mods.isRightButtonDown() || event.mods.isCommandDown()) && text != noFilterID.toString()
        && popup.hasRealItems())
        popup.showPopupMenu ([] (int) {}, this);
}

void VKJuce_UPB_List::handleAsyncUpdate()
{
    // A tag list never stays without a choice. A list without rows (not filled yet) has none to
    // make; asking again would only queue this update once more, for ever.
    if (getNumSelectedRows() == 0 && getNumRows() > 0)
        setToValue (0, true);

    // Every queued update also reapplies the row height, so a change of font scale reaches the
    // list here.
    refreshRows();
}

bool VKJuce_UPB_List::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    // Up and Down move a single row. Left and Right pass focus to the neighbouring list unless
    // this is the first or last list. Other keys return false and are left to other handlers.
    if (code == juce::KeyPress::upKey)
        selectPrev (false);
    else if (code == juce::KeyPress::downKey)
        selectNext (false);
    else if (code == juce::KeyPress::leftKey)
    {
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

void VKJuce_UPB_List::selectPrev (bool extend)
{
    const auto last = getLastRowSelected();
    // The last selected row may already be deselected; -1 then stands for no selection.
    const auto l = isRowSelected (last) ? last : -1;

    if (extend && l >= 0)
        selectRangeOfRows (l, juce::jmax (0, l - 1));
    else if (getNumRows() > 0)
        selectRow (l < 2 ? 0 : l - 1);
}

void VKJuce_UPB_List::selectNext (bool extend)
{
    const auto last = getLastRowSelected();
    const auto l = isRowSelected (last) ? last : -1;
    const auto lastRow = getNumRows() - 1;

    if (extend && l >= 0)
        selectRangeOfRows (l, juce::jmin (lastRow, l + 1));
    else if (lastRow >= 0)
        selectRow (l >= 0 ? juce::jmin (lastRow, l + 1) : 0);
}

//==============================================================================
void VKJuce_UPB_List::setDataList (juce::Array<juce::String> items)
{
    listTree.removeAllChildren (nullptr);
    triggerAsyncUpdate();

    // "ALL" is always added first and starts unmarked; setToValue marks it below.
    listTree.appendChild (juce::ValueTree (noFilterID, { { selectedID, false } }), nullptr);
    for (const auto& item : items)
    {
        // Items are identifiers: an empty text cannot be one, and each text is listed once.
        if (item == InitID.toString() || item.isEmpty() || listTree.getChildWithName (item).isValid())
            continue;
        listTree.appendChild (juce::ValueTree (juce::Identifier (item), { { selectedID, false } }), nullptr);
    }

    // Uses the stored sort type; the Collection list ignores it and uses the collection order.
    sortData (sortType);
    setToValue (0, true);
}

void VKJuce_UPB_List::setData (juce::String item)
{
    // Empty texts and items already listed are skipped.
    if (item.isNotEmpty() && ! listTree.getChildWithName (item).isValid())
        listTree.appendChild (juce::ValueTree (juce::Identifier (item), { { selectedID, false } }), nullptr);
    triggerAsyncUpdate();
}

void VKJuce_UPB_List::sortData (int type)
{
    if (listTree.getType() == collectionListType)
    {
        // Only factory collections get a collection-order index, their position in the factory
        // order; other items keep whatever index they had.
        const auto order = patchManager.getFactoryCollectionOrder();
        for (auto child : listTree)
            if (const auto index = order.indexOf (child.getType().toString()); index >= 0)
                child.setProperty (colOrderID, index, nullptr);

        ListboxSorter::Collection collectionOrder;
        // The false argument means items that compare equal need not keep their order.
        listTree.sort (collectionOrder, nullptr, false);
    }
    else
    {
        // The type is stored even when it is neither AtoZ nor ZtoA; such a type leaves the order
        // unchanged.
        sortType = type;
        if (type == PatchSortType::AtoZ)
            listTree.sort (aToZ, nullptr, false);
        else if (type == PatchSortType::ZtoA)
            listTree.sort (zToA, nullptr, false);
    }

    triggerAsyncUpdate();
}

void VKJuce_UPB_List::setToValue (int row, bool deselectOthers, bool)
{
    updateContent(); // the framework selects only rows it knows
    selectRow (row, false, deselectOthers);
    // The item is marked here directly, so it is marked even while suppressRowSelected is set.
    if (auto item = listTree.getChild (row); item.isValid())
        item.setProperty (selectedID, true, nullptr);
    triggerAsyncUpdate();
}

//==============================================================================
juce::String VKJuce_UPB_List::checkNewCollectionName (const juce::String& newName, const juce::String& oldName) const
{
    const auto trimmed = newName.trim();
    // Commas are checked on the raw text; emptiness and "Init" are checked on the trimmed text, so
    // a name of spaces only is refused.
    if (trimmed.isEmpty() || newName.containsChar (',') || trimmed == InitID.toString())
        return "Invalid text, please use valid characters.";
    // This comes before the lookup for existing names; otherwise keeping the same name would
    // report that another collection has it.
    if (newName == oldName)
        return "The collection already has this name.";
    if (listTree.getChildWithName (newName).isValid())
        return "A collection with this name already exists.";
    return {};
}

void VKJuce_UPB_List::showRenameRefusal (const juce::String& message)
{
    alertManager.createAndShowAlert ([] (int) {}, "WARNING", message, "OK", {}, {}, false, false);
}

void VKJuce_UPB_List::initListPopup()
{
    // Export acts on the first selected row and does nothing without a selection or a handler.
    popup.menu.addItem ("Export", [this]
    {
        const auto row = firstSelectedRow();
        if (row >= 0 && onExport != nullptr)
            onExport (itemText (row));
    });

    popup.menu.addItem (renameItemText, [this]
    {
        const auto row = firstSelectedRow();
        if (row < 0)
            return;

        const auto oldName = itemText (row);
        // The alert may still be open after the list is gone, so its callback checks this pointer
        // first.
        juce::Component::SafePointer<VKJuce_UPB_List> safeThis (this);

        alertManager.createAndShowAlert ([safeThis] (int button)
        {
            if (safeThis == nullptr || button != 0)
                return;

            // The name is read again when the user confirms, because the selection may have
            // changed while the alert was open.
            const auto current = safeThis->itemText (safeThis->firstSelectedRow());
            if (current.isEmpty())
                return;

            // A name that cannot be a collection, the same name, or another collection's name
            // (which would merge two collections without asking) is refused with a warning.
            if (const auto refusal = safeThis->checkNewCollectionName (safeThis->renameText, current); refusal.isNotEmpty())
            {
                safeThis->showRenameRefusal (refusal);
                return;
            }

            if (safeThis->onRename != nullptr)
                safeThis->onRename (juce::Identifier (safeThis->renameText), juce::Identifier (current));
        },
        "RENAME COLLECTION", "Enter a new name.", "Confirm", "Cancel", {}, false, true);

        // The text entry is attached to the last alert, taken to be the one just created; without
        // any alert there is nothing to attach to.
        if (alertManager.alerts.empty())
            return;

        auto& alert = *alertManager.alerts.back();
        alert.showTextEntry = true;
        auto entry = std::make_unique<TextBar> (false);
        entry->setFont (UPB_StyleSheet::getRegularFont());
        // The field starts with the current name.
        entry->setText (oldName, true);
        alert.addAndMakeVisible (*entry);
        alert.textEntry = std::move (entry);
        alert.resized();
        // The typed text is kept in renameText, which the confirm callback reads.
        alert.textCallback = [safeThis] (juce::String text)
        {
            if (safeThis != nullptr)
                safeThis->renameText = text;
        };
    });
}
