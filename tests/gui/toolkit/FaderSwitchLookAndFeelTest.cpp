// The fader and switch looks: strip frames by position, tick scale and macro-amount bar, switch
// pictures and halves, the pan-mode and waveform switches, and the MIDI badges while learning.

#include "gui/toolkit/KRV_Slider_LookAndFeel.h"
#include "gui/toolkit/KRV_SwitchLookAndFeelBase.h"
#include "gui/toolkit/PanModeToggleButtonLookAndFeel.h"
#include "gui/toolkit/SwitchWrapper.h"
#include "gui/toolkit/WaveformToggleButtonLookAndFeel.h"
#include "harness/ControlProbes.h"
#include "harness/DiagnosticImages.h"

#include "VK_Shared_Lib/gui/VK_SwitchLookAndFeelBase.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// The green that the tick scale and the macro amount bar are drawn in, per the checks below.
const juce::Colour tick (0xff69d88c);

/** An image source that knows these names only. */
template <typename Source>
Source imagesOf (std::map<juce::String, juce::Image> names)
{
    // The map is moved into a shared_ptr so every copy of the returned callable reads one map. An
    // unknown name gives a null juce::Image, which the looks treat as missing artwork.
    auto shared = std::make_shared<std::map<juce::String, juce::Image>> (std::move (names));
    return [shared] (const juce::String& name) {
        auto it = shared->find (name);
        return it == shared->end() ? juce::Image() : it->second;
    };
}

// A source with no artwork at all, used to reach the looks' drawing paths that use no pictures.
KRV_Slider_LookAndFeel::ImageSource noImages() { return [] (const juce::String&) { return juce::Image(); }; }

/** A fader of this size over 0..1 at this proportion. */
struct Fader
{
    // Over the range 0..1 the value equals the proportion, so the frame and cap maths below can be
    // read directly from it. dontSendNotification keeps the setup from calling listeners.
    Fader (int w, int h, double proportion)
    {
        slider.setSliderStyle (juce::Slider::LinearVertical);
        slider.setRange (0.0, 1.0);
        slider.setValue (proportion, juce::dontSendNotification);
        slider.setSize (w, h);
    }

    /** The look drawing the fader into (0, 0, w, h) with the framework's cap position for its value. */
    juce::Image draw (KRV_Slider_LookAndFeel& look)
    {
        const int w = slider.getWidth(), h = slider.getHeight();
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        // Low-quality resampling keeps scaled strip frames from blending with their neighbours, so
        // frameOf can read back a single frame's colour.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        // The cap position is measured from the top: value 0 puts it at h, and 1 puts it at 0. For
        // example, 0.25 on 318 gives 318 × 0.75 = 238.5. The slider's top and bottom positions are
        // passed as h and 0.
        const float pos = (float) h * (1.0f - (float) slider.getValue());
        look.drawLinearSlider (g, 0, 0, w, h, pos, (float) h, 0.0f, juce::Slider::LinearVertical, slider);
        return image;
    }

    vantik::gui::Slider slider;
};

/** The bounds of the pixels that are not fully transparent. */
juce::Rectangle<int> paintedArea (const juce::Image& image)
{
    // Unions a 1 by 1 rectangle for each pixel that is not fully transparent. The isEmpty branch
    // stops the initial empty rectangle at the origin from being pulled into the union. An
    // all-transparent image gives the empty rectangle the tests read as "nothing drawn".
    juce::Rectangle<int> area;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
    return area;
}

juce::Image drawSwitch (juce::LookAndFeel& look, juce::ToggleButton& button)
{
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    look.drawToggleButton (g, button, false, false);
    return image;
}

// For even sizes this is the pixel just right of and below the exact middle.
juce::Colour centreOf (const juce::Image& image) { return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2); }
} // namespace

TEST (FaderLook, TheFaderShowsTheFrameOfItsValue)
{
    KRV_Slider_LookAndFeel look (imagesOf<KRV_Slider_LookAndFeel::ImageSource> ({ { "KR2_Fader.png", krvgui::filmStrip (127, 8, false) } }));
    // The look takes the frame count and frame size from the strip image it is given.
    EXPECT_EQ (look.numFrames, 127);
    EXPECT_EQ (look.frameHeight, 8);
    EXPECT_EQ (look.frameWidth, 8);

    struct Case { double proportion; int frame; };
    // The frame index is the proportion times 126, truncated. For example, 0.25 × 126 = 31.5 gives
    // 31, and 1.0 gives the last frame, 126.
    for (auto c : { Case { 0.0, 0 }, Case { 0.5, 63 }, Case { 1.0, 126 }, Case { 0.25, 31 } })
    {
        Fader fader (64, 318, c.proportion);
        const auto image = fader.draw (look);
        // Two distant pixels, one near the top centre and one near the bottom left, must both show
        // the chosen frame, so the frame fills the fader.
        EXPECT_EQ (krvgui::frameOf (image.getPixelAt (32, 10)), c.frame) << c.proportion;
        EXPECT_EQ (krvgui::frameOf (image.getPixelAt (5, 300)), c.frame) << c.proportion;
    }

    // Without the artwork: no frame sizes and nothing drawn.
    KRV_Slider_LookAndFeel bare (noImages());
    // Without artwork the strip stays null and both frame sizes stay 0, so nothing can be cut from
    // it.
    EXPECT_TRUE (bare.faderFilmStrip.isNull());
    EXPECT_EQ (bare.frameHeight, 0);
    EXPECT_EQ (bare.frameWidth, 0);
    Fader fader (64, 318, 0.5);
    EXPECT_TRUE (paintedArea (fader.draw (bare)).isEmpty());
}

TEST (FaderLook, TickScaleGeometryAndWhenItShows)
{
    // Lines at y + t + 2 and on by truncated quarters of the inner height, t = int (0.13 height).
    struct Case { int y, height; std::vector<int> lines; };
    // For height 318, t = int (41.34) = 41, so the first line is at 0 + 41 + 2 = 43. The step is
    // int ((318 − 82) / 4) = 59. For height 100, t = 13 and the step is int (74 / 4) = 18. Heights
    // of 3 or less give t = 0 and a single line at 2.
    for (const auto& c : { Case { 0, 318, { 43, 102, 161, 220, 279 } }, Case { 0, 100, { 15, 33, 51, 69, 87 } },
                           Case { 10, 100, { 25, 43, 61, 79, 97 } }, Case { 0, 2, { 2 } }, Case { 0, 0, { 2 } }, Case { 0, 3, { 2 } } })
        EXPECT_EQ (KRV_Slider_LookAndFeel::tickHeights (c.y, 64, c.height), c.lines) << c.y << " " << c.height;

    KRV_Slider_LookAndFeel look (noImages());
    Fader fader (64, 318, 0.5);

    // Table: macro assigned, coronas shown, macro dragged over, ticks expected.
    struct Show { bool assigned, corona, highlight, ticks; };
    for (auto c : { Show { true, true, false, true }, Show { true, false, false, false }, Show { false, true, false, false },
                    Show { false, false, true, true }, Show { false, false, false, false } })
    {
        // Ticks show when a macro is assigned and coronas are shown, or whenever a macro is being
        // dragged over, whatever the other two flags are.
        fader.slider.macroAssigned[3] = c.assigned;
        fader.slider.showCorona = c.corona;
        fader.slider.macroHighlight = c.highlight;
        const auto image = fader.draw (look);
        // Lines from x + m to x + m + w', m = int (0.15 x 64) = 9, with round caps.
        EXPECT_EQ (krvgui::near (image.getPixelAt (32, 161), tick), c.ticks) << c.assigned << c.corona << c.highlight;
        EXPECT_EQ (krvgui::near (image.getPixelAt (10, 279), tick), c.ticks);
        EXPECT_EQ (image.getPixelAt (32, 130).getAlpha(), 0) << "between the lines";
        EXPECT_EQ (image.getPixelAt (2, 161).getAlpha(), 0) << "outside the margin";
    }

    // While the drop blink runs the assigned fader shows no ticks.
    fader.slider.macroAssigned[3] = fader.slider.showCorona = true;
    fader.slider.macroHighlight = false;
    // Any running timer counts as the drop blink. The long interval keeps it from firing during
    // the draw, and stopping it afterwards leaves the slider idle.
    fader.slider.startTimer (100000);
    EXPECT_FALSE (krvgui::near (fader.draw (look).getPixelAt (32, 161), tick));
    fader.slider.stopTimer();
}

TEST (FaderLook, TheMacroAmountBarRunsFromTheCapAndTurnsGreenWithinFortyPixels)
{
    // A 318-pixel fader: track from 45, 228 long; cap at 273 at the bottom, 45 at the top.
    struct Case { double proportion; float amount, cap, end, green; };
    // The cap is 45 + 228 × (1 − proportion): 273 at 0 and 159 at 0.5. The green point is 40 from
    // the cap in the amount's direction, or at the end when the bar is shorter. Only the end is
    // clamped to the track: at proportion 0 with −0.5 the end stays at 273 while green sits at
    // 313.
    for (auto c : { Case { 0.0, 0.1f, 273.0f, 250.7f, 250.7f }, Case { 0.0, 0.5f, 273.0f, 161.5f, 233.0f },
                    Case { 1.0, -0.1f, 45.0f, 67.3f, 67.3f }, Case { 1.0, -0.5f, 45.0f, 156.5f, 85.0f },
                    Case { 0.0, -0.5f, 273.0f, 273.0f, 313.0f }, Case { 1.0, 1.0f, 45.0f, 45.0f, 5.0f },
                    Case { 0.5, 0.1f, 159.0f, 134.2f, 134.2f } })
    {
        const float pos = 318.0f * (1.0f - (float) c.proportion);
        const auto bar = KRV_Slider_LookAndFeel::amountBar (0, 0, 64, 318, pos, (float) c.proportion, c.amount, 318);
        EXPECT_NEAR (bar.capY, c.cap, 1e-3f) << c.proportion << " " << c.amount;
        EXPECT_NEAR (bar.endY, c.end, 1e-3f) << c.proportion << " " << c.amount;
        EXPECT_NEAR (bar.greenY, c.green, 1e-3f) << c.proportion << " " << c.amount;
        EXPECT_EQ (bar.x, 18.0f);
    }

    // A degenerate area (height not below y) puts the cap at the top rather than dividing by zero.
    EXPECT_EQ (KRV_Slider_LookAndFeel::amountBar (0, 50, 64, 50, 60.0f, 0.5f, 0.1f, 318).capY, 45.0f);

    KRV_Slider_LookAndFeel look (noImages());
    Fader fader (64, 318, 0.0);
    fader.slider.showCorona = true;
    fader.slider.macroAmounts[0] = 0.3f;
    // The bar uses the sum of the macro amounts across slots.
    fader.slider.macroAmounts[2] = 0.2f; // summed: 0.5, bar from 273 up to 161.5

    auto image = fader.draw (look);
    // Row 200 is more than 40 above the cap at 273, where full green starts at 233. Row 271, 2
    // pixels from the cap, is still nearly transparent.
    EXPECT_TRUE (krvgui::near (image.getPixelAt (20, 200), tick)) << "full green beyond 40 pixels from the cap";
    EXPECT_TRUE (krvgui::near (image.getPixelAt (20, 163), tick));
    EXPECT_LT (image.getPixelAt (20, 271).getAlpha(), 30) << "it fades in from the cap";
    EXPECT_EQ (image.getPixelAt (20, 158).getAlpha(), 0) << "it ends at the amount";
    // Columns 17 and 24 sit just either side of the bar's columns 18 to 23.
    EXPECT_EQ (image.getPixelAt (17, 200).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (24, 200).getAlpha(), 0) << "six pixels wide";

    // Downward, and nothing when the amounts sum to 0 or coronas are hidden.
    fader.slider.setValue (1.0, juce::dontSendNotification);
    fader.slider.macroAmounts[0] = -0.3f;
    fader.slider.macroAmounts[2] = -0.2f;
    image = fader.draw (look);
    EXPECT_TRUE (krvgui::near (image.getPixelAt (20, 120), tick));
    EXPECT_EQ (image.getPixelAt (20, 30).getAlpha(), 0);

    // With −0.3 + 0.3 = 0 there is no bar to draw.
    fader.slider.macroAmounts[2] = 0.3f;
    EXPECT_TRUE (paintedArea (fader.draw (look)).isEmpty());
    fader.slider.macroAmounts[2] = 0.0f;
    fader.slider.showCorona = false;
    EXPECT_TRUE (paintedArea (fader.draw (look)).isEmpty());
}

TEST (SwitchLooks, TheBaseLookDrawsTheWholePictureOfTheState)
{
    vantik::gui::SwitchLookAndFeelBase look;
    // The switch is built with empty pictures, so the base look draws only its own onImage and
    // offImage.
    vantik::gui::ImageSwitch button ({}, {});
    button.setSize (30, 20);
    EXPECT_TRUE (paintedArea (drawSwitch (look, button)).isEmpty()) << "no pictures: nothing";

    look.onImage = krvgui::solid (juce::Colours::red, 6, 6);
    look.offImage = krvgui::solid (juce::Colours::blue, 6, 6);
    // 6 by 6 pictures are stretched over the whole 30 by 20 button.
    EXPECT_EQ (paintedArea (drawSwitch (look, button)), button.getLocalBounds());
    EXPECT_EQ (centreOf (drawSwitch (look, button)), juce::Colours::blue);
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (centreOf (drawSwitch (look, button)), juce::Colours::red);
}

TEST (SwitchLooks, OnePictureHoldsBothHalvesAndInvertingExchangesThem)
{
    const auto left = krvgui::frameColour (1), right = krvgui::frameColour (2);
    const auto on = krvgui::frameColour (3), off = krvgui::frameColour (4);

    // Table: two pictures, inverted, toggle state, colour shown.
    struct Case { bool twoImages, inverted, toggled; juce::Colour shown; };
    // With one picture, the left half shows off and the right half shows on, and inverting swaps
    // them. With two pictures, the off and on pictures are shown whole.
    for (auto c : { Case { false, false, false, left }, Case { false, false, true, right },
                    Case { false, true, false, right }, Case { false, true, true, left },
                    Case { true, false, false, off }, Case { true, false, true, on } })
    {
        KRV_SwitchLookAndFeelBase look;
        std::unique_ptr<SwitchWrapper> wrapper = c.twoImages ? std::make_unique<SwitchWrapper> (krvgui::solid (on), krvgui::solid (off))
                                                             : std::make_unique<SwitchWrapper> (krvgui::halves (left, right));
        auto& button = wrapper->button;
        button.isInverted = c.inverted;
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.setSize (40, 40);
        const auto image = drawSwitch (look, button);
        // reduced (1) skips the edge pixels, where scaling may blend. The check inside allows no
        // tolerance at all.
        EXPECT_TRUE (krvgui::isUniform (image, image.getBounds().reduced (1), c.shown, 0)) << c.twoImages << c.inverted << c.toggled;
    }

    // A half is int (width x 0.5) wide.
    const auto odd = krvgui::halves (left, right, 41, 20);
    // For 41 columns, int (20.5) = 20. The right half starts at 20 and is also 20 wide, so column
    // 40 is never shown.
    EXPECT_EQ (KRV_SwitchLookAndFeelBase::halfOf (odd, false), juce::Rectangle<int> (0, 0, 20, 20));
    EXPECT_EQ (KRV_SwitchLookAndFeelBase::halfOf (odd, true), juce::Rectangle<int> (20, 0, 20, 20));
}

TEST (SwitchLooks, ThePanModeAndWaveformLooksDrawTheirOwnPictures)
{
    std::map<juce::String, juce::Image> art;
    int n = 0;
    // Stores a solid picture of the next numbered frame colour under the name and returns that
    // colour to use as the expectation.
    auto add = [&] (const juce::String& name) { art[name] = krvgui::solid (krvgui::frameColour (++n), 8, 8); return krvgui::frameColour (n); };
    const auto centreOn = add ("Pan Spread/Center_On.png"), centreOff = add ("Pan Spread/Center_Off.png");
    const auto randomOn = add ("Pan Spread/Random_On.png"), randomOff = add ("Pan Spread/Random_Off.png");
    const auto squareOn = add ("Waveforms/Waveform-7-on.png"), squareOff = add ("Waveforms/Waveform-7-off.png");
    const auto images = imagesOf<KRV_SwitchLookAndFeelBase::ImageSource> (art);

    // A radio switch of two pictures shows the look's pictures whatever it was built with.
    SwitchWrapper radio (krvgui::solid (juce::Colours::white), krvgui::solid (juce::Colours::black));
    radio.button.setSize (30, 30);
    PanModeToggleButtonLookAndFeel centred (PanModeToggleButtonLookAndFeel::centred, images);
    PanModeToggleButtonLookAndFeel random (PanModeToggleButtonLookAndFeel::random, images);
    WaveformToggleButtonLookAndFeel square (vantik::ryn::dsp::Lfo::Square, images);
    struct Case { KRV_SwitchLookAndFeelBase& look; juce::Colour whenOn, whenOff; };
    for (auto c : { Case { centred, centreOn, centreOff }, Case { random, randomOn, randomOff }, Case { square, squareOn, squareOff } })
    {
        EXPECT_FALSE (c.look.takeImagesFromSwitch);
        radio.button.setToggleState (true, juce::dontSendNotification);
        EXPECT_EQ (centreOf (drawSwitch (c.look, radio.button)), c.whenOn);
        radio.button.setToggleState (false, juce::dontSendNotification);
        EXPECT_EQ (centreOf (drawSwitch (c.look, radio.button)), c.whenOff);
    }

    // Every wave type has its artwork number; unknown types and modes get no pictures and draw nothing.
    using W = vantik::ryn::dsp::Lfo;
    // The expected artwork number for each wave type value 0 to 9, in order.
    const int numbers[] = { 1, 2, 7, 3, 5, 4, 6, 8, 9, 10 };
    for (int type = 0; type < 10; ++type)
    {
        const auto names = WaveformToggleButtonLookAndFeel::imageNames ((W::WfType) type);
        EXPECT_EQ (names.first, "Waveforms/Waveform-" + juce::String (numbers[type]) + "-on.png");
        EXPECT_EQ (names.second, "Waveforms/Waveform-" + juce::String (numbers[type]) + "-off.png");
    }
    // Type 10 lies past the ten types checked above, and pan mode 2 is neither of the named modes
    // used above. Both must leave the look without pictures.
    WaveformToggleButtonLookAndFeel unknownWave ((W::WfType) 10, images);
    PanModeToggleButtonLookAndFeel unknownPan ((PanModeToggleButtonLookAndFeel::PanMode) 2, images);
    for (KRV_SwitchLookAndFeelBase* look : std::initializer_list<KRV_SwitchLookAndFeelBase*> { &unknownWave, &unknownPan })
    {
        EXPECT_TRUE (look->currentOnImage.isNull());
        EXPECT_TRUE (paintedArea (drawSwitch (*look, radio.button)).isEmpty());
    }
}

TEST (SwitchLooks, TheSharedLookTakesThePicturesOfEachSwitchItDraws)
{
    // One look draws two switches, taking each switch's pictures as it draws it. It keeps the
    // pictures of the last switch drawn.
    KRV_SwitchLookAndFeelBase look;
    SwitchWrapper first (krvgui::solid (juce::Colours::red), krvgui::solid (juce::Colours::blue));
    SwitchWrapper second (krvgui::solid (juce::Colours::green), krvgui::solid (juce::Colours::yellow));
    for (auto* w : { &first, &second })
    {
        w->button.setSize (20, 20);
        w->button.setToggleState (true, juce::dontSendNotification);
    }
    EXPECT_EQ (centreOf (drawSwitch (look, first.button)), juce::Colours::red);
    EXPECT_EQ (centreOf (drawSwitch (look, second.button)), juce::Colours::green);
    EXPECT_EQ (look.currentOffImage, second.button.offImage);
}

using LearnBadges = krvgui::EditorProcessorFixture;

TEST_F (LearnBadges, FadersSwitchesAndKnobsShowTheirControllerBadgeInTheirAreaWhileLearning)
{
    // The fader and the switch share the fixture's controller manager, so the single learn flag
    // set below shows both badges.
    VK_ModdedComponentWrapper fader;
    krvgui::bindKnob (fader, state(), "OutputGain", juce::Slider::LinearVertical);
    fader.slider.setSize (60, 300);
    fader.slider.setMidiCCManager (controllers());

    SwitchWrapper button (krvgui::solid (juce::Colours::transparentBlack), krvgui::solid (juce::Colours::transparentBlack));
    button.button.setName ("Osc1State");
    button.button.setSize (80, 40);
    button.button.setMidiCCManager (controllers());

    vantik::gui::SwitchLookAndFeelBase baseLook;
    baseLook.onImage = baseLook.offImage = krvgui::solid (juce::Colours::transparentBlack);
    KRV_SwitchLookAndFeelBase switchLook;
    KRV_Slider_LookAndFeel faderLook (noImages());

    auto drawFader = [&] {
        juce::Image image (juce::Image::ARGB, 60, 300, true);
        juce::Graphics g (image);
        // The fader is drawn in the band from 10 to 290 of its 300-high image, while the slider
        // itself is 300 high.
        faderLook.drawLinearSlider (g, 0, 10, 60, 280, 150.0f, 290.0f, 10.0f, juce::Slider::LinearVertical, fader.slider);
        return image;
    };

    // With transparent pictures and no fader artwork nothing is painted, so any pixel after
    // learning starts belongs to a badge.
    EXPECT_TRUE (paintedArea (drawFader()).isEmpty());
    EXPECT_TRUE (paintedArea (drawSwitch (switchLook, button.button)).isEmpty());

    // For the fader, m = 0.4 × 280 = 112 is taken from both the top and the bottom of the
    // 300-pixel slider: 300 − 224 = 76. For switches, 0.1 × 80 = 8 on every side gives 80 − 16 =
    // 64 by 40 − 16 = 24.
    controllers().getControllerTree().setProperty ("learn", true, nullptr);
    // Fader: m = 0.4 x the drawn height (280): (0, 112, 60, 76).
    EXPECT_EQ (paintedArea (drawFader()), juce::Rectangle<int> (0, 112, 60, 76));
    // Switches: m = 0.1 x width: (8, 8, 64, 24).
    EXPECT_EQ (paintedArea (drawSwitch (switchLook, button.button)), juce::Rectangle<int> (8, 8, 64, 24));
    // The base look draws the same badge as the derived switch look.
    EXPECT_EQ (paintedArea (drawSwitch (baseLook, button.button)), juce::Rectangle<int> (8, 8, 64, 24));
}
