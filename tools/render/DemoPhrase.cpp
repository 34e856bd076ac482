/*
 * Builds the demo phrase as a juce::MidiFile. make() lays out the chord, bass and lead parts as
 * notes timed in beats. track() turns each part into a sequence timed in ticks, with a track name,
 * note pairs and an end-of-track event. toBytes() writes the result as a format-1 standard MIDI
 * file.
 */
#include "DemoPhrase.h"

namespace DemoPhrase
{
namespace
{
struct Note
{
    double beat, beats;
    int key, velocity;
};

juce::MidiMessageSequence track (const juce::String& name, int channel, const std::vector<Note>& notes, bool withTempo)
{
    juce::MidiMessageSequence seq;
    auto text = juce::MidiMessage::textMetaEvent (3, name);
    text.setTimeStamp (0.0);
    seq.addEvent (text);

    if (withTempo)
    {
        // Tempo is given in microseconds per quarter note: 60e6 / 120 = 500000.
        auto tempo = juce::MidiMessage::tempoMetaEvent ((int) std::lround (60.0e6 / beatsPerMinute));
        tempo.setTimeStamp (0.0);
        seq.addEvent (tempo);
        auto metre = juce::MidiMessage::timeSignatureMetaEvent (4, 4);
        metre.setTimeStamp (0.0);
        seq.addEvent (metre);
    }

    for (const auto& n : notes)
    {
        // Beats become ticks: a note at beat 4 starts at tick 4 × 480 = 1920.
        seq.addEvent (juce::MidiMessage::noteOn (channel, n.key, (juce::uint8) n.velocity), n.beat * ticksPerQuarter);
        seq.addEvent (juce::MidiMessage::noteOff (channel, n.key), (n.beat + n.beats) * ticksPerQuarter);
    }

    // Pairs each note-on with its note-off, then places the end-of-track event at the time of the
    // last event.
    seq.updateMatchedPairs();
    seq.addEvent (juce::MidiMessage::endOfTrack(), seq.getEndTime());
    return seq;
}
} // namespace

juce::MidiFile make()
{
    // Am7, Fmaj7, C over G, G: one chord a bar, let go just before the next.
    const int chords[4][4] { { 57, 60, 64, 67 }, { 53, 57, 60, 64 }, { 55, 60, 64, 67 }, { 55, 59, 62, 67 } };
    // Each chord lasts 3.9 beats, so it is let go before the next bar. The last chord lasts the
    // full 4 beats and ends at beat 16, the end of the phrase.
    std::vector<Note> chordNotes;
    for (int bar = 0; bar < 4; ++bar)
        for (int key : chords[bar])
            chordNotes.push_back ({ bar * 4.0, bar == 3 ? 4.0 : 3.9, key, 88 });

    // Root, octave, root, fifth, seventh (or third) under each chord.
    const int roots[4] { 33, 29, 36, 31 };
    const int upper[4][2] { { 40, 43 }, { 36, 40 }, { 43, 40 }, { 38, 43 } };
    std::vector<Note> bassNotes;
    for (int bar = 0; bar < 4; ++bar)
    {
        const double b = bar * 4.0;
        bassNotes.push_back ({ b, 0.75, roots[bar], 110 });
        bassNotes.push_back ({ b + 1.0, 0.45, roots[bar] + 12, 90 });
        bassNotes.push_back ({ b + 1.5, 0.45, roots[bar], 100 });
        bassNotes.push_back ({ b + 2.5, 0.45, upper[bar][0], 95 });
        bassNotes.push_back ({ b + 3.0, bar == 3 ? 1.0 : 0.75, upper[bar][1], 100 });
    }

    // The melody; each note reaches 0.05 beats into the next, so a legato patch slides.
    const Note melody[] { { 1.0, 0.5, 76, 100 }, { 1.5, 0.5, 74, 96 }, { 2.0, 1.0, 72, 104 }, { 3.0, 1.0, 71, 98 },
                          { 4.0, 1.5, 69, 106 }, { 5.5, 0.5, 72, 96 }, { 6.0, 1.0, 76, 104 }, { 7.0, 1.0, 77, 100 },
                          { 8.0, 1.5, 79, 110 }, { 9.5, 0.5, 77, 96 }, { 10.0, 1.0, 76, 102 }, { 11.0, 1.0, 72, 98 },
                          { 12.0, 1.0, 74, 104 }, { 13.0, 1.0, 71, 100 }, { 14.0, 2.0, 74, 96 } };
    // A note that ends before beat 16 is lengthened by 0.05. The note at beat 1 of length 0.5 now
    // ends at 1.55, past the next onset at 1.5. The last note ends at 14 + 2 = 16 and keeps its
    // length.
    std::vector<Note> leadNotes;
    for (const auto& n : melody)
        leadNotes.push_back ({ n.beat, n.beat + n.beats < 16.0 ? n.beats + 0.05 : n.beats, n.key, n.velocity });

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    // Only the chords track carries the tempo and metre events.
    file.addTrack (track (trackNames[0], 1, chordNotes, true));
    file.addTrack (track (trackNames[1], 2, bassNotes, false));
    file.addTrack (track (trackNames[2], 3, leadNotes, false));
    return file;
}

juce::MemoryBlock toBytes()
{
    juce::MemoryOutputStream out;
    make().writeTo (out, 1);
    return out.getMemoryBlock();
}
} // namespace DemoPhrase
