#pragma once

/** What each of the 13 scratch buffers carries during one voice sub-block. The bank is shared by all
    voices, which render one after another; each sub-block hands its result on through buffers 0 and 1. */
enum BufType : int
{
    BufOutLeft = 0,   // left output of the voice's panning
    BufOutRight = 1,  // right output of the voice's panning
    BufOsc1 = 2,      // oscillator 1's output; afterwards the filter's four-times work buffer
    BufOsc2 = 3,      // oscillator 2's output
    BufOsc3 = 4,      // oscillator 3's output (a modulation source)
    BufNoise = 5,     // noise output (a modulation source)
    BufExtInput = 6,  // the mixer's external input: zeros, never written after construction
    BufAmpEnv = 7,    // amplifier envelope
    BufModMix = 8,    // the modulation mix, then signed 32-bit modulation values in 1/65536 octave
    BufVoice = 9,     // the voice's mono signal: mixer output, filter and amplifier in and out
    BufGlobalLfo = 10,// global LFO output (a modulation source)
    BufFilterEnv = 11,// filter envelope level (a modulation source)
    BufSpare = 12,    // not used
    NumBufTypes = 13
};
