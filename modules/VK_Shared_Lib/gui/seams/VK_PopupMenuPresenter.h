#pragma once

// Shows the editor's popup menus. Components hand their menu here instead of calling
// showMenuAsync themselves, so tests can walk the menu and pick an item without a window.
// Message thread.

#include "VK_Seam.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vantik::gui
{
class PopupMenuPresenter
{
public:
    virtual ~PopupMenuPresenter() = default;

    /** Shows the menu asynchronously; the callback receives the chosen item's result (0 when dismissed).
        Items that carry their own actions run them as the framework does. */
    virtual void show (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                       std::function<void (int)> callback) = 0;

    /** The production presenter: the framework's asynchronous menu window. */
    static PopupMenuPresenter& getDefault();

    /** Shows a menu through the presenter in use. */
    static void present (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                         std::function<void (int)> callback = [] (int) {})
    {
        Seam<PopupMenuPresenter>::get().show (menu, options, std::move (callback));
    }
};
} // namespace vantik::gui
