/*
 * Builds what the two sub-panels share. createDisplay makes the value display. bindControl,
 * reached through initialiseXModKnob or initialiseXModSlider, styles each control, attaches it to
 * baseID + suffix and records it in sliders and wrappers. updateAttachments later walks wrappers
 * to re-bind every control to selectedParamID. A control hears the display only if createDisplay
 * ran before that control was bound.
 */
#include "KRV_XMod_Panel_Base.h"

#include "synth/KRV_MidiCCManager.h"
#include "synth/ParameterIDs.h"

KRV_XMod_Panel_Base::KRV_XMod_Panel_Base (juce::AudioProcessorValueTreeState& state, juce::AudioProcessorEditor& e,
                                          juce::String& selected)
    : KRV_GUI_Base (state, e), selectedParamID (selected)
{
}

// The controls are members of the sub-panels, destroyed before this base and its display.
KRV_XMod_Panel_Base::~KRV_XMod_Panel_Base() = default;

void KRV_XMod_Panel_Base::createDisplay (vantik::gui::XMod_Parameter_Display::XModType type)
{
    display = std::make_unique<KRV_XMod_Parameter_Display> (treeState, type);
    addAndMakeVisible (*display);
    displayGlow.setGlowProperties (1.0f, KRV_XMod_Parameter_Display::glowColour());
    display->setComponentEffect (&displayGlow);
}

void KRV_XMod_Panel_Base::initialiseXModKnob (VK_XModComponentWrapper& wrapper, const juce::String& baseID, juce::String suffix)
{
    bindControl (wrapper, baseID, suffix, true);
}

void KRV_XMod_Panel_Base::initialiseXModSlider (VK_XModComponentWrapper& wrapper, const juce::String& baseID, juce::String suffix)
{
    bindControl (wrapper, baseID, suffix, false);
}

void KRV_XMod_Panel_Base::bindControl (VK_XModComponentWrapper& wrapper, const juce::String& baseID, const juce::String& suffix, bool knob)
{
    auto& slider = wrapper.slider;
    // The slider is made visible before it is added, so addChildComponent, which leaves visibility
    // as it is, still shows it.
    slider.setVisible (true);
    addChildComponent (slider);

    if (knob)
    {
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    }
    else
    {
        slider.setSliderStyle (juce::Slider::LinearVertical);
        slider.setMouseDragSensitivity (faderDragPixels);
    }

    const auto id = baseID + suffix;
    // With no such parameter the control stays unattached, but it is still named, styled and
    // listed, so a later updateAttachments can bind it.
    if (auto* parameter = treeState.getParameter (id))
        wrapper.attachment = std::make_unique<vantik::gui::SliderAttachment> (parameter, slider, treeState.undoManager, false, true);
    slider.setName (id);

    slider.setTreeState (treeState);
    slider.setMidiCCManager (midiCCManager);
    wrapper.setMacroListeners (treeState);

    if (knob)
        slider.setLookAndFeel (&smallKnobLookAndFeel);
    else
        slider.setLookAndFeel (&sliderLookAndFeel);

    wrapper.suffix = suffix;
    sliders.push_back (&slider);

    if (display != nullptr)
        slider.addListener (display.get()); // a listener list adds each listener once

    wrappers.push_back (&wrapper);
}

void KRV_XMod_Panel_Base::updateAttachments()
{
    // A control whose sub-parameter does not exist for the selection keeps its previous binding,
    // because swapAttachment then changes nothing.
    for (auto* w : wrappers)
        w->swapAttachment (treeState, selectedParamID);

    if (display != nullptr)
    {
        // The display rests on the selection's LfoDepth sub-parameter, so displayParamName shows
        // the selected parameter's name, and dim leaves it at rest until a change arrives.
        display->currentParameter = treeState.getParameter (selectedParamID + ParameterIDs::LfoDepth);
        display->currentValue = 0.5;
        display->displayParamName();
        display->dim();
    }
}

void KRV_XMod_Panel_Base::mouseEnter (const juce::MouseEvent&)
{
    if (display != nullptr)
    {
        display->highlight();
        display->startTimer (vantik::gui::Parameter_Display::holdMs);
    }
}

juce::Rectangle<int> KRV_XMod_Panel_Base::fromNative (juce::Rectangle<int> nativeBounds)
{
    // getLocalArea maps the rectangle from the editor's coordinate space into this sub-panel's, so
    // native layout rectangles land where the editor shows them.
    return getLocalArea (&editor, nativeBounds);
}
