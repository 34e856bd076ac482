// The reverb panel on the real processor: bindings, presets (click, menu, restore, undo), the padlock
// with the preset display above its cover, and which knobs select in the XMod editor.

#include "PanelWalker.h"
#include "StripFixture.h"
#include "support/TestSupport.h"

#include "gui/panels/KRV_Reverb_Panel.h"

namespace
{
// The padlock and the preset are not host parameters; the tests below read them from the processor
// tree.
const krvgui::PanelRegistration reverb { { "Reverb", [] (krvgui::PanelContext& c) -> std::unique_ptr<juce::Component>
                                           { return std::make_unique<KRV_Reverb_Panel> (c.state, c.xmod, c.editor, c.processorData); },
                                           { "ReverbSize", "ReverbDecay", "ReverbDamping", "ReverbMix", "ReverbPredelay",
                                             "ReverbModFreq", "ReverbModDepth", "ReverbState" } } };

struct ReverbPanel : krvgui::StripFixture
{
    // Places the panel at its native rectangle in the strip; the destructor detaches it from the
    // editor before the panel member is destroyed.
    ReverbPanel() { place (panel, { 1667, 105, 609, 357 }); }
    ~ReverbPanel() override { editor.removeChildComponent (&panel); }

    // Stored presets are 0-based, while the display shows them 1-based, so stored 2 shows as 3.
    int storedPreset() { return (int) processorTree()["ReverbPreset"]; }
    juce::Point<float> preset() { return centreOf (panel.presetDisplay); }

    // Declared before the panel, since members are built in declaration order and the panel's
    // constructor takes the XMod editor.
    std::unique_ptr<KRV_XMod_Panel> xmod = makeXModPanel();
    KRV_Reverb_Panel panel { state(), *xmod, editor, processorTree() };
};

// The seven knobs a preset sets; the ReverbState switch is left out.
const char* const reverbIDs[] = { "ReverbSize", "ReverbDecay", "ReverbDamping", "ReverbMix", "ReverbPredelay", "ReverbModFreq", "ReverbModDepth" };

TEST_F (ReverbPanel, PlainClicksCycleThePresetsAndEachStoresItAndSetsTheReverbsValues)
{
    EXPECT_EQ (panel.presetDisplay.getValue(), 1.0);

    std::map<int, std::vector<float>> valuesOf;
    // The display starts at 1, meaning preset 0, so each click advances by one and wraps after the
    // fifth preset: 1, 2, 3, 4, 0, then 1 again.
    for (int expected : { 1, 2, 3, 4, 0, 1 })
    {
        // Move the reverb away first, so every preset has something to set.
        for (auto* id : reverbIDs)
            param (id).setValueNotifyingHost (0.5f);

        mouse.click (preset());
        EXPECT_EQ (storedPreset(), expected);
        EXPECT_EQ (panel.presetDisplay.getValue(), expected + 1.0);

        std::vector<float> values;
        for (auto* id : reverbIDs)
            values.push_back (norm (id));
        // Only preset 1 comes round twice, so this comparison runs once, on the last click.
        if (valuesOf.count (expected) != 0)
        {
            EXPECT_EQ (values, valuesOf[expected]) << "a preset always sets the same values";
        }
        valuesOf[expected] = values;
    }

    // The presets differ from each other.
    EXPECT_NE (valuesOf[0], valuesOf[4]);
    EXPECT_NE (valuesOf[1], valuesOf[2]);
}

TEST_F (ReverbPanel, TheMenuListsThePresetsAndARightClickDoesNotStep)
{
    // A right click opens the menu and leaves the stored preset at 0.
    mouse.click (preset(), juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ (menus.getNumShown(), 1);
    EXPECT_EQ (menus.itemTexts(), juce::StringArray ({ "1 (Slapback)", "2 (Small)", "3 (Medium)", "4 (Large)", "5 (Huge)" }));
    EXPECT_EQ (storedPreset(), 0);

    // The third item is preset index 2, shown as 3.
    ASSERT_TRUE (menus.choose ("3 (Medium)"));
    EXPECT_EQ (storedPreset(), 2);
    EXPECT_EQ (panel.presetDisplay.getValue(), 3.0);
}

TEST_F (ReverbPanel, ARestoredPresetMovesTheDisplayWithoutStoringItAgain)
{
    undo().clearUndoHistory();

    // Written with no undo manager, the way a restore would write it; the display must follow
    // without the panel writing anything back.
    processorTree().setProperty ("ReverbPreset", 2, nullptr);
    EXPECT_EQ (panel.presetDisplay.getValue(), 3.0);
    EXPECT_FALSE (undo().canUndo()) << "nothing written back";

    // A whole plug-in state restored: the processor tree is replaced, the display follows.
    processorTree().setProperty ("ReverbPreset", 4, nullptr);
    // Preset 4 and an open padlock are saved; then the tree is moved to preset 0 with the padlock
    // closed, so the restore must bring back display 5 and uncover the knobs.
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    processorTree().setProperty ("ReverbPreset", 0, nullptr);
    EXPECT_EQ (panel.presetDisplay.getValue(), 1.0);

    processorTree().setProperty ("ReverbLock", true, nullptr);
    processor->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return panel.presetDisplay.getValue() == 5.0; }));
    EXPECT_FALSE (panel.lockOverlay.isVisible()) << "the restored state's padlock is open";
    EXPECT_FALSE (panel.lockSwitch.button.getToggleState());
}

TEST_F (ReverbPanel, APresetIsOneUndoStepOfItsOwn)
{
    // An edit just before, its undo transaction still open.
    undo().beginNewTransaction();
    // The transaction is left open, so the preset click must start its own, or one undo would take
    // back both edits.
    state().state.setProperty ("unrelatedEdit", 1, &undo());

    mouse.click (preset());
    ASSERT_EQ (storedPreset(), 1);

    undo().undo();
    EXPECT_EQ (storedPreset(), 0);
    EXPECT_EQ (panel.presetDisplay.getValue(), 1.0);
    EXPECT_EQ ((int) state().state["unrelatedEdit"], 1) << "the earlier edit is not taken back with the preset";
}

TEST_F (ReverbPanel, UndoingAPresetGivesBackTheKnobsAsTheyWereAndRedoThePreset)
{
    // A knob turned by hand, then a preset: undo gives back the turned knob, not the older preset.
    const auto stored = [this] (const char* id) { return (float) state().state.getChildWithProperty ("id", id)["value"]; };
    mouse.click (preset()); // preset 1, so that the one before the next is a real preset
    ASSERT_EQ (storedPreset(), 1);
    // A fresh transaction keeps the hand-turned knob apart from the preset 1 step.
    undo().beginNewTransaction();
    param ("ReverbSize").setValueNotifyingHost (0.123f);
    const auto turned = real ("ReverbSize");
    // Waiting until the tree holds the turned value makes it part of the tree before the next
    // preset is recorded.
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return stored ("ReverbSize") == turned; }));

    mouse.click (preset());
    ASSERT_EQ (storedPreset(), 2);
    const auto presetSize = real ("ReverbSize");
    ASSERT_NE (presetSize, turned);
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return stored ("ReverbSize") == presetSize; }));

    undo().undo();
    EXPECT_EQ (storedPreset(), 1);
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return real ("ReverbSize") == turned; })) << real ("ReverbSize");
    // Draining every pending message, then checking again, shows that no delayed update puts back
    // preset 1's size.
    ASSERT_TRUE (krvtest::drainMessages());
    EXPECT_EQ (real ("ReverbSize"), turned) << "nothing puts the older preset back afterwards";
    // Stored preset 1 shows as 2.
    EXPECT_EQ (panel.presetDisplay.getValue(), 2.0);

    undo().redo();
    EXPECT_EQ (storedPreset(), 2);
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return real ("ReverbSize") == presetSize; }));
}

TEST_F (ReverbPanel, ThePadlockCoversTheKnobsButNotThePresetDisplay)
{
    mouse.click (centreOf (panel.lockSwitch.button));
    ASSERT_TRUE ((bool) processorTree()["ReverbLock"]);
    EXPECT_TRUE (panel.lockOverlay.isVisible());

    // Once the padlock is closed, the cover catches clicks on the knobs and the switch, but the
    // preset display sits above it and still steps the preset to 1.
    EXPECT_EQ (mouse.click (centreOf (panel.reverbSize.slider)), &panel.lockOverlay);
    EXPECT_EQ (mouse.click (centreOf (panel.reverbState.button)), &panel.lockOverlay);
    EXPECT_EQ (mouse.click (preset()), &panel.presetDisplay);
    EXPECT_EQ (storedPreset(), 1);

    // Preset and padlock are separate steps, so two undos are needed to open the padlock again.
    undo().undo(); // the preset
    undo().undo(); // the padlock
    EXPECT_FALSE ((bool) processorTree()["ReverbLock"]);
    EXPECT_FALSE (panel.lockOverlay.isVisible());
}

TEST_F (ReverbPanel, SizeAndPreDelayAreTheKnobsThatDoNotSelectInTheXModEditor)
{
    struct Case { VK_ModdedComponentWrapper& knob; const char* id; bool selects; };
    const Case cases[] = { { panel.reverbDecay, "ReverbDecay", true },       { panel.reverbDamping, "ReverbDamping", true },
                           { panel.reverbMix, "ReverbMix", true },           { panel.reverbModFreq, "ReverbModFreq", true },
                           { panel.reverbModDepth, "ReverbModDepth", true }, { panel.reverbSize, "ReverbSize", false },
                           { panel.reverbPreDelay, "ReverbPredelay", false } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.knob.slider.getName(), c.id);
        // A click elsewhere first gives a fresh starting point, so a knob that does not select
        // must leave exactly the selection read just before.
        mouse.click (centreOf (panel.reverbState.button)); // somewhere neutral
        const auto before = selectedXModParameter();
        mouse.click (centreOf (c.knob.slider));
        EXPECT_EQ (selectedXModParameter(), c.selects ? juce::String (c.id) : before) << c.id;
    }
}
} // namespace
