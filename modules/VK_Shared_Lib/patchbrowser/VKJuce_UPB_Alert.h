#pragma once

// One in-editor alert: a transparent, modal child that covers its parent and draws a framed box
// (with the browser look-and-feel's drawVK_Alert) holding a title, a message and up to three
// buttons, optionally a progress bar or a one-line text entry. Created and owned by a
// VKJuce_UPB_AlertManager; shown on the next message-loop turn (it then takes the keyboard focus).
// A button press delivers the entered text (when there is a text entry), then the button's index,
// then closes the alert, which destroys it. Message thread only.

#include "VKJuce_UPB_LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class VKJuce_UPB_Alert : public juce::Component,
                         public juce::AsyncUpdater
{
public:
    using List = std::vector<std::unique_ptr<VKJuce_UPB_Alert>>;

    /** Made non-opaque and invisible; a button is made only for a non-empty text ("b1", "b2", "b3"). */
    VKJuce_UPB_Alert (List& owner, juce::Component* parent, std::function<void (int)> indexCallback, juce::String title,
                      juce::String message, juce::String b1, juce::String b2, juce::String b3, bool parentWasHidden,
                      bool showProgressBar, bool showTextEntry);
    ~VKJuce_UPB_Alert() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    /** Enters the modal state taking the focus, shows the alert and brings it to the front. */
    void handleAsyncUpdate() override;

    /** Leaves the modal state (result 1), restores the parent's visibility, marks the alert finished
        and hands it to its manager, which destroys it: nothing may touch the alert afterwards.
        The parent's visibility goes back to what it was before the first of the manager's open
        alerts came, and only when the last of them closes: a parent is never hidden under an
        alert that is still open. */
    void closeAlert();

    /** The index a button reports: 0, 1, 2 for "b1", "b2", "b3", otherwise -1. */
    static int indexForButtonName (const juce::String& name);

    //==============================================================================
    List& owner;
    juce::Component* parent = nullptr;
    std::function<void (int)> indexCallback;
    /** Installed by the manager: removes and destroys the finished alert. */
    std::function<void()> closeCallback;
    /** Receives the text entry's text when any button is pressed (installed with a text entry). */
    std::function<void (juce::String)> textCallback;
    bool isFinished = false;
    /** The box computed by resized. */
    juce::Rectangle<int> alertBounds;
    juce::String titleText, messageText;
    juce::TextButton button1, button2, button3;
    /** Attached by a caller (a progress alert) right after the alert is raised. */
    std::unique_ptr<juce::Component> progressBar;
    /** Attached by a caller (a rename dialog) right after the alert is raised. */
    std::unique_ptr<juce::TextEditor> textEntry;
    bool parentWasHidden = false;
    bool showProgressBar = false;
    bool showTextEntry = false;

private:
    void initButton (juce::TextButton& button, const juce::String& text, const juce::String& name);
    void buttonPressed (juce::TextButton& button);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VKJuce_UPB_Alert)
};
