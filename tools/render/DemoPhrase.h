#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The demo phrase the run command plays: four bars in A minor at 120 beats per minute, as a
    standard MIDI file of three tracks: "Chords" (four-note chords, one a bar, channel 1), "Bass"
    (a line in eighths and quarters, channel 2) and "Lead" (a melody whose notes overlap a little, so
    a legato patch glides, channel 3). The file in tools/render/DemoPhrase.mid is this phrase;
    `krv_render --write-demo FILE.mid` writes it again. */
namespace DemoPhrase
{
    constexpr int ticksPerQuarter = 480;
    constexpr double beatsPerMinute = 120.0;
    inline const juce::StringArray trackNames { "Chords", "Bass", "Lead" };

    juce::MidiFile make();

    /** The phrase as the bytes of a standard MIDI file (format 1). */
    juce::MemoryBlock toBytes();
}
