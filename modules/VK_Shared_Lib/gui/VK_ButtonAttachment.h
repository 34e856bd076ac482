#pragma once

// The road from a switch (any juce::Button that toggles) to its host parameter: the button is on
// while the parameter's real value is 0.5 or above. A click writes the real value 1 or 0 as one
// complete gesture, opening an undo transaction first; a change of the parameter elsewhere
// (automation, patches, MIDI controllers) sets the button's toggle state, notifying the button's
// own listeners but writing nothing back.
//
// Threads: built, used and destroyed on the message thread. Changes announced on another thread
// reach the button through a ParameterFollower, which never posts from the announcing thread, and
// the button then shows what the parameter holds (a locked parameter announces values it refuses).
// Destroy it before its button and its parameter.

#include "VK_ParameterFollower.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace vantik::gui
{
class ButtonAttachment : private juce::Button::Listener
{
public:
    ButtonAttachment (juce::RangedAudioParameter& parameter, juce::Button& button, juce::UndoManager* undoManager);
    ~ButtonAttachment() override;

    /** True while a change announced on another thread waits for the message thread. */
    bool isPending() const noexcept { return follower.isPending(); }

private:
    void buttonClicked (juce::Button*) override;
    void showHeldValue();

    juce::RangedAudioParameter& parameter;
    juce::Button& button;
    juce::UndoManager* undoManager;
    ParameterFollower follower;
    bool ignoreClicks = false;

    JUCE_DECLARE_NON_COPYABLE (ButtonAttachment)
};
} // namespace vantik::gui
