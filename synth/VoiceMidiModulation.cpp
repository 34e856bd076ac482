/*
 * Registers a voice's aftertouch and velocity destinations with a MidiMessageMapper. Each
 * destination gets an amount callback, run when its amount parameter changes, which stores the
 * amount and recomputes the term from the current aftertouch level or note velocity. It also gets
 * an apply callback, run with a new aftertouch or velocity value x, which recomputes the term from
 * the stored amount. The callbacks capture this, the filter and the macros by reference, so all of
 * them must outlive the mapper.
 */
#include "synth/VoiceMidiModulation.h"
#include "synth/ParameterIDs.h"

namespace
{
using Amount = vantik::RampedQueueableParameter;

// Every destination owns a fresh RampedQueueableParameter handed to the mapper along with its two
// callbacks.
template <typename OnAmount>
void add (MidiMessageMapper& mapper, const juce::String& id, OnAmount&& onAmount, std::function<void (float)> apply)
{
    mapper.addDestination<Amount> (id, std::forward<OnAmount> (onAmount), std::move (apply), std::make_unique<Amount>());
}

// Indexed by macro number minus one, so MacroStage::numMacros must stay at most four.
const juce::String* macroAftertouchIds[] { &ParameterIDs::Macro1ATAmount, &ParameterIDs::Macro2ATAmount,
                                           &ParameterIDs::Macro3ATAmount, &ParameterIDs::Macro4ATAmount };
const juce::String* macroVelocityIds[] { &ParameterIDs::Macro1VelAmount, &ParameterIDs::Macro2VelAmount,
                                         &ParameterIDs::Macro3VelAmount, &ParameterIDs::Macro4VelAmount };
} // namespace

void VoiceMidiModulation::addAftertouchDestinations (MidiMessageMapper& mapper, const Targets& t)
{
    using namespace ParameterIDs;
    Filter& filter = t.filter;

    // Gain aftertouch goes through a ramp; the amount callback scales the new amount by the
    // aftertouch level already held.
    add (mapper, GainATAmount,
         [this] (float a) { gainAftertouchAmount = a; aftertouchGainRamp.set (a * aftertouchLevel); },
         [this] (float x) { aftertouchGainRamp.set (gainAftertouchAmount * x); });

    add (mapper, VCFATAmount,
         [&filter] (float a) { filter.setCutoffAftertouchAmount (a); },
         [&filter] (float x) { filter.applyCutoffAftertouch (x); });

    add (mapper, EmphasisATAmount,
         [&filter] (float a) { filter.setEmphasisAftertouchAmount (a); },
         [&filter] (float x) { filter.applyEmphasisAftertouch (x); });

    add (mapper, FeedbackATAmount,
         [this] (float a) { feedbackAftertouchAmount = a; feedbackAftertouchTerm = a * aftertouchLevel; },
         [this] (float x) { feedbackAftertouchTerm = feedbackAftertouchAmount * x; });

    // Copied into the lambdas; when the Targets entry is an empty function, the lambdas simply do
    // not call it.
    auto reapplyModAmount = t.reapplyOscModAmount;
    add (mapper, ModAmtATAmount,
         [this, reapplyModAmount] (float a)
         {
             modAmountAftertouchAmount = a;
             // The mod-amount term follows the square of the aftertouch level: an amount of 1 at
             // level 0.5 gives 0.25.
             modAmountAftertouchTerm = a * (aftertouchLevel * aftertouchLevel);
             if (reapplyModAmount)
                 reapplyModAmount();
         },
         [this, reapplyModAmount] (float x)
         {
             modAmountAftertouchTerm = modAmountAftertouchAmount * (x * x);
             if (reapplyModAmount)
                 reapplyModAmount();
         });

    auto reapplyLfoRate = t.reapplyGlobalLfoRate;
    add (mapper, LfoRateATAmount,
         [this, reapplyLfoRate] (float a)
         {
             lfoRateAftertouchAmount = a;
             lfoRateAftertouchFactor = a * aftertouchLevel;
             if (reapplyLfoRate)
                 reapplyLfoRate();
         },
         [this, reapplyLfoRate] (float x)
         {
             lfoRateAftertouchFactor = lfoRateAftertouchAmount * x;
             if (reapplyLfoRate)
                 reapplyLfoRate();
         });

    for (int k = 1; k <= MacroStage::numMacros; ++k)
    {
        KRV_MacroParameter& macro = t.macros.getMacro (k);
        add (mapper, *macroAftertouchIds[k - 1],
             [&macro] (float a)
             {
                 // Offsets are recomputed only when the amount actually changes, whereas a new
                 // aftertouch value always updates them.
                 if (a != macro.aftertouchAmount)
                 {
                     macro.aftertouchAmount = a;
                     macro.updateOffsets();
                 }
             },
             [&macro] (float x)
             {
                 macro.aftertouchValue = x;
                 macro.updateOffsets();
             });
    }
    // Called once, after every destination of this kind has been added.
    mapper.fitToDestinations();
}

void VoiceMidiModulation::addVelocityDestinations (MidiMessageMapper& mapper, const Targets& t)
{
    using namespace ParameterIDs;
    Filter& filter = t.filter;

    auto applyGain = [this] (float x)
    {
        // Velocity gain rises from 1 with the square of velocity: amount 0.5 at velocity 1 gives 1
        // + 2 × 0.5 × 1 = 2.
        velocityGain = 1.0f + 2.0f * gainVelocityAmount * (x * x);
        velocityGainRamp.set (velocityGain);
    };
    // A new amount is applied with the note's stored velocity, so the gain follows the knob
    // without waiting for another note.
    add (mapper, GainVelAmount, [this, applyGain] (float a) { gainVelocityAmount = a; applyGain (noteVelocity); }, applyGain);

    add (mapper, VCFVelAmount,
         [&filter] (float a) { filter.setCutoffVelocityAmount (a); },
         [&filter] (float x) { filter.applyCutoffVelocity (x); });

    add (mapper, ContourVelAmount,
         [&filter] (float a) { filter.setContourVelocityAmount (a); },
         [&filter] (float x) { filter.applyContourVelocity (x); });

    add (mapper, EmphasisVelAmount,
         [&filter] (float a) { filter.setEmphasisVelocityAmount (a); },
         [&filter] (float x) { filter.applyEmphasisVelocity (x); });

    auto applyFeedback = [this] (float x)
    {
        const float x3 = x * x * x;
        // 2x³ − 1 spans −1 to 1. With amount 1 the term runs from −3.5 at velocity 0 to 3.5 at
        // velocity 1, crossing 0 near velocity 0.794.
        feedbackVelocityTerm = (x3 + x3 - 1.0f) * feedbackVelocityAmount * 3.5f;
    };
    add (mapper, FeedbackVelAmount, [this, applyFeedback] (float a) { feedbackVelocityAmount = a; applyFeedback (noteVelocity); },
         applyFeedback);

    for (int k = 1; k <= MacroStage::numMacros; ++k)
    {
        KRV_MacroParameter& macro = t.macros.getMacro (k);
        add (mapper, *macroVelocityIds[k - 1],
             [&macro] (float a)
             {
                 // As with aftertouch, an unchanged velocity amount leaves the offsets alone.
                 if (a != macro.velocityAmount)
                 {
                     macro.velocityAmount = a;
                     macro.updateOffsets();
                 }
             },
             [&macro] (float x)
             {
                 macro.velocityValue = x;
                 macro.updateOffsets();
             });
    }
    mapper.fitToDestinations();
}
