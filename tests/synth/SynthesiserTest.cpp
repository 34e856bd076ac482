// MIDI into the synthesiser (Synthesiser): sustain and hold, unison, modes, controllers.
#include "support/AllocationProbe.h"
#include "synth/SynthFixture.h"

#include <cmath>

using krvtest::onAudioThread;

namespace
{
struct SynthesiserMidi : krvtest::SynthFixture
{
    // Turns a brace list into a vector<int> so EXPECT_EQ can compare it with voicesPlaying and
    // heldNotes.
    std::vector<int> list (std::initializer_list<int> l) { return l; }
};
} // namespace

TEST_F (SynthesiserMidi, SustainPedalHoldsReleasedKeysUntilItGoesUp)
{
    setMode (KeyboardMode::poly);
    // Controller 64 at 100 turns the hold parameter on; at 63 (below) it reads as up.
    cc (64, 100);
    EXPECT_EQ (parameter (ParameterIDs::MidiHold), 1.0f);
    EXPECT_TRUE (synth.isHoldOn());

    for (int n : { 60, 64, 67 })
        on (n);
    for (int n : { 60, 64, 67 })
        off (n);

    // In poly mode the three notes took voices 0 to 2 in order.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE (voices[(size_t) i]->isKeyDown());
        EXPECT_TRUE (voices[(size_t) i]->isVoiceActive());
        // Zero releases means neither stopNote nor releaseModules has reached the voice.
        EXPECT_EQ (voices[(size_t) i]->releases, 0); // still sounding as if held
    }
    // The held-note list only has keys that are physically down, so latched notes are not in it.
    EXPECT_TRUE (heldNotes().empty());

    // Note 72 goes to voice 3, and since its key is still down the pedal-up must not release it.
    on (72); // a key still down when the pedal goes up
    cc (64, 63);
    EXPECT_EQ (parameter (ParameterIDs::MidiHold), 0.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (voices[(size_t) i]->releases, 1) << i;
    EXPECT_EQ (voices[3]->releases, 0);
    EXPECT_FALSE (synth.getLastHoldMessage().isNoteOn());
}

TEST_F (SynthesiserMidi, HoldInPolyRestartsALatchedKeyOnItsOwnVoice)
{
    setMode (KeyboardMode::poly);
    cc (64, 127);
    on (60);
    off (60);
    // Rendering clears each voice's takenOver, so the flag checked below can only come from the
    // restart.
    render(); // taken-over flags cleared
    ASSERT_EQ (voicesPlaying (60), list ({ 0 }));

    on (60);
    EXPECT_EQ (voicesPlaying (60), list ({ 0 }));
    EXPECT_EQ (voices[0]->starts, 2);
    // The manager marked voice 0 as taken over before restarting it.
    EXPECT_TRUE (voices[0]->startedTakenOver);
    EXPECT_TRUE (voices[0]->isKeyDown());
    EXPECT_TRUE (heldNotes().empty()); // the restart adds nothing to the list
    EXPECT_TRUE (synth.getLastHoldMessage().isNoteOn());
}

TEST_F (SynthesiserMidi, HoldInMonoReplacesTheLatchedKey)
{
    setMode (KeyboardMode::mono);
    cc (64, 127);
    on (60);
    off (60);
    const auto v = voicesPlaying (60);
    ASSERT_EQ (v.size(), 1u);

    // In mono the new key takes over the latched voice instead of a fresh one.
    on (67);
    EXPECT_EQ (voicesPlaying (67), v);
    EXPECT_TRUE (voicesPlaying (60).empty());
    EXPECT_EQ (heldNotes(), list ({ 67 }));
}

TEST_F (SynthesiserMidi, UnisonSwitchedOnInPolyGoesMonoAndStacksTheHeldKeyOnAllVoices)
{
    setMode (KeyboardMode::poly);
    // Polyphony 4 caps the unison stack at four voices.
    apply (ParameterIDs::Polyphony, 4.0f);
    on (60);
    ASSERT_EQ (voicesPlaying (60), list ({ 0 }));

    apply (ParameterIDs::UnisonState, 1.0f);
    EXPECT_TRUE (synth.isUnisonOn());
    // Turning unison on moves the mode parameter to 2, which is mono here.
    EXPECT_EQ (parameter (ParameterIDs::PolyState), 2.0f);
    EXPECT_EQ (synth.getKeyboardMode(), KeyboardMode::mono);

    // The held key sounds again on the four voices and stays held.
    EXPECT_EQ (voicesPlaying (60), list ({ 0, 1, 2, 3 }));
    EXPECT_EQ (heldNotes(), list ({ 60 }));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (voices[(size_t) i]->isKeyDown()) << i;

    // A new key plays on all of them.
    on (64);
    EXPECT_EQ (voicesPlaying (64), list ({ 0, 1, 2, 3 }));
    // The stack's first voice is recorded as the last one allocated.
    EXPECT_EQ (synth.lastAllocatedVoice.get(), voices[0]);

    // Unison off again: the held key goes back to a single voice and stays down.
    apply (ParameterIDs::UnisonState, 0.0f);
    // With unison off only voice 0 keeps the key down; voices 1 to 3 are released, and both keys
    // stay in the held list in the order they were pressed.
    EXPECT_EQ (voicesHolding (64), list ({ 0 }));
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE (voices[(size_t) i]->isPlayingButReleased()) << i;
    EXPECT_EQ (heldNotes(), list ({ 60, 64 }));
}

TEST_F (SynthesiserMidi, PolyModeSwitchesUnisonAndLegatoPortamentoOff)
{
    // Legato portamento and unison are set first, so the poly switch has both to turn off.
    apply (ParameterIDs::LegatoPortamento, 1.0f);
    apply (ParameterIDs::UnisonState, 1.0f);
    ASSERT_TRUE (synth.isUnisonOn());

    on (60);
    setMode (KeyboardMode::poly);
    EXPECT_FALSE (synth.isUnisonOn());
    EXPECT_EQ (parameter (ParameterIDs::UnisonState), 0.0f);
    EXPECT_EQ (parameter (ParameterIDs::LegatoPortamento), 0.0f);
    // The held key keeps sounding, now on one voice.
    EXPECT_EQ (voicesHolding (60).size(), 1u);
    EXPECT_EQ (heldNotes(), list ({ 60 }));
}

TEST_F (SynthesiserMidi, UnisonDetuneSpreadsEvenlyAndPolyphonyOneGivesNoOffset)
{
    apply (ParameterIDs::UnisonState, 1.0f);
    apply (ParameterIDs::DetuneSpread, 1.0f);

    struct Case
    {
        int polyphony;
        std::vector<float> offsets;
    };

    // Full spread puts the offsets evenly across -0.5 to 0.5: four voices are 1/3 apart, two sit
    // at the ends, and one voice gets no offset. All three detune slots of a voice get the same
    // value.
    for (const auto& c : { Case { 4, { -0.5f, -1.0f / 6.0f, 1.0f / 6.0f, 0.5f } }, Case { 2, { -0.5f, 0.5f } }, Case { 1, { 0.0f } } })
    {
        SCOPED_TRACE (c.polyphony);
        apply (ParameterIDs::Polyphony, (float) c.polyphony);
        on (60);

        for (size_t i = 0; i < c.offsets.size(); ++i)
            for (float d : voices[i]->detune)
                EXPECT_NEAR (d, c.offsets[i], 1e-6f) << i;

        // Every voice's offsets must be finite, including the unused voices and the one-voice
        // case.
        for (auto* v : voices)
            for (float d : v->detune)
                EXPECT_TRUE (std::isfinite (d));

        // Releasing the note lets the next case start from a fresh allocation.
        off (60);
    }
}

TEST_F (SynthesiserMidi, DriftDetuneFallsWithTheKeyAndIsZeroWithoutANote)
{
    setMode (KeyboardMode::poly);
    apply (ParameterIDs::DetuneSpread, 1.0f); // a = 0.5 semitone
    on (30); // voice 0, below note 41: full drift
    on (90); // voice 1, above note 84: 30 %
    on (60); // voice 2: a key message updates every voice

    const float a = 0.5f;
    // Voice 0's drift is 1.00, and each oscillator slot has its own fixed factor scaled by drift
    // and the spread.
    EXPECT_NEAR (voices[0]->detune[0], voices[0]->drift * a * -0.456746f, 1e-6f);
    EXPECT_NEAR (voices[0]->detune[1], voices[0]->drift * a * 0.222742f, 1e-6f);
    EXPECT_NEAR (voices[0]->detune[2], voices[0]->drift * a * -0.315648f, 1e-6f);
    // Dividing by drift removes each voice's own factor (1.00 and 1.01), leaving only the 30 %
    // scaling by key.
    EXPECT_NEAR (voices[1]->detune[0] / voices[1]->drift, 0.3f * voices[0]->detune[0] / voices[0]->drift, 1e-6f);
    // Voice 5 never played, so its offsets are zero.
    for (float d : voices[5]->detune)
        EXPECT_EQ (d, 0.0f);
}

TEST_F (SynthesiserMidi, PolyphonyRaisedResetsTheVoicesAboveTheOldLimit)
{
    apply (ParameterIDs::Polyphony, 4.0f);
    for (auto* v : voices)
        v->resetCounts();

    // Going from 4 to 8 resets every voice from index 4 up, voices 8 to 15 included, and leaves
    // voices 0 to 3 alone.
    apply (ParameterIDs::Polyphony, 8.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (voices[(size_t) i]->resets, i < 4 ? 0 : 1) << i;
    EXPECT_EQ (synth.getPolyphony(), 8);
}

TEST_F (SynthesiserMidi, PitchWheelAftertouchAndPressureReachTheVoices)
{
    setMode (KeyboardMode::poly);
    on (60, 100, 2);
    // The wheel reaches all sixteen voices, even though it is on channel 3 and the note on channel
    // 2.
    midi (juce::MidiMessage::pitchWheel (3, 8192));
    for (auto* v : voices)
        EXPECT_EQ (v->lastPitchWheel, 8192); // every voice, whatever its channel

    midi (juce::MidiMessage::pitchWheel (2, 16383));
    EXPECT_EQ (voices[7]->lastPitchWheel, 16383);

    midi (juce::MidiMessage::aftertouchChange (2, 60, 90));
    EXPECT_EQ (voices[0]->lastAftertouch, 90);
    midi (juce::MidiMessage::channelPressureChange (2, 33));
    EXPECT_EQ (voices[0]->lastPressure, 33);
    // Voice 1 plays nothing on channel 2, so it keeps its starting value.
    EXPECT_EQ (voices[1]->lastPressure, -1); // not playing that channel
}

TEST_F (SynthesiserMidi, ControllersGoToTheControllerManagerExceptWhileLearning)
{
    // Controller 1 drives "ModWheel" by default.
    cc (1, 127);
    EXPECT_NEAR (parameter (ParameterIDs::ModWheel), 1.0f, 1e-6f);
    // Controllers go to the controller manager, never to the voices' controllerMoved.
    EXPECT_EQ (voices[0]->controllerCalls, 0);

    // While learning, the controller is taken up by the manager and the mod wheel stays at 1.
    processor.getMidiCCManager().learnActive.store (true);
    cc (1, 0);
    EXPECT_NEAR (parameter (ParameterIDs::ModWheel), 1.0f, 1e-6f);

    processor.getMidiCCManager().learnActive.store (false);
    cc (1, 0);
    EXPECT_NEAR (parameter (ParameterIDs::ModWheel), 0.0f, 1e-6f);

    // Without a manager controllers are dropped.
    synth.setMidiCCManager (nullptr);
    cc (1, 127);
    EXPECT_NEAR (parameter (ParameterIDs::ModWheel), 0.0f, 1e-6f);
}

TEST_F (SynthesiserMidi, GlobalModulesHearEveryNoteOnceEvenAfterRepeatedRegistration)
{
    krvtest::CountingModule delay (processor), reverb (processor);

    for (int prepare = 0; prepare < 2; ++prepare)
    {
        // Registering both modules and calling initVoices twice must still leave two modules and
        // sixteen voices.
        synth.addXModdedProcessor (&delay);
        synth.addXModdedProcessor (&reverb);
        synth.initVoices();
    }
    EXPECT_EQ (synth.getGlobalModules().size(), 2u);
    EXPECT_EQ (synth.getVoiceList().size(), 16u);

    setMode (KeyboardMode::poly);
    on (60, 127);
    EXPECT_EQ (delay.noteOns, 1);
    EXPECT_EQ (reverb.noteOns, 1);
    EXPECT_EQ (delay.lastNote, 60);
    // A velocity of 127 reaches the modules as 2.0.
    EXPECT_FLOAT_EQ (delay.lastVelocity, 2.0f);

    off (60);
    EXPECT_EQ (delay.noteOffs, 1);
    EXPECT_EQ (reverb.noteOffs, 1);
}

TEST_F (SynthesiserMidi, SubBlockSettingReachesEveryVoice)
{
    juce::ValueTree settings (Constants::StateNodes::UserStateNode);
    synth.listenToSettings (settings);

    for (int index = 0; index < 4; ++index)
    {
        settings.setProperty (Constants::StateNodes::SubBlockProcessingSize, index, nullptr);
        // Setting indices 0 to 3 give sub-blocks of 8 << index: 8, 16, 32 and 64.
        EXPECT_EQ (synth.getSubBlockSize(), 8 << index);
        for (auto* v : voices)
            EXPECT_EQ (v->subBlockSize.load(), 8 << index);
    }

    // An index outside 0 to 3 falls back to 32.
    settings.setProperty (Constants::StateNodes::SubBlockProcessingSize, 99, nullptr); // out of range: the default
    EXPECT_EQ (voices[3]->subBlockSize.load(), 32);
}

TEST_F (SynthesiserMidi, ADestroyedSynthesiserHearsNoMoreSettings)
{
    juce::ValueTree settings (Constants::StateNodes::UserStateNode);
    {
        Synthesiser other (processor.getValueTreeState(), 44100.0f, processor.xModTimeUnit, processor.getMacroManager());
        other.listenToSettings (settings);
        settings.setProperty (Constants::StateNodes::SubBlockProcessingSize, 1, nullptr);
        EXPECT_EQ (other.getSubBlockSize(), 16);
    }
    // Would reach freed memory if the synthesiser were still listening.
    settings.setProperty (Constants::StateNodes::SubBlockProcessingSize, 2, nullptr);
    EXPECT_EQ ((int) settings[Constants::StateNodes::SubBlockProcessingSize], 2);
}

TEST_F (SynthesiserMidi, NoteHandlingDoesNotAllocate)
{
    if (! krvtest::AllocationProbe::isActive())
        GTEST_SKIP() << "allocation counting is not available in this build";

    krvtest::CountingModule delay (processor);
    synth.addXModdedProcessor (&delay);

    // A first pass reaches every path once (host parameters announce through the framework's lists).
    auto stream = [this]
    {
        juce::Random r (7);
        for (int i = 0; i < 2000; ++i)
        {
            const int note = 36 + r.nextInt (48);
            switch (r.nextInt (7))
            {
                case 0: case 1: case 2: synth.handleMidiEvent (juce::MidiMessage::noteOn (1 + r.nextInt (2), note, (juce::uint8) (1 + r.nextInt (127)))); break;
                case 3: case 4: synth.handleMidiEvent (juce::MidiMessage::noteOff (1 + r.nextInt (2), note, (juce::uint8) 0)); break;
                case 5: synth.handleMidiEvent (juce::MidiMessage::controllerEvent (1, r.nextBool() ? 64 : 1, r.nextInt (128))); break;
                default: synth.handleMidiEvent (juce::MidiMessage::pitchWheel (1, r.nextInt (16384))); break;
            }
        }
    };

    // Each keyboard mode gets its own warm-up pass before the counted pass.
    for (auto mode : { KeyboardMode::poly, KeyboardMode::legato, KeyboardMode::mono })
    {
        setMode (mode);
        long allocations = -1;
        onAudioThread ([&] {
            stream();
            krvtest::AllocationProbe probe;
            stream();
            allocations = probe.count() + probe.releases();
        });
        EXPECT_EQ (allocations, 0) << (int) mode;
    }
}

TEST_F (SynthesiserMidi, UnisonSwitchedWhileANoteIsLatchedReplaysItLatched)
{
    setMode (KeyboardMode::mono);
    // Polyphony 3 caps the unison stack at three voices.
    apply (ParameterIDs::Polyphony, 3.0f);
    cc (64, 127);
    on (57);
    off (57); // latched: the key is up, the voice sounds on
    ASSERT_TRUE (heldNotes().empty());

    // The latched note is replayed on voices 0 to 2 but stays latched rather than held, and the
    // last hold message still names note 57.
    apply (ParameterIDs::UnisonState, 1.0f);
    EXPECT_EQ (voicesPlaying (57), list ({ 0, 1, 2 }));
    EXPECT_TRUE (voicesHolding (57).empty()); // still latched, not held
    EXPECT_TRUE (heldNotes().empty());
    EXPECT_TRUE (synth.getLastHoldMessage().isNoteOn());
    EXPECT_EQ (synth.getLastHoldMessage().getNoteNumber(), 57);

    // Pedal up releases each of the three replayed voices at least once.
    cc (64, 0); // pedal up releases them
    for (int i = 0; i < 3; ++i)
        EXPECT_GE (voices[(size_t) i]->releases, 1) << i;
}
