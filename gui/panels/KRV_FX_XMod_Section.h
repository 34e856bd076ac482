#pragma once

// The upper strip of the editor's extended view, left to right: the XMod editor of the selected
// parameter, the reverb and delay panels (in their holder, FXPanelWrapper) and the MIDI velocity and
// aftertouch panel, with an invisible button over the strip's artwork that returns to the normal
// view (the editor root installs its action). The section also connects the sliders of the
// reverb, delay and MIDI panels to the front panel's parameter display, so pressing, wheeling or
// dropping a macro on them is reported there as for the front panel's own knobs. The XMod editor's
// own sliders report to their own displays. Message thread only.

#include "KRV_Delay_Panel.h"
#include "KRV_MIDI_Panel.h"
#include "KRV_Reverb_Panel.h"
#include "KRV_XMod_Panel.h"

#include "gui/toolkit/KRV_ImageButton.h"

#include <memory>

class KRVAudioProcessor;
class VKJuce_UPB_AlertManager;

class KRV_FX_XMod_Section : public KRV_GUI_Base,
                            public juce::ValueTree::Listener
{
public:
    /** Holds the reverb and delay panels. */
    class FXPanelWrapper : public KRV_GUI_Base
    {
    public:
        static inline const juce::Rectangle<int> delayArea { 1365, 105, 306, 357 }, reverbArea { 1667, 105, 609, 357 };

        FXPanelWrapper (juce::AudioProcessorValueTreeState& state, KRV_XMod_Panel& xmod, juce::AudioProcessorEditor& editor,
                        KRVAudioProcessor& processor);

        void resized() override;

        KRV_Reverb_Panel reverbPanel;
        KRV_Delay_Panel delayPanel;

    private:
        JUCE_DECLARE_NON_COPYABLE (FXPanelWrapper)
    };

    static inline const juce::Rectangle<int> viewButtonArea { 2364, 45, 222, 54 }, xmodArea { 95, 107, 1276, 349 },
                                             fxArea { 1368, 106, 906, 349 }, midiArea { 2274, 106, 297, 349 };

    KRV_FX_XMod_Section (juce::AudioProcessorValueTreeState& state, juce::AudioProcessorEditor& editor, KRVAudioProcessor& processor,
                         vantik::XModClipboard& clipboard, VKJuce_UPB_AlertManager& alerts, std::shared_ptr<juce::ValueTree> settings);
    ~KRV_FX_XMod_Section() override;

    /** Connects every slider of the reverb, delay and MIDI panels to the display (once each). The
        editor root calls it once the front panel's display exists. Null connects nothing. */
    void setParameterDisplay (vantik::gui::Slider::Listener* display);

    void resized() override;

    std::shared_ptr<juce::ValueTree> settingsTree;
    KRV_ImageButton viewToggleButton;
    bool placeViewButton = true;
    KRV_XMod_Panel xmodPanel;
    FXPanelWrapper fxPanelWrapper;
    KRV_MIDI_Panel midiPanel;
    vantik::gui::Slider::Listener* parameterDisplay = nullptr;

private:
    /** Every slider inside the reverb panel, then the delay panel, then the MIDI panel. */
    void forEachReportingSlider (const std::function<void (vantik::gui::Slider&)>& fn);

    JUCE_DECLARE_NON_COPYABLE (KRV_FX_XMod_Section)
};
