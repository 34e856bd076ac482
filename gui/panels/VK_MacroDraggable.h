#pragma once

// The small drag handle beside each macro knob. Pressing it shows that macro's coronas; dragging it
// onto a knob of the editor assigns the macro to the knob's parameter (the knob handles the drop).
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantik::gui
{
class MacroDraggable : public juce::Component
{
public:
    MacroDraggable (juce::String macroIdentifier, int number, juce::ValueTree& macroGUIStateTree);

    /** Shows this macro's coronas ("coronasAreVisible" = macroNumber). */
    void mouseDown (const juce::MouseEvent&) override;
    /** Starts a drag whose description is macroID, through the nearest drag-and-drop container. */
    void mouseDrag (const juce::MouseEvent&) override;
    /** Four arrows from the centre to the middles of the edges. */
    void paint (juce::Graphics&) override;
    void resized() override {}

    juce::String macroID;
    int macroNumber = 0;
    juce::ValueTree& macroGUIState;
    juce::Colour colour;

private:
    JUCE_DECLARE_NON_COPYABLE (MacroDraggable)
};
} // namespace vantik::gui
