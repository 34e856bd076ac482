/*
 * Supplies the default popup-menu presenter, which shows each menu asynchronously on screen
 * through the framework.
 */
#include "VK_PopupMenuPresenter.h"

namespace vantik::gui
{
namespace
{
struct WindowPopupMenuPresenter final : PopupMenuPresenter
{
    void show (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
               std::function<void (int)> callback) override
    {
        auto copy = menu;
        // A null callback is replaced by one that ignores the result, so the menu is always given
        // something to call.
        copy.showMenuAsync (options, callback != nullptr ? std::move (callback) : [] (int) {});
    }
};
} // namespace

PopupMenuPresenter& PopupMenuPresenter::getDefault()
{
    static WindowPopupMenuPresenter presenter;
    return presenter;
}
} // namespace vantik::gui
