// The MIDI panel on the real processor: each destination puts its amount parameter on the knob,
// the menu and click steps choose destinations, and the knobs are plain (no XMod selection, no macros).

#include "PanelWalker.h"
#include "StripFixture.h"

#include "gui/panels/KRV_MIDI_Panel.h"

namespace
{
// With the default destinations the knobs carry the gain amounts; the other amounts come onto the
// same knobs with their destinations (tested below).
const krvgui::PanelRegistration midi { { "MIDI", [] (krvgui::PanelContext& c) -> std::unique_ptr<juce::Component>
                                         { return std::make_unique<KRV_MIDI_Panel> (c.state, c.xmod, c.editor); },
                                         { "VelocityDestination", "AftertouchDestination", "GainVelAmount", "GainATAmount" } } };

// Each test gets the real processor with the panel placed at its editor rectangle. The destructor
// detaches the panel from the editor before the member panel is destroyed.
struct MidiPanel : krvgui::StripFixture
{
    MidiPanel() { place (panel, { 2274, 106, 297, 349 }); }
    ~MidiPanel() override { editor.removeChildComponent (&panel); }

    // Converts a destination index to its normalised value through the parameter's own range, then
    // sets it as host automation would.
    void setDestination (const juce::String& id, int index)
    {
        auto& p = param (id);
        p.setValueNotifyingHost (p.convertTo0to1 ((float) index));
    }

    // This member is declared before `panel` because the panel's initialiser dereferences it, and
    // members initialise in declaration order.
    std::unique_ptr<KRV_XMod_Panel> xmod = makeXModPanel();
    KRV_MIDI_Panel panel { state(), *xmod, editor };
};

TEST_F (MidiPanel, EveryDestinationPutsItsOwnAmountParameterOnTheKnob)
{
    // Each side pairs a destination parameter with its amount knob and lists the amount ids in
    // destination-index order.
    struct Side { const char* destination; VK_ModdedComponentWrapper& knob; juce::StringArray amounts; };
    Side sides[] = {
        { "VelocityDestination", panel.velocityAmount,
          { "GainVelAmount", "VCFVelAmount", "ContourVelAmount", "EmphasisVelAmount", "FeedbackVelAmount",
            "Macro1VelAmount", "Macro2VelAmount", "Macro3VelAmount", "Macro4VelAmount" } },
        { "AftertouchDestination", panel.aftertouchAmount,
          { "GainATAmount", "VCFATAmount", "EmphasisATAmount", "FeedbackATAmount", "ModAmtATAmount", "LfoRateATAmount",
            "Macro1ATAmount", "Macro2ATAmount", "Macro3ATAmount", "Macro4ATAmount" } },
    };

    for (auto& side : sides)
    {
        EXPECT_EQ (side.knob.slider.getName(), side.amounts[0]) << "bound first to the gain amount";

        // Counting down from the last index means every destination set here is a change from the
        // one before, including the final return to 0.
        for (int i = side.amounts.size(); --i >= 0;)
        {
            const auto& id = side.amounts[i];
            // A distinct value on each amount, so the knob shows whose value it holds.
            auto& amount = param (id);
            // The values run from 0.05 for index 0 up to 0.86 for index 9, all inside 0 to 1.
            amount.setValueNotifyingHost (0.05f + 0.09f * (float) i);

            setDestination (side.destination, i);
            // The rebinding is waited for by pumping the message loop until the knob's name
            // changes.
            ASSERT_TRUE (krvgui::pumpUntil ([&] { return side.knob.slider.getName() == id; })) << id;
            // The knob must carry the amount's real value and its real range, not the normalised
            // one.
            EXPECT_NEAR (side.knob.slider.getValue(), amount.convertFrom0to1 (amount.getValue()), 1e-4) << id;
            EXPECT_NEAR (side.knob.slider.getMinimum(), amount.getNormalisableRange().start, 1e-6) << id;
            EXPECT_NEAR (side.knob.slider.getMaximum(), amount.getNormalisableRange().end, 1e-6) << id;
        }
    }
}

TEST_F (MidiPanel, AValueOutsideTheTableLeavesTheKnobOnItsParameter)
{
    // Index 4 on the velocity side is FeedbackVelAmount.
    setDestination ("VelocityDestination", 4);
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return panel.velocityAmount.slider.getName() == "FeedbackVelAmount"; }));

    // Nine is one past velocity's last index. Together with -1 and 120, these reach the callback
    // directly, a path the parameter's range would not allow.
    for (float outside : { 9.0f, -1.0f, 120.0f })
    {
        panel.velocityDestination.listener.callback (outside);
        EXPECT_EQ (panel.velocityAmount.slider.getName(), "FeedbackVelAmount") << outside;
    }
    // Ten is one past aftertouch's last index. That knob keeps the gain amount it was bound to at
    // the start.
    panel.aftertouchDestination.listener.callback (10.0f);
    EXPECT_EQ (panel.aftertouchAmount.slider.getName(), "GainATAmount");
}

TEST_F (MidiPanel, ChoosingEmphInTheVelocityMenuMakesTheKnobEditTheEmphasisAmount)
{
    auto& display = panel.velocityDestination.display;
    EXPECT_EQ (display.getName(), "VelocityDestination");

    mouse.click (centreOf (display), juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ (menus.getNumShown(), 1);
    // The destination starts at 0; a lower-half step would have moved it.
    EXPECT_EQ (real ("VelocityDestination"), 0.0f) << "the menu gesture does not step";
    ASSERT_TRUE (menus.choose ("EMPH"));

    ASSERT_TRUE (krvgui::pumpUntil ([&] { return real ("VelocityDestination") == 3.0f; }));
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return panel.velocityAmount.slider.getName() == "EmphasisVelAmount"; }));

    // The knob now edits the emphasis amount and leaves the gain amount alone.
    const auto gainBefore = norm ("GainVelAmount");
    const auto emphBefore = norm ("EmphasisVelAmount");
    auto& knob = panel.velocityAmount.slider;
    // The drag goes upward by 100 pixels, so the amount it edits must rise.
    mouse.drag (centreOf (knob), centreOf (knob) - juce::Point<float> (0.0f, 100.0f));
    EXPECT_GT (norm ("EmphasisVelAmount"), emphBefore);
    EXPECT_EQ (norm ("GainVelAmount"), gainBefore);
}

TEST_F (MidiPanel, ClicksOnTheDisplaysStepTheDestinationParameters)
{
    auto& display = panel.aftertouchDestination.display;
    // The points 20 pixels above and below the centre land in the upper and lower halves of the
    // display.
    const auto lower = centreOf (display) + juce::Point<float> (0.0f, 20.0f);
    const auto upper = centreOf (display) - juce::Point<float> (0.0f, 20.0f);

    // The destination goes from 0 to 1, then 2, then back to 1, which is VCF, so the knob ends on
    // VCFATAmount.
    mouse.click (lower);
    EXPECT_EQ (real ("AftertouchDestination"), 1.0f);
    mouse.click (lower);
    EXPECT_EQ (real ("AftertouchDestination"), 2.0f);
    mouse.click (upper);
    EXPECT_EQ (real ("AftertouchDestination"), 1.0f);
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return panel.aftertouchAmount.slider.getName() == "VCFATAmount"; }));
}

TEST_F (MidiPanel, TheAmountKnobsNeitherSelectInTheXModEditorNorTakeMacros)
{
    // Clicking either knob must leave the XMod editor's selection where it was.
    const auto before = selectedXModParameter();
    for (auto* knob : { &panel.velocityAmount, &panel.aftertouchAmount })
    {
        mouse.click (centreOf (knob->slider));
        EXPECT_EQ (selectedXModParameter(), before);
        EXPECT_FALSE (knob->slider.acceptsMacros);
    }
}

TEST_F (MidiPanel, TheMenusGrowWithTheEditor)
{
    // At a scale of 0.75 both menus get items 37.5 high, that is 0.75 × 50.
    panel.transformChanged (juce::AffineTransform::scale (0.75f));
    EXPECT_FLOAT_EQ (panel.velocityDestination.display.menuItemHeight, 37.5f);
    EXPECT_FLOAT_EQ (panel.aftertouchDestination.display.menuItemHeight, 37.5f);
}
} // namespace
