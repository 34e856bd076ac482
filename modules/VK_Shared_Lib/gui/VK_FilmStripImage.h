#pragma once

// A control drawn from a film strip: one image holding frameCount frames side by side
// (horizontal) or stacked (vertical); the frame shown follows the value. It takes part in MIDI
// learn and draws the controller badge in learn mode. The strip comes from the caller (the image
// handler in the editor, a generated image in tests). Message thread only.

#include "VK_MidiMappable_GUI_Base.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantik::gui
{
class FilmStripImage : public juce::Slider,
                       public MidiMappable_GUI_Base
{
public:
    FilmStripImage (juce::Image filmStrip, int frameCount, bool isHorizontal);

    void paint (juce::Graphics& g) override;
    /** In learn mode: removes the control's controller mapping; otherwise returns to the default. */
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    /** The frame shown for the current value. */
    int getFrameIndex();

    int frameCount;
    bool isHorizontal;
    juce::Image filmStrip;
    int frameWidth = 0, frameHeight = 0;
    bool isInverted = false;
    int verticalOffset = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripImage)
};
} // namespace vantik::gui
