#pragma once

// Probes and binding helpers for control tests: a parameter listener that counts gestures and
// flags any value written outside a gesture, and a knob bound the way the panel base binds one.

#include "gui/toolkit/VK_ModdedComponentWrapper.h"
#include "harness/EditorProcessorFixture.h"

namespace krvgui
{
/** Counts a parameter's gestures and announcements; announcements outside a gesture are counted apart. */
struct GestureProbe : juce::AudioProcessorParameter::Listener
{
    explicit GestureProbe (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureProbe() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override
    {
        ++changes;
        if (depth == 0)
            ++changesOutsideGesture;
    }

    void parameterGestureChanged (int, bool starting) override
    {
        if (starting)
        {
            ++begins;
            maxDepth = juce::jmax (maxDepth, ++depth);
        }
        else
        {
            ++ends;
            --depth;
        }
    }

    juce::AudioProcessorParameter& parameter;
    int changes = 0, changesOutsideGesture = 0, begins = 0, ends = 0, depth = 0, maxDepth = 0;
};

/** A panel-sized parent holding one control at its origin, so the mouse finds it by hit test. */
struct Host : juce::Component
{
    explicit Host (juce::Component& control, juce::Rectangle<int> bounds = { 0, 0, 140, 140 })
    {
        setSize (bounds.getRight() + 20, bounds.getBottom() + 20);
        addAndMakeVisible (control);
        control.setBounds (bounds);
        setVisible (true);
    }
};

/** Binds the wrapper's knob to the parameter as a panel does: name, attachment, tree state,
    macro listeners and, when asked, the modulation ring. */
inline void bindKnob (VK_ModdedComponentWrapper& w, juce::AudioProcessorValueTreeState& state, const juce::String& id,
                      juce::Slider::SliderStyle style = juce::Slider::RotaryVerticalDrag, bool ring = false)
{
    w.paramID = id;
    w.slider.setSliderStyle (style);
    w.attachment = std::make_unique<vantik::gui::SliderAttachment> (state.getParameter (id), w.slider, state.undoManager, false, true);
    w.slider.setTreeState (state);
    w.setMacroListeners (state);
    if (ring)
        w.setXModParamListeners (state);
}

/** A macro's "Mapping" child for a parameter. */
inline juce::ValueTree mappingTree (const juce::String& id, double amount)
{
    return juce::ValueTree ("Mapping", { { "id", id }, { "amount", amount } });
}

/** The centre of a 140 x 140 knob at the origin. */
inline const juce::Point<float> knobCentre { 70.0f, 70.0f };
} // namespace krvgui
