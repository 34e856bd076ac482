// The controls' film strips and switches: knobs, fader, wheels, pointed knob, overload light,
// push and rocker switches, keyboard keys, focus corners and modulation glows.

#include "Artwork.h"

namespace krv::artwork
{
namespace
{
    using juce::Colour;
    using juce::ColourGradient;
    using juce::Path;
    using juce::Point;
    using juce::Rectangle;

    constexpr float pi = juce::MathConstants<float>::pi;

    // Angle is in radians, 0 at 12 o'clock and growing clockwise because screen y grows downward:
    // pi/2 gives (c.x + radius, c.y), which is 3 o'clock.
    Point<float> polar (Point<float> c, float radius, float angle) // angle clockwise from 12 o'clock
    {
        return { c.x + radius * std::sin (angle), c.y - radius * std::cos (angle) };
    }

    // Converts a centre and radius into JUCE's bounding-box form.
    void fillCircle (juce::Graphics& g, Point<float> c, float r)
    {
        g.fillEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
    }

    /** Brushed metal: a vertical light gradient with fine concentric rings of varying brightness. */
    void drawBrushedCap (juce::Graphics& g, Point<float> c, float r, Colour top, Colour bottom)
    {
        // The base shading runs from the top colour at the cap's top edge to the bottom colour at
        // its bottom edge.
        g.setGradientFill (ColourGradient (top, c.x, c.y - r, bottom, c.x, c.y + r, false));
        fillCircle (g, c, r);

        // A fixed seed gives the same ring pattern in every frame and on every run. Because the
        // rings are concentric, the cap looks the same at any knob angle.
        juce::Random random (1234);
        // Rings start just inside the rim and step inward by 0.7 px until radius 1, each white or
        // black at up to 10% alpha. A 128 px knob's cap (r = 16.64) gets about 22 rings.
        for (float ring = r * 0.98f; ring > 1.0f; ring -= 0.7f)
        {
            const auto a = random.nextFloat() * 0.10f;
            g.setColour ((random.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (a));
            g.drawEllipse (c.x - ring, c.y - ring, 2 * ring, 2 * ring, 0.5f);
        }

        // A soft sheen across the upper left and a darker rim.
        g.setGradientFill (ColourGradient (juce::Colours::white.withAlpha (0.35f), c.x - r * 0.5f, c.y - r * 0.7f,
                                           juce::Colours::transparentWhite, c.x + r * 0.3f, c.y + r * 0.2f, true));
        // A radial gradient (last argument true) centred up and to the left, fading to nothing
        // past the centre.
        fillCircle (g, c, r);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        // The rim is 4% of the radius wide, but never thinner than 0.8 px.
        g.drawEllipse (c.x - r, c.y - r, 2 * r, 2 * r, juce::jmax (0.8f, r * 0.04f));
    }
}

// Shadow of a disc the size of drawKnobFrame's skirt, in two passes: a wide, soft, offset one and
// a tight one close under the edge. It takes no position, which is why render draws it only once
// per strip. For a 128 px knob the passes are blur 9, offset 4 and blur 3, offset 1.
void drawKnobShadow (juce::Graphics& g, float size, bool tuning)
{
    const Point<float> c (size * 0.5f, size * 0.5f);
    const float r = size * (tuning ? 0.245f : 0.265f);
    Path body;
    body.addEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
    juce::DropShadow (juce::Colours::black.withAlpha (0.75f), juce::roundToInt (size * 0.07f), { 0, juce::roundToInt (size * 0.035f) }).drawForPath (g, body);
    juce::DropShadow (juce::Colours::black.withAlpha (0.5f), juce::roundToInt (size * 0.02f), { 0, juce::roundToInt (size * 0.01f) }).drawForPath (g, body);
}

// The travel is centred on 12 o'clock: a plain knob sweeps 270 degrees, from -135 at proportion 0
// to +135 at 1; a tuning knob sweeps 320 degrees, from -160 to +160.
void drawKnobFrame (juce::Graphics& g, float size, float proportion, bool tuning)
{
    const Point<float> c (size * 0.5f, size * 0.5f);
    const float travel = tuning ? 320.0f : 270.0f;
    const float angle = juce::degreesToRadians (-travel * 0.5f + travel * proportion);
    // These radii must match drawKnobShadow's so the shadow sits exactly under the skirt.
    const float skirt = size * (tuning ? 0.245f : 0.265f);
    const float cap = size * (tuning ? 0.15f : 0.13f);

    // Skirt: dark satin body, lit from above, with a bevelled edge.
    g.setGradientFill (ColourGradient (Colour (0xff3b3e44), c.x, c.y - skirt, Colour (0xff0c0d0f), c.x, c.y + skirt, false));
    fillCircle (g, c, skirt);

    // Grip ridges around the edge turn with the knob.
    const int ridges = tuning ? 60 : 28;
    // The ridges are offset by the knob's angle, so they turn with it. Their brightness follows
    // cos of each ridge's own angle: a ridge at 12 o'clock draws at alpha 0.8, one at 6 o'clock at
    // 0.25.
    for (int i = 0; i < ridges; ++i)
    {
        const float a = angle + 2 * pi * float (i) / float (ridges);
        const float light = 0.5f + 0.5f * std::cos (a); // brighter towards the top
        g.setColour (Colour (0xff6a6e76).withAlpha (0.25f + 0.55f * light));
        g.drawLine ({ polar (c, skirt * 0.86f, a), polar (c, skirt * 0.985f, a) }, juce::jmax (0.7f, size * (tuning ? 0.006f : 0.011f)));
    }

    // A rim highlight that fades from the skirt's top edge to the centre.
    g.setGradientFill (ColourGradient (juce::Colours::white.withAlpha (0.30f), c.x, c.y - skirt, juce::Colours::transparentWhite, c.x, c.y, false));
    g.drawEllipse (c.x - skirt, c.y - skirt, 2 * skirt, 2 * skirt, juce::jmax (0.8f, size * 0.008f));

    // Inner step between skirt and cap.
    const float step = skirt * 0.84f;
    g.setGradientFill (ColourGradient (Colour (0xff1a1b1e), c.x, c.y - step, Colour (0xff2e3136), c.x, c.y + step, false));
    fillCircle (g, c, step);

    // Pointer: a white line across the skirt, ending in a small dot near the rim.
    const float width = juce::jmax (1.2f, size * (tuning ? 0.016f : 0.02f));
    g.setColour (Colour (0xfff2f2ee));
    // The pointer runs from just outside the cap to the edge of the inner step. Its dot, at 0.93
    // of the skirt, sits on the ridged band beyond the step at 0.84.
    g.drawLine ({ polar (c, cap * 1.05f, angle), polar (c, step * 0.97f, angle) }, width);
    fillCircle (g, polar (c, skirt * 0.93f, angle), width * 0.75f);

    // Cap of brushed aluminium with an engraved line.
    drawBrushedCap (g, c, cap, Colour (0xffeeeff1), Colour (0xff7d8087));
    g.setColour (Colour (0xff2a2c30).withAlpha (0.8f));
    // The engraved line follows the same angle, so the cap visibly turns even though its ring
    // texture does not.
    g.drawLine ({ polar (c, cap * 0.25f, angle), polar (c, cap * 0.92f, angle) }, width * 0.7f);

    // The dimple sits at angle + pi, opposite the pointer.
    if (tuning)
    {
        // A shallow finger dimple off centre, turning with the knob.
        const auto d = polar (c, cap * 0.45f, angle + pi);
        g.setGradientFill (ColourGradient (Colour (0x55000000), d.x, d.y - cap * 0.2f, Colour (0x33ffffff), d.x, d.y + cap * 0.2f, false));
        fillCircle (g, d, cap * 0.2f);
    }
}

void drawFaderFrame (juce::Graphics& g, float w, float h, float proportion)
{
    const float cx = w * 0.5f;
    const float capH = h * 0.095f, capW = w * 0.78f;
    // top and bottom are the limits of the cap's centre, keeping the whole cap inside the frame
    // with a 2 px margin: for h = 318, capH is about 30.2, top about 17.1 and bottom about 300.9.
    const float top = capH * 0.5f + 2, bottom = h - capH * 0.5f - 2;

    // Slot.
    const Rectangle<float> slot (cx - w * 0.06f, top - 2, w * 0.12f, bottom - top + 4);
    g.setColour (Colour (0xff050506));
    g.fillRoundedRectangle (slot, slot.getWidth() * 0.5f);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawRoundedRectangle (slot.expanded (0.5f), slot.getWidth() * 0.5f, 1.0f);

    // Cap, with its shadow below it.
    const float y = bottom - (bottom - top) * proportion;
    // Proportion 0 puts the cap at bottom, matching frame 0 as the lowest position; proportion 1
    // puts it at top.
    const Rectangle<float> capArea (cx - capW * 0.5f, y - capH * 0.5f, capW, capH);
    Path capPath;
    capPath.addRoundedRectangle (capArea, 3.0f);
    // The shadow is drawn before the cap fill so the cap covers its own inner part.
    juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 6, { 0, 4 }).drawForPath (g, capPath);

    g.setGradientFill (ColourGradient (Colour (0xff4a4e55), cx, capArea.getY(), Colour (0xff16171a), cx, capArea.getBottom(), false));
    g.fillPath (capPath);
    // Two highlights, over the upper 42% and below 52%, leave a darker band across the middle
    // where the orange line sits at y.
    g.setGradientFill (ColourGradient (Colour (0xffe9eaec), cx, capArea.getY(), Colour (0xff8b8e94), cx, capArea.getCentreY(), false));
    g.fillRoundedRectangle (capArea.reduced (2.0f).withHeight (capArea.getHeight() * 0.42f), 2.0f);
    g.setGradientFill (ColourGradient (Colour (0xff6f737a), cx, capArea.getCentreY(), Colour (0xffc9cbce), cx, capArea.getBottom(), false));
    g.fillRoundedRectangle (capArea.reduced (2.0f).withTrimmedTop (capArea.getHeight() * 0.52f), 2.0f);

    // A 2 px line centred on the cap's centre, inset 3 px from each side.
    g.setColour (Colour (0xfffe5000));
    g.fillRect (capArea.getX() + 3, y - 1.0f, capW - 6, 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (capArea, 3.0f, 1.0f);
}

void drawBendWheelFrame (juce::Graphics& g, float w, float h, float proportion)
{
    const Rectangle<float> well (2, 2, w - 4, h - 4);
    g.setColour (Colour (0xff030304));
    g.fillRoundedRectangle (well, 5.0f);

    // The wheel: a cylinder seen from the front, lit from above, its ridges rolling with the position.
    const auto wheel = well.reduced (w * 0.14f, h * 0.02f);
    // The radius is more than half the wheel's height, so the visible face is less than a
    // half-cylinder: t stays within about plus or minus 0.81.
    const float radius = wheel.getHeight() * 0.62f; // the wheel's curvature
    const float cy = wheel.getCentreY();
    // Proportion 0 to 1 becomes a roll of -0.8 to +0.8 radians, with 0.5 as rest.
    const float roll = (proportion - 0.5f) * 1.6f;

    // Drawn in one-pixel rows. Each row's light is a term that grows towards the top (negative t)
    // times sqrt(1 - t squared), the cosine of the surface angle, so the ends darken. At the
    // centre lit is 0.55; at the top row the first term clamps to 1 and the result is about 0.59.
    for (float y = wheel.getY(); y < wheel.getBottom(); y += 1.0f)
    {
        const float t = (y + 0.5f - cy) / radius;               // -sin of the surface angle
        const float lit = juce::jlimit (0.0f, 1.0f, 0.55f - 0.75f * t) * std::sqrt (juce::jmax (0.0f, 1.0f - t * t));
        g.setColour (Colour (0xff101113).interpolatedWith (Colour (0xff5d6168), lit));
        g.fillRect (wheel.getX(), y, wheel.getWidth(), 1.0f);
    }

    // Ridges: evenly spaced on the cylinder, projected.
    for (int i = -30; i <= 30; ++i)
    {
        // Ridges are 0.09 rad apart and shifted by the roll. Those turned past 1.2 rad, or
        // projecting within 2 px of the wheel's ends, are skipped.
        const float a = float (i) * 0.09f - roll;
        if (std::abs (a) >= 1.2f)
            continue;
        const float y = cy + radius * std::sin (a);
        if (y < wheel.getY() + 2 || y > wheel.getBottom() - 2)
            continue;
        // facing shrinks towards the ends, so ridges there draw thinner (never below 0.6 px) and
        // fainter.
        const float facing = std::cos (a);
        g.setColour (juce::Colours::black.withAlpha (0.55f * facing));
        g.fillRect (wheel.getX() + 1, y, wheel.getWidth() - 2, juce::jmax (0.6f, 1.4f * facing));
        g.setColour (juce::Colours::white.withAlpha (0.10f * facing));
        g.fillRect (wheel.getX() + 1, y + 1.4f * facing, wheel.getWidth() - 2, 0.8f);
    }

    // The white marker line on the wheel.
    const float markerAngle = -roll;
    // The marker sits at -roll: on the centre line at proportion 0.5, and radius times sin 0.8
    // (about 0.72 radius) above it at proportion 1.
    if (std::abs (markerAngle) < 1.3f)
    {
        const float y = cy + radius * std::sin (markerAngle);
        g.setColour (Colour (0xfff2f2ee).withAlpha (0.4f + 0.6f * std::cos (markerAngle)));
        g.fillRect (wheel.getX() + 1, y - 2.0f, wheel.getWidth() - 2, 4.0f * std::cos (markerAngle) + 0.5f);
    }

    // Shade where the wheel disappears into the panel.
    g.setGradientFill (ColourGradient (juce::Colours::black, 0, wheel.getY(), juce::Colours::transparentBlack, 0, wheel.getY() + h * 0.2f, false));
    // The top 20% of the frame height fades from black; the same fade is mirrored at the bottom
    // below.
    g.fillRect (wheel.withHeight (h * 0.2f));
    g.setGradientFill (ColourGradient (juce::Colours::transparentBlack, 0, wheel.getBottom() - h * 0.2f, juce::Colours::black, 0, wheel.getBottom(), false));
    g.fillRect (wheel.withTrimmedTop (wheel.getHeight() - h * 0.2f));

    // A faint outline around the well.
    g.setColour (juce::Colours::white.withAlpha (0.15f));
    g.drawRoundedRectangle (well, 5.0f, 1.0f);
}

void drawPointedKnobFrame (juce::Graphics& g, float size, int position)
{
    const Point<float> c (size * 0.5f, size * 0.5f);
    // Six positions 50 degrees apart: position 0 points at -125 degrees and position 5 at +125.
    const float angle = juce::degreesToRadians (-125.0f + 50.0f * float (position));
    const float r = size * 0.22f;

    // A pointer knob: round body with a tapered pointer, one piece of black plastic.
    Path shape;
    // Body and pointer are built as one path so the shadow, fill and outline treat them as a
    // single piece.
    shape.addEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
    Path pointer;
    // The pointer is built pointing up around the origin. Rotating before translating turns it
    // about the knob's centre.
    pointer.startNewSubPath (-r * 0.62f, -r * 0.2f);
    pointer.lineTo (-r * 0.2f, -size * 0.34f);
    pointer.quadraticTo (0, -size * 0.365f, r * 0.2f, -size * 0.34f);
    pointer.lineTo (r * 0.62f, -r * 0.2f);
    pointer.closeSubPath();
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (c.x, c.y));
    shape.addPath (pointer);
    // With non-zero winding, the area where body and pointer overlap fills instead of cancelling
    // into a hole.
    shape.setUsingNonZeroWinding (true);

    juce::DropShadow (juce::Colours::black.withAlpha (0.7f), juce::roundToInt (size * 0.05f), { 0, juce::roundToInt (size * 0.03f) }).drawForPath (g, shape);
    g.setGradientFill (ColourGradient (Colour (0xff3c3f45), c.x, c.y - size * 0.4f, Colour (0xff0b0c0d), c.x, c.y + size * 0.3f, false));
    g.fillPath (shape);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.strokePath (shape, juce::PathStrokeType (1.0f));

    // Raised centre and the white line along the pointer.
    g.setGradientFill (ColourGradient (Colour (0xff4a4e55), c.x, c.y - r * 0.7f, Colour (0xff141517), c.x, c.y + r * 0.7f, false));
    // The raised centre has a radius of 0.7r. The white line stops at 0.325 of the size, short of
    // the pointer's tip at 0.365.
    fillCircle (g, c, r * 0.7f);
    g.setColour (Colour (0xfff2f2ee));
    g.drawLine ({ polar (c, r * 0.25f, angle), polar (c, size * 0.325f, angle) }, size * 0.02f);
}

void drawOverloadFrame (juce::Graphics& g, float w, float h, float level)
{
    const Point<float> c (w * 0.5f, h * 0.5f);
    const float lamp = w * 0.06f;

    // render passes level from proportionOf over 70 frames, so frame 0 has no halo. The halo's
    // radius is lamp times (2 + 4 times level): at w = 160 and full level, that is 9.6 times 6 =
    // 57.6 px.
    if (level > 0.0f)
    {
        const auto glow = palette::orange.withAlpha (0.55f * level);
        g.setGradientFill (ColourGradient (glow, c.x, c.y, palette::orange.withAlpha (0.0f), c.x + lamp * (2.0f + 4.0f * level), c.y, true));
        fillCircle (g, c, lamp * (2.0f + 4.0f * level));
    }

    // A black surround a quarter wider than the lamp.
    g.setColour (Colour (0xff050505));
    fillCircle (g, c, lamp * 1.25f);
    const auto off = Colour (0xff3a1606), on = Colour (0xffffb070);
    // The lamp's colour moves from the off colour to the on colour as level rises.
    const auto lampColour = off.interpolatedWith (on, level);
    g.setGradientFill (ColourGradient (lampColour.brighter (0.4f), c.x - lamp * 0.3f, c.y - lamp * 0.4f, lampColour.darker (0.6f), c.x, c.y + lamp, true));
    fillCircle (g, c, lamp);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    // A small highlight up and to the left on the lamp.
    fillCircle (g, { c.x - lamp * 0.35f, c.y - lamp * 0.4f }, lamp * 0.25f);
}

// render draws frame 0 as off and frame 1 as on.
void drawPushSwitch (juce::Graphics& g, Rectangle<float> area, bool on)
{
    const auto body = area.reduced (area.getWidth() * 0.08f);
    Path p;
    p.addRoundedRectangle (body, body.getWidth() * 0.16f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 3, { 0, 2 }).drawForPath (g, p);

    const auto face = on ? Colour (0xff2a2c30) : Colour (0xff3d4047);
    g.setGradientFill (ColourGradient (face.brighter (0.35f), body.getCentreX(), body.getY(), face.darker (0.5f), body.getCentreX(), body.getBottom(), false));
    g.fillPath (p);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (p, juce::PathStrokeType (1.0f));

    // The indicator strip at the top of the cap.
    auto led = body.reduced (body.getWidth() * 0.22f, 0).withHeight (body.getHeight() * 0.16f).withY (body.getY() + body.getHeight() * 0.2f);
    // When on, a translucent halo 2 px wider is drawn behind the indicator.
    if (on)
    {
        g.setColour (palette::orange.withAlpha (0.35f));
        g.fillRoundedRectangle (led.expanded (2.0f), 2.0f);
    }
    g.setColour (on ? Colour (0xffff8a3c) : Colour (0xff1b0b05));
    g.fillRoundedRectangle (led, 1.5f);
}

void drawRocker (juce::Graphics& g, Rectangle<float> area, Colour paddle, bool on, bool vertical)
{
    const auto bezel = area.reduced (2.0f);
    const float corner = juce::jmin (bezel.getWidth(), bezel.getHeight()) * 0.18f;
    Path p;
    p.addRoundedRectangle (bezel, corner);
    juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 4, { 0, 2 }).drawForPath (g, p);
    g.setGradientFill (ColourGradient (Colour (0xff26282c), bezel.getCentreX(), bezel.getY(), Colour (0xff08090a), bezel.getCentreX(), bezel.getBottom(), false));
    g.fillPath (p);

    // The paddle tilts towards the pressed end: that half is lower and in shade, the other catches the light.
    const auto inner = bezel.reduced (juce::jmin (bezel.getWidth(), bezel.getHeight()) * 0.12f);
    // When on, the right half (or the top half when vertical) is the pressed half; otherwise the
    // opposite half is.
    Rectangle<float> pressed, raised;
    if (vertical)
    {
        auto top = inner.withHeight (inner.getHeight() * 0.5f), bottom = inner.withTrimmedTop (inner.getHeight() * 0.5f);
        pressed = on ? top : bottom;
        raised = on ? bottom : top;
    }
    else
    {
        auto left = inner.withWidth (inner.getWidth() * 0.5f), right = inner.withTrimmedLeft (inner.getWidth() * 0.5f);
        pressed = on ? right : left;
        raised = on ? left : right;
    }

    const float c2 = corner * 0.6f;
    // lift 0 scales the paddle's brightness by 0.55 and lift 1 by 1.05. The gradient runs across
    // the half: left to right for vertical switches, top to bottom for horizontal ones.
    auto shade = [&] (Rectangle<float> r, float lift)
    {
        const auto base = paddle.withMultipliedBrightness (0.55f + 0.5f * lift);
        if (vertical)
            g.setGradientFill (ColourGradient (base.brighter (0.25f * lift), r.getX(), r.getY(), base.darker (0.35f), r.getRight(), r.getY(), false));
        else
            g.setGradientFill (ColourGradient (base.brighter (0.25f * lift), r.getX(), r.getY(), base.darker (0.35f), r.getX(), r.getBottom(), false));
        g.fillRoundedRectangle (r, c2);
    };
    // Each half is filled into its own rectangle, so the order only decides which rounded corners
    // overlap in the middle.
    shade (pressed, 0.0f);
    shade (raised, 1.0f);

    // Edge of the raised half throws a line of shadow onto the pressed half.
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    if (vertical)
        g.fillRect (inner.getX(), inner.getCentreY() - 1.0f, inner.getWidth(), 2.0f);
    else
        g.fillRect (inner.getCentreX() - 1.0f, inner.getY(), 2.0f, inner.getHeight());

    // Ribs on the raised half.
    g.setColour (juce::Colours::black.withAlpha (0.18f));
    // Three ribs at the quarter points of the raised half, inset 3 px from its edges.
    for (int i = 1; i < 4; ++i)
    {
        if (vertical)
            g.fillRect (raised.getX() + 3, raised.getY() + raised.getHeight() * float (i) / 4.0f, raised.getWidth() - 6, 1.0f);
        else
            g.fillRect (raised.getX() + raised.getWidth() * float (i) / 4.0f, raised.getY() + 3, 1.0f, raised.getHeight() - 6);
    }
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.drawRoundedRectangle (raised.reduced (0.5f), c2, 1.0f);
}

void drawKey (juce::Graphics& g, Rectangle<float> area, bool black, bool down)
{
    if (black)
    {
        // A black key is narrowed 1 px on each side, loses 2 px at the bottom and returns early,
        // skipping the white-key drawing.
        const auto key = area.reduced (1.0f, 0).withTrimmedBottom (2.0f);
        g.setGradientFill (ColourGradient (Colour (0xff2b2d31), key.getX(), 0, Colour (0xff050506), key.getRight(), 0, false));
        g.fillRoundedRectangle (key, 3.0f);
        // The top face, shorter when the key is down.
        const auto face = key.reduced (key.getWidth() * 0.14f, 0).withTrimmedBottom (key.getHeight() * (down ? 0.05f : 0.1f));
        g.setGradientFill (ColourGradient (Colour (0xff1c1d20), 0, face.getY(), down ? Colour (0xff2a2c30) : Colour (0xff3e4147), 0, face.getBottom(), false));
        g.fillRoundedRectangle (face, 2.0f);
        g.setColour (juce::Colours::white.withAlpha (down ? 0.06f : 0.14f));
        // A 2 px highlight along the face's left edge, starting 6 px below the top, dimmer when
        // down.
        g.fillRect (face.withWidth (2.0f).withTrimmedTop (6.0f).translated (2.0f, 0));
        return;
    }

    // White keys lose 1 px at the bottom. Their front lip is 5% of the height when up and 3% when
    // down: on a 410 px key, about 20.5 px against 12.3 px.
    const auto key = area.withTrimmedBottom (1.0f);
    const auto ivory = down ? Colour (0xffd8d4c8) : Colour (0xfff4f1e8);
    g.setGradientFill (ColourGradient (ivory.darker (0.12f), 0, key.getY(), ivory, 0, key.getY() + key.getHeight() * 0.3f, false));
    g.fillRoundedRectangle (key, 3.0f);
    // Front lip: the key's edge facing the player.
    const float lip = key.getHeight() * (down ? 0.03f : 0.05f);
    g.setGradientFill (ColourGradient (ivory.darker (0.08f), 0, key.getBottom() - lip, ivory.darker (0.4f), 0, key.getBottom(), false));
    g.fillRect (key.withTop (key.getBottom() - lip));
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.drawLine (key.getX(), key.getBottom() - lip, key.getRight(), key.getBottom() - lip, 1.0f);
    if (down)
    {
        // When down, a shadow fades over the top 40 px of the key.
        g.setGradientFill (ColourGradient (juce::Colours::black.withAlpha (0.22f), 0, key.getY(), juce::Colours::transparentBlack, 0, key.getY() + 40, false));
        g.fillRect (key.withHeight (40));
    }
}

void drawFocusCorner (juce::Graphics& g, Rectangle<float> area, int corner)
{
    // An L-shaped bracket in the corner named 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right.
    const float t = area.getWidth() * 0.2f;
    const bool right = corner == 2 || corner == 4, bottom = corner == 3 || corner == 4;
    Path p;
    // x0, y0 is the chosen corner and dx, dy point inward, so one path covers all four corners.
    // For corner 4 on 38 px (t = 7.6), the path runs from (34.2, 0) to (34.2, 34.2) to (0, 34.2).
    const float x0 = right ? area.getRight() : area.getX(), y0 = bottom ? area.getBottom() : area.getY();
    const float dx = right ? -1.0f : 1.0f, dy = bottom ? -1.0f : 1.0f;
    p.startNewSubPath (x0 + dx * t * 0.5f, y0 + dy * area.getHeight());
    p.lineTo (x0 + dx * t * 0.5f, y0 + dy * t * 0.5f);
    p.lineTo (x0 + dx * area.getWidth(), y0 + dy * t * 0.5f);
    // A wide translucent stroke under a narrower solid one gives a soft edge. Butt caps stop both
    // arms at the area's edges.
    g.setColour (palette::orange.withAlpha (0.35f));
    g.strokePath (p, juce::PathStrokeType (t * 1.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setColour (palette::orange);
    g.strokePath (p, juce::PathStrokeType (t, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void drawGlow (juce::Graphics& g, Rectangle<float> area, int level)
{
    // A ring of light around the knob's body: the ring's strength and reach grow with the level.
    const float l = float (level + 1) / 100.0f;
    const auto c = area.getCentre();
    const float w = area.getWidth();
    // The inner radius is fixed at 0.36 of the width, while the outer grows from about 0.40 to
    // 0.50: for 96 px at level 99, inner is 34.56 and outer is 48.
    const float inner = w * 0.36f, outer = w * (0.40f + 0.10f * l);
    ColourGradient grad (palette::kr2Blue.withAlpha (0.0f), c.x, c.y, palette::kr2Blue.withAlpha (0.0f), c.x + outer, c.y, true);
    // Stops are fractions of outer because the gradient's radius is outer. The gradient is
    // transparent from the centre to inner, peaks 30% of the way from inner to outer at alpha 0.25
    // + 0.75l, and fades to nothing at outer.
    grad.addColour (inner / outer, palette::kr2Blue.withAlpha (0.0f));
    grad.addColour ((inner + 0.3f * (outer - inner)) / outer, palette::kr2Blue.withAlpha (juce::jmin (1.0f, 0.25f + 0.75f * l)));
    g.setGradientFill (grad);
    fillCircle (g, c, outer);
}
}
