#pragma once

// The slider behind every knob and fader of the editor. On top of the framework slider it:
//  - takes macros by drag and drop (a macro handle dropped on it maps that macro to its parameter);
//  - with the user's macro-amount modifier held, turns drags into changes of its macros' amounts
//    and double-clicks into removal of its macros;
//  - tells the editor which macro's coronas to show, and keeps the corona, drop highlight and
//    modulation-ring state the look-and-feels draw;
//  - snaps tempo-synced time controls to musical values while their sync is on, and stepped
//    tuning controls to whole values while the stepped-tune modifier is held;
//  - reports clicks, drops and wheel moves to its listeners (the parameter displays);
//  - takes part in MIDI controller learn through its hook-up base.
//
// Its component name is the identifier of its parameter (the attachment sets it); the slider
// never writes its parameter itself, its value reaches the parameter through the attachment.
// Modifier keys are read through the ModifierKeysSource seam. Message thread only.

#include "VK_AsyncAudioParameterListener.h"
#include "VK_MidiMappable_GUI_Base.h"
#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace vantik
{
class MacroProcessorParameter;
}

namespace vantik::gui
{
class Slider : public juce::Slider,
               public juce::DragAndDropTarget,
               public juce::ValueTree::Listener,
               public juce::Timer,
               public MidiMappable_GUI_Base
{
public:
    /** The user's choice of modifier, as stored in the settings. */
    enum Modifiers
    {
        commandKey = 0,
        rightMouseButton = 1,
        altKey = 2
    };

    /** Hears clicks, macro drops and wheel moves of a slider. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void sliderClicked (Slider*) = 0;
        virtual void itemDropped (Slider*) {}
        virtual void sliderMouseWheeled (Slider*) {}
    };

    explicit Slider (juce::Image image = {});
    ~Slider() override;

    /** Where the macro parameters are found; must be set before any macro operation. */
    virtual void setTreeState (juce::AudioProcessorValueTreeState& state);

    /** Makes this a tempo-synced time control: while the sync parameter is on, values snap to the
        notches (ascending, in the slider's units). Switching sync on snaps the current value at once. */
    void setIsTimebaseSlider (bool isTimebase, std::vector<float> notches, juce::RangedAudioParameter* syncParameter);

    /** Installs the predicate of a modifier choice into target; other choices leave it unchanged. */
    static void setModifier (Modifiers choice, std::function<bool (const juce::ModifierKeys&)>& target);

    /** Sets the editor's MacroCoronas to this macro's number (1..4) when it is one of the four. */
    void showCoronasForMacro (const juce::String& macroID);
    /** Removes this control's mapping from the macro (amount first set to 0), undoably. */
    void disconnectMacro (const juce::String& macroID, int unused = 0);

    /** Follows the editor's "MacroGUIState" tree (which must outlive this slider). */
    void setMacroGUIState (juce::ValueTree* tree);

    using juce::Slider::addListener;
    using juce::Slider::removeListener;
    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    bool anyMacroAssigned() const noexcept;
    /** True while a macro-amount drag runs. */
    bool isMacroAmountDragActive() const noexcept { return macroDragNotification != nullptr; }

    // juce::Slider
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    double snapValue (double attemptedValue, juce::Slider::DragMode) override;

    // juce::DragAndDropTarget
    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override {}
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    // juce::ValueTree::Listener (the MacroGUIState tree)
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    // juce::Timer (the drop blink)
    void timerCallback() override;

    juce::ListenerList<Listener> listeners;
    std::unique_ptr<juce::Slider::ScopedDragNotification> macroDragNotification;

    bool hasXModRing = false;
    float xmodLfoDepth = 0.0f;
    float xmodEnvAmpMagnitude = 0.0f;
    float xmodGlow = 0.0f;

    bool macroAssigned[4] = { false, false, false, false };
    float macroAmounts[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    const juce::String macroIDs[4] = { "macro1", "macro2", "macro3", "macro4" };
    bool macroHighlight = false;
    bool acceptsMacros = true;

    juce::AudioProcessorValueTreeState* treeState = nullptr;
    juce::Image sliderImage;
    juce::Point<float> mouseDownPosition;
    double lastDragProportion = 0.0;
    juce::ValueTree* macroGUIState = nullptr;
    bool showCorona = false;
    int blinkCount = 0;
    bool discreteAdjust = false;
    bool isTimebaseSlider = false;
    bool timebaseSyncOn = false;
    AsyncAudioParameterListener syncListener;
    std::vector<float> notchList;
    bool isXModSelected = false;
    bool isXModSectionShown = false;

    std::function<bool (const juce::ModifierKeys&)> isDiscreteAdjustModifierDown = [] (const juce::ModifierKeys&) { return false; };
    std::function<bool (const juce::ModifierKeys&)> isMacroAdjustModifierDown = [] (const juce::ModifierKeys&) { return false; };

    /** The nearest notch (ties to the larger); the first or last outside their range. */
    static float snapToNotch (const std::vector<float>& notches, float value);

    static inline const juce::Identifier& macroCoronasProperty = Constants::StateNodes::MacroCoronas;

private:
    MacroProcessorParameter* findMacro (const juce::String& macroID) const;
    bool isMacroDragRequested (const juce::ModifierKeys& mods) const;
    double dragProportionAt (const juce::MouseEvent& e) const;
    void beginMacroDrag (const juce::MouseEvent& e);
    void continueMacroDrag (const juce::MouseEvent& e);
    void beginValueDrag (const juce::MouseEvent& e);
    void endValueDrag (const juce::MouseEvent& e);
    void setMacroCoronas (int value);

    /** The framework's press handling is under way (its drag notification is open). */
    bool valueDragOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Slider)
};
} // namespace vantik::gui
