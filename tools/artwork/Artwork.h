#pragma once

#include "ArtworkList.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

/** Our artwork generator's drawing: every image of ArtworkList rendered with JUCE's Graphics.
    Film strips are drawn frame by frame, frame 0 at the control's lowest position. Message thread
    (or a console program's main thread) only. */
namespace krv::artwork
{
    /** Loads the lettering's typefaces (Oswald, Sintony) from this folder of font files. */
    void setFontFolder (const juce::File& folder);

    /** Renders one image at its art's pixel size (all frames of a strip or pair). */
    juce::Image render (const ArtImage& art);

    /** The settings button's cog as an SVG document, filled black (the button recolours black). */
    juce::String renderCogSvg();

    // The pieces, each drawing into the area it is given.
    juce::Font labelFont (float height);
    juce::Font textFont (float height);

    void drawKnobFrame (juce::Graphics&, float size, float proportion, bool tuning);
    void drawKnobShadow (juce::Graphics&, float size, bool tuning);
    void drawFaderFrame (juce::Graphics&, float w, float h, float proportion);
    void drawBendWheelFrame (juce::Graphics&, float w, float h, float proportion);
    void drawPointedKnobFrame (juce::Graphics&, float size, int position);
    void drawOverloadFrame (juce::Graphics&, float w, float h, float level);
    void drawPushSwitch (juce::Graphics&, juce::Rectangle<float>, bool on);
    void drawRocker (juce::Graphics&, juce::Rectangle<float>, juce::Colour paddle, bool on, bool vertical);
    void drawKey (juce::Graphics&, juce::Rectangle<float>, bool black, bool down);
    void drawFocusCorner (juce::Graphics&, juce::Rectangle<float>, int corner);
    void drawGlow (juce::Graphics&, juce::Rectangle<float>, int level);

    void drawWaveformIcon (juce::Graphics&, juce::Rectangle<float>, int number, bool on);
    void drawPanIcon (juce::Graphics&, juce::Rectangle<float>, bool random, bool on);
    void drawDelayIcon (juce::Graphics&, juce::Rectangle<float>, bool link, bool on);
    void drawLock (juce::Graphics&, juce::Rectangle<float>, bool closed);
    void drawBypassLight (juce::Graphics&, juce::Rectangle<float>, bool on);
    void drawSyncButton (juce::Graphics&, juce::Rectangle<float>, bool on);
    void drawClearLabel (juce::Graphics&, juce::Rectangle<float>);
    void drawBuiltIn (juce::Graphics&, const juce::String& name, juce::Rectangle<float>);

    /** The skin's whole editor background (extended strip over the front panel) or front panel alone. */
    void drawSkin (juce::Graphics&, int skin, bool wholeEditor);

    /** Where the editor draws a control from an archive image, in the editor root's native coordinates
        with the extended strip shown. Used to preview a skin with its controls on it. */
    struct Placement
    {
        juce::String image;            // the archive image
        juce::String shadow;           // a shadow strip drawn first (knobs), else empty
        juce::Rectangle<float> bounds;
        int frames = 1;                // frames of a vertical strip, 2 for a side-by-side pair
        bool pair = false;
    };

    /** Every control the backgrounds are laid out for. */
    std::vector<Placement> getControlPlacements();

    /** A skin's whole editor with its controls at assorted positions and the keyboard, at the given
        scale, drawn from the images that imageNamed returns (the archive's, through the image handler). */
    juce::Image renderPreview (int skin, const std::function<juce::Image (const juce::String&)>& imageNamed, float scale);

    /** Shared colours of the artwork. */
    namespace palette
    {
        const juce::Colour orange { 0xfffe5000 };
        const juce::Colour kr2Blue { 0xffaaffff };
        const juce::Colour displayBlue { 0xff88cccc };
        const juce::Colour green { 0xff14c92e };
        const juce::Colour lightWood { 0xffaf7a39 };
    }
}
