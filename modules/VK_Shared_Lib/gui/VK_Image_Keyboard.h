#pragma once

// An on-screen keyboard drawn from key images (white and black, each up and down). Twenty-two
// white keys fill its width. It shows the keyboard state it is given, which the audio thread
// shares through the framework's keyboard state. Message thread only.

#include <juce_audio_utils/juce_audio_utils.h>

namespace vantik::gui
{
class Image_Keyboard : public juce::MidiKeyboardComponent
{
public:
    /** Images in the order white up, white down, black up, black down. */
    Image_Keyboard (juce::MidiKeyboardState& state, juce::KeyboardComponentBase::Orientation orientation,
                    juce::Image whiteUp, juce::Image whiteDown, juce::Image blackUp, juce::Image blackDown);

    void resized() override;

    static constexpr int whiteKeysAcross = 22;

    juce::Image whiteKeyImages[2];
    juce::Image blackKeyImages[2];

protected:
    void drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Image_Keyboard)
};
} // namespace vantik::gui
