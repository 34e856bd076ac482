// In-editor alerts: the pressed button's index, text entry, progress bar, layout by button count
// and font scale, the parent's visibility, nesting, and drawing by the right look-and-feel.
// Offscreen tier; modality with real focus is in the Xvfb tier (XvfbAlertTest).

#include "VK_Shared_Lib/gui/seams/VK_BuiltInFiles.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_AlertManager.h"
#include "harness/GuiHarness.h"

#include <gtest/gtest.h>

namespace
{
/** The owner of a manager, as the editor root and the browser are: its resized gives every alert
    the whole area. Drawn by the browser look-and-feel unless told otherwise. */
struct AlertHost : juce::Component
{
    // The default 400 by 300 area gives a centred box of 200 by 150 at (100, 75) at font scale 1,
    // which the drawing test samples; `browserLook` false leaves the host on the default
    // look-and-feel.
    explicit AlertHost (bool browserLook = true)
    {
        if (browserLook)
            setLookAndFeel (&lnf);
        setSize (400, 300);
    }
    // Detaches the look-and-feel before the `lnf` member is destroyed, so the component keeps no
    // pointer to it.
    ~AlertHost() override { setLookAndFeel (nullptr); }

    // Stretches every alert the manager lists over the whole host, the same way an editor root
    // would. `layouts` counts each call.
    void resized() override
    {
        ++layouts;
        for (auto& a : manager.alerts)
            a->setBounds (getLocalBounds());
    }

    // `manager.alerts` keeps alerts oldest first, so the back element is the one most recently
    // raised; returns null when none is open.
    VKJuce_UPB_Alert* newest() { return manager.alerts.empty() ? nullptr : manager.alerts.back().get(); }
    // True only once the alert is both visible and the current modal component, a state the
    // manager reaches a loop turn after creation, not at once.
    bool newestShown() { return newest() != nullptr && newest()->isVisible() && newest()->isCurrentlyModal(); }
    // Counts only children that are alerts, so any other child of the host does not change the
    // result.
    int numAlertChildren()
    {
        int n = 0;
        for (auto* c : getChildren())
            n += dynamic_cast<VKJuce_UPB_Alert*> (c) != nullptr ? 1 : 0;
        return n;
    }

    // Declared before `manager`, so the look-and-feel exists while the manager is built and
    // outlives it on destruction, because members are destroyed in reverse order.
    VKJuce_UPB_LookAndFeel lnf;
    VKJuce_UPB_AlertManager manager { this };
    int layouts = 0;
};

// Sets the shared static font multiplier for one scope and puts it back to 1.0 on exit, even when
// an ASSERT returns early, so no scale leaks into later tests.
struct FontScale
{
    explicit FontScale (float m) { UPB_StyleSheet::fontSizeMultiplier = m; }
    ~FontScale() { UPB_StyleSheet::fontSizeMultiplier = 1.0f; }
};

// While an instance lives, its `install` member routes every built-in data lookup here, and each
// lookup returns no data with size 0.
struct NoFiles final : vantik::gui::BuiltInFiles
{
    const void* getData (const juce::String&, int& size) override { size = 0; return nullptr; }
    vantik::gui::Seam<vantik::gui::BuiltInFiles>::ScopedOverride install { *this };
};

// Index 0 and 1 give the first two buttons; any other index, not only 2, gives `button3`.
juce::TextButton& buttonOf (VKJuce_UPB_Alert& a, int index)
{
    return index == 0 ? a.button1 : index == 1 ? a.button2 : a.button3;
}
} // namespace

// Only the exact lower-case names "b1" to "b3" map to 0 to 2; the match is case-sensitive ("B1"),
// and an empty or unknown name gives -1.
TEST (VKJuce_UPB_Alert, ButtonNamesGiveTheirIndexAndAnyOtherNameMinusOne)
{
    struct Case { const char* name; int index; };
    for (auto c : { Case { "b1", 0 }, Case { "b2", 1 }, Case { "b3", 2 }, Case { "b4", -1 }, Case { "", -1 }, Case { "B1", -1 } })
        EXPECT_EQ (VKJuce_UPB_Alert::indexForButtonName (c.name), c.index) << c.name;
}

TEST (VKJuce_UPB_AlertManager, AnAlertShowsModallyOverItsParentAndReportsThePressedButton)
{
    // Each index gets a fresh host and manager, so every run starts with no alert open and no
    // modal component.
    for (int pressed : { 0, 1, 2 })
    {
        AlertHost host;
        host.setVisible (true);
        std::vector<int> reported;
        host.manager.createAndShowAlert ([&] (int i) { reported.push_back (i); }, "DELETE", "Delete it?", "Yes", "No",
                                         "Cancel", false, false);

        auto* alert = host.newest();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getParentComponent(), &host);
        // Right after creation the alert is already a child of the host and sized by the host's
        // resized, but it is shown and made modal only on a later message-loop turn.
        EXPECT_FALSE (alert->isVisible()) << "shown on the next loop turn";
        EXPECT_EQ (alert->getBounds(), host.getLocalBounds()) << "the owner's resized ran";
        ASSERT_TRUE (krvgui::pumpUntil ([&] { return host.newestShown(); }));
        // The buttons are named "b1" to "b3" by position, the same names that `indexForButtonName`
        // turns back into 0 to 2.
        EXPECT_EQ (buttonOf (*alert, pressed).getName(), juce::String ("b") + juce::String (pressed + 1));

        // The callback runs asynchronously, hence the pump; afterwards the manager has dropped the
        // alert, removed it from the host and released modality, and the already-visible host
        // stays shown.
        buttonOf (*alert, pressed).triggerClick();
        ASSERT_TRUE (krvgui::pumpUntil ([&] { return ! reported.empty(); }));
        EXPECT_EQ (reported, std::vector<int> { pressed });
        EXPECT_TRUE (host.manager.alerts.empty());
        EXPECT_EQ (host.numAlertChildren(), 0);
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
        EXPECT_TRUE (host.isVisible());
    }
}

TEST (VKJuce_UPB_AlertManager, EmptyButtonTextsLeaveButtonsOutAndAnEmptyCallbackIsSkipped)
{
    AlertHost host;
    // An empty callback is passed, so the click below still closes the alert but reports to no
    // one.
    host.manager.createAndShowAlert ({}, "NOTE", "Nothing to choose", "OK", {}, {}, false, false);
    auto* alert = host.newest();
    EXPECT_TRUE (alert->button1.isVisible());
    EXPECT_EQ (alert->button1.getParentComponent(), alert);
    // A button whose text is empty is neither shown nor added to the alert as a child.
    for (auto* b : { &alert->button2, &alert->button3 })
    {
        EXPECT_FALSE (b->isVisible());
        EXPECT_EQ (b->getParentComponent(), nullptr);
    }
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return host.newestShown(); }));
    alert->button1.triggerClick();
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return host.manager.alerts.empty(); }));

    // Without any button an alert closes only from code.
    host.manager.createAndShowAlert ({}, "WORKING", {}, {}, {}, {}, true, false);
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return host.newestShown(); }));
    // No button text was given and no progress bar has been attached, so the alert has no children
    // at all.
    EXPECT_EQ (host.newest()->getNumChildComponents(), 0);
    // `closeAlert` removes the alert at once; the check below needs no pump, unlike a button
    // click.
    host.newest()->closeAlert();
    EXPECT_TRUE (host.manager.alerts.empty());
}

TEST (VKJuce_UPB_AlertManager, ATextEntryDeliversItsTextBeforeTheButtonIndex)
{
    for (int pressed : { 0, 1 })
    {
        AlertHost host;
        std::vector<juce::String> events;
        host.manager.createAndShowAlert ([&] (int i) { events.push_back ("index " + juce::String (i)); }, "RENAME",
                                         "New name:", "OK", "Cancel", {}, false, true);
        auto* alert = host.newest();
        // The test builds the text editor itself and attaches it as the alert's `textEntry`, then
        // calls resized so the editor gets laid out before the alert is shown.
        alert->showTextEntry = true;
        alert->textEntry = std::make_unique<juce::TextEditor>();
        alert->textEntry->setVisible (true);
        alert->addChildComponent (*alert->textEntry);
        alert->textEntry->setText ("Old");
        alert->resized();
        // Set after creation; on a press the alert hands the entry's current text to this callback
        // before the index callback runs.
        alert->textCallback = [&] (juce::String text) { events.push_back ("text " + text); };

        ASSERT_TRUE (krvgui::pumpUntil ([&] { return host.newestShown(); }));
        alert->textEntry->setText ("Pads & Strings");
        buttonOf (*alert, pressed).triggerClick();
        ASSERT_TRUE (krvgui::pumpUntil ([&] { return events.size() == 2; }));
        // The text arrives first for both OK (0) and Cancel (1), so Cancel still delivers whatever
        // was typed.
        EXPECT_EQ (events, (std::vector<juce::String> { "text Pads & Strings", "index " + juce::String (pressed) }));
    }
}

TEST (VKJuce_UPB_AlertManager, LayoutPlacesTheBoxEntryProgressBarAndButtons)
{
    AlertHost host;
    host.setSize (800, 600);

    // Three buttons: 12.5 % of the box wide at 0.2375, 0.4375, 0.6375 of its width.
    host.manager.createAndShowAlert ({}, "T", "M", "A", "B", "C", false, false);
    auto* three = host.newest();
    // At 800 by 600 the box is half the area and centred: 400 by 300 at (200, 150).
    EXPECT_EQ (three->alertBounds, juce::Rectangle<int> (200, 150, 400, 300));
    // Worked: width 0.125 × 400 = 50; x 200 + 0.2375 × 400 = 295, then 375 and 455; y 150 + (int)
    // (0.7875 × 300 = 236.25) = 386.
    EXPECT_EQ (three->button1.getBounds(), juce::Rectangle<int> (295, 386, 50, 37));
    EXPECT_EQ (three->button2.getBounds(), juce::Rectangle<int> (375, 386, 50, 37));
    EXPECT_EQ (three->button3.getBounds(), juce::Rectangle<int> (455, 386, 50, 37));
    three->closeAlert();

    host.manager.createAndShowAlert ({}, "T", "M", "OK", {}, {}, false, false);
    // A single button takes the middle slot, x 200 + 0.4375 × 400 = 375.
    EXPECT_EQ (host.newest()->button1.getBounds(), juce::Rectangle<int> (375, 386, 50, 37));
    host.newest()->closeAlert();

    // Two buttons: each as wide as its own text needs at the button height.
    host.manager.createAndShowAlert ({}, "T", "M", "Overwrite Everything", "No", {}, false, false);
    auto* two = host.newest();
    for (auto* b : { &two->button1, &two->button2 })
    {
        // Each width is the button font's string width at height 37 plus 37, so "Overwrite
        // Everything" comes out wider than "No".
        const auto font = host.lnf.getTextButtonFont (*b, 37);
        EXPECT_EQ (b->getWidth(), font.getStringWidth (b->getButtonText()) + 37) << b->getButtonText();
        EXPECT_EQ (b->getHeight(), 37);
    }
    // The two starts are fixed at 80 apart whatever the widths are.
    EXPECT_EQ (two->button1.getPosition(), juce::Point<int> (335, 386));
    EXPECT_EQ (two->button2.getPosition(), juce::Point<int> (415, 386));
    EXPECT_GT (two->button1.getWidth(), two->button2.getWidth());

    // A text entry sits above the buttons (0.525 x 400 is just under 210 in single precision).
    two->showTextEntry = true;
    two->textEntry = std::make_unique<juce::TextEditor>();
    two->addAndMakeVisible (*two->textEntry);
    two->resized();
    // The entry starts at the first slot of the three-button row (x 295) and is 37 high, on a row
    // above the buttons.
    EXPECT_EQ (two->textEntry->getBounds(), juce::Rectangle<int> (295, 326, 209, 37));
    two->closeAlert();

    // A progress alert lays out only its bar.
    host.manager.createAndShowAlert ({}, "WORKING", {}, {}, {}, {}, true, false);
    auto* progress = host.newest();
    double value = 0.25;
    progress->progressBar = std::make_unique<juce::ProgressBar> (value);
    progress->progressBar->setVisible (true);
    progress->addChildComponent (*progress->progressBar);
    progress->resized();
    // The bar has the same x, width and height as the text entry but sits higher, at y 281.
    EXPECT_EQ (progress->progressBar->getBounds(), juce::Rectangle<int> (295, 281, 209, 37));
    progress->closeAlert();
}

TEST (VKJuce_UPB_AlertManager, TheBoxFollowsTheBrowserFontScale)
{
    struct Case { float scale; juce::Rectangle<int> box; };
    for (auto c : { Case { 1.0f, { 100, 75, 200, 150 } }, Case { 1.5f, { 50, 38, 300, 225 } }, Case { 1.1f, { 90, 68, 220, 165 } } })
    {
        // Constructed before the host, so the multiplier is already set when the alert is laid
        // out, and it is reset only after the host is destroyed.
        FontScale scale (c.scale);
        AlertHost host;
        host.manager.createAndShowAlert ({}, "T", "M", "OK", {}, {}, false, false);
        // Worked: at 1.5 the box is 300 by 225 and y is (300 − 225) / 2 = 37.5, laid out as 38; at
        // 1.1 it is 220 by 165 and y 67.5 becomes 68.
        EXPECT_EQ (host.newest()->alertBounds, c.box) << c.scale;
        // The box drawn is the box laid out, give or take the halving's rounding.
        const auto drawn = VKJuce_UPB_LookAndFeel::alertBoxFor (host.getLocalBounds());
        EXPECT_EQ (drawn.getWidth(), c.box.getWidth());
        EXPECT_EQ (drawn.getHeight(), c.box.getHeight());
        EXPECT_LE (std::abs (drawn.getY() - c.box.getY()), 1);
        EXPECT_LE (std::abs (drawn.getX() - c.box.getX()), 1);
        // The button row sits at 0.7875 of the box height; at scale 1 that is 75 + (int) 118.125 =
        // 193.
        EXPECT_EQ (host.newest()->button1.getY(), c.box.getY() + (int) (0.7875f * (float) c.box.getHeight()));
    }
}

TEST (VKJuce_UPB_AlertManager, ClosingPutsTheParentsVisibilityBack)
{
    for (bool visibleBefore : { false, true })
    {
        AlertHost host;
        host.setVisible (visibleBefore);
        host.manager.createAndShowAlert ({}, "T", "M", "OK", {}, {}, false, false);
        // Raising an alert makes a hidden parent visible so the alert can be seen; the visibility
        // from before is kept for the close.
        EXPECT_TRUE (host.isVisible()) << "raising an alert shows its parent";
        ASSERT_TRUE (krvgui::pumpUntil ([&] { return host.newestShown(); }));
        host.newest()->button1.triggerClick();
        ASSERT_TRUE (krvgui::pumpUntil ([&] { return host.manager.alerts.empty(); }));
        // With `false`, the host is hidden again once the only alert closes; with `true`, it stays
        // shown.
        EXPECT_EQ (host.isVisible(), visibleBefore);
    }
}

TEST (VKJuce_UPB_AlertManager, AnAlertRaisedFromAButtonOutlivesItAndThePausedParentStaysShown)
{
    // The browser is hidden, a question comes, its answer raises a second alert: closing the first
    // must not hide the browser under the second, which would stay modal and invisible.
    AlertHost host;
    host.setVisible (false);
    std::vector<juce::String> events;
    host.manager.createAndShowAlert (
        [&] (int i) {
            events.push_back ("first " + juce::String (i));
            host.manager.createAndShowAlert ([&] (int j) { events.push_back ("second " + juce::String (j)); }, "DONE",
                                             "Finished.", "OK", {}, {}, false, false);
            // The first alert is still listed while its own callback runs, so the count here is 2;
            // it is removed only after the callback returns.
            events.push_back ("listed " + juce::String ((int) host.manager.alerts.size()));
        },
        "ASK", "Go on?", "Yes", "No", {}, false, false);
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return host.newestShown(); }));
    host.newest()->button1.triggerClick();

    ASSERT_TRUE (krvgui::pumpUntil ([&] { return events.size() == 2; }));
    // Once the first alert has gone, only the second remains, and it must reach the shown and
    // modal state.
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return host.manager.alerts.size() == 1 && host.newestShown(); }));
    EXPECT_EQ (events, (std::vector<juce::String> { "first 0", "listed 2" }));
    EXPECT_EQ (host.newest()->titleText, "DONE");
    // The first close does not restore the hidden state while another alert is open.
    EXPECT_TRUE (host.isVisible());
    EXPECT_TRUE (host.newest()->isVisible());
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), host.newest());

    host.newest()->button1.triggerClick();
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return host.manager.alerts.empty(); }));
    EXPECT_EQ (events.back(), "second 0");
    // The visibility restored is the one from before the first alert, not the visible state the
    // nested alert saw when it was raised.
    EXPECT_FALSE (host.isVisible()) << "the last alert to close hides the parent that was hidden before the first";
}

TEST (VKJuce_UPB_AlertManager, NestedAlertsCloseNewestFirstAndModalityReturnsToTheOlder)
{
    AlertHost host;
    host.setVisible (false);
    std::vector<juce::String> closed;
    host.manager.createAndShowAlert ([&] (int) { closed.push_back ("outer"); }, "OUTER", "M", "OK", {}, {}, false, false);
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return host.newestShown(); }));
    auto* outer = host.newest();
    host.manager.createAndShowAlert ([&] (int) { closed.push_back ("inner"); }, "INNER", "M", "OK", {}, {}, false, false);
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return host.newestShown(); }));
    auto* inner = host.newest();
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), inner);
    // The newest alert is the last child, so it is painted and hit-tested in front of the older
    // one.
    EXPECT_EQ (host.getIndexOfChildComponent (inner), host.getNumChildComponents() - 1) << "the newest is in front";

    inner->button1.triggerClick();
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return host.manager.alerts.size() == 1; }));
    EXPECT_EQ (host.newest(), outer);
    // Closing the inner alert gives modality back to the outer one, which is still listed.
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), outer);
    EXPECT_TRUE (host.isVisible()) << "the outer alert is still open";

    outer->button1.triggerClick();
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return host.manager.alerts.empty(); }));
    // The callbacks run in closing order, newest first.
    EXPECT_EQ (closed, (std::vector<juce::String> { "inner", "outer" }));
    EXPECT_FALSE (host.isVisible());
}

TEST (VKJuce_UPB_AlertManager, OpenAlertsGoWithTheirManager)
{
    juce::Component parent;
    {
        // The parent outlives the manager in this scope, so the checks after the block see what
        // the manager's destruction leaves behind.
        VKJuce_UPB_AlertManager manager (&parent);
        manager.createAndShowAlert ({}, "A", "M", "OK", {}, {}, false, false);
        manager.createAndShowAlert ({}, "B", "M", "OK", {}, {}, false, false);
        EXPECT_EQ (parent.getNumChildComponents(), 2);
        // Pumping lets both alerts reach their shown and modal state before the manager goes.
        krvgui::pump (10);
    }
    // Destroying the manager removes its alerts from the parent and leaves no modal component.
    EXPECT_EQ (parent.getNumChildComponents(), 0);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    krvgui::pump (10); // no update of a destroyed alert runs
}

TEST (VKJuce_UPB_AlertManager, TheAlertIsDrawnByTheBrowserLookAndFeelOnly)
{
    // While this lives, every built-in data lookup made by the look-and-feel finds nothing.
    NoFiles noLogo;
    const juce::Colour dark (0xff2b2b2b);

    // Inherited from the parent.
    {
        AlertHost host;
        // With no button texts, the render holds only the box and the parent area around it.
        host.manager.createAndShowAlert ({}, "T", "M", {}, {}, {}, false, false);
        ASSERT_TRUE (krvgui::pumpUntil ([&] { return host.newestShown(); }));
        const auto image = krvgui::render (*host.newest());
        // (105, 220) lies inside the 200 by 150 box at (100, 75) on the 400 by 300 host.
        EXPECT_EQ (image.getPixelAt (105, 220), dark);
        // (50, 50) lies left of and above the box, so nothing is painted there.
        EXPECT_EQ (image.getPixelAt (50, 50).getAlpha(), 0) << "the parent shows around the box";
        host.newest()->closeAlert();
    }
    // Given to the overload, over a parent drawn by another look-and-feel.
    {
        AlertHost host (false);
        VKJuce_UPB_LookAndFeel own;
        // This overload takes a look-and-feel pointer after the message, which becomes the alert's
        // own look-and-feel over a host drawn by the default one.
        host.manager.createAndShowAlert ({}, "T", "M", &own, {}, {}, {}, false, false);
        EXPECT_EQ (&host.newest()->getLookAndFeel(), &own);
        EXPECT_EQ (krvgui::render (*host.newest()).getPixelAt (105, 220), dark);
        host.newest()->closeAlert();
    }
    // Any other look-and-feel: nothing is drawn, nothing fails.
    {
        AlertHost host (false);
        host.manager.createAndShowAlert ({}, "T", "M", {}, {}, {}, false, false);
        const auto image = krvgui::render (*host.newest());
        // Over a host that lacks the browser look-and-feel, the render has no pixel with non-zero
        // alpha.
        EXPECT_EQ (krvgui::countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() != 0; }), 0);
        host.newest()->closeAlert();
    }
}
