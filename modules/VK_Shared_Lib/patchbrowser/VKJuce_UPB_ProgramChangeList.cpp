/*
 * Shows the program-change slots as a list box and lets patches be dropped onto them. Each row
 * component is a drop target. A single patch, the marked patches or another slot go to
 * assignToSlot, assignToMultipleSlots or reorderSlots. These write the shared slot tree at once
 * or, when a filled slot would be overwritten and the stored ask state allows, only after the
 * alert's answer. Changes end in triggerAsyncUpdate, whose handler resets the row height and
 * refreshes the list. A right-click or command-click on a row offers Clear, and dragging a filled
 * row starts a drag with the row's description.
 */
#include "VKJuce_UPB_ProgramChangeList.h"

#include "UPB_StyleSheet.h"
#include "VKJuce_UPB_AlertManager.h"
#include "VKJuce_UPB_Identifiers.h"
#include "VKJuce_UPB_LookAndFeel.h"
#include "VKJuce_UPB_PatchList.h"
#include "VKJuce_UniversalPatchManager.h"

const juce::String VKJuce_UPB_ProgramChangeList::singlePatchDrag { "ProgramChange" };
const juce::String VKJuce_UPB_ProgramChangeList::multiPatchDrag { "ProgramChangeMulti" };
const juce::String VKJuce_UPB_ProgramChangeList::reorderDrag { "Reorder" };
const juce::String VKJuce_UPB_ProgramChangeList::emptySlotText { "Empty" };

namespace
{
// Property of the patch manager's overwrite state that says whether to ask before overwriting;
// missing counts as true.
const juce::Identifier askStateID { "state" };

const juce::String overwriteQuestion { "The current drag operation will overwrite pre-existing slots. Do you want to continue?\n" };

// Row 0 gives the type Slot1 and row 127 gives Slot128; clearRow rebuilds a slot under the name of
// its position.
juce::Identifier slotType (int row) { return "Slot" + juce::String (row + 1); }

/** The sheet of the browser look-and-feel, or a default one for a list drawn by another look-and-feel. */
UPB_StyleSheet& styleSheetOf (juce::Component& c, float& textMargin)
{
    if (auto* lf = dynamic_cast<VKJuce_UPB_LookAndFeel*> (&c.getLookAndFeel()))
    {
        textMargin = lf->rowTextIndent;
        return lf->getStyleSheet();
    }

    // A function-local static: one sheet for every list not drawn by the browser look-and-feel,
    // made on first use.
    static UPB_StyleSheet fallback;
    textMargin = 0.015f;
    return fallback;
}
} // namespace

//==============================================================================
ProgramChangeListRowComponent::ProgramChangeListRowComponent (VKJuce_UPB_ProgramChangeList& list, int r)
    : owner (list), row (r)
{
    // Built again each time the menu opens, so the Clear item always carries the row shown at that
    // moment.
    initPopup();
}

ProgramChangeListRowComponent::~ProgramChangeListRowComponent()
{
    cancelPendingUpdate();
}

void ProgramChangeListRowComponent::initPopup()
{
    // Clearing first keeps repeated calls from stacking several Clear items.
    popup.menu.clear();
    // The row is taken when the menu opens: a row component may show another slot once scrolled.
    popup.menu.addItem ("Clear", [list = juce::Component::SafePointer<VKJuce_UPB_ProgramChangeList> (&owner), r = row]
    {
        // The menu item may run after the list is gone, hence the SafePointer check.
        if (list != nullptr)
            list->clearRow (r);
    });
}

void ProgramChangeListRowComponent::mouseDown (const juce::MouseEvent& event)
{
    // The list's component for this row number also gets the current popup height, in case it is
    // not this one.
    if (auto* shown = dynamic_cast<ProgramChangeListRowComponent*> (owner.getComponentForRowNumber (row)))
        shown->popup.itemHeight = owner.getPopupItemHeight();

    popup.itemHeight = owner.getPopupItemHeight();

    // A plain press only updates the height and leaves the row to mouseDrag; only a popup-menu
    // click or command-click opens the menu.
    if (! (event.mods.isPopupMenu() || event.mods.isCommandDown()))
        return;

    // The row stays highlighted until the menu closes, when the callback clears it.
    highlighted = true;
    initPopup();
    // The row component may be deleted by refreshComponentForRow before the menu closes, so the
    // callback checks a SafePointer.
    popup.showPopupMenu ([safeThis = juce::Component::SafePointer<ProgramChangeListRowComponent> (this)] (int)
    {
        if (safeThis != nullptr)
        {
            safeThis->highlighted = false;
            safeThis->repaint();
        }
    }, this);
    repaint();
}

void ProgramChangeListRowComponent::mouseDrag (const juce::MouseEvent&)
{
    const auto slot = owner.slotTree.getChild (row);
    const auto name = slot[assignedPatchID].toString();

    // A row past the slots or holding the Empty text cannot be dragged.
    if (! slot.isValid() || name == VKJuce_UPB_ProgramChangeList::emptySlotText)
        return;

    VKJuce_UPB_startRowDrag (*this, dragDescription, name);
}

void ProgramChangeListRowComponent::paint (juce::Graphics& g)
{
    if (! highlighted)
        return;

    float margin = 0.0f;
    g.setColour (styleSheetOf (owner, margin).getMainAccentColour().withAlpha ((juce::uint8) 0x40));
    g.fillRect (-1, -1, getWidth() + 2, getHeight() + 2);
}

bool ProgramChangeListRowComponent::isInterestedInDragSource (const SourceDetails& details)
{
    const auto description = details.description.toString();
    // Only these three descriptions are accepted, the same ones itemDropped dispatches on.
    return description == VKJuce_UPB_ProgramChangeList::singlePatchDrag
        || description == VKJuce_UPB_ProgramChangeList::multiPatchDrag
        || description == VKJuce_UPB_ProgramChangeList::reorderDrag;
}

void ProgramChangeListRowComponent::itemDragEnter (const SourceDetails&)
{
    highlighted = true;
    triggerAsyncUpdate();
}

void ProgramChangeListRowComponent::itemDragExit (const SourceDetails&)
{
    highlighted = false;
    repaint();
}

void ProgramChangeListRowComponent::itemDropped (const SourceDetails& details)
{
    highlighted = false;
    repaint();

    const auto description = details.description.toString();
    const bool single = description == VKJuce_UPB_ProgramChangeList::singlePatchDrag;
    const bool multi = description == VKJuce_UPB_ProgramChangeList::multiPatchDrag;
    const bool reorder = description == VKJuce_UPB_ProgramChangeList::reorderDrag;

    if (! (single || multi || reorder))
        return;

    // The target row and drop details are stored on the list, which outlives this row component.
    owner.pendingRow = row;
    owner.pendingDrop = details;

    // The drop may end in a question that outlives this row component: the list takes it over.
    if (single)
        owner.assignToSlot (details, row);
    else if (multi)
        owner.assignToMultipleSlots (details, row);
    else
        owner.reorderSlots (details, row);
}

//==============================================================================
VKJuce_UPB_ProgramChangeList::VKJuce_UPB_ProgramChangeList (juce::ValueTree& slots, VKJuce_UPB_AlertManager& alerts,
                                                            VKJuce_UniversalPatchManager& manager)
    : juce::ListBox ({}, nullptr),
      slotTree (slots),
      alertManager (alerts),
      patchManager (manager)
{
    // The list is its own model; the destructor detaches it before the members go.
    setModel (this);
    setRowHeight (rowHeightForFontScale());
}

VKJuce_UPB_ProgramChangeList::~VKJuce_UPB_ProgramChangeList()
{
    // A queued refresh must not run on a list being destroyed.
    cancelPendingUpdate();
    setModel (nullptr);
}

int VKJuce_UPB_ProgramChangeList::rowHeightForFontScale()
{
    // The row height follows the font scale: a multiplier of 1.0 gives 35 pixels, 0.5 gives 17
    // after truncation, and at least 1 is kept.
    return juce::jmax (1, (int) (35.0f * UPB_StyleSheet::fontSizeMultiplier));
}

void VKJuce_UPB_ProgramChangeList::resized()
{
    juce::ListBox::resized();
    // The scroll bar is 3 % of the width: a list 400 pixels wide gets a 12-pixel bar.
    getViewport()->setScrollBarThickness ((int) (0.03 * getWidth()));
}

void VKJuce_UPB_ProgramChangeList::handleAsyncUpdate()
{
    // The height is read again here so that a change of the font scale shows on the next refresh;
    // one scroll step is one row.
    setRowHeight (rowHeightForFontScale());
    getViewport()->setSingleStepSizes (20, getRowHeight());
    updateContent();
    updateContent();
    repaint();
}

juce::Component* VKJuce_UPB_ProgramChangeList::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    // ListBox hands the existing component to the model, so it must be deleted when no component
    // is returned for a row outside the slots.
    if (row >= slotTree.getNumChildren() || row < 0)
    {
        delete existing;
        return nullptr;
    }

    if (auto* component = dynamic_cast<ProgramChangeListRowComponent*> (existing))
    {
        // A reused component is rebound to the new row; its menu picks up the new row when it next
        // opens.
        component->row = row;
        component->popup.itemHeight = getPopupItemHeight();
        return component;
    }

    delete existing;
    auto* component = new ProgramChangeListRowComponent (*this, row);
    component->popup.itemHeight = getPopupItemHeight();
    return component;
}

void VKJuce_UPB_ProgramChangeList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected)
{
    const auto slot = slotTree.getChild (row);
    const auto assigned = slot[assignedPatchID].toString();
    const auto slotName = slot.getType().toString();
    // A slot is free when it holds the Empty text; its name is dimmed by 0.4, and again when
    // selected.
    const bool isFree = assigned == emptySlotText;

    float margin = 0.015f;
    auto& sheet = styleSheetOf (*this, margin);

    // Even rows use the normal background, odd rows the dark one.
    const auto background = (row % 2 == 0) ? sheet.getBackgroundColour() : sheet.getDarkBackgroundColour();
    const auto textColour = getLookAndFeel().findColour (juce::ListBox::textColourId);
    auto nameColour = isFree ? textColour.darker (0.4f) : textColour;

    if (isSelected)
    {
        g.setColour (background.brighter (0.75f));
        if (isFree)
            nameColour = nameColour.darker (0.4f);
    }
    else
    {
        g.setColour (background);
    }

    g.fillRect (-1, -1, width + 2, height + 2);

    const auto font = sheet.getCustomFont();
    g.setFont (font);
    g.setColour (nameColour);

    // With width 300 and margin 0.015, text starts at x 4. A slot name 50 pixels wide leaves the
    // patch name 295.5 − 60 = 235 pixels, so it stops short of the slot name.
    const auto x = (int) (margin * (float) width);
    const auto slotNameWidth = std::ceil (font.getStringWidthFloat (slotName));
    g.drawFittedText (assigned, x, 0, (int) ((1.0f - margin) * (float) width - 1.2f * slotNameWidth), height,
                      juce::Justification::left, 1);

    g.setColour (textColour);
    // The slot name is right-aligned in a box from x of width (1 − 2 × margin) × width, 291 pixels
    // for width 300.
    g.drawText (slotName, x, 0, (int) ((1.0f - 2.0f * margin) * (float) width), height, juce::Justification::right, true);
}

//==============================================================================
void VKJuce_UPB_ProgramChangeList::setPopupTransform (juce::AffineTransform transform)
{
    // Only the popup item height reads this transform.
    popupTransform = transform;
}

float VKJuce_UPB_ProgramChangeList::getPopupItemHeight() const
{
    return UPB_StyleSheet::popupItemHeight (popupTransform);
}

bool VKJuce_UPB_ProgramChangeList::shouldAskBeforeOverwriting() const
{
    // Asks unless an OK & Hide or Overwrite and Hide answer has stored false.
    return (bool) patchManager.progChangeOverwriteState.getProperty (askStateID, true);
}

bool VKJuce_UPB_ProgramChangeList::testForRowOverwritten (int row) const
{
    // A row past the last slot has no name, which differs from the Empty text, so it counts as
    // taken.
    return slotTree.getChild (row)[assignedPatchID].toString() != emptySlotText;
}

void VKJuce_UPB_ProgramChangeList::setSlot (int row, const juce::String& name, const juce::String& path)
{
    auto slot = slotTree.getChild (row);
    slot.setProperty (assignedPatchID, name, nullptr);
    slot.setProperty (pathID, path, nullptr);
}

void VKJuce_UPB_ProgramChangeList::clearRow (int row)
{
    // Rows outside the tree are ignored.
    if (! juce::isPositiveAndBelow (row, slotTree.getNumChildren()))
        return;

    // The child is replaced rather than edited, so the slot gets the type of its position, Empty
    // and an empty path.
    slotTree.removeChild (row, nullptr);
    slotTree.addChild (juce::ValueTree (slotType (row), { { assignedPatchID, emptySlotText }, { pathID, juce::String() } }),
                       row, nullptr);
    triggerAsyncUpdate();
}

void VKJuce_UPB_ProgramChangeList::clearAllSlots()
{
    // numSlots bounds the loop; clearRow skips any index the tree does not have.
    for (int row = 0; row < numSlots; ++row)
        clearRow (row);

    triggerAsyncUpdate();
}

void VKJuce_UPB_ProgramChangeList::askToClearAllSlots()
{
    juce::Component::SafePointer<VKJuce_UPB_ProgramChangeList> safeThis (this);
    alertManager.createAndShowAlert ([safeThis] (int answer)
    {
        // Only answer 0 clears, and only while the list still exists.
        if (answer == 0 && safeThis != nullptr)
            safeThis->clearAllSlots();
    }, "WARNING", "Clear all Program Change assignments?\nThis action cannot be undone.", "Clear", "Cancel", {}, false, false);
}

void VKJuce_UPB_ProgramChangeList::askBeforeOverwriting (const juce::String& message, const juce::String& yes,
                                                         const juce::String& yesAndHide, std::function<void()> action)
{
    juce::Component::SafePointer<VKJuce_UPB_ProgramChangeList> safeThis (this);
    alertManager.createAndShowAlert ([safeThis, action = std::move (action)] (int answer)
    {
        // Answer 0 runs the action, answer 1 also stores false so later drops stop asking, and any
        // other answer cancels. The SafePointer check guards the action's raw this.
        if (safeThis == nullptr || (answer != 0 && answer != 1))
            return;

        if (answer == 1)
            safeThis->patchManager.progChangeOverwriteState.setProperty (askStateID, false, nullptr);

        action();
    }, "WARNING", overwriteQuestion + message, yes, yesAndHide, "Cancel", false, false);
}

//==============================================================================
void VKJuce_UPB_ProgramChangeList::assignToSlot (const juce::DragAndDropTarget::SourceDetails& details, int row)
{
    if (! juce::isPositiveAndBelow (row, slotTree.getNumChildren()))
        return;

    // Only a patch-list row with a valid node can be assigned; its node type is the patch name.
    auto* source = dynamic_cast<PatchListboxRowComponent*> (details.sourceComponent.get());
    if (source == nullptr || ! source->node.isValid())
        return;

    // Name and path are copied now, so a deferred answer assigns what was dragged even if the row
    // component is reused.
    const DroppedPatch patch { source->node.getType().toString(), source->node[pathID].toString() };

    // The question comes only when the target holds a patch and the ask state allows it.
    if (testForRowOverwritten (row) && shouldAskBeforeOverwriting())
    {
        askBeforeOverwriting ("Press OK & Hide to to not show this message again.", "OK", "OK & Hide",
                              [this, patch, row] { assignPatches ({ patch }, row); });
        return;
    }

    assignPatches ({ patch }, row);
}

void VKJuce_UPB_ProgramChangeList::assignToMultipleSlots (const juce::DragAndDropTarget::SourceDetails& details, int row)
{
    auto* source = dynamic_cast<PatchListboxRowComponent*> (details.sourceComponent.get());
    if (source == nullptr)
        return;

    // Marked rows go in sort order to consecutive slots. Three patches dropped on row 126 of 128
    // fill 126 and 127, and the third is left out by assignPatches.
    const auto marked = source->owner.getSortedMultiDragChildren();
    std::vector<DroppedPatch> patches;
    for (const auto& child : marked)
        patches.push_back ({ child.getType().toString(), child[pathID].toString() });

    if (patches.empty())
        return;

    // The marks are cleared after a possibly deferred assign, when the patch list may be gone.
    juce::Component::SafePointer<VKJuce_UPB_PatchList> patchList (&source->owner);
    auto assign = [this, patches, row, patchList]
    {
        assignPatches (patches, row);

        if (patchList != nullptr)
            patchList->setAllMultiDragFalse();
    };

    if (shouldAskBeforeOverwriting())
    {
        // One question covers the whole drop if any of rows row to row + n − 1 is taken.
        for (size_t i = 0; i < patches.size(); ++i)
        {
            if (testForRowOverwritten (row + (int) i))
            {
                askBeforeOverwriting ("Press Overwrite and Hide to to not show this message again.", "Overwrite",
                                      "Overwrite and Hide", std::move (assign));
                return;
            }
        }
    }

    assign();
}

void VKJuce_UPB_ProgramChangeList::reorderSlots (const juce::DragAndDropTarget::SourceDetails& details, int row)
{
    auto* source = dynamic_cast<ProgramChangeListRowComponent*> (details.sourceComponent.get());
    // Only slots of this same list are reordered, and only onto a row that exists.
    if (source == nullptr || &source->owner != this || ! juce::isPositiveAndBelow (row, slotTree.getNumChildren()))
        return;

    const auto sourceRow = source->row;
    const auto sourceSlot = slotTree.getChild (sourceRow);
    // Dropping a slot onto itself does nothing.
    if (! sourceSlot.isValid() || sourceRow == row)
        return;

    // What is being moved, as it is now: the question's answer moves exactly this.
    const auto content = sourceSlot.createCopy();

    // The copy, not the live slot, is what a deferred answer moves.
    if (testForRowOverwritten (row) && shouldAskBeforeOverwriting())
    {
        askBeforeOverwriting ("Press Overwrite and Hide to to not show this message again when this plugin is reopened.",
                              "Overwrite", "Overwrite and Hide",
                              [this, sourceRow, content, row] { moveSlot (sourceRow, content, row); });
        return;
    }

    moveSlot (sourceRow, content, row);
}

//==============================================================================
void VKJuce_UPB_ProgramChangeList::assignPatches (const std::vector<DroppedPatch>& patches, int row)
{
    // Patches past the last slot are left out.
    for (size_t i = 0; i < patches.size() && row + (int) i < slotTree.getNumChildren(); ++i)
        setSlot (row + (int) i, patches[i].name, patches[i].path);

    // The repaint and row refresh happen in handleAsyncUpdate.
    triggerAsyncUpdate();
}

void VKJuce_UPB_ProgramChangeList::moveSlot (int sourceRow, const juce::ValueTree& content, int targetRow)
{
    // The slot must still hold what was dragged: a slot cleared or changed meanwhile moves nothing.
    auto source = slotTree.getChild (sourceRow);
    // isEquivalentTo compares type, properties and children, so any change since the drag cancels
    // the move. An Empty source is never moved.
    if (! source.isValid() || ! source.isEquivalentTo (content) || content[assignedPatchID].toString() == emptySlotText)
        return;

    auto target = slotTree.getChild (targetRow);
    if (! target.isValid() || sourceRow == targetRow)
        return;

    // The target takes all the source's properties but keeps its own type. The source is then
    // reset: moving Slot3 onto Slot7 leaves Slot7 with Slot3's patch and Slot3 Empty, and Slot7's
    // former patch is not kept.
    target.copyPropertiesFrom (content, nullptr);
    clearRow (sourceRow);
}
