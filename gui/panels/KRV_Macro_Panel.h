#pragma once

// The macro strip of the front panel: four macro knobs, each with a drag handle (drag it onto a knob
// to assign the macro) and a display of how many parameters it drives (click it to remove them).
//
// The panel owns the editor's "MacroGUIState" tree. Its "coronasAreVisible" tells every bound control
// which macro coronas to draw: 0 none, 1 to 4 that macro's, 5 all. The panel sets it on clicks in the
// strip, on every change of a macro's value and after a patch loads; anyone may set it. Ten seconds
// after its last change to a non-zero value, or after the last change of a mapping amount, it goes
// back to 0; the ten seconds run on the editor's clock seam. Message thread only; macro values
// changed on other threads arrive through each macro's asynchronous listener.

#include "KRV_Macro_Display.h"
#include "KRV_Panel_Modded_Params.h"
#include "VK_MacroDraggable.h"

#include "gui/toolkit/VK_SimpleSlider.h"

#include "VK_Shared_Lib/gui/VK_AsyncAudioParameterListener.h"
#include "VK_Shared_Lib/gui/seams/VK_Clock.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UniversalPatchManager.h"

#include <array>
#include <memory>

class KRV_Macro_Panel : public KRV_Panel_Modded_Params,
                        public juce::ValueTree::Listener,
                        public VKJuce_UniversalPatchManager::Listener
{
public:
    static constexpr int numMacros = 4;
    /** How long coronas stay after their last change. */
    static constexpr int coronaHoldMs = 10000;
    /** "coronasAreVisible" for the coronas of every assigned control. */
    static constexpr int allCoronas = 5;

    /** One macro: its knob (the simple slider), handle, count display, click area and value listener. */
    struct Macro : public VK_SimpleSlider
    {
        Macro (juce::AudioProcessorValueTreeState& state, juce::ValueTree& macroGUIState, int index);

        vantik::gui::MacroDraggable handle;
        KRV_Macro_Display display;
        juce::Rectangle<int> clickArea;
        vantik::AsyncAudioParameterListener valueListener;
    };

    /** Where the parts of one macro sit, in the editor's native layout. */
    struct Layout
    {
        juce::Rectangle<int> clickArea, knob, handle, display;
    };
    static const std::array<Layout, numMacros> layout;

    KRV_Macro_Panel (juce::AudioProcessorValueTreeState& state, KRV_XMod_Panel& xmod, juce::AudioProcessorEditor& editor);
    ~KRV_Macro_Panel() override;

    /** 5, then the macro's number when the press lies in its click area (also for presses on the
        knobs, handles and displays, which the panel hears as their mouse listener). */
    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;
    /** The displays' menus grow with the editor. */
    void transformChanged (juce::AffineTransform t) override;
    void paint (juce::Graphics&) override {}

    /** Restarts the ten seconds on a non-zero "coronasAreVisible" and on any mapping amount change. */
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    /** After a patch loads every assigned control shows its corona. */
    void patchChanged (VKJuce_UniversalPatchManager*) override;

    /** The ten seconds ran out: back to 0, told to everyone but this panel. */
    void timerCallback();

    juce::ValueTree& getMacroGUIState() noexcept { return macroGUIState; }
    Macro& getMacro (int index) { return *macros[(size_t) index]; }
    const vantik::gui::LongTimer& getCoronaTimer() const noexcept { return coronaTimer; }

private:
    void setCoronas (int value);
    VKJuce_UniversalPatchManager* findPatchManager() const;

    juce::ValueTree macroGUIState;
    std::array<std::unique_ptr<Macro>, numMacros> macros;
    vantik::gui::LongTimer coronaTimer;

    JUCE_DECLARE_NON_COPYABLE (KRV_Macro_Panel)
};
