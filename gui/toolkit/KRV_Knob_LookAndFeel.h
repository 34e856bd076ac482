#pragma once

// How every rotary control of the editor is drawn: the knob body from two film strips (shadow and
// top, one frame per position) and around it the control's modulation feedback, read from the
// vantik::gui::Slider being drawn: XMod focus corners, the green tick scale of macro-assigned
// controls, the XMod glow, the macro corona and the MIDI controller badge. The panel base owns one
// normal and one small look; the oscillator panel owns the large tuning-knob look.
// Message thread only (called from paint).

#include "VK_Shared_Lib/gui/VK_Slider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

class KRV_Knob_LookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Where images come from, by their name inside the resource archive. */
    using ImageSource = std::function<juce::Image (const juce::String& name)>;

    /** The editor's shared image handler. */
    static ImageSource sharedImages();

    /** Loads the knob strips from the image source (the shared image handler unless a test supplies one). */
    explicit KRV_Knob_LookAndFeel (ImageSource images = sharedImages());

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    /** The four corners shown on the control the XMod editor is editing. */
    virtual void drawXModCornerHighlights (juce::Graphics&, vantik::gui::Slider*);
    /** The tick scale of a macro-assigned control, in the control's own coordinates. */
    virtual void drawGrading (juce::Graphics&, int x, int y, int width, int height, float thickness, juce::Colour colour);
    virtual juce::Image getKnobTopFilmStrip();
    virtual juce::Image getKnobShadowFilmStrip();

    /** One of the 100 glow images, chosen by the glow (0..1), stretched inside the knob. */
    void drawXModGlow (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float glow,
                       float rotaryStartAngle, float rotaryEndAngle, vantik::gui::Slider*);
    /** The arc from the knob's position to where its macros take it, silver turning green. */
    void drawMacroCorona (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float amount,
                          float rotaryStartAngle, float rotaryEndAngle, vantik::gui::Slider*);

    //==============================================================================
    // The geometry, shared by drawing and tests.

    /** The strip frame shown at this position: int ((frames - 1) x position), truncated. */
    static int frameIndex (int frames, float sliderPos);

    /** The glow image level 0..99 for a glow of 0..1 (truncated) and the image's name. */
    static int glowLevel (float glow);
    static juce::String glowImageName (int level);

    /** The knob art's pointer angle in degrees clockwise from 12 o'clock: pointerStart at
        position 0, turning through pointerSweep degrees to position 1 (the normal knobs from 225,
        lower left, through 270 to 495 = 135, lower right). The corona follows the same sweep. */
    double pointerAngle (double sliderPos) const { return pointerStart + sliderPos * pointerSweep; }

    /** The corona's start and end angles (degrees, clockwise from 12 o'clock): from the knob's
        position to position + amount, the end clamped to the knob's travel. */
    std::pair<double, double> coronaAngles (float sliderPos, float amount) const;

    /** Tick angles in degrees of the usual mathematical sense with y growing downward
        (270 is straight up): 120..420 every 30 for the normal and small looks. */
    virtual std::vector<float> gradingAngles() const;
    /** Tick length as a fraction of the knob's width. */
    virtual float gradingLengthFraction() const { return 0.33f; }

    /** The tick colour (also the macro-amount bars of the faders). */
    static constexpr juce::uint32 tickColour = 0xff69d88c;

    juce::Image knobTopFilmStrip;
    juce::Image knobShadowFilmStrip;
    int numFrames = 127;
    int coronaInset = 58;
    int highlightInset = 39;
    /** Where the strips' pointer stands at position 0 and how far it turns to position 1 (degrees). */
    double pointerStart = 225.0;
    double pointerSweep = 270.0;

protected:
    /** The corner box's horizontal inset (the large look draws its corners wider). */
    virtual int cornerHorizontalInset() const { return highlightInset; }

    ImageSource images;
};
