#pragma once

// The look of the LFO waveform switches: each draws the pair of pictures of its wave type,
// whatever the switch was built with. Message thread only.

#include "KRV_SwitchLookAndFeelBase.h"

#include "VK_Shared_Lib/dsp/LfoWaveType.h"

class WaveformToggleButtonLookAndFeel : public KRV_SwitchLookAndFeelBase
{
public:
    /** Types outside 0..9 get no pictures and draw nothing. */
    explicit WaveformToggleButtonLookAndFeel (vantik::ryn::dsp::Lfo::WfType type, ImageSource images = sharedImages());

    /** The number N of the artwork of a wave type (its pictures are Waveforms/Waveform-N-on and -off), 0 for none. */
    static int artworkNumber (vantik::ryn::dsp::Lfo::WfType type);
    /** The on and off picture names of a wave type (empty for an unknown type). */
    static std::pair<juce::String, juce::String> imageNames (vantik::ryn::dsp::Lfo::WfType type);

    const vantik::ryn::dsp::Lfo::WfType waveType;
};
