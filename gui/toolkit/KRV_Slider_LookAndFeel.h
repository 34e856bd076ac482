#pragma once

// How every fader (vertical linear slider) of the editor is drawn: the fader from a film strip,
// one frame per position, and under it the macro feedback read from the vantik::gui::Slider
// being drawn: the green tick scale while the fader carries a macro whose coronas show (or a
// macro is dragged over it), and a bar from the fader cap showing the summed macro amount,
// fading in from the cap to full green. Plus the MIDI controller badge while learning.
// The panel base owns one per panel. Message thread only (called from paint).

#include "VK_Shared_Lib/gui/VK_Slider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class KRV_Slider_LookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Where images come from, by their name inside the resource archive. */
    using ImageSource = std::function<juce::Image (const juce::String& name)>;

    /** The editor's shared image handler. */
    static ImageSource sharedImages();

    /** Loads "KR2_Fader.png" (the shared image handler unless a test supplies a source). */
    explicit KRV_Slider_LookAndFeel (ImageSource images = sharedImages());

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    //==============================================================================
    // The geometry, shared by drawing and tests.

    /** The heights of the tick-scale lines of a fader drawn into (x, y, width, height). */
    static std::vector<int> tickHeights (int y, int width, int height);

    /** Where the macro-amount bar sits for a fader component of height componentHeight. */
    struct AmountBar
    {
        float capY;      ///< the cap position the bar starts from
        float endY;      ///< where it ends, within the track
        float x;         ///< left edge; the bar is barWidth wide
        float greenY;    ///< where the colour reaches full green
        bool isEmpty() const { return capY == endY; }
    };
    static AmountBar amountBar (int x, int y, int width, int height, float sliderPos, float proportion,
                                float summedAmount, int componentHeight);

    static constexpr int barWidth = 6;

    juce::Image faderFilmStrip;
    int numFrames = 127;
    int frameHeight = 0;
    int frameWidth = 0;
};
