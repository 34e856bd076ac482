// What the XMod editor's Clear and Clear All do to the real processor's parameters, and which lock
// switches darken the editor for which selected parameter.
#include "gui/panels/KRV_XModEditing.h"

#include "VK_Shared_Lib/parameters/VK_StateNodes.h"
#include "VK_Shared_Lib/parameters/VK_XModParameterIDs.h"
#include "VK_Shared_Lib/parameters/VK_XModProcessorParameterGenerator.h"
#include "harness/EditorProcessorFixture.h"
#include "support/BareProcessor.h"

#include <map>

namespace
{
namespace SN = Constants::StateNodes;
using XModEditing::OverlayChange;

// One call of overlayChangeFor: the tree property that changed, its new value, the selected
// parameter's ID and the change expected for the cover.
struct OverlayCase
{
    juce::Identifier property;
    juce::var value;
    const char* selected;
    OverlayChange expected;
};

TEST (XModEditingOverlay, FollowsTheLockOfTheSelectedParametersGroup)
{
    // Lock values come as bool, int and double: true, 1 and 1.0 all count as on, and false, 0 and
    // 0.0 as off. A lock of a group the selection is not in gives keep, which leaves the cover as
    // it is.
    const OverlayCase cases[] = {
        { SN::ReverbLock, true, "ReverbDecay", OverlayChange::show },
        { SN::ReverbLock, false, "ReverbDecay", OverlayChange::hide },
        { SN::ReverbLock, true, "ReverbPredelay", OverlayChange::show },
        { SN::ReverbLock, true, "FilterFrequency", OverlayChange::keep },
        { SN::ReverbLock, false, "DelayTimeL", OverlayChange::keep },
        { SN::DelayLock, true, "DelayTimeL", OverlayChange::show },
        { SN::DelayLock, 1, "DelayFeedback", OverlayChange::show },
        { SN::DelayLock, 0, "DelayFeedback", OverlayChange::hide },
        { SN::DelayLock, true, "ReverbMix", OverlayChange::keep },
        { SN::ReleaseLock, true, "VcaRelease", OverlayChange::show },
        { SN::ReleaseLock, 1.0, "FilterRelease", OverlayChange::show },
        { SN::ReleaseLock, 0.0, "FilterRelease", OverlayChange::hide },
        { SN::ReleaseLock, true, "VcaAttack", OverlayChange::keep },
        // Any other property of the tree hides the overlay, whatever is selected.
        { SN::GlobalTempo, 133.0, "ReverbDecay", OverlayChange::hide },
        { SN::BendRangeLock, true, "ReverbDecay", OverlayChange::hide },
        { SN::LegatoPortaLock, true, "Glide", OverlayChange::hide },
        { SN::CurrentReverbPreset, 2, "FilterFrequency", OverlayChange::hide },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XModEditing::overlayChangeFor (c.property, c.value, c.selected), c.expected)
            << c.property.toString() << " = " << c.value.toString() << " with " << c.selected << " selected";
}

TEST (XModEditingOverlay, TheLockGroupsAreTheParametersTheProcessorLocks)
{
    // lockedGroupFor returns a pointer to the group's parameter IDs, compared here in exactly this
    // order.
    EXPECT_EQ (*XModEditing::lockedGroupFor (SN::ReverbLock),
               juce::StringArray ({ "ReverbState", "ReverbSize", "ReverbDamping", "ReverbModFreq",
                                    "ReverbModDepth", "ReverbPredelay", "ReverbDecay", "ReverbMix" }));
    EXPECT_EQ (*XModEditing::lockedGroupFor (SN::DelayLock),
               juce::StringArray ({ "DelayMode", "DelayAmount", "DelayFeedback", "DelayTimeL",
                                    "DelayTimeR", "DelayLink", "DelayState", "DelaySync" }));
    EXPECT_EQ (*XModEditing::lockedGroupFor (SN::ReleaseLock), juce::StringArray ({ "VcaRelease", "FilterRelease" }));
    // A property with no lock group gives a null pointer rather than an empty list.
    EXPECT_EQ (XModEditing::lockedGroupFor (SN::BendRangeLock), nullptr);
}

//==============================================================================
/** The real processor with every parameter moved off its default, the tree flushed and the undo
    history empty, so that a reset and its undo can be seen on every one of the 609 parameters. */
struct XModEditingTest : krvgui::EditorProcessorFixture
{
    XModEditingTest()
    {
        // Choosing the far side of 0.5 moves each parameter away from its default: a default of
        // 0.0 is set to 0.8, and a default of 1.0 to 0.2.
        for (auto* p : state().processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                ranged->setValueNotifyingHost (ranged->getDefaultValue() < 0.5f ? 0.8f : 0.2f);

        // The baseline is taken only once the tree holds every value, so later comparisons are not
        // made against writes still in flight.
        settle();
        before = values();
    }

    /** Lets the parameter state write the values into its tree, where undo is recorded. */
    void settle()
    {
        // A fatal assertion here returns only from this helper, but the test still fails. The wait
        // is bounded by the limit of 10000 passed to pumpUntil.
        ASSERT_TRUE (krvtest::pumpUntil ([this] { return krvtest::treeHoldsEveryValue (state()); }, 10000));
    }

    // Normalised values keyed by parameter ID for every ranged parameter. Two snapshots compare
    // equal only when no such parameter changed.
    std::map<juce::String, float> values()
    {
        std::map<juce::String, float> v;
        for (auto* p : state().processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                v[ranged->getParameterID()] = ranged->getValue();
        return v;
    }

    static bool isSubParameter (juce::AudioProcessorParameter* p)
    {
        // Sub-parameters are told apart from base parameters by their type alone, not by their
        // IDs.
        return dynamic_cast<vantik::ModulatorParameterBase*> (p) != nullptr;
    }

    std::map<juce::String, float> before;
};

TEST_F (XModEditingTest, TheSetUpMovedEveryParameterThatCanMove)
{
    int moved = 0, subParameters = 0;
    for (auto* p : state().processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        moved += ranged->getValue() != ranged->getDefaultValue() ? 1 : 0;
        subParameters += isSubParameter (p) ? 1 : 0;
    }
    // 36 times 14 is 504 sub-parameters. Since more than that moved, base parameters were moved as
    // well.
    EXPECT_EQ (subParameters, 36 * 14);
    EXPECT_GT (moved, 36 * 14);
}

TEST_F (XModEditingTest, ClearResetsExactlyTheSelectedParametersFourteenInOneUndoStep)
{
    for (const juce::String base : { "Osc1Amp", "FilterFrequency", "ReverbMix" })
    {
        SCOPED_TRACE (base);
        // The history is cleared for each base, so the canUndo check at the end shows that each
        // clear was exactly one undo step.
        undo().clearUndoHistory();

        XModEditing::clearModulation (state(), base);

        for (const auto& [id, value] : values())
        {
            auto& p = param (id);
            // A sub-parameter of base is its ID followed by one of the known suffixes; for
            // example, base Osc1Amp and ID Osc1AmpLfoRate leave the suffix LfoRate.
            const bool ownSub = id.startsWith (base) && vantik::XModParameterIDs::allSuffixes.contains (id.substring (base.length()));
            if (ownSub)
                EXPECT_EQ (value, p.getDefaultValue()) << id;
            else
                EXPECT_EQ (value, before[id]) << id;
        }

        // The tree must hold the reset values before undoing, because undo is recorded there. The
        // second settle waits again before the parameters are compared with the baseline.
        settle();
        EXPECT_TRUE (undo().undo());
        settle();
        EXPECT_EQ (values(), before);
        EXPECT_FALSE (undo().canUndo());
    }
}

TEST_F (XModEditingTest, ClearAllResetsEverySubParameterAndNoBaseParameterInOneUndoStep)
{
    undo().clearUndoHistory();

    // No selection is passed: the call covers every base parameter at once.
    XModEditing::clearAllModulation (state());

    int reset = 0;
    for (const auto& [id, value] : values())
    {
        auto& p = param (id);
        if (isSubParameter (&p))
        {
            EXPECT_EQ (value, p.getDefaultValue()) << id;
            ++reset;
        }
        else
        {
            EXPECT_EQ (value, before[id]) << id;
        }
    }
    EXPECT_EQ (reset, 504);

    settle();
    EXPECT_TRUE (undo().undo());
    settle();
    EXPECT_EQ (values(), before);
    EXPECT_FALSE (undo().canUndo());
}

TEST_F (XModEditingTest, ALockedSubParameterKeepsItsValueAndItsTreeEntry)
{
    // The lock is written with no undo manager, so it adds nothing to the undo history.
    processor->getProcessorTree().setProperty (SN::ReverbLock, true, nullptr);
    // Precondition: with ReverbLock on, the Reverb group's sub-parameters report themselves
    // locked.
    ASSERT_TRUE (vantik::ProcessorParameterBase::isLocked (&param ("ReverbDecayLfoRate")));

    XModEditing::clearModulation (state(), "ReverbDecay");

    // Listeners hear the value the parameter holds, not the default it refused, so the parameter
    // state's tree (what an undo would restore) and the controls stay with the real value.
    settle();
    // Each of the 14 sub-parameters of ReverbDecay must still hold the value the constructor gave
    // it.
    for (const auto& suffix : vantik::XModParameterIDs::allSuffixes)
        EXPECT_EQ (norm ("ReverbDecay" + suffix), before["ReverbDecay" + suffix]) << suffix;
}
} // namespace
