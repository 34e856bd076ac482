#pragma once

/** What each buffer of the scratch bank holds while a voice renders a sub-block. The bank is shared by
    all voices, which render one after another. */
enum BufType : int
{
    BufOutLeft = 0,       ///< left output of the voice's panning
    BufOutRight = 1,      ///< right output of the voice's panning
    BufOsc1 = 2,          ///< oscillator 1; afterwards the filter's four-times work buffer
    BufFilterWork = 2,
    BufOsc2 = 3,
    BufOsc3 = 4,          ///< oscillator 3 (a modulation source)
    BufNoise = 5,         ///< noise (a modulation source)
    BufExternalInput = 6, ///< the mixer's external input: zeros
    BufVcaEnvelope = 7,   ///< amplifier envelope
    BufModulation = 8,    ///< modulation mix, then signed 32-bit values in 1/65536 octave
    BufVoice = 9,         ///< the voice's mono signal through mixer, filter and amplifier
    BufGlobalLfo = 10,    ///< global LFO output (a modulation source)
    BufFilterEnvelope = 11, ///< filter envelope level (a modulation source)
    BufUnused = 12,
    BufCount = 13
};
