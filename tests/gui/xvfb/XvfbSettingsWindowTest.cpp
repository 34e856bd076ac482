// The settings dialog's window on a real display: titled "Settings", not resizable, owning its
// dialogue; Escape closes (hides) it. (That the front panel's second opening replaces the first is
// checked with the whole editor, in the editor's Xvfb tests.)

#include "gui/shell/KRV_SettingsLayout.h"
#include "harness/XvfbFixture.h"

#include <gtest/gtest.h>

namespace
{
struct XvfbSettingsWindow : XvfbDesktopWithProcessor
{
    void TearDown() override
    {
        window.reset();
        XvfbDesktopWithProcessor::TearDown();
    }

    void openDialog()
    {
        window = createSettingsDialogWindow (fixture->processor->getSharedSettingsTree(), fixture->processor.get());
        window->setVisible (true);
    }

    std::unique_ptr<juce::DialogWindow> window;
};

TEST_F (XvfbSettingsWindow, OpensOneWindowThatEscapeCloses)
{
    openDialog();
    ASSERT_TRUE (krvgui::pumpUntil ([this] { return window->isShowing() && window->getPeer() != nullptr; }));
    EXPECT_EQ (window->getName(), "Settings");
    EXPECT_FALSE (window->isResizable());
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_FALSE (window->isCurrentlyModal());

    auto* dialogue = dynamic_cast<vantik::gui::PluginSettingsDialogue*> (window->getContentComponent());
    ASSERT_NE (dialogue, nullptr);
    EXPECT_EQ (dialogue->window.component.rows.size(), 8u);

    // Escape closes the window.
    window->toFront (true);
    EXPECT_TRUE (static_cast<juce::Component&> (*window).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    ASSERT_TRUE (krvgui::pumpUntil ([this] { return ! window->isVisible(); }));
}
} // namespace
