// The browser's text field (placeholder state, clear button, no context menu) and the list header
// (search field placement, header band colour).

#include "VK_Shared_Lib/patchbrowser/TextBar.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_ListHeader.h"
#include "harness/GuiHarness.h"

#include <gtest/gtest.h>

using krvgui::pumpUntil;

// The placeholder flag only changes after an asynchronous update, so every check that follows
// setText or a click pumps messages until the flag flips rather than reading it at once.
TEST (TextBar, PlaceholderFollowsTheTextAndTheClearButtonEmptiesIt)
{
    TextBar bar (true);
    bar.setSize (200, 40);
    EXPECT_TRUE (bar.showPlaceholder);
    EXPECT_TRUE (bar.clearButton.isVisible());
    // The bar is 200 by 40, so the clear button sits at x 170 (200 minus 30) and y 8, and is 20
    // wide and 24 tall.
    EXPECT_EQ (bar.clearButton.getBounds(), juce::Rectangle<int> (170, 8, 20, 24));

    bar.setText ("Pad", true);
    ASSERT_TRUE (pumpUntil ([&] { return ! bar.showPlaceholder; }));

    bar.clearButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return bar.showPlaceholder; }));
    EXPECT_TRUE (bar.getText().isEmpty());

    // Text set without notification: the owner triggers the update.
    bar.setText ("Lead", false);
    // The call passed false, so no notification was sent and the flag still shows the earlier
    // empty state. Only posting triggerAsyncUpdate and pumping brings it up to date.
    EXPECT_TRUE (bar.showPlaceholder);
    bar.triggerAsyncUpdate();
    EXPECT_TRUE (pumpUntil ([&] { return ! bar.showPlaceholder; }));
}

TEST (TextBar, HasNoContextMenuAndReturnEndsTheEdit)
{
    // Built with false, the bar never adds its clear button as a child, so the button has no
    // parent and stays hidden.
    TextBar bar (false);
    EXPECT_FALSE (bar.clearButton.isVisible());
    EXPECT_EQ (bar.clearButton.getParentComponent(), nullptr);

    juce::PopupMenu menu;
    bar.addPopupMenuItems (menu, nullptr);
    EXPECT_EQ (menu.getNumItems(), 0);

    // The bar is multi-line, yet Return does not insert a newline. Both Return and Escape go to
    // handlers that are already set.
    EXPECT_TRUE (bar.isMultiLine());
    EXPECT_FALSE (bar.getReturnKeyStartsNewLine());
    EXPECT_TRUE (bar.onReturnKey != nullptr);
    EXPECT_TRUE (bar.onEscapeKey != nullptr);
}

TEST (VKJuce_UPB_ListHeader, SearchFieldTakesTheMiddleHalfOnlyWhenShown)
{
    struct Case { bool search; juce::Rectangle<int> expected; };
    // When hidden, the search field keeps empty bounds. When shown in a 300 by 50 header, it
    // starts at x 75 (300 divided by 4) and is 150 wide, at y 10 and 30 tall.
    for (auto c : { Case { false, {} }, Case { true, { 75, 10, 150, 30 } } })
    {
        VKJuce_UPB_ListHeader header ("Patch");
        header.showSearchBar = c.search;
        header.setSize (300, 50);
        EXPECT_EQ (header.searchBar.getBounds(), c.expected) << c.search;
        EXPECT_TRUE (header.searchBar.isVisible());
        EXPECT_EQ (header.searchBar.placeholderText, " Search...");
        EXPECT_TRUE (header.isOpaque());
    }
}

TEST (VKJuce_UPB_ListHeader, BandIsTheBackgroundDarkenedByAFifth)
{
    VKJuce_UPB_ListHeader header ("Category");
    header.setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xff506478));
    header.setSize (120, 40);
    const auto image = krvgui::render (header);
    // 0x50, 0x64, 0x78 times 0.8, truncated: 0x40, 0x50, 0x60. A corner never holds text.
    EXPECT_TRUE (krvgui::isUniform (image, { 0, 0, 3, 3 }, juce::Colour (0xff405060), 0));
}
