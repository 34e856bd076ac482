#pragma once

// One control of the XMod sub-panels: a modulated control wrapper that remembers the suffix of the
// sub-parameter it edits ("LfoRate", "EnvAttack", ...), so that re-binding it to another selected
// parameter only needs the new base identifier. Message thread only.

#include "gui/toolkit/VK_ModdedComponentWrapper.h"

class VK_XModComponentWrapper : public VK_ModdedComponentWrapper
{
public:
    /** Re-binds the control to the sub-parameter baseID + suffix: name, range and value become that
        sub-parameter's (the slider's skew factor is kept) and the macro listeners follow it. Returns
        false, changing nothing, when the tree has no such parameter. */
    bool swapAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& baseID) override;

    /** The sub-parameter suffix this control edits; empty until the control is bound. */
    juce::String suffix;
};
