// The front panel inside the real editor: every child at its native place, the background drawn
// only in the normal view (from the first paint on), the overload light following the processor's
// voice level, the parameter display hearing every control once, and controller learn uncovering
// the release knobs of envelope type 0.

#include "harness/EditorFixture.h"
#include "support/TestSupport.h"

using namespace krvgui;
namespace StateNodes = Constants::StateNodes;
using Layout = KRV_Main_Section::Layout;

namespace
{
struct FrontPanel : EditorFixture
{
};
} // namespace

TEST_F (FrontPanel, PlacesEveryPanelAtItsNativeRectangleInBothViews)
{
    openEditor();

    for (bool extended : { true, false })
    {
        setSetting (StateNodes::ExtendMode, extended);
        auto& f = frontPanel();
        const std::pair<juce::Component*, juce::Rectangle<int>> places[] = {
            { &f.controllersPanel, Layout::controllers },     { &f.oscPanel, Layout::osc },
            { &f.oscModPanel, Layout::oscMod },               { &f.mixerPanel, Layout::mixer },
            { &f.filterPanel, Layout::filter },               { &f.vcaPanel, Layout::vca },
            { &f.overloadLight, Layout::overloadLight },      { &f.settingsPanel, Layout::settings },
            { &f.performPanel, Layout::perform },             { &f.macroPanel, Layout::macro },
            { &f.outputPanel, Layout::output },               { &f.tempoDisplay.display, Layout::tempoDisplay },
            { &f.patchStrip, Layout::patchStrip },            { f.settingsButton.get(), Layout::settingsButton },
            { &f.learnControls, { 1777, 1233, 55, 133 } },
        };

        // In the extended view the front panel sits at y 361 of the root, where the native
        // rectangles were measured; in the normal view everything moves up by those 361 units.
        const int shift = extended ? 0 : -361;
        int index = 0;
        for (auto& [child, native] : places)
        {
            SCOPED_TRACE (juce::String (index++) + (extended ? " extended" : " normal"));
            EXPECT_EQ (inRoot (*child), native.translated (0, shift));
            EXPECT_TRUE (child->isVisible());
        }

        // The learn button and the clear button inside the learn controls.
        EXPECT_EQ (inRoot (f.learnControls.learnButton), juce::Rectangle<int> (1785, 1233 + shift, 39, 23));
        EXPECT_EQ (inRoot (f.learnControls.clearButton), juce::Rectangle<int> (1785, 1308 + shift, 39, 23));
    }

    // The overload light is the bottom-most child: the panels over its rectangle draw above it.
    EXPECT_EQ (frontPanel().getIndexOfChildComponent (&frontPanel().overloadLight), 0);
}

TEST_F (FrontPanel, DrawsItsBackgroundOnlyInTheNormalViewFromTheFirstPaint)
{
    for (bool extended : { true, false })
    {
        SCOPED_TRACE (extended ? "extended" : "normal");
        setSetting (StateNodes::ExtendMode, extended);
        setSetting (StateNodes::EditorSkin, (int) SkinHandler::Dark);
        openEditor();
        auto& f = frontPanel();
        EXPECT_EQ (f.isDrawingBackground(), ! extended);

        // Paint the front panel alone: with the background drawn, its corner shows the image;
        // without, nothing is drawn there.
        const auto image = render (f);
        const auto corner = image.getPixelAt (2, 2);
        if (extended)
            EXPECT_EQ (corner.getAlpha(), 0);
        else
            EXPECT_TRUE (near (corner, f.getBackgroundImage().getPixelAt (2, 2), 8));
        closeEditor();
    }
}

TEST_F (FrontPanel, TheOverloadLightFollowsALoudChord)
{
    openEditor();
    EXPECT_EQ (frontPanel().getTimerInterval(), KRV_Main_Section::overloadFeedIntervalMs);
    EXPECT_EQ (frontPanel().overloadLight.getFrameIndex(), 0);

    // The voice level measures the feedback path: feedback on, at full amount.
    param ("ExternalInputState").setValueNotifyingHost (1.0f);
    param ("ExternalInputAmp").setValueNotifyingHost (1.0f);
    processor->prepareToPlay (48000.0, 480);
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    for (int note : { 36, 43, 48, 52, 55, 60, 64, 67 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
    for (int b = 0; b < 50; ++b)
    {
        buffer.clear();
        processor->processBlock (buffer, midi);
        midi.clear();
    }
    ASSERT_GT (processor->getPublishedVoiceLevel(), 0.0f);

    EXPECT_TRUE (pumpUntil ([&] { return frontPanel().overloadLight.getFrameIndex() > 0; }));
    processor->releaseResources();
}

TEST_F (FrontPanel, TheParameterDisplayHearsEveryControlOnce)
{
    openEditor();
    auto& display = frontPanel().getParameterDisplay();

    int controls = 0;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* s = dynamic_cast<vantik::gui::Slider*> (child))
            {
                EXPECT_TRUE (s->listeners.contains (&display)) << s->getName();
                EXPECT_EQ (s->listeners.size(), 1) << s->getName();
                ++controls;
            }
            walk (*child);
        }
    };
    walk (frontPanel());
    EXPECT_GT (controls, 30);

    // Clicking a knob shows its parameter.
    vantik::gui::Slider* knob = nullptr;
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* s = dynamic_cast<vantik::gui::Slider*> (child); s != nullptr && s->getName() == "FilterFrequency")
                knob = s;
            find (*child);
        }
    };
    find (frontPanel());
    ASSERT_NE (knob, nullptr);
    display.sliderClicked (knob);
    EXPECT_EQ (display.currentParameter.load(), state().getParameter ("FilterFrequency"));
}

TEST_F (FrontPanel, LearningUncoversTheReleaseKnobsOfEnvelopeTypeZero)
{
    struct Case
    {
        float envType;
        bool learnAtOpening;
    };
    for (auto c : { Case { 0.0f, false }, Case { 0.0f, true }, Case { 1.0f, false } })
    {
        SCOPED_TRACE (juce::String ("EnvType ") + juce::String (c.envType) + (c.learnAtOpening ? ", learning at opening" : ""));
        param ("EnvType").setValueNotifyingHost (c.envType);
        auto& learn = controllers().getControllerTree();
        learn.setProperty (StateNodes::MidiLearn, c.learnAtOpening, nullptr);
        openEditor();
        auto& f = frontPanel();
        ASSERT_TRUE (krvtest::drainMessages()); // whatever the opening posted has run

        auto covered = [&] (bool expected)
        {
            EXPECT_EQ (f.filterPanel.releaseOverlay.isVisible(), expected);
            EXPECT_EQ (f.vcaPanel.releaseOverlay.isVisible(), expected);
            EXPECT_EQ (f.filterPanel.filterRelease.slider.isEnabled(), ! expected);
            EXPECT_EQ (f.vcaPanel.vcaRelease.slider.isEnabled(), ! expected);
        };

        if (c.envType >= 0.5f)
        {
            covered (false);
            learn.setProperty (StateNodes::MidiLearn, ! c.learnAtOpening, nullptr);
            covered (false); // envelope type 1 is never covered, learning or not
        }
        else
        {
            // Learning at opening shows at once: the knobs are uncovered, the learn button is on.
            covered (! c.learnAtOpening);
            EXPECT_EQ (f.learnControls.learnButton.getToggleState(), c.learnAtOpening);
            learn.setProperty (StateNodes::MidiLearn, ! c.learnAtOpening, nullptr);
            covered (c.learnAtOpening);
            EXPECT_EQ (f.learnControls.clearButton.isVisible(), ! c.learnAtOpening);
        }
        learn.setProperty (StateNodes::MidiLearn, false, nullptr);
        closeEditor();
    }
}
