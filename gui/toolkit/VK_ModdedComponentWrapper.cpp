/*
 * Binds a control's parameter attachment and its macro and XMod listeners, and writes what they
 * report into the KRV_Slider fields that its look reads. Listeners are set up from the slider's
 * name at that moment.
 */
#include "VK_ModdedComponentWrapper.h"

#include "VK_Shared_Lib/parameters/VK_MacroProcessorParameter.h"
#include "VK_Shared_Lib/parameters/VK_XModParameterIDs.h"

VK_ModdedComponentWrapper::VK_ModdedComponentWrapper() = default;

bool VK_ModdedComponentWrapper::swapAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& newParamID)
{
    auto* parameter = state.getParameter (newParamID);
    if (parameter == nullptr)
        return false;

    slider.setName (newParamID);
    auto replacement = std::make_unique<vantik::gui::SliderAttachment> (parameter, slider, state.undoManager, false, true);
    attachment = std::move (replacement); // the previous attachment goes after the new one exists
    return true;
}

void VK_ModdedComponentWrapper::initialiseListener (int index, juce::ValueTree& macroTree)
{
    // Only indices 0..3 address the four listeners and the slider's macro arrays; any other index
    // is ignored.
    if (index < 0 || index > 3)
        return;

    auto& listener = macroListeners[index];
    listener.paramID = slider.getName();
    // Each call stores this macro's amount and assignment and repaints, so the corona and ticks
    // follow mapping changes.
    listener.callback = [this, index] (float amount, bool assigned) {
        slider.macroAssigned[index] = assigned;
        slider.macroAmounts[index] = amount;
        slider.repaint();
    };
    listener.attachToValueTree (macroTree);
}

void VK_ModdedComponentWrapper::setMacroListeners (juce::AudioProcessorValueTreeState& state)
{
    // Identifiers that are missing or are not macro parameters are skipped, leaving that listener
    // unset.
    for (int i = 0; i < 4; ++i)
        if (auto* macro = dynamic_cast<vantik::MacroProcessorParameter*> (state.getParameter (slider.macroIDs[i])))
            initialiseListener (i, macro->getMappingTree());
}

void VK_ModdedComponentWrapper::updateGlow()
{
    // The glow sums LFO depth and envelope magnitude, clipped to 0..1: 0.7 and 0.5 give 1.0, while
    // 0.2 and 0.3 give 0.5.
    slider.xmodGlow = juce::jlimit (0.0f, 1.0f, slider.xmodLfoDepth + slider.xmodEnvAmpMagnitude);
    slider.repaint();
}

void VK_ModdedComponentWrapper::setXModParamListeners (juce::AudioProcessorValueTreeState& state)
{
    const auto name = slider.getName();
    auto* lfoDepth = state.getParameter (name + vantik::XModParameterIDs::LfoDepth);
    auto* envAmp = state.getParameter (name + vantik::XModParameterIDs::EnvAmp);

    // Both sub-parameters must exist; otherwise no listener is attached and the ring stays hidden.
    if (lfoDepth == nullptr || envAmp == nullptr)
        return;

    lfoDepthListener.attachToValueTreeParameter (lfoDepth, [this] (float v) {
        slider.xmodLfoDepth = v;
        updateGlow();
    }, true);

    envAmpListener.attachToValueTreeParameter (envAmp, [this] (float v) {
        // Only the magnitude counts, so a negative envelope amount glows as much as a positive
        // one.
        slider.xmodEnvAmpMagnitude = std::abs (v);
        updateGlow();
    }, true);

    slider.hasXModRing = true;
}
