/*
 * Hands the menu to the editor's presenter with items menuItemHeight tall, truncated to whole
 * pixels.
 */
#include "VK_PopupDisplay.h"

#include "VK_Shared_Lib/gui/seams/VK_PopupMenuPresenter.h"

namespace vantik::gui
{
void PopupDisplay::showPopupMenu (std::function<void (int)> callback)
{
    PopupMenuPresenter::present (menu, juce::PopupMenu::Options().withStandardItemHeight ((int) menuItemHeight),
                                 std::move (callback));
}
} // namespace vantik::gui
