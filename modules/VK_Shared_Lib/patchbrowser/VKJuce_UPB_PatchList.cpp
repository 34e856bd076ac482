/*
 * Implements the patch column: a list whose rows are the children of listTree, each named after
 * its patch and holding a path, a favourite flag and an optional alpha value. A row component
 * draws the heart and alpha icons and, in program-change mode, the name and the drag mark. A click
 * loads a patch through the metadata library's selectPatch, and nodeSelected and
 * updatePaintedPatchRow bring the shown selection back in line with currentNode after refills and
 * sorts. In program-change mode, command and shift presses mark rows, which
 * VKJuce_UPB_startRowDrag drags singly or as a group. The popup deletes a patch only once its file
 * is in the trash, then tells the library's listeners through nodeRemoved.
 */
#include "VKJuce_UPB_PatchList.h"

#include "UPB_StyleSheet.h"
#include "VK_Shared_Lib/gui/seams/VK_BuiltInFiles.h"
#include "VKJuce_UPB_LookAndFeel.h"
#include "VK_Shared_Lib/gui/seams/VK_DesktopActions.h"

namespace
{
// Type of the tree that getSortedMultiDragChildren fills with copies of the marked rows.
const juce::Identifier multiDragTreeType { "multidragVT" };

// Uses the style sheet's font when the browser's look-and-feel has one, otherwise the regular
// style-sheet font.
juce::Font rowFont (juce::Component& c)
{
    if (auto* lf = dynamic_cast<VKJuce_UPB_LookAndFeel*> (&c.getLookAndFeel()); lf != nullptr && lf->styleSheet != nullptr)
        return lf->styleSheet->getCustomFont();
    return UPB_StyleSheet::getRegularFont();
}

// The text indent as a fraction of the row width; 0.015 under any other look-and-feel.
float rowTextIndent (juce::Component& c)
{
    if (auto* lf = dynamic_cast<VKJuce_UPB_LookAndFeel*> (&c.getLookAndFeel()))
        return lf->rowTextIndent;
    return 0.015f;
}
} // namespace

//==============================================================================
bool PatchListboxRowComponent::FavButton::hitTest (int x, int y)
{
    // A button that takes no clicks is never hit; otherwise only the middle 55% of its width
    // counts. With a width of 40: b = 22 and m = 9, so x from 9 to 30 hits.
    bool allowsClicks = false, allowsClicksOnChildren = false;
    getInterceptsMouseClicks (allowsClicks, allowsClicksOnChildren);
    if (! allowsClicks)
        return false;

    const auto b = (int) (0.55 * getWidth());
    const auto m = (getWidth() - b) / 2;
    return y >= 0 && y < getHeight() && x >= m && x < m + b;
}

PatchListboxRowComponent::PatchListboxRowComponent (VKJuce_UPB_PatchList& o, int r) : owner (o)
{
    // The images are loaded once per row component; update only changes their tint afterwards.
    favOnImage = vantik::gui::BuiltInFiles::current().getImage ("heart_icon.png");
    favOffImage = vantik::gui::BuiltInFiles::current().getImage ("heart_outline_icon.png");
    alphaImage = vantik::gui::BuiltInFiles::current().getImage ("alpha_icon.png");

    setFavImages (juce::Colours::white);
    favButton.setClickingTogglesState (true);
    favButton.setBufferedToImage (true);
    addAndMakeVisible (favButton);
    // The heart writes its toggle straight into the row's node as a bool; the panel listens to
    // this tree and passes the change to onFavouriteChanged.
    favButton.onClick = [this]
    {
        if (node.isValid())
            node.setProperty (favID, favButton.getToggleState(), nullptr);
    };

    alphaButton.setImages (false, true, true,
                           alphaImage, 1.0f, juce::Colours::white,
                           alphaImage, 1.0f, juce::Colours::white,
                           alphaImage, 1.0f, juce::Colours::white);
    // The alpha icon is for display only: disabled, click-through, and shown by update only when
    // the row has an alpha value.
    alphaButton.setEnabled (false);
    alphaButton.setInterceptsMouseClicks (false, false);
    addChildComponent (alphaButton);

    update (r);
}

void PatchListboxRowComponent::setFavImages (juce::Colour tint)
{
    // The outline heart is grey when idle and tinted on hover; the filled heart, tinted, is the
    // down image, which the button also shows while toggled on.
    favButton.setImages (false, true, true,
                         favOffImage, 1.0f, juce::Colours::grey,
                         favOffImage, 1.0f, tint,
                         favOnImage, 1.0f, tint);
}

void PatchListboxRowComponent::update (int newRow)
{
    // The node is looked up by index, so a reused row component follows whatever child now sits at
    // that row after a sort or refill.
    row = newRow;
    node = owner.listTree.getChild (row);

    // Presses reach the list row beneath, except in program-change mode; the heart always gets its own.
    setInterceptsMouseClicks (owner.showProgChange, true);

    alphaButton.setVisible (node.hasProperty (alphaID));

    // Only the first selected row counts as selected here. Images are re-tinted only when that
    // status flips (black on the selected row, white elsewhere), not on every update.
    const auto first = owner.getNumSelectedRows() > 0 ? owner.getSelectedRow (0) : -1;
    if ((first == row) != isSelectedRow)
    {
        const auto tint = first == row ? juce::Colours::black : juce::Colours::white;
        alphaButton.setImages (false, true, true,
                               alphaImage, 1.0f, tint,
                               alphaImage, 1.0f, tint,
                               alphaImage, 1.0f, tint);
        setFavImages (tint);
    }

    // Set without notification, so showing a row never writes back to its node.
    favButton.setToggleState ((bool) node[favID], juce::dontSendNotification);
    isSelectedRow = first == row;
}

void PatchListboxRowComponent::resized()
{
    const auto w = (double) getWidth(), h = (double) getHeight();
    const auto n = [] (double x) { return juce::roundToInt (x); };
    // The alpha icon spans 75–85% of the width and the heart 85–95%; paintListBoxItem stops the
    // text at 75% or 85% to match.
    alphaButton.setBounds (n (0.75 * w), n (0.08 * h), n (0.1 * w), n (0.8 * h));
    favButton.setBounds (n (0.85 * w), n (0.1 * h), n (0.1 * w), n (0.8 * h));
}

void PatchListboxRowComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    // The selection is checked at the node's current index rather than the stored row; a node no
    // longer in the tree counts as unselected.
    const auto index = owner.listTree.indexOf (node);
    const bool selected = index >= 0 && owner.isRowSelected (index);

    g.setColour (selected ? juce::Colours::black : owner.getLookAndFeel().findColour (juce::ListBox::textColourId));

    // Outside program-change mode the row draws nothing itself, and paintListBoxItem draws the
    // text.
    if (! owner.showProgChange)
        return;

    const auto indent = rowTextIndent (owner);
    g.setFont (rowFont (owner));
    // The text starts at the indent and stops 20% short of the right edge.
    g.drawFittedText (node.getType().toString(), (int) (indent * (float) w), 0, (int) ((1.0f - indent - 0.2f) * (float) w), h,
                      juce::Justification::left, 1, 0.0f);

    if ((bool) node[multidragID])
    {
        g.setColour (juce::Colours::white);
        // The mark outline is inset 3 px; jmax keeps its size from going negative on tiny rows.
        g.drawRoundedRectangle (3.0f, 3.0f, (float) juce::jmax (w - 6, 0), (float) juce::jmax (h - 6, 0), 8.0f, 2.0f);
    }
}

void PatchListboxRowComponent::mouseDown (const juce::MouseEvent& event)
{
    auto& tree = owner.listTree;

    // Command toggles only this row's mark and leaves the others.
    if (event.mods.isCommandDown())
    {
        node.setProperty (multidragID, ! (bool) node[multidragID], nullptr);
    }
    else if (event.mods.isShiftDown())
    {
        // Shift marks a range. With marks present, it starts from the anchor (clamped to the last
        // row) or, with no anchor, from this row. With no marks, the range starts at row 0.
        // Example: anchor 2 and a press on row 6 marks rows 2 to 6.
        auto from = 0;
        if (owner.getNumMarkedRows() > 0)
            from = owner.multiDragAnchor >= 0 ? juce::jmin (owner.multiDragAnchor, tree.getNumChildren() - 1) : row;
        else
            owner.setAllMultiDragFalse();

        for (int i = juce::jmin (from, row); i <= juce::jmax (from, row); ++i)
            tree.getChild (i).setProperty (multidragID, true, nullptr);
    }
    else if (! (bool) node[multidragID])
    {
        // A press on a marked row keeps the group, so a group drag can start from any of its rows.
        owner.setAllMultiDragFalse();
        node.setProperty (multidragID, true, nullptr);
    }

    // Every press moves the anchor to this row, so the next shift press measures from here.
    owner.multiDragAnchor = row;
    owner.triggerAsyncUpdate();
}

void PatchListboxRowComponent::mouseDrag (const juce::MouseEvent&)
{
    // When rows are marked, only a marked row starts a drag; with no marks, the pressed row is
    // dragged alone.
    const auto marked = owner.getNumMarkedRows();
    if (marked > 0 && ! (bool) node[multidragID])
        return;

    const auto name = node.getType().toString();
    juce::String label;
    // Two or more marks drag as a group: with 3 marked and the drag starting on "Pad", the label
    // reads "Pad + 2 more".
    if (marked >= 2)
    {
        dragDescription = "ProgramChangeMulti";
        label = name + " + " + juce::String (marked - 1) + " more";
    }
    else
    {
        dragDescription = "ProgramChange";
        label = name;
    }

    VKJuce_UPB_startRowDrag (*this, dragDescription, label);
}

//==============================================================================
VKJuce_UPB_PatchList::VKJuce_UPB_PatchList (juce::Identifier listType, std::shared_ptr<juce::ValueTree>& gui, juce::Identifier key,
                                            VKJuce_UniversalPatchManager& manager, VKJuce_UPB_MDL_Manager* library,
                                            VKJuce_UPB_AlertManager& alerts)
    : VKJuce_UPB_List (listType, gui, key, manager, library, alerts)
{
    // The list registers with the metadata library only once; the destructor unregisters.
    initListPopup();
    if (metadataLibrary != nullptr && ! metadataLibrary->listeners.contains (this))
        metadataLibrary->listeners.add (this);
}

VKJuce_UPB_PatchList::~VKJuce_UPB_PatchList()
{
    // A pending refresh is cancelled so handleAsyncUpdate can't run while the list is being
    // destroyed.
    cancelPendingUpdate();
    if (metadataLibrary != nullptr)
        metadataLibrary->listeners.remove (this);
}

//==============================================================================
void VKJuce_UPB_PatchList::setPatchData (juce::String name, juce::String path, int favourite, int alpha)
{
    // Names become tree type identifiers, so an empty name can't be used; a name already present
    // is skipped, keeping one row per patch name.
    if (name.isEmpty() || listTree.getChildWithName (name).isValid())
        return;

    juce::ValueTree child { juce::Identifier (name) };
    child.setProperty (pathID, path, nullptr);
    child.setProperty (favID, favourite, nullptr);
    // A negative alpha means none. The property stays absent, which hides the icon and makes
    // listboxVTChanged report -1.
    if (alpha >= 0)
        child.setProperty (alphaID, alpha, nullptr);
    listTree.appendChild (child, nullptr);
}

void VKJuce_UPB_PatchList::sortTree (juce::ValueTree& tree, int type)
{
    // Unknown types leave the order as it is; the sorts don't keep the order of equal rows.
    switch (type)
    {
        case PatchSortType::AtoZ:  tree.sort (aToZ, nullptr, false); break;
        case PatchSortType::ZtoA:  tree.sort (zToA, nullptr, false); break;
        case PatchSortType::Fav:   tree.sort (favSorter, nullptr, false); break;
        case PatchSortType::Alpha: tree.sort (alphaSorter, nullptr, false); break;
        default: break;
    }
}

void VKJuce_UPB_PatchList::sortPatchData (int type)
{
    // The order is remembered for later refills and for sorting group drags.
    sortType = type;
    sortTree (listTree, type);
    triggerAsyncUpdate(); // the refilled rows are shown even while no patch is selected
    updatePaintedPatchRow ({});
}

void VKJuce_UPB_PatchList::updatePaintedPatchRow (juce::String name)
{
    // With no current patch there is nothing to reselect.
    if (! currentNode.isValid())
        return;

    // An explicit name wins. Otherwise the current patch's row is used, or -1 when it is no longer
    // listed, which leaves no row selected.
    const auto target = name.isNotEmpty() ? name : currentNode[nameID].toString();
    const auto row = target.isNotEmpty() ? listTree.indexOf (listTree.getChildWithName (target)) : -1;

    // Pending refreshes run first so the row count matches the tree.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread() && isUpdatePending())
        handleUpdateNowIfNeeded();

    updateContent(); // the rows may have been refilled since the last refresh
    // selectRow reports back through selectedRowsChanged; the flag stops doRowSelected from
    // loading the patch again while only the shown selection is being set.
    suppressRowSelected = true;
    selectRow (row);
    suppressRowSelected = false;

    triggerAsyncUpdate();
    if (row >= 0)
        scrollToEnsureRowIsOnscreen (row);
}

int VKJuce_UPB_PatchList::getNumMarkedRows() const
{
    // Counts the marked rows; an empty list gives 0.
    int n = 0;
    for (const auto& child : listTree)
        n += (bool) child[multidragID] ? 1 : 0;
    return n;
}

void VKJuce_UPB_PatchList::setAllMultiDragFalse()
{
    for (auto child : listTree)
        child.setProperty (multidragID, false, nullptr);
    // The anchor is reset as well, so a later shift press can't measure from an old row.
    multiDragAnchor = -1;
    triggerAsyncUpdate();
}

juce::ValueTree VKJuce_UPB_PatchList::getSortedMultiDragChildren()
{
    // Copies are used, so the list keeps its own children; they are sorted in the list's current
    // order.
    juce::ValueTree marked (multiDragTreeType);
    for (const auto& child : listTree)
        if ((bool) child[multidragID])
            marked.appendChild (child.createCopy(), nullptr);
    sortTree (marked, sortType);
    return marked;
}

//==============================================================================
void VKJuce_UPB_PatchList::selectedRowsChanged (int lastRow)
{
    // Stored only when a real row is selected; an empty selection leaves the stored rows alone.
    if (getNumSelectedRows() > 0 && getSelectedRow (0) >= 0)
        storeSelectedRows();

    if (lastRow >= 0)
        doRowSelected (lastRow);
}

void VKJuce_UPB_PatchList::doRowSelected (int row)
{
    // Skipped while updatePaintedPatchRow reselects a row, and when there is no library to load
    // from.
    if (suppressRowSelected || metadataLibrary == nullptr)
        return;

    // An empty row text loads nothing.
    if (const auto name = itemText (row); name.isNotEmpty())
        metadataLibrary->selectPatch (name, true);
}

void VKJuce_UPB_PatchList::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    // The second press of a double click neither reloads nor opens the popup.
    if (event.getNumberOfClicks() > 1)
        return;

    // The framework reports no change for a click on the selected row: it reloads the patch here.
    if (row == lastClickedRow && event.mods.isLeftButtonDown())
        doRowSelected (row);

    // Right or command click opens the popup only outside program-change mode, where command marks
    // rows instead.
    if (! showProgChange && (event.mods.isRightButtonDown() || event.mods.isCommandDown()))
        popup.showPopupMenu ([] (int) {}, this);

    // Remembered so the next click on the same row reloads that patch.
    lastClickedRow = row;
    triggerAsyncUpdate();
}

void VKJuce_UPB_PatchList::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
    // A double click runs the browser's hook, except in program-change mode.
    if (! showProgChange && onDoubleClick != nullptr)
        onDoubleClick();
}

void VKJuce_UPB_PatchList::handleAsyncUpdate()
{
    // Unlike the tag lists, an empty selection stays empty.
    refreshRows();
}

bool VKJuce_UPB_PatchList::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    // Up and down load the neighbouring patch through the library rather than moving the selection
    // directly; in program-change mode they return false and are left unhandled.
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        if (showProgChange)
            return false;
        if (code == juce::KeyPress::upKey)
            selectPrev (false);
        else
            selectNext (false);
        return true;
    }

    if (code == juce::KeyPress::leftKey)
    {
        // Left and right are always consumed, but focus moves only when listPosition allows it;
        // for the patch list (1) that means left but not right.
        if (listPosition >= 0)
            moveKeyboardFocusToSibling (false);
        return true;
    }

    if (code == juce::KeyPress::rightKey)
    {
        if (listPosition < 1)
            moveKeyboardFocusToSibling (true);
        return true;
    }

    return false;
}

void VKJuce_UPB_PatchList::selectPrev (bool)
{
    if (! currentNode.isValid() || metadataLibrary == nullptr)
        return;

    // The neighbour is found from the current patch's name, so it follows the sorted order; on the
    // first row nothing happens.
    const auto index = listTree.indexOf (listTree.getChildWithName (currentNode[nameID].toString()));
    if (index > 0)
        metadataLibrary->selectPatch (itemText (index - 1), true);
}

void VKJuce_UPB_PatchList::selectNext (bool)
{
    if (! currentNode.isValid() || metadataLibrary == nullptr)
        return;

    const auto index = listTree.indexOf (listTree.getChildWithName (currentNode[nameID].toString()));
    // On the last row nothing happens.
    if (index >= 0 && index + 1 < listTree.getNumChildren())
        metadataLibrary->selectPatch (itemText (index + 1), true);
}

void VKJuce_UPB_PatchList::nodeSelected (juce::ValueTree& node)
{
    // Only a node that becomes selected is made current; a deselection leaves currentNode as it
    // is.
    if (! (bool) node[selectedID])
        return;

    currentNode = node;
    updatePaintedPatchRow ({});
}

void VKJuce_UPB_PatchList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected)
{
    auto* lf = dynamic_cast<VKJuce_UPB_LookAndFeel*> (&getLookAndFeel());
    if (lf == nullptr)
        return;

    // In program-change mode the row component draws the name, so the look-and-feel gets an empty
    // text and the full width.
    if (showProgChange)
    {
        lf->drawPatchListboxRow (row, g, width, height, width, {}, isSelected);
        return;
    }

    const auto child = listTree.getChild (row);
    // The text leaves room for the icons: with a width of 200 it gets 150 px when the row has an
    // alpha value and 170 px when not.
    const auto textWidth = child.hasProperty (alphaID) ? (int) (width * 0.75) : (int) (width * 0.85);
    lf->drawPatchListboxRow (row, g, width, height, textWidth, itemText (row), isSelected);
}

juce::Component* VKJuce_UPB_PatchList::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    // Rows past the end get no component, and the component handed in is deleted here.
    if (row >= getNumRows())
    {
        delete existing;
        return nullptr;
    }

    // An existing row component is reused and pointed at the new row; any other kind is replaced.
    if (auto* rowComponent = dynamic_cast<PatchListboxRowComponent*> (existing))
    {
        rowComponent->update (row);
        return rowComponent;
    }

    delete existing;
    return new PatchListboxRowComponent (*this, row);
}

//==============================================================================
void VKJuce_UPB_PatchList::initListPopup()
{
    popup.menu.addItem ("Delete Patch", [this]
    {
        // Both actions work on the first selected row and do nothing when none is selected.
        const auto row = firstSelectedRow();
        if (row < 0)
            return;

        const auto name = itemText (row);
        // The alert answers later, so the list is held by a SafePointer and is deleted from only
        // if it still exists and button 0 was chosen.
        juce::Component::SafePointer<VKJuce_UPB_PatchList> safeThis (this);
        alertManager.createAndShowAlert ([safeThis, name] (int button)
        {
            if (safeThis != nullptr && button == 0)
                safeThis->deletePatch (name);
        },
        "DELETE PATCH", "Move the patch \"" + name + "\" to the trash?", "Delete", "Cancel", {}, false, false);
    });

    popup.menu.addItem ("Show Patch File", [this]
    {
        const auto row = firstSelectedRow();
        if (row < 0)
            return;

        const auto path = listTree.getChild (row)[pathID].toString();
        // Only an absolute path to an existing file or folder is revealed.
        if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).exists())
            vantik::gui::DesktopActions::current().revealToUser (juce::File (path));
    });
}

void VKJuce_UPB_PatchList::deletePatch (const juce::String& name)
{
    if (metadataLibrary == nullptr)
        return;

    if (metadataLibrary->undoManager != nullptr)
        metadataLibrary->undoManager->clearUndoHistory();

    auto node = metadataLibrary->findPatch (name);
    if (! node.isValid())
        return;

    const auto path = node[pathID].toString();
    // Only a patch whose path is absolute and names an existing file goes further; any other stays
    // in the library with no message.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return;

    // The patch leaves the library only once its file is in the trash.
    if (! vantik::gui::DesktopActions::current().moveToTrash (juce::File (path)))
    {
        alertManager.createAndShowAlert ([] (int) {}, "WARNING",
                                         "The patch file could not be moved to the trash.\nThe patch has not been deleted.",
                                         "OK", {}, {}, false, false);
        return;
    }

    // The node leaves the library tree first, then every listener is told through nodeRemoved; the
    // panel rewrites and rereads the library there.
    metadataLibrary->mdLib.removeChild (node, nullptr);
    metadataLibrary->listeners.call ([&node] (VKJuce_UPB_MDL_Manager::Listener& l) { l.nodeRemoved (node); });
}

void VKJuce_UPB_startRowDrag (juce::Component& row, const juce::String& description, const juce::String& label)
{
    // No drag starts without a drag container above the row, while another drag is active, or on a
    // row of zero size.
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (&row);
    if (container == nullptr || container->isDragAndDropActive() || row.getWidth() <= 0 || row.getHeight() <= 0)
        return;

    // The drag image is the label in white, 80% of the row height tall, on a transparent
    // background.
    juce::Image image (juce::Image::ARGB, row.getWidth(), row.getHeight(), true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont ((float) image.getHeight() * 0.8f);
        g.drawText (label, image.getBounds(), juce::Justification::left, true);
    }

    // Scaled to 90% of the row (at least 1 px each way) and given scale 2.0, so it shows at half
    // that size in logical pixels: a 300×20 row gives 270×18 pixels, shown at about 135×9.
    const auto scaled = image.rescaled (juce::jmax (1, (int) (0.9 * row.getWidth())), juce::jmax (1, (int) (0.9 * row.getHeight())));
    // The false argument keeps the drag from being dropped on other JUCE windows.
    container->startDragging (description, &row, juce::ScaledImage (scaled, 2.0), false, nullptr, nullptr);
}
