#pragma once

// The lock of an effect panel: a padlock switch bound to a boolean flag of "processor_data"
// ("DelayLock", "ReverbLock") and a translucent cover that dims the panel while the flag is on.
// While an effect is locked the processor keeps its parameters when a patch loads; the panel only
// shows and writes the flag. Each padlock click is one undo step of its own. A restored plug-in
// state replaces the tree as a whole (a redirect); the panel then reads its flags again.
// Message thread only (the processor writes "processor_data" there).

#include "gui/toolkit/KRV_GUI_Base.h"
#include "gui/toolkit/KRV_SwitchLookAndFeelBase.h"
#include "gui/toolkit/SwitchWrapper.h"
#include "gui/toolkit/TranslucentOverlay.h"

class KRV_FX_Panel_Base : public juce::ValueTree::Listener
{
public:
    /** The owner adds lockOverlay (hidden) and then lockSwitch (visible) as its children. */
    KRV_FX_Panel_Base (KRV_GUI_Base* owner, juce::ValueTree& tree, juce::Identifier lockIdentifier,
                       juce::StringArray lockedParameterIDs);
    ~KRV_FX_Panel_Base() override;

    /** For the lock flag: the padlock and the cover follow it. */
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    /** A restored plug-in state replaces the whole tree: the panel follows its flags. */
    void valueTreeRedirected (juce::ValueTree&) override;

    TranslucentOverlay lockOverlay;
    SwitchWrapper lockSwitch;
    juce::ValueTree& lockTree;
    juce::Identifier lockIdentifier;
    juce::StringArray lockedParameterIDs;
    KRV_GUI_Base* owner;
    KRV_SwitchLookAndFeelBase lockLookAndFeel;

private:
    void padlockClicked();

    JUCE_DECLARE_NON_COPYABLE (KRV_FX_Panel_Base)
};
