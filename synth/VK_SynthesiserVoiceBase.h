#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** What voice allocation and the voice manager need of a voice beyond the framework's voice:
    the flags allocation writes, the module release and reset, the detune offsets and the shared
    settings. Every operation here runs on the audio thread, except setSubBlockSize (any thread). */
class VK_SynthesiserVoiceBase : public juce::SynthesiserVoice
{
public:
    /** The keys counted as held, oldest first: a copy of each key's note-on message. */
    using HeldNoteList = juce::Array<juce::MidiMessage>;

    ~VK_SynthesiserVoiceBase() override = default;

    /** The voice receives a new note while it may still be sounding (written atomically). */
    virtual void setTakenOver() = 0;
    /** true: the next note continues the running envelopes instead of retriggering them. */
    virtual void setLegato (bool shouldContinueEnvelopes) = 0;
    /** Releases the voice's oscillators, amplifier, filter and its own modulation envelopes. */
    virtual void releaseModules() = 0;
    /** Resets every module and clears the active flag: the voice falls silent at once. */
    virtual void resetAndSilence() = 0;
    /** Fades the voice out within a few milliseconds and frees it (all sound off, transport stop). */
    virtual void cut() = 0;
    /** Drives every aftertouch destination with 0: no key is held any more. */
    virtual void resetAftertouch() = 0;
    /** The three oscillators' detune offsets in semitones; the oscillator pitches follow at once. */
    virtual void setDetuneOffsets (float osc1, float osc2, float osc3) = 0;
    /** This voice's drift factor (the same for voices i and i + 8). */
    virtual float getDriftFactor() const = 0;
    /** The voice manager's held-note list, read by the voice when a note starts and stops. */
    virtual void setHeldNoteList (const HeldNoteList* list) = 0;
    /** The voice's sub-block length in voice samples: 8, 16, 32 or 64. */
    virtual void setSubBlockSize (int numVoiceSamples) = 0;
};
