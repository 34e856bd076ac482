// The browser's popup holder: ticks the ticked id throughout the menu, shows asynchronously through
// the menu presenter with its item height, and hands the chosen id (or 0) to the callback.

#include "VK_Shared_Lib/patchbrowser/TransformablePopup.h"
#include "harness/GuiHarness.h"

#include <gtest/gtest.h>

namespace
{
/** Keeps the last menu and options shown. */
struct CapturingPresenter final : vantik::gui::PopupMenuPresenter
{
    // Copies the menu, reads the standard item height from the options, keeps the callback and
    // counts the call. The install member hands this object to the seam's ScopedOverride.
    void show (const juce::PopupMenu& m, const juce::PopupMenu::Options& o, std::function<void (int)> cb) override
    {
        menu = m;
        itemHeight = o.getStandardItemHeight();
        callback = std::move (cb);
        ++shown;
    }

    juce::PopupMenu menu;
    int itemHeight = -1, shown = 0;
    std::function<void (int)> callback;
    vantik::gui::Seam<vantik::gui::PopupMenuPresenter>::ScopedOverride install { *this };
};

// The iterator's second argument makes it recurse into submenus. Separators and the submenu header
// carry item id 0, so they are left out, and only real items remain, mapped to their tick state.
std::map<int, bool> ticks (const juce::PopupMenu& menu)
{
    std::map<int, bool> result;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID != 0)
            result[it.getItem().itemID] = it.getItem().isTicked;
    return result;
}
} // namespace

TEST (TransformablePopup, TicksTheTickedIdInMenuAndSubmenusAndPassesTheItemHeight)
{
    CapturingPresenter presenter;
    juce::Component owner;
    // The item height 30.7 reaches the options as 30. Id 3 is the one to tick, so item 3 in the
    // submenu ends up ticked, while items 1 and 4, added as ticked, come out unticked.
    TransformablePopup popup (30.7f, 3);
    popup.menu.addItem (1, "One", true, true);
    popup.menu.addSeparator();
    juce::PopupMenu sub;
    sub.addItem (3, "Three");
    sub.addItem (4, "Four", true, true);
    popup.menu.addSubMenu ("More", sub);

    int chosen = -1;
    popup.showPopupMenu ([&] (int id) { chosen = id; }, &owner);

    ASSERT_EQ (presenter.shown, 1);
    EXPECT_EQ (presenter.itemHeight, 30);
    EXPECT_EQ (ticks (presenter.menu), (std::map<int, bool> { { 1, false }, { 3, true }, { 4, false } }));
    // Calling the captured callback stands in for the user picking item 4. The id must reach the
    // lambda that was passed to showPopupMenu.
    presenter.callback (4);
    EXPECT_EQ (chosen, 4);
}

TEST (TransformablePopup, WithoutTickedIdOrRealItemsTheTicksStay)
{
    CapturingPresenter presenter;
    juce::Component owner;

    // A ticked id of 0 leaves the ticks as they were added, so item 1 stays ticked and item 2
    // stays unticked.
    TransformablePopup untickedId (30.0f, 0);
    untickedId.menu.addItem (1, "One", true, true);
    untickedId.menu.addItem (2, "Two");
    untickedId.showPopupMenu (nullptr, &owner);
    EXPECT_EQ (ticks (presenter.menu), (std::map<int, bool> { { 1, true }, { 2, false } }));
    ASSERT_TRUE (presenter.callback != nullptr) << "a missing callback becomes one that does nothing";
    // Calling it with 0 checks that the substituted callback can be invoked without a handler.
    presenter.callback (0);

    // A menu holding only separators reports no real items, yet it is still passed to the
    // presenter, which brings the count to two.
    TransformablePopup separatorsOnly (30.0f, 1);
    separatorsOnly.menu.addSeparator();
    EXPECT_FALSE (separatorsOnly.hasRealItems());
    separatorsOnly.showPopupMenu ([] (int) {}, &owner);
    EXPECT_EQ (presenter.shown, 2);
}
