// The FX and XMod strip on the real processor: its parts and their places, the parameter display
// connection of the reverb, delay and MIDI sliders (and not the XMod editor's), one control per
// parameter of the strip's panels, and the view button placed once.

#include "StripFixture.h"

#include "gui/panels/KRV_FX_XMod_Section.h"

#include <map>

namespace
{
/** Stands in for the front panel's parameter display: records the sliders that report to it. */
struct DisplayProbe : vantik::gui::Slider::Listener
{
    void sliderClicked (vantik::gui::Slider* s) override { clicked.add (s->getName()); }
    void sliderMouseWheeled (vantik::gui::Slider* s) override { wheeled.add (s->getName()); }
    juce::StringArray clicked, wheeled;
};

template <typename T>
void forEach (juce::Component& parent, const std::function<void (T&)>& fn)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* t = dynamic_cast<T*> (child))
            fn (*t);
        forEach<T> (*child, fn);
    }
}

struct FXXModSection : krvgui::StripFixture
{
    FXXModSection()
    {
        editor.addAndMakeVisible (*section);
        section->setBounds (0, 0, 2670, 467);
    }
    ~FXXModSection() override
    {
        if (section != nullptr)
            editor.removeChildComponent (section.get());
    }

    std::unique_ptr<KRV_FX_XMod_Section> section = std::make_unique<KRV_FX_XMod_Section> (
        state(), editor, *processor, processor->getXModClipboard(), alerts, processor->getSharedSettingsTree());
};

TEST_F (FXXModSection, HoldsItsPartsAtTheirPlacesAndPlacesTheViewButtonOnce)
{
    auto& s = *section;
    // The section spans the editor's native width from its top, so its own coordinates are native ones.
    EXPECT_EQ (s.xmodPanel.getBounds(), juce::Rectangle<int> (95, 107, 1276, 349));
    EXPECT_EQ (s.fxPanelWrapper.getBounds(), juce::Rectangle<int> (1368, 106, 906, 349));
    EXPECT_EQ (s.midiPanel.getBounds(), juce::Rectangle<int> (2274, 106, 297, 349));
    EXPECT_EQ (s.viewToggleButton.getBounds(), juce::Rectangle<int> (2364, 45, 222, 54));
    EXPECT_TRUE (s.viewToggleButton.isBlank);
    EXPECT_EQ (editor.getLocalArea (&s.fxPanelWrapper, s.fxPanelWrapper.delayPanel.getBounds()), juce::Rectangle<int> (1365, 105, 306, 357));
    EXPECT_EQ (editor.getLocalArea (&s.fxPanelWrapper, s.fxPanelWrapper.reverbPanel.getBounds()), juce::Rectangle<int> (1667, 105, 609, 357));

    // Children in this order: XMod editor, effects, MIDI panel, view button.
    ASSERT_EQ (s.getNumChildComponents(), 4);
    EXPECT_EQ (s.getChildComponent (0), &s.xmodPanel);
    EXPECT_EQ (s.getChildComponent (3), &s.viewToggleButton);

    // A later layout leaves the view button where the first one put it.
    s.viewToggleButton.setBounds (10, 10, 5, 5);
    s.setBounds (0, 0, 2670, 400);
    s.resized();
    EXPECT_EQ (s.viewToggleButton.getBounds(), juce::Rectangle<int> (10, 10, 5, 5));
}

TEST_F (FXXModSection, EachParameterOfTheEffectAndMidiPanelsHasExactlyOneControlNamedByIt)
{
    std::map<juce::String, int> controls;
    for (auto* panel : std::initializer_list<juce::Component*> { &section->fxPanelWrapper, &section->midiPanel })
    {
        forEach<juce::Slider> (*panel, [&] (juce::Slider& s) { ++controls[s.getName()]; });
        forEach<juce::Button> (*panel, [&] (juce::Button& b) { if (b.getName().isNotEmpty()) ++controls[b.getName()]; });
    }

    for (auto* id : { "DelayAmount", "DelayFeedback", "DelayTimeL", "DelayTimeR", "DelayState", "DelayMode", "DelayLink", "DelaySync",
                      "ReverbSize", "ReverbDecay", "ReverbDamping", "ReverbMix", "ReverbPredelay", "ReverbModFreq", "ReverbModDepth",
                      "ReverbState", "VelocityDestination", "AftertouchDestination", "GainVelAmount", "GainATAmount" })
    {
        EXPECT_NE (state().getParameter (id), nullptr) << id;
        EXPECT_EQ (controls[id], 1) << id;
    }
}

TEST_F (FXXModSection, TheEffectAndMidiSlidersReportToTheParameterDisplayAndTheXModSlidersDoNot)
{
    DisplayProbe display;
    section->setParameterDisplay (&display);
    section->setParameterDisplay (&display); // once is enough: no slider reports twice

    int connected = 0;
    for (auto* panel : std::initializer_list<juce::Component*> { &section->fxPanelWrapper, &section->midiPanel })
        forEach<vantik::gui::Slider> (*panel, [&] (vantik::gui::Slider& s) { connected += s.listeners.contains (&display) ? 1 : 0; });
    EXPECT_EQ (connected, 7 + 4 + 2) << "the reverb, delay and MIDI knobs";

    int xmodConnected = 0;
    forEach<vantik::gui::Slider> (section->xmodPanel, [&] (vantik::gui::Slider& s) { xmodConnected += s.listeners.contains (&display) ? 1 : 0; });
    EXPECT_EQ (xmodConnected, 0);

    auto& knob = section->fxPanelWrapper.reverbPanel.reverbDecay.slider;
    mouse.click (centreOf (knob));
    EXPECT_EQ (display.clicked, juce::StringArray ("ReverbDecay"));

}
} // namespace
