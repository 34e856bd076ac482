// Where the instrument's knobs and faders take clicks.

#include "harness/ControlProbes.h"

#include <gtest/gtest.h>

TEST (KRV_Slider, AKnobIsHitOnlyInsideItsCentredBox)
{
    KRV_Slider knob;
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setSize (140, 140); // box 77 x 77 from (31, 31)

    struct Case { int x, y; bool hit; };
    // The box edges are inclusive: 31 and 107 hit, while 30 and 108 on either axis miss.
    const Case cases[] = { { 31, 31, true },  { 107, 107, true }, { 70, 70, true },  { 30, 70, false },
                           { 108, 70, false }, { 70, 30, false },  { 70, 108, false }, { 0, 0, false } };
    for (const auto& c : cases)
        EXPECT_EQ (knob.hitTest (c.x, c.y), c.hit) << c.x << "," << c.y;

    knob.setInterceptsMouseClicks (false, false);
    // With clicks turned off, even the centre of the box misses.
    EXPECT_FALSE (knob.hitTest (70, 70));
}

TEST (KRV_Slider, AFaderIsHitEverywhere)
{
    KRV_Slider fader;
    fader.setSize (40, 200);
    for (auto p : { juce::Point<int> (0, 0), { 39, 199 }, { 20, 100 }, { 1, 198 } })
        EXPECT_TRUE (fader.hitTest (p.x, p.y));
    // A full sweep of the range takes 520 pixels of drag.
    EXPECT_EQ (fader.getMouseDragSensitivity(), 520);
}

using KnobClicks = krvgui::EditorProcessorFixture;

TEST_F (KnobClicks, ClicksOnTheCoronaAreaDoNotMoveAKnob)
{
    VK_ModdedComponentWrapper knob;
    krvgui::bindKnob (knob, state(), "Glide");
    krvgui::Host host (knob.slider);
    krvgui::GestureProbe probe (param ("Glide"));

    // Both presses land outside the knob's body, so no gesture begins and the value stays at 0.
    krvgui::Mouse (host).drag ({ 10, 70 }, { 10, 0 });   // on the corona, left of the body
    krvgui::Mouse (host).drag ({ 70, 125 }, { 70, 20 }); // below the body
    EXPECT_EQ (real ("Glide"), 0.0f);
    EXPECT_EQ (probe.begins, 0);

    krvgui::Mouse (host).drag ({ 70, 100 }, { 70, 48 }); // on the body
    // A 52-pixel drag upwards, from 100 to 48, moves the knob 52 / 520 = 0.1 of its range.
    EXPECT_NEAR (norm ("Glide"), 0.1f, 1e-4f);
}
