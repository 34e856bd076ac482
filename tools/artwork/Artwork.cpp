/*
 * Turns one ArtImage entry into a finished image by choosing a drawing routine from the entry's
 * name. Animated controls go through drawFrames, which gives each frame its own clipped and
 * shifted Graphics, so the routines in Controls.cpp draw at frame-local coordinates from 0,0 to
 * w,h. Knob shadows go through fillWithCopies, which draws one frame and stamps it down the strip.
 * Every other name is drawn once into the whole image. A frame's place along its travel reaches
 * the routines either as proportionOf's 0 to 1 value or as the raw frame index (pointed knob and
 * switches).
 */
#include "Artwork.h"

namespace krv::artwork
{
namespace
{
    // Exact, case-sensitive match of the whole name, unlike the startsWith and contains tests in
    // render, so "KR2_Knob.png" never catches "KR2_KnobShadow.png".
    bool isNamed (const ArtImage& art, const char* name) { return art.name == name; }

    void drawFrames (juce::Image& image, const ArtImage& art, const std::function<void (juce::Graphics&, int frame)>& drawFrame)
    {
        // A fresh Graphics for each frame, so one frame's clip and origin never carry into the
        // next. A single-layout image takes neither branch below and is drawn once at 0,0.
        for (int frame = 0; frame < art.frameCount; ++frame)
        {
            juce::Graphics g (image);
            // Clip in image coordinates first, then move the origin so the callback's 0,0 is the
            // frame's top-left. For example, frame 3 of KR2_Fader (64 by 318) is clipped to rows
            // 954 to 1272.
            if (art.layout == ArtImage::Layout::verticalStrip)
            {
                g.reduceClipRegion (0, frame * art.frameHeight, art.frameWidth, art.frameHeight);
                g.setOrigin (0, frame * art.frameHeight);
            }
            else if (art.layout == ArtImage::Layout::horizontalPair)
            {
                g.reduceClipRegion (frame * art.frameWidth, 0, art.frameWidth, art.frameHeight);
                g.setOrigin (frame * art.frameWidth, 0);
            }
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            drawFrame (g, frame);
        }
    }

    // Spreads frames evenly from 0 at frame 0 to exactly 1 at the last frame: with 127 frames,
    // frame 63 gives 63 / 126 = 0.5. A one-frame strip gives 0 instead of dividing by zero.
    float proportionOf (int frame, int frames) { return frames > 1 ? float (frame) / float (frames - 1) : 0.0f; }

    /** A frame that is the same in every frame of its strip (the shadows) is drawn once and copied. */
    void fillWithCopies (juce::Image& image, const ArtImage& art, const std::function<void (juce::Graphics&)>& draw)
    {
        // One transparent frame is drawn once and the strip is filled with copies of it, so a
        // 400-frame shadow strip costs a single render. Copies step down by frameHeight, which
        // lays out a vertical strip.
        juce::Image one (juce::Image::ARGB, art.frameWidth, art.frameHeight, true);
        {
            // Scoped so this drawing context ends before the frame is copied below.
            juce::Graphics g (one);
            draw (g);
        }
        juce::Graphics g (image);
        for (int frame = 0; frame < art.frameCount; ++frame)
            g.drawImageAt (one, 0, frame * art.frameHeight);
    }
}

juce::Image render (const ArtImage& art)
{
    // The last argument clears the image to transparent, so anything left unpainted stays
    // see-through. The size covers all frames: KR2_Knob is 128 wide and 127 times 128 = 16256
    // tall.
    juce::Image image (juce::Image::ARGB, art.imageWidth(), art.imageHeight(), true);
    const auto& name = art.name;
    // w, h and area describe one frame, not the whole image, so every routine draws in frame-local
    // coordinates.
    const float w = float (art.frameWidth), h = float (art.frameHeight);
    const juce::Rectangle<float> area (0, 0, w, h);

    // The tuning knob and its shadow take the same routines as the plain knob, switched by
    // "Tuning" in the name.
    if (isNamed (art, "KR2_Knob.png") || isNamed (art, "KR2_TuningKnob.png"))
        drawFrames (image, art, [&] (juce::Graphics& g, int f) { drawKnobFrame (g, w, proportionOf (f, art.frameCount), name.contains ("Tuning")); });
    else if (isNamed (art, "KR2_KnobShadow.png") || isNamed (art, "KR2_TuningKnobShadow.png"))
        fillWithCopies (image, art, [&] (juce::Graphics& g) { drawKnobShadow (g, w, name.contains ("Tuning")); });
    else if (isNamed (art, "KR2_Fader.png"))
        drawFrames (image, art, [&] (juce::Graphics& g, int f) { drawFaderFrame (g, w, h, proportionOf (f, art.frameCount)); });
    else if (isNamed (art, "KR2_BendWheel.png"))
        drawFrames (image, art, [&] (juce::Graphics& g, int f) { drawBendWheelFrame (g, w, h, proportionOf (f, art.frameCount)); });
    else if (isNamed (art, "KR2_PointedKnob.png"))
        drawFrames (image, art, [&] (juce::Graphics& g, int f) { drawPointedKnobFrame (g, w, f); });
    else if (isNamed (art, "KR2_OverloadLight.png"))
        drawFrames (image, art, [&] (juce::Graphics& g, int f) { drawOverloadFrame (g, w, h, proportionOf (f, art.frameCount)); });
    else if (isNamed (art, "KR2_PushSwitch.png"))
        drawFrames (image, art, [&] (juce::Graphics& g, int f) { drawPushSwitch (g, area, f == 1); });
    else if (name.startsWith ("KR2_RockerSwitch"))
    {
        // The paddle colour is chosen by "Red" or "Blue" in the name, with the third colour used
        // when neither appears. For pairs, frame 1 is the right-hand frame and is drawn as on.
        const auto colour = name.contains ("Red") ? juce::Colour (0xffc8281e) : name.contains ("Blue") ? juce::Colour (0xff2f74c0) : juce::Colour (0xffe8e6e0);
        drawFrames (image, art, [&] (juce::Graphics& g, int f) { drawRocker (g, area, colour, f == 1, name.contains ("Vertical")); });
    }
    else
    {
        // Single images get one Graphics over the whole image with no clip or origin change, so
        // area is the image itself.
        juce::Graphics g (image);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // One test covers several naming styles: "_On" in any case (Sync, Pan Spread), "-on"
        // (bypass, delay, waveforms) and "closed" (lock). Keys ignore this and test "On"
        // themselves.
        const bool on = name.containsIgnoreCase ("_On") || name.contains ("-on") || name.contains ("closed");

        if (name.startsWith ("KR2_Sync"))
            drawSyncButton (g, area, on);
        else if (name.startsWith ("Lock-"))
            drawLock (g, area, on);
        else if (name.startsWith ("FX Bypass/"))
            drawBypassLight (g, area, on);
        else if (name.startsWith ("Delay Switch/"))
            drawDelayIcon (g, area, name.contains ("link"), on);
        else if (name.startsWith ("Pan Spread/"))
            drawPanIcon (g, area, name.contains ("Random"), on);
        else if (name.startsWith ("KR2_WhiteKey") || name.startsWith ("KR2_BlackKey"))
            drawKey (g, area, name.contains ("Black"), name.contains ("On"));
        else if (isNamed (art, "KR2_ClearLabel.png"))
            drawClearLabel (g, area);
        else if (name.startsWith ("XModCorners/"))
            drawFocusCorner (g, area, name.upToLastOccurrenceOf (".", false, false).getTrailingIntValue());
        else if (name.startsWith ("XMod knob glow"))
            drawGlow (g, area, name.upToLastOccurrenceOf (".", false, false).getTrailingIntValue());
        else if (name.startsWith ("Waveforms/"))
            drawWaveformIcon (g, area, name.fromFirstOccurrenceOf ("Waveform-", false, false).getIntValue(), on);
        else if (name.startsWith ("Backgrounds/"))
        {
            // The skin is the folder between the first and second slash:
            // "Backgrounds/Dark/KR2_Background.png" gives "Dark", index 1 in getSkinNames.
            const int skin = getSkinNames().indexOf (name.fromFirstOccurrenceOf ("/", false, false).upToFirstOccurrenceOf ("/", false, false));
            // The full background and the main section differ in height, which is why the cleared
            // keyboard rectangle starts at a different top for each.
            const bool whole = name.endsWith ("KR2_Background.png");
            drawSkin (g, skin, whole);
            // The keyboard lies below the background: its area stays clear.
            image.clear ({ 355, whole ? 1397 : 1036, 1928, 412 });
        }
        else
            drawBuiltIn (g, name, area);
    }
    return image;
}
}
