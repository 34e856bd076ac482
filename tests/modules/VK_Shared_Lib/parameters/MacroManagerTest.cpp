// The macro manager (MacroManager): registry, save and restore of the mappings.
#include "support/MacroFixture.h"
#include "VK_Shared_Lib/parameters/VK_MacroManager.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
// Declaration order matters here: members are built in the order written, so holder and its tree
// exist before the manager is constructed on holder.tree.
struct MacroManagerTest : ::testing::Test
{
    krvtest::MacroTestProcessor holder;
    vantik::MacroManager manager { holder.tree };
};

// Each engine parameter stays owned by the test, while the manager receives only the raw pointer
// from get(); the unique_ptr must live until the last lookup, because the manager hands back those
// same pointers.
template <typename P>
std::unique_ptr<P> engineParameter()
{
    return std::make_unique<P>();
}
} // namespace

// Once the manager exists, each of the four knobs reports the fixture's tree. getMacroParameter
// resolves only the knob identifiers, so an ordinary host parameter and an unknown name both give
// null.
TEST_F (MacroManagerTest, HandsTheMacroKnobsTheParameterTree)
{
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ (holder.macro (k).getParameterTree(), &holder.tree);

    EXPECT_NE (manager.getMacroParameter ("macro3"), nullptr);
    EXPECT_EQ (manager.getMacroParameter ("FilterFrequency"), nullptr); // not a macro knob
    EXPECT_EQ (manager.getMacroParameter ("nothing"), nullptr);
}

TEST_F (MacroManagerTest, RegistryKeepsVoiceOrderAndFindsOnlySuitableTargets)
{
    std::vector<std::unique_ptr<vantik::RampedQueueableParameter>> voices;
    // The registry keeps entries in the order they were added, so the vector index of each pointer
    // is the voice number it answers for.
    for (int v = 0; v < 16; ++v)
    {
        voices.push_back (engineParameter<vantik::RampedQueueableParameter>());
        manager.addParameter (voices.back().get(), "FilterFrequency");
    }

    auto feedback = engineParameter<vantik::RampedParameter>();
    manager.addParameter (feedback.get(), "DelayFeedback");
    auto shape = engineParameter<vantik::StaticParameter>();
    manager.addParameter (shape.get(), "FilterFrequencyLfoShape");
    // A null parameter with no identifier registers nothing: the count below stays at five.
    manager.addParameter (nullptr);

    std::array<std::unique_ptr<vantik::RampedParameter>, 3> partial;
    for (auto& p : partial)
        manager.addParameter ((p = engineParameter<vantik::RampedParameter>()).get(), "Partial");

    // Seventeen entries are one more than the sixteen voices, so findMacroTarget refuses this
    // identifier for every voice, even voice 0.
    std::array<std::unique_ptr<vantik::RampedParameter>, 17> tooMany;
    for (auto& p : tooMany)
        manager.addParameter ((p = engineParameter<vantik::RampedParameter>()).get(), "TooMany");

    ASSERT_NE (manager.findEngineParameters ("FilterFrequency"), nullptr);
    EXPECT_EQ (manager.findEngineParameters ("FilterFrequency")->size(), 16u);
    EXPECT_EQ ((*manager.findEngineParameters ("FilterFrequency"))[5], voices[5].get());
    EXPECT_EQ (manager.findEngineParameters ("DelayFeedback")->size(), 1u);
    EXPECT_EQ (manager.findEngineParameters ("Unknown"), nullptr);
    // The five are FilterFrequency, DelayFeedback, FilterFrequencyLfoShape, Partial and TooMany.
    // Asking for "Unknown" above added no sixth entry.
    EXPECT_EQ (manager.getNumRegisteredIdentifiers(), 5u); // lookups never insert

    // findMacroTarget gives entry [voice] when the list has one entry per voice, the single entry
    // for every voice when there is just one, and null for a voice outside 0..15, for a static
    // parameter and for an identifier with no entries.
    struct Case { const char* id; int voice; vantik::RampedParameter* expected; };
    const Case cases[] = {
        { "FilterFrequency", 5, voices[5].get() },
        { "FilterFrequency", 15, voices[15].get() },
        { "FilterFrequency", 16, nullptr },
        { "FilterFrequency", -1, nullptr },
        { "DelayFeedback", 9, feedback.get() },      // a global module: every voice writes the one entry
        { "FilterFrequencyLfoShape", 0, nullptr },   // a static parameter takes no offset
        { "Partial", 2, partial[2].get() },
        { "Partial", 7, nullptr },                   // no entry for this voice
        { "TooMany", 0, nullptr },                   // more entries than voices
        { "Unknown", 0, nullptr },
        { "", 0, nullptr },
    };

    for (const auto& c : cases)
        EXPECT_EQ (manager.findMacroTarget (c.id, c.voice), c.expected) << c.id << " voice " << c.voice;

    // The eleven target lookups did not register anything either.
    EXPECT_EQ (manager.getNumRegisteredIdentifiers(), 5u);
}

TEST_F (MacroManagerTest, FreshInstrumentSavesFourNamedEmptyMacros)
{
    // getMappingTree builds a new "macro_data" tree with one child per knob, typed macro1 to
    // macro4.
    const auto data = manager.getMappingTree();
    EXPECT_EQ (data.getType().toString(), "macro_data");
    ASSERT_EQ (data.getNumChildren(), 4);

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (data.getChild (i).getType().toString(), "macro" + juce::String (i + 1));
        EXPECT_EQ (data.getChild (i)["name"].toString(), "Macro " + juce::String (i + 1));
        EXPECT_EQ (data.getChild (i).getNumChildren(), 0);
    }
}

// Two mappings go on macro 1 and one on macro 3; macros 2 and 4 stay empty.
TEST_F (MacroManagerTest, SaveAndRestoreReproduceTheMappingTreesExactly)
{
    auto& m1 = holder.macro (1).getMappingTree();
    m1.setProperty ("name", "Brightness", nullptr);
    // The 15 significant digits show that restore keeps the amount a double at full precision, not
    // a string or a float.
    m1.appendChild (krvtest::mapping ("ReverbSize", 0.123456789012345), nullptr);
    m1.appendChild (krvtest::mapping ("FilterFrequency", -0.5), nullptr);
    holder.macro (3).getMappingTree().appendChild (krvtest::mapping ("OutputPan", 1.0), nullptr);

    const auto saved = manager.getMappingTree();
    // The XML text is a snapshot, so a change to the shared live trees would show up as a
    // difference.
    const auto savedXml = saved.toXmlString();

    // The saved tree is a copy: changing the live trees leaves it alone.
    m1.removeAllChildren (nullptr);
    m1.setProperty ("name", "Other", nullptr);
    holder.macro (3).getMappingTree().removeAllChildren (nullptr);
    holder.macro (4).getMappingTree().appendChild (krvtest::mapping ("ReverbSize", 0.3), nullptr);
    EXPECT_EQ (saved.toXmlString(), savedXml);

    // Restore replaces every macro the saved tree names. Macro 4 is named there with no children,
    // so the mapping added after the save is cleared.
    manager.restoreMappings (saved);

    const auto restored = manager.getMappingTree();
    EXPECT_TRUE (restored.isEquivalentTo (saved)) << restored.toXmlString();
    EXPECT_EQ (m1.getChild (0)["id"].toString(), "ReverbSize");
    EXPECT_TRUE (m1.getChild (0)["amount"].isDouble());
    EXPECT_EQ ((double) m1.getChild (0)["amount"], 0.123456789012345);
    EXPECT_EQ (holder.macro (4).getMappingTree().getNumChildren(), 0);

    // The whole restore can be undone.
    EXPECT_TRUE (holder.undo.canUndo());
}

// Each knob starts with a mapping whose amount is 0.1 times its number, so an untouched macro can
// be told apart afterwards.
TEST_F (MacroManagerTest, RestoreTouchesOnlyTheMacrosTheTreeMentions)
{
    for (int k = 1; k <= 4; ++k)
        holder.macro (k).getMappingTree().appendChild (krvtest::mapping ("ReverbSize", 0.1 * k), nullptr);
    const auto before = manager.getMappingTree();

    juce::ValueTree data ("macro_data");
    data.appendChild (juce::ValueTree ("macro2", { { "name", "Second" } }, { krvtest::mapping ("FilterFrequency", 0.7) }), nullptr);
    // A mentioned macro is replaced as a whole, properties and children alike, so an entry with
    // nothing in it empties that knob.
    data.appendChild (juce::ValueTree ("macro3"), nullptr); // no name: macro 3 loses its name and mappings
    // "macro9" names no knob and "junk" is no macro, so restore passes over both.
    data.appendChild (juce::ValueTree ("macro9"), nullptr);
    data.appendChild (juce::ValueTree ("junk"), nullptr);
    manager.restoreMappings (data);

    const auto after = manager.getMappingTree();
    EXPECT_TRUE (after.getChild (0).isEquivalentTo (before.getChild (0)));
    EXPECT_TRUE (after.getChild (3).isEquivalentTo (before.getChild (3)));
    EXPECT_EQ (after.getChild (1)["name"].toString(), "Second");
    ASSERT_EQ (after.getChild (1).getNumChildren(), 1);
    EXPECT_EQ (after.getChild (1).getChild (0)["id"].toString(), "FilterFrequency");
    // Restore copies the properties and mappings into the knob's own tree and keeps that tree's
    // type.
    EXPECT_EQ (after.getChild (1).getType().toString(), "macro2"); // the type stays the macro's
    EXPECT_FALSE (after.getChild (2).hasProperty ("name"));
    EXPECT_EQ (after.getChild (2).getNumChildren(), 0);

    // An invalid tree and a "macro_data" with no children both leave every knob as it was.
    manager.restoreMappings ({});
    manager.restoreMappings (juce::ValueTree ("macro_data"));
    EXPECT_TRUE (manager.getMappingTree().isEquivalentTo (after));
}

// setMacroNames matches children to knobs by position, not by type, and copies all their
// properties. A knob with no child loses every property, and the mappings (children) are never
// touched.
TEST_F (MacroManagerTest, MacroNamesComeFromTheChildrenInOrderAndLeaveMappingsAlone)
{
    holder.macro (1).getMappingTree().appendChild (krvtest::mapping ("ReverbSize", 0.5), nullptr);

    juce::ValueTree names ("macro_data");
    // The type "anything" is ignored: as the first child, it names macro 1.
    names.appendChild (juce::ValueTree ("anything", { { "name", "Wobble" } }), nullptr);
    names.appendChild (juce::ValueTree ("macro2", { { "name", "Air" }, { "colour", 3 } }), nullptr);
    manager.setMacroNames (names);

    EXPECT_EQ (holder.macro (1).getMappingTree()["name"].toString(), "Wobble");
    EXPECT_EQ (holder.macro (1).getMappingTree().getNumChildren(), 1);
    EXPECT_EQ (holder.macro (2).getMappingTree()["name"].toString(), "Air");
    EXPECT_EQ ((int) holder.macro (2).getMappingTree()["colour"], 3);
    EXPECT_EQ (holder.macro (3).getMappingTree().getNumProperties(), 0); // no child: all properties go
    EXPECT_EQ (holder.macro (4).getMappingTree().getNumProperties(), 0);

    // An invalid tree has no children, so all four knobs lose their properties, while macro 1
    // keeps its one mapping.
    manager.setMacroNames ({});
    EXPECT_EQ (holder.macro (1).getMappingTree().getNumProperties(), 0);
    EXPECT_EQ (holder.macro (1).getMappingTree().getNumChildren(), 1);
}

TEST_F (MacroManagerTest, RestoreTakesNothingNestedBelowTheMappings)
{
    // A mapping with a deep chain of children below it, as a hostile file could carry.
    auto hostile = krvtest::mapping ("ReverbSize", 0.5);
    // A ValueTree copy is a shared handle, so appending below tip extends the tree that hostile
    // refers to.
    auto tip = hostile;
    for (int depth = 0; depth < 2000; ++depth)
    {
        juce::ValueTree deeper ("Deep", { { "id", "FilterFrequency" } });
        tip.appendChild (deeper, nullptr);
        tip = deeper;
    }

    juce::ValueTree data ("macro_data");
    data.appendChild (juce::ValueTree ("macro1", { { "name", "Deep" } }, { hostile, krvtest::mapping ("OutputPan", -0.25) }), nullptr);
    // Only the mapping nodes themselves are taken: the 2000-level chain under the first one must
    // not arrive.
    manager.restoreMappings (data);

    const auto& tree = holder.macro (1).getMappingTree();
    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_EQ (tree.getChild (0)["id"].toString(), "ReverbSize");
    EXPECT_EQ ((double) tree.getChild (0)["amount"], 0.5);
    EXPECT_EQ (tree.getChild (0).getNumChildren(), 0);
    EXPECT_EQ ((double) tree.getChild (1)["amount"], -0.25);
    EXPECT_EQ (tree["name"].toString(), "Deep");

    // Undo brings back the previous (empty) mappings.
    ASSERT_TRUE (holder.undo.undo());
    EXPECT_EQ (holder.macro (1).getMappingTree().getNumChildren(), 0);
}
