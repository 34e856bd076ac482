// The knob look: strip frames, tick scale, XMod corners and glow, macro corona and MIDI badge.

#include "KRV_Knob_LookAndFeel.h"

#include "gui/ImageHandler.h"
#include "gui/KRV_StyleSheet.h"

#include <cmath>

// The default lookup reads the editor's shared image cache; any other lookup can be passed to the
// constructor instead.
KRV_Knob_LookAndFeel::ImageSource KRV_Knob_LookAndFeel::sharedImages()
{
    return [] (const juce::String& name) { return Paths::Images.getImage (name); };
}

KRV_Knob_LookAndFeel::KRV_Knob_LookAndFeel (ImageSource source) : images (std::move (source))
{
    // An empty source falls back to the shared images, so `images` is never empty after
    // construction.
    if (images == nullptr)
        images = sharedImages();
    // Both strips are loaded once here; later draws reuse them.
    knobTopFilmStrip = KRV_Knob_LookAndFeel::getKnobTopFilmStrip();
    knobShadowFilmStrip = KRV_Knob_LookAndFeel::getKnobShadowFilmStrip();
}

juce::Image KRV_Knob_LookAndFeel::getKnobTopFilmStrip() { return images ("KR2_Knob.png"); }
juce::Image KRV_Knob_LookAndFeel::getKnobShadowFilmStrip() { return images ("KR2_KnobShadow.png"); }

// With 128 frames, position 0.5 gives (int) (127 * 0.5) = 63 and 1.0 gives 127. A strip of zero
// frames clamps to 0..0, so the index is always 0.
int KRV_Knob_LookAndFeel::frameIndex (int frames, float sliderPos)
{
    // Positions outside 0..1 (never given by the framework) still pick a frame of the strip.
    return juce::jlimit (0, juce::jmax (0, frames - 1), (int) ((float) (frames - 1) * sliderPos));
}

int KRV_Knob_LookAndFeel::glowLevel (float glow)
{
    // Glow 0.5 gives level 49 and 1.0 gives 99; anything larger clamps to 99 and negatives to 0.
    return juce::jlimit (0, 99, (int) (glow * 99.0f));
}

juce::String KRV_Knob_LookAndFeel::glowImageName (int level)
{
    // Level 7 becomes "KR07.png": every level from 0 to 99 maps to a two-digit name.
    return "XMod knob glow KR2/XMod knob glow KR" + juce::String (level).paddedLeft ('0', 2) + ".png";
}

std::pair<double, double> KRV_Knob_LookAndFeel::coronaAngles (float sliderPos, float amount) const
{
    // The end is clamped to the travel: position 0.8 with amount 0.5 ends at 1.0. Both ends go
    // through pointerAngle, so the corona starts exactly at the pointer.
    const auto end = juce::jlimit (0.0f, 1.0f, sliderPos + amount);
    return { pointerAngle ((double) sliderPos), pointerAngle ((double) end) };
}

std::vector<float> KRV_Knob_LookAndFeel::gradingAngles() const
{
    // Eleven ticks 30 degrees apart, from 120 to 420 (which is 60). With screen y pointing down
    // they sweep from lower left over the top to lower right, leaving the gap at the bottom.
    std::vector<float> angles;
    for (int a = 120; a <= 420; a += 30)
        angles.push_back ((float) a);
    return angles;
}

void KRV_Knob_LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                             float rotaryStartAngle, float rotaryEndAngle, juce::Slider& s)
{
    // A plain juce::Slider gives null here, and only the strips are drawn for it.
    auto* slider = dynamic_cast<vantik::gui::Slider*> (&s);

    // 1. The frame for this position; both strips are cut with the top strip's frame size.
    const int frameHeight = numFrames > 0 ? knobTopFilmStrip.getHeight() / numFrames : 0;
    const int frameWidth = knobTopFilmStrip.getWidth();
    const int index = frameIndex (numFrames, sliderPos);

    // 2. XMod focus corners on the control the XMod editor shows.
    if (slider != nullptr && slider->hasXModRing && slider->isXModSectionShown && slider->isXModSelected)
        drawXModCornerHighlights (g, slider);

    // 3. Tick scale: assigned to a macro whose coronas show (not while the drop blinks), or a macro dragged over it.
    if (slider != nullptr)
    {
        const bool anyMacro = std::any_of (std::begin (slider->macroAssigned), std::end (slider->macroAssigned), [] (bool b) { return b; });
        if ((anyMacro && slider->showCorona && ! slider->isTimerRunning()) || slider->macroHighlight)
            drawGrading (g, x, y, width, height, 5.0f, juce::Colour (tickColour));
    }

    // 4. Shadow.
    if (knobShadowFilmStrip.isValid() && frameHeight > 0)
        g.drawImage (knobShadowFilmStrip, x, y, width, height, 0, index * frameHeight, frameWidth, frameHeight);

    // 5. XMod glow.
    if (slider != nullptr && slider->xmodGlow > 0.0f)
        drawXModGlow (g, x, y, width, height, sliderPos, slider->xmodGlow, rotaryStartAngle, rotaryEndAngle, slider);

    // 6. Body.
    if (knobTopFilmStrip.isValid() && frameHeight > 0)
        g.drawImage (knobTopFilmStrip, x, y, width, height, 0, index * frameHeight, frameWidth, frameHeight);

    // The corona and the badge need the members of the instrument's slider.
    if (slider == nullptr)
        return;

    // 7. Macro corona for a summed amount other than 0 (a NaN sum has no length to draw).
    if (slider->showCorona)
    {
        // Amounts that cancel (0.2 and -0.2) sum to 0 and draw no corona.
        float amount = 0.0f;
        for (auto a : slider->macroAmounts)
            amount += a;
        if (amount != 0.0f && ! std::isnan (amount))
            drawMacroCorona (g, x, y, width, height, sliderPos, amount, rotaryStartAngle, rotaryEndAngle, slider);
    }

    // 8. The MIDI controller badge while learning.
    if (slider->getMidiCCManager() != nullptr && slider->isLearnModeOn())
    {
        // The badge margin is 20 % of the width on every side: a 100 x 120 knob gets a 60 x 80
        // area and text 64 pixels high.
        const float m = 0.2f * (float) width;
        const juce::Rectangle<float> area (m, m, juce::jmax (0.0f, (float) slider->getWidth() - 2.0f * m),
                                           juce::jmax (0.0f, (float) slider->getHeight() - 2.0f * m));
        slider->drawMidiCCNumber (g, area, 0.8f * area.getHeight());
    }
}

void KRV_Knob_LookAndFeel::drawGrading (juce::Graphics& g, int, int, int width, int height, float thickness, juce::Colour colour)
{
    // The ticks are centred on the component's own bounds, since x and y are not read. Halving is
    // integer, so a 101-wide knob centres at 50.
    const float cx = (float) (width / 2);
    const float cy = (float) height * 0.5f;
    // Ticks run from the centre outward; the shadow and body, drawn after them, cover their inner
    // part, and only the tips beyond the body show.
    const float len = (float) width * gradingLengthFraction();

    g.setColour (colour);
    const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);
    for (auto degrees : gradingAngles())
    {
        const float a = juce::degreesToRadians (degrees);
        juce::Path tick;
        tick.startNewSubPath (cx, cy);
        tick.lineTo (cx + std::cos (a) * len, cy + std::sin (a) * len);
        g.strokePath (tick, stroke);
    }
}

void KRV_Knob_LookAndFeel::drawXModCornerHighlights (juce::Graphics& g, vantik::gui::Slider* slider)
{
    if (slider == nullptr)
        return;

    // The corner box is inset on every side, and each corner piece is at most 19 pixels square. A
    // 30 x 10 box gives 19 x 10 pieces.
    const int cx = cornerHorizontalInset();
    const int cy = highlightInset;
    const juce::Rectangle<int> box (cx, cy, juce::jmax (0, slider->getWidth() - 2 * cx), juce::jmax (0, slider->getHeight() - 2 * cy));
    const int cw = juce::jmin (box.getWidth(), 19);
    const int ch = juce::jmin (box.getHeight(), 19);
    if (cw <= 0 || ch <= 0)
        return;

    // Top left, top right, bottom left, bottom right, matching the images numbered 1 to 4.
    const juce::Point<int> corners[] { box.getTopLeft(), { box.getRight() - cw, box.getY() },
                                       { box.getX(), box.getBottom() - ch }, { box.getRight() - cw, box.getBottom() - ch } };
    for (int i = 0; i < 4; ++i)
    {
        // The corner images are fetched through the source on every paint.
        const auto image = images ("XModCorners/xmod-focus-corner-" + juce::String (i + 1) + ".png");
        if (image.isValid())
            g.drawImage (image, corners[i].x, corners[i].y, cw, ch, 0, 0, image.getWidth(), image.getHeight());
    }
}

void KRV_Knob_LookAndFeel::drawXModGlow (juce::Graphics& g, int x, int y, int width, int height, float, float glow,
                                         float, float, vantik::gui::Slider*)
{
    // The glow is inset a seventh of the width on all sides: a 70 x 70 knob draws it at 10, 10 in
    // 50 x 50.
    const int m = width / 7;
    const auto image = images (glowImageName (glowLevel (glow)));
    if (image.isValid())
        g.drawImage (image, x + m, y + m, juce::jmax (0, width - 2 * m), juce::jmax (0, height - 2 * m),
                     0, 0, image.getWidth(), image.getHeight());
}

void KRV_Knob_LookAndFeel::drawMacroCorona (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float amount,
                                            float, float, vantik::gui::Slider*)
{
    const float cx = (float) (x + width / 2);
    const float cy = (float) (y + height / 2);
    // The ring is sized from half the height: height 100 with coronaInset 30 gives radii 20 and
    // 10. Knobs whose half height is 40 or less with that inset draw no corona.
    const float outer = cy - (float) coronaInset;
    const float inner = outer - 10.0f;
    if (outer <= 0.0f || inner <= 0.0f)
        return;

    const auto [start, end] = coronaAngles (sliderPos, amount);
    const float a1 = juce::degreesToRadians ((float) start);
    const float a2 = juce::degreesToRadians ((float) end);

    // JUCE measures arc angles clockwise from 12 o'clock, as the angles above are.
    juce::Path ring;
    // The outer arc runs from start to end, a line steps in, and the inner arc returns to start,
    // closing a 10-pixel band. A negative amount gives an end before the start, which yields the
    // same band traced the other way.
    ring.addCentredArc (cx, cy, outer, outer, 0.0f, a1, a2, true);
    ring.lineTo (cx + inner * std::sin (a2), cy - inner * std::cos (a2));
    ring.addCentredArc (cx, cy, inner, inner, 0.0f, a2, a1, false);
    ring.closeSubPath();

    // Silver at the knob's position, full green 0.15 of the travel further on (or at the end).
    // Both follow the strips' own sweep, so the arc starts at the pointer of every look.
    double greenDegrees = end;
    // Position 0.3 with amount 0.5 puts full green at pointerAngle (0.45); with amount 0.1 the
    // green lies at the arc's end; with -0.5 it lies at pointerAngle (0.15).
    if (amount > 0.15f)
        greenDegrees = pointerAngle ((double) sliderPos + 0.15);
    else if (amount < -0.15f)
        greenDegrees = pointerAngle ((double) sliderPos - 0.15);
    const float aG = juce::degreesToRadians ((float) greenDegrees);

    // A linear gradient from silver on the outer edge at the start angle to green on the inner
    // edge at the green angle; beyond those points the colours hold.
    g.setGradientFill (juce::ColourGradient (juce::Colours::silver, cx + outer * std::sin (a1), cy - outer * std::cos (a1),
                                             StyleSheet::Green, cx + inner * std::sin (aG), cy - inner * std::cos (aG), false));
    g.fillPath (ring);
}
