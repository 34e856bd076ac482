// A voice that records what the allocator asks of it.
#pragma once

// A voice that records what the voice manager does to it, for allocation tests.

#include "synth/VK_SynthesiserVoiceBase.h"

#include <atomic>

namespace krvtest
{
// Counts each call the voice manager makes and keeps the last values it passed, so allocation
// tests can run without making sound; a voice is freed only inside renderNextBlock, and only once
// active is false.
class RecordingVoice : public VK_SynthesiserVoiceBase
{
public:
    explicit RecordingVoice (int voiceIndex) : index (voiceIndex) {}

    bool canPlaySound (juce::SynthesiserSound* s) override { return s != nullptr; }

    // Snapshots takenOver and legato as they stand when the note starts, so a test can tell
    // whether setTakenOver or setLegato came before startNote; active stays true until cut,
    // resetAndSilence or finishRelease.
    void startNote (int, float velocity, juce::SynthesiserSound*, int) override
    {
        ++starts;
        lastVelocity = velocity;
        startedTakenOver = takenOver.load();
        startedLegato = legato;
        active = true;
    }

    // Each stop counts as both a stop and a release, so releases also adds up releaseModules
    // calls.
    void stopNote (float, bool allowTailOff) override
    {
        ++stops;
        ++releases;

        // A hard stop frees the voice at once; with tail-off the voice keeps its note until active
        // is false and a render runs.
        if (! allowTailOff)
            clearCurrentNote();
    }

    void pitchWheelMoved (int value) override { lastPitchWheel = value; ++pitchWheelCalls; }
    void controllerMoved (int, int) override { ++controllerCalls; }
    void aftertouchChanged (int value) override { lastAftertouch = value; }
    void channelPressureChanged (int value) override { lastPressure = value; }

    using VK_SynthesiserVoiceBase::renderNextBlock;
    // Frees the voice once it is inactive, and clears takenOver so that startedTakenOver on a
    // later start is true only if the manager marked the voice again after this render.
    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override
    {
        if (! active)
            clearCurrentNote();

        takenOver.store (false);
        ++renders;
    }

    void setTakenOver() override { takenOver.store (true); }
    void setLegato (bool b) override { legato = b; }
    void releaseModules() override { ++releases; }
    void resetAndSilence() override { ++resets; active = false; }
    void cut() override { ++cuts; active = false; }
    void resetAftertouch() override { ++aftertouchResets; }
    void setDetuneOffsets (float a, float b, float c) override { detune[0] = a; detune[1] = b; detune[2] = c; }
    // Returns the factor the fixture sets: 1.00 to 1.07, from the voice index modulo 8.
    float getDriftFactor() const override { return drift; }
    void setHeldNoteList (const HeldNoteList* list) override { heldNotes = list; }
    void setSubBlockSize (int n) override { subBlockSize.store (n); }

    /** Forgets what was recorded so far. */
    void resetCounts() { starts = stops = releases = resets = renders = cuts = aftertouchResets = pitchWheelCalls = controllerCalls = 0; }

    /** The amplifier envelope has ended: the next render frees the voice. */
    void finishRelease() { active = false; }

    int index;
    std::atomic<bool> takenOver { false };
    bool legato = false, active = false;
    bool startedTakenOver = false, startedLegato = false;
    int starts = 0, stops = 0, releases = 0, resets = 0, renders = 0, cuts = 0, aftertouchResets = 0;
    int pitchWheelCalls = 0, controllerCalls = 0;
    int lastPitchWheel = -1, lastAftertouch = -1, lastPressure = -1;
    float lastVelocity = 0.0f;
    float detune[3] { 0.0f, 0.0f, 0.0f };
    float drift = 1.0f;
    // Not owned; the manager sets it through setHeldNoteList.
    const HeldNoteList* heldNotes = nullptr;
    // Stays 32 until the manager passes a sub-block size.
    std::atomic<int> subBlockSize { 32 };
};
} // namespace krvtest
