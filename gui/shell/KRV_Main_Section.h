#pragma once

// The front panel: the part of the editor that is always shown, under the extended strip. It owns
// and places the ten synth panels, the patch strip with the parameter display, the overload light
// (fed with the processor's voice level every 33 ms), the tempo display, the settings button (which
// opens the settings dialog) and the MIDI-learn controls. It draws the current skin's front-panel
// background (only in the normal view: in the extended view the root's full background shows
// through), and follows the view switch ("isExtended" of the settings tree) and the controller learn
// switch ("learn" of the "MIDICC" tree): while learning, the release knobs of the filter and the
// amplifier are uncovered and enabled even in envelope type 0, so that they can be mapped.
//
// Every child's place is a rectangle of the editor's native 2670-wide layout (Layout below), converted
// into the panel's own space from the editor when the panel first gets its size; the children then
// keep their places when the root moves the panel or scales the editor.
//
// Built and placed by the editor root. Message thread only.

#include "KRV_MidiLearn_Controls.h"
#include "KRV_Preset_Component.h"
#include "KRV_TempoDisplayWrapper.h"
#include "OverloadGraphic.h"

#include "gui/panels/KRV_Controllers_Panel.h"
#include "gui/panels/KRV_Filter_Panel.h"
#include "gui/panels/KRV_Macro_Panel.h"
#include "gui/panels/KRV_Mixer_Panel.h"
#include "gui/panels/KRV_OscMod_Panel.h"
#include "gui/panels/KRV_Osc_Panel.h"
#include "gui/panels/KRV_Output_Panel.h"
#include "gui/panels/KRV_Perform_Panel.h"
#include "gui/panels/KRV_Settings_Panel.h"
#include "gui/panels/KRV_Vca_Panel.h"
#include "gui/panels/KRV_XMod_Panel.h"
#include "gui/toolkit/KRV_GUI_Base.h"

#include "VK_Shared_Lib/gui/VK_SVG_Button.h"

#include <memory>

class KRVAudioProcessor;
class VKJuce_UPB_AlertManager;

class KRV_Main_Section : public KRV_GUI_Base,
                         public juce::Timer,
                         public juce::ValueTree::Listener
{
public:
    /** Where each child sits, in the editor's native layout (the root puts the panel at y 361). */
    struct Layout
    {
        static inline const juce::Rectangle<int> controllers { 94, 473, 387, 694 }, osc { 480, 473, 616, 694 },
                                                 oscMod { 430, 685, 103, 81 }, mixer { 1095, 473, 665, 694 },
                                                 filter { 1703, 473, 872, 423 }, vca { 1781, 899, 816, 271 },
                                                 overloadLight { 1448, 544, 400, 349 }, settings { 2281, 1396, 330, 285 },
                                                 perform { 58, 1397, 298, 412 }, macro { 857, 1283, 955, 105 },
                                                 output { 2281, 1681, 330, 126 }, tempoDisplay { 866, 1220, 51, 51 },
                                                 patchStrip { 953, 1210, 805, 71 }, settingsButton { 82, 1483, 104, 52 },
                                                 learnControls = KRV_MidiLearn_Controls::nativeBounds;
    };

    /** How often the overload light is fed, in milliseconds. */
    static constexpr int overloadFeedIntervalMs = 33;

    /** browser: what the patch strip's buttons do with the patch browser. */
    KRV_Main_Section (juce::AudioProcessorValueTreeState& treeState, juce::AudioProcessorEditor& editor, KRVAudioProcessor& processor,
                      std::shared_ptr<juce::ValueTree> settings, KRV_XMod_Panel& xmodPanel, VKJuce_UPB_AlertManager& alertManager,
                      KRV_Preset_Component::BrowserControls browser);
    ~KRV_Main_Section() override;

    /** The skin's front-panel background, stretched over the panel, in the normal view only. */
    void paint (juce::Graphics&) override;
    void resized() override;
    /** Loads the skin's background (the skin folder's KR2_Main_Section.png); a value outside the
        three skins leaves no background. The caller repaints. */
    void skinChanged (SkinHandler::Skin newSkin) override;

    /** Opens the settings dialog in a window of its own (an earlier one closes). Needs a display. */
    void showSettingsDialog();

    /** Feeds the processor's voice level to the overload light. */
    void timerCallback() override;
    /** "isExtended" (the background) and "learn" (the learn controls and the release covers). */
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    /** The image file of a skin's front-panel background, empty for a value outside the skins. */
    static juce::String backgroundImageName (int skin);

    bool isDrawingBackground() const noexcept { return drawBackground; }
    const juce::Image& getBackgroundImage() const noexcept { return backgroundImage; }
    KRV_Macro_Panel& getMacroPanel() noexcept { return macroPanel; }
    KRV_Parameter_Display& getParameterDisplay() noexcept { return patchStrip.parameterDisplay; }
    juce::DialogWindow* getSettingsWindow() const noexcept { return settingsWindow.get(); }

    KRVAudioProcessor& processor;
    std::shared_ptr<juce::ValueTree> settingsTree;
    juce::ValueTree& processorTree;

    KRV_Controllers_Panel controllersPanel;
    KRV_Osc_Panel oscPanel;
    KRV_OscMod_Panel oscModPanel;
    KRV_Mixer_Panel mixerPanel;
    KRV_Filter_Panel filterPanel;
    KRV_Vca_Panel vcaPanel;
    KRV_Output_Panel outputPanel;
    KRV_Perform_Panel performPanel;
    KRV_Settings_Panel settingsPanel;
    KRV_Macro_Panel macroPanel;

private:
    juce::Image backgroundImage;

public:
    KRV_Preset_Component patchStrip;
    KRV_MidiLearn_Controls learnControls;
    OverloadGraphic overloadLight;
    std::unique_ptr<vantik::gui::SVG_Button> settingsButton;
    KRV_TempoDisplayWrapper tempoDisplay;

private:
    /** Puts a child at its native rectangle, converted from the editor into this panel. */
    void place (juce::Component& child, juce::Rectangle<int> native);
    /** Every property of the tree sent again to all of its listeners, in the tree's order. */
    static void resendProperties (juce::ValueTree& tree);
    void learnChanged (bool learning);
    /** Every slider below the panel, with the parameter display added or removed as its listener. */
    void connectParameterDisplay (bool connect);

    std::unique_ptr<juce::DialogWindow> settingsWindow;
    /** The controller manager's own "MIDICC" tree object (listened to in place, so a tree the
        manager takes in later keeps us as listener). */
    juce::ValueTree* midiCCTree = nullptr;
    VKJuce_UPB_AlertManager* alertManager = nullptr;
    bool drawBackground = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRV_Main_Section)
};
