// The macro drag handle: a press shows its macro's coronas; it draws four arrows in its colour;
// a drag outside any drag-and-drop container starts nothing.

#include "gui/panels/VK_MacroDraggable.h"
#include "harness/ControlProbes.h"

#include <gtest/gtest.h>

TEST (MacroDraggable, APressShowsItsMacrosCoronasAndADragWithoutContainerDoesNothing)
{
    juce::ValueTree state ("MacroGUIState");
    state.setProperty ("coronasAreVisible", 0, nullptr);

    vantik::gui::MacroDraggable handle ("macro3", 3, state);
    krvgui::Host host (handle, { 0, 0, 27, 27 });
    krvgui::Mouse (host).drag ({ 13.0f, 13.0f }, { 60.0f, 60.0f });

    EXPECT_EQ ((int) state["coronasAreVisible"], 3);
}

TEST (MacroDraggable, DrawsFourArrowsFromTheCentreOfItsSquareInItsColour)
{
    juce::ValueTree state ("MacroGUIState");
    vantik::gui::MacroDraggable handle ("macro1", 1, state);
    handle.colour = juce::Colours::white;
    handle.setSize (27, 27);

    const auto image = krvgui::render (handle);
    auto lit = [] (juce::Colour c) { return c.getBrightness() > 0.5f && c.getAlpha() > 128; };

    // The square: x from 0.2 w, y from 0.1 h, side 0.8 h; arrow tips at the middles of its edges.
    const float x0 = 0.2f * 27.0f, y0 = 0.1f * 27.0f, side = 0.8f * 27.0f;
    const juce::Point<float> tips[] = { { x0 + side / 2, y0 }, { x0 + side, y0 + side / 2 }, { x0 + side / 2, y0 + side }, { x0, y0 + side / 2 } };
    for (auto tip : tips)
    {
        const auto around = juce::Rectangle<float> (tip.x - 3.0f, tip.y - 3.0f, 6.0f, 6.0f).getSmallestIntegerContainer();
        EXPECT_GT (krvgui::countPixels (image, around, lit), 0) << tip.toString();
    }

    // Corners of the square stay empty.
    EXPECT_EQ (krvgui::countPixels (image, { (int) x0, (int) y0, 3, 3 }, lit), 0);
}
