#pragma once

#include "ArtworkList.h"

#include <juce_graphics/juce_graphics.h>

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
