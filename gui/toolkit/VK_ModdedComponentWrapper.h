#pragma once

// One knob or fader of a synthesis panel: the control (a KRV_Slider), its attachment to the
// parameter, two listeners that feed the control's modulation ring from the parameter's LFO depth
// and envelope amount, and four listeners that tell the control which macros drive its parameter
// and by how much. Panels hold wrappers as members and bind them through the panel base.
//
// Every lookup by identifier is checked: an identifier with no parameter (or no macro, or no
// modulation sub-parameter) binds nothing. Message thread only.

#include "KRV_Slider.h"

#include "VK_Shared_Lib/gui/VK_AsyncAudioParameterListener.h"
#include "VK_Shared_Lib/gui/VK_MacroListener.h"
#include "VK_Shared_Lib/gui/VK_SliderAttachment.h"

#include <memory>

class VK_ModdedComponentWrapper
{
public:
    VK_ModdedComponentWrapper();
    virtual ~VK_ModdedComponentWrapper() = default;

    /** Re-binds the control to another parameter (name, range, default and value become the new
        parameter's; the old attachment writes nothing any more). The macro and modulation
        listeners keep following the first binding. Returns false, changing nothing, when the
        tree has no such parameter. */
    virtual bool swapAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& newParamID);

    /** Follows one macro's mapping tree for the control's current name (index 0..3). */
    virtual void initialiseListener (int index, juce::ValueTree& macroTree);

    /** Follows the mapping trees of "macro1".."macro4" (those the tree has). */
    void setMacroListeners (juce::AudioProcessorValueTreeState& state);
    /** Feeds the modulation ring from the parameter's "LfoDepth" and "EnvAmp" sub-parameters;
        the ring is shown only when both exist. */
    void setXModParamListeners (juce::AudioProcessorValueTreeState& state);

    juce::String paramID;
    KRV_Slider slider;
    std::unique_ptr<vantik::gui::SliderAttachment> attachment;
    vantik::AsyncAudioParameterListener lfoDepthListener, envAmpListener;
    vantik::MacroListener macroListeners[4];

private:
    void updateGlow();

    JUCE_DECLARE_NON_COPYABLE (VK_ModdedComponentWrapper)
};
