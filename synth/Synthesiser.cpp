/*
 * Turns incoming MIDI into voice starts and releases on top of the allocation in
 * VK_Synthesiser_Base, and follows five voicing parameters. Their callbacks run when the change
 * queue is drained, by updateParameters or applyPendingVoicing. handleMidiEvent recomputes the
 * detune spread and sends note events to handleHoldMode while hold is on. It keeps the held-note
 * list that the mono and legato modes and the voices read, and copies every note to the registered
 * global modules and to the module base. Rendering first drains the parameter queues. It then
 * either interleaves all SynthVoices sub-block by sub-block, batching their filter ladders, or
 * falls back to rendering the voices one after another.
 */
#include "Synthesiser.h"
#include "synth/ParameterIDs.h"
#include "synth/SynthVoice.h"

#include <algorithm>

#include <cmath>

Synthesiser::Synthesiser (juce::AudioProcessorValueTreeState& tree, float rate,
                          vantik::ryn::mppi::TimeUnit& modulationClock, vantik::MacroManager& macros)
    : ModuleBase (tree, rate, modulationClock, macros),
      detuneParameter (modulationClock, 1, 1, vantik::XModAdd)
{
    // Room for eight modules, so registering up to eight does not reallocate the vector that the
    // note handlers walk.
    globalModules.reserve (8);

    initialiseParameter (keyboardModeParameter, [this] (float v) { keyboardModeCallback (v); }, ParameterIDs::PolyState);
    initialiseParameter (unisonParameter, [this] (float v) { unisonCallback (v); }, ParameterIDs::UnisonState);
    initialiseParameter (polyphonyParameter, [this] (float v) { polyphonyCallback (v); }, ParameterIDs::Polyphony);
    initialiseXModParameter (detuneParameter, [this] (float v) { detuneCallback (v); }, ParameterIDs::DetuneSpread, 1);
    initialiseParameter (holdParameter, [this] (float v) { holdCallback (v); }, ParameterIDs::MidiHold);

    // Start in step with the host parameters, so that the first notes are allocated as they say
    // even before any of them changes (the callbacks only run on changes).
    keyboardModeChanged ((KeyboardMode) juce::jlimit (0, 2, (int) keyboardModeParameter.targetValue.load()));
    polyphony = juce::jlimit (1, maxPolyphony, (int) polyphonyParameter.targetValue.load());
    unison = unisonParameter.targetValue.load() != 0.0f;
    // Half the parameter: the same scaling that detuneCallback and unisonCallback use.
    detuneAmount = detuneParameter.targetValue.load() * 0.5f;
}

Synthesiser::~Synthesiser()
{
    // Detaches from the tree that listenToSettings attached to, so no property change reaches a
    // destroyed object.
    settingsTree.removeListener (this);
}

void Synthesiser::addXModdedProcessor (GlobalModule* module)
{
    // Null pointers and repeats are ignored, so each module hears each note once.
    if (module == nullptr || std::find (globalModules.begin(), globalModules.end(), module) != globalModules.end())
        return;

    globalModules.push_back (module);
}

void Synthesiser::listenToSettings (const juce::ValueTree& settings)
{
    // Leaving the previous tree first keeps at most one tree reporting to this object.
    settingsTree.removeListener (this);
    settingsTree = settings;
    settingsTree.addListener (this);
}

void Synthesiser::setHostParameter (const juce::String& parameterID, float normalisedValue)
{
    // An unknown ID changes nothing.
    if (auto* p = parameterTree.getParameter (parameterID))
    {
        p->setValue (normalisedValue);
        // setValue alone does not notify anyone; this call makes the parameter's listeners hear
        // the new value as they would hear a change from the host.
        p->sendValueChangedMessageToListeners (normalisedValue);
    }
}

//==============================================================================
void Synthesiser::handleMidiEvent (const juce::MidiMessage& message)
{
    // velocityOf returns 0 for anything but a three-byte note message, so it can be read before
    // the size check below.
    const float velocity = velocityOf (message);

    // The spread is recomputed before every event from the notes the voices hold at that moment,
    // because its key tracking depends on them.
    updateDetuneSpread();

    const auto* raw = message.getRawData();
    const int size = message.getRawDataSize();

    if (size < 1)
        return;

    const int status = raw[0];
    const int channel = channelOf (message);

    // Status bytes 0x80 to 0x9f are note-off and note-on on any channel. While hold is on, all of
    // them take the latching path and nothing below runs for them.
    if (isHoldOn() && status >= 0x80 && status <= 0x9f)
    {
        handleHoldMode (message);
        return;
    }

    if (isNoteOnMessage (message))
    {
        const int note = noteOf (message);

        // Modules get the same doubled velocity that handleNoteOn gives the voices: a velocity
        // byte of 127 arrives as 2.0.
        for (auto* module : globalModules)
            module->noteOn (note, 2.0f * velocity);

        appendHeldNote (message);
        // The key was appended first, so a size of 1 means no other key is down, and legato
        // retriggers only then. With 60 held and 64 pressed, the size is 2 and 64 starts without
        // new envelopes.
        const bool retrigger = keyboardMode != KeyboardMode::legato || heldNotes.size() == 1;
        handleNoteOn (channel, note, velocity, retrigger);

        ModuleBase::noteOn (note, 2.0f * velocity);
        return;
    }

    if (isNoteOffMessage (message))
    {
        const int note = noteOf (message);

        for (auto* module : globalModules)
            module->noteOff();

        // In poly mode a key releases only its own voices. In mono and legato,
        // handleNoteOffMonoLegato may also restart the newest key still held.
        if (keyboardMode == KeyboardMode::poly)
        {
            releaseVoicesPlaying (channel, note);
            removeNoteFromList (note);
        }
        else
        {
            handleNoteOffMonoLegato (channel, note);
        }

        ModuleBase::noteOff();
        return;
    }

    // Other messages are dispatched on their type in the high nibble; the size checks skip
    // messages that are too short.
    switch (status & 0xf0)
    {
        case 0xa0:
            if (size >= 3)
                handleAftertouch (channel, raw[1], raw[2]);
            break;

        case 0xb0:
            if (size >= 3)
                handleController (channel, raw[1], raw[2]);
            break;

        case 0xd0:
            if (size >= 2)
                handleChannelPressure (channel, raw[1]);
            break;

        case 0xe0:
            if (size >= 3 && channel >= 1)
            {
                // Two 7-bit bytes form the 14-bit wheel value, low byte first: raw[1] of 0 and
                // raw[2] of 64 give 8192, the centre. The value is stored per channel, with
                // channel 1 at index 0, before the voices hear it.
                const int value = (raw[1] & 0x7f) | ((raw[2] & 0x7f) << 7);
                lastPitchWheelValues[channel - 1] = value;
                handlePitchWheel (channel, value);
            }
            break;

        default:
            break;
    }
}

void Synthesiser::handleHoldMode (const juce::MidiMessage& message)
{
    const float velocity = velocityOf (message);
    const int channel = channelOf (message);
    const int note = noteOf (message);

    if (isNoteOffMessage (message))
    {
        // The key goes up but the voice goes on sounding.
        for (auto* voice : voiceList)
            if (voice->getCurrentlyPlayingNote() == note && voice->isPlayingChannel (channel))
                voice->setKeyDown (false);

        // The entry goes so that the list counts only keys really down; the voice keeps sounding
        // until holdCallback releases it.
        removeNoteFromList (note);
        return;
    }

    if (! isNoteOnMessage (message))
        return;

    // Kept so that unisonCallback can replay the latched note.
    lastHoldMessage = message;

    // In mono and legato a new key replaces the newest listed one. That entry is released as its
    // note-off would release it, which also removes it from the list, before the new key starts
    // below.
    if (! heldNotes.isEmpty() && keyboardMode != KeyboardMode::poly)
    {
        for (auto* module : globalModules)
            module->noteOff();

        const auto& newest = heldNotes.getReference (heldNotes.size() - 1);
        const int newestChannel = channelOf (newest);
        const int newestNote = noteOf (newest);
        handleNoteOffMonoLegato (newestChannel, newestNote);
    }
    else if (keyboardMode == KeyboardMode::poly)
    {
        // A latched key struck again restarts its voice.
        for (auto* voice : voiceList)
        {
            // Matched on the note alone, on any channel. The return leaves the held list and the
            // global modules untouched for a key that is restarted.
            if (voice->getCurrentlyPlayingNote() == note)
            {
                voice->setTakenOver();
                const auto sound = voice->getCurrentlyPlayingSound();
                startVoice (voice, sound.get(), channel, note, 2.0f * velocity);
                voice->setKeyDown (true);
                return;
            }
        }
    }

    for (auto* module : globalModules)
        module->noteOn (note, 2.0f * velocity);

    appendHeldNote (message);
    // Keys struck while hold is on always retrigger their envelopes, even in legato.
    handleNoteOn (channel, note, velocity, true);
}

void Synthesiser::handleController (int midiChannel, int controllerNumber, int controllerValue)
{
    // Values 0 to 63 mean pedal up and 64 to 127 down, so 63 gives 0 and 64 gives 1. The change
    // reaches holdCallback through the parameter, not directly.
    if (controllerNumber == 64)
    {
        setHostParameter (ParameterIDs::MidiHold, controllerValue >= 64 ? 1.0f : 0.0f);
        return;
    }

    // The channel mode messages a host sends when it stops or panics; they are never mapped.
    if (controllerNumber == 120)
    {
        silenceAllVoices();
        return;
    }

    if (controllerNumber == 123)
    {
        releaseAllKeys();
        return;
    }

    // While the controller manager is learning, controllers are not forwarded here.
    if (controllerManager != nullptr && ! controllerManager->learnActive.load())
        controllerManager->handleControllerMessage (midiChannel, controllerNumber, controllerValue);
}

void Synthesiser::releaseAllKeys()
{
    // The list changes with every release: the keys are taken from a copy.
    std::array<std::pair<int, int>, heldNoteCapacity> keys;
    int numKeys = 0;

    // Entries without a channel (channelOf gives 0) are skipped, and no more than heldNoteCapacity
    // are copied.
    for (const auto& m : heldNotes)
        if (numKeys < heldNoteCapacity && channelOf (m) >= 1)
            keys[(size_t) numKeys++] = { channelOf (m), noteOf (m) };

    // Each key goes through handleMidiEvent, so with hold on it takes handleHoldMode's path and
    // its voice keeps sounding.
    for (int i = 0; i < numKeys; ++i)
        handleMidiEvent (juce::MidiMessage::noteOff (keys[(size_t) i].first, keys[(size_t) i].second));

    // Some voices are still marked key-down afterwards, for example those restarted by a latched
    // key, which never re-enter the list. They are lifted too, and stopped only when hold is off.
    for (auto* voice : voiceList)
    {
        if (voice->isKeyDown())
        {
            voice->setKeyDown (false);

            if (! isHoldOn())
                voice->stopNote (0.0f, true);
        }
    }
}

void Synthesiser::silenceAllVoices()
{
    for (auto* voice : voiceList)
    {
        // cut fades each voice out; clearing key-down keeps the later release loops from treating
        // it as held.
        voice->cut();
        voice->setKeyDown (false);
    }

    // clearHeldNotes also returns every voice's aftertouch to 0.
    clearHeldNotes();
    // Read and cleared once by takeSoundOffRequest.
    soundOffRequested = true;
}

void Synthesiser::applyPendingVoicing()
{
    // Nothing to deliver (what tick would find): the lock is not taken.
    const auto pending = [] (const vantik::StaticParameter& p) { return p.hasNewValue.load() || p.forceDelivery.load(); };
    if (! pending (keyboardModeParameter) && ! pending (unisonParameter) && ! pending (polyphonyParameter))
        return;

    // This is the same lock that findFreeVoice and handlePitchWheel take, so the voicing callbacks
    // never change the voices in the middle of those walks.
    const juce::ScopedLock sl (lock);

    // A parameter still waiting in a queue is ticked again there, but delivers nothing twice.
    for (auto* p : { &keyboardModeParameter, &unisonParameter, &polyphonyParameter })
        p->tick (0.0f);
}

void Synthesiser::handlePitchWheel (int, int wheelValue)
{
    // Taking the lock keeps the voices from being changed by the voicing callbacks while the wheel
    // value is passed on.
    const juce::ScopedLock sl (lock);

    for (auto* voice : voices)
        voice->pitchWheelMoved (wheelValue);
}

void Synthesiser::renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // Queued parameter changes run first, so this block already renders with them.
    updateParameters (numSamples);

    // false means nothing was rendered, so the loop below renders each voice in turn.
    if (renderVoicesTogether (buffer, startSample, numSamples))
        return;

    // Recorded for takeNothingRendered.
    voicesRendered = true;
    for (auto* voice : voices)
        voice->renderNextBlock (buffer, startSample, numSamples);
}

bool Synthesiser::renderVoicesTogether (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // What each voice's renderNextBlock does, with the voices taking turns at every sub-block instead
    // of one rendering its whole segment after the other. Every voice still renders its own sub-blocks
    // in order and adds its slices to the output in the order of the list, so the result is the same.
    const int count = voices.size();
    // An empty list, more voices than the fixed arrays hold, or an empty block falls back to the
    // plain loop.
    if (count == 0 || count > maxVoicesTogether || numSamples <= 0)
        return false;

    // The casts are kept from the last block while the list holds the same voices.
    for (int v = 0; v < count; ++v)
    {
        auto* voice = voices.getUnchecked (v);
        // dynamic_cast runs only when the pointer at a slot changes. A voice that is not a
        // SynthVoice makes the whole block fall back.
        if (voice != castFrom[(size_t) v])
        {
            castFrom[(size_t) v] = voice;
            castTo[(size_t) v] = dynamic_cast<SynthVoice*> (voice);
        }
        together[(size_t) v] = castTo[(size_t) v];
        if (together[(size_t) v] == nullptr)
            return false;
    }

    const auto subBlockOf = [] (SynthVoice* v) { return std::clamp (v->getVoice().getSubBlockSize(), 1, VoviVoice::maxSubBlock); };
    // Sub-block sizes are clamped to 1 to VoviVoice::maxSubBlock. All voices must share one size,
    // because the loop below steps them together.
    const int s = subBlockOf (together[0]);
    for (int v = 1; v < count; ++v)
        if (subBlockOf (together[(size_t) v]) != s)
            return false;

    // Dormant voices (idle, settled, nothing queued) would only add their denormal guard: they are
    // left out until a note or a change wakes them.
    int live = 0;
    for (int v = 0; v < count; ++v)
    {
        auto* voice = together[(size_t) v];
        // Every voice is told of the block before its dormancy is read; the live voices are packed
        // to the front of together.
        voice->beginHostBlock (numSamples);
        if (! voice->getVoice().isDormant())
            together[(size_t) live++] = voice;
    }

    // When every voice is dormant this returns true but leaves voicesRendered as it was, which is
    // what takeNothingRendered reports.
    if (live == 0)
        return true;

    voicesRendered = true;

    // A slice is the longest stretch that every live voice can take at once, and never more than
    // longestHostSlice.
    int sliceLimit = SynthVoice::longestHostSlice;
    for (int v = 0; v < live; ++v)
        sliceLimit = std::min (sliceLimit, together[(size_t) v]->getMaxHostSlice());

    for (int done = 0; done < numSamples;)
    {
        const int slice = std::min (numSamples - done, sliceLimit);
        // Sub-blocks count voice samples, two per host sample. A slice of 100 host samples is 200
        // voice samples; with s of 32 that runs as six sub-blocks of 32 and one of 8.
        const int total = 2 * slice;

        for (int v = 0; v < live; ++v)
            together[(size_t) v]->beginSlice();

        for (int pos = 0; pos < total;)
        {
            const int m = std::min (s, total - pos);
            int batched = 0;

            if (live == 1)
            {
                // A voice alone has no ladders to share its vectors with: its filter runs the whole
                // chain in one pass (the same result), the rest of the chain beside the ladder's.
                together[0]->getVoice().renderSubBlock (m);
                together[0]->storeSubBlock (pos, m);
                pos += m;
                continue;
            }

            for (int v = 0; v < live; ++v)
            {
                auto* voice = together[(size_t) v];
                // A true result means the voice's filter ladder waits for the shared batch;
                // otherwise the voice finished the sub-block on its own and is stored at once.
                if (voice->getVoice().beginSubBlock (m))
                {
                    waiting[(size_t) batched] = voice;
                    waitingFilters[(size_t) batched] = &voice->getVoice().filter;
                    ++batched;
                }
                else
                {
                    voice->storeSubBlock (pos, m);
                }
            }

            // All the waiting ladders run in one call, then each of those voices finishes and
            // stores its sub-block in list order.
            Filter::runLadderBatch (waitingFilters.data(), batched);

            for (int w = 0; w < batched; ++w)
            {
                waiting[(size_t) w]->getVoice().finishSubBlock (m);
                waiting[(size_t) w]->storeSubBlock (pos, m);
            }

            pos += m;
        }

        // Each voice adds its slice to the host buffer at the offset of the samples already done.
        for (int v = 0; v < live; ++v)
            together[(size_t) v]->endSlice (buffer, startSample + done, slice);

        done += slice;
    }

    return true;
}

void Synthesiser::initVoices()
{
    // The base rebuilds voiceList first; each voice then gets a pointer to heldNotes, which lives
    // as long as this object.
    VK_Synthesiser_Base::initVoices();

    for (auto* voice : voiceList)
        voice->setHeldNoteList (&heldNotes);
}

void Synthesiser::updateParameters (int numSamples)
{
    // Runs the callbacks of every queued change; numSamples is passed on to the queue.
    processParameterChangeQueue (numSamples);
}

//==============================================================================
void Synthesiser::updateDetuneSpread()
{
    const float a = detuneAmount;
    // One voice has nothing to spread over: every offset is 0.
    const float step = polyphony > 1 ? 2.0f * a / (float) (polyphony - 1) : 0.0f;
    // Covers voiceList up to maxPolyphony, not just the voices that polyphony allows.
    const int numVoices = juce::jmin ((int) voiceList.size(), maxPolyphony);

    for (int i = 0; i < numVoices; ++i)
    {
        auto* voice = voiceList[(size_t) i];
        const float offset = polyphony > 1 ? (float) i * step - a : 0.0f;

        if (unison)
        {
            // In unison every oscillator of a voice gets the same offset, so the voices fan out
            // around the played pitch.
            voice->setDetuneOffsets (offset, offset, offset);
            continue;
        }

        // Low notes drift fully, high notes at 30 %.
        float keyFactor = 0.0f;
        const int note = voice->getCurrentlyPlayingNote();

        // A voice playing no note (note -1) keeps a keyFactor of 0 and so gets no drift.
        if (note >= 0)
        {
            const float k = (float) (note - 41) / 43.0f;
            // Up to note 41 the factor is 1. It falls linearly to 0.3 at note 84 and stays there:
            // note 62 gives k of about 0.49 and a factor of about 0.66.
            keyFactor = k < 0.0f ? 1.0f : (1.0f - juce::jmin (k, 1.0f)) * 0.7f + 0.3f;
        }

        // The drift scales with the voice's own drift factor and the detune amount. The three
        // oscillators get fixed multiples of it, two below the pitch and one above.
        const float w = voice->getDriftFactor() * a * keyFactor;
        voice->setDetuneOffsets (w * -0.456746f, w * 0.222742f, w * -0.315648f);
    }
}

//==============================================================================
void Synthesiser::keyboardModeCallback (float value)
{
    const auto previous = keyboardMode;
    // Stored without clamping; keyboardModeChanged updates the mono flag only for 0 to 2.
    keyboardModeChanged ((KeyboardMode) (int) value);

    // Acts only on a real change into mono or legato while keys are down.
    if (keyboardMode != previous && keyboardMode != KeyboardMode::poly && ! heldNotes.isEmpty())
    {
        // Only the newest key stays held.
        const auto newest = heldNotes.getLast();
        const int newestNote = noteOf (newest);

        for (auto* voice : voiceList)
        {
            // Voices on the newest note, on any channel, keep sounding.
            if (voice->getCurrentlyPlayingNote() != newestNote)
            {
                voice->setKeyDown (false);
                voice->stopNote (0.0f, true);
            }
        }

        heldNotes.clearQuick();
        heldNotes.add (newest);
    }

    // Poly mode does not keep unison or legato portamento. Both host parameters are set to 0, and
    // the unison change arrives later through unisonCallback.
    if (keyboardMode == KeyboardMode::poly)
    {
        if (unison)
            setHostParameter (ParameterIDs::UnisonState, 0.0f);

        if (auto* p = parameterTree.getParameter (ParameterIDs::LegatoPortamento); p != nullptr && p->getValue() != 0.0f)
            setHostParameter (ParameterIDs::LegatoPortamento, 0.0f);
    }
}

void Synthesiser::unisonCallback (float value)
{
    unison = value != 0.0f;
    // The detune amount is refreshed from the parameter before the spread is recomputed for the
    // new unison flag.
    detuneAmount = detuneParameter.getValue() * 0.5f;
    updateDetuneSpread();

    // Switching unison on in poly mode sets the keyboard-mode parameter to 1; that change arrives
    // later through keyboardModeCallback.
    if (keyboardMode == KeyboardMode::poly && unison)
        setHostParameter (ParameterIDs::PolyState, 1.0f);

    // A key that is down is replayed so that its voices take the new unison setting at once.
    if (! heldNotes.isEmpty())
    {
        replayNewestHeldNote();
    }
    else if (isHoldOn() && isNoteOnMessage (lastHoldMessage))
    {
        // The latched note sounds again with the new setting and stays latched.
        const auto latched = lastHoldMessage;
        // The message is copied first because holdCallback clears lastHoldMessage. holdCallback(0)
        // releases the voices whose key is up, the note-on restarts the key, and the note-off
        // lifts it again so that it keeps sounding as a latched note.
        holdCallback (0.0f);
        handleHoldMode (latched);
        handleHoldMode (juce::MidiMessage::noteOff (channelOf (latched), noteOf (latched),
                                                    (juce::uint8) juce::jmin (127, (int) latched.getRawData()[2])));
    }
}

void Synthesiser::replayNewestHeldNote()
{
    // Removing by index drops only the newest entry. removeNoteFromList would drop every entry of
    // that note and could reset aftertouch.
    const int index = heldNotes.size() - 1;
    const auto newest = heldNotes.getLast();
    const int channel = channelOf (newest);
    const int note = noteOf (newest);

    for (auto* voice : voiceList)
        voice->releaseModules();

    const bool wasLegato = keyboardMode == KeyboardMode::legato;
    // In legato, handleMidiEvent would not retrigger while other keys remain listed. Mono mode for
    // the replay gives fresh envelopes, and legato is restored afterwards.
    if (wasLegato)
        keyboardMode = KeyboardMode::mono;

    // The key's old voices are released and its entry leaves the list...
    for (auto* module : globalModules)
        module->noteOff();

    releaseVoicesPlaying (channel, note);
    removeHeldNoteAt (index);
    ModuleBase::noteOff();

    // ... and the key is struck again: it stays held and sounds with the new setting.
    handleMidiEvent (newest);

    if (wasLegato)
        keyboardMode = KeyboardMode::legato;
}

void Synthesiser::polyphonyCallback (float value)
{
    // Clamped to 1 to maxPolyphony, so a value of 0 gives 1.
    const int p = juce::jlimit (1, maxPolyphony, (int) value);

    if (p == polyphony)
        return;

    // Going from 8 to 4 silences voices 4 and up. Going from 4 to 8 also silences voices 4 and up,
    // so the newly usable voices start from a reset state.
    const int first = juce::jmin (polyphony, p);
    polyphony = p;

    // Voices leaving the allowed range, and those above it, fall silent at once.
    for (int i = first; i < (int) voiceList.size() && i < maxPolyphony; ++i)
        voiceList[(size_t) i]->resetAndSilence();
}

void Synthesiser::detuneCallback (float value)
{
    detuneAmount = value * 0.5f;
    updateDetuneSpread();
}

void Synthesiser::holdCallback (float value)
{
    // Only releasing the pedal (0) does anything here; while it is down, handleHoldMode latches
    // the note-offs.
    if (value != 0.0f)
        return;

    // Voices whose key is still down keep sounding; the latched ones are released.
    for (auto* voice : voiceList)
        if (! voice->isKeyDown())
            voice->releaseModules();

    // Cleared so that unisonCallback does not replay a note that is no longer latched.
    lastHoldMessage = juce::MidiMessage();
}

//==============================================================================
void Synthesiser::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only the sub-block size property is handled.
    if (property != Constants::StateNodes::SubBlockProcessingSize)
        return;

    // A stored choice the engine is not built for falls back to the default, 32 samples.
    const int stored = (int) tree.getProperty (property);
    // A stored 1 gives 1 << 4 = 16 and a stored 3 gives 64; 7 or -1 falls back to index 2, which
    // gives 32.
    const int index = stored >= 0 && stored <= 3 ? stored : 2;
    const int size = 1 << (index + 3);
    // Atomic because this runs on the message thread while getSubBlockSize may be read elsewhere.
    subBlockSize.store (size);

    // Voices that are not VK_SynthesiserVoiceBase keep their size.
    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* voice = dynamic_cast<VK_SynthesiserVoiceBase*> (getVoice (i)))
            voice->setSubBlockSize (size);
}
