#pragma once

// The MIDI-learn controls of the front panel, right of the patch strip: the learn button switches
// controller learn on and off; while learning, the clear button (with its label below it) offers to
// remove every controller mapping after a confirmation.
//
// The learn state is only "learn" of the controller manager's tree "MIDICC": the button writes its
// negation (one undoable step each time) and the controls follow the tree, so the Command + C
// command and the button look the same. The controls show the tree's state from the moment they are
// built, also when learning was already on.
//
// The front panel holds this component at nativeBounds (in the 2670-wide native layout); the
// component takes no clicks itself, only its buttons and label do, so clicks between them reach the
// panels below. Message thread only.

#include "gui/toolkit/KRV_ImageButton.h"

#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_AlertManager.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KRV_MidiCCManager;

class KRV_MidiLearn_Controls : public juce::Component,
                               private juce::ValueTree::Listener
{
public:
    /** undoManager: the parameter tree's, which records the learn switch; alerts: the editor root's. */
    KRV_MidiLearn_Controls (KRV_MidiCCManager& controllers, juce::UndoManager* undoManager, VKJuce_UPB_AlertManager& alerts);
    ~KRV_MidiLearn_Controls() override;

    void resized() override;

    /** True while the tree has learning on (a missing "learn" counts as off). */
    bool isLearning() const;

    /** Where the front panel puts this component: the area spanning the learn button
        (1785, 1233, 39, 23), the clear button (1785, 1308, 39, 23) and the clear label
        (1777, 1333, 55, 33). */
    static inline const juce::Rectangle<int> nativeBounds { 1777, 1233, 55, 133 };

    static inline const juce::String buttonImage { "KR2_PushSwitch.png" }, clearLabelImage { "KR2_ClearLabel.png" };
    static inline const juce::String clearTitle { "Clear MIDI CC Mappings" };
    static inline const juce::String clearMessage {
        "Pressing Yes will reset every current CC assignment for every parameter. Are you sure you want to do this? "
        "If you want to remove specific CC assignments, we suggest you press Cancel and then double click on the "
        "control to reset individual assignments." };

    KRV_ImageButton learnButton, clearButton;
    juce::ImageComponent clearLabel;

private:
    /** Writes the negation of "learn"; the controls change when the tree tells them. */
    void toggleLearn();
    /** Asks before removing every mapping; only "Yes" removes them (controller 1 to the mod wheel stays). */
    void confirmClear();
    /** Toggle state of the learn button, visibility of the clear button and label. */
    void showLearnState();

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    KRV_MidiCCManager& controllers;
    juce::ValueTree& midiCCTree;
    juce::UndoManager* undoManager = nullptr;
    VKJuce_UPB_AlertManager& alerts;
    VKJuce_UPB_LookAndFeel alertLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRV_MidiLearn_Controls)
};
