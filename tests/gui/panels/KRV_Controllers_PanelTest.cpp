// The controllers panel: the dimmed legato/portamento switch, the modulation-mix radio groups,
// the synced LFO rate and the layout with its inset rocker and outset overlay.

#include "PanelWalker.h"
#include "gui/panels/KRV_Controllers_Panel.h"

#include "VK_Shared_Lib/parameters/VK_ProcessorParameterFloat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace
{
// The controllers panel also takes the processor data tree, where the test drives the
// LegatoPortaLock property.
std::unique_ptr<KRV_Controllers_Panel> makeControllers (krvgui::PanelContext& c)
{
    return std::make_unique<KRV_Controllers_Panel> (c.state, c.xmod, c.editor, c.processorData);
}

// Ten parameter IDs; the two ModMix IDs each belong to a pair of switches rather than to a single
// control.
const krvgui::PanelRegistration controllers { { "Controllers", makeControllers,
                                                { "Glide", "GlobalTune", "OscModAmount", "OscModMix", "GlobalLfoRate", "GlobalLfoWave",
                                                  "GlobalLfoSync", "LegatoPortamento", "ModMixLeft", "ModMixRight" } } };

struct ControllersPanel : krvgui::PanelFixture
{
    KRV_Controllers_Panel& make() { return add<KRV_Controllers_Panel> (makeControllers); }
    juce::ValueTree& processorData() { return processor->getProcessorTree(); }
};
} // namespace

TEST_F (ControllersPanel, TheLegatoSwitchIsDimmedAndDeafWhileTheKeyboardModeDoesNotGlide)
{
    // Removes the property before the panel is built, so the panel starts from the case where no
    // flag exists.
    processorData().removeProperty (Constants::StateNodes::LegatoPortaLock, nullptr);
    auto& panel = make();
    krvgui::Mouse mouse (editor);
    const auto legato = centreOf (KRV_Controllers_Panel::legatoPortamentoArea);

    // No flag at all reads as "not in use".
    EXPECT_TRUE (panel.legatoPortaOverlay.isVisible());
    // The overlay covers the switch area expanded by 6 px on each side: (264, 513, 39, 23) becomes
    // (258, 507, 51, 35), as the layout test also expects.
    EXPECT_EQ (onEditor (panel.legatoPortaOverlay), KRV_Controllers_Panel::legatoPortamentoArea.expanded (6));

    struct Step { juce::var flag; bool dimmed; };
    // The steps go true, false, true and then removed, covering the switch from a set flag back to
    // no flag, which must dim the switch again.
    const Step steps[] = { { true, false }, { false, true }, { true, false }, { juce::var(), true } };
    for (const auto& s : steps)
    {
        if (s.flag.isVoid())
            processorData().removeProperty (Constants::StateNodes::LegatoPortaLock, nullptr);
        else
            processorData().setProperty (Constants::StateNodes::LegatoPortaLock, s.flag, nullptr);
        EXPECT_EQ (panel.legatoPortaOverlay.isVisible(), s.dimmed) << s.flag.toString();

        const auto before = norm ("LegatoPortamento");
        // While dimmed the overlay takes the click; otherwise the click reaches the switch itself.
        EXPECT_EQ (mouse.click (legato), s.dimmed ? static_cast<juce::Component*> (&panel.legatoPortaOverlay)
                                                   : static_cast<juce::Component*> (&panel.LegatoPortamento.button));
        // The parameter's normalised value changes only when the click reached the switch.
        EXPECT_EQ (norm ("LegatoPortamento") != before, ! s.dimmed) << s.flag.toString();
    }

    // Other properties of the tree leave the overlay alone.
    processorData().setProperty (Constants::StateNodes::LegatoPortaLock, true, nullptr);
    processorData().setProperty (Constants::StateNodes::GlobalTempo, 133.0, nullptr);
    // The lock was set true just above, so a hidden overlay is expected; the tempo write must not
    // show it again.
    EXPECT_FALSE (panel.legatoPortaOverlay.isVisible());
}

TEST_F (ControllersPanel, ModulationMixSwitchesFollowTheHostAndWriteTheirValue)
{
    auto& panel = make();
    krvgui::Mouse mouse (editor);

    // Binds a parameter ID to its two switches and to the panel's static array of their areas, of
    // which areas[0] belongs to the first switch.
    struct Group { const char* id; std::array<GroupSwitchWrapper, 2>& switches; const juce::Rectangle<int>* areas; };
    const Group groups[] = { { "ModMixLeft", panel.ModMixLeft, KRV_Controllers_Panel::modMixLeftAreas },
                             { "ModMixRight", panel.ModMixRight, KRV_Controllers_Panel::modMixRightAreas } };
    for (const auto& g : groups)
    {
        // Each group starts with its first switch on and its second off.
        EXPECT_TRUE (g.switches[0].button.getToggleState()) << g.id;
        EXPECT_FALSE (g.switches[1].button.getToggleState()) << g.id;

        // The host write comes from another thread and is joined first; the toggle then updates
        // only once the message loop is pumped, so pumpUntil waits for it.
        std::thread host ([this, &g] { param (g.id).setValueNotifyingHost (1.0f); });
        host.join();
        EXPECT_TRUE (krvgui::pumpUntil ([&] { return g.switches[1].button.getToggleState() && ! g.switches[0].button.getToggleState(); })) << g.id;

        // Clicking the first switch writes 0 at once, since the checks that follow do no pumping.
        mouse.click (centreOf (g.areas[0]));
        EXPECT_EQ (real (g.id), 0.0f) << g.id;
        EXPECT_TRUE (g.switches[0].button.getToggleState()) << g.id;
        EXPECT_FALSE (g.switches[1].button.getToggleState()) << g.id;
    }

    // The two groups are independent.
    param ("ModMixLeft").setValueNotifyingHost (1.0f);
    // Writing ModMixLeft leaves the right group on its first switch, where its click in the loop
    // left it.
    EXPECT_TRUE (panel.ModMixRight[0].button.getToggleState());
}

TEST_F (ControllersPanel, WithSyncOnTheLfoRateSnapsToTheNotchesOfTheLfoPeriodList)
{
    auto& panel = make();
    // The slider must use the same notch list as the timebase parameter class, compared by value
    // below.
    const auto& notches = vantik::TimebaseProcessorParameterFloat::XLfoPeriodNotchList;
    auto& rate = panel.GlobalLfoRate.slider;
    ASSERT_TRUE (rate.isTimebaseSlider);
    EXPECT_EQ (rate.notchList, notches);

    // The notches are floats, so a value counts as a notch when it lies within 1e-4 of one rather
    // than by exact equality.
    auto isNotch = [&] (double v) { return std::any_of (notches.begin(), notches.end(), [v] (float n) { return std::abs (n - v) < 1e-4; }); };

    // 0.437 of the travel is an off-notch value, and the assertion confirms it, so that the snap
    // on turning sync on can be observed.
    rate.setValue (rate.proportionOfLengthToValue (0.437), juce::sendNotificationSync);
    ASSERT_FALSE (isNotch (rate.getValue()));

    // Turning sync on snaps the current value at once, and the parameter follows.
    param ("GlobalLfoSync").setValueNotifyingHost (1.0f);
    // The snap follows the sync change on the message thread, so the loop is pumped until the
    // value sits on a notch.
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return isNotch (rate.getValue()); }));
    // The parameter's real value must catch up with the snapped slider value, within the same
    // 1e-4.
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return std::abs (real ("GlobalLfoRate") - rate.getValue()) < 1e-4; }));

    // Dragging it lands on notches only.
    krvgui::Mouse mouse (editor);
    const auto centre = centreOf (KRV_Controllers_Panel::globalLfoRateArea);
    mouse.down (centre);
    // Six upward drags of 13 px each, 78 px in all, matching the release point below; every value
    // along the way must be a notch.
    for (int step = 1; step <= 6; ++step)
    {
        mouse.dragTo (centre.translated (0.0f, -13.0f * (float) step));
        EXPECT_TRUE (isNotch (rate.getValue())) << rate.getValue();
    }
    mouse.up (centre.translated (0.0f, -78.0f));
    // Dragging the rate knob also leaves it selected in the XMod editor.
    EXPECT_EQ (xmod->getSelectedParamID(), "GlobalLfoRate");
}

TEST_F (ControllersPanel, EveryControlSitsOnItsParameterAndItsPlace)
{
    auto& panel = make();

    // Each ModMix ID appears twice, once for each switch of its pair; the native rectangles match
    // the panel's static areas.
    expectNamedAndPlaced ({
        { panel.Glide.slider, "Glide", { 98, 503, 189, 189 } },
        { panel.GlobalTune.slider, "GlobalTune", { 283, 503, 189, 189 } },
        { panel.OscModAmount.slider, "OscModAmount", { 98, 718, 189, 189 } },
        { panel.OscModMix.slider, "OscModMix", { 283, 718, 189, 189 } },
        { panel.GlobalLfoRate.slider, "GlobalLfoRate", { 98, 934, 189, 189 } },
        { panel.GlobalLfoWave.button, "GlobalLfoWave", { 133, 1084, 119, 48 } }, // (125, 1076, 135, 64) reduced by 8
        { panel.GlobalLfoSync.button, "GlobalLfoSync", { 97, 909, 70, 70 } },
        { panel.LegatoPortamento.button, "LegatoPortamento", { 264, 513, 39, 23 } },
        { panel.ModMixLeft[0].button, "ModMixLeft", { 319, 971, 40, 40 } },
        { panel.ModMixLeft[1].button, "ModMixLeft", { 319, 1055, 40, 40 } },
        { panel.ModMixRight[0].button, "ModMixRight", { 398, 971, 40, 40 } },
        { panel.ModMixRight[1].button, "ModMixRight", { 398, 1055, 40, 40 } },
        { panel.legatoPortaOverlay, "", { 258, 507, 51, 35 } }, // (264, 513, 39, 23) expanded by 6
    });
}

TEST_F (ControllersPanel, TheRockerAndTheOverlayKeepTheirInsetsAtAScale)
{
    // The section is drawn at half size and shifted before the panel is built, so the panel is
    // laid out under the transform from the start.
    section.setTransform (juce::AffineTransform::scale (0.5f).translated (30.0f, 12.0f));
    auto& panel = make();

    const std::pair<juce::Component*, juce::Rectangle<int>> placed[] = {
        { &panel.Glide.slider, { 98, 503, 189, 189 } },
        { &panel.GlobalTune.slider, { 283, 503, 189, 189 } },
        { &panel.OscModAmount.slider, { 98, 718, 189, 189 } },
        { &panel.OscModMix.slider, { 283, 718, 189, 189 } },
        { &panel.GlobalLfoRate.slider, { 98, 934, 189, 189 } },
        { &panel.GlobalLfoSync.button, { 97, 909, 70, 70 } },
        { &panel.LegatoPortamento.button, { 264, 513, 39, 23 } },
        { &panel.ModMixLeft[1].button, { 319, 1055, 40, 40 } },
        { &panel.ModMixRight[0].button, { 398, 971, 40, 40 } },
        // Inset and outset by pixels of the panel (half as many of the editor at this scale).
        { &panel.GlobalLfoWave.button, juce::Rectangle<int> (125, 1076, 135, 64).reduced (4) },
        { &panel.legatoPortaOverlay, juce::Rectangle<int> (264, 513, 39, 23).expanded (3) },
    };
    for (const auto& [component, native] : placed)
    {
        const auto shown = onEditor (*component);
        // Up to 2 px summed over x and y, and over width and height, allows for rounding at half
        // scale, where for example a 23 px height becomes 11.5.
        EXPECT_LE (std::abs (shown.getX() - native.getX()) + std::abs (shown.getY() - native.getY()), 2) << component->getName();
        EXPECT_LE (std::abs (shown.getWidth() - native.getWidth()) + std::abs (shown.getHeight() - native.getHeight()), 2)
            << component->getName();
    }
}

TEST_F (ControllersPanel, PressingAnyXModKnobSelectsItsParameterForTheXModEditorAndTheClipboard)
{
    auto& panel = make();
    krvgui::Mouse mouse (editor);

    struct Case { VK_ModdedComponentWrapper& knob; juce::Rectangle<int> area; };
    const Case cases[] = { { panel.Glide, KRV_Controllers_Panel::glideArea },
                           { panel.GlobalTune, KRV_Controllers_Panel::globalTuneArea },
                           { panel.OscModAmount, KRV_Controllers_Panel::oscModAmountArea },
                           { panel.OscModMix, KRV_Controllers_Panel::oscModMixArea },
                           { panel.GlobalLfoRate, KRV_Controllers_Panel::globalLfoRateArea } };
    for (const auto& c : cases)
    {
        const auto before = norm (c.knob.paramID);
        EXPECT_EQ (mouse.click (centreOf (c.area)), &c.knob.slider) << c.knob.paramID;
        EXPECT_EQ (norm (c.knob.paramID), before) << c.knob.paramID;
        EXPECT_EQ (xmod->getSelectedParamID(), c.knob.paramID);
        // Asserting first stops the test before the target is dereferenced when the clipboard
        // holds none.
        ASSERT_NE (processor->getXModClipboard().target, nullptr);
        EXPECT_EQ (processor->getXModClipboard().target->paramID, c.knob.paramID);
    }

    // The selection outlives the XMod editor: one opened again comes back with it.
    panels.clear();
    // The old panels, the XMod editor among them, are destroyed and a new one is made; the last
    // knob pressed was GlobalLfoRate, so the selection has to outlive the editor that made it.
    xmod = makeXModPanel();
    EXPECT_EQ (xmod->getSelectedParamID(), "GlobalLfoRate");
}
