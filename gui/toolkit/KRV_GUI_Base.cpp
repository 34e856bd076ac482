/*
 * Binds a panel's controls to the parameter tree. Each initialise method makes a control a visible
 * child named after its parameter and attaches it through the tree's undo manager. For most kinds
 * it also hands over the processor's MIDI controller manager and one of the look-and-feels kept by
 * this base. The constructor takes that manager from the tree's processor. Knob and fader binding
 * also registers macro listeners and records the slider in `sliders`.
 */
#include "KRV_GUI_Base.h"

#include "PluginProcessor.h"

namespace
{
KRV_MidiCCManager& controllerManagerOf (juce::AudioProcessorValueTreeState& state)
{
    // A dynamic_cast on a reference throws std::bad_cast when the tree's processor is of another
    // type, so construction fails instead of keeping a wrong manager.
    return dynamic_cast<KRVAudioProcessor&> (state.processor).getMidiCCManager();
}
} // namespace

KRV_GUI_Base::KRV_GUI_Base (juce::AudioProcessorValueTreeState& state, juce::AudioProcessorEditor& ed)
    : treeState (state), editor (ed), midiCCManager (controllerManagerOf (state))
{
    // Only the small-knob look gets these insets here; the other looks keep the values they start
    // with.
    smallKnobLookAndFeel.coronaInset = 45;
    smallKnobLookAndFeel.highlightInset = 23;
    switchLookAndFeel.takeImagesFromSwitch = true;
}

KRV_GUI_Base::~KRV_GUI_Base() = default;

std::unique_ptr<vantik::gui::SliderAttachment> KRV_GUI_Base::attach (const juce::String& parameterID, juce::Slider& control)
{
    auto* parameter = treeState.getParameter (parameterID);
    jassert (parameter != nullptr); // panels bind the constant identifiers only
    // In release builds an unknown identifier yields no attachment: the control still shows but
    // neither follows nor sets any parameter.
    if (parameter == nullptr)
        return {};
    return std::make_unique<vantik::gui::SliderAttachment> (parameter, control, treeState.undoManager, false, true);
}

void KRV_GUI_Base::addVisibleChild (juce::Component& child)
{
    // The child is made visible before addChildComponent, which leaves visibility as it is, so it
    // appears as soon as it is added.
    child.setVisible (true);
    addChildComponent (child);
}

void KRV_GUI_Base::initialiseSlider (VK_ModdedComponentWrapper& wrapper, const juce::String& parameterID, juce::String)
{
    auto& slider = wrapper.slider;
    // The name first: the controller hook-up and the macro listeners find the fader's mappings by it.
    slider.setName (parameterID);
    addVisibleChild (slider);
    slider.setSliderStyle (juce::Slider::LinearVertical);
    // With the manager the fader takes part in MIDI learn.
    slider.setMidiCCManager (midiCCManager);
    wrapper.setMacroListeners (treeState);
    wrapper.attachment = attach (parameterID, slider);
    wrapper.paramID = parameterID;
    // The list holds the slider without owning it, so the wrapper must stay alive as long as the
    // list is walked.
    sliders.push_back (&slider);
    slider.setName (parameterID);
    slider.setLookAndFeel (&sliderLookAndFeel);
}

void KRV_GUI_Base::initialiseRotarySlider (VK_ModdedComponentWrapper& wrapper, const juce::String& parameterID, juce::String)
{
    auto& slider = wrapper.slider;
    wrapper.attachment = attach (parameterID, slider);
    slider.setName (parameterID); // the attachment names it too; an unknown identifier still names it
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setMidiCCManager (midiCCManager);
    wrapper.setMacroListeners (treeState);
    addVisibleChild (slider);
    wrapper.paramID = parameterID;
    sliders.push_back (&slider);
    slider.setLookAndFeel (&knobLookAndFeel);
    // Only knobs get the tree; faders bound above do not.
    slider.setTreeState (treeState);
}

// Empty defaults, so a panel with no skin artwork or transform-dependent drawing need not override
// either method.
void KRV_GUI_Base::skinChanged (SkinHandler::Skin) {}

void KRV_GUI_Base::transformChanged (juce::AffineTransform) {}

void KRV_GUI_Base::initialiseSwitch (SwitchWrapper& switchWrapper, const juce::String& parameterID, juce::String,
                                     bool inverted, bool reducedHitArea)
{
    auto& button = switchWrapper.button;
    addVisibleChild (button);
    button.setName (parameterID);
    button.setMidiCCManager (midiCCManager);
    button.setLookAndFeel (&switchLookAndFeel);
    // Connected only when the tree holds the identifier.
    switchWrapper.attachment.reset();
    if (auto* parameter = treeState.getParameter (parameterID))
        switchWrapper.attachment = std::make_unique<vantik::gui::ButtonAttachment> (*parameter, button, treeState.undoManager);
    button.reducedHitArea = reducedHitArea;
    if (inverted)
    {
        // After the exchange the switch shows its off picture while the parameter is on, and the
        // on picture while it is off.
        std::swap (button.onImage, button.offImage);
        button.isInverted = true;
    }
}

void KRV_GUI_Base::initialiseFilmStripSlider (VK_FilmStripComponentWrapper& wrapper, const juce::String& parameterID,
                                              juce::String, bool midiLearnable)
{
    auto& strip = wrapper.filmStrip;
    // Film strips get no macro listeners and stay out of `sliders`; they take the controller
    // manager only when midiLearnable is true.
    wrapper.attachment = attach (parameterID, strip);
    strip.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    strip.setName (parameterID);
    if (midiLearnable)
        strip.setMidiCCManager (midiCCManager);
    addVisibleChild (strip);
    strip.setLookAndFeel (&knobLookAndFeel);
}

void KRV_GUI_Base::initialiseSimpleSlider (VK_SimpleSlider& simpleSlider, const juce::String& parameterID, juce::String, bool)
{
    auto& slider = simpleSlider.slider;
    simpleSlider.attachment = attach (parameterID, slider);
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setName (parameterID);
    slider.setMidiCCManager (midiCCManager);
    addVisibleChild (slider);
    slider.setLookAndFeel (&knobLookAndFeel);
}

void KRV_GUI_Base::initialiseDisplay (vantik::gui::Display* display, std::unique_ptr<vantik::gui::SliderAttachment>& holder,
                                      juce::String parameterID)
{
    // A null display adds nothing and leaves holder as it was.
    if (display == nullptr)
        return;
    addVisibleChild (*display);
    display->setName (parameterID);
    // The holder's previous attachment is replaced; with an unknown identifier it becomes empty.
    holder = attach (parameterID, *display);
}
