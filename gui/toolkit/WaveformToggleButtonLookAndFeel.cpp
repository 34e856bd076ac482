/*
 * Gives each LFO waveform switch the on/off pictures of its shape, found by turning the shape into
 * an artwork number.
 */
#include "WaveformToggleButtonLookAndFeel.h"

#include <iterator>

WaveformToggleButtonLookAndFeel::WaveformToggleButtonLookAndFeel (vantik::ryn::dsp::Lfo::WfType type, ImageSource images)
    : waveType (type)
{
    useOwnImages (imageNames (type), images);
}

int WaveformToggleButtonLookAndFeel::artworkNumber (vantik::ryn::dsp::Lfo::WfType type)
{
    // The artwork is numbered in another order than the shape choice.
    static constexpr int numbers[] = { 1, 2, 7, 3, 5, 4, 6, 8, 9, 10 };
    // The shape's value indexes the table: value 2 gives 7, so Waveform-7-on.png and -off.png;
    // values outside 0..9 give 0.
    const int index = (int) type;
    return index >= 0 && index < (int) std::size (numbers) ? numbers[index] : 0;
}

std::pair<juce::String, juce::String> WaveformToggleButtonLookAndFeel::imageNames (vantik::ryn::dsp::Lfo::WfType type)
{
    const int n = artworkNumber (type);
    // 0 means no artwork: empty names, so this look draws nothing.
    if (n == 0)
        return {};
    const auto stem = "Waveforms/Waveform-" + juce::String (n);
    const juce::String extension (".png");
    return { stem + "-on" + extension, stem + "-off" + extension };
}
