// Small pictures: waveform and pan buttons, delay switches, padlock, bypass light, sync button,
// the clear label, the built-in browser icons and logo, and the settings cog.

#include "Artwork.h"

namespace krv::artwork
{
namespace
{
    using juce::Colour;
    using juce::ColourGradient;
    using juce::Path;
    using juce::Rectangle;

    // Shared holder for the label typeface: a function-local static, so it starts null and is
    // filled only by setFontFolder, and every labelFont call reads the same pointer.
    juce::Typeface::Ptr& oswald() { static juce::Typeface::Ptr t; return t; }
    // Same pattern for the body-text typeface read by textFont; it stays null until setFontFolder
    // runs.
    juce::Typeface::Ptr& sintony() { static juce::Typeface::Ptr t; return t; }

    // Returns a null pointer when the file can't be read, so callers fall back to the default font
    // instead of failing.
    juce::Typeface::Ptr load (const juce::File& f)
    {
        juce::MemoryBlock data;
        if (! f.loadFileAsData (data))
            return {};
        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }

    /** The common face of the small buttons: a dark rounded plate, lit when on. */
    void drawButtonPlate (juce::Graphics& g, Rectangle<float> area, bool on)
    {
        // Inset by 1.5 so the 1-pixel outline drawn later stays inside the given area rather than
        // being clipped at its edge.
        const auto plate = area.reduced (1.5f);
        const auto face = on ? Colour (0xff1e2a2c) : Colour (0xff232528);
        // Vertical gradient from a brighter top to a darker bottom of the same face colour, giving
        // the plate a raised look in both states.
        g.setGradientFill (ColourGradient (face.brighter (0.25f), 0, plate.getY(), face.darker (0.4f), 0, plate.getBottom(), false));
        g.fillRoundedRectangle (plate, 4.0f);
        g.setColour (on ? palette::kr2Blue.withAlpha (0.55f) : juce::Colours::black.withAlpha (0.8f));
        g.drawRoundedRectangle (plate, 4.0f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        // Thin highlight along the top edge, inset 4 at each end to match the 4-pixel corner
        // radius so it never runs past the rounded corners.
        g.drawLine (plate.getX() + 4, plate.getY() + 1.5f, plate.getRight() - 4, plate.getY() + 1.5f, 1.0f);
    }

    Colour iconColour (bool on) { return on ? palette::kr2Blue : Colour (0xff8a9096); }

    // When on, a faint stroke three times the width goes down first and the icon stroke is drawn
    // over it, so the glow shows only as a halo around the lines.
    void strokeGlowing (juce::Graphics& g, const Path& p, float width, bool on)
    {
        if (on)
        {
            g.setColour (palette::kr2Blue.withAlpha (0.25f));
            g.strokePath (p, juce::PathStrokeType (width * 3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        g.setColour (iconColour (on));
        g.strokePath (p, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Returns the height, from -1 to 1, of waveform number at a phase from 0 to 1. Case 2 is a
    // triangle starting at 0 and peaking at phase 0.25. Cases 3 and 4 are opposite ramps that
    // start at 0 and jump at phase 0.5. Cases 5 and 6 repeat a half-cosine twice per cycle. Case 7
    // is a square wave. Any other number gives an independent random value per call.
    float waveValue (int number, float phase, juce::Random& random)
    {
        const float pi = juce::MathConstants<float>::pi;
        switch (number)
        {
            case 1: return std::sin (2 * pi * phase);
            // At phase 0.5 the middle branch gives 2 - 2 = 0, and at 0.75 it reaches -1 before the
            // last branch rises back toward 0.
            case 2: return phase < 0.25f ? 4 * phase : (phase < 0.75f ? 2 - 4 * phase : 4 * phase - 4);
            case 3: return 2 * std::fmod (phase + 0.5f, 1.0f) - 1;
            case 4: return 1 - 2 * std::fmod (phase + 0.5f, 1.0f);
            // fmod(phase * 2, 1) restarts at phase 0.5, so this rises from -1 to just below 1
            // twice across the icon.
            case 5: return -std::cos (pi * std::fmod (phase * 2, 1.0f));
            case 6: return std::cos (pi * std::fmod (phase * 2, 1.0f));
            case 7: return phase < 0.5f ? 1.0f : -1.0f;
            default: return random.nextFloat() * 2 - 1;
        }
    }
}

// Both typefaces are replaced on each call, so a missing or unreadable file resets that font to
// the default even if an earlier call had loaded it.
void setFontFolder (const juce::File& folder)
{
    oswald() = load (folder.getChildFile ("Oswald-Regular.ttf"));
    sintony() = load (folder.getChildFile ("Sintony-Regular.ttf"));
}

juce::Font labelFont (float height)
{
    // Falls back to the default font at the same height when no label typeface was loaded.
    return oswald() != nullptr ? juce::Font (oswald()).withHeight (height) : juce::Font (height);
}

juce::Font textFont (float height)
{
    return sintony() != nullptr ? juce::Font (sintony()).withHeight (height) : juce::Font (height);
}

void drawWaveformIcon (juce::Graphics& g, Rectangle<float> area, int number, bool on)
{
    drawButtonPlate (g, area, on);
    // Leaves 17% of the width at each side and 27% of the height above and below, so the curve
    // never touches the plate's outline.
    const auto r = area.reduced (area.getWidth() * 0.17f, area.getHeight() * 0.27f);
    // Seeding from the number gives a fixed random sequence for each waveform, so the random and
    // noise icons look the same on every repaint.
    juce::Random random (number * 77);
    Path p;

    // Number 8 draws six flat steps. The first sits at level 0.3, and each later step takes a new
    // random level from the seeded generator.
    if (number == 8)
    {
        // Random steps (sample and hold).
        float level = 0.3f;
        // y is measured up from the centre line: a level of 1 reaches the top of r, and -1 reaches
        // the bottom.
        p.startNewSubPath (r.getX(), r.getCentreY() - level * r.getHeight() * 0.5f);
        for (int i = 0; i < 6; ++i)
        {
            const float x0 = r.getX() + r.getWidth() * float (i) / 6.0f, x1 = r.getX() + r.getWidth() * float (i + 1) / 6.0f;
            const float y = r.getCentreY() - level * r.getHeight() * 0.5f;
            p.lineTo (x0, y);
            p.lineTo (x1, y);
            // The new level is picked after the step is drawn, so it sets the height of the next
            // step; the value picked on the last pass is never drawn.
            level = random.nextFloat() * 2 - 1;
        }
    }
    else if (number >= 9)
    {
        // Noise: red is rougher than brown, which wanders more slowly.
        const int points = number == 9 ? 22 : 14;
        float v = 0;
        for (int i = 0; i <= points; ++i)
        {
            // Number 9 takes a fresh random value at every point. Higher numbers keep 60% of the
            // previous value and add up to ±0.7 of new noise, then clamp to ±1. For example, v =
            // 0.5 with a draw of 1 gives 0.3 + 0.7 = 1.0.
            v = juce::jlimit (-1.0f, 1.0f, number == 9 ? random.nextFloat() * 2 - 1 : v * 0.6f + (random.nextFloat() * 2 - 1) * 0.7f);
            const float x = r.getX() + r.getWidth() * float (i) / float (points);
            const float y = r.getCentreY() - v * r.getHeight() * 0.5f;
            if (i == 0) p.startNewSubPath (x, y); else p.lineTo (x, y);
        }
    }
    else
    {
        // Draws 97 points across the width, which is enough to show the sharp corners of the
        // square and the ramp jumps as near-vertical lines.
        for (int i = 0; i <= 96; ++i)
        {
            const float phase = float (i) / 96.0f;
            const float x = r.getX() + r.getWidth() * phase;
            float v = waveValue (number, phase, random);
            // Vertical edges of the square and the ramps.
            const float y = r.getCentreY() - v * r.getHeight() * 0.5f;
            if (i == 0) p.startNewSubPath (x, y); else p.lineTo (x, y);
        }
    }
    strokeGlowing (g, p, 1.6f, on);
}

void drawPanIcon (juce::Graphics& g, Rectangle<float> area, bool random, bool on)
{
    drawButtonPlate (g, area, on);
    // Leaves 18% margins at each side and 20% above and below; the pan marks stand on the bottom
    // edge of this area.
    const auto r = area.reduced (area.getWidth() * 0.18f, area.getHeight() * 0.2f);
    const auto base = juce::Point<float> (r.getCentreX(), r.getBottom());
    g.setColour (iconColour (on).withAlpha (0.5f));
    g.drawLine (r.getX(), r.getBottom(), r.getRight(), r.getBottom(), 1.0f);

    if (! random)
    {
        // Voices fanned out evenly from the centre.
        Path p;
        for (int i = -2; i <= 2; ++i)
        {
            // Five lines spread at 0.38 radian steps, from -0.76 to 0.76 (about ±44°), each 95% of
            // the height long and starting from the bottom centre.
            const float a = float (i) * 0.38f;
            p.startNewSubPath (base);
            p.lineTo (base.x + std::sin (a) * r.getHeight() * 0.95f, base.y - std::cos (a) * r.getHeight() * 0.95f);
        }
        strokeGlowing (g, p, 1.5f, on);
    }
    else
    {
        // Voices scattered anywhere across the field.
        juce::Random rnd (5);
        for (int i = 0; i < 7; ++i)
        {
            // Dots stay 2 pixels in from the sides. Their centres stop 4 pixels above the bottom,
            // so a 2-pixel-radius dot never overlaps the baseline.
            const float x = r.getX() + 2 + rnd.nextFloat() * (r.getWidth() - 4), y = r.getY() + 2 + rnd.nextFloat() * (r.getHeight() - 6);
            if (on)
            {
                g.setColour (palette::kr2Blue.withAlpha (0.25f));
                g.fillEllipse (x - 3.5f, y - 3.5f, 7, 7);
            }
            g.setColour (iconColour (on));
            g.fillEllipse (x - 2, y - 2, 4, 4);
        }
    }
}

void drawDelayIcon (juce::Graphics& g, Rectangle<float> area, bool link, bool on)
{
    drawButtonPlate (g, area, on);
    const auto r = area.reduced (area.getWidth() * 0.2f, area.getHeight() * 0.28f);
    Path p;
    if (link)
    {
        // Two chain links.
        const float w = r.getWidth() * 0.6f, h = r.getHeight() * 0.75f;
        // Each link is 60% of the width and has a corner radius of half its height, which gives
        // capsule ends. Placing one at the left edge and one at the right makes them overlap by
        // 20% of the width in the middle.
        p.addRoundedRectangle (r.getX(), r.getCentreY() - h * 0.5f, w, h, h * 0.5f);
        p.addRoundedRectangle (r.getRight() - w, r.getCentreY() - h * 0.5f, w, h, h * 0.5f);
    }
    else
    {
        // Ping-pong: arrows left and right.
        const float y1 = r.getY() + r.getHeight() * 0.25f, y2 = r.getBottom() - r.getHeight() * 0.25f, a = r.getHeight() * 0.3f;
        p.startNewSubPath (r.getX(), y1);
        p.lineTo (r.getRight(), y1);
        p.lineTo (r.getRight() - a, y1 - a);
        // Each arrowhead stroke starts a new sub-path at the tip, so the two barbs are separate
        // strokes that meet at the arrow point.
        p.startNewSubPath (r.getRight(), y1);
        p.lineTo (r.getRight() - a, y1 + a);
        p.startNewSubPath (r.getRight(), y2);
        p.lineTo (r.getX(), y2);
        p.lineTo (r.getX() + a, y2 - a);
        p.startNewSubPath (r.getX(), y2);
        p.lineTo (r.getX() + a, y2 + a);
    }
    strokeGlowing (g, p, 1.6f, on);
}

void drawLock (juce::Graphics& g, Rectangle<float> area, bool closed)
{
    const auto r = area.reduced (area.getWidth() * 0.18f);
    // The body is the lower 58% of the inset area; the shackle is drawn in the 42% above it.
    const auto body = r.withTrimmedTop (r.getHeight() * 0.42f);
    const auto colour = closed ? palette::orange : Colour (0xff8a9096);
    Path shackle;
    const float sw = body.getWidth() * 0.62f, left = body.getCentreX() - sw * 0.5f;
    // An open lock raises the top of the shackle by 12% of the height.
    const float lift = closed ? 0.0f : r.getHeight() * 0.12f;
    // The left leg starts 1 pixel inside the body. The body is filled after the shackle, so it
    // covers the join.
    shackle.startNewSubPath (left, body.getY() + 1);
    shackle.lineTo (left, r.getY() + sw * 0.5f - lift);
    // The arc runs over the top from -halfPi to halfPi, linking the left leg to the right leg.
    shackle.addCentredArc (body.getCentreX(), r.getY() + sw * 0.5f - lift, sw * 0.5f, sw * 0.5f, 0, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi);
    // When open, the right leg stops 16% of the height above the body, leaving the gap that shows
    // the shackle released.
    shackle.lineTo (left + sw, (closed ? body.getY() : body.getY() - r.getHeight() * 0.16f) + 1);
    g.setColour (colour.withMultipliedBrightness (0.9f));
    g.strokePath (shackle, juce::PathStrokeType (area.getWidth() * 0.09f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setGradientFill (ColourGradient (colour.brighter (0.3f), 0, body.getY(), colour.darker (0.4f), 0, body.getBottom(), false));
    g.fillRoundedRectangle (body, 2.5f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // Keyhole: a round hole just above the centre with a narrow slot going down from the centre.
    g.fillEllipse (body.getCentreX() - 2, body.getCentreY() - 3, 4, 4);
    g.fillRect (body.getCentreX() - 1, body.getCentreY(), 2.0f, body.getHeight() * 0.25f);
}

void drawBypassLight (juce::Graphics& g, Rectangle<float> area, bool on)
{
    const auto c = area.getCentre();
    const float r = area.getWidth() * 0.3f;
    g.setColour (juce::Colours::black);
    // Black bezel 1.3 times the lamp radius, drawn first so the glow and the lamp sit on top of
    // it.
    g.fillEllipse (c.x - r * 1.3f, c.y - r * 1.3f, r * 2.6f, r * 2.6f);
    if (on)
    {
        // Radial glow across the whole area, fading from 60% green at the centre to clear at half
        // the width.
        g.setGradientFill (ColourGradient (palette::green.withAlpha (0.6f), c.x, c.y, palette::green.withAlpha (0.0f), c.x + area.getWidth() * 0.5f, c.y, true));
        g.fillEllipse (area);
    }
    const auto lamp = on ? Colour (0xff7dff8f) : Colour (0xff12301a);
    // Radial gradient centred up and to the left of the lamp, so the lamp looks lit from the top
    // left when on or off.
    g.setGradientFill (ColourGradient (lamp.brighter (0.3f), c.x - r * 0.3f, c.y - r * 0.4f, lamp.darker (0.5f), c.x, c.y + r, true));
    g.fillEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
    g.setColour (juce::Colours::white.withAlpha (on ? 0.55f : 0.2f));
    // Small white oval at the upper left, brighter when on, as a reflection on the glass.
    g.fillEllipse (c.x - r * 0.55f, c.y - r * 0.6f, r * 0.5f, r * 0.4f);
}

void drawSyncButton (juce::Graphics& g, Rectangle<float> area, bool on)
{
    // The plate is inset 20% on every side, so this button draws smaller than the others on the
    // same area.
    const auto r = area.reduced (area.getWidth() * 0.2f);
    drawButtonPlate (g, r, on);
    g.setFont (labelFont (r.getHeight() * 0.42f));
    if (on)
    {
        g.setColour (palette::kr2Blue.withAlpha (0.3f));
        // When on, a blue copy 1 pixel lower is drawn before the main text and shows as a glow
        // under it.
        g.drawText ("SYNC", r.translated (0, 1), juce::Justification::centred);
    }
    g.setColour (iconColour (on));
    g.drawText ("SYNC", r, juce::Justification::centred);
}

void drawClearLabel (juce::Graphics& g, Rectangle<float> area)
{
    // Inset 8% at the sides and 18% above and below; the text height is then 62% of this plate.
    const auto plate = area.reduced (area.getWidth() * 0.08f, area.getHeight() * 0.18f);
    g.setColour (Colour (0xff17181a));
    g.fillRoundedRectangle (plate, 5.0f);
    g.setColour (palette::orange);
    g.drawRoundedRectangle (plate, 5.0f, 2.0f);
    g.setFont (labelFont (plate.getHeight() * 0.62f));
    g.drawText ("CLEAR", plate, juce::Justification::centred);
}

void drawBuiltIn (juce::Graphics& g, const juce::String& name, Rectangle<float> area)
{
    // The logo is matched by prefix, so any name starting with these characters draws it. All
    // other names must match exactly, including the upper-case extensions on the plus and refresh
    // names. A name that matches nothing draws nothing.
    if (name.startsWith ("VK-logo"))
    {
        // The maker's word mark in white with an orange dot.
        g.setColour (juce::Colours::white);
        auto font = labelFont (area.getHeight() * 0.78f);
        font.setExtraKerningFactor (0.06f);
        g.setFont (font);
        // The text area is cut short by 12% on the right to leave room for the dot after the word.
        const auto textArea = area.withTrimmedRight (area.getWidth() * 0.12f);
        g.drawText ("VANTIK", textArea, juce::Justification::centred);
        // The text is centred in textArea, so its right edge is the area's centre plus half the
        // measured string width.
        const float textRight = textArea.getCentreX() + font.getStringWidthFloat ("VANTIK") * 0.5f;
        const float d = area.getHeight() * 0.16f;
        g.setColour (palette::orange);
        // The dot's diameter is 16% of the height. It sits a little right of the text, with its
        // bottom 20% of the height below the centre line.
        g.fillEllipse (textRight + d * 0.4f, area.getCentreY() + area.getHeight() * 0.2f - d, d, d);
        return;
    }

    const auto r = area.reduced (area.getWidth() * 0.16f);
    // The stroke width grows with the icon: 8.5% of the width, so 2.55 pixels on a 30-pixel icon.
    const float t = area.getWidth() * 0.085f;
    const juce::PathStrokeType stroke (t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (juce::Colours::white);
    Path p;

    if (name == "exit_icon.png")
    {
        p.startNewSubPath (r.getTopLeft()); p.lineTo (r.getBottomRight());
        p.startNewSubPath (r.getTopRight()); p.lineTo (r.getBottomLeft());
        g.strokePath (p, stroke);
    }
    else if (name == "heart_icon.png" || name == "heart_outline_icon.png")
    {
        // Each curve is scaled by the width, with both lobes meeting at the top centre. The point
        // sits 0.88 widths down from y.
        const float w = r.getWidth(), x = r.getX(), y = r.getY() + r.getHeight() * 0.1f;
        p.startNewSubPath (x + w * 0.5f, y + w * 0.25f);
        p.cubicTo (x + w * 0.5f, y - w * 0.05f, x, y - w * 0.05f, x, y + w * 0.3f);
        p.cubicTo (x, y + w * 0.55f, x + w * 0.3f, y + w * 0.7f, x + w * 0.5f, y + w * 0.88f);
        p.cubicTo (x + w * 0.7f, y + w * 0.7f, x + w, y + w * 0.55f, x + w, y + w * 0.3f);
        p.cubicTo (x + w, y - w * 0.05f, x + w * 0.5f, y - w * 0.05f, x + w * 0.5f, y + w * 0.25f);
        p.closeSubPath();
        if (name == "heart_icon.png")
            g.fillPath (p);
        else
            g.strokePath (p, juce::PathStrokeType (t * 0.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    else if (name == "alpha_icon.png")
    {
        g.setFont (textFont (area.getHeight() * 0.8f));
        // The character is drawn in the body-text font at 80% of the area height.
        g.drawText (juce::String (juce::CharPointer_UTF8 ("\xce\xb1")), area, juce::Justification::centred);
    }
    else if (name == "folder_icon.png")
    {
        p.startNewSubPath (r.getX(), r.getBottom());
        p.lineTo (r.getX(), r.getY() + r.getHeight() * 0.12f);
        p.lineTo (r.getX() + r.getWidth() * 0.38f, r.getY() + r.getHeight() * 0.12f);
        p.lineTo (r.getX() + r.getWidth() * 0.48f, r.getY() + r.getHeight() * 0.26f);
        p.lineTo (r.getRight(), r.getY() + r.getHeight() * 0.26f);
        p.lineTo (r.getRight(), r.getBottom());
        p.closeSubPath();
        g.strokePath (p, juce::PathStrokeType (t * 0.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
        // A bar 40% of the way down marks the front edge of the folder's open flap.
        g.fillRect (r.getX(), r.getY() + r.getHeight() * 0.4f, r.getWidth(), t * 0.8f);
    }
    else if (name == "plus_icon.PNG" || name == "minus_icon.png")
    {
        p.startNewSubPath (r.getX(), r.getCentreY()); p.lineTo (r.getRight(), r.getCentreY());
        if (name == "plus_icon.PNG")
        {
            p.startNewSubPath (r.getCentreX(), r.getY()); p.lineTo (r.getCentreX(), r.getBottom());
        }
        g.strokePath (p, stroke);
    }
    else if (name == "refresh_icon.PNG")
    {
        const auto c = r.getCentre();
        const float rad = r.getWidth() * 0.42f;
        // A clockwise arc from 0.5 to 5.6 radians, measured from the top. It leaves a gap of about
        // 0.68 radians just right of the top.
        p.addCentredArc (c.x, c.y, rad, rad, 0, 0.5f, 5.6f, true);
        g.strokePath (p, stroke);
        // The tip is the arc's start at angle 0.5. It is worked out with the same angle rule the
        // arc uses, so the arrowhead lands on the open end.
        const auto tip = juce::Point<float> (c.x + rad * std::sin (0.5f), c.y - rad * std::cos (0.5f));
        Path head;
        // The triangle points right from the tip and is filled, not stroked, so it stays sharp.
        head.addTriangle (tip.x + t * 1.8f, tip.y, tip.x - t * 1.2f, tip.y - t * 1.9f, tip.x - t * 1.2f, tip.y + t * 1.9f);
        g.fillPath (head);
    }
    else if (name == "sort_icon.png")
    {
        for (int i = 0; i < 3; ++i)
        {
            // Three lines at 15%, 50% and 85% of the height, with widths of 100%, 70% and 40%.
            const float y = r.getY() + r.getHeight() * (0.15f + 0.35f * float (i));
            p.startNewSubPath (r.getX(), y);
            p.lineTo (r.getX() + r.getWidth() * (1.0f - 0.3f * float (i)), y);
        }
        g.strokePath (p, stroke);
    }
    else if (name == "delete_icon.png")
    {
        // The can fills the lower 78% of the area and is narrowed 10% on each side. Its sides
        // taper in by 8% of its width toward the bottom.
        const auto can = r.withTrimmedTop (r.getHeight() * 0.22f).reduced (r.getWidth() * 0.1f, 0);
        p.startNewSubPath (can.getX(), can.getY());
        p.lineTo (can.getX() + can.getWidth() * 0.08f, can.getBottom());
        p.lineTo (can.getRight() - can.getWidth() * 0.08f, can.getBottom());
        p.lineTo (can.getRight(), can.getY());
        for (int i = 1; i < 3; ++i)
        {
            // Two ribs at one third and two thirds of the can's width. They stop 1.5 stroke widths
            // short of the top and bottom.
            const float x = can.getX() + can.getWidth() * float (i) / 3.0f;
            p.startNewSubPath (x, can.getY() + t * 1.5f);
            p.lineTo (x, can.getBottom() - t * 1.5f);
        }
        // The lid line at 12% of the height, then a handle 28% of the width wide along the top
        // edge.
        p.startNewSubPath (r.getX(), r.getY() + r.getHeight() * 0.12f);
        p.lineTo (r.getRight(), r.getY() + r.getHeight() * 0.12f);
        p.startNewSubPath (r.getCentreX() - r.getWidth() * 0.14f, r.getY());
        p.lineTo (r.getCentreX() + r.getWidth() * 0.14f, r.getY());
        g.strokePath (p, juce::PathStrokeType (t * 0.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    }
}

juce::String renderCogSvg()
{
    // Ten teeth around a ring with a round hole, in a 64 x 64 view box.
    const float cx = 32, cy = 32, outer = 29, inner = 22, hole = 10;
    const int teeth = 10;
    juce::String d;
    // Forty vertices, four per tooth. Steps 1 and 2 of each group sit on the outer radius and
    // steps 0 and 3 on the inner, so every tooth is a flat-topped bump. For example, i = 0 is at
    // -4.5 degrees on radius 22, which gives the point (30.27, 10.07).
    for (int i = 0; i < teeth * 4; ++i)
    {
        // The half-step offset turns the pattern by 4.5 degrees, so the first tooth spans +4.5 to
        // +13.5 degrees.
        const float a = juce::MathConstants<float>::twoPi * (float (i) - 0.5f) / float (teeth * 4);
        const float r = (i % 4 == 1 || i % 4 == 2) ? outer : inner;
        // Coordinates are written with two decimal places; the first vertex opens the path with M
        // and the rest follow with L.
        d << (i == 0 ? "M " : " L ") << juce::String (cx + r * std::sin (a), 2) << " " << juce::String (cy - r * std::cos (a), 2);
    }
    // The hole is closed as a separate sub-path made of two half-circle arcs through the left and
    // right points on the hole's radius.
    d << " Z M " << juce::String (cx - hole) << " " << juce::String (cy)
      << " A " << juce::String (hole) << " " << juce::String (hole) << " 0 1 0 " << juce::String (cx + hole) << " " << juce::String (cy)
      << " A " << juce::String (hole) << " " << juce::String (hole) << " 0 1 0 " << juce::String (cx - hole) << " " << juce::String (cy) << " Z";

    // With the evenodd fill rule, the inner circle is cut out of the ring instead of being filled.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\" width=\"64\" height=\"64\">\n"
           "  <path fill=\"#000000\" fill-rule=\"evenodd\" d=\"" + d + "\"/>\n</svg>\n";
}
}
