// The front panel's parameter display on the real processor: the patch name at rest, parameter
// changes from any thread and their hold time (on the test clock), the names it rewrites or hides,
// macro amounts and typed values, the patch-load quiet period (also inside an undo), the settings
// it follows, the drop hint, the quick-save message and the modulation selection.

#include "gui/shell/KRV_Parameter_Display.h"
#include "gui/toolkit/KRV_Slider.h"
#include "harness/EditorProcessorFixture.h"

#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
namespace SN = Constants::StateNodes;

struct FrontParameterDisplay : krvgui::EditorProcessorFixture
{
    FrontParameterDisplay()
    {
        display.setSize (550, 69);
        settings().addListener (&display);
    }

    ~FrontParameterDisplay() override { settings().removeListener (&display); }

    juce::ValueTree& settings() { return processor->getSettingsTree(); }
    VKJuce_UniversalPatchManager& patches() { return *processor->getPatchManager(); }

    /** Re-sends every setting, as the front panel does after registering the display. */
    void resendSettings()
    {
        for (int i = 0; i < settings().getNumProperties(); ++i)
            display.valueTreePropertyChanged (settings(), settings().getPropertyName (i));
    }

    void setReal (const juce::String& id, float v) { param (id).setValueNotifyingHost (param (id).convertTo0to1 (v)); }

    /** The text the display shows for the parameter's current value (five characters, no unit). */
    juce::String valueText (const juce::String& id) { return param (id).getText (param (id).getValue(), 5); }

    /** Applies a patch whose metadata carries the name, and waits for the quiet period to end. */
    void applyPatchNamed (const juce::String& name)
    {
        auto patch = VKJuce_UniversalPatchManager::createPatchTemplate();
        patch.getOrCreateChildWithName ("metadata", nullptr).setProperty ("name", name, nullptr);
        patches().setCurrentPatch (patch);
        ASSERT_TRUE (krvgui::pumpUntil ([this] { return ! display.patchLoadTimer.isTimerRunning(); }));
        ASSERT_TRUE (krvtest::drainMessages());
    }

    juce::ValueTree addMapping (int macroNumber, const juce::String& destination)
    {
        juce::ValueTree mapping { "Mapping" };
        mapping.setProperty ("id", destination, nullptr).setProperty ("amount", 0.0, nullptr);
        macro (macroNumber).getMappingTree().appendChild (mapping, nullptr);
        return mapping;
    }

    bool showsParameter() const { return display.valueLabel.isVisible(); }
    juce::String name() const { return display.nameLabel.getText(); }
    juce::String value() const { return display.valueLabel.getText(); }
    int nameWidth() const { return display.nameLabel.getWidth(); }

    krvgui::TestClock clock;
    KRV_Parameter_Display display { state(), *processor };
};

TEST_F (FrontParameterDisplay, RestsOnThePatchNameAndWelcomesWhenThereIsNone)
{
    const auto current = patches().currentMetadata.getProperty ("name").toString();
    EXPECT_EQ (name(), current.isEmpty() ? KRV_Parameter_Display::welcomeText : current);
    EXPECT_EQ (display.nameLabel.getJustificationType(), juce::Justification (juce::Justification::left));
    EXPECT_FALSE (showsParameter());
    EXPECT_TRUE (display.valueLabel.isEditableOnSingleClick());

    {
        patches().currentMetadata = {};
        KRV_Parameter_Display other { state(), *processor };
        EXPECT_EQ (other.nameLabel.getText(), "Welcome to Korvalinde2");
    }

    applyPatchNamed ("Glass Choir");
    EXPECT_EQ (name(), "Glass Choir");

    // A patch without a name leaves an empty line, not the welcome.
    applyPatchNamed ("");
    EXPECT_EQ (name(), "");
    EXPECT_FALSE (showsParameter());
}

TEST_F (FrontParameterDisplay, ShowsAChangedParameterForTheChosenTimeThenThePatchName)
{
    applyPatchNamed ("Brass");
    settings().setProperty (SN::ParameterDisplayTimerLength, 5, nullptr); // 7 seconds
    EXPECT_EQ (display.timerLength, 7000);

    setReal ("FilterFrequency", 1000.0f);
    EXPECT_EQ (name(), "Filter Frequency: ");
    EXPECT_TRUE (showsParameter());
    EXPECT_EQ (value(), valueText ("FilterFrequency") + "  Hz") << "the unit follows after a blank";
    EXPECT_EQ (display.getTimerInterval(), 7000);

    clock.advance (6999.0);
    EXPECT_EQ (name(), "Filter Frequency: ");
    clock.advance (1.0);
    EXPECT_EQ (name(), "Brass");
    EXPECT_FALSE (showsParameter());
    EXPECT_FALSE (display.isTimerRunning());
    EXPECT_EQ (nameWidth(), 385);

    // A change made on another thread (the host's, the audio thread's) reaches the message thread.
    std::thread host ([this] { param ("FilterContour").setValueNotifyingHost (0.5f); });
    host.join();
    ASSERT_TRUE (krvgui::pumpUntil ([this] { return name() == "Filter Contour: "; }));
    EXPECT_EQ (value(), valueText ("FilterContour") + "  ST");
}

TEST_F (FrontParameterDisplay, RewritesHidesAndIgnoresCertainParameters)
{
    applyPatchNamed ("Rest");

    struct Case { const char* id; float normalised; juce::String shownName; const char* why; };
    const Case cases[] = {
        { "LegatoPortamento", 1.0f, "Legato Glide: ", "shown under its musical name" },
        { "ModWheel", 0.7f, "Rest", "the mod wheel never appears" },
        { "Osc1AmpLfoDepth", 0.4f, "Rest", "modulation sub-parameters belong to the XMod displays" },
        { "macro2", 0.3f, "Macro 2: ", "a macro shows its label" },
    };

    macro (2).getMappingTree().setProperty ("name", "Macro 2", nullptr);
    for (const auto& c : cases)
    {
        param (c.id).setValueNotifyingHost (c.normalised);
        EXPECT_EQ (name(), c.shownName) << c.id << ": " << c.why;
        display.timerCallback();
    }

    // A control whose name is no parameter leaves the display as it is (the patch name, or a
    // parameter already on show).
    KRV_Slider stray;
    stray.setName ("NotAParameter");
    display.sliderClicked (&stray);
    EXPECT_EQ (name(), "Rest");
    EXPECT_FALSE (showsParameter());

    setReal ("FilterContour", 60.0f);
    display.parameterChanged ("NotAParameter", 3.0f);
    EXPECT_EQ (name(), "Filter Contour: ");
    EXPECT_EQ (value(), valueText ("FilterContour") + "  ST");
}

TEST_F (FrontParameterDisplay, IgnoresChangesWhileAPatchIsAppliedAndUntilItsUndoHasFinished)
{
    auto patch = VKJuce_UniversalPatchManager::createPatchTemplate();
    patch.getOrCreateChildWithName ("metadata", nullptr).setProperty ("name", "Warm Pad", nullptr);

    patches().setCurrentPatch (patch);
    EXPECT_EQ (name(), "Warm Pad");
    EXPECT_TRUE (display.ignoreChanges.load());
    setReal ("FilterContour", 30.0f);
    EXPECT_EQ (name(), "Warm Pad") << "changes that apply the patch are not shown";

    ASSERT_TRUE (krvgui::pumpUntil ([this] { return ! display.patchLoadTimer.isTimerRunning(); }));
    EXPECT_FALSE (display.ignoreChanges.load());
    setReal ("FilterContour", 40.0f);
    EXPECT_EQ (name(), "Filter Contour: ");

    // A host restores its state: parameters set on its thread, then the patch applied on the message
    // thread before the display collected the change. The name stays.
    display.timerCallback();
    std::thread host ([this] { param ("FilterContour").setValueNotifyingHost (0.25f); });
    host.join();
    patch.getChildWithName ("metadata").setProperty ("name", "Host Pad", nullptr);
    patches().setCurrentPatch (patch);
    ASSERT_TRUE (krvgui::pumpUntil ([this] { return ! display.patchLoadTimer.isTimerRunning(); }));
    ASSERT_TRUE (krvtest::drainMessages());
    EXPECT_EQ (name(), "Host Pad");
    EXPECT_FALSE (showsParameter());

    // Applied from inside an undo: the quiet period holds until the undo is over.
    struct ApplyOnUndo : juce::UndoableAction
    {
        ApplyOnUndo (FrontParameterDisplay& f, juce::ValueTree p) : fixture (f), patchToApply (p) {}
        bool perform() override { return true; }
        bool undo() override
        {
            fixture.patches().setCurrentPatch (patchToApply);
            fixture.setReal ("FilterContour", 90.0f);
            polledDuringUndo = fixture.display.pollPatchLoad();
            ignoredDuringUndo = fixture.display.ignoreChanges.load();
            return true;
        }
        FrontParameterDisplay& fixture;
        juce::ValueTree patchToApply;
        bool polledDuringUndo = true, ignoredDuringUndo = false;
    };

    patch.getChildWithName ("metadata").setProperty ("name", "Undone Pad", nullptr);
    auto* action = new ApplyOnUndo (*this, patch);
    undo().beginNewTransaction();
    undo().perform (action);
    undo().beginNewTransaction();
    ASSERT_TRUE (undo().undo());
    EXPECT_FALSE (action->polledDuringUndo) << "the poll waits while the undo runs";
    EXPECT_TRUE (action->ignoredDuringUndo);
    EXPECT_EQ (name(), "Undone Pad");
    EXPECT_FALSE (showsParameter());

    ASSERT_TRUE (krvgui::pumpUntil ([this] { return ! display.patchLoadTimer.isTimerRunning(); }));
    EXPECT_FALSE (display.ignoreChanges.load());
    EXPECT_EQ (name(), "Undone Pad");
}

TEST_F (FrontParameterDisplay, ShowsWhatAMacroAmountChangesAndTakesTypedAmounts)
{
    addMapping (1, "Osc2Detune");          // -8 .. 8, at 0
    addMapping (2, "FilterContour");       // 0 .. 120 semitones
    addMapping (3, "Osc1AmpLfoDepth");     // a modulation sub-parameter over 0 .. 1, at 0

    macro (1).setMappingAmount ("Osc2Detune", 0.25f);
    EXPECT_TRUE (display.showsMacroAmount);
    EXPECT_EQ (name(), "Osc2 Detune Macro Amount: ");
    EXPECT_EQ (value(), "4 ") << "the blank stays when the unit is empty";
    EXPECT_EQ (nameWidth(), 385);

    // A typed amount on a range below zero: the number over the range's width.
    display.valueLabel.setText ("2", juce::dontSendNotification);
    display.applyTypedValue();
    EXPECT_FLOAT_EQ (macro (1).getMappingAmount ("Osc2Detune"), 0.125f);
    EXPECT_EQ (value(), "2 ");

    // On a range from zero: the normalised form of the magnitude, with the typed sign.
    setReal ("FilterContour", 120.0f);
    macro (2).setMappingAmount ("FilterContour", -0.1f);
    EXPECT_EQ (name(), "Filter Contour Macro Amount: ");
    display.valueLabel.setText ("-200", juce::dontSendNotification);
    display.applyTypedValue();
    EXPECT_FLOAT_EQ (macro (2).getMappingAmount ("FilterContour"), -1.0f);
    EXPECT_EQ (value(), "-120  ST");

    // The macro announces its unchanged value again on every mapping change (whichever order the
    // trees' listeners hear it in): the amount stays. Turning the macro itself shows the macro.
    for (int i = 0; i < 3; ++i)
        macro (1).setMappingAmount ("Osc2Detune", 0.0625f * (float) (i + 1));
    EXPECT_EQ (name(), "Osc2 Detune Macro Amount: ");
    EXPECT_EQ (value(), "3 ");
    macro (1).getMappingTree().setProperty ("name", "Brightness", nullptr);
    param ("macro1").setValueNotifyingHost (0.6f);
    EXPECT_EQ (name(), "Brightness: ");

    // A sub-parameter ending at 1 reads in percent.
    macro (3).setMappingAmount ("Osc1AmpLfoDepth", 0.125f);
    EXPECT_EQ (value(), "12.5 % ");

    // A click on a control ends the amount mode: typing then sets the parameter itself.
    KRV_Slider control;
    control.setName ("Osc2Detune");
    display.sliderClicked (&control);
    EXPECT_FALSE (display.showsMacroAmount);
    EXPECT_EQ (name(), "Osc2 Detune: ");

    // A mapping whose destination is no parameter leaves the display as it is.
    auto stray = addMapping (4, "NotAParameter");
    stray.setProperty ("amount", 0.5, nullptr);
    display.sliderClicked (&control);
    display.valueTreePropertyChanged (stray, "amount");
    EXPECT_EQ (name(), "Osc2 Detune: ");
    EXPECT_FALSE (display.showsMacroAmount);
}

TEST_F (FrontParameterDisplay, TypedValuesGoToTheParameterOrPutTheShownValueBack)
{
    setReal ("FilterContour", 10.0f);
    ASSERT_EQ (name(), "Filter Contour: ");
    const auto shown = value();

    struct Case { const char* typed; bool accepted; float expected; };
    const Case cases[] = {
        { "12.5 ST", true, 12.5f },   // letters are left out of the check; the whole text is parsed
        { "  48  ", true, 48.0f },
        { "12.5 %", false, 0.0f },   // the percent sign stays in the check
        { "1.2.3", false, 0.0f },
        { "-", false, 0.0f },
    };

    for (const auto& c : cases)
    {
        setReal ("FilterContour", 10.0f);
        display.valueLabel.setText (c.typed, juce::dontSendNotification);
        display.applyTypedValue();

        if (c.accepted)
            EXPECT_NEAR (real ("FilterContour"), c.expected, 0.01f) << c.typed;
        else
        {
            EXPECT_FLOAT_EQ (real ("FilterContour"), 10.0f) << c.typed;
            EXPECT_EQ (value(), shown) << c.typed << ": the value shown before comes back";
            EXPECT_EQ (name(), "Filter Contour: ");
        }
    }

    // The mod wheel moving meanwhile (never shown) does not take the typed value.
    setReal ("FilterContour", 10.0f);
    param ("ModWheel").setValueNotifyingHost (0.4f);
    display.valueLabel.setText ("30", juce::dontSendNotification);
    display.applyTypedValue();
    EXPECT_NEAR (real ("FilterContour"), 30.0f, 0.01f);
    EXPECT_FLOAT_EQ (norm ("ModWheel"), 0.4f);

    // Words the number reader takes for "not a number" or infinity pass the letter-free check, but
    // never reach a parameter that has no text function of its own (the macros).
    macro (1).getMappingTree().setProperty ("name", "Macro 1", nullptr);
    for (const auto* word : { "nan", "-inf" })
    {
        param ("macro1").setValueNotifyingHost (0.3f);
        ASSERT_EQ (name(), "Macro 1: ");
        const auto macroText = value();
        display.valueLabel.setText (word, juce::dontSendNotification);
        display.applyTypedValue();
        EXPECT_FLOAT_EQ (norm ("macro1"), 0.3f) << word;
        EXPECT_EQ (value(), macroText) << word;
    }
}

TEST_F (FrontParameterDisplay, FollowsTheSettingsForItsHoldTimeAndTheDropHint)
{
    resendSettings();
    EXPECT_EQ (display.timerLength, 4000) << "index 2 is 4 seconds";
    EXPECT_EQ (display.macroHint.getMessage(), "Right-Click and drag to adjust macro amount");

    struct Case { int modifier; const char* first; };
    for (const auto& c : { Case { 2, "Alt" }, Case { 0, "Cmd/Ctrl" }, Case { 7, "Cmd/Ctrl" }, Case { 1, "Right" } })
    {
        settings().setProperty (SN::MacroAmountModifier, c.modifier, nullptr);
        EXPECT_EQ (display.macroHint.first, c.first) << c.modifier;
    }

    struct Hold { int index; int ms; };
    for (const auto& h : { Hold { 0, 2000 }, Hold { 13, 15000 }, Hold { 99, 15000 }, Hold { -4, 2000 } })
    {
        settings().setProperty (SN::ParameterDisplayTimerLength, h.index, nullptr);
        EXPECT_EQ (display.timerLength, h.ms) << h.index;
    }

    // With a 15 second hold, the drop hint still goes after 5 seconds.
    settings().setProperty (SN::ParameterDisplayTimerLength, 13, nullptr);
    settings().setProperty (SN::MacroAmountModifier, 2, nullptr);
    applyPatchNamed ("Bells");
    KRV_Slider control;
    control.setName ("FilterContour");
    display.itemDropped (&control);
    EXPECT_EQ (name(), "Alt-Click and drag to adjust macro amount");
    EXPECT_EQ (nameWidth(), 550);
    clock.advance (5000.0);
    EXPECT_EQ (name(), "Bells");
    EXPECT_EQ (nameWidth(), 385);

    // The quick save's message stays 4 seconds.
    display.patchOverwritten (&patches());
    EXPECT_EQ (name(), "Patch Quick Saved");
    EXPECT_EQ (display.getTimerInterval(), 4000);
    clock.advance (4000.0);
    EXPECT_EQ (name(), "Bells");
}

TEST_F (FrontParameterDisplay, KeepsTheModulationSelectionOnTheLastModulatableControl)
{
    KRV_Slider first, second, plain;
    first.setName ("FilterFrequency");
    second.setName ("FilterContour");
    plain.setName ("Osc1Waveform");
    first.hasXModRing = second.hasXModRing = true;

    display.sliderClicked (&first);
    EXPECT_TRUE (first.isXModSelected);
    EXPECT_EQ (name(), "Filter Frequency: ");

    display.sliderMouseWheeled (&second);
    EXPECT_FALSE (first.isXModSelected);
    EXPECT_TRUE (second.isXModSelected);
    EXPECT_EQ (name(), "Filter Frequency: ") << "a wheel move only moves the selection";

    display.sliderClicked (&plain);
    EXPECT_TRUE (second.isXModSelected) << "a control without modulation leaves the selection";
    EXPECT_FALSE (plain.isXModSelected);
    EXPECT_EQ (name(), "Osc1 Waveform: ");
    EXPECT_EQ (display.highlightedControl, &second);
}

TEST_F (FrontParameterDisplay, LeavesEveryTreeAndParameterItListenedTo)
{
    auto later = std::make_unique<KRV_Parameter_Display> (state(), *processor);
    EXPECT_TRUE (patches().isListening (later.get()));
    later.reset();

    // Nothing reaches a destroyed display (ASan would report it).
    addMapping (1, "Osc2Detune");
    macro (1).setMappingAmount ("Osc2Detune", 0.1f);
    setReal ("FilterContour", 5.0f);
    applyPatchNamed ("After");
    EXPECT_EQ (name(), "After");
}

TEST_F (FrontParameterDisplay, LaysOutItsLabelsInSintony)
{
    display.setSize (1100, 138);
    EXPECT_EQ (display.nameLabel.getBounds(), juce::Rectangle<int> (0, 0, 770, 138));
    EXPECT_EQ (display.valueLabel.getBounds(), juce::Rectangle<int> (770, 0, 330, 138));
    for (auto* label : { &display.nameLabel, static_cast<juce::Label*> (&display.valueLabel) })
    {
        EXPECT_EQ (label->getFont().getTypefaceName(), "Sintony");
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), 0.6f * 138.0f);
    }
}
} // namespace
