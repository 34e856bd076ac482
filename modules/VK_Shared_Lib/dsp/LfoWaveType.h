#pragma once

// The LFO wave types as the editor names them: the index of an "LfoShape" choice. The editor's
// waveform switches are built with one of these.

namespace vantik::ryn::dsp
{
struct Lfo
{
    enum WfType : int
    {
        Sine = 0,
        Triangle = 1,
        Square = 2,
        RampUp = 3,
        CosUp = 4,
        RampDown = 5,
        CosDown = 6,
        Random = 7,
        RedNoise = 8,
        BrownNoise = 9
    };
};
} // namespace vantik::ryn::dsp
