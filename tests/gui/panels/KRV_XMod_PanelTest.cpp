// The XMod editor on the real processor: selection, Copy, Paste, Clear, Clear All and the lock cover.
#include "gui/panels/KRV_XMod_Panel.h"

#include "VK_Shared_Lib/parameters/VK_StateNodes.h"
#include "VK_Shared_Lib/parameters/VK_XModParameterIDs.h"
#include "VK_Shared_Lib/parameters/VK_XModProcessorParameterGenerator.h"
#include "harness/EditorProcessorFixture.h"
#include "support/BareProcessor.h"

#include <map>
#include <thread>

namespace
{
namespace SN = Constants::StateNodes;
// These suffixes, appended to a base parameter's ID, name its sub-parameters; their index order
// decides the values that spread writes.
const auto& suffixes = vantik::XModParameterIDs::allSuffixes;

/** The plug-in editor: native size, the editor root's alert manager, alerts over the whole editor. */
struct NativeEditor : juce::AudioProcessorEditor
{
    // 2670 by 1500 is the native editor size, so editor coordinates are native layout coordinates
    // in these tests.
    explicit NativeEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (2670, 1500); }
    void paint (juce::Graphics&) override {}
    void resized() override
    {
        // Each alert is stretched over the whole editor whenever the editor is laid out.
        for (auto& alert : alerts.alerts)
            alert->setBounds (getLocalBounds());
    }

    VKJuce_UPB_AlertManager alerts { this };
};

/** Where the strip puts the XMod editor inside the native layout in these tests. */
const juce::Rectangle<int> panelArea { 30, 60, 1400, 470 };

struct XModPanelTest : krvgui::EditorProcessorFixture
{
    XModPanelTest() { open(); }

    /** Opens the XMod editor as the editor shell would, inside the plug-in editor (a second call
        closes it first, as closing and opening the plug-in's window does). */
    void open()
    {
        // The old panel is destroyed before the new one is built, so the two never exist at the
        // same time.
        panel.reset();
        // The panel gets the processor's shared XMod clipboard and the editor's alert manager.
        // Both outlive any one panel, which the reopen and closed-editor tests rely on.
        panel = std::make_unique<KRV_XMod_Panel> (state(), *editor, *processor, processor->getXModClipboard(), editor->alerts);
        editor->addAndMakeVisible (*panel);
        panel->setBounds (panelArea);
    }

    ~XModPanelTest() override
    {
        // The panel goes first: it is a child of the editor and was handed the editor's alert
        // manager.
        panel.reset();
        editor.reset();
    }

    /** The newest alert once it shows (null when none comes). */
    VKJuce_UPB_Alert* shownAlert()
    {
        auto& list = editor->alerts.alerts;
        // Pumps messages until an alert exists and is visible. If that never happens within
        // pumpUntil's limit, null is returned.
        if (! krvtest::pumpUntil ([&list] { return ! list.empty() && list.back()->isVisible(); }))
            return nullptr;
        return list.back().get();
    }

    /** Clicks the middle of a child of the panel; returns what received the press. */
    juce::Component* clickOn (juce::Component& c)
    {
        // The child's bounds are mapped into editor coordinates, so the press goes to whatever is
        // on top at that point, such as the lock cover.
        return mouse.click (editor->getLocalArea (&c, c.getLocalBounds()).getCentre().toFloat());
    }

    /** Gives the base parameter's 14 sub-parameters distinct values, different from their defaults. */
    void spread (const juce::String& base, float offset)
    {
        // Sub-parameter i gets offset + 0.04 * i, so offset 0.1 gives 0.1, 0.14 and so on up to
        // 0.62 for the fourteenth, and no two are equal.
        for (int i = 0; i < suffixes.size(); ++i)
            param (base + suffixes[i]).setValueNotifyingHost (offset + 0.04f * (float) i);
    }

    std::map<juce::String, float> values()
    {
        std::map<juce::String, float> v;
        for (auto* p : state().processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                v[ranged->getParameterID()] = ranged->getValue();
        return v;
    }

    // The map is keyed by suffix, not by full ID, so the settings of two different base parameters
    // can be compared directly, as after a paste.
    std::map<juce::String, float> subValues (const juce::String& base)
    {
        std::map<juce::String, float> v;
        for (const auto& suffix : suffixes)
            v[suffix] = norm (base + suffix);
        return v;
    }

    /** Lets the parameter state write its values into the tree, where undo is recorded, and clears the history. */
    void settle (bool clearHistory = true)
    {
        ASSERT_TRUE (krvtest::pumpUntil ([this] { return krvtest::treeHoldsEveryValue (state()); }, 10000));
        // Clearing the history by default keeps the set-up writes out of undo. Tests pass false
        // when they want to undo a step recorded since the last clear.
        if (clearHistory)
            undo().clearUndoHistory();
    }

    bool coverShown() const { return panel->lockOverlay.isVisible(); }
    // The lock is written on the calling thread with no undo manager.
    void setLock (const juce::Identifier& lock, const juce::var& value) { processor->getProcessorTree().setProperty (lock, value, nullptr); }

    // It is declared before mouse, which is built on *editor, so the editor exists first.
    std::unique_ptr<NativeEditor> editor { std::make_unique<NativeEditor> (*processor) };
    std::unique_ptr<KRV_XMod_Panel> panel;
    krvgui::Mouse mouse { *editor };
};

//==============================================================================
TEST_F (XModPanelTest, StartsOnTheFirstOscillatorAndComesBackToTheLastSelection)
{
    EXPECT_EQ (panel->getSelectedParamID(), "Osc1Amp");
    EXPECT_EQ (processor->getXModClipboard().target, nullptr) << "nothing to paste onto before a selection";
    EXPECT_FALSE (coverShown());
    // The cover is the panel's last child, so it lies above every control and takes their clicks.
    EXPECT_EQ (panel->getChildren().getLast(), &panel->lockOverlay);

    panel->updateAttachments ("FilterFrequency");
    // The reopened panel starts on FilterFrequency rather than Osc1Amp, so the selection survives
    // the destruction of the panel.
    open();
    EXPECT_EQ (panel->getSelectedParamID(), "FilterFrequency");
    EXPECT_EQ (processor->getXModClipboard().target, &param ("FilterFrequency"));
}

TEST_F (XModPanelTest, SelectionTakesOnlyModulatableParametersAndTargetsTheClipboard)
{
    struct Case
    {
        const char* id;
        const char* selectedAfter;
    };
    const Case cases[] = {
        { "FilterFrequency", "FilterFrequency" },
        { "ReverbDecay", "ReverbDecay" },
        { "Osc1Amp", "Osc1Amp" },
        // Not modulatable (no sub-parameters), a sub-parameter itself, unknown, empty: the selection stays.
        { "Osc1Waveform", "Osc1Amp" },
        { "XModSync", "Osc1Amp" },
        { "Osc1AmpLfoRate", "Osc1Amp" },
        { "NoSuchParameter", "Osc1Amp" },
        { "", "Osc1Amp" },
    };

    for (const auto& c : cases)
    {
        panel->updateAttachments (c.id);
        EXPECT_EQ (panel->getSelectedParamID(), c.selectedAfter) << c.id;
        // The clipboard target follows the selection, and stays on the last accepted parameter
        // when an ID is rejected.
        EXPECT_EQ (processor->getXModClipboard().target, &param (c.selectedAfter)) << c.id;
    }
}

TEST_F (XModPanelTest, ControlsSitAtTheirNativePlaces)
{
    const auto native = [this] (juce::Component& c) { return editor->getLocalArea (&c, c.getLocalBounds()); };

    // Where the strip puts the XMod editor, (95, 107, 1276, 349): the sub-panels share it by
    // proportion (0.55 of 1276 is 702 pixels), the rest are native rectangles of the layout.
    panel->setBounds (95, 107, 1276, 349);
    struct Place { juce::Component& component; juce::Rectangle<int> native; };
    // The LFO sub-panel's 702 pixels end at 95 + 702 = 797, where the envelope sub-panel's
    // rectangle begins.
    const Place places[] = { { panel->lfoPanel, { 95, 107, 702, 349 } },        { panel->envPanel, { 797, 107, 1276, 349 } },
                             { panel->copyButton, { 773, 212, 40, 40 } },       { panel->pasteButton, { 773, 295, 40, 40 } },
                             { panel->clearButton, { 773, 379, 40, 40 } },      { panel->syncSwitch.button, { 758, 113, 70, 70 } },
                             { panel->lockOverlay, { 95, 107, 1276, 349 } } };
    for (const auto& p : places)
        EXPECT_EQ (native (p.component), p.native) << p.component.getName();

    // Anywhere else the same native rectangles hold.
    panel->setBounds (panelArea);
    // With the panel at (30, 60, 1400, 470), the buttons keep the same native rectangles: they are
    // placed by the native layout, not relative to the panel. Only the cover follows the panel's
    // own bounds.
    EXPECT_EQ (native (panel->copyButton), juce::Rectangle<int> (773, 212, 40, 40));
    EXPECT_EQ (native (panel->syncSwitch.button), juce::Rectangle<int> (758, 113, 70, 70));
    EXPECT_EQ (native (panel->lockOverlay), panelArea);

    EXPECT_EQ (panel->syncSwitch.button.getName(), "XModSync");
    const bool synced = norm ("XModSync") > 0.5f;
    // The click reaches the switch itself, not the cover, and flips XModSync.
    EXPECT_EQ (clickOn (panel->syncSwitch.button), &panel->syncSwitch.button);
    EXPECT_EQ (norm ("XModSync") > 0.5f, ! synced);
}

//==============================================================================
TEST_F (XModPanelTest, SelectionMovesEverySubPanelControlToTheNewParameter)
{
    spread ("FilterFrequency", 0.1f);
    // LfoShape is set by its real value 4, which should light wave switch 4 below.
    param ("FilterFrequencyLfoShape").setValueNotifyingHost (param ("FilterFrequencyLfoShape").convertTo0to1 (4.0f));
    settle();

    panel->updateAttachments ("FilterFrequency");

    std::vector<VK_XModComponentWrapper*> controls (panel->lfoPanel.wrappers);
    controls.insert (controls.end(), panel->envPanel.wrappers.begin(), panel->envPanel.wrappers.end());
    // There are thirteen sliders across both sub-panels; the shape has no slider and is shown by
    // the wave switches checked below.
    ASSERT_EQ (controls.size(), 13u);
    for (auto* w : controls)
    {
        EXPECT_EQ (w->slider.getName(), "FilterFrequency" + w->suffix);
        // Each slider shows the real value of its sub-parameter, not the normalised one.
        EXPECT_NEAR (w->slider.getValue(), real ("FilterFrequency" + w->suffix), 1.0e-4) << w->suffix;
    }

    for (int i = 0; i < KRV_XLFO_Panel::numWaves; ++i)
        EXPECT_EQ (panel->lfoPanel.waveSwitches[(size_t) i]->button.getToggleState(), i == 4) << i;

    // settle() at the top cleared the history, so any step found now would have come from the
    // selection.
    settle (false);
    EXPECT_FALSE (undo().canUndo()) << "a selection writes no parameter";
}

TEST_F (XModPanelTest, EditingAControlChangesOnlyTheSelectedParametersSubParameter)
{
    panel->updateAttachments ("FilterEmphasis");
    // Settling here clears the history before any control is moved.
    settle();

    struct Case
    {
        VK_XModComponentWrapper& control;
        juce::String suffix;
    };
    const Case cases[] = {
        { panel->lfoPanel.lfoDepth, "LfoDepth" },
        { panel->lfoPanel.lfoRate, "LfoRate" },
        { panel->envPanel.envAttack, "EnvAttack" },
        { panel->envPanel.envAmp, "EnvAmp" },
    };

    for (const auto& c : cases)
    {
        const auto before = values();
        auto& slider = c.control.slider;
        const auto centre = editor->getLocalArea (&slider, slider.getLocalBounds()).getCentre().toFloat();
        // The drag goes 60 pixels upwards. The check only requires that the value changes, not in
        // which direction.
        mouse.drag (centre, centre.translated (0.0f, -60.0f));

        for (const auto& [id, value] : values())
        {
            // Only this one ID may differ; every other parameter, the base FilterEmphasis
            // included, must keep its value.
            if (id == "FilterEmphasis" + c.suffix)
                EXPECT_NE (value, before.at (id)) << id;
            else
                EXPECT_EQ (value, before.at (id)) << c.suffix << " moved " << id;
        }
    }

    const auto before = values();
    // The switch index is the shape's real value: switch 7 writes LfoShape 7.
    clickOn (panel->lfoPanel.waveSwitches[7]->button);
    EXPECT_EQ (real ("FilterEmphasisLfoShape"), 7.0f);
    for (const auto& [id, value] : values())
    {
        if (id != "FilterEmphasisLfoShape")
            EXPECT_EQ (value, before.at (id)) << id;
    }
}

TEST_F (XModPanelTest, AfterAPatchLoadTheDisplaysRestOnTheSelectedParametersName)
{
    panel->updateAttachments ("FilterFrequency");
    for (auto* subPanel : std::initializer_list<KRV_XMod_Panel_Base*> { &panel->lfoPanel, &panel->envPanel })
    {
        // Each display is pointed at an unrelated sub-parameter and highlighted with its timer
        // running, giving the patch load a temporary state to undo.
        subPanel->display->currentParameter = &param ("Osc2AmpEnvDecay");
        subPanel->display->highlight();
        subPanel->display->startTimer (4000);
    }

    // Loading a template patch should stop the timers and bring both displays back to the selected
    // parameter.
    processor->getPatchManager()->setCurrentPatch (VKJuce_UniversalPatchManager::createPatchTemplate());
    // Only the LFO display is waited for; the envelope display is checked afterwards without
    // further pumping.
    ASSERT_TRUE (krvtest::pumpUntil ([this] { return ! panel->lfoPanel.display->isTimerRunning(); }));

    for (auto* subPanel : std::initializer_list<KRV_XMod_Panel_Base*> { &panel->lfoPanel, &panel->envPanel })
    {
        // Both sub-panels, the envelope one included, come to rest on the LfoDepth sub-parameter
        // and show its parentName.
        EXPECT_EQ (subPanel->display->currentParameter.load(), &param ("FilterFrequencyLfoDepth"));
        EXPECT_EQ (subPanel->display->nameLabel.getText(),
                   dynamic_cast<vantik::ModulatorParameterBase&> (param ("FilterFrequencyLfoDepth")).parentName);
        EXPECT_FALSE (subPanel->display->isTimerRunning());
    }
    EXPECT_EQ (panel->getSelectedParamID(), "FilterFrequency") << "a patch load keeps the selection";
}

//==============================================================================
TEST_F (XModPanelTest, CopySelectPasteGivesTheSecondParameterTheFirstOnesSettingsInOneUndoStep)
{
    spread ("Osc1Amp", 0.3f);
    spread ("FilterFrequency", 0.1f);
    settle();
    // Captured after settle(), keyed by suffix, to compare with the pasted target later.
    const auto source = subValues ("Osc1Amp");
    const auto before = values();

    // Paste does nothing before a copy.
    clickOn (panel->pasteButton);
    // No copy has been made yet, so the clipboard is not filled and Paste writes nothing.
    EXPECT_EQ (values(), before);

    clickOn (panel->copyButton);
    EXPECT_EQ (values(), before) << "copy changes nothing";
    // settle() cleared the history, so an undo step here could only have come from Copy.
    EXPECT_FALSE (undo().canUndo());

    auto& clipboard = processor->getXModClipboard();
    ASSERT_TRUE (clipboard.filled);
    // The clipboard holds pairs of suffix and value, LFO suffixes first and then envelope ones, in
    // exactly this order.
    const char* order[] = { "LfoDepth", "LfoRate", "LfoFadeIn", "LfoSnH", "LfoSmooth", "LfoResync", "LfoShape",
                            "EnvAmp", "EnvVelo", "EnvAttack", "EnvDecay", "EnvSusLvl", "EnvSusTime", "EnvRelease" };
    for (size_t i = 0; i < clipboard.entries.size(); ++i)
    {
        EXPECT_EQ (clipboard.entries[i].first, order[i]);
        EXPECT_EQ (clipboard.entries[i].second, source.at (order[i])) << order[i];
    }

    panel->updateAttachments ("FilterFrequency");
    clickOn (panel->pasteButton);

    EXPECT_EQ (subValues ("FilterFrequency"), source);
    // Only FilterFrequency's 14 sub-parameters may change; its base parameter and every parameter
    // not starting with its ID must be untouched.
    for (const auto& [id, value] : values())
        if (! id.startsWith ("FilterFrequency") || id == "FilterFrequency")
        {
            EXPECT_EQ (value, before.at (id)) << id;
        }

    settle (false);
    // A single undo restores every value, so the paste was recorded as one step.
    EXPECT_TRUE (undo().undo());
    settle (false);
    EXPECT_EQ (values(), before);
}

TEST_F (XModPanelTest, ClearResetsTheSelectedParametersFourteenAndNothingElse)
{
    spread ("ReverbMix", 0.2f);
    spread ("Osc1Amp", 0.2f);
    settle();
    const auto before = values();

    panel->updateAttachments ("ReverbMix");
    clickOn (panel->clearButton);

    for (const auto& [id, value] : values())
    {
        // substring (9) drops the nine characters of ReverbMix and leaves the suffix; for example,
        // ReverbMixLfoRate gives LfoRate.
        const bool own = id.startsWith ("ReverbMix") && suffixes.contains (id.substring (9));
        EXPECT_EQ (value, own ? param (id).getDefaultValue() : before.at (id)) << id;
    }
    // A plain click resets at once and shows no alert.
    EXPECT_TRUE (editor->alerts.alerts.empty());

    settle (false);
    EXPECT_TRUE (undo().undo());
    settle (false);
    EXPECT_EQ (values(), before);
}

TEST_F (XModPanelTest, ClearWithCommandAsksAndYesClearsEveryParametersModulation)
{
    spread ("ReverbMix", 0.2f);
    spread ("Osc1Amp", 0.2f);
    spread ("FilterFrequency", 0.2f);
    param ("FilterFrequency").setValueNotifyingHost (0.33f);
    settle();
    const auto before = values();

    krvgui::HeldModifiers held;
    // With command held, Clear becomes Clear All, which asks before writing anything.
    held.held = juce::ModifierKeys::commandModifier;

    struct Answer
    {
        int buttonIndex;
        bool clears;
    };
    // Index 1 is Cancel, -1 is a close by other means and 0 is Yes. Yes comes last because each
    // iteration compares against the same before, which the first two answers must leave
    // untouched.
    for (const auto answer : { Answer { 1, false }, Answer { -1, false }, Answer { 0, true } })
    {
        SCOPED_TRACE (answer.buttonIndex);
        clickOn (panel->clearButton);
        EXPECT_EQ (values(), before) << "nothing changes before the answer";

        auto* alert = shownAlert();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->titleText, "Clear All X-Modulation");
        EXPECT_EQ (alert->messageText, "Pressing Yes will clear all X-Modulation for every parameter. \n\nAre you sure you want to do this?");
        EXPECT_EQ (alert->button1.getButtonText(), "Yes");
        EXPECT_EQ (alert->button2.getButtonText(), "Cancel");
        EXPECT_FALSE (alert->button3.isVisible());

        // -1 belongs to no button, so it is passed straight to the callback and the alert is then
        // closed by hand.
        if (answer.buttonIndex < 0)
        {
            alert->indexCallback (answer.buttonIndex); // closed some other way
            alert->closeAlert();
        }
        else
        {
            clickOn (answer.buttonIndex == 0 ? alert->button1 : alert->button2);
        }
        // Every answer, including the one with no button, removes the alert from the manager.
        EXPECT_TRUE (editor->alerts.alerts.empty());

        for (const auto& [id, value] : values())
        {
            const bool sub = dynamic_cast<vantik::ModulatorParameterBase*> (&param (id)) != nullptr;
            // Yes resets sub-parameters only, so the base FilterFrequency keeps its 0.33.
            EXPECT_EQ (value, answer.clears && sub ? param (id).getDefaultValue() : before.at (id)) << id;
        }
    }

    settle (false);
    // Only Yes wrote anything, so one undo brings back the whole baseline.
    EXPECT_TRUE (undo().undo());
    settle (false);
    EXPECT_EQ (values(), before);
}

TEST_F (XModPanelTest, AnAnswerAfterTheEditorClosedChangesNothing)
{
    spread ("Osc1Amp", 0.2f);
    settle();
    const auto before = values();

    krvgui::HeldModifiers held;
    held.held = juce::ModifierKeys::commandModifier;
    clickOn (panel->clearButton);
    auto* alert = shownAlert();
    ASSERT_NE (alert, nullptr);

    // The alert belongs to the editor's alert manager, so it is still there to be clicked after
    // the panel is destroyed.
    panel.reset();
    clickOn (alert->button1);
    EXPECT_EQ (values(), before);
}

//==============================================================================
TEST_F (XModPanelTest, TheCoverFollowsTheLockOfTheSelectedGroup)
{
    struct Step
    {
        const char* select; // empty: keep the selection
        juce::Identifier property;
        juce::var value;
        bool shownAfter;
    };
    // The steps run in order on one fixture, so each expectation depends on the lock values and
    // selection left by the steps before it.
    const Step steps[] = {
        { "ReverbDecay", SN::ReverbLock, true, true },
        { "", SN::ReverbLock, false, false },
        { "", SN::ReverbLock, true, true },
        { "", SN::DelayLock, true, true },         // another group's lock leaves it
        { "", SN::GlobalTempo, 140.0, false },     // any other property hides it
        { "", SN::ReverbLock, false, false },
        { "", SN::ReverbLock, true, true },
        { "", SN::BendRangeLock, true, false },
        { "FilterFrequency", SN::ReverbLock, false, false },
        { "", SN::ReverbLock, true, false },       // the selection is not in the group
        { "DelayTimeR", SN::DelayLock, false, false },
        { "", SN::DelayLock, true, true },
        { "VcaRelease", SN::ReleaseLock, false, false },
        { "", SN::ReleaseLock, 1.0, true },
        { "", SN::ReleaseLock, 0.0, false },
    };

    for (const auto& s : steps)
    {
        // An empty select keeps the current selection; otherwise the selection is made before the
        // property is written.
        if (juce::String (s.select).isNotEmpty())
            panel->updateAttachments (s.select);
        setLock (s.property, s.value);
        // This is checked without pumping: a write made on the message thread updates the cover at
        // once, unlike a write from another thread.
        EXPECT_EQ (coverShown(), s.shownAfter) << panel->getSelectedParamID() << ": " << s.property.toString() << " = " << s.value.toString();
    }
}

TEST_F (XModPanelTest, SelectingHidesTheCoverUnlessTheSameParameterIsPressedAgain)
{
    panel->updateAttachments ("ReverbDecay");
    setLock (SN::ReverbLock, true);
    ASSERT_TRUE (coverShown());

    panel->updateAttachments ("ReverbDecay");
    EXPECT_TRUE (coverShown());
    // Osc1Waveform has no sub-parameters, so the selection stays on ReverbDecay and the cover
    // stays up.
    panel->updateAttachments ("Osc1Waveform");
    EXPECT_TRUE (coverShown()) << "an identifier that is not modulatable selects nothing";

    panel->updateAttachments ("ReverbMix");
    // ReverbMix is in the Reverb group and ReverbLock is still on, yet the new selection hides the
    // cover.
    EXPECT_FALSE (coverShown()) << "also when the newly selected parameter is locked";
}

TEST_F (XModPanelTest, WhileCoveredNoButtonOrSwitchCanBeClicked)
{
    spread ("ReverbDecay", 0.2f);
    settle();
    panel->updateAttachments ("ReverbDecay");
    // The clipboard now holds the values spread from offset 0.2 for ReverbDecay.
    clickOn (panel->copyButton);
    spread ("ReverbDecay", 0.5f); // a paste would now change them
    settle();
    // Writing false first makes the true write a real change; a ValueTree property set to the
    // value it already holds sends no notification.
    setLock (SN::ReverbLock, false);
    setLock (SN::ReverbLock, true);
    ASSERT_TRUE (coverShown());

    const auto before = values();
    const auto copied = processor->getXModClipboard().entries;
    // Buttons, the sync switch, sliders and a wave switch all receive nothing: every press lands
    // on the cover.
    for (auto* c : std::initializer_list<juce::Component*> { &panel->copyButton, &panel->pasteButton, &panel->clearButton,
                                                             &panel->syncSwitch.button, &panel->lfoPanel.lfoDepth.slider,
                                                             &panel->lfoPanel.waveSwitches[3]->button, &panel->envPanel.envAmp.slider })
        EXPECT_EQ (clickOn (*c), &panel->lockOverlay) << c->getName();
    EXPECT_EQ (values(), before);
    // Copy could not run either, because the clipboard is unchanged.
    EXPECT_EQ (processor->getXModClipboard().entries, copied);
}

//==============================================================================
TEST_F (XModPanelTest, ALockSwitchedOnAnotherThreadReachesTheCoverOnTheMessageThread)
{
    panel->updateAttachments ("ReverbDecay");
    // A ValueTree copy shares the processor tree's data, so writes through it are writes to the
    // processor tree.
    auto tree = processor->getProcessorTree();

    // The thread is joined before the check, so the write has finished while its effect on the
    // cover still waits for the message loop.
    std::thread ([&tree] { tree.setProperty (SN::ReverbLock, true, nullptr); }).join();
    EXPECT_FALSE (coverShown()) << "the writing thread never touches the cover itself";
    EXPECT_TRUE (krvtest::pumpUntil ([this] { return coverShown(); }));

    // A tempo written elsewhere hides it, again through the message thread.
    std::thread ([&tree] { tree.setProperty (SN::GlobalTempo, 97.0, nullptr); }).join();
    // The cover is still shown until the posted change is pumped.
    EXPECT_TRUE (coverShown());
    EXPECT_TRUE (krvtest::pumpUntil ([this] { return ! coverShown(); }));

    // Changes keep their order: on, then another property, then off again from the other thread,
    // then on from the message thread, which comes last.
    std::thread ([&tree] {
        tree.setProperty (SN::ReverbLock, false, nullptr);
        tree.setProperty (SN::ReverbLock, true, nullptr);
        tree.setProperty (SN::BendRangeLock, true, nullptr);
    }).join();
    // These two writes on the message thread take effect at once and are newer than the three
    // posted from the other thread.
    tree.setProperty (SN::ReverbLock, false, nullptr);
    tree.setProperty (SN::ReverbLock, true, nullptr);
    EXPECT_TRUE (coverShown());
    // Draining the posted off, on and BendRangeLock changes must not override the newer direct
    // writes; the BendRangeLock change applied last would have hidden the cover.
    ASSERT_TRUE (krvtest::drainMessages());
    EXPECT_TRUE (coverShown());

    // A selection made after a change from elsewhere was posted wins over it.
    panel->updateAttachments ("ReverbDamping");
    std::thread ([&tree] { tree.setProperty (SN::ReverbLock, false, nullptr); tree.setProperty (SN::ReverbLock, true, nullptr); }).join();
    // ReverbMix is also in the Reverb group, so the cover would show if the posted on were applied
    // after this selection.
    panel->updateAttachments ("ReverbMix");
    ASSERT_TRUE (krvtest::drainMessages());
    EXPECT_FALSE (coverShown());
}
} // namespace
