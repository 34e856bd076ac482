#pragma once

// The XMod editor's LFO sub-panel: amount, rate, fade-in, sample-and-hold, smoothing and resync
// faders and ten wave switches, all editing the LFO of the selected modulatable parameter, with the
// LFO value display above them. The lit wave switch follows the selected parameter's "LfoShape"
// from any thread (host automation included). Message thread only.

#include "KRV_XMod_Panel_Base.h"
#include "gui/toolkit/SwitchWrapper.h"
#include "gui/toolkit/WaveformToggleButtonLookAndFeel.h"
#include "VK_Shared_Lib/gui/VK_AsyncAudioParameterListener.h"

#include <array>
#include <memory>

class KRV_XLFO_Panel : public KRV_XMod_Panel_Base
{
public:
    KRV_XLFO_Panel (juce::AudioProcessorValueTreeState& treeState, juce::AudioProcessorEditor& editor, juce::String& selectedParamID);
    ~KRV_XLFO_Panel() override;

    /** Depth, rate, fade-in, sample-and-hold, smoothing, resync, then the shape. */
    int writeStateToClipboard (ClipboardState& state, int first) override;
    /** Also moves the wave switches to the newly selected parameter's shape. */
    void updateAttachments() override;
    void resized() override;

    static constexpr int numWaves = 10;

    VK_XModComponentWrapper lfoDepth, lfoRate, lfoFadeIn, lfoSampleHold, lfoSmoothing, lfoResync;
    vantik::AsyncAudioParameterListener shapeListener;
    std::array<std::unique_ptr<WaveformToggleButtonLookAndFeel>, numWaves> waveLookAndFeels;
    std::array<std::unique_ptr<GroupSwitchWrapper>, numWaves> waveSwitches;

private:
    void initialiseLfoWaveSwitches();
    void attachShapeListener();
    /** Lights the switch of the shape value (truncated) and no other. */
    void showShape (float shape);
    /** A wave switch's click: one undoable gesture setting the shape. */
    void selectWave (int index);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRV_XLFO_Panel)
};
