#pragma once

// The on-screen keyboard under the front panel: 44 keys (F2 to C6, notes 41 to 84) drawn from four
// key images. Clicking or dragging over it plays notes into the processor's keyboard state, which
// the processor merges into the MIDI of its next audio block; notes that are on in that state (from
// the mouse, the host or the computer keyboard) show their keys down.
//
// The editor root builds it, places it at 1928 x 410 native units and gives it its key geometry
// (setEditorKeyGeometry). The geometry is fixed: the keys keep their width and the lowest key stays
// at the left edge whatever size the component gets, and the keyboard never scrolls.
// Message thread only; the keyboard state carries its own lock for the audio thread.

#include "VK_Shared_Lib/gui/VK_Image_Keyboard.h"

class KRV_Image_Keyboard : public vantik::gui::Image_Keyboard
{
public:
    /** Images in the order white up, white down, black up, black down (null images draw nothing). */
    KRV_Image_Keyboard (juce::MidiKeyboardState& keyboardState, juce::Image whiteUp, juce::Image whiteDown,
                        juce::Image blackUp, juce::Image blackDown);
    /** The same with the skin's key images from the shared image handler. */
    explicit KRV_Image_Keyboard (juce::MidiKeyboardState& keyboardState);

    /** The editor's key range and key sizes in native units, without scroll buttons. */
    void setEditorKeyGeometry();

    /** Keeps the key geometry as it is: no layout follows the component's size. */
    void resized() override {}

    static constexpr int lowestNote = 41, highestNote = 84;
    static constexpr float whiteKeyWidth = 74.1f;
    /** Black keys are this fraction of a white key's length and width. */
    static constexpr float blackKeyProportion = 0.69f;

    static inline const juce::String whiteUpImage { "KR2_WhiteKeyOff.png" }, whiteDownImage { "KR2_WhiteKeyOn.png" },
                                     blackUpImage { "KR2_BlackKeyOff.png" }, blackDownImage { "KR2_BlackKeyOn.png" };

protected:
    /** Black under the image, leaving a one-unit seam at the key's left; the top key also closes
        the keyboard's right edge with a two-unit black bar. */
    void drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRV_Image_Keyboard)
};
