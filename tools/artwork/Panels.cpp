// The three skins: the front panel (main section) and the whole editor background with the extended
// strip, drawn at the editor's native 2670-wide layout. Positions below are in the editor root's
// native coordinates with the extended strip shown (the front panel starts at y 361); the control
// rectangles are the panels' own, so that every label sits beside its control.

#include "Artwork.h"

namespace krv::artwork
{
namespace
{
    using juce::Colour;
    using juce::ColourGradient;
    using juce::Path;
    using juce::Rectangle;

    // Paints the instrument's skins with JUCE: skinFor picks a Skin of colours by index, and a
    // Painter draws with it, both the surfaces (faces, cheeks, plates, wells, titles, labels) and
    // the printed parts around each control. drawFrontPanel and drawExtendedStrip lay out the two
    // regions in the editor's native coordinates. Each control helper also records a Placement
    // when the Painter holds a placements list. getControlPlacements runs both layouts into a
    // throw-away image only to collect that list. renderPreview composites keys, a background
    // image and those placements, and drawSkin paints either the front panel alone, moved to y 0,
    // or both regions clipped to their own bands.
    constexpr float frontPanelTop = 361.0f;
    // The strip spans y 0 to 467 while the front panel starts at 361, so the two overlap by 106
    // units; drawSkin clips the front panel to begin here.
    constexpr float stripBottom = 467.0f;

    // Filled by aggregate initialisation in skinFor, so a new field must be added at the same
    // position in all three lists there.
    struct Skin
    {
        Colour faceTop, faceBottom;  // the panel's metal face
        Colour plate, plateLine;     // recessed section plates
        Colour text, textDim;        // lettering
        Colour accent;               // section titles and rules
        Colour well;                 // display windows and wells
        Colour cheek;                // end cheeks
        // Used as makeGrain's strength; a grain pixel's alpha is |v|·strength·2, so e.g. v 0.4 at
        // 0.05 gives 0.04.
        float texture;               // strength of the face's grain
    };

    // Indices 0 and 1 have their own lists; every other index, negative ones included, gets the
    // default list, so no index fails here.
    Skin skinFor (int index)
    {
        switch (index)
        {
            case 0: return { Colour (0xffdedad0), Colour (0xffc7c2b6), Colour (0xffe9e5dc), Colour (0xff9a958a),
                             Colour (0xff232427), Colour (0xff6b6860), palette::orange, Colour (0xff141516), palette::lightWood, 0.05f };
            case 1: return { Colour (0xff3a3d42), Colour (0xff26282c), Colour (0xff2e3135), Colour (0xff505459),
                             Colour (0xffdcdfe2), Colour (0xff8f959b), palette::orange, Colour (0xff0b0c0d), Colour (0xff7a5228), 0.07f };
            default: return { Colour (0xff161718), Colour (0xff0c0c0d), Colour (0xff121314), Colour (0xff2c2f33),
                              Colour (0xffc3ccd2), Colour (0xff6f787f), palette::kr2Blue, Colour (0xff000000), Colour (0xff2a1f16), 0.09f };
        }
    }

    // The tile is created cleared, and the fixed seed 42 makes every call produce the same
    // pattern, so repeated faces and re-renders match.
    juce::Image makeGrain (float strength)
    {
        // Fine brushed grain, horizontal: a tile that repeats across the face.
        juce::Image tile (juce::Image::ARGB, 256, 256, true);
        juce::Random random (42);
        juce::Image::BitmapData data (tile, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < 256; ++y)
        {
            // Each row starts from its own random offset.
            float row = random.nextFloat() - 0.5f;
            for (int x = 0; x < 256; ++x)
            {
                // One-pole smoothing along x (0.9 of the old value plus a small step) makes the
                // value drift slowly, so the grain forms horizontal streaks rather than speckle.
                row = row * 0.9f + (random.nextFloat() - 0.5f) * 0.35f;
                // Per-pixel noise on top of the streak; the sign picks white or black and the
                // magnitude sets the alpha, clamped at 1.
                const float v = row + (random.nextFloat() - 0.5f) * 0.3f;
                const auto c = v > 0 ? juce::Colours::white : juce::Colours::black;
                data.setPixelColour (x, y, c.withAlpha (juce::jmin (1.0f, std::abs (v) * strength * 2.0f)));
            }
        }
        return tile;
    }

    // Helpers bound to one Graphics and one Skin. placements is null when only painting (drawSkin)
    // and set when collecting the layout (getControlPlacements). g is a reference, so a Painter
    // must not outlive its Graphics.
    struct Painter
    {
        juce::Graphics& g;
        Skin skin;
        std::vector<Placement>* placements = nullptr;

        // Records an image, its bounds, frame count, whether it holds two side-by-side states, and
        // an optional shadow image; nothing is drawn, and with no list the call does nothing.
        void place (const juce::String& image, Rectangle<float> r, int frames = 1, bool pair = false, const juce::String& shadow = {})
        {
            if (placements != nullptr)
                placements->push_back ({ image, shadow, r, frames, pair });
        }

        // Two passes over one rectangle: the vertical face gradient, then the grain tile anchored
        // at 0,0, so the grain lines up between separate face calls.
        void face (Rectangle<float> area)
        {
            g.setGradientFill (ColourGradient (skin.faceTop, 0, area.getY(), skin.faceBottom, 0, area.getBottom(), false));
            g.fillRect (area);
            g.setTiledImageFill (makeGrain (skin.texture), 0, 0, 1.0f);
            g.fillRect (area);
        }

        void plate (Rectangle<float> area, float corner = 10.0f)
        {
            Path p;
            p.addRoundedRectangle (area, corner);
            // The gradient runs from a slightly darker plate colour at the top to the plate colour
            // 40 units down; below that the gradient's end colour fills the rest.
            g.setGradientFill (ColourGradient (skin.plate.darker (0.08f), 0, area.getY(), skin.plate, 0, area.getY() + 40, false));
            g.fillPath (p);
            // Recessed edge: shade along the top, light along the bottom.
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.strokePath (p, juce::PathStrokeType (2.0f));
            g.setColour (juce::Colours::white.withAlpha (0.10f));
            // The highlight sits 1.5 below the plate and stops short of each end by the corner
            // radius, so it does not run past the rounded corners.
            g.drawLine (area.getX() + corner, area.getBottom() + 1.5f, area.getRight() - corner, area.getBottom() + 1.5f, 1.5f);
            g.setColour (skin.plateLine.withAlpha (0.6f));
            // Inner rule 3 units in, its radius cut by 2 to follow the outer corner.
            g.drawRoundedRectangle (area.reduced (3.0f), corner - 2.0f, 1.0f);
        }

        // Three layers: a dark halo 3 units wider with its radius grown by 2 to stay concentric,
        // the well's gradient brightening downward, and a faint light outline 1.5 units out.
        void well (Rectangle<float> area, float corner = 6.0f)
        {
            g.setColour (juce::Colours::black.withAlpha (0.3f));
            g.fillRoundedRectangle (area.expanded (3.0f), corner + 2.0f);
            g.setGradientFill (ColourGradient (skin.well, 0, area.getY(), skin.well.brighter (0.15f), 0, area.getBottom(), false));
            g.fillRoundedRectangle (area, corner);
            g.setColour (juce::Colours::white.withAlpha (0.12f));
            g.drawRoundedRectangle (area.expanded (1.5f), corner + 1.0f, 1.0f);
        }

        void title (const juce::String& text, Rectangle<float> area, juce::Justification just = juce::Justification::centredLeft)
        {
            // Font height is 90% of the area's height, e.g. 25.2 for a 28-high area.
            auto font = labelFont (area.getHeight() * 0.9f);
            font.setExtraKerningFactor (0.12f);
            g.setFont (font);
            g.setColour (skin.accent);
            g.drawText (text, area, just);
            // A rule from the title to the end of the area.
            const float textWidth = font.getStringWidthFloat (text);
            // The rule is drawn only for left-justified titles with more than 30 units to spare;
            // it runs to the area's right edge, its width being area width − text width − 14.
            if (just == juce::Justification::centredLeft && area.getWidth() > textWidth + 30)
            {
                g.setColour (skin.accent.withAlpha (0.5f));
                g.fillRect (area.getX() + textWidth + 14, area.getCentreY() - 1.0f, area.getWidth() - textWidth - 14, 2.0f);
            }
        }

        void label (const juce::String& text, Rectangle<float> area, float height, bool dim = false)
        {
            auto font = labelFont (height);
            font.setExtraKerningFactor (0.08f);
            g.setFont (font);
            g.setColour (dim ? skin.textDim : skin.text);
            // Centred, at most two lines, squeezed horizontally down to 80% before shrinking; the
            // area is rounded because drawFittedText takes an int rectangle.
            g.drawFittedText (text, area.toNearestInt(), juce::Justification::centred, 2, 0.8f);
        }

        /** A knob's printed scale (dots at the tick angles) and its name below the body. */
        void knob (float x, float y, float size, const juce::String& name, bool tuning = false)
        {
            // Tuning knobs use a 400-frame strip and plain knobs a 127-frame strip, each with its
            // own shadow; the bounds are always square.
            place (tuning ? "KR2_TuningKnob.png" : "KR2_Knob.png", { x, y, size, size }, tuning ? 400 : 127, false,
                   tuning ? "KR2_TuningKnobShadow.png" : "KR2_KnobShadow.png");
            const float cx = x + size * 0.5f, cy = y + size * 0.5f;
            // Plain knobs get 11 dots from 120° in 30° steps, ending at 420° for a 300° scale;
            // tuning knobs get 17 dots from 110° in 20° steps, a 320° span. With y growing
            // downward, angles run clockwise from +x, so 120° is lower left.
            const int ticks = tuning ? 17 : 11;
            const float first = tuning ? 110.0f : 120.0f, step = tuning ? 20.0f : 30.0f;
            const float radius = size * (tuning ? 0.345f : 0.36f);
            for (int i = 0; i < ticks; ++i)
            {
                const float a = juce::degreesToRadians (first + step * float (i));
                // Both ends and the middle dot (index 5 of 11 or 8 of 17) are larger and in the
                // full text colour.
                const bool major = i == 0 || i == ticks - 1 || i == ticks / 2;
                const float d = size * (major ? 0.024f : 0.016f);
                g.setColour (major ? skin.text : skin.textDim);
                g.fillEllipse (cx + std::cos (a) * radius - d * 0.5f, cy + std::sin (a) * radius - d * 0.5f, d, d);
            }
            // A faint dial ring under the body.
            g.setColour (juce::Colours::black.withAlpha (0.12f));
            // The ring sits just inside the dots: 0.31 of size against 0.36 for plain knobs.
            const float ring = size * (tuning ? 0.29f : 0.31f);
            g.drawEllipse (cx - ring, cy - ring, 2 * ring, 2 * ring, 1.5f);

            if (name.isNotEmpty())
            {
                // Label height is at least 17; only knobs wider than about 148 get more, e.g. 255
                // gives 29.3. The box is 0.9·size wide, centred on the knob, and starts 0.29·size
                // below its centre.
                const float h = juce::jmax (17.0f, size * 0.115f);
                label (name, { cx - size * 0.45f, cy + size * 0.29f, size * 0.9f, h * 1.2f }, h);
            }
        }

        /** Labels at the six positions of a pointed knob. */
        void pointedKnob (float x, float y, const juce::StringArray& names, const juce::String& title)
        {
            // Always 195 units, whatever the caller's layout, with a six-frame image.
            const float size = 195.0f, cx = x + size * 0.5f, cy = y + size * 0.5f;
            place ("KR2_PointedKnob.png", { x, y, size, size }, 6);
            for (int i = 0; i < 6; ++i)
            {
                // Unlike knob, angles here run clockwise from straight up (x uses sin, y uses
                // −cos): −125° to 125° in 50° steps puts i = 0 at lower left and i = 5 at lower
                // right, leaving the gap at the bottom.
                const float a = juce::degreesToRadians (-125.0f + 50.0f * float (i));
                const float r = size * 0.45f;
                const float lx = cx + r * std::sin (a), ly = cy - r * std::cos (a);
                g.setColour (skin.textDim);
                // A short tick from 0.40 to 0.425 of size along each label's direction; the 52×22
                // label box is centred further out at 0.45.
                g.drawLine (cx + size * 0.40f * std::sin (a), cy - size * 0.40f * std::cos (a), cx + size * 0.425f * std::sin (a), cy - size * 0.425f * std::cos (a), 2.0f);
                // StringArray gives an empty string for a missing index, so fewer than six names
                // leaves those positions blank.
                label (names[i], { lx - 26, ly - 11, 52, 22 }, 18.0f);
            }
            // Every call in this file passes an empty title.
            if (title.isNotEmpty())
                label (title, { cx - 80, cy + size * 0.36f, 160, 22 }, 18.0f, true);
        }

        /** A rocker's name above it and what each end means. */
        void rocker (Rectangle<float> r, const juce::String& name, const juce::String& offText, const juce::String& onText, bool vertical = false,
                     const char* colour = "White")
        {
            // The file name is assembled, e.g. "Blue" horizontal gives KR2_RockerSwitchBlue.png
            // and "Red" vertical KR2_RockerSwitchRedVertical.png; horizontal bounds are inset by 8
            // on every side, vertical ones are used as given.
            place (juce::String ("KR2_RockerSwitch") + colour + (vertical ? "Vertical" : "") + ".png", vertical ? r : r.reduced (8.0f), 2, true);
            if (vertical)
            {
                // Vertical: name above, on-text beside the top end, off-text beside the bottom
                // end, both 2 units right of the switch.
                label (name, { r.getX() - 40, r.getY() - 26, r.getWidth() + 80, 22 }, 18.0f);
                label (onText, { r.getRight() + 2, r.getY() + 6, 60, 20 }, 15.0f, true);
                label (offText, { r.getRight() + 2, r.getBottom() - 26, 60, 20 }, 15.0f, true);
                return;
            }
            // Horizontal: name above, off-text under the left half, on-text under the right half.
            label (name, { r.getX() - 20, r.getY() - 24, r.getWidth() + 40, 22 }, 18.0f);
            label (offText, { r.getX() + 4, r.getBottom() + 1, r.getWidth() * 0.5f - 4, 18 }, 14.0f, true);
            label (onText, { r.getCentreX(), r.getBottom() + 1, r.getWidth() * 0.5f - 4, 18 }, 14.0f, true);
        }

        // A two-state push switch whose name is centred in a 100-wide box, either 2 below it or 22
        // above it.
        void button (Rectangle<float> r, const juce::String& name, bool below = true)
        {
            place ("KR2_PushSwitch.png", r, 2, true);
            if (below)
                label (name, { r.getCentreX() - 50, r.getBottom() + 2, 100, 20 }, 16.0f);
            else
                label (name, { r.getCentreX() - 50, r.getY() - 22, 100, 20 }, 16.0f);
        }

        void cheek (Rectangle<float> area)
        {
            // End cheek of wood: grain lines that wander slowly down the board.
            g.setGradientFill (ColourGradient (skin.cheek.brighter (0.15f), area.getX(), 0, skin.cheek.darker (0.3f), area.getRight(), 0, false));
            g.fillRect (area);
            // Seeding from the cheek's x makes each cheek's grain different yet repeatable: seed 7
            // for the left cheek at 0 and 2627 for the right at 2620.
            juce::Random random (7 + int (area.getX()));
            for (int i = 0; i < 14; ++i)
            {
                Path grain;
                float x = area.getX() + random.nextFloat() * area.getWidth();
                grain.startNewSubPath (x, area.getY());
                // Each stroke steps down in 40-unit segments, drifting at most 2 units sideways
                // per step and clamped inside the cheek.
                for (float y = area.getY(); y < area.getBottom(); y += 40)
                {
                    x = juce::jlimit (area.getX(), area.getRight(), x + (random.nextFloat() - 0.5f) * 4.0f);
                    grain.lineTo (x, y);
                }
                g.setColour (skin.cheek.darker (0.6f).withAlpha (0.15f + 0.25f * random.nextFloat()));
                g.strokePath (grain, juce::PathStrokeType (0.8f + random.nextFloat() * 1.6f));
            }
            // Dark lines on both edges, moved half a unit inward so the 1-unit line stays inside
            // the area.
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.drawLine (area.getRight() - 0.5f, area.getY(), area.getRight() - 0.5f, area.getBottom(), 1.0f);
            g.drawLine (area.getX() + 0.5f, area.getY(), area.getX() + 0.5f, area.getBottom(), 1.0f);
        }

        /** The header: the instrument's name on the left, the view button's plate on the right. */
        void header (float top)
        {
            // The name's measured width places the accent "2" 14 units after it and the subtitle
            // 70 units after it, so both follow the name at any font metrics.
            auto big = labelFont (64.0f);
            big.setExtraKerningFactor (0.18f);
            g.setFont (big);
            g.setColour (skin.text);
            g.drawText ("KORVALINDE", Rectangle<float> (100, top + 22, 520, 70), juce::Justification::centredLeft);
            const float w = big.getStringWidthFloat ("KORVALINDE");
            g.setColour (skin.accent);
            g.drawText ("2", Rectangle<float> (100 + w + 14, top + 22, 60, 70), juce::Justification::centredLeft);

            g.setFont (textFont (20.0f));
            g.setColour (skin.textDim);
            g.drawText ("POLYPHONIC SYNTHESIZER", Rectangle<float> (100 + w + 70, top + 44, 400, 30), juce::Justification::centredLeft);

            // The view button: the editor shows only a hover tint over this plate.
            const Rectangle<float> view (2364, top + 45, 222, 54);
            // The plate spans x 2364 to 2586, ending inside the right cheek, which starts at 2620.
            g.setGradientFill (ColourGradient (skin.plate.brighter (0.1f), 0, view.getY(), skin.plate.darker (0.15f), 0, view.getBottom(), false));
            g.fillRoundedRectangle (view, 6.0f);
            g.setColour (skin.accent);
            g.drawRoundedRectangle (view.reduced (1.0f), 6.0f, 2.0f);
            g.setFont (labelFont (26.0f));
            g.drawText ("FX  |  XMOD", view, juce::Justification::centred);
        }
    };

    // Paints from y 361 down 1448 units to 1809, the full editor height used by renderPreview and
    // drawSkin. Later fills cover earlier ones, so the key bed, painted last, overrides anything
    // drawn before it in its band.
    void drawFrontPanel (Painter& p)
    {
        auto& g = p.g;
        p.face ({ 0, frontPanelTop, 2670, 1448 });
        p.cheek ({ 0, frontPanelTop, 50, 1448 });
        p.cheek ({ 2620, frontPanelTop, 50, 1448 });
        p.header (frontPanelTop);

        // Upper panel: controllers, oscillators, mixer, filter and amplifier.
        p.plate ({ 80, 462, 2510, 712 });
        // Dividers between the four upper sections, each 8 units inside the plate's top and
        // bottom.
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        for (float x : { 481.0f, 1100.0f, 1686.0f })
            g.fillRect (x, 470.0f, 2.0f, 696.0f);
        p.title ("CONTROLLERS", { 100, 470, 370, 28 });
        p.title ("OSCILLATOR BANK", { 500, 470, 585, 28 });
        p.title ("MIXER", { 1120, 470, 550, 28 });
        p.title ("FILTER", { 1706, 470, 870, 28 });
        p.title ("LOUDNESS CONTOUR", { 1800, 895, 776, 26 });

        // Controllers.
        p.knob (98, 503, 189, "GLIDE");
        p.knob (283, 503, 189, "TUNE");
        p.knob (98, 718, 189, "MOD AMOUNT");
        p.knob (283, 718, 189, "MOD MIX");
        p.knob (98, 934, 189, "LFO RATE");
        // A rocker with no printed text; its end labels and name are placed by hand below instead.
        p.rocker ({ 125, 1076, 135, 64 }, "", "", "");
        p.label ("TRI", { 84, 1096, 40, 24 }, 15.0f, true);
        p.label ("SQR", { 262, 1096, 44, 24 }, 15.0f, true);
        p.label ("LFO WAVE", { 125, 1142, 135, 20 }, 16.0f);
        p.label ("LEGATO", { 306, 507, 80, 34 }, 16.0f);
        // place alone records a control's position but paints nothing.
        p.place ("KR2_PushSwitch.png", { 264, 513, 39, 23 }, 2, true);
        p.place ("KR2_Sync_On.png", { 97, 909, 70, 70 });
        for (auto r : { Rectangle<float> (319, 971, 40, 40), Rectangle<float> (319, 1055, 40, 40), Rectangle<float> (398, 971, 40, 40), Rectangle<float> (398, 1055, 40, 40) })
            p.place ("KR2_PushSwitch.png", r, 2, true);
        p.place ("KR2_OverloadLight.png", { 1448, 544, 400, 349 }, 70);
        p.label ("OSC 3", { 300, 948, 78, 22 }, 15.0f, true);
        p.label ("F. EG", { 300, 1032, 78, 22 }, 15.0f, true);
        p.label ("NOISE", { 379, 948, 78, 22 }, 15.0f, true);
        p.label ("LFO", { 379, 1032, 78, 22 }, 15.0f, true);
        p.label ("MOD SOURCES", { 300, 1100, 160, 24 }, 17.0f);

        // Oscillators: range, frequency, waveform in three rows; the modulation switch between rows 1 and 2.
        const juce::StringArray ranges { "LO", "32'", "16'", "8'", "4'", "2'" };
        const juce::StringArray waves12 { "TRI", "T-SAW", "SAW", "SQR", "WIDE", "NARR" };
        const juce::StringArray waves3 { "TRI", "SAW-", "SAW+", "SQR", "WIDE", "NARR" };
        // Rows at y 500, 712 and 927; each row has a range knob at x 525 and a waveform knob at
        // 907, and the third row uses its own wave names.
        for (int row = 0; row < 3; ++row)
        {
            const float y = row == 0 ? 500.0f : (row == 1 ? 712.0f : 927.0f);
            p.pointedKnob (525, y, ranges, {});
            p.pointedKnob (907, y, row == 2 ? waves3 : waves12, {});
        }
        p.knob (720, 503, 189, "OSC 1 PWM");
        // The two frequency knobs are 255 wide and use the tuning scale and frames.
        p.knob (687, 685, 255, "OSC 2 FREQ", true);
        p.knob (687, 901, 255, "OSC 3 FREQ", true);
        p.rocker ({ 500, 841, 64, 135 }, "", "", "", true, "Red");
        p.place ("KR2_RockerSwitchRed.png", { 413, 708, 135, 64 }, 2, true);
        p.label ("KEYB", { 446, 846, 54, 20 }, 14.0f, true);
        p.label ("CTRL", { 446, 950, 54, 20 }, 14.0f, true);
        p.label ("OSC MOD", { 413, 688, 135, 20 }, 16.0f);
        p.label ("RANGE", { 560, 1140, 125, 24 }, 18.0f, true);
        p.label ("WAVEFORM", { 942, 1140, 125, 24 }, 18.0f, true);

        // Mixer.
        p.knob (1111, 503, 189, "OSC 1");
        p.knob (1111, 715, 189, "OSC 2");
        p.knob (1111, 934, 189, "OSC 3");
        p.knob (1428, 612, 189, "EXTERNAL");
        p.knob (1428, 825, 189, "NOISE");
        p.rocker ({ 1297, 566, 135, 64 }, "OSC 1", "OFF", "ON", false, "Blue");
        p.rocker ({ 1297, 674, 135, 64 }, "EXT", "OFF", "ON", false, "Blue");
        p.rocker ({ 1297, 780, 135, 64 }, "OSC 2", "OFF", "ON", false, "Blue");
        p.rocker ({ 1297, 888, 135, 64 }, "NOISE", "OFF", "ON", false, "Blue");
        p.rocker ({ 1297, 997, 135, 64 }, "OSC 3", "OFF", "ON", false, "Blue");
        p.rocker ({ 1622, 847, 64, 135 }, "", "", "", true, "Blue");
        p.label ("PINK", { 1560, 990, 60, 20 }, 14.0f, true);
        p.label ("WHITE", { 1616, 990, 76, 20 }, 14.0f, true);
        p.label ("OVERLOAD", { 1598, 760, 100, 18 }, 14.0f, true);

        // Filter and loudness contour.
        p.knob (1814, 503, 189, "CUTOFF");
        p.knob (2000, 503, 189, "EMPHASIS");
        p.knob (2188, 503, 189, "CONTOUR");
        p.knob (1814, 718, 189, "ATTACK");
        p.knob (2000, 718, 189, "DECAY");
        p.knob (2188, 718, 189, "SUSTAIN");
        p.knob (2378, 718, 189, "RELEASE");
        p.knob (1814, 934, 189, "ATTACK");
        p.knob (2000, 934, 189, "DECAY");
        p.knob (2188, 934, 189, "SUSTAIN");
        p.knob (2378, 934, 189, "RELEASE");
        p.rocker ({ 2404, 500, 135, 64 }, "", "I", "II");
        p.label ("TYPE", { 2348, 521, 56, 22 }, 16.0f);
        p.rocker ({ 2404, 599, 135, 64 }, "", "ADS", "ADSR");
        p.label ("ENV", { 2348, 620, 56, 22 }, 16.0f);
        p.rocker ({ 1691, 566, 135, 64 }, "MODULATION", "OFF", "ON", false, "Red");
        p.rocker ({ 1691, 673, 135, 64 }, "KEYBOARD 1", "OFF", "ON", false, "Red");
        p.rocker ({ 1691, 778, 135, 64 }, "KEYBOARD 2", "OFF", "ON", false, "Red");

        // Patch strip, tempo display, macros, MIDI learn.
        p.plate ({ 846, 1196, 1016, 200 }, 8.0f);
        p.well ({ 953, 1210, 805, 71 }, 5.0f);
        p.well ({ 866, 1220, 51, 51 }, 4.0f);
        p.label ("TEMPO", { 851, 1271, 81, 16 }, 13.0f, true);
        p.title ("MACROS", { 866, 1288, 90, 22 });
        for (int i = 0; i < 4; ++i)
        {
            // The macro spacing is uneven (213, 211, 212), so the positions are listed rather than
            // stepped.
            const float kx = i == 0 ? 932.0f : (i == 1 ? 1145.0f : (i == 2 ? 1356.0f : 1568.0f));
            p.knob (kx, 1269, 140, {});
            // Each macro's number sits 120 units right of its knob, above a value well.
            p.label (juce::String (i + 1), { kx + 120, 1277, 30, 22 }, 20.0f);
            p.well ({ kx + 120, 1344, 69, 41 }, 4.0f);
        }
        p.label ("LEARN", { 1826, 1232, 80, 24 }, 16.0f);
        p.place ("KR2_PushSwitch.png", { 1785, 1233, 39, 23 }, 2, true);
        p.label ("CLEAR", { 1826, 1307, 80, 24 }, 16.0f, true);

        // Performance panel: undo/redo, hold, decay, bend range, wheels, vintage.
        p.plate ({ 58, 1397, 290, 408 }, 8.0f);
        p.button ({ 204, 1417, 39, 23 }, "UNDO");
        p.button ({ 288, 1417, 39, 23 }, "REDO");
        p.button ({ 204, 1485, 40, 40 }, "HOLD");
        p.button ({ 288, 1485, 40, 40 }, "DECAY");
        p.well ({ 108, 1569, 51, 51 }, 4.0f);
        p.label ("BEND", { 98, 1623, 71, 18 }, 14.0f, true);
        p.well ({ 194, 1552, 57, 237 }, 4.0f);
        p.well ({ 281, 1552, 57, 237 }, 4.0f);
        p.place ("KR2_BendWheel.png", { 194, 1552, 57, 237 }, 127);
        p.place ("KR2_BendWheel.png", { 281, 1552, 57, 237 }, 127);
        p.place ("Lock-open-39x39.png", { 57, 1575, 39, 39 });
        p.label ("PITCH", { 182, 1789, 80, 18 }, 14.0f, true);
        p.label ("MOD", { 270, 1789, 80, 18 }, 14.0f, true);
        p.knob (64, 1667, 140, {});
        p.label ("VINTAGE", { 84, 1652, 100, 18 }, 15.0f);

        // Settings and output panels.
        p.plate ({ 2287, 1397, 320, 408 }, 8.0f);
        p.well ({ 2338, 1427, 51, 51 }, 4.0f);
        p.place ("Pan Spread/Center_On.png", { 2292, 1530, 52, 49 });
        p.place ("Pan Spread/Random_Off.png", { 2384, 1530, 52, 49 });
        p.label ("VOICES", { 2318, 1479, 91, 18 }, 14.0f, true);
        p.button ({ 2473, 1418, 40, 40 }, "MONO", false);
        p.button ({ 2551, 1418, 40, 40 }, "LEGATO", false);
        p.button ({ 2473, 1485, 40, 40 }, "POLY");
        p.button ({ 2551, 1485, 40, 40 }, "UNISON");
        p.knob (2294, 1542, 140, "PAN SPREAD");
        p.knob (2458, 1539, 140, "DETUNE");
        // Accent rule between the upper and lower pairs of output knobs.
        g.setColour (p.skin.accent.withAlpha (0.5f));
        g.fillRect (2300.0f, 1680.0f, 300.0f, 2.0f);
        p.knob (2294, 1674, 140, "PAN");
        p.knob (2458, 1674, 140, "VOLUME");

        // The key bed: a strip of felt above the keys and a clear hole for the keyboard.
        g.setColour (juce::Colours::black);
        // Black from y 1390 to the panel's bottom at 1809; the felt line is inset by 3 units on
        // each side.
        g.fillRect (349.0f, 1390.0f, 1940.0f, 419.0f);
        g.setColour (Colour (0xff8a1c14));
        g.fillRect (352.0f, 1392.0f, 1934.0f, 5.0f); // the keys' own area is cleared by the caller
    }

    // Paints y 0 to 467 with its own header at y 0. The front panel's header at 361 falls in this
    // band, so in the whole editor drawSkin clips the front panel out of it.
    void drawExtendedStrip (Painter& p)
    {
        auto& g = p.g;
        p.face ({ 0, 0, 2670, stripBottom });
        p.cheek ({ 0, 0, 50, stripBottom });
        p.cheek ({ 2620, 0, 50, stripBottom });
        p.header (0);

        // The modulation editor: LFO on the left, envelope on the right.
        p.plate ({ 95, 107, 1276, 349 });
        p.title ("LFO", { 104, 110, 130, 22 });
        const char* lfo[] { "AMOUNT", "RATE", "FADE IN", "S & H", "SMOOTH", "RESYNC" };
        for (int i = 0; i < 6; ++i)
            p.label (lfo[i], { 244.0f + 85.0f * float (i) + (i == 0 ? 0.0f : (i == 1 ? 2.0f : (i == 2 ? 1.0f : 0.0f))) - 12, 108, 88, 18 }, 15.0f);
        p.well ({ 250, 127, 480, 46 }, 4.0f);
        p.label ("WAVE", { 101, 150, 140, 20 }, 15.0f, true);
        // Icon numbers in display order; only the first is shown on.
        const int waveNumbers[] { 1, 2, 7, 3, 5, 4, 6, 8, 9, 10 };
        const float waveRows[] { 173, 227, 277, 334, 387 };
        // Two columns of five: indices 0–4 at x 101, 5–9 at x 182, each row from waveRows[i % 5].
        for (int i = 0; i < 10; ++i)
            p.place ("Waveforms/Waveform-" + juce::String (waveNumbers[i]) + (i == 0 ? "-on.png" : "-off.png"),
                     { i < 5 ? 101.0f : 182.0f, waveRows[i % 5], 59, 39 });
        // The +1 for i ≥ 2 and −1 for i ≥ 3 cancel from i = 3 on, so only the third fader is moved
        // by one unit.
        for (int i = 0; i < 6; ++i)
            p.place ("KR2_Fader.png", { 244.0f + 85.0f * float (i) + (i >= 2 ? 1.0f : 0.0f) - (i >= 3 ? 1.0f : 0.0f), 138, 64, 318 }, 127);
        // Five envelope faders from x 940, matching the envelope labels' 940 + 85·i − 12.
        for (int i = 0; i < 5; ++i)
            p.place ("KR2_Fader.png", { 940.0f + 85.0f * float (i), 138, 64, 318 }, 127);
        p.place ("KR2_Sync_Off.png", { 758, 113, 70, 70 });
        p.label ("SYNC", { 758, 183, 70, 16 }, 13.0f, true);
        p.button ({ 773, 212, 40, 40 }, "COPY");
        p.button ({ 773, 295, 40, 40 }, "PASTE");
        p.button ({ 773, 379, 40, 40 }, "CLEAR");
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.fillRect (838.0f, 116.0f, 2.0f, 332.0f);

        p.title ("ENVELOPE", { 846, 110, 100, 22 });
        const char* env[] { "ATTACK", "DECAY", "SUSTAIN", "S. TIME", "RELEASE" };
        for (int i = 0; i < 5; ++i)
            p.label (env[i], { 940.0f + 85.0f * float (i) - 12, 108, 88, 18 }, 15.0f);
        p.well ({ 949, 127, 384, 46 }, 4.0f);
        p.knob (810, 128, 140, "AMOUNT");
        p.knob (810, 298, 140, "VELOCITY");

        // Delay and reverb.
        p.plate ({ 1368, 106, 906, 349 });
        p.title ("DELAY", { 1420, 110, 195, 24 });
        p.place ("FX Bypass/BypassLight-on-31x31.png", { 1383, 113, 31, 31 });
        p.place ("Lock-open-39x39.png", { 1623, 109, 39, 39 });
        p.place ("KR2_Sync_Off.png", { 1485, 270, 70, 70 });
        p.place ("Delay Switch/Delay-arrow-icon-on.png", { 1495, 328, 49, 39 });
        p.place ("Delay Switch/Delay-link-icon-off.png", { 1495, 371, 49, 39 });
        p.knob (1375, 127, 140, "AMOUNT");
        p.knob (1525, 127, 140, "FEEDBACK");
        p.knob (1375, 307, 140, "TIME L");
        p.knob (1525, 307, 140, "TIME R");
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.fillRect (1670.0f, 116.0f, 2.0f, 332.0f);
        p.title ("REVERB", { 1724, 110, 495, 24 });
        p.place ("FX Bypass/BypassLight-on-31x31.png", { 1686, 113, 31, 31 });
        p.place ("Lock-closed-39x39.png", { 2226, 109, 39, 39 });
        p.knob (1677, 128, 140, "PRE-DELAY");
        p.knob (1827, 128, 140, "SIZE");
        p.knob (1977, 128, 140, "DECAY");
        p.knob (1677, 307, 140, "MOD RATE");
        p.knob (1827, 307, 140, "MOD DEPTH");
        p.knob (1977, 307, 140, "DAMPING");
        p.knob (2127, 307, 140, "MIX");
        p.well ({ 2171, 172, 51, 51 }, 4.0f);
        p.label ("PRESET", { 2146, 225, 101, 18 }, 14.0f, true);

        // MIDI velocity and aftertouch.
        p.plate ({ 2280, 106, 291, 349 });
        p.title ("MIDI", { 2290, 110, 270, 24 });
        p.knob (2278, 128, 140, "VELOCITY");
        p.knob (2278, 307, 140, "AFTERTOUCH");
        p.well ({ 2452, 164, 84, 67 }, 4.0f);
        p.well ({ 2452, 343, 84, 67 }, 4.0f);
        p.label ("DEST", { 2452, 233, 84, 18 }, 14.0f, true);
        p.label ("DEST", { 2452, 412, 84, 18 }, 14.0f, true);

        // The strip's lower edge over the front panel.
        g.setGradientFill (ColourGradient (juce::Colours::black.withAlpha (0.5f), 0, stripBottom, juce::Colours::transparentBlack, 0, stripBottom + 10, false));
        g.fillRect (0.0f, stripBottom, 2670.0f, 10.0f);
    }
}

// Returns the placements in drawing order, the strip's first and then the front panel's;
// renderPreview's per-index choices follow this order. Skin 0 is used because only positions are
// kept.
std::vector<Placement> getControlPlacements()
{
    // The layout is drawn once into a throw-away image, recording every control on the way.
    std::vector<Placement> placements;
    juce::Image scratch (juce::Image::ARGB, 1, 1, true);
    juce::Graphics g (scratch);
    Painter p { g, skinFor (0), &placements };
    drawExtendedStrip (p);
    drawFrontPanel (p);
    return placements;
}

juce::Image renderPreview (int skinIndex, const std::function<juce::Image (const juce::String&)>& imageNamed, float scale)
{
    // The native 2670×1809 layout scaled, e.g. scale 0.25 gives 668×452.
    juce::Image preview (juce::Image::RGB, juce::roundToInt (2670 * scale), juce::roundToInt (1809 * scale), true);
    juce::Graphics g (preview);
    // Everything below is drawn in native units and scaled by this transform.
    g.addTransform (juce::AffineTransform::scale (scale));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // The keyboard lies below the background: 26 white keys of 74.1 units from F, black keys over them.
    const auto white = imageNamed ("KR2_WhiteKeyOff.png"), whiteDown = imageNamed ("KR2_WhiteKeyOn.png");
    const auto black = imageNamed ("KR2_BlackKeyOff.png"), blackDown = imageNamed ("KR2_BlackKeyOn.png");
    const char* letters = "FGABCDE";
    for (int k = 0; k < 26; ++k)
    {
        // 26 keys from x 355, 74.1 wide each, ending at 2281.6; each key is drawn 1 unit narrow
        // over black so a gap shows, and keys 9 and 11 are shown pressed.
        const float x = 355.0f + 74.1f * float (k);
        g.setColour (juce::Colours::black);
        g.fillRect (x, 1397.0f, 74.1f, 410.0f);
        g.drawImage (k == 9 || k == 11 ? whiteDown : white, { x + 1, 1397.0f, 73.1f, 410.0f });
    }
    // A black key straddles the boundary after white key k. The letter cycle from F skips the
    // boundaries after B and E, 7 of the 25, leaving 18 black keys; the one after k = 14 is shown
    // pressed.
    for (int k = 0; k < 25; ++k)
    {
        const char letter = letters[k % 7];
        if (letter == 'B' || letter == 'E')
            continue;
        // Centred on the boundary: 355 + 74.1·(k + 1) minus half of 51.1.
        const float x = 355.0f + 74.1f * float (k + 1) - 51.1f * 0.5f;
        g.drawImage (k == 14 ? blackDown : black, { x + 1, 1397.0f, 50.1f, 283.0f });
    }

    // Drawn over the keys, which show only where this image is transparent.
    g.drawImage (imageNamed ("Backgrounds/" + getSkinNames()[skinIndex] + "/KR2_Background.png"), { 0, 0, 2670, 1809 });

    // Counts placements from 1; the frame, state, glow and focus choices below all derive from it,
    // so the preview is varied yet repeats exactly.
    int index = 0;
    for (auto& placement : getControlPlacements())
    {
        ++index;
        const auto image = imageNamed (placement.image);
        // A missing image is skipped but still advances index, so later choices stay the same.
        if (! image.isValid())
            continue;
        const auto b = placement.bounds;
        auto drawFrame = [&] (const juce::Image& strip)
        {
            if (placement.pair)
            {
                // Pair images hold two states side by side; every third placement shows the right
                // half.
                const int half = strip.getWidth() / 2;
                g.drawImage (strip, b.getX(), b.getY(), b.getWidth(), b.getHeight(), index % 3 == 0 ? half : 0, 0, half, strip.getHeight());
            }
            else
            {
                const int frames = placement.frames, h = strip.getHeight() / frames;
                // Frames are stacked vertically; frame = (37·index + 11) mod frames, e.g. index 2
                // of a 127-frame strip gives 85.
                const int frame = frames > 1 ? (index * 37 + 11) % frames : 0;
                g.drawImage (strip, b.getX(), b.getY(), b.getWidth(), b.getHeight(), 0, frame * h, strip.getWidth(), h);
            }
        };
        // The shadow is drawn first with the same frame as the body.
        if (placement.shadow.isNotEmpty())
            drawFrame (imageNamed (placement.shadow));
        // Shadowed placements at index 4, 13, 22, and so on get a glow between shadow and body.
        if (placement.shadow.isNotEmpty() && index % 9 == 4)
        {
            // A modulated knob: its glow between shadow and body.
            const float m = float (int (b.getWidth()) / 7);
            g.drawImage (imageNamed ("XMod knob glow KR2/XMod knob glow KR" + juce::String (40 + index % 50) + ".png"), b.reduced (m));
        }
        drawFrame (image);
        // Only placement 32 gets focus corners, and only if it has a shadow.
        if (placement.shadow.isNotEmpty() && index == 32)
        {
            // The knob whose modulation the editor shows: focus corners.
            const auto box = b.reduced (39.0f);
            // 19-unit corners inside a box inset by 39: c = 1 top left, 2 top right, 3 bottom
            // left, 4 bottom right.
            for (int c = 1; c <= 4; ++c)
                g.drawImage (imageNamed ("XModCorners/xmod-focus-corner-" + juce::String (c) + ".png"),
                             { (c == 2 || c == 4) ? box.getRight() - 19 : box.getX(), (c >= 3) ? box.getBottom() - 19 : box.getY(), 19, 19 });
        }
    }
    return preview;
}

// Paints into the caller's Graphics with no placements list. For the whole editor, the front panel
// is clipped to y 467 and below, then the strip to 0–477, so the strip's shadow lands on the
// panel. Otherwise only the front panel is drawn, moved up 361 so it starts at y 0.
void drawSkin (juce::Graphics& g, int skinIndex, bool wholeEditor)
{
    Painter p { g, skinFor (skinIndex) };
    g.saveState();
    if (wholeEditor)
    {
        g.reduceClipRegion (0, int (stripBottom), 2670, 1809 - int (stripBottom));
        drawFrontPanel (p);
        // Restoring and saving again resets the clip, so the strip's clip is not intersected with
        // the front panel's, which would leave nothing.
        g.restoreState();
        g.saveState();
        g.reduceClipRegion (0, 0, 2670, int (stripBottom) + 10);
        drawExtendedStrip (p);
    }
    else
    {
        g.addTransform (juce::AffineTransform::translation (0, -frontPanelTop));
        drawFrontPanel (p);
    }
    g.restoreState();
}
}
