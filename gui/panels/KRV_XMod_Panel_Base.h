#pragma once

// The base of the XMod editor's two sub-panels (LFO and envelope): the list of their controls, each
// bound to one sub-parameter of the selected modulatable parameter; re-binding all of them when the
// selection changes; the sub-panel's value display; and the sub-panel's share of the Copy button's
// clipboard. Message thread only.

#include "KRV_XMod_Parameter_Display.h"
#include "VK_XModComponentWrapper.h"
#include "gui/toolkit/KRV_GUI_Base.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

class KRV_XMod_Panel_Base : public KRV_GUI_Base
{
public:
    /** One copied sub-parameter: its suffix and its normalised value. */
    using ClipboardState = std::array<std::pair<juce::String, float>, 14>;

    /** selectedParamID is the XMod editor's selected base identifier; it outlives the sub-panel. */
    KRV_XMod_Panel_Base (juce::AudioProcessorValueTreeState& treeState, juce::AudioProcessorEditor& editor,
                         juce::String& selectedParamID);
    ~KRV_XMod_Panel_Base() override;

    /** Writes this sub-panel's 7 sub-parameters into state from index first on; returns the next free index. */
    virtual int writeStateToClipboard (ClipboardState& state, int first) = 0;
    /** Re-binds every control to selectedParamID and shows that parameter's name, dimmed. */
    virtual void updateAttachments();

    /** Hovering highlights the display for 4 seconds. */
    void mouseEnter (const juce::MouseEvent&) override;

    /** Bind one control to baseID + suffix: a knob (rotary) or a fader (linear vertical). */
    void initialiseXModKnob (VK_XModComponentWrapper& wrapper, const juce::String& baseID, juce::String suffix);
    void initialiseXModSlider (VK_XModComponentWrapper& wrapper, const juce::String& baseID, juce::String suffix);

    /** Full-scale drag distance of the faders, in pixels. */
    static constexpr int faderDragPixels = 250;

    std::vector<VK_XModComponentWrapper*> wrappers;
    juce::String& selectedParamID;
    std::unique_ptr<KRV_XMod_Parameter_Display> display;
    juce::GlowEffect displayGlow;

protected:
    /** Creates the display of the given kind as a visible child with its glow. */
    void createDisplay (vantik::gui::XMod_Parameter_Display::XModType type);
    /** A rectangle of the editor's native layout in this sub-panel's coordinates. */
    juce::Rectangle<int> fromNative (juce::Rectangle<int> nativeBounds);

private:
    void bindControl (VK_XModComponentWrapper& wrapper, const juce::String& baseID, const juce::String& suffix, bool knob);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRV_XMod_Panel_Base)
};
