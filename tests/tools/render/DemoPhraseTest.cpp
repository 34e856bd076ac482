// The demo phrase the run command plays: the committed MIDI file is the generator's, and it is the
// short phrase it claims to be: four-note chords, a single bass line and a melody that glides.

#include "DemoPhrase.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
const juce::File committed { KRV_DEMO_PHRASE_FILE };

struct TrackNotes
{
    juce::String name;
    std::vector<std::pair<double, double>> notes; // start, end in seconds
    int mostAtOnce = 0;
    int channel = 0;
};

std::vector<TrackNotes> readCommitted()
{
    juce::FileInputStream in (committed);
    juce::MidiFile midi;
    EXPECT_TRUE (in.openedOk() && midi.readFrom (in)) << committed.getFullPathName();
    midi.convertTimestampTicksToSeconds();

    std::vector<TrackNotes> tracks;
    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        TrackNotes track;
        auto seq = *midi.getTrack (t);
        seq.updateMatchedPairs();
        int sounding = 0;

        for (const auto* e : seq)
        {
            if (e->message.isTrackNameEvent())
                track.name = e->message.getTextFromTextMetaEvent();
            if (e->message.isNoteOn())
            {
                EXPECT_NE (e->noteOffObject, nullptr) << "a note that never ends";
                if (e->noteOffObject != nullptr)
                    track.notes.push_back ({ e->message.getTimeStamp(), e->noteOffObject->message.getTimeStamp() });
                track.channel = e->message.getChannel();
                track.mostAtOnce = std::max (track.mostAtOnce, ++sounding);
            }
            else if (e->message.isNoteOff())
                --sounding;
        }
        tracks.push_back (track);
    }
    return tracks;
}
} // namespace

TEST (DemoPhrase, CommittedFileIsTheGeneratorsOutput)
{
    juce::MemoryBlock onDisk;
    ASSERT_TRUE (committed.loadFileAsData (onDisk)) << "missing: run krv_render --write-demo tools/render/DemoPhrase.mid";
    EXPECT_TRUE (onDisk == DemoPhrase::toBytes()) << "differs from the generator: run krv_render --write-demo tools/render/DemoPhrase.mid";
}

TEST (DemoPhrase, HoldsChordsABassLineAndAGlidingMelodyInAFewSeconds)
{
    const auto tracks = readCommitted();
    ASSERT_EQ (tracks.size(), 3u);

    const struct
    {
        const char* name;
        int channel, mostAtOnce;
    } expected[] { { "Chords", 1, 4 }, { "Bass", 2, 1 }, { "Lead", 3, 2 } };

    for (size_t t = 0; t < 3; ++t)
    {
        SCOPED_TRACE (expected[t].name);
        EXPECT_EQ (tracks[t].name, expected[t].name);
        EXPECT_EQ (tracks[t].channel, expected[t].channel);
        // Chords of four; a bass that never overlaps itself; a melody whose notes overlap by a
        // moment (two at once), so a legato patch glides.
        EXPECT_EQ (tracks[t].mostAtOnce, expected[t].mostAtOnce);
        EXPECT_GE (tracks[t].notes.size(), 4u);

        for (const auto& [start, end] : tracks[t].notes)
        {
            EXPECT_GT (end, start);
            EXPECT_LE (end, 8.0) << "the phrase is four bars at 120 beats per minute";
        }
    }

    // The lead's overlaps are short: a slide, not a chord.
    const auto& lead = tracks[2].notes;
    for (size_t i = 1; i < lead.size(); ++i)
        EXPECT_LT (lead[i - 1].second - lead[i].first, 0.05);
}
