// The XMod displays on the real processor: which sub-parameters each follows, the highlighted
// change and the dimmed rest (hold timer on the clock seam), control presses, typed values, the
// layout and the rendered dim and glow.

#include "gui/panels/KRV_XMod_Parameter_Display.h"
#include "gui/toolkit/KRV_Slider.h"
#include "harness/EditorProcessorFixture.h"
#include "VK_Shared_Lib/parameters/VK_XModProcessorParameterGenerator.h"

#include <gtest/gtest.h>
#include <thread>

using vantik::gui::XMod_Parameter_Display;

namespace
{
// Checks KRV_XMod_Parameter_Display with an LFO instance and an Env instance built on the real
// processor's state. The fixture sizes both displays in SetUp and converts between real and
// normalized values. It reads a sub-parameter's short name and parent name through
// ModulatorParameterBase, and it recognises the dimmed resting look: parent name shown, value
// label hidden, both labels at alpha 0xb2 and no effect on the name. The tests drive the displays
// by host automation, by sliderClicked, by typing into the value label and by resizing. They
// advance the TestClock to run out the 4000 ms hold that returns a display to rest.
struct XModDisplay : krvgui::EditorProcessorFixture
{
    void SetUp() override
    {
        lfo.setSize (480, 46);
        env.setSize (384, 46);
    }

    void setReal (const juce::String& id, float realValue) { param (id).setValueNotifyingHost (param (id).convertTo0to1 (realValue)); }
    // Reads the current real value so a control can start at the parameter's value.
    float realOf (const juce::String& id) { return param (id).convertFrom0to1 (param (id).getValue()); }

    // These are reference casts, so a parameter that is not a ModulatorParameterBase throws
    // std::bad_cast instead of returning null. The short name is the text a lit display shows
    // before ": ".
    static juce::String shortName (juce::RangedAudioParameter& p) { return dynamic_cast<vantik::ModulatorParameterBase&> (p).modulatorName; }
    static juce::String baseName (juce::RangedAudioParameter& p) { return dynamic_cast<vantik::ModulatorParameterBase&> (p).parentName; }

    /** The text the display shows for the sub-parameter's current value. */
    juce::String valueText (const juce::String& id) { return param (id).getText (param (id).getValue(), 6); }

    // Alpha of the label's text colour, which the tests compare against 0xb2 when dimmed and 0xff
    // when lit.
    static juce::uint8 alphaOf (juce::Label& l) { return l.findColour (juce::Label::textColourId).getAlpha(); }

    bool isDimmedRestingOn (KRV_XMod_Parameter_Display& d, const juce::String& baseID)
    {
        // The resting name is the parent name of the base's LfoDepth sub-parameter; for "Osc1Amp"
        // that is the name of Osc1Amp itself, as the next test checks.
        return d.nameLabel.getText() == baseName (param (baseID + "LfoDepth")) && ! d.valueLabel.isVisible()
               && alphaOf (d.nameLabel) == 0xb2 && alphaOf (d.valueLabel) == 0xb2
               && d.nameLabel.getComponentEffect() == nullptr;
    }

    // Declared before the displays, so it is constructed before them and destroyed after them.
    krvgui::TestClock clock;
    KRV_XMod_Parameter_Display lfo { state(), XMod_Parameter_Display::LFO };
    KRV_XMod_Parameter_Display env { state(), XMod_Parameter_Display::Env };
};
} // namespace

TEST_F (XModDisplay, BothRestDimmedOnTheNameOfTheFirstOscillatorsLevel)
{
    for (auto* d : { &lfo, &env })
    {
        EXPECT_TRUE (isDimmedRestingOn (*d, "Osc1Amp"));
        // Only the value label takes typed input, and it opens on a single click; the name label
        // cannot be edited.
        EXPECT_FALSE (d->nameLabel.isEditableOnSingleClick() || d->nameLabel.isEditableOnDoubleClick());
        EXPECT_TRUE (d->valueLabel.isEditableOnSingleClick());
        EXPECT_FALSE (d->isTimerRunning());
        EXPECT_EQ (d->labelEffect, &d->labelGlow);
    }
    EXPECT_EQ (KRV_XMod_Parameter_Display::glowColour(), juce::Colour (0xffe2f7f7));
    EXPECT_EQ (baseName (param ("Osc1AmpLfoDepth")), param ("Osc1Amp").getName (100));
}

TEST_F (XModDisplay, EachFollowsEverySubParameterOfItsKindAndNothingElse)
{
    // Counts the processor parameters that are XMod bases; the total must come to 36, each with
    // seven LFO and seven Env sub-parameters.
    int modulatable = 0;
    for (auto* p : static_cast<juce::AudioProcessor&> (*processor).getParameters())
    {
        auto* base = dynamic_cast<vantik::XModProcessorParameterGenerator::ParameterBase*> (p);
        if (base == nullptr)
            continue;
        ++modulatable;

        struct Kind { KRV_XMod_Parameter_Display* shows; KRV_XMod_Parameter_Display* quiet; juce::StringArray ids; };
        // Pairs the display that must follow a set of IDs with the one that must ignore it: LFO
        // IDs move only lfo, and Env IDs move only env.
        const Kind kinds[] = { { &lfo, &env, base->lfoParamIDs }, { &env, &lfo, base->envParamIDs } };
        for (const auto& k : kinds)
        {
            ASSERT_EQ (k.ids.size(), 7);
            for (const auto& id : k.ids)
            {
                // Calling timerCallback directly, as if the hold had run out, returns both
                // displays to rest before each change, so the quiet display's text can be compared
                // before and after.
                k.shows->timerCallback();
                k.quiet->timerCallback();
                const auto quietText = k.quiet->nameLabel.getText();

                auto& sub = param (id);
                // Moving the value across 0.5 (to 0.25 or 0.75) makes it differ from the current
                // value, whatever that was.
                sub.setValueNotifyingHost (sub.getValue() > 0.5f ? 0.25f : 0.75f);
                EXPECT_EQ (k.shows->nameLabel.getText(), shortName (sub) + ": ") << id;
                EXPECT_EQ (k.shows->valueLabel.getText(), valueText (id)) << id;
                EXPECT_EQ (k.quiet->nameLabel.getText(), quietText) << id;
            }
        }

        // The base parameter itself is not followed.
        lfo.timerCallback();
        const auto before = lfo.nameLabel.getText();
        auto& own = param (base->paramID);
        // The same crossing of 0.5 applied to the base parameter must leave the rested name
        // unchanged.
        own.setValueNotifyingHost (own.getValue() > 0.5f ? 0.1f : 0.9f);
        EXPECT_EQ (lfo.nameLabel.getText(), before) << base->paramID;
    }
    EXPECT_EQ (modulatable, 36);
}

TEST_F (XModDisplay, AutomationFromAHostThreadLightsTheDisplayThenItRestsOnThatParametersName)
{
    // Another parameter is selected; the automated one is what the display names afterwards.
    lfo.currentParameter = &param ("Osc2DetuneLfoDepth");
    lfo.displayParamName();

    struct Case { KRV_XMod_Parameter_Display* display; const char* id; };
    for (const auto& c : { Case { &lfo, "FilterFrequencyLfoRate" }, Case { &env, "FilterFrequencyEnvAttack" } })
    {
        auto& sub = param (c.id);
        const auto target = sub.getValue() > 0.5f ? 0.2f : 0.8f;
        // The change is made on a separate thread and joined. The display must hand it to the
        // message thread, which pumpUntil serves.
        std::thread host ([&] { sub.setValueNotifyingHost (target); });
        host.join();

        ASSERT_TRUE (krvgui::pumpUntil ([&] { return c.display->valueLabel.isVisible(); })) << c.id;
        EXPECT_EQ (c.display->nameLabel.getText(), shortName (sub) + ": ");
        EXPECT_EQ (c.display->valueLabel.getText(), valueText (c.id));
        EXPECT_EQ (alphaOf (c.display->nameLabel), 0xff);
        EXPECT_EQ (c.display->nameLabel.getComponentEffect(), &c.display->labelGlow);
        EXPECT_EQ (c.display->valueLabel.getComponentEffect(), &c.display->labelGlow);
        // A change starts a 4000 ms hold. After 3999 ms the value still shows, and the last
        // millisecond returns the display to rest on FilterFrequency's name.
        EXPECT_EQ (c.display->getTimerInterval(), 4000);

        clock.advance (3999);
        EXPECT_TRUE (c.display->valueLabel.isVisible());
        clock.advance (1);
        EXPECT_TRUE (isDimmedRestingOn (*c.display, "FilterFrequency")) << c.id;
        EXPECT_FALSE (c.display->isTimerRunning());
    }
    EXPECT_EQ (shortName (param ("FilterFrequencyLfoRate")), "LFO Rate");
}

TEST_F (XModDisplay, PressingAControlShowsItsSubParameterAtOnceAndAnUnknownNameChangesNothing)
{
    KRV_Slider control;
    control.setRange (0.0, 10.0);
    control.setName ("Osc2DetuneEnvDecay");
    control.setValue (realOf ("Osc2DetuneEnvDecay"), juce::dontSendNotification);
    // sliderClicked finds the sub-parameter by the control's name alone, so the name is the only
    // link between a control and what is shown.
    env.sliderClicked (&control);
    EXPECT_EQ (env.nameLabel.getText(), shortName (param ("Osc2DetuneEnvDecay")) + ": ");
    EXPECT_EQ (env.valueLabel.getText(), valueText ("Osc2DetuneEnvDecay"));
    EXPECT_EQ (env.currentParameter.load(), &param ("Osc2DetuneEnvDecay"));

    // A control named after no parameter leaves everything as it is, and the rest still works.
    control.setName ("NotAParameterEnvDecay");
    // An unknown name leaves currentParameter and the texts as they were. The hold from the
    // earlier click still brings the rest at 4000 ms.
    env.sliderClicked (&control);
    EXPECT_EQ (env.currentParameter.load(), &param ("Osc2DetuneEnvDecay"));
    EXPECT_EQ (env.nameLabel.getText(), shortName (param ("Osc2DetuneEnvDecay")) + ": ");
    clock.advance (4000);
    EXPECT_TRUE (isDimmedRestingOn (env, "Osc2Detune"));

    // A parameter that is not a sub-parameter is not shown either.
    control.setName ("Osc2Detune");
    // Osc2Detune is a base parameter, not a sub-parameter, so the display stays at rest.
    env.sliderClicked (&control);
    EXPECT_TRUE (isDimmedRestingOn (env, "Osc2Detune"));
}

TEST_F (XModDisplay, ATypedNumberSetsTheShownSubParameterAndOtherTextsPutTheValueBack)
{
    const juce::String id = "FilterFrequencyEnvAttack";
    auto& sub = param (id);

    struct Case { const char* typed; bool sets; };
    const Case cases[] = {
        { "2.5", true },   // a number: the parameter's own text conversion
        { "0.5 s", true }, // units written in letters are left to that conversion
        { "beats", true }, // letters only: handed unchanged to the conversion
        { "1/4", false },  // something other than letters after the number
        { "50 %", false },
    };

    for (const auto& c : cases)
    {
        // A fixed value followed by a forced timerCallback starts each case from rest with the
        // same stored value.
        sub.setValueNotifyingHost (0.123f);
        env.timerCallback();
        KRV_Slider control;
        control.setName (id);
        env.sliderClicked (&control); // shows the sub-parameter, value 0
        const auto before = sub.getValue();
        // Accepted text must give exactly what the parameter's own getValueForText gives; rejected
        // text must leave the value unchanged.
        const auto expected = c.sets ? sub.getValueForText (c.typed) : before;

        env.valueLabel.showEditor();
        ASSERT_NE (env.valueLabel.getCurrentTextEditor(), nullptr);
        env.valueLabel.getCurrentTextEditor()->setText (c.typed, false);
        env.valueLabel.hideEditor (false);

        EXPECT_FLOAT_EQ (sub.getValue(), expected) << c.typed;
        // Rejected text puts back the text of the clicked control's value, real 0, rather than the
        // text of the stored 0.123.
        EXPECT_EQ (env.valueLabel.getText(), c.sets ? valueText (id) : sub.getText (sub.convertTo0to1 (0.0f), 6)) << c.typed;
        EXPECT_TRUE (env.valueLabel.isVisible());
    }
}

TEST_F (XModDisplay, TheValueTakesTenXsAtMostAndTheNameTheRestBetweenTwentyFivePixelMargins)
{
    // The generic display sizes its font at 0.4 of the height, while the KRV display uses 0.6.
    XMod_Parameter_Display generic (state(), XMod_Parameter_Display::LFO);

    struct Case { XMod_Parameter_Display* display; float factor; int w, h; };
    for (const auto& c : { Case { &generic, 0.4f, 530, 46 }, Case { &lfo, 0.6f, 530, 46 }, Case { &lfo, 0.6f, 90, 46 },
                           Case { &env, 0.6f, 40, 46 }, Case { &env, 0.6f, 50, 20 }, Case { &generic, 0.4f, 200, -5 } })
    {
        c.display->setSize (c.w, c.h);
        // A negative height is treated as 0, as in the 200 by -5 case.
        const auto h = juce::jmax (0, c.h);
        const auto font = c.display->labelFont.withHeight (c.factor * (float) h);
        // Margins of 25 pixels on each side leave w - 50 pixels for the labels, or 0 when w is 50
        // or less.
        const auto inner = c.w > 50 ? c.w - 50 : 0;
        // The value label is as wide as ten X characters, rounded up, but never wider than the
        // inner width. At w 40 or 50 both labels are therefore 0 wide.
        const auto vw = juce::jmin ((int) std::ceil (font.getStringWidthFloat ("XXXXXXXXXX")), inner);

        // The value label sits flush right at 25 + inner - vw, and the name label fills the
        // remaining width from x 25.
        EXPECT_EQ (c.display->valueLabel.getBounds(), juce::Rectangle<int> (25 + inner - vw, 0, vw, h)) << c.w;
        EXPECT_EQ (c.display->nameLabel.getBounds(), juce::Rectangle<int> (25, 0, inner - vw, h)) << c.w;
        EXPECT_FLOAT_EQ (c.display->nameLabel.getFont().getHeight(), font.getHeight()); // the font's own lower limit at 0
        EXPECT_FLOAT_EQ (c.display->valueLabel.getFont().getHeight(), font.getHeight());
    }
    EXPECT_EQ (lfo.labelFont.getTypefaceName(), "Sintony");

    // The 40-pixel display: both labels empty at x 25.
    env.setSize (40, 46);
    EXPECT_EQ (env.nameLabel.getBounds(), juce::Rectangle<int> (25, 0, 0, 46));
    EXPECT_EQ (env.valueLabel.getBounds(), juce::Rectangle<int> (25, 0, 0, 46));
}

TEST_F (XModDisplay, RenderedTheHighlightIsOpaqueAndTheRestIsDimmedWithNoValue)
{
    // Returns the highest alpha of any pixel in the area, showing whether text was drawn there and
    // how opaque it is.
    auto maxAlpha = [] (const juce::Image& image, juce::Rectangle<int> area) {
        int m = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                m = juce::jmax (m, (int) image.getPixelAt (x, y).getAlpha());
        return m;
    };

    KRV_Slider control;
    control.setName ("Osc1AmpLfoRate");
    lfo.sliderClicked (&control);
    const auto lit = krvgui::render (lfo);
    // Above 0xd0 means lit text is drawn near fully opaque, well clear of the dimmed 0xb2.
    EXPECT_GT (maxAlpha (lit, lfo.nameLabel.getBounds()), 0xd0);
    EXPECT_GT (maxAlpha (lit, lfo.valueLabel.getBounds()), 0xd0);

    clock.advance (4000);
    const auto dimmed = krvgui::render (lfo);
    const auto nameAlpha = maxAlpha (dimmed, lfo.nameLabel.getBounds());
    EXPECT_GT (nameAlpha, 0x40);
    // The dimmed name must still be drawn, above 0x40, but no more opaque than the 0xb2 text alpha
    // plus a tolerance of 2.
    EXPECT_LE (nameAlpha, 0xb2 + 2);
    // The value label is hidden when at rest, so nothing is drawn in its area.
    EXPECT_EQ (maxAlpha (dimmed, lfo.valueLabel.getBounds()), 0); // hidden value
}
