#pragma once

// MIDI controller learn for one control (knob, fader, film strip, image switch). The control
// derives from this hook-up; the panel base connects it to the controller manager once the
// control carries its parameter's identifier as its component name.
//
// While learn mode is on, a transparent overlay covers the control: a click on it makes the
// control the learn target (the manager writes the next controller it hears into the control's
// mapping), a double-click removes the control's mapping, and the value never moves. The
// look-and-feels draw the controller-number badge with drawMidiCCNumber. Message thread only.

#include "VK_ValueTreeListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantik
{
class MidiCCManager;
}

namespace vantik::gui
{
class MidiMappable_GUI_Base : public juce::ComponentListener
{
public:
    /** The transparent cover of a control in learn mode. */
    class Overlay : public juce::Component
    {
    public:
        explicit Overlay (MidiMappable_GUI_Base& o);

        void mouseDoubleClick (const juce::MouseEvent&) override;
        void focusGained (FocusChangeType cause) override;
        void focusLost (FocusChangeType cause) override;

        MidiMappable_GUI_Base* owner;
        /** This control is the manager's current learn target. */
        bool isLearnTarget = false;
    };

    explicit MidiMappable_GUI_Base (juce::Component& control);
    ~MidiMappable_GUI_Base() override;

    void componentMovedOrResized (juce::Component& c, bool wasMoved, bool wasResized) override;

    /** Connects the control to the manager (call once the control has its name). */
    void setMidiCCManager (MidiCCManager& manager);
    MidiCCManager* getMidiCCManager() const noexcept { return ccManager; }

    /** True while a manager is set and its learn mode is on. */
    bool isLearnModeOn() const;

    /** Draws the controller-number badge: "--" or the number, on half-transparent grey, blue for
        the learn target and white otherwise. The text shrinks in steps of 0.1 until it fits the
        area's width, but not below minimumBadgeHeight; areas smaller than that in either
        direction get no badge at all. */
    void drawMidiCCNumber (juce::Graphics& g, juce::Rectangle<float> area, float fontHeight);

    /** The text height drawMidiCCNumber uses for this text and area (0 when it draws nothing). */
    static float fittedBadgeHeight (const juce::String& text, juce::Rectangle<float> area, float fontHeight);
    static constexpr float minimumBadgeHeight = 2.0f;

    /** The controller mapped to the control's parameter, -1 for none. */
    int ccNumber = -1;
    juce::Component& component;
    ValueTreeListener ccTreeListener;
    MidiCCManager* ccManager = nullptr;
    Overlay overlay;

private:
    bool isThisControl (const juce::var& parameterID) const { return parameterID.toString() == component.getName(); }
    void onPropertyChanged (juce::ValueTree& tree, const juce::Identifier& property);
};
} // namespace vantik::gui
