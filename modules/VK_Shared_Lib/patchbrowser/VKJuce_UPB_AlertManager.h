#pragma once

// The in-editor alerts of one place (the editor root, the patch browser): the manager knows the
// component the alerts appear in and owns the alerts open there, newest last. A caller raises an
// alert with createAndShowAlert and learns which button was pressed through its callback; a caller
// that attaches a progress bar or a text entry does so on alerts.back() right after the call,
// before the alert shows on the next message-loop turn. The owner's resized gives every alert in
// `alerts` its bounds. Message thread only.

#include "VKJuce_UPB_Alert.h"

class VKJuce_UPB_AlertManager
{
public:
    /** parent: the component the alerts are shown in (the owner itself). */
    explicit VKJuce_UPB_AlertManager (juce::Component* parent);
    /** Alerts still open are destroyed, the newest first. */
    ~VKJuce_UPB_AlertManager();

    /** Raises an alert drawn by the parent's look-and-feel (a VKJuce_UPB_LookAndFeel). An empty
        button text leaves that button out; callers give "b1", then "b2", then "b3". The callback
        (may be empty) receives 0, 1 or 2 for the pressed button. The parent is made visible and
        laid out. */
    void createAndShowAlert (std::function<void (int)> indexCallback, juce::String title, juce::String message,
                             juce::String b1, juce::String b2, juce::String b3, bool showProgressBar, bool showTextEntry);

    /** The same, drawn by the given look-and-feel when it is not null (for parents drawn by another
        look-and-feel); the look-and-feel must outlive the alert. */
    void createAndShowAlert (std::function<void (int)> indexCallback, juce::String title, juce::String message,
                             VKJuce_UPB_LookAndFeel* lookAndFeel, juce::String b1, juce::String b2, juce::String b3,
                             bool showProgressBar, bool showTextEntry);

    juce::Component* parent = nullptr;
    /** The open alerts in order of creation, newest last. */
    VKJuce_UPB_Alert::List alerts;

private:
    JUCE_DECLARE_NON_COPYABLE (VKJuce_UPB_AlertManager)
};
