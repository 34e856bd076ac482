#pragma once

// The popup menu of a browser list (tag lists, patch list, directory list) and of the save
// dialog's suggestion buttons. The owner fills `menu`, usually with items that carry their own
// action, and shows it; menus always open asynchronously through the editor's menu presenter.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TransformablePopup
{
public:
    TransformablePopup (float standardItemHeight = 30.0f, int tickedItemId = 0)
        : itemHeight (standardItemHeight), tickedItem (tickedItemId)
    {
    }

    /** Shows the menu with the owner's look-and-feel. When a ticked id is set, the item of that id
        (in the menu or a submenu) is ticked and every other item with an id unticked. The callback
        gets the chosen item id, 0 when dismissed or when the item ran its own action. */
    void showPopupMenu (std::function<void (int)> callback, juce::Component* owner);

    /** True when the menu has at least one item that is not a separator. */
    bool hasRealItems() const;

    juce::PopupMenu menu;
    float itemHeight;
    int tickedItem;
};
