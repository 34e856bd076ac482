/*
 * Shows and drives the controller-learn switch of the "MIDICC" tree. The learn button only writes
 * the negated flag into the tree; the tree's change callback then calls showLearnState, which is
 * the one place the button state and the clear controls change. The clear button asks through the
 * alert manager and, on the first choice, tells the controller manager to remove its mappings.
 * Child rectangles are given in native-layout coordinates and shifted into this component's space
 * by the helper below.
 */
#include "KRV_MidiLearn_Controls.h"

#include "gui/ImageHandler.h"
#include "synth/KRV_MidiCCManager.h"

#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

namespace SN = Constants::StateNodes;

namespace
{
/** Child rectangles inside nativeBounds. */
juce::Rectangle<int> within (juce::Rectangle<int> native)
{
    // This shifts by nativeBounds' origin (1777, 1233). For example, the learn button's (1785,
    // 1233) becomes (8, 0) and the clear label's (1777, 1333) becomes (0, 100).
    return native - KRV_MidiLearn_Controls::nativeBounds.getPosition();
}
} // namespace

// Each button uses the same image for both of its states.
KRV_MidiLearn_Controls::KRV_MidiLearn_Controls (KRV_MidiCCManager& manager, juce::UndoManager* undo, VKJuce_UPB_AlertManager& alertManager)
    : learnButton (Paths::Images.getImage (buttonImage), Paths::Images.getImage (buttonImage)),
      clearButton (Paths::Images.getImage (buttonImage), Paths::Images.getImage (buttonImage)),
      controllers (manager),
      midiCCTree (manager.getControllerTree()),
      undoManager (undo),
      alerts (alertManager)
{
    setInterceptsMouseClicks (false, true);

    learnButton.onClick = [this] { toggleLearn(); };
    addAndMakeVisible (learnButton);

    clearButton.onClick = [this] { confirmClear(); };
    // Added hidden, since it only shows while learning.
    addChildComponent (clearButton);

    clearLabel.setImage (Paths::Images.getImage (clearLabelImage), juce::RectanglePlacement::centred);
    addChildComponent (clearLabel);

    // The current state is shown before listening, so a learn mode that is already on appears at
    // once.
    showLearnState();
    midiCCTree.addListener (this);
}

KRV_MidiLearn_Controls::~KRV_MidiLearn_Controls()
{
    midiCCTree.removeListener (this);
}

void KRV_MidiLearn_Controls::resized()
{
    learnButton.setBounds (within ({ 1785, 1233, 39, 23 }));
    clearButton.setBounds (within ({ 1785, 1308, 39, 23 }));
    clearLabel.setBounds (within ({ 1777, 1333, 55, 33 }));
}

bool KRV_MidiLearn_Controls::isLearning() const
{
    return (bool) midiCCTree[SN::MidiLearn];
}

void KRV_MidiLearn_Controls::toggleLearn()
{
    // A transaction of its own: two presses are two undo steps, not one that changes nothing.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    // The tree's listener call, not this method, updates the controls. With no undo manager the
    // property is still set, but it cannot be undone.
    midiCCTree.setProperty (SN::MidiLearn, ! isLearning(), undoManager);
}

void KRV_MidiLearn_Controls::confirmClear()
{
    auto& manager = controllers;
    // The callback runs after the alert closes, so it captures the manager, not this component.
    // Only result 0 ("Yes") removes mappings, and any other result leaves them.
    alerts.createAndShowAlert ([&manager] (int pressed) {
                                   if (pressed == 0)
                                       manager.removeAllMappings();
                               },
                               clearTitle, clearMessage, &alertLookAndFeel, "Yes", "Cancel", {}, false, false);
}

void KRV_MidiLearn_Controls::showLearnState()
{
    const bool learning = isLearning();
    // dontSendNotification keeps this from firing the button's onClick and writing the tree again.
    learnButton.setToggleState (learning, juce::dontSendNotification);
    clearButton.setVisible (learning);
    clearLabel.setVisible (learning);
}

void KRV_MidiLearn_Controls::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property == SN::MidiLearn)
        showLearnState();
}
