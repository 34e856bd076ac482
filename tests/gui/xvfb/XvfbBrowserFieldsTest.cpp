// The Xvfb tier of the browser's text fields: Return and Escape end an edit by giving the focus
// away, and after a new tag is added on the save page the focus is back in its add field.

#include "VK_Shared_Lib/patchbrowser/TextBar.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_Saving.h"
#include "harness/XvfbFixture.h"
#include "support/ParameterFixture.h"

#include <gtest/gtest.h>

namespace
{
struct FieldWindow : juce::Component
{
    FieldWindow()
    {
        addAndMakeVisible (bar);
        addAndMakeVisible (other);
        other.setWantsKeyboardFocus (true);
        bar.setBounds (10, 10, 200, 40);
        other.setBounds (10, 60, 100, 30);
        setSize (300, 120);
    }

    TextBar bar { true };
    juce::Component other;
};
} // namespace

TEST_F (XvfbDesktop, TextBarReturnAndEscapeGiveTheFocusAway)
{
    FieldWindow window;
    showOnDesktop (window);

    for (auto key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
    {
        window.bar.grabKeyboardFocus();
        ASSERT_TRUE (krvgui::pumpUntil ([&] { return window.bar.hasKeyboardFocus (true); })) << key;
        window.bar.keyPressed (juce::KeyPress (key));
        EXPECT_TRUE (krvgui::pumpUntil ([&] { return ! window.bar.hasKeyboardFocus (true); })) << key;
        EXPECT_TRUE (window.bar.getText().isEmpty()) << "Return starts no new line";
    }
}

TEST_F (XvfbDesktop, SavePageFocusReturnsToTheAddFieldAfterANewTag)
{
    krvtest::TreeHolder holder { krvtest::smallLayout() };
    VKJuce_UniversalPatchManager manager (holder.tree);
    auto gui = std::make_shared<juce::ValueTree> ("GUIProperties");
    juce::Array<juce::File> directories;

    juce::Component window;
    window.setSize (1200, 500);
    VKJuce_UPB_AlertManager alerts { &window };
    VKJuce_UPB_Saving page (directories, gui, manager, alerts);
    window.addAndMakeVisible (page);
    page.setBounds (window.getLocalBounds());
    showOnDesktop (window);

    page.categoryAdd.grabKeyboardFocus();
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return page.categoryAdd.hasKeyboardFocus (true); }));
    page.categoryAdd.setText ("Strings", true);
    page.categoryAdd.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    ASSERT_TRUE (krvgui::pumpUntil ([&] { return page.categoryList.listTree.getChildWithName ("Strings").isValid(); }));
    // Return gave the focus away (ending the edit); the add rule brings it back into the field.
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return page.categoryAdd.hasKeyboardFocus (true); }));
    EXPECT_TRUE (page.categoryAdd.getText().isEmpty());
    EXPECT_EQ (page.pendingMetadata["category"].toString(), "Strings");
}
