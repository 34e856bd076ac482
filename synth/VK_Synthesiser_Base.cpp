/*
 * Voice allocation and held-key bookkeeping shared with Synthesiser, working on voiceList: the
 * framework's voices that derive from VK_SynthesiserVoiceBase, rebuilt by initVoices. Raw MIDI
 * bytes are decoded by small static helpers. handleNoteOn either starts every usable voice
 * (unison) or asks allocateVoice for one voice, trying the key's own voice, then the last voice in
 * mono modes, then a free voice, then a stolen one. Held keys are kept oldest first in a list of
 * fixed capacity, rebuilt from a scratch copy so it never reallocates. Mono and legato note-offs
 * bring back the newest key still held.
 */
#include "VK_Synthesiser_Base.h"
#include "synth/ParameterIDs.h"

VK_Synthesiser_Base::VK_Synthesiser_Base()
    : lastAllocatedVoice (Constants::StateNodes::LastAllocatedVoice, nullptr)
{
    // Storage for heldNoteCapacity entries is allocated up front, and appendHeldNote never lets
    // the list grow beyond it.
    heldNotes.ensureStorageAllocated (heldNoteCapacity);
    voiceList.reserve ((size_t) maxPolyphony);
}

VK_Synthesiser_Base::~VK_Synthesiser_Base() = default;

//==============================================================================
float VK_Synthesiser_Base::velocityOf (const juce::MidiMessage& m) noexcept
{
    const auto* raw = m.getRawData();

    // Only three-byte note-off and note-on messages (0x80 to 0x9f) carry a velocity here; anything
    // else gives 0.
    if (m.getRawDataSize() < 3 || raw[0] < 0x80 || raw[0] > 0x9f)
        return 0.0f;

    // A byte of 127 gives 1.0 and a byte of 64 about 0.504.
    return (float) raw[2] * (1.0f / 127.0f);
}

int VK_Synthesiser_Base::channelOf (const juce::MidiMessage& m) noexcept
{
    if (m.getRawDataSize() < 1)
        return 0;

    const auto status = m.getRawData()[0];
    // Channel messages map to 1 to 16, so status 0x93 gives 4. System messages (0xf0 and up) and
    // empty messages give 0.
    return status >= 0xf0 ? 0 : (status & 0x0f) + 1;
}

bool VK_Synthesiser_Base::isNoteOnMessage (const juce::MidiMessage& m) noexcept
{
    const auto* raw = m.getRawData();
    return m.getRawDataSize() >= 3 && (raw[0] & 0xf0) == 0x90 && raw[2] > 0;
}

bool VK_Synthesiser_Base::isNoteOffMessage (const juce::MidiMessage& m) noexcept
{
    const auto* raw = m.getRawData();
    // A note-on with velocity 0 counts as a note-off, and never as a note-on.
    return m.getRawDataSize() >= 3 && ((raw[0] & 0xf0) == 0x80 || ((raw[0] & 0xf0) == 0x90 && raw[2] == 0));
}

int VK_Synthesiser_Base::noteOf (const juce::MidiMessage& m) noexcept
{
    // Gives -1 when the message has no note byte.
    return m.getRawDataSize() >= 2 ? (int) (m.getRawData()[1] & 0x7f) : -1;
}

//==============================================================================
int VK_Synthesiser_Base::usableVoiceCount() const noexcept
{
    // Polyphony is clamped to 1 to maxPolyphony, then to the voices that exist: 16 voices with a
    // polyphony of 6 give 6, and a polyphony of 0 gives 1.
    return juce::jmin ((int) voiceList.size(), juce::jlimit (1, maxPolyphony, polyphony));
}

void VK_Synthesiser_Base::publish (VK_SynthesiserVoiceBase* voice)
{
    // lastVoice is the voice that mono mode reuses in allocateVoice; lastAllocatedVoice carries
    // the same pointer outward.
    lastVoice = voice;
    lastAllocatedVoice.set (voice);
}

void VK_Synthesiser_Base::handleNoteOn (int midiChannel, int noteNumber, float velocity, bool retrigger)
{
    // A velocity of 1.0 reaches the voice as 2.0.
    const float voiceVelocity = 2.0f * velocity;

    if (unison)
    {
        for (auto* sound : sounds)
        {
            if (sound == nullptr)
                continue;

            // Each matching sound starts every usable voice on the same note; voices past
            // usableVoiceCount stay as they are.
            for (int i = 0; i < usableVoiceCount(); ++i)
            {
                auto* voice = voiceList[(size_t) i];
                voice->setTakenOver();
                voice->setLegato (! retrigger);
                startVoice (voice, sound, midiChannel, noteNumber, voiceVelocity);
            }
        }

        // The first voice stands for the unison stack as the last allocated voice.
        if (! voiceList.empty() && voiceList.front() != lastVoice)
            publish (voiceList.front());

        return;
    }

    juce::SynthesiserSound* sound = nullptr;
    VK_SynthesiserVoiceBase* voice = nullptr;
    allocateVoice (sound, voice, midiChannel, noteNumber);

    // With no applicable sound or no voice, the note is dropped.
    if (sound == nullptr || voice == nullptr)
        return;

    voice->setLegato (! retrigger);
    startVoice (voice, sound, midiChannel, noteNumber, voiceVelocity);

    if (voice != lastVoice)
        publish (voice);
}

void VK_Synthesiser_Base::allocateVoice (juce::SynthesiserSound*& sound, VK_SynthesiserVoiceBase*& voice,
                                         int midiChannel, int noteNumber)
{
    juce::SynthesiserSound* chosen = nullptr;

    // The first sound that applies to both the note and the channel wins.
    for (auto* s : sounds)
    {
        if (s != nullptr && s->appliesToNote (noteNumber) && s->appliesToChannel (midiChannel))
        {
            chosen = s;
            break;
        }
    }

    if (chosen == nullptr)
        return;

    sound = chosen;

    // The voice still sounding this key on this channel, wherever it is in the list.
    for (auto* v : voiceList)
    {
        // Searched over the whole list, even past the polyphony limit.
        if (v->getCurrentlyPlayingNote() == noteNumber && v->isPlayingChannel (midiChannel))
        {
            v->setTakenOver();
            voice = v;
            return;
        }
    }

    // Mono and legato reuse the last allocated voice, so one voice carries every key and legato
    // can continue its envelopes.
    if (monoFlag && lastVoice != nullptr)
    {
        lastVoice->setTakenOver();
        voice = lastVoice;
        return;
    }

    if (auto* free = findFreeVoice (chosen, midiChannel, noteNumber, false))
    {
        voice = static_cast<VK_SynthesiserVoiceBase*> (free);
        return;
    }

    if (auto* stolen = findVoiceToSteal (chosen, midiChannel, noteNumber))
    {
        auto* v = static_cast<VK_SynthesiserVoiceBase*> (stolen);
        v->setTakenOver();
        voice = v;
    }
}

juce::SynthesiserVoice* VK_Synthesiser_Base::findFreeVoice (juce::SynthesiserSound* sound, int, int, bool) const
{
    const juce::ScopedLock sl (lock);

    for (int i = 0; i < usableVoiceCount(); ++i)
    {
        auto* voice = voiceList[(size_t) i];

        // Only voices within usableVoiceCount are offered.
        if (! voice->isVoiceActive() && voice->canPlaySound (sound))
            return voice;
    }

    return nullptr;
}

juce::SynthesiserVoice* VK_Synthesiser_Base::findVoiceToSteal (juce::SynthesiserSound* sound, int, int noteNumber) const
{
    // The usable voices, oldest note first (a stable insertion sort on the note-on order).
    std::array<juce::SynthesiserVoice*, maxPolyphony> usable {};
    int numUsable = 0;

    for (int i = 0; i < usableVoiceCount(); ++i)
    {
        auto* voice = voiceList[(size_t) i];

        if (! voice->canPlaySound (sound))
            continue;

        int pos = numUsable++;
        usable[(size_t) pos] = voice;

        // wasStartedBefore moves each new voice below those that started later; voices with equal
        // order stay as listed.
        while (pos > 0 && voice->wasStartedBefore (*usable[(size_t) pos - 1]))
        {
            std::swap (usable[(size_t) pos], usable[(size_t) pos - 1]);
            --pos;
        }
    }

    // The lowest and the highest note still held are protected.
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;

    for (int i = 0; i < numUsable; ++i)
    {
        auto* voice = usable[(size_t) i];

        // Released voices are not counted as held, so they are not protected.
        if (voice->isPlayingButReleased())
            continue;

        const auto note = voice->getCurrentlyPlayingNote();

        if (low == nullptr || note < low->getCurrentlyPlayingNote())
            low = voice;
        if (top == nullptr || note > top->getCurrentlyPlayingNote())
            top = voice;
    }

    // When one held voice is both lowest and highest, top is cleared and only that voice is
    // protected.
    if (top == low)
        top = nullptr;

    // A key struck again takes back its own voice first.
    for (int i = 0; i < numUsable; ++i)
        if (usable[(size_t) i]->getCurrentlyPlayingNote() == noteNumber)
            return usable[(size_t) i];

    // Next come released voices, then voices whose key is up, then any unprotected voice, all
    // oldest first. Example: voices on 40, 50 (released), 60 and 55 with a new key of 70 protect
    // 40 and 60 and take 50.
    for (int i = 0; i < numUsable; ++i)
    {
        auto* v = usable[(size_t) i];
        if (v != low && v != top && v->isPlayingButReleased())
            return v;
    }

    for (int i = 0; i < numUsable; ++i)
    {
        auto* v = usable[(size_t) i];
        if (v != low && v != top && ! v->isKeyDown())
            return v;
    }

    for (int i = 0; i < numUsable; ++i)
    {
        auto* v = usable[(size_t) i];
        if (v != low && v != top)
            return v;
    }

    // Only protected voices are left: the highest note goes before the lowest.
    return top != nullptr ? top : low;
}

//==============================================================================
template <typename Predicate>
void VK_Synthesiser_Base::keepHeldNotes (Predicate&& keep)
{
    // The framework's removal may shrink (reallocate) the storage; rebuilding the list from a copy
    // of the kept entries reuses it.
    int numKept = 0;

    for (int i = 0; i < heldNotes.size(); ++i)
        if (keep (i))
            heldNoteScratch[(size_t) numKept++] = heldNotes.getReference (i);

    // clearQuick keeps the storage, so the rebuild adds into space already allocated.
    heldNotes.clearQuick();

    for (int i = 0; i < numKept; ++i)
        heldNotes.add (heldNoteScratch[(size_t) i]);
}

void VK_Synthesiser_Base::removeNoteFromList (int noteNumber)
{
    // Drops every entry of the note, on any channel.
    keepHeldNotes ([this, noteNumber] (int i) { return noteOf (heldNotes.getReference (i)) != noteNumber; });

    // The voices were released while the key was still listed (legato decides on the list's size
    // then), so aftertouch returns to 0 here, once the key has really gone.
    if (heldNotes.isEmpty())
        resetAftertouch();
}

void VK_Synthesiser_Base::clearHeldNotes()
{
    heldNotes.clearQuick();
    resetAftertouch();
}

void VK_Synthesiser_Base::resetAftertouch()
{
    for (auto* voice : voiceList)
        voice->resetAftertouch();
}

void VK_Synthesiser_Base::removeHeldNoteAt (int index)
{
    // An index out of range is ignored.
    if (juce::isPositiveAndBelow (index, heldNotes.size()))
        keepHeldNotes ([index] (int i) { return i != index; });
}

void VK_Synthesiser_Base::appendHeldNote (const juce::MidiMessage& noteOn)
{
    // At capacity the oldest key is dropped to make room.
    if (heldNotes.size() >= heldNoteCapacity)
        removeHeldNoteAt (0);

    heldNotes.add (noteOn);
}

void VK_Synthesiser_Base::releaseVoicesPlaying (int midiChannel, int noteNumber)
{
    for (auto* voice : voiceList)
    {
        if (voice->getCurrentlyPlayingNote() == noteNumber && voice->isPlayingChannel (midiChannel))
        {
            voice->setKeyDown (false);
            // Key-down is cleared first; stopNote with tail-off lets the release stage play.
            voice->stopNote (0.0f, true);
        }
    }
}

void VK_Synthesiser_Base::handleNoteOffMonoLegato (int midiChannel, int noteNumber)
{
    releaseVoicesPlaying (midiChannel, noteNumber);

    // Acts only when the released key is the newest entry and another remains. With 60, 64 and 67
    // held, releasing 67 restarts 64, while releasing 64 only removes it.
    if (heldNotes.size() >= 2 && noteOf (heldNotes.getLast()) == noteNumber)
    {
        // Last-note priority: the newest key still held that is not the released one sounds again.
        for (int i = heldNotes.size() - 2; i >= 0; --i)
        {
            const auto& previous = heldNotes.getReference (i);

            if (noteOf (previous) != noteNumber)
            {
                const auto channel = channelOf (previous);
                const auto note = noteOf (previous);
                const auto velocity = velocityOf (previous);
                // The earlier key restarts with its own note-on velocity, and retriggers unless
                // the mode is legato.
                handleNoteOn (channel, note, velocity, keyboardMode != KeyboardMode::legato);
                break;
            }
        }
    }

    // The released key leaves the list only after the restart, so allocation still saw it listed.
    removeNoteFromList (noteNumber);
}

void VK_Synthesiser_Base::handleMidiEvent (const juce::MidiMessage& message)
{
    const int channel = channelOf (message);

    if (isNoteOnMessage (message))
    {
        appendHeldNote (message);
        // This is the plain path, with no hold and no modules. Legato retriggers only when the new
        // key is the only one listed.
        const bool retrigger = keyboardMode != KeyboardMode::legato || heldNotes.size() == 1;
        handleNoteOn (channel, noteOf (message), velocityOf (message), retrigger);
    }
    else if (isNoteOffMessage (message))
    {
        const int note = noteOf (message);
        releaseVoicesPlaying (channel, note);
        removeNoteFromList (note);
    }
}

void VK_Synthesiser_Base::keyboardModeChanged (KeyboardMode mode)
{
    keyboardMode = mode;

    const auto m = (int) mode;
    // The mono flag changes only for modes 0 to 2; other values keep the previous flag.
    if (m >= 0 && m <= 2)
        monoFlag = (mode != KeyboardMode::poly);
}

void VK_Synthesiser_Base::initVoices()
{
    const juce::ScopedLock sl (lock);

    voiceList.clear();

    // Voices not derived from VK_SynthesiserVoiceBase are left out of allocation and out of every
    // loop over voiceList. This must run after the voices are added, or voiceList stays empty.
    for (auto* v : voices)
        if (auto* voice = dynamic_cast<VK_SynthesiserVoiceBase*> (v))
            voiceList.push_back (voice);
}
