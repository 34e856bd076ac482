// Click boxes of the instrument's film strips and switches; switch bundles with their attachments.

#include "gui/toolkit/KRV_FilmStripImage.h"
#include "gui/toolkit/SwitchWrapper.h"
#include "gui/toolkit/VK_FilmStripComponentWrapper.h"
#include "harness/ControlProbes.h"
#include "harness/DiagnosticImages.h"

#include <gtest/gtest.h>

TEST (KRV_FilmStripImage, IsHitInsideItsBoxAndAFaderStyleEverywhere)
{
    KRV_FilmStripImage wheel (krvgui::filmStrip (10, 4, false), 10, false);
    wheel.setSize (100, 200);

    // Each case probes one point at an edge of the box the fractions give: 0.55 of 100 x 200 is 55
    // x 110 from (22.5, 45), where column 22 already hits and 21 does not; 0.7 x 0.9 is 70 x 180
    // from (15, 10), so columns 15 to 84 and rows 10 to 189 hit.
    struct Case { float fx, fy; int x, y; bool hit; };
    const Case cases[] = { { 0.55f, 0.55f, 50, 100, true }, { 0.55f, 0.55f, 21, 100, false }, { 0.55f, 0.55f, 22, 100, true },
                           { 0.55f, 0.55f, 50, 44, false },  { 0.55f, 0.55f, 50, 45, true },   { 0.7f, 0.9f, 15, 10, true },
                           { 0.7f, 0.9f, 14, 10, false },    { 0.7f, 0.9f, 84, 189, true },    { 0.7f, 0.9f, 85, 100, false } };
    for (const auto& c : cases)
    {
        wheel.hitWidthFraction = c.fx;
        wheel.hitHeightFraction = c.fy;
        EXPECT_EQ (wheel.hitTest (c.x, c.y), c.hit) << c.fx << "x" << c.fy << " at " << c.x << "," << c.y;
    }

    // With a linear vertical style the box no longer applies: the corner (0, 0), outside the 0.7 x
    // 0.9 box, hits.
    wheel.setSliderStyle (juce::Slider::LinearVertical);
    EXPECT_TRUE (wheel.hitTest (0, 0));
    // Refusing clicks overrides the style: even the centre misses.
    wheel.setInterceptsMouseClicks (false, false);
    EXPECT_FALSE (wheel.hitTest (50, 100));
}

TEST (KRV_ImageSwitch, TheReducedHitAreaIsTheCentred65PercentBox)
{
    KRV_ImageSwitch button (krvgui::solid (juce::Colours::white), krvgui::solid (juce::Colours::black));
    button.setSize (100, 40); // box 65 x 26 from (17, 7)
    // Until reducedHitArea is set the whole bounds hit, corner included.
    EXPECT_TRUE (button.hitTest (0, 0));

    button.reducedHitArea = true;
    struct Case { int x, y; bool hit; };
    // 65 percent of 100 x 40 centres at 17.5 and 7, so columns 17 to 81 and rows 7 to 32 hit, with
    // one miss just past each edge.
    const Case cases[] = { { 17, 7, true }, { 81, 32, true }, { 16, 20, false }, { 82, 20, false }, { 50, 6, false }, { 50, 33, false } };
    for (const auto& c : cases)
        EXPECT_EQ (button.hitTest (c.x, c.y), c.hit) << c.x << "," << c.y;

    button.setInterceptsMouseClicks (false, false);
    EXPECT_FALSE (button.hitTest (50, 20));
}

using SwitchBundles = krvgui::EditorProcessorFixture;

TEST_F (SwitchBundles, ASwitchWithItsAttachmentWritesItsParameterAndARadioGroupKeepsOneOn)
{
    SwitchWrapper state (krvgui::solid (juce::Colours::white), krvgui::solid (juce::Colours::black));
    EXPECT_TRUE (state.button.hasTwoImages);
    state.button.setClickingTogglesState (true);
    // The attachment ties the button to Osc1State through the fixture's undo manager, so a click
    // must reach the parameter, not only the toggle.
    state.attachment = std::make_unique<vantik::gui::ButtonAttachment> (*this->state().getParameter ("Osc1State"), state.button, this->state().undoManager);
    krvgui::Host host (state.button, { 0, 0, 40, 40 });

    // The parameter counts as on above 0.5 normalised; whatever its start, one click must flip it.
    const bool before = norm ("Osc1State") > 0.5f;
    krvgui::Mouse (host).click ({ 20, 20 });
    EXPECT_EQ (norm ("Osc1State") > 0.5f, ! before);

    // Three push switches of one group: pressing one turns the others off.
    GroupSwitchWrapper modes[3] = { GroupSwitchWrapper (krvgui::solid (juce::Colours::grey)),
                                    GroupSwitchWrapper (krvgui::solid (juce::Colours::grey)),
                                    GroupSwitchWrapper (krvgui::solid (juce::Colours::grey)) };
    juce::Component panel;
    panel.setSize (120, 40);
    // Each switch gets a 40-pixel column of the 120-wide panel and radio group 7, so clicks at x
    // 60 and 100 press the second, then the third.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE (modes[i].button.hasTwoImages);
        modes[i].groupIndex = i;
        modes[i].button.setRadioGroupId (7);
        modes[i].button.setClickingTogglesState (true);
        panel.addAndMakeVisible (modes[i].button);
        modes[i].button.setBounds (i * 40, 0, 40, 40);
    }

    krvgui::Mouse mouse (panel);
    mouse.click ({ 60, 20 });
    mouse.click ({ 100, 20 });
    EXPECT_FALSE (modes[0].button.getToggleState());
    EXPECT_FALSE (modes[1].button.getToggleState());
    EXPECT_TRUE (modes[2].button.getToggleState());
}

TEST_F (SwitchBundles, AFilmStripWrapperBindsItsStripThroughTheAttachment)
{
    VK_FilmStripComponentWrapper wave (krvgui::filmStrip (6, 4, false), 6, false);
    wave.attachment = std::make_unique<vantik::gui::SliderAttachment> (&param ("Osc1Waveform"), wave.filmStrip, &undo(), false, true);
    wave.filmStrip.setSize (4, 4);

    // The value is set on the parameter as a host would, so it must travel through the attachment:
    // real 5 gives slider value 5 and the strip draws frame 5.
    param ("Osc1Waveform").setValueNotifyingHost (param ("Osc1Waveform").convertTo0to1 (5.0f));
    EXPECT_EQ (wave.filmStrip.getValue(), 5.0);
    EXPECT_EQ (krvgui::frameOf (krvgui::render (wave.filmStrip).getPixelAt (2, 2)), 5);
}
