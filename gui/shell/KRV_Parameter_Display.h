#pragma once

// The front panel's one-line readout, inside the patch strip. By turns it shows:
//  - the current patch's name (its resting text);
//  - after a change of a base parameter from any source (a control, the host, MIDI, a typed
//    value), that parameter's name and value for the user's hold time ("parameterDisplayTimerLength");
//  - while a macro mapping's amount changes, the destination's name with " Macro Amount: " and the
//    change the amount makes;
//  - after a macro was dropped on a control, which modifier drags its amount (5 seconds);
//  - "Patch Quick Saved" after a quick save over the current patch file (4 seconds).
// The value can be clicked and typed over: the number goes to the parameter shown, or to the macro
// mapping while an amount is shown. The display also keeps the modulation editor's selection: the
// last modulatable control clicked or wheeled is marked, and only that one.
//
// While a patch is being applied (and until the parameter tree's undo or redo that applies it has
// finished) parameter changes are not shown, so loading a patch shows only its name.
//
// Threads: parameter changes may arrive on any thread (the base hands them to the message thread);
// everything else runs on the message thread. The front panel registers the display with the
// settings tree "user" and with its controls; the display registers itself with the parameters, the
// patch manager, the current patch tree and the four macro mapping trees.

#include "VK_Shared_Lib/gui/VK_Parameter_Display.h"
#include "VK_Shared_Lib/gui/VK_Slider.h"
#include "VK_Shared_Lib/gui/VK_Timer.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UniversalPatchManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

class KRVAudioProcessor;

namespace vantik
{
class MacroManager;
}

class KRV_Parameter_Display : public vantik::gui::Parameter_Display,
                              public vantik::gui::Slider::Listener,
                              public VKJuce_UniversalPatchManager::Listener,
                              public juce::ValueTree::Listener
{
public:
    /** A message in two parts shown joined: the first part can change, the second is fixed. */
    struct TwoPartString
    {
        juce::String first, second;
        juce::String getMessage() const { return first + second; }
    };

    KRV_Parameter_Display (juce::AudioProcessorValueTreeState& treeState, KRVAudioProcessor& processor);
    ~KRV_Parameter_Display() override;

    /** Follows the patch manager, the current patch tree, every base parameter (modulation
        sub-parameters are left out) and the mapping trees of "macro1".."macro4". */
    void addListeners() override;
    void removeListeners() override;
    /** The current patch's name, or "Welcome to Korvalinde2" when there is none yet. */
    void initLabelText() override;

    /** Shows the current parameter's name and value, then holds them for the user's time. */
    void handleAsyncUpdate() override;
    /** End of a hold: the patch name comes back. */
    void timerCallback() override;

    // VKJuce_UniversalPatchManager::Listener
    void patchChanged (VKJuce_UniversalPatchManager* manager) override;
    void patchOverwritten (VKJuce_UniversalPatchManager* manager) override;

    // vantik::gui::Slider::Listener
    /** Shows the control's parameter as if it had just changed and moves the modulation selection. */
    void sliderClicked (vantik::gui::Slider* control) override;
    /** Moves the modulation selection only. */
    void sliderMouseWheeled (vantik::gui::Slider* control) override;
    /** A macro was dropped on the control: tells which modifier drags its amount. */
    void itemDropped (vantik::gui::Slider* control) override;

    // juce::ValueTree::Listener: macro amounts, the settings tree "user", patches being applied
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;

    void resized() override;

    /** Applies the value label's text: to the macro mapping while an amount is shown, otherwise to
        the parameter shown. A text that is not a number puts the shown value back. */
    void applyTypedValue();

    /** How a number is written in a macro amount: six significant digits, no trailing zeros. */
    static juce::String formatNumber (double value);
    /** True when the text, less its letters and outer white space, is a plain number (or empty). */
    static bool isAcceptableEntry (const juce::String& text);

    static inline const juce::String welcomeText { "Welcome to Korvalinde2" };
    static inline const juce::String quickSavedText { "Patch Quick Saved" };
    static constexpr int dropHintMs = 5000;
    static constexpr int quickSavedMs = 4000;
    static constexpr int patchLoadPollMs = 10;

    KRVAudioProcessor& processor;
    VKJuce_UniversalPatchManager* patchManager;
    vantik::MacroManager& macroManager;
    bool showsMacroAmount = false;
    vantik::Timer patchLoadTimer;
    juce::UndoManager* undoManager;
    vantik::gui::Slider* highlightedControl = nullptr;
    TwoPartString macroHint { "Right", "-Click and drag to adjust macro amount" };

    /** The patch-load timer's tick: puts the patch name back and lets changes through again, and
        returns true (stop), once no undo or redo of the parameter tree is under way. */
    bool pollPatchLoad();

private:
    void moveHighlightTo (vantik::gui::Slider* control);
    void showMacroAmount (const juce::ValueTree& mapping);
    bool isMacroMapping (const juce::ValueTree& tree) const;
    bool isMacroUnmovedSinceAmountShown (juce::RangedAudioParameter& macro) const;
    void keepShownParameter();
    void restoreNameLabelWidth();
    juce::Font displayFont (float height) const;

    juce::StringArray followedParameterIDs;
    /** The parameter whose value (or macro amount) was last put on show, and its value then. */
    juce::RangedAudioParameter* shownParameter = nullptr;
    double shownValue = 0.0;
    /** Each macro's value when the amount on show appeared. */
    std::vector<std::pair<juce::RangedAudioParameter*, float>> macroValuesWhenAmountShown;
    /** Our own tree objects on the macros' mapping trees (kept in place: they hold our registration). */
    std::vector<std::unique_ptr<juce::ValueTree>> macroMappingTrees;
    bool listening = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRV_Parameter_Display)
};
