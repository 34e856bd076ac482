/*
 * Re-binds one control. The lookup comes first, so a missing sub-parameter leaves the old binding,
 * name and listeners untouched.
 */
#include "VK_XModComponentWrapper.h"

bool VK_XModComponentWrapper::swapAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& baseID)
{
    const auto newID = baseID + suffix;
    auto* parameter = state.getParameter (newID);
    if (parameter == nullptr)
        return false;

    slider.setName (newID);
    // The skew is read before the new attachment exists and written back after it, so the slider's
    // skew survives the re-binding.
    const auto skew = slider.getSkewFactor();

    auto replacement = std::make_unique<vantik::gui::SliderAttachment> (parameter, slider, state.undoManager, false, true);
    attachment = std::move (replacement); // the previous attachment goes after the new one exists

    slider.setSkewFactor (skew, false);
    setMacroListeners (slider.treeState != nullptr ? *slider.treeState : state);
    return true;
}
