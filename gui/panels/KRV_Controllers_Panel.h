#pragma once

// The leftmost panel of the front panel: glide, global tuning, the oscillator-modulation amount
// and mix, the global LFO (rate, wave, tempo sync), the legato/portamento switch and the two
// source choices of the modulation mix. The legato/portamento switch only matters in the
// keyboard modes that glide between notes: while "LegatoPortaLock" in "processor_data" is false
// (or missing) it is covered by a dimming overlay that also takes its clicks. Message thread only.

#include "KRV_Panel_Modded_Params.h"

#include "gui/toolkit/TranslucentOverlay.h"

#include <array>

class KRV_Controllers_Panel : public KRV_Panel_Modded_Params,
                              public juce::ValueTree::Listener
{
public:
    KRV_Controllers_Panel (juce::AudioProcessorValueTreeState& state, KRV_XMod_Panel& xmodPanel,
                           juce::AudioProcessorEditor& editor, juce::ValueTree& processorData);
    ~KRV_Controllers_Panel() override;

    /** Follows "LegatoPortaLock"; every other property is ignored. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    void resized() override;

    juce::AudioProcessorValueTreeState& parameters;
    juce::ValueTree& processorData;

    VK_ModdedComponentWrapper Glide, GlobalTune, OscModAmount, OscModMix, GlobalLfoRate;
    SwitchWrapper GlobalLfoSync;
    std::array<GroupSwitchWrapper, 2> ModMixLeft, ModMixRight;
    vantik::AsyncAudioParameterListener modMixLeftListener, modMixRightListener;
    SwitchWrapper GlobalLfoWave;
    SwitchWrapper LegatoPortamento;
    TranslucentOverlay legatoPortaOverlay;

    // The native layout (x, y, width, height in the 2670-pixel-wide editor).
    static inline const juce::Rectangle<int> glideArea { 98, 503, 189, 189 }, globalTuneArea { 283, 503, 189, 189 },
                                          oscModAmountArea { 98, 718, 189, 189 }, oscModMixArea { 283, 718, 189, 189 },
                                          globalLfoRateArea { 98, 934, 189, 189 }, globalLfoWaveArea { 125, 1076, 135, 64 },
                                          globalLfoSyncArea { 97, 909, 70, 70 }, legatoPortamentoArea { 264, 513, 39, 23 };
    static inline const juce::Rectangle<int> modMixLeftAreas[2] { { 319, 971, 40, 40 }, { 319, 1055, 40, 40 } };
    static inline const juce::Rectangle<int> modMixRightAreas[2] { { 398, 971, 40, 40 }, { 398, 1055, 40, 40 } };
    static constexpr int rockerInset = 8, overlayOutset = 6;

private:
    void initialiseModMixLeftSwitch();
    void initialiseModMixRightSwitch();
};
