#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The instrument's single sound: every voice plays it, on every note and every channel. */
class SynthSound : public juce::SynthesiserSound
{
public:
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};
