// A synthesiser with recording voices and an audio thread, for the allocation and MIDI tests.
#pragma once

// A voice manager on a processor's parameter tree with sixteen recording voices, driven from a
// thread that counts as the audio thread.

#include "Paths.h"
#include "PluginProcessor.h"
#include "synth/ParameterIDs.h"
#include "synth/SynthSound.h"
#include "synth/Synthesiser.h"
#include "synth/SynthTestVoice.h"
#include "VK_Shared_Lib/parameters/VK_AudioThread.h"

#include <gtest/gtest.h>
#include <functional>
#include <thread>

namespace krvtest
{
/** Runs fn on a new thread that is marked as the given audio thread, and waits for it. */
inline void onAudioThread (vantik::AudioThread& audioThread, const std::function<void()>& fn)
{
    std::thread t ([&] {
        audioThread.markCurrent();
        fn();
        audioThread.forget();
    });
    t.join();
}

/** A global module that counts the notes it hears. */
struct CountingModule : vantik::XModdedProcessor<KorvalindeAudioProcessorBase>
{
    CountingModule (KRVAudioProcessor& p)
        : vantik::XModdedProcessor<KorvalindeAudioProcessorBase> (p.getValueTreeState(), 44100.0f, p.xModTimeUnit, p.getMacroManager())
    {
    }

    void noteOn (int note, float velocity) override
    {
        ++noteOns;
        lastNote = note;
        lastVelocity = velocity;
    }

    void noteOff() override { ++noteOffs; }

    int noteOns = 0, noteOffs = 0, lastNote = -1;
    float lastVelocity = 0.0f;
};

struct SynthFixture : ::testing::Test
{
    static constexpr int numVoices = 16;

    void SetUp() override
    {
        for (int i = 0; i < numVoices; ++i)
        {
            auto* v = new RecordingVoice (i);
            v->drift = 1.0f + 0.01f * (float) (i % 8);
            voices.push_back (v);
            synth.addVoice (v);
        }

        synth.addSound (new SynthSound());
        synth.setCurrentPlaybackSampleRate (44100.0);
        synth.initVoices();
        synth.setMidiCCManager (&processor.getMidiCCManager());

        for (auto* v : voices)
            v->resetCounts(); // the rate change above stopped every voice once
    }

    void TearDown() override { Paths::getPluginPropertiesFile().deleteFile(); }

    /** Sets a host parameter from this (the message) thread to a real value; the synthesiser hears it at its next drain. */
    void setParameter (const juce::String& id, float real)
    {
        auto* p = processor.getValueTreeState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (real));
    }

    float parameter (const juce::String& id)
    {
        auto* p = processor.getValueTreeState().getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    /** Sets a parameter and lets the synthesiser drain its queues on the audio thread. */
    void apply (const juce::String& id, float real)
    {
        setParameter (id, real);
        drain();
    }

    /** A few drains: a modulated parameter ramps to a new value over several. */
    void drain()
    {
        onAudioThread ([this] {
            for (int i = 0; i < 8; ++i)
                synth.updateParameters (32);
        });
    }

    std::vector<int> voicesHolding (int note) const
    {
        std::vector<int> r;
        for (auto* v : voices)
            if (v->getCurrentlyPlayingNote() == note && v->isKeyDown())
                r.push_back (v->index);
        return r;
    }

    void midi (const juce::MidiMessage& m)
    {
        onAudioThread ([&] { synth.handleMidiEvent (m); });
    }

    void on (int note, int velocity = 100, int channel = 1) { midi (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity)); }
    void off (int note, int channel = 1) { midi (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0)); }
    void cc (int controller, int value, int channel = 1) { midi (juce::MidiMessage::controllerEvent (channel, controller, value)); }

    /** Renders a short segment: every voice's render frees the voices whose envelopes have ended. */
    void render (int n = 32)
    {
        onAudioThread ([&] {
            juce::AudioBuffer<float> b (2, n);
            b.clear();
            synth.renderVoices (b, 0, n);
        });
    }

    /** The voices sounding a note (their framework note), in voice order. */
    std::vector<int> voicesPlaying (int note) const
    {
        std::vector<int> r;
        for (auto* v : voices)
            if (v->getCurrentlyPlayingNote() == note)
                r.push_back (v->index);
        return r;
    }

    std::vector<int> heldNotes() const
    {
        std::vector<int> r;
        for (auto& m : synth.getHeldNotes())
            r.push_back (m.getNoteNumber());
        return r;
    }

    int busyVoices() const
    {
        int n = 0;
        for (auto* v : voices)
            n += v->isVoiceActive() ? 1 : 0;
        return n;
    }

    void setMode (KeyboardMode m) { apply (ParameterIDs::PolyState, (float) (int) m); }

    /** Runs fn on a new thread that counts as the processor's audio thread, and waits for it. */
    void onAudioThread (const std::function<void()>& fn) { krvtest::onAudioThread (processor.getAudioThread(), fn); }

    KRVAudioProcessor processor;
    Synthesiser synth { processor.getValueTreeState(), 44100.0f, processor.xModTimeUnit, processor.getMacroManager() };
    std::vector<RecordingVoice*> voices; // owned by the synthesiser
};
} // namespace krvtest
