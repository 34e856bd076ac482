// Copy and paste of a parameter's LFO and envelope settings (XModClipboard).
#include "support/TestSupport.h"
#include "support/BareProcessor.h"
#include "VK_Shared_Lib/parameters/VK_ProcessorParameterFloat.h"
#include "VK_Shared_Lib/parameters/VK_ProcessorParameterInt.h"
#include "VK_Shared_Lib/parameters/VK_XModClipboard.h"
#include "synth/ParameterIDs.h"

#include <gtest/gtest.h>

namespace
{
// undo is declared before tree, so the undo manager exists when the tree is constructed with a
// pointer to it.
class ClipboardProcessor : public krvtest::BareProcessor
{
public:
    ClipboardProcessor() : tree (*this, &undo, "parameter_data", makeLayout()) {}

    const juce::String getName() const override { return "ClipboardProcessor"; }

    /** "Osc1Amp" and "FilterFrequency", each with its 14 sub-parameters (the shape an integer), and
        "Incomplete" with only the first 13. */
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        for (auto base : { "Osc1Amp", "FilterFrequency", "Incomplete" })
        {
            // Each base is a float in 0..1 with a default of 0.5. The paste test later checks that
            // it keeps this value.
            layout.add (std::make_unique<vantik::ProcessorParameterFloat> (base, base, juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
            for (int i = 0; i < 14; ++i)
            {
                const auto& suffix = vantik::XModParameterIDs::allSuffixes[i];
                // "Incomplete" stops before its fourteenth suffix, so it gets 13 sub-parameters.
                if (juce::String (base) == "Incomplete" && i == 13)
                    break;
                // LfoShape becomes an integer parameter in 0..9; every other sub-parameter is a
                // float in -1..1 with a default of 0.
                if (suffix == vantik::XModParameterIDs::LfoShape)
                    layout.add (std::make_unique<vantik::ProcessorParameterInt> (base + suffix, suffix, 0, 9, 0));
                else
                    layout.add (std::make_unique<vantik::ProcessorParameterFloat> (base + suffix, suffix, juce::NormalisableRange<float> (-1.0f, 1.0f), 0.0f));
            }
        }
        return layout;
    }

    // Collects the normalised values in allSuffixes order and skips missing sub-parameters, so
    // "Incomplete" gives a 13-element vector.
    std::vector<float> subValues (const juce::String& base)
    {
        std::vector<float> v;
        for (const auto& suffix : vantik::XModParameterIDs::allSuffixes)
            if (auto* p = tree.getParameter (base + suffix))
                v.push_back (p->getValue());
        return v;
    }

    juce::UndoManager undo { 30000, 30 };
    juce::AudioProcessorValueTreeState tree;
};

struct XModClipboardTest : ::testing::Test
{
    XModClipboardTest()
    {
        // Distinct values on the source; the shape (index 2) is an integer 0..9.
        for (int i = 0; i < 14; ++i)
        {
            auto* p = holder.tree.getParameter ("Osc1Amp" + vantik::XModParameterIDs::allSuffixes[i]);
            // Values are normalised. Index 2 (the shape) gets 3/9, the integer 3; the others get
            // 0.05 times (i + 1), from 0.05 up to 0.7, so no two entries are equal.
            p->setValueNotifyingHost (i == 2 ? 3.0f / 9.0f : 0.05f * (float) (i + 1));
        }
        settle();
    }

    /** Lets the parameter state write the parameters into its tree (where undo is recorded) and clears the history. */
    void settle()
    {
        // Waits until the tree holds every parameter value (limit 10000 in pumpUntil's units),
        // then clears the history so the setup writes cannot be undone.
        ASSERT_TRUE (krvtest::pumpUntil ([this] { return krvtest::treeHoldsEveryValue (holder.tree); }, 10000));
        holder.undo.clearUndoHistory();
    }

    ClipboardProcessor holder;
    // Declared after holder, so the clipboard is built on a tree that already exists.
    vantik::XModClipboard clipboard { holder.tree };
};
} // namespace

TEST_F (XModClipboardTest, NothingIsPastedWithoutACopyOrATarget)
{
    EXPECT_EQ (clipboard.target, nullptr); // right after construction there is none
    EXPECT_FALSE (clipboard.filled);

    const auto before = holder.subValues ("FilterFrequency");
    // A target alone pastes nothing while filled is false.
    clipboard.setTarget ("FilterFrequency");
    clipboard.paste(); // nothing copied yet
    EXPECT_EQ (holder.subValues ("FilterFrequency"), before);

    ASSERT_TRUE (clipboard.copyFrom ("Osc1Amp"));
    // An unknown name sets target back to null, so the paste that follows writes nothing even
    // though the clipboard is filled.
    clipboard.setTarget ("NoSuchParameter");
    EXPECT_EQ (clipboard.target, nullptr);
    clipboard.paste();
    EXPECT_EQ (holder.subValues ("FilterFrequency"), before);
}

TEST_F (XModClipboardTest, CopyTakesTheFourteenSettingsInTheirFixedOrder)
{
    ASSERT_TRUE (clipboard.copyFrom ("Osc1Amp"));
    EXPECT_TRUE (clipboard.filled);
    const auto values = holder.subValues ("Osc1Amp");

    for (size_t i = 0; i < 14; ++i)
    {
        // Each entry pairs a suffix with the value copied from it, in allSuffixes order.
        EXPECT_EQ (clipboard.entries[i].first, vantik::XModParameterIDs::allSuffixes[(int) i]);
        EXPECT_EQ (clipboard.entries[i].second, values[i]);
    }

    // A parameter without all fourteen sub-parameters is not copied; the clipboard keeps what it had.
    EXPECT_FALSE (clipboard.copyFrom ("Incomplete"));
    EXPECT_EQ (clipboard.entries[0].second, values[0]);
}

TEST_F (XModClipboardTest, PasteWritesAllFourteenInOneUndoStep)
{
    const auto source = holder.subValues ("Osc1Amp");
    const auto before = holder.subValues ("FilterFrequency");
    ASSERT_NE (source, before);

    ASSERT_TRUE (clipboard.copyFrom ("Osc1Amp"));
    clipboard.setTarget ("FilterFrequency");
    clipboard.paste();

    EXPECT_EQ (holder.subValues ("FilterFrequency"), source);
    // Only the 14 sub-parameters are written; the base keeps its default of 0.5, and the source is
    // unchanged.
    EXPECT_EQ (holder.tree.getParameter ("FilterFrequency")->getValue(), 0.5f); // the base is left alone
    EXPECT_EQ (holder.subValues ("Osc1Amp"), source);

    // The undo step exists only once the tree has caught up with the new parameter values, so this
    // waits before undoing.
    ASSERT_TRUE (krvtest::pumpUntil ([this] { return krvtest::treeHoldsEveryValue (holder.tree); }, 10000)); // recorded in one step
    ASSERT_TRUE (holder.undo.canUndo());
    ASSERT_TRUE (holder.undo.undo());
    // One undo step reverts all 14, and nothing older remains because settle cleared the history.
    EXPECT_FALSE (holder.undo.canUndo());

    const auto undone = holder.subValues ("FilterFrequency");
    for (size_t i = 0; i < 14; ++i)
        EXPECT_NEAR (undone[i], before[i], 1e-6f) << vantik::XModParameterIDs::allSuffixes[(int) i];

    ASSERT_TRUE (holder.undo.redo());
    EXPECT_EQ (holder.subValues ("FilterFrequency"), source);
}

TEST_F (XModClipboardTest, PasteOntoTheSourceChangesNothingAndMissingSubParametersAreSkipped)
{
    ASSERT_TRUE (clipboard.copyFrom ("Osc1Amp"));
    const auto source = holder.subValues ("Osc1Amp");
    clipboard.setTarget ("Osc1Amp");
    // Pasting a parameter's own values onto it changes none of them.
    clipboard.paste();
    EXPECT_EQ (holder.subValues ("Osc1Amp"), source);

    clipboard.setTarget ("Incomplete");
    clipboard.paste();
    const auto pasted = holder.subValues ("Incomplete");
    // Suffixes missing on the target are skipped: the first 13 copied values land, and the
    // fourteenth has nowhere to go.
    ASSERT_EQ (pasted.size(), 13u);
    EXPECT_EQ (pasted, std::vector<float> (source.begin(), source.begin() + 13));
}
