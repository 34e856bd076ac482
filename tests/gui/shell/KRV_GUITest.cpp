// The editor root on the real processor: the two views (children, sizes, aspect ratio), the settings
// it follows, the alert area and the view buttons.

#include "harness/EditorFixture.h"

#include "VK_Shared_Lib/gui/VK_Slider.h"

using namespace krvgui;
namespace StateNodes = Constants::StateNodes;

namespace
{
// Adds to EditorFixture a recursive search for child components of a given type and a reader for
// the ExtendMode setting.
struct EditorRoot : EditorFixture
{
    // Walks depth first from parent and collects every descendant that is a T, in the order it
    // finds them. Parent itself is never tested, and the result is empty when nothing matches.
    template <typename T>
    std::vector<T*> allBelow (juce::Component& parent)
    {
        std::vector<T*> found;
        // A std::function is used rather than a plain lambda so that the walk can call itself for
        // each child.
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* t = dynamic_cast<T*> (child))
                    found.push_back (t);
                walk (*child);
            }
        };
        walk (parent);
        return found;
    }

    bool extended() { return (bool) settings()[StateNodes::ExtendMode]; }
};
} // namespace

TEST_F (EditorRoot, EachViewShowsItsChildrenAtTheirPlacesAndSizesTheEditor)
{
    struct View
    {
        bool extended;
        juce::Rectangle<int> frontPanel;
        int editorHeight; // at width 1335
        double ratio;
    };
    // Heights at width 1335 are half the root's view height: 1809 / 2 = 904.5 rounds to 905, and
    // 1448 / 2 = 724. The ratio is the root's width over the height the view shows, so the
    // extended view includes the 361 rows above the front panel.
    const View views[] = { { true, { 0, 361, 2670, 1448 }, 905, 2670.0 / 1809.0 },
                           { false, { 0, 0, 2670, 1448 }, 724, 2670.0 / 1448.0 } };

    // The editor opens in each view in turn, so that both starting states are switched from.
    for (bool opensExtended : { true, false })
    {
        setSetting (StateNodes::ExtendMode, opensExtended);
        auto& e = openEditor();
        // 1335 is half the native width of 2670, with the height that matches the view it opens
        // in.
        e.setSize (1335, opensExtended ? 905 : 724);

        // Twice round: every switch puts every child back where that view had it.
        for (int round = 0; round < 2; ++round)
            for (const auto& v : views)
            {
                SCOPED_TRACE (juce::String (opensExtended ? "opened extended, " : "opened normal, ") + (v.extended ? "extended" : "normal"));
                setSetting (StateNodes::ExtendMode, v.extended);

                // The root always keeps its full native size in both views. Only the front panel's
                // place, what is shown and the editor's scale change.
                EXPECT_EQ (root().getBounds(), juce::Rectangle<int> (0, 0, 2670, 1809));
                EXPECT_EQ (frontPanel().getBounds(), v.frontPanel);
                EXPECT_EQ (root().getExtendedStrip().isVisible(), v.extended);
                EXPECT_EQ (root().getBackground().isVisible(), v.extended);
                EXPECT_EQ (root().getExtendedViewButton().isVisible(), ! v.extended);
                EXPECT_EQ (frontPanel().isDrawingBackground(), ! v.extended);
                EXPECT_EQ (e.getWidth(), 1335);
                // The tolerance of 1 covers the half pixel in 904.5.
                EXPECT_NEAR (e.getHeight(), v.editorHeight, 1); // the framework fits the height to the ratio
                EXPECT_NEAR (e.getConstrainer()->getFixedAspectRatio(), v.ratio, 1e-9);

                // The panels keep their native places relative to the front panel.
                EXPECT_EQ (inRoot (frontPanel().mixerPanel).getY() - frontPanel().getY(), 473 - 361);

                // ASSERT stops this test at the first slider whose modulation section does not
                // match the view.
                for (auto* s : allBelow<vantik::gui::Slider> (root()))
                    ASSERT_EQ (s->isXModSectionShown, v.extended) << s->getName();
            }
        // The editor is closed so that the next opening reads the new ExtendMode value.
        closeEditor();
    }
}

TEST_F (EditorRoot, SwitchingGrowsTheEditorByOnePixelWhereTheProductLandsAboveAnInteger)
{
    setSetting (StateNodes::ExtendMode, false);
    auto& e = openEditor();
    // In the normal view, 425 * 1448 / 2670 ≈ 230.5, so 231 keeps the normal aspect ratio.
    e.setSize (425, 231);
    setSetting (StateNodes::ExtendMode, true);
    // 2670 * (425 / 2670) in single precision lands just above 425: the ceiling gives 426, and the
    // framework's constraints then fit the height to the aspect ratio.
    EXPECT_EQ (e.getWidth(), 426);
    // 426 * 1809 / 2670 ≈ 288.6, which is fitted to 289.
    EXPECT_EQ (e.getHeight(), 289);
}

TEST_F (EditorRoot, TheViewButtonsAndEveryWriterOfTheSettingSwitchTheView)
{
    openEditor();
    ASSERT_TRUE (extended());
    // The history is cleared so that the later canUndo check sees only the two button presses.
    undo().clearUndoHistory();

    // onClick is called directly, with no mouse event.
    root().getExtendedStrip().viewToggleButton.onClick();
    EXPECT_FALSE (extended());
    EXPECT_FALSE (root().getExtendedStrip().isVisible());

    root().getExtendedViewButton().onClick();
    EXPECT_TRUE (extended());
    EXPECT_TRUE (root().getExtendedStrip().isVisible());

    // Nothing is recorded for undo.
    EXPECT_FALSE (undo().canUndo());
}

TEST_F (EditorRoot, AlertsTakeTheAreaOfTheView)
{
    openEditor();

    struct Case { bool extended; juce::Rectangle<int> area; };
    for (auto c : { Case { true, { 90, 534, 2490, 741 } }, Case { false, { 145, 267, 2380, 914 } } })
    {
        SCOPED_TRACE (c.extended ? "extended" : "normal");
        setSetting (StateNodes::ExtendMode, c.extended);
        EXPECT_EQ (root().getAlertArea(), c.area);

        root().getAlertManager().createAndShowAlert ({}, "WARNING", "message", "OK", {}, {}, false, false);
        // Layout runs again after the alert is shown, so the alert's bounds come from the current
        // view.
        root().resized();
        ASSERT_FALSE (root().getAlertManager().alerts.empty());
        EXPECT_EQ (root().getAlertManager().alerts.back()->getBounds(), c.area);
    }
}

TEST_F (EditorRoot, TheModifierSettingsReachEverySliderBelowTheRoot)
{
    // These settings are written before the editor opens, so the sliders start with them. Value 2
    // is expected to select Alt and value 1 the right button, as the checks below show.
    setSetting (StateNodes::MacroAmountModifier, 2);
    setSetting (StateNodes::SteppedVCOTuneModifier, 1);
    openEditor();

    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier), right (juce::ModifierKeys::rightButtonModifier),
        command (juce::ModifierKeys::commandModifier);

    const auto sliders = allBelow<vantik::gui::Slider> (root());
    ASSERT_FALSE (sliders.empty());
    bool stripSliderSeen = false;
    for (auto* s : sliders)
    {
        EXPECT_TRUE (s->isMacroAdjustModifierDown (alt)) << s->getName();
        EXPECT_FALSE (s->isMacroAdjustModifierDown (command)) << s->getName();
        EXPECT_TRUE (s->isDiscreteAdjustModifierDown (right)) << s->getName();
        // This checks that the walk reaches the extended strip's sliders as well as the front
        // panel's.
        stripSliderSeen = stripSliderSeen || root().getExtendedStrip().isParentOf (s);
    }
    EXPECT_TRUE (stripSliderSeen);

    // A later change reaches them too.
    setSetting (StateNodes::MacroAmountModifier, 0);
    // The same slider pointers are reused, so this shows that existing sliders follow the change.
    for (auto* s : sliders)
        EXPECT_TRUE (s->isMacroAdjustModifierDown (command)) << s->getName();
}

TEST_F (EditorRoot, EveryBoundControlFollowsTheFrontPanelsMacroState)
{
    openEditor();
    auto& tree = frontPanel().getMacroPanel().getMacroGUIState();

    int bound = 0;
    for (auto* section : allBelow<KRV_GUI_Base> (root()))
        for (auto* s : section->sliders)
        {
            EXPECT_EQ (s->macroGUIState, &tree) << s->getName();
            ++bound;
        }
    // A count above zero keeps the loop from passing with no sliders at all.
    EXPECT_GT (bound, 0);
}

TEST_F (EditorRoot, TheResourceMissingNoticeShowsOnlyWithoutTheArchive)
{
    openEditor();
    EXPECT_FALSE (root().getResourceMissingNotice().isShowing());
    closeEditor();

    // The archive is deleted and the shared images are reopened, so the next editor finds no
    // resources.
    Paths::getResourceArchiveFile().deleteFile();
    ImageHandler::reopenShared();
    openEditor();
    EXPECT_EQ (root().getResourceMissingNotice().getParentComponent(), &root());
    EXPECT_EQ (root().getResourceMissingNotice().getBounds(), juce::Rectangle<int> (0, 0, 2670, 1809));
    // The notice is the last child, which places it above every other child of the root.
    EXPECT_EQ (root().getIndexOfChildComponent (&root().getResourceMissingNotice()), root().getNumChildComponents() - 1);
}

TEST_F (EditorRoot, TheKeyboardTakesClicksThroughTheLayersAboveItInBothViews)
{
    openEditor();

    for (bool extended : { true, false })
    {
        SCOPED_TRACE (extended ? "extended" : "normal");
        setSetting (StateNodes::ExtendMode, extended);
        const auto area = extended ? KRV_GUI::Layout::keyboardExtended : KRV_GUI::Layout::keyboardNormal;
        EXPECT_EQ (root().getKeyboard().getBounds(), area);

        // Low on a white key, where the background and the front panel lie over the keyboard. (The
        // notes themselves are played in the Xvfb tier: the keyboard needs real mouse input.)
        Mouse mouse (root());
        // The point is 37 units in from the keyboard's left edge and 40 up from its bottom.
        const auto point = juce::Point<float> ((float) area.getX() + 37.0f, (float) area.getBottom() - 40.0f);
        // mouse.down returns the component that takes the press. It must be the keyboard, not a
        // layer drawn over it.
        EXPECT_EQ (mouse.down (point), &root().getKeyboard());
        mouse.up (point);
    }
}

TEST_F (EditorRoot, KeyPressesReachTheCommands)
{
    auto& e = openEditor();
    auto& keys = *e.getCommandManager().getKeyMappings();

    struct Case { juce::KeyPress key; std::function<bool()> done; };
    // The cases run in order and depend on one another. The editor opens in the extended view, so
    // the first Cmd + X switches to normal and the second switches back.
    const Case cases[] = {
        { juce::KeyPress ('2', juce::ModifierKeys::commandModifier, 0), [&] { return (int) settings()[StateNodes::EditorSkin] == 0; } },
        { juce::KeyPress ('1', juce::ModifierKeys::commandModifier, 0), [&] { return (int) settings()[StateNodes::EditorSkin] == 1; } },
        { juce::KeyPress ('x', juce::ModifierKeys::commandModifier, 0), [&] { return ! extended() && ! root().getExtendedStrip().isVisible(); } },
        { juce::KeyPress ('x', juce::ModifierKeys::commandModifier, 0), [&] { return extended() && root().getExtendedStrip().isVisible(); } },
        { juce::KeyPress ('c', juce::ModifierKeys::commandModifier, 0), [&] { return frontPanel().learnControls.learnButton.getToggleState(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription());
        EXPECT_TRUE (keys.keyPressed (c.key, &e));
        // pumpUntil waits for the message loop, because a command's effect can arrive after
        // keyPressed returns.
        EXPECT_TRUE (pumpUntil (c.done));
    }
    // The skin the key chose is on the root's background.
    EXPECT_EQ (root().getBackground().getImage(), Paths::Images.getImage ("Backgrounds/Dark/KR2_Background.png"));
}

TEST_F (EditorRoot, ThePatchBrowserFollowsItsSettingAndTheStripAndItsOwnButtonsWriteIt)
{
    for (bool storedVisible : { true, false })
    {
        SCOPED_TRACE (storedVisible ? "stored visible" : "stored hidden");
        setSetting (StateNodes::BrowserVisibility, storedVisible);
        openEditor();
        auto& browser = root().getPatchBrowser();
        EXPECT_EQ (browser.isVisible(), storedVisible);
        EXPECT_EQ (inRoot (browser).getPosition(), juce::Point<int> (95, 106));
        // The editor is dropped so that the next opening reads the newly stored visibility.
        editor.reset();
    }

    setSetting (StateNodes::BrowserVisibility, false);
    openEditor();
    auto& browser = root().getPatchBrowser();
    auto strips = allBelow<KRV_Preset_Component> (root());
    // There must be exactly one preset strip, so that strips[0] is the strip.
    ASSERT_EQ (strips.size(), 1u);

    // "BROWSE" opens it over the front panel and writes the setting.
    strips[0]->browseButton.onClick();
    EXPECT_TRUE (browser.isVisible());
    EXPECT_TRUE ((bool) settings()[StateNodes::BrowserVisibility]);

    // Its own close button hides it and writes false.
    browser.bottomBar.closeButton.onClick();
    EXPECT_FALSE (browser.isVisible());
    EXPECT_FALSE ((bool) settings()[StateNodes::BrowserVisibility]);

    // The browser's height follows the view; only its lists change.
    setSetting (StateNodes::ExtendMode, false);
    EXPECT_EQ (browser.getHeight(), KRV_GUI::Layout::browserHeightNormal);
    setSetting (StateNodes::ExtendMode, true);
    EXPECT_EQ (browser.getHeight(), KRV_GUI::Layout::browserHeightExtended);

    // The font scale setting reaches the browser's popups.
    setSetting (StateNodes::UPBFontSize, 5);
    // Setting value 5 maps to a multiplier of 1.5, and 0 maps back to 1.0.
    EXPECT_FLOAT_EQ (UPB_StyleSheet::fontSizeMultiplier, 1.5f);
    setSetting (StateNodes::UPBFontSize, 0);
    EXPECT_FLOAT_EQ (UPB_StyleSheet::fontSizeMultiplier, 1.0f);
}
