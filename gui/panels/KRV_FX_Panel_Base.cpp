/*
 * Keeps an effect panel's padlock and its dimming cover in step with a boolean lock flag in the
 * processor tree, and writes that flag back when the padlock is clicked. The owner panel supplies
 * the undo manager for the write.
 */
#include "KRV_FX_Panel_Base.h"

#include "gui/ImageHandler.h"

KRV_FX_Panel_Base::KRV_FX_Panel_Base (KRV_GUI_Base* ownerPanel, juce::ValueTree& tree, juce::Identifier identifier,
                                      juce::StringArray parameterIDs)
    : lockSwitch (Paths::Images.getImage ("Lock-closed-39x39.png"), Paths::Images.getImage ("Lock-open-39x39.png")),
      lockTree (tree),
      lockIdentifier (std::move (identifier)),
      lockedParameterIDs (std::move (parameterIDs)),
      owner (ownerPanel)
{
    lockTree.addListener (this);
    // Brings the padlock and the cover up to date with the stored flag before the panel is first
    // shown.
    KRV_FX_Panel_Base::valueTreePropertyChanged (lockTree, lockIdentifier);

    lockSwitch.button.onClick = [this] { padlockClicked(); };
    lockSwitch.button.setLookAndFeel (&lockLookAndFeel);
}

KRV_FX_Panel_Base::~KRV_FX_Panel_Base()
{
    lockTree.removeListener (this);
    lockSwitch.button.setLookAndFeel (nullptr);
}

void KRV_FX_Panel_Base::padlockClicked()
{
    // Without an owner or an undo manager, the flag is written with no undo record.
    auto* undo = owner != nullptr ? owner->treeState.undoManager : nullptr;

    if (undo != nullptr)
        undo->beginNewTransaction();

    // The listener then receives this write and sets the same state back on the button without a
    // notification, so there is no loop.
    lockTree.setProperty (lockIdentifier, lockSwitch.button.getToggleState(), undo);
}

void KRV_FX_Panel_Base::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property != lockIdentifier)
        return;

    // A missing property reads as false, which shows the effect as unlocked.
    const bool locked = (bool) tree[property];
    lockSwitch.button.setToggleState (locked, juce::dontSendNotification);
    lockOverlay.setVisible (locked);
}

void KRV_FX_Panel_Base::valueTreeRedirected (juce::ValueTree& tree)
{
    valueTreePropertyChanged (tree, lockIdentifier);
}
