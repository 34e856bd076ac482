#pragma once

// The voicing corner right of the keyboard: unison on/off and detune spread, pan spread with its
// two modes, the polyphony display and the three keyboard modes. The keyboard mode is published
// as "LegatoPortaLock" in the processor tree (on in every mode but 0), which the controllers
// panel follows. Created by the front panel. Message thread only.

#include "DisplayWrapper.h"
#include "KRV_Panel_Modded_Params.h"

#include "gui/toolkit/PanModeToggleButtonLookAndFeel.h"
#include "gui/toolkit/SwitchWrapper.h"

#include "VK_Shared_Lib/gui/VK_AsyncAudioParameterListener.h"

class KRV_Settings_Panel : public KRV_Panel_Modded_Params
{
public:
    /** A vertical line through its middle (shown while unison is on; it has no place on the panel yet). */
    class ConnectionLine : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;

        int lineThickness = 3;
        static constexpr juce::uint32 colour = 0x99f4f3f3;
    };

    KRV_Settings_Panel (juce::AudioProcessorValueTreeState& treeState, KRV_XMod_Panel& xmodPanel,
                        juce::AudioProcessorEditor& editor, juce::ValueTree& processorData);
    ~KRV_Settings_Panel() override;

    void resized() override;

    juce::AudioProcessorValueTreeState& parameters;
    juce::ValueTree& processorData;
    SwitchWrapper unisonState;
    VK_ModdedComponentWrapper detuneSpread, panSpread;
    DisplayWrapper polyphony;
    vantik::AsyncAudioParameterListener polyStateListener;
    GroupSwitchWrapper keyboardModeSwitches[3];
    vantik::AsyncAudioParameterListener panModeListener;
    GroupSwitchWrapper panModeSwitches[2];
    PanModeToggleButtonLookAndFeel centredPanLook { PanModeToggleButtonLookAndFeel::centred };
    PanModeToggleButtonLookAndFeel randomPanLook { PanModeToggleButtonLookAndFeel::random };
    vantik::AsyncAudioParameterListener unisonListener;
    ConnectionLine connectionLine;

private:
    void initialiseKeyboardModeSwitches();
    void initialisePanModeSwitches();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRV_Settings_Panel)
};
