// The macro count display: its count, its removal menu (through the menu seam) and its handling of
// mappings that name no parameter, on the real processor.

#include "gui/panels/KRV_Macro_Display.h"
#include "harness/ControlProbes.h"

#include <gtest/gtest.h>

namespace
{
// Every test builds a real display on the processor's macro parameters. `menus` records each menu
// the display shows, so a test can read its item texts, count the menus and choose an item without
// a real popup.
struct MacroDisplay : krvgui::EditorProcessorFixture
{
    krvgui::MenuRecorder menus;

    /** Opens the display's menu with a click, as a musician does. */
    juce::StringArray openMenu (KRV_Macro_Display& d)
    {
        // The host is 69 by 41 at the origin. The click at (30, 20) therefore falls inside the
        // display whatever its own layout.
        krvgui::Host host (d, { 0, 0, 69, 41 });
        krvgui::Mouse (host).click ({ 30.0f, 20.0f });
        return menus.itemTexts();
    }

    // The expected titles are built from the processor's own parameter names, cut to 30
    // characters. They match whatever names the processor gives.
    juce::String nameOf (const juce::String& id) { return param (id).getName (30); }
};

TEST_F (MacroDisplay, ListsEachAssignmentWithItsAmountInWholePercentTruncatedTowardZero)
{
    struct Case { const char* id; double amount; const char* percent; };
    // Percentages truncate toward zero. For example, -0.375 gives -37.5, shown as -37%; 0.999
    // gives 99.9, shown as 99%; -0.004 gives -0.4, shown as 0% with no sign; 1.0 gives 100%.
    const Case cases[] = { { "Osc1Amp", -0.375, "-37%" }, { "FilterFrequency", 0.999, "99%" }, { "Glide", -0.004, "0%" },
                           { "OutputGain", 1.0, "100%" } };

    // The mappings go in before the display exists, so the count of 4 must come from construction.
    for (const auto& c : cases)
        macro (2).getMappingTree().appendChild (krvgui::mappingTree (c.id, c.amount), nullptr);

    KRV_Macro_Display display (state(), &macro (2));
    EXPECT_EQ (display.count, 4);

    const auto texts = openMenu (display);
    ASSERT_EQ (menus.getNumShown(), 1);

    juce::StringArray expected;
    // Each assignment is expected as its title followed by its own Remove entry, in the order the
    // mappings were appended. One Remove All closes the list.
    for (const auto& c : cases)
    {
        const auto title = nameOf (c.id) + " (" + c.percent + ")";
        expected.add (title);
        expected.add (title + " > Remove");
    }
    expected.add ("Remove All");
    EXPECT_EQ (texts, expected);
    // Had the menu added to the count instead of recounting, the count would read 8 here.
    EXPECT_EQ (display.count, 4) << "opening the menu recounts, it does not add up";
}

TEST_F (MacroDisplay, AMacroWithoutAssignmentsShowsNothingAndOffersOnlyRemoveAll)
{
    KRV_Macro_Display display (state(), &macro (1));
    EXPECT_EQ (display.count, 0);
    EXPECT_EQ (openMenu (display), juce::StringArray ("Remove All"));

    // Nothing is drawn for a count of 0; a count of 1 or more is.
    display.setSize (69, 41);
    // A pixel counts as drawn if it has any alpha.
    auto lit = [] (juce::Colour c) { return c.getAlpha() > 0; };
    EXPECT_EQ (krvgui::countPixels (krvgui::render (display), display.getLocalBounds(), lit), 0);

    // The display already exists here, so the new count can only come from it hearing the tree
    // change.
    macro (1).getMappingTree().appendChild (krvgui::mappingTree ("Glide", 0.5), nullptr);
    EXPECT_EQ (display.count, 1) << "an assignment added from anywhere updates the count at once";
    EXPECT_GT (krvgui::countPixels (krvgui::render (display), display.getLocalBounds(), lit), 0);
}

TEST_F (MacroDisplay, AMappingThatNamesNoParameterIsListedByItsIdentifierAndCanBeRemoved)
{
    // Patch files and collections are outside input: the identifier may be anything.
    macro (3).getMappingTree().appendChild (krvgui::mappingTree ("NoSuchParameter", 0.25), nullptr);
    // With an empty identifier the title has nothing before the bracket, which is why the next
    // check looks for " (-50%)".
    macro (3).getMappingTree().appendChild (krvgui::mappingTree ("", -0.5), nullptr);
    macro (3).getMappingTree().appendChild (krvgui::mappingTree ("Glide", 0.1), nullptr);

    KRV_Macro_Display display (state(), &macro (3));
    EXPECT_EQ (display.count, 3);

    const auto texts = openMenu (display);
    EXPECT_TRUE (texts.contains ("NoSuchParameter (25%)"));
    EXPECT_TRUE (texts.contains (" (-50%)"));
    EXPECT_TRUE (texts.contains (nameOf ("Glide") + " (10%)"));

    ASSERT_TRUE (menus.choose ("Remove")); // the first listed: the unknown identifier
    // Only the chosen mapping goes: Glide stays, and the count drops from 3 to 2.
    EXPECT_FALSE (macro (3).getMapping ("NoSuchParameter").isValid());
    EXPECT_EQ (display.count, 2);
    EXPECT_TRUE (macro (3).getMapping ("Glide").isValid());
}

TEST_F (MacroDisplay, RemoveTakesOneAssignmentAndOneUndoBringsItBack)
{
    macro (4).getMappingTree().appendChild (krvgui::mappingTree ("Osc1Amp", 0.4), nullptr);
    macro (4).getMappingTree().appendChild (krvgui::mappingTree ("Glide", 0.2), nullptr);
    // With the history cleared, the removal is the only step the undo below can take back.
    undo().clearUndoHistory();

    KRV_Macro_Display display (state(), &macro (4));
    openMenu (display);
    // The first Remove in the menu belongs to Osc1Amp, the first appended.
    ASSERT_TRUE (menus.choose ("Remove"));

    EXPECT_FALSE (macro (4).getMapping ("Osc1Amp").isValid());
    EXPECT_TRUE (macro (4).getMapping ("Glide").isValid());
    EXPECT_EQ (display.count, 1);

    // The undo puts the mapping back in the tree. The count of 2 shows the display hears that
    // restore too, not only removals.
    undo().undo();
    EXPECT_TRUE (macro (4).getMapping ("Osc1Amp").isValid());
    EXPECT_EQ (display.count, 2);
}

TEST_F (MacroDisplay, RemoveAllEmptiesTheDisplayAtOnceAsOneUndoStepOfItsOwn)
{
    for (auto* id : { "Osc1Amp", "Osc2Amp", "Glide" })
        macro (1).getMappingTree().appendChild (krvgui::mappingTree (id, 0.3), nullptr);

    // An unrelated edit just before, still in the open undo transaction.
    undo().beginNewTransaction();
    // This edit sits in the transaction begun just above. If Remove All joined that transaction,
    // the undo below would also clear unrelatedEdit.
    state().state.setProperty ("unrelatedEdit", 1, &undo());

    KRV_Macro_Display display (state(), &macro (1));
    openMenu (display);
    ASSERT_TRUE (menus.choose ("Remove All"));

    EXPECT_EQ (macro (1).getMappingTree().getNumChildren(), 0);
    EXPECT_EQ (display.count, 0);

    // One undo brings back all three, in their order, and leaves the earlier edit alone.
    undo().undo();
    ASSERT_EQ (macro (1).getMappingTree().getNumChildren(), 3);
    // Children 0 and 2 are checked to show the three come back in their original order.
    EXPECT_EQ (macro (1).getMappingTree().getChild (0)["id"].toString(), "Osc1Amp");
    EXPECT_EQ (macro (1).getMappingTree().getChild (2)["id"].toString(), "Glide");
    EXPECT_EQ (display.count, 3);
    EXPECT_EQ ((int) state().state["unrelatedEdit"], 1);
}

TEST_F (MacroDisplay, FollowsTheMappingTreeWhenARestoreReplacesIt)
{
    KRV_Macro_Display display (state(), &macro (2));

    // The new tree holds two mappings and none of macro 2's old ones.
    juce::ValueTree restored ("macro2");
    restored.appendChild (krvgui::mappingTree ("Osc1Amp", 0.5), nullptr);
    restored.appendChild (krvgui::mappingTree ("Osc2Amp", 0.5), nullptr);
    // Assigning a ValueTree makes it refer to another node. The count of 2 shows the display
    // recounted from the new node.
    macro (2).getMappingTree() = restored;
    EXPECT_EQ (display.count, 2);

    // Still listening after the swap.
    macro (2).getMappingTree().appendChild (krvgui::mappingTree ("Glide", 0.5), nullptr);
    // A count of 3 shows the display now listens to the new node rather than the node it replaced.
    EXPECT_EQ (display.count, 3);
}
} // namespace
