/*
 * Shows a browser list's menu. hasRealItems looks only at top-level items. showPopupMenu re-ticks
 * items across submenus when a ticked id is set, adopts the owner's look-and-feel and passes a
 * no-op callback when none is given.
 */
#include "TransformablePopup.h"

#include "VK_Shared_Lib/gui/seams/VK_PopupMenuPresenter.h"

bool TransformablePopup::hasRealItems() const
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            return true;
    return false;
}

void TransformablePopup::showPopupMenu (std::function<void (int)> callback, juce::Component* owner)
{
    // A menu with only separators is left alone; items with id 0 keep their tick state.
    if (tickedItem > 0 && hasRealItems())
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (auto& item = it.getItem(); item.itemID != 0)
                item.isTicked = item.itemID == tickedItem;

    if (owner != nullptr)
        menu.setLookAndFeel (&owner->getLookAndFeel());

    const auto options = juce::PopupMenu::Options().withStandardItemHeight ((int) itemHeight);
    vantik::gui::PopupMenuPresenter::present (menu, options, callback != nullptr ? std::move (callback) : [] (int) {});
}
