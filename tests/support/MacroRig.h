// A module with one engine parameter following a host parameter, for the macro and offset tests.
#pragma once

// Voices with destination modules and macro parameters wired as the macro stage wires them, for
// tests of the per-voice macro offsets.

#include "support/MacroFixture.h"
#include "support/TestSupport.h"
#include "synth/KRV_MacroParameter.h"
#include "synth/MacroStage.h"
#include "synth/KorvalindeAudioProcessorBase.h"
#include "VK_Shared_Lib/parameters/VK_MacroManager.h"

#include <array>
#include <memory>
#include <vector>

namespace krvtest
{
/** A module following one host parameter with one engine parameter of kind P; remembers the last delivered value. */
template <typename P>
struct DestinationModule : KorvalindeAudioProcessorBase
{
    DestinationModule (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
        : KorvalindeAudioProcessorBase (tree, 48000.0f, nullptr)
    {
        initialiseParameter (parameter, [this] (float v) { delivered.store (v); }, id);
        setSampleRate (48000.0f);
    }

    P parameter;
    std::atomic<float> delivered { -100.0f };
};

/** Four macro parameters of any kind for one voice, wired as the macro stage wires its own. */
struct MacroVoice : KorvalindeAudioProcessorBase
{
    template <typename Factory>
    MacroVoice (juce::AudioProcessorValueTreeState& tree, Factory&& make)
        : KorvalindeAudioProcessorBase (tree, 48000.0f, nullptr)
    {
        for (int k = 0; k < 4; ++k)
        {
            macros[(size_t) k] = make();
            auto& m = *macros[(size_t) k];
            initialiseParameter (m, [&m] (float knob) { m.knobValueDelivered (knob); }, "macro" + juce::String (k + 1));
        }
        setSampleRate (48000.0f);
    }

    vantik::MacroParameter& macro (int k) { return *macros[(size_t) k - 1]; }

    std::array<std::unique_ptr<vantik::MacroParameter>, 4> macros;
};

/** Destinations: "FilterFrequency" and "OutputPan" per voice (ramped), "FilterFrequencyLfoShape" per voice
    (static), "ReverbSize" once (a global module), "Partial" (ramped) for the first three voices only. */
struct MacroRig
{
    using Ramped = DestinationModule<vantik::RampedQueueableParameter>;
    using Static = DestinationModule<vantik::StaticParameter>;

    explicit MacroRig (bool productKind = true, int numVoices = 16)
    {
        for (int v = 0; v < numVoices; ++v)
        {
            filter.push_back (std::make_unique<Ramped> (holder.tree, "FilterFrequency"));
            pan.push_back (std::make_unique<Ramped> (holder.tree, "OutputPan"));
            shape.push_back (std::make_unique<Static> (holder.tree, "FilterFrequencyLfoShape"));
            manager.addParameter (&filter.back()->parameter);
            manager.addParameter (&pan.back()->parameter);
            manager.addParameter (&shape.back()->parameter);

            if (v < 3)
            {
                partial.push_back (std::make_unique<Ramped> (holder.tree, "Halves"));
                manager.addParameter (&partial.back()->parameter, "Partial");
            }
        }

        reverb = std::make_unique<Ramped> (holder.tree, "ReverbSize");
        manager.addParameter (&reverb->parameter);

        for (int v = 0; v < numVoices; ++v)
        {
            if (productKind)
            {
                auto stage = std::make_unique<MacroStage> (holder.tree, v, 48000.0f, clock, manager, curves);
                stage->setSampleRate (48000.0f);
                macros.push_back ({ &stage->macro1, &stage->macro2, &stage->macro3, &stage->macro4 });
                voices.push_back (std::move (stage));
            }
            else
            {
                auto voice = std::make_unique<MacroVoice> (holder.tree, [&, v] { return std::make_unique<vantik::MacroParameter> (manager, v, holder.tree); });
                macros.push_back ({ voice->macros[0].get(), voice->macros[1].get(), voice->macros[2].get(), voice->macros[3].get() });
                voices.push_back (std::move (voice));
            }
        }
    }

    /** Macro k (1 to 4) of voice v. */
    vantik::MacroParameter& macro (size_t v, int k) { return *macros[v][(size_t) k - 1]; }

    ~MacroRig() { voices.clear(); }

    std::vector<KorvalindeAudioProcessorBase*> destinations()
    {
        std::vector<KorvalindeAudioProcessorBase*> d { reverb.get() };
        for (auto* list : { &filter, &pan, &partial })
            for (auto& m : *list)
                d.push_back (m.get());
        for (auto& m : shape)
            d.push_back (m.get());
        return d;
    }

    /** Runs the message thread's pending mapping resolutions, then several blocks of every module. */
    void settle()
    {
        drainMessages();
        runBlocks (8);
    }

    void runBlocks (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            for (auto& v : voices)
                v->processParameterChangeQueue (32);
            for (auto* d : destinations())
                d->processParameterChangeQueue (32);
        }
    }

    void map (int k, const juce::String& id, const juce::var& amount)
    {
        holder.macro (k).getMappingTree().appendChild (mapping (id, amount), nullptr);
    }

    void setCurve (const juce::String& id, const juce::var& curve)
    {
        curves.tree.appendChild (juce::ValueTree ("mapping", { { "id", id }, { "curve", curve } }), nullptr);
    }

    MacroTestProcessor holder;
    vantik::ryn::mppi::TimeUnit clock;
    vantik::MacroManager manager { holder.tree };
    KRV_MidiModCurves curves;
    std::vector<std::unique_ptr<Ramped>> filter, pan, partial;
    std::vector<std::unique_ptr<Static>> shape;
    std::unique_ptr<Ramped> reverb;
    std::vector<std::unique_ptr<KorvalindeAudioProcessorBase>> voices; // macro stages, or generic macro voices
    std::vector<std::array<vantik::MacroParameter*, 4>> macros;
};
} // namespace krvtest
