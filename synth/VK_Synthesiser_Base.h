#pragma once

#include "synth/VK_SynthesiserVoiceBase.h"
#include "VK_Shared_Lib/parameters/VK_Value.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

/** The values of "PolyState". */
enum class KeyboardMode : int
{
    poly = 0,
    legato = 1,
    mono = 2
};

/** Voice allocation on top of the framework's synthesiser: the list of held keys, the keyboard mode
    (poly, legato, mono), how many voices allocation may use, unison, stealing and last-note
    priority. It publishes the voice it allocated last.

    Everything except construction, initVoices and the accessors runs on the audio thread, under
    the synthesiser's lock; nothing here allocates once the voices are collected. */
class VK_Synthesiser_Base : public juce::Synthesiser
{
public:
    /** The lock that guards rendering, for owners that change the voice list. */
    const juce::CriticalSection& getLock() const noexcept { return lock; }

    using HeldNoteList = VK_SynthesiserVoiceBase::HeldNoteList;

    /** The held-note list never holds more entries than this (its storage is reserved up front). */
    static constexpr int heldNoteCapacity = 127;
    /** The most voices allocation ever uses. */
    static constexpr int maxPolyphony = 16;

    VK_Synthesiser_Base();
    ~VK_Synthesiser_Base() override;

    /** Starts the voice(s) for one note; velocity is MIDI velocity / 127 (the voices receive twice that). */
    void handleNoteOn (int midiChannel, int noteNumber, float velocity, bool retrigger);
    /** Chooses the sound and the voice of a note; leaves both untouched when no sound applies. */
    void allocateVoice (juce::SynthesiserSound*& sound, VK_SynthesiserVoiceBase*& voice, int midiChannel, int noteNumber);
    /** Drops every held-note entry of that key. When no key is left held, every voice's aftertouch returns to 0. */
    void removeNoteFromList (int noteNumber);
    /** Drops one held-note entry by its index (out-of-range indexes are ignored). */
    void removeHeldNoteAt (int index);
    /** Appends a copy of a note-on to the held-note list; when the list is full the oldest entry goes first. */
    void appendHeldNote (const juce::MidiMessage& noteOn);
    /** Key release in legato and mono modes, with last-note priority. */
    void handleNoteOffMonoLegato (int midiChannel, int noteNumber);

    juce::SynthesiserVoice* findFreeVoice (juce::SynthesiserSound*, int midiChannel, int noteNumber, bool stealIfNoneAvailable) const override;
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound*, int midiChannel, int noteNumber) const override;
    void handleMidiEvent (const juce::MidiMessage&) override;

    /** Collects the framework's voices into the allocation list, in the framework's order. Calling it
        again rebuilds the list: no voice is ever listed twice. Call it off the audio thread first. */
    virtual void initVoices();
    /** Stores the keyboard mode (a "PolyState" change). */
    virtual void keyboardModeChanged (KeyboardMode mode);

    //==============================================================================
    const HeldNoteList& getHeldNotes() const noexcept { return heldNotes; }
    /** Forgets every held key, and with them the aftertouch (audio thread; the list keeps its storage). */
    void clearHeldNotes();
    KeyboardMode getKeyboardMode() const noexcept { return keyboardMode; }
    bool isMonophonic() const noexcept { return monoFlag; }
    int getPolyphony() const noexcept { return polyphony; }
    bool isUnisonOn() const noexcept { return unison; }
    const std::vector<VK_SynthesiserVoiceBase*>& getVoiceList() const noexcept { return voiceList; }

    /** The voice allocated most recently. */
    vantik::Value<juce::SynthesiserVoice*> lastAllocatedVoice;

    //==============================================================================
    /** How the engine reads a message: velocity / 127 for note messages, else 0. */
    static float velocityOf (const juce::MidiMessage&) noexcept;
    /** Status low nibble + 1, or 0 for system messages. */
    static int channelOf (const juce::MidiMessage&) noexcept;
    static bool isNoteOnMessage (const juce::MidiMessage&) noexcept;
    static bool isNoteOffMessage (const juce::MidiMessage&) noexcept;
    static int noteOf (const juce::MidiMessage&) noexcept;

protected:
    /** Clears the key-down flag of every listed voice that plays the note on the channel and releases it with tail-off. */
    void releaseVoicesPlaying (int midiChannel, int noteNumber);
    /** Keeps the held-note entries for which keep(index) is true, in order, without touching the storage. */
    template <typename Predicate>
    void keepHeldNotes (Predicate&& keep);
    /** The voices allocation may use: the first polyphony entries of the list. */
    int usableVoiceCount() const noexcept;
    void publish (VK_SynthesiserVoiceBase* voice);
    /** Drives every voice's aftertouch destinations with 0 (the last held key has gone). */
    void resetAftertouch();

    HeldNoteList heldNotes;
    bool monoFlag = false;
    KeyboardMode keyboardMode = KeyboardMode::poly;
    int polyphony = maxPolyphony;
    bool unison = false;
    std::vector<VK_SynthesiserVoiceBase*> voiceList;
    VK_SynthesiserVoiceBase* lastVoice = nullptr;

private:
    /** Work space of keepHeldNotes. */
    std::array<juce::MidiMessage, heldNoteCapacity> heldNoteScratch;

    JUCE_DECLARE_NON_COPYABLE (VK_Synthesiser_Base)
};
