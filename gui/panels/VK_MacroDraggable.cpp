/*
 * A press writes the macro number into the GUI state so the coronas show, a drag starts one
 * drag-and-drop carrying macroID, and paint draws the four-arrow symbol.
 */
#include "VK_MacroDraggable.h"

#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

namespace vantik::gui
{
MacroDraggable::MacroDraggable (juce::String macroIdentifier, int number, juce::ValueTree& macroGUIStateTree)
    : macroID (std::move (macroIdentifier)), macroNumber (number), macroGUIState (macroGUIStateTree)
{
}

void MacroDraggable::mouseDown (const juce::MouseEvent&)
{
    // Passing nullptr keeps this change out of any undo history.
    macroGUIState.setProperty (Constants::StateNodes::MacroCoronas, macroNumber, nullptr);
}

void MacroDraggable::mouseDrag (const juce::MouseEvent&)
{
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);

    // Every mouse-drag event arrives here; the active-drag check means only the first one starts a
    // drag.
    if (container == nullptr || container->isDragAndDropActive())
        return;

    container->startDragging (macroID, this, juce::ScaledImage(), false);
}

void MacroDraggable::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Example: a 40 by 30 handle gives the square (8, 3, 24, 24) with its centre at (20, 15); the
    // arrows are 1 pixel thick with heads 3 wide and 6 long.
    const juce::Rectangle<float> square (0.2f * w, 0.1f * h, 0.8f * h, 0.8f * h);
    const auto centre = square.getCentre();

    g.setColour (colour);

    for (auto end : { juce::Point<float> (centre.x, square.getY()), juce::Point<float> (square.getRight(), centre.y),
                      juce::Point<float> (centre.x, square.getBottom()), juce::Point<float> (square.getX(), centre.y) })
        g.drawArrow ({ centre, end }, 1.0f, 3.0f, 6.0f);
}
} // namespace vantik::gui
