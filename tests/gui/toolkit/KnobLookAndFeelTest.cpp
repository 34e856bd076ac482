// The knob looks: strip frames by position, pointer and tick geometry, XMod corners and glow, macro coronas.

#include "gui/KRV_StyleSheet.h"
#include "gui/toolkit/KRV_Knob_LookAndFeel.h"
#include "gui/toolkit/KRV_LargeKnob_LookAndFeel.h"
#include "gui/toolkit/KRV_SmallKnob_LookAndFeel.h"
#include "gui/toolkit/TranslucentOverlay.h"
#include "harness/ControlProbes.h"
#include "harness/DiagnosticImages.h"
#include "support/InstalledArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace
{
/** frameColour (i) with another blue, so strips, glow levels and corners are told apart. */
juce::Colour coded (int i, juce::uint8 blue)
{
    const auto c = krvgui::frameColour (i);
    return juce::Colour (c.getRed(), c.getGreen(), blue);
}

constexpr int frameSize = 100; // drawn twice as large into 200-pixel knobs

/** A vertical strip whose frame i is a disc of this radius (fraction of the frame) in frameColour (i)
    with the given blue, transparent around it, like the real knob artwork. */
juce::Image discStrip (int frames, float radiusFraction, juce::uint8 blue)
{
    juce::Image strip (juce::Image::ARGB, frameSize, frames * frameSize, true);
    juce::Graphics g (strip);
    const float r = radiusFraction * frameSize;
    for (int i = 0; i < frames; ++i)
    {
        g.setColour (coded (i, blue));
        g.fillEllipse (frameSize * 0.5f - r, (float) (i * frameSize) + frameSize * 0.5f - r, 2 * r, 2 * r);
    }
    return strip;
}

constexpr juce::uint8 bodyBlue = 0x80, shadowBlue = 0x40;

juce::Colour cornerColour (int n) { return coded (200 + n, 0xf0); }

/** The images a look asks for: diagnostic strips (body disc radius 46 and shadow disc 54 at 200
    pixels, made on first request), 100 glow levels and the four focus corners. */
KRV_Knob_LookAndFeel::ImageSource diagnosticImages (bool withStrips = true)
{
    auto names = std::make_shared<std::map<juce::String, juce::Image>>();
    for (int level = 0; level < 100; ++level)
        (*names)[KRV_Knob_LookAndFeel::glowImageName (level)] = krvgui::solid (coded (level, 0x20), 10, 10);
    for (int n = 1; n <= 4; ++n)
        (*names)["XModCorners/xmod-focus-corner-" + juce::String (n) + ".png"] = krvgui::solid (cornerColour (n), 5, 5);
    return [names, withStrips] (const juce::String& name) {
        if (withStrips && names->count (name) == 0)
        {
            const int frames = name.startsWith ("KR2_Tuning") ? 400 : 127;
            if (name == "KR2_Knob.png" || name == "KR2_TuningKnob.png")
                (*names)[name] = discStrip (frames, 0.23f, bodyBlue);
            else if (name == "KR2_KnobShadow.png" || name == "KR2_TuningKnobShadow.png")
                (*names)[name] = discStrip (frames, 0.27f, shadowBlue);
        }
        auto it = names->find (name);
        return it == names->end() ? juce::Image() : it->second;
    };
}

/** The look drawing the slider at this position into an image of the slider's size. */
juce::Image draw (KRV_Knob_LookAndFeel& look, vantik::gui::Slider& slider, float pos)
{
    juce::Image image (juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality); // whole pixels of the artwork
    look.drawRotarySlider (g, 0, 0, slider.getWidth(), slider.getHeight(), pos, 0.0f, 1.0f, slider);
    return image;
}

/** The pixel at this angle (degrees clockwise from 12 o'clock) and radius from the image centre. */
juce::Colour at (const juce::Image& image, double degrees, double radius)
{
    const auto a = juce::degreesToRadians (degrees);
    return image.getPixelAt ((int) std::lround (image.getWidth() / 2 + radius * std::sin (a)),
                             (int) std::lround (image.getHeight() / 2 - radius * std::cos (a)));
}

bool isFrame (juce::Colour c, int frame, juce::uint8 blue) { return c.getAlpha() == 255 && c.getBlue() == blue && krvgui::frameOf (c) == frame; }
} // namespace

TEST (KnobGeometry, PointerFramesGlowLevelsAndTicks)
{
    KRV_Knob_LookAndFeel normal (diagnosticImages());
    KRV_SmallKnob_LookAndFeel small (diagnosticImages());
    KRV_LargeKnob_LookAndFeel large (diagnosticImages());

    // The normal and small knobs turn through 270 degrees from 225, the tuning knobs through 320 from 200.
    struct Pointer { KRV_Knob_LookAndFeel& look; double pos, degrees; };
    for (auto c : { Pointer { normal, 0.0, 225.0 }, Pointer { normal, 0.5, 360.0 }, Pointer { normal, 1.0, 495.0 },
                    Pointer { normal, 0.25, 292.5 }, Pointer { small, 0.0, 225.0 }, Pointer { small, 1.0, 495.0 },
                    Pointer { large, 0.0, 200.0 }, Pointer { large, 0.5, 360.0 }, Pointer { large, 1.0, 520.0 },
                    Pointer { large, 0.25, 280.0 } })
        EXPECT_DOUBLE_EQ (c.look.pointerAngle (c.pos), c.degrees) << c.look.numFrames << " @ " << c.pos;

    struct Frame { int frames; float pos; int index; };
    for (auto c : { Frame { 127, 0.0f, 0 }, Frame { 127, 0.5f, 63 }, Frame { 127, 1.0f, 126 }, Frame { 400, 1.0f, 399 }, Frame { 400, 0.5f, 199 } })
        EXPECT_EQ (KRV_Knob_LookAndFeel::frameIndex (c.frames, c.pos), c.index) << c.frames << " @ " << c.pos;

    struct Glow { float glow; int level; };
    for (auto c : { Glow { 1.0f, 99 }, Glow { 0.05f, 4 }, Glow { 0.5f, 49 }, Glow { 0.0f, 0 } })
        EXPECT_EQ (KRV_Knob_LookAndFeel::glowLevel (c.glow), c.level) << c.glow;
    EXPECT_EQ (KRV_Knob_LookAndFeel::glowImageName (4), "XMod knob glow KR2/XMod knob glow KR04.png");
    EXPECT_EQ (KRV_Knob_LookAndFeel::glowImageName (99), "XMod knob glow KR2/XMod knob glow KR99.png");

    // The corona runs from the position to position + amount, never past the ends of the travel.
    struct Corona { float pos, amount; double from, to; };
    for (auto c : { Corona { 0.95f, 0.2f, 481.5, 495.0 }, Corona { 0.95f, -0.2f, 481.5, 427.5 }, Corona { 0.1f, -0.5f, 252.0, 225.0 }, Corona { 0.5f, 0.2f, 360.0, 414.0 } })
    {
        auto [from, to] = normal.coronaAngles (c.pos, c.amount);
        EXPECT_NEAR (from, c.from, 1e-4) << c.pos << " " << c.amount;
        EXPECT_NEAR (to, c.to, 1e-4) << c.pos << " " << c.amount;
    }

    const auto n = normal.gradingAngles(), l = large.gradingAngles();
    ASSERT_EQ (n.size(), 11u);
    ASSERT_EQ (l.size(), 17u);
    EXPECT_EQ (n.front(), 120.0f);
    EXPECT_EQ (n.back(), 420.0f);
    EXPECT_EQ (n[1] - n[0], 30.0f);
    EXPECT_EQ (l.front(), 110.0f);
    EXPECT_EQ (l.back(), 430.0f);
    EXPECT_EQ (l[1] - l[0], 20.0f);
}

namespace
{
/** The direction (degrees clockwise from 12 o'clock, 0 to 360) of the white pointer that the knob
    art draws across the dark step between cap and skirt, in one frame of a strip: the mean
    direction of the bright pixels in that ring. */
double artPointerAngle (const juce::Image& strip, int frames, int frame)
{
    const int size = strip.getWidth();
    const int frameHeight = strip.getHeight() / frames;
    const juce::Image::BitmapData pixels (strip, juce::Image::BitmapData::readOnly);
    double sumSin = 0.0, sumCos = 0.0;

    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < size; ++x)
        {
            const double dx = x + 0.5 - size * 0.5, dy = y + 0.5 - frameHeight * 0.5;
            const double radius = std::hypot (dx, dy) / size;
            const auto c = pixels.getPixelColour (x, frame * frameHeight + y);
            if (radius < 0.17 || radius > 0.195 || c.getAlpha() < 200 || std::min ({ c.getRed(), c.getGreen(), c.getBlue() }) < 180)
                continue;

            const double a = std::atan2 (dx, -dy);
            sumSin += std::sin (a);
            sumCos += std::cos (a);
        }

    if (sumSin == 0.0 && sumCos == 0.0)
        return std::numeric_limits<double>::quiet_NaN();

    return std::fmod (juce::radiansToDegrees (std::atan2 (sumSin, sumCos)) + 360.0, 360.0);
}

/** How many pixels of two images of the same size differ. */
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}

/** Degrees between two directions, whatever turns they are given in. */
double angleBetween (double a, double b)
{
    const auto d = std::fmod (std::abs (a - b), 360.0);
    return std::min (d, 360.0 - d);
}
} // namespace

TEST (KnobLooks, TheMacroCoronaStartsAndEndsAtThePointerOfTheKnobsOwnArt)
{
    const krvtest::InstalledArchive archive { juce::File (KRV_RESOURCE_ARCHIVE) };
    KRV_Knob_LookAndFeel normal;
    KRV_SmallKnob_LookAndFeel small;
    KRV_LargeKnob_LookAndFeel large;

    for (KRV_Knob_LookAndFeel* look : std::initializer_list<KRV_Knob_LookAndFeel*> { &normal, &small, &large })
    {
        ASSERT_TRUE (look->knobTopFilmStrip.isValid());
        ASSERT_EQ (look->knobTopFilmStrip.getHeight() % look->numFrames, 0);

        // At each position the arc begins where the art's pointer stands, and an arc that runs to
        // that position (or past it, clamped to the travel) ends there.
        struct Case { float pos, amountFromHere, from, amountToHere; };
        for (auto c : { Case { 0.0f, 0.3f, 0.1f, -0.5f }, Case { 0.5f, -0.3f, 0.2f, 0.3f }, Case { 1.0f, -0.3f, 0.9f, 0.5f } })
        {
            const auto pointer = artPointerAngle (look->knobTopFilmStrip, look->numFrames, KRV_Knob_LookAndFeel::frameIndex (look->numFrames, c.pos));
            ASSERT_FALSE (std::isnan (pointer)) << look->numFrames << " @ " << c.pos;
            EXPECT_LT (angleBetween (look->coronaAngles (c.pos, c.amountFromHere).first, pointer), 3.0)
                << look->numFrames << " @ " << c.pos << ": the art's pointer at " << pointer;
            EXPECT_LT (angleBetween (look->coronaAngles (c.from, c.amountToHere).second, pointer), 3.0)
                << look->numFrames << " @ " << c.pos << ": the art's pointer at " << pointer;
        }
    }
}

TEST (KnobLooks, SettingsOfTheThreeLooks)
{
    KRV_Knob_LookAndFeel normal (diagnosticImages());
    KRV_SmallKnob_LookAndFeel small (diagnosticImages());
    KRV_LargeKnob_LookAndFeel large (diagnosticImages());
    struct Case { KRV_Knob_LookAndFeel& look; int frames, corona, highlight, stripHeight; };
    for (auto c : { Case { normal, 127, 58, 39, 127 * frameSize }, Case { small, 127, 45, 23, 127 * frameSize }, Case { large, 400, 78, 46, 400 * frameSize } })
    {
        EXPECT_EQ (c.look.numFrames, c.frames);
        EXPECT_EQ (c.look.coronaInset, c.corona);
        EXPECT_EQ (c.look.highlightInset, c.highlight);
        EXPECT_EQ (c.look.knobTopFilmStrip.getHeight(), c.stripHeight);
        EXPECT_EQ (c.look.knobShadowFilmStrip.getHeight(), c.stripHeight);
    }

    // Without artwork the knob draws nothing and does not fail.
    KRV_Knob_LookAndFeel bare ([] (const juce::String&) { return juce::Image(); });
    vantik::gui::Slider slider;
    slider.setSize (140, 140);
    EXPECT_TRUE (krvgui::isUniform (draw (bare, slider, 0.5f), { 0, 0, 140, 140 }, juce::Colours::transparentBlack, 0));
}

TEST (KnobLooks, BodyAndShadowShowTheFrameOfThePosition)
{
    KRV_Knob_LookAndFeel normal (diagnosticImages());
    KRV_LargeKnob_LookAndFeel large (diagnosticImages());
    vantik::gui::Slider slider;
    slider.setSize (200, 200); // body disc to radius 46, shadow ring to 54

    struct Case { KRV_Knob_LookAndFeel& look; float pos; int frame; };
    for (auto c : { Case { normal, 0.0f, 0 }, Case { normal, 0.5f, 63 }, Case { normal, 1.0f, 126 },
                    Case { large, 0.0f, 0 }, Case { large, 0.5f, 199 }, Case { large, 1.0f, 399 } })
    {
        const auto image = draw (c.look, slider, c.pos);
        EXPECT_TRUE (isFrame (image.getPixelAt (100, 100), c.frame, bodyBlue)) << c.look.numFrames << " @ " << c.pos;
        EXPECT_TRUE (isFrame (at (image, 90.0, 50.0), c.frame, shadowBlue)) << c.look.numFrames << " @ " << c.pos;
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
    }
}

TEST (KnobLooks, TicksShowForAssignedMacrosWithCoronasAndWhileAMacroIsDraggedOver)
{
    KRV_Knob_LookAndFeel normal (diagnosticImages());
    KRV_LargeKnob_LookAndFeel large (diagnosticImages());
    vantik::gui::Slider slider;
    slider.setSize (200, 200);
    const juce::Colour tick (KRV_Knob_LookAndFeel::tickColour);

    // Table: macro assigned, coronas shown, macro dragged over, ticks expected.
    struct Case { bool assigned, corona, highlight, ticks; };
    for (auto c : { Case { true, true, false, true }, Case { true, false, false, false }, Case { false, true, false, false },
                    Case { false, false, true, true }, Case { false, false, false, false } })
    {
        slider.macroAssigned[2] = c.assigned;
        slider.showCorona = c.corona;
        slider.macroHighlight = c.highlight;
        for (KRV_Knob_LookAndFeel* look : std::initializer_list<KRV_Knob_LookAndFeel*> { &normal, &large })
        {
            const auto image = draw (*look, slider, 0.5f);
            // Straight up is a tick of both scales, outside the body; straight down is none.
            EXPECT_EQ (krvgui::near (at (image, 0.0, 60.0), tick), c.ticks) << c.assigned << c.corona << c.highlight << " " << look->numFrames;
            EXPECT_EQ (at (image, 180.0, 60.0).getAlpha(), 0);
            // The normal ticks are 0.33 of the width long (66 here), the large ones 0.31 (62), both with round ends.
            EXPECT_EQ (krvgui::near (at (image, 0.0, 67.0), tick), c.ticks && look == &normal);
        }
    }

    // While the drop blink runs the assigned knob shows no ticks.
    slider.macroAssigned[2] = true;
    slider.showCorona = true;
    slider.macroHighlight = false;
    slider.startTimer (100000);
    EXPECT_FALSE (krvgui::near (at (draw (normal, slider, 0.5f), 0.0, 60.0), tick));
    slider.stopTimer();
}

TEST (KnobLooks, AMacroAmountSumThatIsNaNDrawsNoCorona)
{
    KRV_Knob_LookAndFeel normal (diagnosticImages());
    KRV_SmallKnob_LookAndFeel small (diagnosticImages());
    KRV_LargeKnob_LookAndFeel large (diagnosticImages());
    vantik::gui::Slider slider;
    slider.setSize (200, 200);
    slider.macroAssigned[0] = slider.macroAssigned[1] = true;
    slider.showCorona = true;

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { float first, second; };
    for (KRV_Knob_LookAndFeel* look : std::initializer_list<KRV_Knob_LookAndFeel*> { &normal, &small, &large })
        for (float pos : { 0.0f, 0.5f, 1.0f })
        {
            slider.macroAmounts[0] = slider.macroAmounts[1] = 0.0f;
            const auto withoutCorona = draw (*look, slider, pos);

            // A damaged amount in any mapping makes the sum NaN: the knob looks as with no amount.
            for (auto c : { Case { nan, 0.0f }, Case { 0.2f, nan }, Case { nan, -0.4f } })
            {
                slider.macroAmounts[0] = c.first;
                slider.macroAmounts[1] = c.second;
                EXPECT_EQ (differingPixels (draw (*look, slider, pos), withoutCorona), 0)
                    << look->numFrames << " @ " << pos << " amounts " << c.first << ", " << c.second;
            }

            // A real amount still draws its arc.
            slider.macroAmounts[0] = pos < 1.0f ? 0.2f : -0.2f;
            slider.macroAmounts[1] = 0.0f;
            EXPECT_GT (differingPixels (draw (*look, slider, pos), withoutCorona), 100) << look->numFrames << " @ " << pos;
        }
}

TEST (KnobLooks, FocusCornersSitInsideTheControlOnlyOnTheSelectedXModTarget)
{
    KRV_SmallKnob_LookAndFeel small (diagnosticImages (false));
    KRV_LargeKnob_LookAndFeel large (diagnosticImages (false));
    vantik::gui::Slider slider;
    slider.setSize (140, 140);
    slider.hasXModRing = slider.isXModSectionShown = slider.isXModSelected = true;

    // A 140-pixel small knob: corners 19 x 19, 23 pixels in from each edge.
    auto image = draw (small, slider, 0.0f);
    struct Probe { int x, y; juce::Colour colour; };
    for (auto p : { Probe { 23, 23, cornerColour (1) }, Probe { 41, 41, cornerColour (1) }, Probe { 22, 23, {} }, Probe { 42, 30, {} },
                    Probe { 116, 23, cornerColour (2) }, Probe { 98, 30, cornerColour (2) }, Probe { 117, 23, {} },
                    Probe { 23, 116, cornerColour (3) }, Probe { 116, 116, cornerColour (4) }, Probe { 70, 70, {} } })
        EXPECT_EQ (image.getPixelAt (p.x, p.y), p.colour) << p.x << "," << p.y;

    // The large look sets its corners 12 pixels further out horizontally only.
    slider.setSize (200, 200);
    image = draw (large, slider, 0.0f);
    for (auto p : { Probe { 34, 46, cornerColour (1) }, Probe { 33, 46, {} }, Probe { 34, 45, {} }, Probe { 165, 46, cornerColour (2) },
                    Probe { 166, 46, {} }, Probe { 165, 153, cornerColour (4) }, Probe { 165, 154, {} } })
        EXPECT_EQ (image.getPixelAt (p.x, p.y), p.colour) << p.x << "," << p.y;

    // Any of the three conditions missing: no corners; a control narrower than twice the inset: none either.
    for (bool* flag : { &slider.hasXModRing, &slider.isXModSectionShown, &slider.isXModSelected })
    {
        *flag = false;
        EXPECT_TRUE (krvgui::isUniform (draw (large, slider, 0.0f), { 0, 0, 200, 200 }, juce::Colours::transparentBlack, 0));
        *flag = true;
    }
    slider.setSize (40, 140);
    EXPECT_TRUE (krvgui::isUniform (draw (small, slider, 0.0f), { 0, 0, 40, 140 }, juce::Colours::transparentBlack, 0));
}

using KnobFeedback = krvgui::EditorProcessorFixture;

TEST_F (KnobFeedback, TheGlowImageFollowsTheLfoDepthAndEnvelopeAmount)
{
    VK_ModdedComponentWrapper knob;
    krvgui::bindKnob (knob, state(), "Osc1Amp", juce::Slider::RotaryVerticalDrag, true);
    knob.slider.setSize (200, 200); // glow drawn into (28, 28, 144, 144)
    KRV_Knob_LookAndFeel look (diagnosticImages());

    struct Case { float depth, envAmp; int level; };
    for (auto c : { Case { 1.0f, 0.0f, 99 }, Case { 0.05f, 0.0f, 4 }, Case { 0.25f, -0.25f, 49 }, Case { 0.8f, 0.6f, 99 }, Case { 0.0f, 0.0f, -1 } })
    {
        auto& depth = param ("Osc1AmpLfoDepth");
        auto& envAmp = param ("Osc1AmpEnvAmp");
        depth.setValueNotifyingHost (depth.convertTo0to1 (c.depth));
        envAmp.setValueNotifyingHost (envAmp.convertTo0to1 (c.envAmp));
        ASSERT_TRUE (krvgui::pumpUntil ([&] { return std::abs (knob.slider.xmodGlow - juce::jlimit (0.0f, 1.0f, c.depth + std::abs (c.envAmp))) < 1e-4f; }));

        const auto image = draw (look, knob.slider, 0.5f);
        for (auto p : { juce::Point<int> (30, 100), { 169, 169 }, { 100, 30 } })
        {
            const auto pixel = image.getPixelAt (p.x, p.y);
            if (c.level < 0)
                EXPECT_EQ (pixel.getAlpha(), 0) << "no glow at depth 0";
            else
                EXPECT_TRUE (pixel.getBlue() == 0x20 && krvgui::frameOf (pixel) == c.level) << c.depth << " " << c.envAmp << " -> " << krvgui::frameOf (pixel);
        }
        EXPECT_EQ (image.getPixelAt (26, 100).getAlpha(), 0) << "the glow stays inside a seventh of the width";
        EXPECT_TRUE (isFrame (image.getPixelAt (100, 100), 63, bodyBlue)) << "the body covers the glow";
    }
}

TEST_F (KnobFeedback, AMappedMacroShowsACoronaFromThePositionTurningFromSilverToGreen)
{
    juce::ValueTree gui { "MacroGUIState" }; // outlives the knob that follows it
    VK_ModdedComponentWrapper knob;
    krvgui::bindKnob (knob, state(), "Glide");
    knob.slider.setMacroGUIState (&gui);
    knob.slider.setSize (200, 200); // corona between radius 32 and 42
    KRV_Knob_LookAndFeel look (diagnosticImages());

    macro (2).getMappingTree().appendChild (krvgui::mappingTree ("Glide", 0.0), nullptr);
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return knob.slider.macroAssigned[1]; }));

    auto silverish = [] (juce::Colour c) { return c.getAlpha() == 255 && c.getRed() > 150 && c.getBlue() > 150; };
    auto greenish = [] (juce::Colour c) { return krvgui::near (c, StyleSheet::Green, 12); };
    auto body = [] (juce::Colour c, int frame) { return isFrame (c, frame, bodyBlue); };

    // Coronas of another macro: neither ticks nor arc; of this macro (or all): ticks, no arc at amount 0.
    gui.setProperty ("coronasAreVisible", 3, nullptr);
    auto image = draw (look, knob.slider, 0.5f);
    EXPECT_FALSE (krvgui::near (at (image, 0.0, 60.0), juce::Colour (KRV_Knob_LookAndFeel::tickColour)));
    for (int shown : { 2, 5 })
    {
        gui.setProperty ("coronasAreVisible", shown, nullptr);
        image = draw (look, knob.slider, 0.5f);
        EXPECT_TRUE (krvgui::near (at (image, 0.0, 60.0), juce::Colour (KRV_Knob_LookAndFeel::tickColour))) << shown;
        EXPECT_TRUE (body (at (image, 20.0, 37.0), 63)) << shown;
    }

    // The amount is written into the mapping as a stored patch carries it (the macro's own setter
    // would also limit it by the knob's current value, which these drawings do not move).
    auto setAmount = [&] (float amount) {
        macro (2).getMapping ("Glide").setProperty ("amount", (double) amount, nullptr);
        return krvgui::pumpUntil ([&] { return knob.slider.macroAmounts[1] == amount; });
    };

    // Table: position, amount, angles (clockwise from 12 o'clock) inside and outside the arc.
    struct Case { float pos, amount; double inside, outside; };
    for (auto c : { Case { 0.5f, 0.2f, 20.0, -20.0 }, Case { 0.5f, 0.2f, 50.0, 60.0 }, Case { 0.5f, -0.2f, -20.0, 20.0 },
                    Case { 0.95f, 0.2f, 130.0, 140.0 }, Case { 0.95f, -0.2f, 70.0, 60.0 } })
    {
        ASSERT_TRUE (setAmount (c.amount)) << c.amount;
        image = draw (look, knob.slider, c.pos);
        const int frame = KRV_Knob_LookAndFeel::frameIndex (127, c.pos);
        EXPECT_FALSE (body (at (image, c.inside, 37.0), frame)) << c.pos << " " << c.amount << " at " << c.inside;
        EXPECT_TRUE (body (at (image, c.outside, 37.0), frame)) << c.pos << " " << c.amount << " at " << c.outside;
        EXPECT_TRUE (body (at (image, c.inside, 25.0), frame)) << "the ring is 10 pixels deep";
    }

    // Silver where the arc starts, full green from 0.15 of the travel (40.5 degrees) onwards.
    ASSERT_TRUE (setAmount (0.3f));
    image = draw (look, knob.slider, 0.5f);
    EXPECT_TRUE (silverish (at (image, 2.0, 40.0))) << at (image, 2.0, 40.0).toDisplayString (true);
    EXPECT_TRUE (greenish (at (image, 55.0, 36.0))) << at (image, 55.0, 36.0).toDisplayString (true);
    EXPECT_TRUE (greenish (at (image, 75.0, 36.0))) << at (image, 75.0, 36.0).toDisplayString (true);

    // Coronas hidden: nothing but the body.
    gui.setProperty ("coronasAreVisible", 0, nullptr);
    EXPECT_TRUE (body (at (draw (look, knob.slider, 0.5f), 20.0, 37.0), 63));
}

TEST_F (KnobFeedback, WhileLearningTheBadgeCoversTheKnobInsideAFifthOfItsWidth)
{
    VK_ModdedComponentWrapper knob;
    krvgui::bindKnob (knob, state(), "Glide");
    knob.slider.setSize (140, 140);
    KRV_Knob_LookAndFeel look ([] (const juce::String&) { return juce::Image(); }); // the badge alone

    auto painted = [] (const juce::Image& image, juce::Rectangle<int> area) {
        return krvgui::countPixels (image, area, [] (juce::Colour c) { return c.getAlpha() != 0; });
    };
    auto white = [] (const juce::Image& image) {
        return krvgui::countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; });
    };

    // No controller manager, or learning off: no badge.
    EXPECT_EQ (painted (draw (look, knob.slider, 0.5f), { 0, 0, 140, 140 }), 0);
    knob.slider.setMidiCCManager (controllers());
    EXPECT_EQ (painted (draw (look, knob.slider, 0.5f), { 0, 0, 140, 140 }), 0);

    // Learning: the grey badge fills (28, 28, 84, 84) exactly, with white text.
    controllers().getControllerTree().setProperty ("learn", true, nullptr);
    const auto image = draw (look, knob.slider, 0.5f);
    EXPECT_EQ (painted (image, { 28, 28, 84, 84 }), 84 * 84);
    EXPECT_EQ (painted (image, { 0, 0, 140, 140 }), 84 * 84);
    EXPECT_GT (white (image), 20) << "the text \"--\" of an unmapped control";

    // A small knob of another size: the margin follows the drawn width.
    knob.slider.setSize (100, 60);
    EXPECT_EQ (painted (draw (look, knob.slider, 0.5f), { 20, 20, 60, 20 }), 60 * 20);
    EXPECT_EQ (painted (draw (look, knob.slider, 0.5f), { 0, 0, 100, 60 }), 60 * 20);
}

TEST_F (KnobFeedback, ALockOverlayDimsTheKnobUnderItToSixtyPercent)
{
    VK_ModdedComponentWrapper knob;
    krvgui::bindKnob (knob, state(), "Glide");
    KRV_Knob_LookAndFeel look (diagnosticImages());
    knob.slider.setLookAndFeel (&look);
    krvgui::Host host (knob.slider, { 0, 0, 200, 200 });
    TranslucentOverlay overlay;
    host.addAndMakeVisible (overlay);
    overlay.setBounds (0, 0, 100, 220); // the knob's left half

    knob.slider.setValue (knob.slider.proportionOfLengthToValue (0.5), juce::dontSendNotification);
    const auto image = krvgui::render (host);
    const auto body = coded (63, bodyBlue);
    const auto dimmed = juce::Colour ((juce::uint8) (body.getRed() * 0.6f), (juce::uint8) (body.getGreen() * 0.6f),
                                      (juce::uint8) (body.getBlue() * 0.6f), (juce::uint8) 255);

    EXPECT_TRUE (krvgui::near (image.getPixelAt (110, 100), body)) << "uncovered";
    EXPECT_TRUE (krvgui::near (image.getPixelAt (90, 100), dimmed, 3)) << image.getPixelAt (90, 100).toDisplayString (true);
    EXPECT_TRUE (krvgui::near (image.getPixelAt (5, 5), juce::Colours::black.withAlpha (0.4f))) << "around the knob: the cover alone";
    knob.slider.setLookAndFeel (nullptr);
}
