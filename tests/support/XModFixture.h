// A processor and a module with modulated parameters, for the per-parameter LFO and envelope tests.
#pragma once

// A bare processor whose parameter tree holds modulatable parameters made by the sub-parameter
// generator, and a module with modulated parameters on it, for the modulation tests.

#include "VK_Shared_Lib/parameters/VK_XModProcessorParameterGenerator.h"
#include "VK_Shared_Lib/parameters/VK_XModdedProcessor.h"
#include "synth/KRV_XModParameter.h"
#include "synth/KorvalindeAudioProcessorBase.h"

#include "support/BareProcessor.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace krvtest
{
class XModTestProcessor : public krvtest::BareProcessor
{
public:
    explicit XModTestProcessor (vantik::ryn::mppi::TimeUnit& clock)
        : tree (*this, &undo, "parameter_data", makeLayout (clock))
    {
    }

    const juce::String getName() const override { return "XModTestProcessor"; }

    /** Sets a host parameter to a value in its own units, as the editor would. */
    void set (const juce::String& id, float value)
    {
        auto* p = tree.getParameter (id);
        jassert (p != nullptr);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    /** Modulatable parameters: "Add" 0..1 (default 0.5), "Exp" 0..8 (default 2), "Fac" 0.5..8 (default 2),
        each with its 14 sub-parameters. */
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout (vantik::ryn::mppi::TimeUnit& clock)
    {
        vantik::XModProcessorParameterGenerator generator (clock);
        juce::AudioProcessorValueTreeState::ParameterLayout layout;

        auto addAll = [&layout] (vantik::XModProcessorParameterGenerator::ParameterList list)
        {
            for (auto& p : list)
                layout.add (std::move (p));
        };

        addAll (generator.createFloat ("Add", "Add", { 0.0f, 1.0f }, 0.5f, {}, nullptr, nullptr));
        addAll (generator.createFloat ("Exp", "Exp", { 0.0f, 8.0f }, 2.0f, {}, nullptr, nullptr));
        addAll (generator.createFloat ("Fac", "Fac", { 0.5f, 8.0f }, 2.0f, {}, nullptr, nullptr));
        return layout;
    }

    juce::UndoManager undo { 30000, 30 };
    juce::AudioProcessorValueTreeState tree;
};

/** A module with one modulated parameter of each combining kind. */
template <typename ParameterType = KRV_XModParameter>
class XModTestModule : public vantik::XModdedProcessor<KorvalindeAudioProcessorBase>
{
public:
    XModTestModule (juce::AudioProcessorValueTreeState& tree, float rate, vantik::ryn::mppi::TimeUnit& clock, vantik::MacroManager& macros)
        : vantik::XModdedProcessor<KorvalindeAudioProcessorBase> (tree, rate, clock, macros),
          add (clock, 1, 1, vantik::XModAdd),
          exponent (clock, 1, 1, vantik::XModExponent),
          factor (clock, 1, 1, vantik::XModFactor)
    {
        initialiseXModParameter (add, [this] (float v) { deliveredAdd = v; ++deliveries; }, "Add", 1);
        initialiseXModParameter (exponent, [this] (float v) { deliveredExp = v; }, "Exp", 1);
        initialiseXModParameter (factor, [this] (float v) { deliveredFac = v; }, "Fac", 1);
    }

    /** One block: the drains a module runs before rendering n samples. */
    void block (int n) { processParameterChangeQueue (n); }

    int firstQueued() const { return changeQueues.first.getNumReady(); }
    int secondQueued() const { return changeQueues.second.getNumReady(); }

    ParameterType add, exponent, factor;
    float deliveredAdd = -100.0f, deliveredExp = -100.0f, deliveredFac = -100.0f;
    int deliveries = 0;
};
} // namespace krvtest
