// Voice allocation (VK_Synthesiser_Base): poly, legato, mono, unison, stealing, priorities.
#include "synth/SynthFixture.h"

using krvtest::onAudioThread;
using krvtest::SynthFixture;

namespace
{
struct VoiceAllocation : SynthFixture
{
};

// Turns a braced list into a std::vector<int>, so it can be compared with the fixture's voice and
// note lists.
std::vector<int> list (std::initializer_list<int> l) { return l; }
} // namespace

TEST_F (VoiceAllocation, StartsInStepWithTheVoicingParameters)
{
    // "PolyState" defaults to legato, "Polyphony" to 8.
    EXPECT_EQ (synth.getKeyboardMode(), KeyboardMode::legato);
    EXPECT_TRUE (synth.isMonophonic());
    EXPECT_EQ (synth.getPolyphony(), 8);
    EXPECT_FALSE (synth.isUnisonOn());
    // All 16 voices are listed, even though polyphony is 8.
    EXPECT_EQ (synth.getVoiceList().size(), 16u);
    // Every voice points at the synthesiser's own held-note list, not at a copy.
    for (auto* v : voices)
        EXPECT_EQ (v->heldNotes, &synth.getHeldNotes());
}

TEST_F (VoiceAllocation, ChordInPolyModeUsesSeparateVoicesWithDoubledVelocity)
{
    setMode (KeyboardMode::poly);
    on (60, 127);
    on (64, 127);
    on (67, 127);

    EXPECT_EQ (voicesPlaying (60), list ({ 0 }));
    EXPECT_EQ (voicesPlaying (64), list ({ 1 }));
    EXPECT_EQ (voicesPlaying (67), list ({ 2 }));
    // A full velocity of 127 reaches the voice as 2.0.
    EXPECT_FLOAT_EQ (voices[0]->lastVelocity, 2.0f);
    EXPECT_FALSE (voices[1]->startedTakenOver); // a free voice is not taken over
    EXPECT_FALSE (voices[1]->startedLegato);    // poly notes always retrigger
    EXPECT_EQ (synth.lastAllocatedVoice.get(), voices[2]);
    EXPECT_EQ (heldNotes(), list ({ 60, 64, 67 }));

    off (64);
    EXPECT_FALSE (voices[1]->isKeyDown());
    // The released key stops its voice exactly once.
    EXPECT_EQ (voices[1]->stops, 1);
    EXPECT_EQ (heldNotes(), list ({ 60, 67 }));
}

TEST_F (VoiceAllocation, SameKeyReusesItsVoiceInEveryMode)
{
    // In each mode, striking a key that is already sounding goes back to its own voice and marks
    // that voice as taken over.
    for (auto mode : { KeyboardMode::poly, KeyboardMode::legato, KeyboardMode::mono })
    {
        SCOPED_TRACE ((int) mode);
        setMode (mode);
        on (60);
        const auto first = voicesPlaying (60);
        ASSERT_EQ (first.size(), 1u);
        render(); // clears the taken-over flags
        on (60);
        EXPECT_EQ (voicesPlaying (60), first);
        EXPECT_TRUE (voices[(size_t) first[0]]->startedTakenOver);
        off (60);
        // Ending every release frees all voices, so the next mode starts from a clean state.
        for (auto* v : voices)
            v->finishRelease();
        render();
    }
}

TEST_F (VoiceAllocation, MonophonicModesKeepToOneVoiceWithLastNotePriority)
{
    struct Case
    {
        KeyboardMode mode;
        bool retriggersOnReturn;
    };

    for (auto c : { Case { KeyboardMode::legato, false }, Case { KeyboardMode::mono, true } })
    {
        SCOPED_TRACE ((int) c.mode);
        setMode (c.mode);
        on (48);
        const auto v = voicesPlaying (48);
        ASSERT_EQ (v.size(), 1u);
        auto* voice = voices[(size_t) v[0]];
        EXPECT_FALSE (voice->startedLegato); // the first key always retriggers

        on (52);
        EXPECT_EQ (voicesPlaying (52), v);
        EXPECT_TRUE (voice->startedTakenOver);
        // A second key played over the first is legato only in legato mode; mono retriggers it.
        EXPECT_EQ (voice->startedLegato, c.mode == KeyboardMode::legato);

        // The newest key released: the one before comes back on the same voice.
        off (52);
        EXPECT_EQ (voicesPlaying (48), v);
        // When the newest key is released, legato brings the older key back without a retrigger,
        // while mono retriggers it.
        EXPECT_EQ (voice->startedLegato, ! c.retriggersOnReturn);
        EXPECT_EQ (heldNotes(), list ({ 48 }));

        // An older key released only leaves the list.
        on (55);
        // The start count is kept so the test can check that releasing a key that is not sounding
        // starts nothing.
        const int starts = voice->starts;
        off (48);
        EXPECT_EQ (voicesPlaying (55), v);
        EXPECT_EQ (voice->starts, starts);
        EXPECT_EQ (heldNotes(), list ({ 55 }));

        off (55);
        EXPECT_TRUE (heldNotes().empty());
        voice->finishRelease();
        render();
    }
}

TEST_F (VoiceAllocation, AKeyNobodyHoldsNeverComesBack)
{
    setMode (KeyboardMode::mono);
    on (60);
    on (62);
    on (60); // struck twice without a release in between
    // The list keeps each strike, so 60 appears twice.
    EXPECT_EQ (heldNotes(), list ({ 60, 62, 60 }));

    off (60); // every entry of 60 goes; 62 is still held and comes back
    EXPECT_EQ (heldNotes(), list ({ 62 }));
    EXPECT_EQ (voicesPlaying (62).size(), 1u);

    off (62);
    EXPECT_TRUE (heldNotes().empty());
    // Once both keys are up, the released 60 does not come back.
    EXPECT_TRUE (voicesPlaying (60).empty());
}

TEST_F (VoiceAllocation, RemovingAKeyRemovesAdjacentDuplicates)
{
    // The held-note list is edited directly inside onAudioThread, without the note handling that
    // would also start voices.
    onAudioThread ([this] {
        synth.appendHeldNote (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
        synth.appendHeldNote (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
        synth.appendHeldNote (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100));
        synth.removeNoteFromList (60);
    });
    // Both adjacent entries of 60 go, and 61 stays.
    EXPECT_EQ (heldNotes(), list ({ 61 }));
}

TEST_F (VoiceAllocation, HeldNoteListNeverOutgrowsItsStorage)
{
    setMode (KeyboardMode::poly);
    // The storage address is kept, so the test can check that the list never reallocates.
    const auto* storage = synth.getHeldNotes().getRawDataPointer();

    // 300 strikes with no releases overfill the list. It has to stop at heldNoteCapacity and keep
    // the newest strikes, the last being 299 % 128 = 43.
    for (int i = 0; i < 300; ++i)
        on (i % 128);

    EXPECT_EQ (synth.getHeldNotes().size(), VK_Synthesiser_Base::heldNoteCapacity);
    EXPECT_EQ (synth.getHeldNotes().getLast().getNoteNumber(), 299 % 128); // the newest are kept
    EXPECT_EQ (synth.getHeldNotes().getRawDataPointer(), storage);

    for (int i = 0; i < 128; ++i)
        off (i);

    EXPECT_TRUE (heldNotes().empty());
    EXPECT_EQ (synth.getHeldNotes().getRawDataPointer(), storage); // removal never shrinks it either
}

TEST_F (VoiceAllocation, PolyphonyBoundsTheFreeSearchAndStealingButNotSameKeyReuse)
{
    setMode (KeyboardMode::poly);
    // With a polyphony of 16, the eleven keys land on voices 0 to 10 in order.
    apply (ParameterIDs::Polyphony, 16.0f);
    on (70); // voice 0
    for (int n = 1; n <= 10; ++n)
        on (70 + n); // voices 1 .. 10
    ASSERT_EQ (voicesPlaying (80), list ({ 10 }));

    for (auto* v : voices)
        v->resetCounts();
    // Lowering the polyphony to 4 resets each voice from 4 to 15 once and leaves voices 0 to 3
    // alone.
    apply (ParameterIDs::Polyphony, 4.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (voices[(size_t) i]->resets, i < 4 ? 0 : 1) << i;

    // Voice 10 still has its key: the same key goes back to it.
    on (80);
    // Voice 10 lies beyond the new limit, yet its own key still reaches it.
    EXPECT_EQ (voicesPlaying (80), list ({ 10 }));

    render(); // the silenced voices give up their notes; voice 10 sounds 80 again
    for (int n = 0; n < 20; ++n)
    {
        on (20 + n);
        const auto v = voicesPlaying (20 + n);
        ASSERT_EQ (v.size(), 1u);
        // New keys are searched and stolen only among voices 0 to 3.
        EXPECT_LT (v[0], 4) << "note " << 20 + n;
    }
    for (int i = 4; i < 16; ++i)
        EXPECT_EQ (voices[(size_t) i]->getCurrentlyPlayingNote(), i == 10 ? 80 : -1) << i;
}

TEST_F (VoiceAllocation, StealingSparesTheLowestAndHighestHeldNotes)
{
    setMode (KeyboardMode::poly);
    // Three voices are playing 40, 50 and 60. A fourth key has to steal, and only 50 is neither
    // the lowest nor the highest held note.
    apply (ParameterIDs::Polyphony, 3.0f);
    on (40);
    on (50);
    on (60);
    const auto victim = voicesPlaying (50);
    ASSERT_EQ (victim.size(), 1u);

    on (45);
    EXPECT_EQ (voicesPlaying (45), victim);
    EXPECT_TRUE (voices[(size_t) victim[0]]->startedTakenOver);
    EXPECT_EQ (voicesPlaying (40).size(), 1u);
    EXPECT_EQ (voicesPlaying (60).size(), 1u);
}

TEST_F (VoiceAllocation, OldestReleasedVoiceIsStolenBeforeAnyHeldOne)
{
    setMode (KeyboardMode::poly);
    // With all four voices busy, releasing 60 and then 50 leaves two voices in release. The key of
    // 50 was struck earlier, so its voice is the older one.
    apply (ParameterIDs::Polyphony, 4.0f);
    for (int n : { 40, 50, 60, 70 })
        on (n);
    off (60);
    off (50); // both still sounding their release; 50 started earlier
    const auto oldestReleased = voicesPlaying (50);

    on (80);
    EXPECT_EQ (voicesPlaying (80), oldestReleased);
    EXPECT_EQ (voicesPlaying (60).size(), 1u);
    EXPECT_EQ (voicesPlaying (40).size(), 1u);
    EXPECT_EQ (voicesPlaying (70).size(), 1u);
}

TEST_F (VoiceAllocation, InitVoicesTwiceListsEveryVoiceOnce)
{
    // Calling initVoices a second time must not list any voice twice.
    synth.initVoices();
    synth.initVoices();
    EXPECT_EQ (synth.getVoiceList().size(), 16u);

    setMode (KeyboardMode::poly);
    on (60);
    off (60);
    EXPECT_EQ (voices[0]->stops, 1); // released once, not once per listing
}

TEST_F (VoiceAllocation, MonoModeGoesOnToTheLastAllocatedVoice)
{
    setMode (KeyboardMode::poly);
    on (60);
    // Voice 1 is the last one allocated in poly mode, so mono mode carries on from it.
    on (62); // voice 1 allocated last
    setMode (KeyboardMode::mono);
    // The mode change keeps only the newest key: 60 is released.
    EXPECT_EQ (heldNotes(), list ({ 62 }));
    // The mode change releases voice 0, which was sounding 60.
    EXPECT_FALSE (voices[0]->isKeyDown());

    on (65);
    // The next mono key goes to voice 1, the last allocated one, not to the first voice.
    EXPECT_EQ (voicesPlaying (65), list ({ 1 }));
}
