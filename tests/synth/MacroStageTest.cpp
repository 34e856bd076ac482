// One voice's macro stage (MacroStage): offsets to mapped destinations, save and restore.
#include "support/MacroFixture.h"
#include "support/BareProcessor.h"
#include "support/TestSupport.h"
#include "synth/KRV_XModParameter.h"
#include "synth/MacroStage.h"
#include "VK_Shared_Lib/parameters/VK_AudioThread.h"
#include "VK_Shared_Lib/parameters/VK_XModProcessorParameterGenerator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace
{
using vantik::ryn::mppi::TimeUnit;

/** Modulatable "FilterFrequency" 0..1 (default 0.5) and "OutputPan" -1..1 (default 0), each with its 14
    sub-parameters; plain "ReverbSize" 0..1; the four macro knobs. */
class StageTestProcessor : public krvtest::BareProcessor
{
public:
    // The tree uses undo, which must already exist: undo is declared before tree, so member
    // initialisation constructs it first, and makeLayout hands its address to every macro
    // parameter.
    explicit StageTestProcessor (TimeUnit& clock) : tree (*this, &undo, "parameter_data", makeLayout (clock, undo)) {}

    const juce::String getName() const override { return "StageTestProcessor"; }

    // Each createFloat call yields the main parameter plus its sub-parameters, all moved into the
    // layout; then come the plain ReverbSize and the four macros.
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout (TimeUnit& clock, juce::UndoManager& um)
    {
        vantik::XModProcessorParameterGenerator generator (clock);
        juce::AudioProcessorValueTreeState::ParameterLayout layout;

        for (auto& p : generator.createFloat ("FilterFrequency", "Filter Frequency", { 0.0f, 1.0f }, 0.5f, {}, nullptr, nullptr))
            layout.add (std::move (p));
        for (auto& p : generator.createFloat ("OutputPan", "Output Pan", { -1.0f, 1.0f }, 0.0f, {}, nullptr, nullptr))
            layout.add (std::move (p));

        layout.add (std::make_unique<vantik::ProcessorParameterFloat> ("ReverbSize", "Reverb Size", juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));

        // Macro IDs run macro1 to macro4; macro() and the mapping trees find them by these
        // strings.
        for (int k = 1; k <= 4; ++k)
            layout.add (std::make_unique<vantik::MacroProcessorParameter> ("macro" + juce::String (k), "Macro " + juce::String (k),
                                                                           juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f, &um));
        return layout;
    }

    // k must be 1 to 4, since the looked-up parameter is dereferenced after the cast.
    vantik::MacroProcessorParameter& macro (int k)
    {
        return *dynamic_cast<vantik::MacroProcessorParameter*> (tree.getParameter ("macro" + juce::String (k)));
    }

    juce::UndoManager undo { 30000, 30 };
    juce::AudioProcessorValueTreeState tree;
};

/** A voice module with two modulated parameters, as a voice's filter and output would have. */
struct VoiceModule : vantik::XModdedProcessor<KorvalindeAudioProcessorBase>
{
    // Initialisation sends each delivered value into an atomic the test reads, so a test sees what
    // the audio side would receive.
    VoiceModule (juce::AudioProcessorValueTreeState& tree, TimeUnit& clock, vantik::MacroManager& macros)
        : vantik::XModdedProcessor<KorvalindeAudioProcessorBase> (tree, 48000.0f, clock, macros),
          filter (clock, 1, 1, vantik::XModAdd),
          pan (clock, 1, 1, vantik::XModAdd)
    {
        initialiseXModParameter (filter, [this] (float v) { filterValue.store (v); }, "FilterFrequency", 1);
        initialiseXModParameter (pan, [this] (float v) { panValue.store (v); }, "OutputPan", 1);
        setSampleRate (48000.0f);
    }

    KRV_XModParameter filter, pan;
    // -100 lies outside both parameter ranges, so it shows that no value has been delivered yet.
    std::atomic<float> filterValue { -100.0f }, panValue { -100.0f };
};

/** A module that exists once, with a plain parameter macros may drive. */
struct GlobalModule : KorvalindeAudioProcessorBase
{
    // Passing the manager to the base and then calling addParameter makes ReverbSize a macro
    // destination; the registry then lists it once, as the first test checks.
    GlobalModule (juce::AudioProcessorValueTreeState& tree, vantik::MacroManager& macros)
        : KorvalindeAudioProcessorBase (tree, 48000.0f, &macros)
    {
        initialiseParameter (size, [this] (float v) { sizeValue.store (v); }, "ReverbSize");
        macros.addParameter (&size);
        setSampleRate (48000.0f);
    }

    vantik::RampedQueueableParameter size;
    std::atomic<float> sizeValue { -100.0f };
};

// A small engine: numVoices voice modules, one global module and one macro stage per voice, all
// sharing the clock, the parameter tree, the manager and the curves.
struct Engine
{
    // Voice modules and the global module are made before the stages, with stage v given voice
    // index v; the stages then get the same 48 kHz rate as the modules.
    explicit Engine (int numVoices)
    {
        for (int v = 0; v < numVoices; ++v)
            modules.push_back (std::make_unique<VoiceModule> (holder.tree, clock, manager));

        global = std::make_unique<GlobalModule> (holder.tree, manager);

        for (int v = 0; v < numVoices; ++v)
        {
            stages.push_back (std::make_unique<MacroStage> (holder.tree, v, 48000.0f, clock, manager, curves));
            stages.back()->setSampleRate (48000.0f);
        }
    }

    // Clears stages, then the global module, then the voice modules, before the shared clock,
    // holder, manager and curves they were built from are destroyed.
    ~Engine()
    {
        stages.clear();
        global.reset();
        modules.clear();
    }

    /** One block of every module, in the order a voice drains them (macro stage before its destinations). */
    void block (int n = 32)
    {
        // Each voice drains its stage just before its own module; the global module drains after
        // every voice, so within one block it follows every stage.
        for (size_t v = 0; v < stages.size(); ++v)
        {
            stages[v]->processParameterChangeQueue (n);
            modules[v]->processParameterChangeQueue (n);
        }
        global->processParameterChangeQueue (n);
    }

    // Runs pending message-thread work first, then ten 32-sample blocks (320 samples), so changes
    // made from a test have passed through the queues before values are read.
    void settle()
    {
        krvtest::drainMessages();
        for (int i = 0; i < 10; ++i)
            block();
    }

    // Appends a mapping for id with the given amount to macro k's mapping tree, without undo;
    // tests call settle before reading results.
    void map (int k, const juce::String& id, const juce::var& amount)
    {
        holder.macro (k).getMappingTree().appendChild (krvtest::mapping (id, amount), nullptr);
    }

    // Declaration order is construction order: clock, then the holder that needs it, the manager
    // that needs the holder's tree, and curves, all before any module or stage is made in the
    // constructor body.
    TimeUnit clock;
    StageTestProcessor holder { clock };
    vantik::MacroManager manager { holder.tree };
    KRV_MidiModCurves curves;
    std::vector<std::unique_ptr<VoiceModule>> modules;
    std::unique_ptr<GlobalModule> global;
    std::vector<std::unique_ptr<MacroStage>> stages;
};
} // namespace

TEST (MacroStage, HoldsFourMacroParametersAndNothingModulated)
{
    Engine engine (2);
    auto& stage = *engine.stages[1];

    // A stage's own parameters are exactly its four macros, and it has no modulated parameters of
    // its own.
    EXPECT_EQ (stage.getParameters().size(), 4u);
    EXPECT_TRUE (stage.getXModParameters().empty());
    EXPECT_EQ (&stage.getMacro (3), &stage.macro3);
    // Stage 1 was built with voice index 1, and its macros carry that index.
    EXPECT_EQ (stage.macro2.getVoiceIndex(), 1);
    EXPECT_EQ (stage.macro4.getParameterID(), "macro4");
    // The stage registers itself as a listener on the shared clock.
    EXPECT_TRUE (engine.clock.hasListener (&stage));

    // The registry holds the modulated parameters, their sub-parameters and the global one, never a macro.
    EXPECT_EQ (engine.manager.findEngineParameters ("macro1"), nullptr);
    // Two voice modules each register a FilterFrequency, so there are two entries; ReverbSize
    // comes from the single global module.
    EXPECT_EQ (engine.manager.findEngineParameters ("FilterFrequency")->size(), 2u);
    EXPECT_EQ (engine.manager.findEngineParameters ("ReverbSize")->size(), 1u);

    // Note and modulation events have nothing to act on.
    stage.noteOn (60, 1.0f);
    stage.noteOff();
    stage.terminateXMod();
    stage.startTickingXMod();
    stage.processParameterChangeQueue (32);
}

TEST (MacroStage, OffsetsReachModulatedDestinationsThroughTheirDeliveredValue)
{
    Engine engine (4);
    // Macro 1 reaches both modulated parameters and two sub-parameters; macro 2 reaches the plain
    // global parameter.
    engine.map (1, "FilterFrequency", 0.4);
    engine.map (1, "OutputPan", -0.4);
    engine.map (1, "FilterFrequencyLfoShape", 0.5); // a static sub-parameter: skipped
    engine.map (1, "FilterFrequencyLfoDepth", 0.5);  // a ramped sub-parameter: driven
    engine.map (2, "ReverbSize", 0.6);
    // With every macro at 0 the filter still delivers its default 0.5.
    engine.settle();
    EXPECT_FLOAT_EQ (engine.modules[0]->filterValue, 0.5f);

    // Macro 1 at 0.5 gives offsets of 0.5 × amount (0.2 on the filter, -0.2 on the pan's
    // normalised value, 0.25 on LFO depth); macro 2 at 1 gives ReverbSize 0.6 from its default 0.
    engine.holder.macro (1).setValueNotifyingHost (0.5f);
    engine.holder.macro (2).setValueNotifyingHost (1.0f);
    engine.settle();

    for (size_t v = 0; v < engine.modules.size(); ++v)
    {
        auto& m = *engine.modules[v];
        EXPECT_FLOAT_EQ (m.filterValue, 0.7f) << v;     // 0.5 + 0.5 × 0.4
        EXPECT_FLOAT_EQ (m.panValue, -0.4f) << v;       // normalised 0.5 − 0.2, in -1..1
        // The ramped depth sub-parameter carries macro 1's offset, 0.5 × 0.5, in every voice,
        // while the static shape parameter stays at 0.
        EXPECT_FLOAT_EQ (m.filter.xlfo.depth_param.macroOffset, 0.25f) << v;
        EXPECT_EQ (m.filter.xlfo.shape_param.hostParameter->getValue(), 0.0f);
    }

    EXPECT_FLOAT_EQ (engine.global->sizeValue, 0.6f);
    // Three mappings resolve: the two modulated parameters and LFO depth; the static shape mapping
    // is not counted.
    EXPECT_EQ (engine.stages[0]->macro1.getNumResolvedMappings(), 3);

    // Velocity in one voice only.
    auto& m1 = engine.stages[2]->macro1;
    // Velocity adds to the macro's value before the curve: a 0.5 knob plus 1.0 × 0.5 velocity
    // makes a sum of 1, so voice 2's filter gets 0.5 + 1 × 0.4 = 0.9 while voice 1 keeps 0.7.
    m1.velocityAmount = 1.0f;
    m1.velocityValue = 0.5f;
    // The velocity fields are written directly, so updateOffsets recomputes this macro's offsets
    // from them.
    m1.updateOffsets();
    engine.settle();
    EXPECT_FLOAT_EQ (engine.modules[2]->filterValue, 0.9f);
    EXPECT_FLOAT_EQ (engine.modules[1]->filterValue, 0.7f);
}

TEST (MacroStage, SaveAndRestoreDriveTheSameOffsets)
{
    Engine engine (2);
    // At knob 1, macro 1 lifts the filter from 0.5 to 0.8 and macro 3 lifts the pan's normalised
    // 0.5 to 1, which is pan 1.0.
    engine.map (1, "FilterFrequency", 0.3);
    engine.map (3, "OutputPan", 0.5);
    engine.holder.macro (1).setValueNotifyingHost (1.0f);
    engine.holder.macro (3).setValueNotifyingHost (1.0f);
    engine.settle();
    const auto saved = engine.manager.getMappingTree();
    const auto filter = engine.modules[1]->filterValue.load();
    const auto pan = engine.modules[1]->panValue.load();
    EXPECT_FLOAT_EQ (filter, 0.8f);
    EXPECT_FLOAT_EQ (pan, 1.0f);

    // A mapping tree with four empty macro children clears every mapping, so both values fall back
    // to their defaults.
    juce::ValueTree empty ("macro_data");
    for (auto id : { "macro1", "macro2", "macro3", "macro4" })
        empty.appendChild (juce::ValueTree (id), nullptr);
    engine.manager.restoreMappings (empty);
    engine.settle();
    EXPECT_FLOAT_EQ (engine.modules[1]->filterValue, 0.5f);
    EXPECT_FLOAT_EQ (engine.modules[1]->panValue, 0.0f);

    // Restoring the saved tree brings back the same delivered values and an equivalent mapping
    // tree.
    engine.manager.restoreMappings (saved);
    engine.settle();
    EXPECT_FLOAT_EQ (engine.modules[1]->filterValue, filter);
    EXPECT_FLOAT_EQ (engine.modules[1]->panValue, pan);
    EXPECT_TRUE (engine.manager.getMappingTree().isEquivalentTo (saved));
}

// One thread loads mapping trees in bursts while another runs the macro stages for a million samples.
TEST (MacroStage, MappingBurstsWhileTheStagesRun)
{
    constexpr int numVoices = 4;
    Engine engine (numVoices);

    // Flags and counters are atomics because both threads read or write them.
    std::atomic<bool> bad { false };
    std::atomic<int> changesSeen { 0 };
    std::atomic<bool> done { false };
    std::atomic<int> bursts { 0 };

    // The audio side runs the engine's blocks and writes velocities while the main thread keeps
    // replacing mappings.
    std::thread audio ([&]
    {
        // Marks this thread as the audio thread in the shared AudioThread registry; forget()
        // undoes this before done is set.
        vantik::AudioThread::shared().markCurrent();
        // Fixed seeds, 7 here and 11 on the main thread, make each run pick the same sequence of
        // voices, velocities and mappings.
        std::minstd_rand rng (7);
        float lastSeen = 0.0f;

        // At least a million samples, and on until the other thread has loaded its share of bursts.
        for (int samples = 0; samples < 1000000 || bursts.load() < 200; samples += 32)
        {
            engine.block (32);

            // Every 50th block (every 1600 samples), one random voice gets a new velocity on all
            // four macros.
            if ((samples / 32) % 50 == 0) // a note with a new velocity in one voice
            {
                auto& stage = *engine.stages[rng() % numVoices];
                for (int k = 1; k <= 4; ++k)
                {
                    auto& m = stage.getMacro (k);
                    m.velocityAmount = 0.5f;
                    // rng() % 128 gives 0 to 127, scaled to 0 to 1.
                    m.velocityValue = (float) (rng() % 128) / 127.0f;
                    m.updateOffsets();
                }
            }

            // In every block, each voice's filter and pan offsets must be finite and within ±3.
            for (auto& m : engine.modules)
                for (auto* p : { &m->filter, &m->pan })
                    if (! std::isfinite (p->macroOffset.load()) || std::abs (p->macroOffset.load()) > 3.0f)
                        bad = true;

            // The offsets the audio side sees keep changing with the loaded mappings.
            const auto now = engine.modules[0]->filter.macroOffset.load();
            // Counts each block where voice 0's filter offset differs from the previous block.
            if (now != lastSeen)
                changesSeen.fetch_add (1);
            lastSeen = now;
        }

        vantik::AudioThread::shared().forget();
        done = true;
    });

    // The mix includes sub-parameters, a static one, an id not in the layout, a macro id and an
    // empty string, so restored trees hold mappings the registry may not contain.
    const juce::StringArray ids { "FilterFrequency", "OutputPan", "ReverbSize", "FilterFrequencyLfoDepth",
                                  "FilterFrequencyLfoShape", "OutputPanEnvAmp", "Nothing", "macro2", "" };
    std::minstd_rand rng (11);
    // rng() % 2001 gives 0 to 2000; after subtracting 1000 and dividing by 1000, amounts run from
    // -1 to 1 in steps of 0.001.
    const auto randomAmount = [&] { return juce::var ((double) ((int) (rng() % 2001) - 1000) / 1000.0); };

    // Keeps going until the audio thread finishes and at least 11 bursts are done; the audio
    // thread itself does not finish before 200 bursts.
    while (! done || bursts <= 10)
    {
        // A burst: a patch load, some edits, a curve change, knob moves, without letting the message loop run in between.
        juce::ValueTree data ("macro_data");
        for (int k = 1; k <= 4; ++k)
        {
            juce::ValueTree macro ("macro" + juce::String (k));
            // Zero to five mappings per macro.
            const auto n = (int) (rng() % 6);
            for (int i = 0; i < n; ++i)
                macro.appendChild (krvtest::mapping (ids[(int) (rng() % (unsigned) ids.size())], randomAmount()), nullptr);
            data.appendChild (macro, nullptr);
        }
        engine.manager.restoreMappings (data);

        // Edits the live tree right after the load: a new amount on the first mapping and removal
        // of the second, when they exist.
        auto& tree1 = engine.holder.macro (1).getMappingTree();
        if (tree1.getNumChildren() > 0)
            tree1.getChild (0).setProperty ("amount", randomAmount(), nullptr);
        if (tree1.getNumChildren() > 1)
            tree1.removeChild (1, nullptr);

        // Replaces the curve entries with one for a random id among the first three and a curve
        // number from 0 to 29, which reaches past the last curve.
        engine.curves.tree.removeAllChildren (nullptr);
        engine.curves.tree.appendChild (juce::ValueTree ("mapping", { { "id", ids[(int) (rng() % 3)] }, { "curve", (int) (rng() % 30) } }), nullptr);

        for (int k = 1; k <= 4; ++k)
            engine.holder.macro (k).setValueNotifyingHost ((float) (rng() % 101) / 100.0f);

        // The message loop runs only after every third burst, so several bursts' changes are
        // pending at once.
        if (++bursts % 3 == 0)
            krvtest::pump (1);
    }

    // The join comes before the checks, so the audio thread's flags and counters are final.
    audio.join();
    EXPECT_FALSE (bad.load());
    EXPECT_GE (bursts.load(), 200);
    // More than 20 changes show that the audio side kept seeing new offsets during the run.
    EXPECT_GT (changesSeen.load(), 20);

    // Afterwards the offsets follow the last mappings exactly.
    juce::ValueTree last ("macro_data");
    // Final state: macro 1 alone maps the filter at 0.4 and the pan at -0.3; the other macros are
    // empty.
    last.appendChild (juce::ValueTree ("macro1", {}, { krvtest::mapping ("FilterFrequency", 0.4), krvtest::mapping ("OutputPan", -0.3) }), nullptr);
    for (auto id : { "macro2", "macro3", "macro4" })
        last.appendChild (juce::ValueTree (id), nullptr);
    engine.manager.restoreMappings (last);
    // With no curve entries the offsets come out linear: 0.5 × 0.4 = 0.2 and 0.5 × -0.3 = -0.15.
    engine.curves.tree.removeAllChildren (nullptr);
    engine.holder.macro (1).setValueNotifyingHost (0.5f);
    // The audio thread left velocity amounts at 0.5; zeroing them keeps velocity out of the sum.
    for (auto& s : engine.stages)
        for (int k = 1; k <= 4; ++k)
            s->getMacro (k).velocityAmount = 0.0f;
    engine.settle();
    // The zeroed velocity amounts take effect only when each stage recomputes macro 1's offsets,
    // hence updateOffsets and a second settle.
    for (auto& s : engine.stages)
        s->macro1.updateOffsets();
    engine.settle();

    for (size_t v = 0; v < numVoices; ++v)
    {
        EXPECT_FLOAT_EQ (engine.modules[v]->filter.macroOffset, 0.2f) << v;
        EXPECT_FLOAT_EQ (engine.modules[v]->pan.macroOffset, -0.15f) << v;
        EXPECT_EQ (engine.modules[v]->filter.xlfo.depth_param.macroOffset, 0.0f) << v;
        // Index 5 of the pan's envelope parameters is checked to be OutputPanEnvAmp before its
        // offset is read; ASSERT stops the test here if the cast fails.
        auto* envAmp = dynamic_cast<vantik::RampedParameter*> (engine.modules[v]->pan.xadsr.parameters[5]);
        ASSERT_NE (envAmp, nullptr);
        EXPECT_EQ (envAmp->getParameterID(), "OutputPanEnvAmp");
        EXPECT_EQ (envAmp->macroOffset.load(), 0.0f) << v;
    }
    // ReverbSize has no mapping in the final tree, so the global offset is 0.
    EXPECT_EQ (engine.global->size.macroOffset, 0.0f);
}
