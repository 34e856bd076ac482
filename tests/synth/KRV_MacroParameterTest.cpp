// Macro offsets on the engine parameters of every voice (KRV_MacroParameter, curves, velocity and aftertouch).
#include "support/MacroRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using krvtest::MacroRig;

namespace
{
float offsetOf (vantik::RampedParameter& p) { return p.macroOffset.load(); }
} // namespace

TEST (MacroOffsets, KnobAtHalfWithAmountPointFourShiftsTheDeliveredValueInEveryVoice)
{
    for (const bool product : { false, true })
    {
        MacroRig rig (product);
        rig.holder.set ("FilterFrequency", 0.2f);
        rig.holder.set ("OutputPan", 0.5f); // 0 in -1..1
        rig.map (1, "FilterFrequency", 0.4);
        rig.map (1, "OutputPan", 0.4);
        rig.settle();

        // No knob movement yet: knob 0 gives no offset.
        EXPECT_FLOAT_EQ (rig.filter[3]->delivered, 0.2f);

        rig.holder.set ("macro1", 0.5f);
        rig.settle();

        for (size_t v = 0; v < rig.voices.size(); ++v)
        {
            EXPECT_FLOAT_EQ (offsetOf (rig.filter[v]->parameter), 0.2f) << "voice " << v;
            EXPECT_FLOAT_EQ (rig.filter[v]->delivered, 0.4f) << "voice " << v;
            EXPECT_FLOAT_EQ (rig.pan[v]->delivered, 0.4f) << "voice " << v; // normalised 0.5 + 0.2 -> 0.4 in -1..1
        }

        // The host parameter itself is untouched.
        EXPECT_FLOAT_EQ (rig.holder.get ("FilterFrequency"), 0.2f);
    }
}

TEST (MacroOffsets, ResponseCurvesShapeTheProductOffset)
{
    MacroRig rig;
    rig.map (1, "FilterFrequency", 0.4);
    rig.map (1, "OutputPan", 0.4);
    rig.map (1, "ReverbSize", -0.5);
    rig.setCurve ("FilterFrequency", 3);  // x²
    rig.setCurve ("OutputPan", 13);       // bipolar linear
    rig.holder.set ("macro1", 0.5f);
    rig.settle();

    EXPECT_FLOAT_EQ (offsetOf (rig.filter[0]->parameter), 0.1f);  // 0.4 × 0.25
    EXPECT_FLOAT_EQ (offsetOf (rig.pan[0]->parameter), 0.0f);     // 0.4 × (2 × 0.5 − 1)
    EXPECT_FLOAT_EQ (offsetOf (rig.reverb->parameter), -0.25f);   // curve 0 for a destination without an entry
    EXPECT_FLOAT_EQ (rig.filter[0]->delivered, 0.1f);

    rig.holder.set ("macro1", 0.0f);
    rig.settle();
    EXPECT_FLOAT_EQ (offsetOf (rig.pan[7]->parameter), -0.4f);
    EXPECT_FLOAT_EQ (offsetOf (rig.filter[7]->parameter), 0.0f);
}

TEST (MacroOffsets, BipolarCurveAtKnobZeroWaitsForTheFirstUpdate)
{
    MacroRig rig;
    rig.map (1, "OutputPan", 0.4);
    rig.setCurve ("OutputPan", 13);
    rig.settle();
    EXPECT_FLOAT_EQ (offsetOf (rig.pan[0]->parameter), -0.4f); // a mapping change is an update

    // A voice built while the mapping already exists writes nothing until something updates it.
    krvtest::MacroVoice late (rig.holder.tree, [&] { return std::make_unique<KRV_MacroParameter> (rig.manager, 1, rig.holder.tree, rig.curves); });
    rig.pan[1]->parameter.macroOffset = 0.0f;
    for (int i = 0; i < 4; ++i)
        late.processParameterChangeQueue (32);
    EXPECT_FLOAT_EQ (offsetOf (rig.pan[1]->parameter), 0.0f);

    late.macro (1).updateOffsets(); // as a note's velocity does
    EXPECT_FLOAT_EQ (offsetOf (rig.pan[1]->parameter), -0.4f);
}

TEST (MacroOffsets, VelocityAndAftertouchAddToTheKnobPerVoice)
{
    MacroRig rig;
    rig.map (1, "FilterFrequency", 0.6);
    rig.settle();

    auto& voice0 = rig.macro (0, 1);
    auto& voice1 = rig.macro (1, 1);
    voice0.velocityAmount = voice1.velocityAmount = 1.0f;
    voice0.velocityValue = 0.5f;
    voice1.velocityValue = 1.0f;
    voice0.updateOffsets();
    voice1.updateOffsets();

    EXPECT_FLOAT_EQ (offsetOf (rig.filter[0]->parameter), 0.3f);
    EXPECT_FLOAT_EQ (offsetOf (rig.filter[1]->parameter), 0.6f);
    EXPECT_FLOAT_EQ (offsetOf (rig.filter[2]->parameter), 0.0f);

    voice0.aftertouchAmount = 0.5f;
    voice0.aftertouchValue = 0.4f;
    voice0.updateOffsets();
    EXPECT_FLOAT_EQ (offsetOf (rig.filter[0]->parameter), 0.6f * (0.5f * 0.4f + 0.5f));
}

TEST (MacroOffsets, ProductClampsTheSumWhileTheGenericKindDoesNot)
{
    for (const bool product : { false, true })
    {
        MacroRig rig (product, 2);
        rig.map (1, "FilterFrequency", 0.4);
        rig.holder.set ("macro1", 1.0f);
        rig.settle();

        auto& m = rig.macro (0, 1);
        m.velocityAmount = 1.0f;
        m.velocityValue = 0.5f; // sum 1.5
        m.updateOffsets();
        EXPECT_FLOAT_EQ (offsetOf (rig.filter[0]->parameter), product ? 0.4f : 0.6f);
    }
}

TEST (MacroOffsets, CurveNumbersOutsideTheTableAndStrangeEntries)
{
    struct Case { juce::var curve; float expected; };
    const Case cases[] = {
        { 30, 0.2f },              // 26 or more: curve 0
        { 26, 0.2f },
        { -1, 0.0f },              // negative: no offset
        { "3", 0.1f },
        { "abc", 0.2f },
        { 3.9, 0.1f },             // read as an integer
        { std::numeric_limits<double>::quiet_NaN(), 0.2f },
        { 1.0e300, 0.2f },
        { -1.0e300, 0.0f },
        { juce::var(), 0.2f },
    };

    for (const auto& c : cases)
    {
        MacroRig rig (true, 1);
        rig.map (1, "FilterFrequency", 0.4);
        rig.setCurve ("FilterFrequency", c.curve);
        rig.setCurve ("FilterFrequency", 3); // a second entry for the same destination does not count
        rig.holder.set ("macro1", 0.5f);
        rig.settle();
        EXPECT_FLOAT_EQ (offsetOf (rig.filter[0]->parameter), c.expected) << c.curve.toString();
    }
}

TEST (MacroOffsets, CurveChangesReachTheVoices)
{
    MacroRig rig (true, 2);
    rig.map (1, "FilterFrequency", 0.4);
    rig.holder.set ("macro1", 0.5f);
    rig.settle();
    EXPECT_FLOAT_EQ (offsetOf (rig.filter[1]->parameter), 0.2f);

    rig.setCurve ("FilterFrequency", 3);
    rig.settle();
    EXPECT_FLOAT_EQ (offsetOf (rig.filter[1]->parameter), 0.1f);

    rig.curves.tree.getChild (0).setProperty ("curve", 4, nullptr); // x⁴
    rig.settle();
    EXPECT_FLOAT_EQ (offsetOf (rig.filter[1]->parameter), 0.4f * 0.0625f);

    rig.curves.tree.removeAllChildren (nullptr); // a patch load empties the curves
    rig.settle();
    EXPECT_FLOAT_EQ (offsetOf (rig.filter[1]->parameter), 0.2f);
}

TEST (MacroOffsets, AmountChangesAndRemovalsReachEveryVoice)
{
    MacroRig rig;
    rig.map (1, "FilterFrequency", 0.4);
    rig.holder.set ("macro1", 0.5f);
    rig.settle();

    rig.holder.set ("FilterFrequency", 0.6f); // room below for a negative amount
    rig.holder.macro (1).setMappingAmount ("FilterFrequency", -0.5f);
    rig.settle();
    EXPECT_FLOAT_EQ (offsetOf (rig.filter[9]->parameter), -0.25f);
    EXPECT_FLOAT_EQ (rig.filter[9]->delivered, 0.35f);

    // The removal is one undo step of its own: the knob and the frequency are in the tree before it.
    ASSERT_TRUE (krvtest::pumpUntil ([&] { return krvtest::treeHoldsEveryValue (rig.holder.tree); }, 10000));
    rig.holder.macro (1).removeMapping ("FilterFrequency");

    // Before the message thread resolves the new mappings, the offset is already gone in every voice.
    for (auto& f : rig.filter)
        EXPECT_EQ (offsetOf (f->parameter), 0.0f);

    rig.settle();
    for (auto& f : rig.filter)
        EXPECT_FLOAT_EQ (f->delivered, 0.6f);

    // Undoing the removal brings the mapping back.
    ASSERT_TRUE (rig.holder.undo.undo());
    rig.settle();
    EXPECT_FLOAT_EQ (offsetOf (rig.filter[4]->parameter), -0.25f);
}

TEST (MacroOffsets, AGlobalDestinationTakesTheLastVoicesOffset)
{
    MacroRig rig (true, 3);
    rig.map (2, "ReverbSize", 0.8);
    rig.settle();

    auto& m = rig.macro (1, 2);
    m.velocityAmount = 1.0f;
    m.velocityValue = 0.25f;
    m.updateOffsets();
    EXPECT_FLOAT_EQ (offsetOf (rig.reverb->parameter), 0.2f);

    rig.macro (2, 2).updateOffsets();
    EXPECT_FLOAT_EQ (offsetOf (rig.reverb->parameter), 0.0f);
}

TEST (MacroOffsets, AnOffsetWrittenFromAnOldSnapshotIsClearedWhenTheNewOneIsTaken)
{
    MacroRig rig (true, 2);
    rig.map (1, "FilterFrequency", 0.5);
    rig.map (1, "OutputPan", 0.5);
    rig.holder.set ("macro1", 1.0f);
    rig.settle();
    ASSERT_FLOAT_EQ (offsetOf (rig.filter[0]->parameter), 0.5f);

    // The mapping goes; before the new mappings are resolved, the audio side still updates with the old ones.
    rig.holder.macro (1).getMappingTree().removeChild (0, nullptr);
    EXPECT_EQ (offsetOf (rig.filter[0]->parameter), 0.0f);
    rig.holder.set ("macro1", 0.8f);
    rig.runBlocks (8);
    EXPECT_FLOAT_EQ (offsetOf (rig.filter[0]->parameter), 0.4f); // stale

    // Two resolutions before the audio side takes either: the second must still clear the destination.
    rig.macro (0, 1).publishMappings();
    rig.macro (0, 1).publishMappings();
    rig.settle();
    EXPECT_EQ (offsetOf (rig.filter[0]->parameter), 0.0f);
    EXPECT_FLOAT_EQ (offsetOf (rig.pan[0]->parameter), 0.4f);
    EXPECT_EQ (offsetOf (rig.filter[1]->parameter), 0.0f);
}

TEST (MacroOffsets, AChangedDestinationIdentifierMovesTheOffset)
{
    MacroRig rig (true, 1);
    rig.map (1, "FilterFrequency", 0.5);
    rig.holder.set ("macro1", 1.0f);
    rig.settle();

    rig.holder.macro (1).getMappingTree().getChild (0).setProperty ("id", "OutputPan", nullptr);
    rig.settle();
    EXPECT_EQ (offsetOf (rig.filter[0]->parameter), 0.0f);
    EXPECT_FLOAT_EQ (offsetOf (rig.pan[0]->parameter), 0.5f);
}

//==============================================================================
// Mapping trees come from patch files, collections and host state.
namespace
{
const char* hostileMacroData = R"(<?xml version="1.0" encoding="UTF-8"?>
<macro_data>
  <macro1 name="Hostile">
    <Mapping id="NoSuchParameter" amount="0.5"/>
    <Mapping id="FilterFrequencyLfoShape" amount="0.5"/>
    <Mapping id="Partial" amount="0.5"/>
    <Mapping amount="0.5"/>
    <Mapping id="" amount="0.5"/>
    <Mapping id="macro2" amount="0.5"/>
    <Mapping id="FilterFrequency" amount="nan"/>
    <Mapping id="FilterFrequency" amount="1e400"/>
    <Mapping id="FilterFrequency" amount="-inf"/>
    <Mapping id="OutputPan" amount="1e30"><Deep><Deeper><Deepest id="ReverbSize" amount="1"/></Deeper></Deep></Mapping>
    <Mapping id="OutputPan" amount="-0.9"/>
    <Something id="ReverbSize" amount="abc"/>
  </macro1>
  <macro2>
    <Mapping id="ReverbSize"/>
  </macro2>
  <macro7><Mapping id="FilterFrequency" amount="1"/></macro7>
</macro_data>)";
} // namespace

TEST (MacroOffsets, HostileMappingTreesLoadWithoutEffectOnUnsuitableDestinations)
{
    MacroRig rig;
    rig.holder.set ("FilterFrequencyLfoShape", 4.0f / 9.0f);
    rig.holder.set ("FilterFrequency", 0.3f);
    rig.holder.set ("OutputPan", 0.5f);
    rig.settle();

    const auto data = juce::ValueTree::fromXml (hostileMacroData);
    ASSERT_TRUE (data.isValid());
    rig.manager.restoreMappings (data);
    rig.holder.set ("macro1", 0.5f);
    rig.holder.set ("macro2", 1.0f);
    rig.settle();

    // Voice 1 has a "Partial" entry, voice 5 does not.
    EXPECT_EQ (rig.macro (1, 1).getNumResolvedMappings(), 3); // Partial, OutputPan (first wins), ReverbSize
    EXPECT_EQ (rig.macro (5, 1).getNumResolvedMappings(), 2);
    EXPECT_FLOAT_EQ (offsetOf (rig.partial[1]->parameter), 0.25f);

    for (size_t v = 0; v < rig.voices.size(); ++v)
    {
        EXPECT_FLOAT_EQ (rig.shape[v]->delivered, 4.0f) << v;             // a static parameter takes no offset
        EXPECT_FLOAT_EQ (rig.filter[v]->delivered, 0.3f) << v;            // no usable amount
        EXPECT_FLOAT_EQ (offsetOf (rig.pan[v]->parameter), 0.5f) << v;    // 1e30 is limited to 1
        EXPECT_FLOAT_EQ (rig.pan[v]->delivered, 1.0f) << v;
    }

    // "abc" reads as amount 0; macro 2's mapping without an amount is 0 too.
    EXPECT_EQ (offsetOf (rig.reverb->parameter), 0.0f);

    // Unknown macro children are ignored, the known ones are kept as they came.
    EXPECT_EQ (rig.holder.macro (1).getMappingTree()["name"].toString(), "Hostile");
    EXPECT_EQ (rig.holder.macro (1).getMappingTree().getNumChildren(), 12);
    EXPECT_EQ (rig.holder.macro (1).getMappingTree().getChild (9).getNumChildren(), 0); // nothing nested is taken over
    EXPECT_EQ (rig.manager.getNumRegisteredIdentifiers(), 5u); // lookups never insert
}

TEST (MacroOffsets, ALargeHostileTreeIsResolvedOncePerChange)
{
    MacroRig rig;
    juce::ValueTree macro1 ("macro1");
    for (int i = 0; i < 20000; ++i)
        macro1.appendChild (krvtest::mapping ("Unknown" + juce::String (i), 0.5), nullptr);
    macro1.appendChild (krvtest::mapping ("FilterFrequency", 0.5), nullptr);
    juce::ValueTree data ("macro_data");
    data.appendChild (macro1, nullptr);

    rig.manager.restoreMappings (data);
    rig.manager.restoreMappings (data); // and once more, removing the 20001 mappings one by one
    rig.holder.set ("macro1", 1.0f);
    rig.settle();

    EXPECT_FLOAT_EQ (offsetOf (rig.filter[15]->parameter), 0.5f);
    EXPECT_EQ (rig.macro (15, 1).getNumResolvedMappings(), 1);
}

TEST (MacroOffsets, MappingsRestoredOnAHostThreadAreResolvedOnTheMessageThread)
{
    MacroRig rig (true, 4);
    rig.map (1, "OutputPan", 0.5);
    rig.holder.set ("macro1", 1.0f);
    rig.settle();
    ASSERT_FLOAT_EQ (offsetOf (rig.pan[2]->parameter), 0.5f);

    juce::ValueTree data ("macro_data");
    data.appendChild (juce::ValueTree ("macro1", {}, { krvtest::mapping ("FilterFrequency", 0.3) }), nullptr);

    // As a host restoring its state away from the message thread: the removed mapping's offset goes at once,
    // the new one arrives once the message thread has resolved it.
    std::thread host ([&] { rig.manager.restoreMappings (data); });
    host.join();
    EXPECT_EQ (offsetOf (rig.pan[2]->parameter), 0.0f);
    EXPECT_EQ (offsetOf (rig.filter[2]->parameter), 0.0f);

    rig.settle();
    EXPECT_FLOAT_EQ (offsetOf (rig.filter[2]->parameter), 0.3f);
    EXPECT_EQ (offsetOf (rig.pan[2]->parameter), 0.0f);
}
