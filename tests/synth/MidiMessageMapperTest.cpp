// Velocity and aftertouch routing to their destinations (MidiMessageMapper, VoiceMidiModulation).
#include "VoiceModuleRig.h"
#include "support/AllocationProbe.h"
#include "synth/MidiMessageMapper.h"
#include "synth/ParameterIDs.h"
#include "synth/VoiceMidiModulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
namespace ID = ParameterIDs;

/** Stands in for the voice: the module that owns and ticks the amount parameters. */
struct OwnerModule : vantik::XModdedProcessor<KorvalindeAudioProcessorBase>
{
    using vantik::XModdedProcessor<KorvalindeAudioProcessorBase>::XModdedProcessor;
};

// Builds one voice's filter, its driver, a macro stage and an owner module, then connects the
// velocity and aftertouch mappers to their destinations through VoiceMidiModulation.
struct Mappers : ::testing::Test, krvtest::VoiceModuleRig
{
    void SetUp() override
    {
        // Contour, emphasis and keyboard control are zeroed, so the 500 cutoff setting plus the
        // aftertouch offset makes up the whole base cutoff.
        set (ID::FilterContour, 0.0f);
        set (ID::FilterEmphasis, 0.0f);
        set (ID::KeyboardFilterControl1State, 0.0f);
        set (ID::KeyboardFilterControl2State, 0.0f);
        set (ID::FilterFrequency, 500.0f);

        // The filter runs at voiceRate, while the macro stage and the owner run at hostRate.
        filter = std::make_unique<Filter> (tree(), voiceRate, clock, vintage, macros);
        filter->setSampleRate (voiceRate);
        driver = std::make_unique<krvtest::FilterDriver> (*filter);
        stage = std::make_unique<MacroStage> (tree(), 0, hostRate, clock, macros, curves);

        // The two callbacks count how often the mod amount and LFO rate are reapplied, which the
        // aftertouch test checks.
        const VoiceMidiModulation::Targets targets { *filter, *stage, [this] { ++modAmountReapplied; }, [this] { ++lfoRateReapplied; } };
        modulation.addAftertouchDestinations (aftertouch, targets);
        modulation.addVelocityDestinations (velocity, targets);

        // As the voice wires them: gain ramps of 4096 samples from 0.
        for (auto* r : { &modulation.aftertouchGainRamp, &modulation.velocityGainRamp })
        {
            r->ramp_rate.store (1.0f);
            r->ramp_time.store (4096.0f);
            // jump_to starts each gain ramp at 0 with no ramp in progress.
            r->jump_to (0.0f);
        }

        owner.setSampleRate (hostRate);
        filter->updateParameters (32);
        owner.updateParameters (32); // first delivery of every amount
        settle();
    }

    // Four owner drains deliver amount changes, then the driver runs subBlocks filter sub-blocks
    // so glides and ramps can finish.
    void settle (int subBlocks = 200)
    {
        for (int i = 0; i < 4; ++i)
            owner.processParameterChangeQueue (32);
        driver->settle (subBlocks);
    }

    /** What the voice does at note start. */
    void startNote (float v)
    {
        // The velocity is stored on both modulation and filter before the mapper runs, so later
        // amount changes can reapply it without a new note.
        modulation.noteVelocity = v;
        filter->noteVelocity = v;
        velocity.process (v);
    }

    /** What the voice does on aftertouch or channel pressure. */
    void pressure (float a)
    {
        // Pressure is stored the same way before the aftertouch mapper runs.
        modulation.aftertouchLevel = a;
        filter->aftertouchLevel = a;
        aftertouch.process (a);
    }

    VintageMod vintage;
    KRV_MidiModCurves curves;
    std::unique_ptr<Filter> filter;
    std::unique_ptr<krvtest::FilterDriver> driver;
    std::unique_ptr<MacroStage> stage;
    OwnerModule owner { tree(), hostRate, clock, macros };
    // Both mappers belong to owner, so their amount parameters are registered on it.
    MidiMessageMapper aftertouch { &owner }, velocity { &owner };
    VoiceMidiModulation modulation;
    int modAmountReapplied = 0, lfoRateReapplied = 0;
};
} // namespace

TEST_F (Mappers, DestinationsActInIdentifierOrderAndOnlyWithAnAmount)
{
    // A separate owner and mapper keep the fixture's wiring from adding destinations here.
    OwnerModule module (tree(), hostRate, clock, macros);
    MidiMessageMapper mapper (&module);
    std::vector<std::pair<juce::String, float>> calls;
    std::vector<std::pair<juce::String, float>> amounts;

    // Adds three destinations in the order VCF, contour, gain; each gets a callback for its amount
    // and one for its action.
    for (auto* id : { &ID::VCFVelAmount, &ID::ContourVelAmount, &ID::GainVelAmount })
        mapper.addDestination<vantik::RampedQueueableParameter> (
            *id, [&amounts, id] (float a) { amounts.emplace_back (*id, a); }, [&calls, id] (float x) { calls.emplace_back (*id, x); },
            std::make_unique<vantik::RampedQueueableParameter>());

    // indexOf gives the insertion position.
    ASSERT_EQ (mapper.getNumDestinations(), 3);
    EXPECT_EQ (mapper.indexOf (ID::VCFVelAmount), 0);
    EXPECT_EQ (mapper.indexOf (ID::GainVelAmount), 2);

    // Contour's amount is 0, so it must be skipped when the mapper processes.
    set (ID::VCFVelAmount, 0.5f);
    set (ID::ContourVelAmount, 0.0f);
    set (ID::GainVelAmount, 1.0f);
    module.updateParameters (32);
    for (int i = 0; i < 8; ++i)
        module.processParameterChangeQueue (32);
    // At least one amount callback has fired once the drains delivered the settings.
    ASSERT_FALSE (amounts.empty());
    EXPECT_EQ (module.getParameters().size(), 3u); // the amounts are the owner's parameters

    // Only the two destinations with a nonzero amount act, gain before VCF although VCF was added
    // first, and each receives the raw input 0.7.
    mapper.process (0.7f);
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0].first, ID::GainVelAmount);
    EXPECT_EQ (calls[1].first, ID::VCFVelAmount);
    EXPECT_EQ (calls[1].second, 0.7f);
}

TEST_F (Mappers, ZeroAmountsLeaveEveryDestinationNeutral)
{
    // The cutoff after setup, with no amounts set.
    const float before = filter->baseCutoff;
    startNote (1.0f);
    pressure (1.0f);
    settle();

    // With every amount 0, full velocity and pressure leave gains, feedback, modulation terms and
    // filter scales at their neutral values.
    EXPECT_EQ (modulation.velocityGain, 1.0f);
    EXPECT_EQ (modulation.velocityGainRamp.get_target(), 1.0f);
    EXPECT_EQ (modulation.aftertouchGainRamp.get_target(), 0.0f);
    EXPECT_EQ (modulation.feedbackVelocityTerm, -0.0f);
    EXPECT_EQ (modulation.feedbackAftertouchTerm, 0.0f);
    EXPECT_EQ (modulation.modAmountAftertouchTerm, 0.0f);
    EXPECT_EQ (modulation.lfoRateAftertouchFactor, 0.0f);
    EXPECT_EQ (filter->cutoffScale, 1.0f);
    EXPECT_EQ (filter->contourScale, 1.0f);
    EXPECT_EQ (filter->emphasisOffsetVelocity, 0.0f);
    EXPECT_EQ (filter->emphasisOffsetAftertouch, 0.0f);
    // The neutral aftertouch offset is the formula's 14 Hz on top of the cutoff setting.
    EXPECT_FLOAT_EQ (filter->cutoffOffsetGlide.get_target(), 14.0f);
    EXPECT_FLOAT_EQ (filter->baseCutoff, 514.0f);
    EXPECT_EQ (filter->baseCutoff, before);

    // Moving the editor's destination selectors changes nothing.
    set (ID::VelocityDestination, 3.0f);
    set (ID::AftertouchDestination, 5.0f);
    settle (4);
    EXPECT_FLOAT_EQ (filter->baseCutoff, 514.0f);
    EXPECT_EQ (modulation.velocityGain, 1.0f);
}

TEST_F (Mappers, VelocityScalesTheMeasuredCutoff)
{
    set (ID::VCFVelAmount, 1.0f);
    set (ID::FilterFrequency, 1000.0f);
    settle();

    // The expected cutoffs fit 2 × velocity² × 1000 + 14: velocity 1 gives 2014, √0.5 gives 1014
    // and 0.8 gives 1294.
    const std::pair<float, double> cases[] = { { 1.0f, 2014.0 }, { std::sqrt (0.5f), 1014.0 }, { 0.8f, 1294.0 } };
    for (auto [v, hz] : cases)
    {
        startNote (v);
        settle (4);
        // Both the computed base cutoff and the cutoff measured from the filter's output must
        // match, to 0.01% and 0.5%.
        EXPECT_NEAR (filter->baseCutoff, hz, hz * 1e-4) << "velocity " << v;
        EXPECT_NEAR (driver->measuredCutoff (hz) / hz, 1.0, 0.005) << "velocity " << v;
    }

    // Velocity 0 scales the setting to nothing: the neutral aftertouch offset is what is left.
    startNote (0.0f);
    settle (4);
    EXPECT_FLOAT_EQ (filter->baseCutoff, 14.0f);
}

TEST_F (Mappers, VelocityScalesLevelContourEmphasisAndFeedback)
{
    struct Case
    {
        const juce::String* id;
        float amount, velocity;
        std::function<float (Mappers&)> read;
        float expected;
    };
    // Each case sets one amount and one velocity, then reads one destination; with emphasis 0.2 as
    // set below, an emphasis amount of 0.5 gives resonance 0.7 at full velocity and 0 at velocity
    // 0.
    const Case cases[] = {
        { &ID::GainVelAmount, 0.5f, 1.0f, [] (Mappers& m) { return m.modulation.velocityGainRamp.get_target(); }, 2.0f },
        { &ID::GainVelAmount, 0.5f, 0.5f, [] (Mappers& m) { return m.modulation.velocityGainRamp.get_target(); }, 1.25f },
        { &ID::GainVelAmount, 1.0f, 0.0f, [] (Mappers& m) { return m.modulation.velocityGainRamp.get_target(); }, 1.0f },
        { &ID::ContourVelAmount, 1.0f, 1.0f, [] (Mappers& m) { return m.filter->ctrl.envelopeAmount / 65536.0f; }, 4.0f },
        { &ID::ContourVelAmount, 1.0f, 0.0f, [] (Mappers& m) { return m.filter->ctrl.envelopeAmount / 65536.0f; }, 0.0f },
        { &ID::ContourVelAmount, 0.5f, 0.5f, [] (Mappers& m) { return m.filter->ctrl.envelopeAmount / 65536.0f; }, 1.5f },
        { &ID::EmphasisVelAmount, 0.5f, 1.0f, [] (Mappers& m) { return m.filter->resonance; }, 0.7f },
        { &ID::EmphasisVelAmount, 0.5f, 0.0f, [] (Mappers& m) { return m.filter->resonance; }, 0.0f },
        { &ID::FeedbackVelAmount, 1.0f, 1.0f, [] (Mappers& m) { return m.modulation.feedbackVelocityTerm; }, 3.5f },
        { &ID::FeedbackVelAmount, 1.0f, 0.0f, [] (Mappers& m) { return m.modulation.feedbackVelocityTerm; }, -3.5f },
    };

    set (ID::FilterContour, 24.0f);
    set (ID::FilterEmphasis, 0.2f);

    for (const auto& c : cases)
    {
        // Zeroes the other three amounts so only the case's destination responds.
        for (auto* id : { &ID::GainVelAmount, &ID::ContourVelAmount, &ID::EmphasisVelAmount, &ID::FeedbackVelAmount })
            set (*id, id == c.id ? c.amount : 0.0f);
        // The amount settles before the note starts, and the result settles after it.
        settle (8);
        startNote (c.velocity);
        settle (8);
        EXPECT_NEAR (c.read (*this), c.expected, 1e-5f) << *c.id << " " << c.amount << " at velocity " << c.velocity;
    }

    // The level reaches its new gain over 4096 samples.
    set (ID::GainVelAmount, 0.5f);
    settle (4);
    startNote (1.0f);
    // The ramp is linear: after 2048 of its 4096 samples it sits half way between the start value
    // and 2, and after the rest it is exactly 2.
    const float start = modulation.velocityGainRamp.get_current();
    modulation.velocityGainRamp.advance (2048);
    EXPECT_NEAR (modulation.velocityGainRamp.get_current(), 0.5f * (start + 2.0f), 1e-4f);
    modulation.velocityGainRamp.advance (2048);
    EXPECT_EQ (modulation.velocityGainRamp.get_current(), 2.0f);
}

TEST_F (Mappers, AftertouchMovesTheMeasuredCutoffOverItsGlide)
{
    set (ID::VCFATAmount, 1.0f);
    settle();

    pressure (0.5f);
    // Offsets fit 14 × 2048 to the power of pressure: pressure 0 gives the neutral 14, 0.5 gives
    // 14 × √2048 and 1 gives 28672.
    const double offset = 14.0 * std::sqrt (2048.0); // 633.6 Hz
    EXPECT_NEAR (filter->cutoffOffsetGlide.get_target(), offset, 0.01);

    // Half way through the 3000-sample glide the cutoff is half way there, and it follows to the end.
    std::vector<float> zeros (30, 0.0f), out (30);
    // 50 sub-blocks of 30 samples make 1500 samples, half the glide; the cutoff started at 514 and
    // heads for 500 + offset, so it sits at 500 + (14 + offset) / 2.
    for (int i = 0; i < 50; ++i)
        driver->subBlock (zeros.data(), out.data(), 30);
    EXPECT_NEAR (filter->baseCutoff, 500.0 + 0.5 * (14.0 + offset), 1.0);
    // Another 1500 samples complete the glide.
    for (int i = 0; i < 50; ++i)
        driver->subBlock (zeros.data(), out.data(), 30);
    EXPECT_NEAR (filter->baseCutoff, 500.0 + offset, 0.05);
    EXPECT_NEAR (driver->measuredCutoff (500.0 + offset) / (500.0 + offset), 1.0, 0.005);

    // Full aftertouch reaches the top of the cutoff range; none brings back the neutral 14 Hz.
    pressure (1.0f);
    EXPECT_NEAR (filter->cutoffOffsetGlide.get_target(), 28672.0f, 0.05f);
    // Settling 100 sub-blocks lets the glide finish before the cutoff is read.
    settle (100);
    EXPECT_FLOAT_EQ (filter->baseCutoff, 28672.0f);
    pressure (0.0f);
    settle (100);
    EXPECT_FLOAT_EQ (filter->baseCutoff, 514.0f);
}

TEST_F (Mappers, AftertouchReachesGainEmphasisFeedbackModAmountLfoRateAndMacros)
{
    set (ID::GainATAmount, 0.8f);
    set (ID::EmphasisATAmount, 0.5f);
    set (ID::FeedbackATAmount, 1.0f);
    set (ID::ModAmtATAmount, 1.0f);
    set (ID::LfoRateATAmount, 0.5f);
    set (ID::Macro2ATAmount, 0.6f);
    set (ID::FilterEmphasis, 0.1f);
    settle();
    // Macro 2's aftertouch amount reaches the stage once settled.
    EXPECT_FLOAT_EQ (stage->getMacro (2).aftertouchAmount, 0.6f);
    // The callback counts are taken after setup, so only the coming pressure change is counted.
    const int modBefore = modAmountReapplied, lfoBefore = lfoRateReapplied;

    pressure (0.5f);
    settle (2);
    // Gain 0.8 × 0.5 = 0.4; emphasis 0.5 × 0.5 = 0.25 added to the 0.1 setting gives resonance
    // 0.35; feedback is 1 × 0.5 and LFO rate 0.5 × 0.5.
    EXPECT_FLOAT_EQ (modulation.aftertouchGainRamp.get_target(), 0.4f);
    EXPECT_FLOAT_EQ (filter->emphasisOffsetAftertouch, 0.25f);
    EXPECT_FLOAT_EQ (filter->resonance, 0.35f);
    EXPECT_FLOAT_EQ (modulation.feedbackAftertouchTerm, 0.5f);
    EXPECT_FLOAT_EQ (modulation.modAmountAftertouchTerm, 0.25f);
    EXPECT_FLOAT_EQ (modulation.lfoRateAftertouchFactor, 0.25f);
    EXPECT_FLOAT_EQ (stage->getMacro (2).aftertouchValue, 0.5f);
    EXPECT_EQ (stage->getMacro (1).aftertouchValue, 0.0f); // macro 1 has no amount
    // Each reapplication callback fires once for this one pressure change.
    EXPECT_EQ (modAmountReapplied, modBefore + 1);
    EXPECT_EQ (lfoRateReapplied, lfoBefore + 1);

    // Releasing the last key drives every destination with 0.
    aftertouch.applyToAll (0.0f);
    EXPECT_EQ (modulation.aftertouchGainRamp.get_target(), 0.0f);
    EXPECT_EQ (filter->emphasisOffsetAftertouch, 0.0f);
    EXPECT_EQ (modulation.modAmountAftertouchTerm, 0.0f);
    EXPECT_EQ (stage->getMacro (2).aftertouchValue, 0.0f);
    EXPECT_EQ (stage->getMacro (1).aftertouchValue, 0.0f);
}

TEST_F (Mappers, AnAmountChangedDuringANoteAppliesWithTheStoredVelocity)
{
    set (ID::FilterEmphasis, 0.1f);
    settle();
    startNote (0.8f);
    settle (2);
    // There is no emphasis amount yet, so resonance is the 0.1 setting alone.
    EXPECT_FLOAT_EQ (filter->resonance, 0.1f);

    set (ID::EmphasisVelAmount, 0.5f);
    for (int i = 0; i < 4; ++i) // the amount arrives with the voice's drains, over its 0.1 ms ramp
        owner.processParameterChangeQueue (32);
    // The new amount is applied with the stored velocity 0.8 and no new note: offset 0.3, so
    // resonance is 0.1 + 0.3.
    EXPECT_NEAR (filter->emphasisOffsetVelocity, 0.3f, 1e-6f);
    EXPECT_NEAR (filter->resonance, 0.4f, 1e-6f);

    set (ID::Macro2VelAmount, 0.6f);
    for (int i = 0; i < 4; ++i)
        owner.processParameterChangeQueue (32);
    // Starting a note passes its velocity, with macro 2's amount, on to the stage.
    startNote (0.5f);
    EXPECT_FLOAT_EQ (stage->getMacro (2).velocityAmount, 0.6f);
    EXPECT_FLOAT_EQ (stage->getMacro (2).velocityValue, 0.5f);
}

TEST_F (Mappers, ProcessingAndAmountChangesDoNotAllocate)
{
    // Allocation counting depends on the build; without it the test is skipped.
    if (! krvtest::AllocationProbe::isActive())
        GTEST_SKIP() << "allocations are not counted in this build";

    // Thirteen amounts are set to 0.5, so each kind of destination does work during processing.
    for (auto* id : { &ID::GainVelAmount, &ID::VCFVelAmount, &ID::ContourVelAmount, &ID::EmphasisVelAmount, &ID::FeedbackVelAmount,
                      &ID::Macro1VelAmount, &ID::GainATAmount, &ID::VCFATAmount, &ID::EmphasisATAmount, &ID::FeedbackATAmount,
                      &ID::ModAmtATAmount, &ID::LfoRateATAmount, &ID::Macro3ATAmount })
        set (*id, 0.5f);

    // The probe starts after the set calls, so it counts, both as allocations and as releases,
    // only the drains and the note and pressure processing below.
    krvtest::AllocationProbe probe;
    for (int i = 0; i < 8; ++i)
        owner.processParameterChangeQueue (32);
    // Fifty notes with rising velocity and falling pressure, each followed by a release to 0.
    for (int n = 0; n < 50; ++n)
    {
        startNote ((float) n / 50.0f);
        pressure (1.0f - (float) n / 50.0f);
        aftertouch.applyToAll (0.0f);
    }
    EXPECT_EQ (probe.count(), 0);
    EXPECT_EQ (probe.releases(), 0);
}
