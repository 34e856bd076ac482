// The macro knobs as host parameters (MacroProcessorParameter): mappings and amounts.
#include "support/MacroFixture.h"

#include <gtest/gtest.h>

namespace
{
// The knob is connected to the fixture's tree in the constructor, so amounts can be checked
// against the destination parameters' values.
struct MacroHostParameter : ::testing::Test
{
    MacroHostParameter()
    {
        macro.setParameterTree (&holder.tree);
    }

    // Appends with a null undo manager, so setting up a mapping never adds an undo step.
    void addMapping (const juce::String& id, const juce::var& amount = 0)
    {
        macro.getMappingTree().appendChild (krvtest::mapping (id, amount), nullptr);
    }

    krvtest::MacroTestProcessor holder;
    // Bound once; holder is declared first, so it already exists when this reference is set.
    vantik::MacroProcessorParameter& macro = holder.macro (1);
};
} // namespace

TEST_F (MacroHostParameter, StartsWithItsNameAndNoMappings)
{
    EXPECT_EQ (macro.getMappingTree().getType().toString(), "macro1");
    EXPECT_EQ (macro.getMappingTree()["name"].toString(), "Macro 1");
    EXPECT_EQ (macro.getMappingTree().getNumChildren(), 0);
    EXPECT_TRUE (macro.isMetaParameter());
    EXPECT_EQ (macro.getMappingAmount ("FilterFrequency"), 0.0f);
    EXPECT_FALSE (macro.getMapping ("FilterFrequency").isValid());
}

// The stored amount is limited so that the destination's value plus the amount stays in 0..1. With
// FilterFrequency at 0.8, a request of 0.5 becomes 0.2 and -1 becomes -0.8.
TEST_F (MacroHostParameter, AmountIsLimitedSoValuePlusAmountStaysInRange)
{
    addMapping ("FilterFrequency");
    addMapping ("ReverbSize");
    holder.set ("FilterFrequency", 0.8f);

    struct Case { const char* id; float request; float stored; };
    const Case cases[] = {
        { "FilterFrequency", 0.5f, 0.2f },
        { "FilterFrequency", -1.0f, -0.8f },
        { "FilterFrequency", 0.1f, 0.1f },
        { "ReverbSize", -0.3f, 0.0f }, // destination at 0: any negative request is stored as 0
        { "ReverbSize", 1.5f, 1.0f },
    };

    for (const auto& c : cases)
    {
        macro.setMappingAmount (c.id, c.request);
        EXPECT_NEAR (macro.getMappingAmount (c.id), c.stored, 1e-6f) << c.id << " " << c.request;
        // A mapping left at the integer 0 it was created with is not rewritten, so only a changed
        // amount is checked to be a double.
        if (c.stored != 0.0f) // an unchanged integer 0 stays as the editor wrote it
        {
            EXPECT_TRUE (macro.getMapping (c.id)["amount"].isDouble());
        }
    }
}

TEST_F (MacroHostParameter, SteppedDestinationsSnapTheAmountToTheirSteps)
{
    // snapToDiscreteAmount rounds to the destination's step of 0.25: 0.3 is 1.2 steps and rounds
    // to 1, giving 0.25.
    EXPECT_FLOAT_EQ (macro.snapToDiscreteAmount ("Stepped", 0.3f), 0.25f);   // 1.2 -> 1
    EXPECT_FLOAT_EQ (macro.snapToDiscreteAmount ("Stepped", -0.45f), -0.5f); // 1.8 -> 2
    // Negative zero comes back as positive zero, as the signbit check shows.
    EXPECT_EQ (macro.snapToDiscreteAmount ("Stepped", -0.0f), 0.0f);
    EXPECT_FALSE (std::signbit (macro.snapToDiscreteAmount ("Stepped", -0.0f)));

    addMapping ("Stepped");
    addMapping ("Halves");
    // With the destination at 0.5, the snapped -0.5 stays in range and is stored unchanged.
    holder.set ("Stepped", 0.5f);
    macro.setMappingAmount ("Stepped", -0.45f);
    EXPECT_FLOAT_EQ (macro.getMappingAmount ("Stepped"), -0.5f);
    macro.setMappingAmount ("Stepped", 0.3f);
    EXPECT_FLOAT_EQ (macro.getMappingAmount ("Stepped"), 0.25f);

    macro.setMappingAmount ("Halves", 0.3f); // interval 0.5 is not snapped
    EXPECT_FLOAT_EQ (macro.getMappingAmount ("Halves"), 0.3f);
}

// An increment is clamped like a set: 0.95 plus 0.1 stops at 1.0, and a second increment does not
// go past it.
TEST_F (MacroHostParameter, IncrementStopsAtTheTopOfTheRange)
{
    addMapping ("FilterFrequency", 0.95);
    macro.incrementMappingAmount ("FilterFrequency", 0.1f);
    EXPECT_FLOAT_EQ (macro.getMappingAmount ("FilterFrequency"), 1.0f);
    macro.incrementMappingAmount ("FilterFrequency", 0.1f);
    EXPECT_FLOAT_EQ (macro.getMappingAmount ("FilterFrequency"), 1.0f);
}

TEST_F (MacroHostParameter, AmountChangesNeverCreateMappingsAndIgnoreUnsuitableDestinations)
{
    // No mapping exists yet, so the request is dropped instead of creating one.
    macro.setMappingAmount ("FilterFrequency", 0.5f);
    EXPECT_EQ (macro.getMappingTree().getNumChildren(), 0);

    // An integer host parameter, an unknown identifier and a macro knob are not float destinations.
    for (auto id : { "FilterFrequencyLfoShape", "NoSuchParameter", "macro2" })
    {
        addMapping (id, 0.25);
        macro.setMappingAmount (id, 0.5f);
        EXPECT_FLOAT_EQ (macro.getMappingAmount (id), 0.25f) << id;
    }

    // A NaN or infinite request is refused, and the earlier 0.25 remains.
    addMapping ("ReverbSize", 0.25);
    for (auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        macro.setMappingAmount ("ReverbSize", bad);
        EXPECT_FLOAT_EQ (macro.getMappingAmount ("ReverbSize"), 0.25f);
    }
}

// A stored amount is read as a float. A number or a numeric string is converted; a non-numeric
// string, NaN, a value beyond float range such as 1e300, or a void var reads as 0.
TEST_F (MacroHostParameter, StoredAmountsAreReadSafely)
{
    struct Case { juce::var stored; float read; };
    const Case cases[] = {
        { 0.5, 0.5f }, { 1, 1.0f }, { "0.25", 0.25f }, { "abc", 0.0f },
        { std::numeric_limits<double>::quiet_NaN(), 0.0f }, { 1.0e300, 0.0f }, { juce::var(), 0.0f },
    };

    for (const auto& c : cases)
    {
        // Each case starts from an empty tree, so getMappingAmount finds the mapping just added
        // and not one left over from an earlier case.
        macro.getMappingTree().removeAllChildren (nullptr);
        addMapping ("FilterFrequency", c.stored);
        EXPECT_EQ (macro.getMappingAmount ("FilterFrequency"), c.read) << c.stored.toString();
    }
}

TEST_F (MacroHostParameter, ListenersHearTheKnobAgainWhenMappingsChange)
{
    krvtest::AnnouncementCounter counter;
    macro.addListener (&counter);

    // Resets the counter, runs the change and returns how many announcements it caused.
    const auto announcementsFor = [&] (auto&& change)
    {
        counter.count = 0;
        change();
        return counter.count;
    };

    // The knob is announced again only when a change can alter what it sends: a mapping added at
    // amount 0, or a removal, announces nothing, while a non-zero mapping, an amount change or a
    // name change announces once.
    EXPECT_EQ (announcementsFor ([&] { addMapping ("FilterFrequency", 0); }), 0); // as the editor creates it
    EXPECT_EQ (announcementsFor ([&] { addMapping ("ReverbSize", 0.3); }), 1);    // undo of a removal, patch load
    EXPECT_EQ (announcementsFor ([&] { addMapping ("OutputPan", -0.3); }), 0);
    EXPECT_EQ (announcementsFor ([&] { macro.setMappingAmount ("FilterFrequency", 0.4f); }), 1);
    EXPECT_EQ (announcementsFor ([&] { macro.getMappingTree().setProperty ("name", "Cutoff", nullptr); }), 1);
    EXPECT_EQ (announcementsFor ([&] { macro.getMappingTree().removeChild (0, nullptr); }), 0);

    macro.removeListener (&counter);
}

TEST_F (MacroHostParameter, RemovingAMappingIsOneUndoStep)
{
    addMapping ("FilterFrequency", 0.6);
    addMapping ("ReverbSize", 0.2);
    // Clears the history so the removal is the only step that can be undone.
    holder.undo.clearUndoHistory();

    struct AmountWatcher : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree& t, const juce::Identifier& p) override
        {
            if (p == juce::Identifier ("amount"))
                seen.add ((double) t[p]);
        }
        juce::Array<double> seen;
    } watcher;
    macro.getMappingTree().addListener (&watcher);

    // removeMapping first sets the amount to 0, so listeners see it drop, and then removes the
    // child, both in one transaction.
    macro.removeMapping ("FilterFrequency");
    EXPECT_EQ (watcher.seen, juce::Array<double> ({ 0.0 })); // listeners see the amount drop first
    EXPECT_FALSE (macro.getMapping ("FilterFrequency").isValid());
    EXPECT_EQ (macro.getMappingTree().getNumChildren(), 1);

    ASSERT_TRUE (holder.undo.undo());
    ASSERT_TRUE (macro.getMapping ("FilterFrequency").isValid());
    EXPECT_FLOAT_EQ (macro.getMappingAmount ("FilterFrequency"), 0.6f);
    EXPECT_EQ (macro.getMappingTree().getChild (0)["id"].toString(), "FilterFrequency");
    // No undo remains, so the amount drop and the removal were a single step.
    EXPECT_FALSE (holder.undo.canUndo());

    // A removal that finds no mapping leaves both children in place.
    macro.removeMapping ("NotMapped"); // still a transaction of its own, changing nothing
    EXPECT_EQ (macro.getMappingTree().getNumChildren(), 2);
    macro.getMappingTree().removeListener (&watcher);
}
