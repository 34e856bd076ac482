#pragma once

// The one road from a knob (any juce::Slider: a control slider, a display) to its host parameter.
// It names the slider after the parameter, gives it the parameter's own range mapping, writes every
// value the user produces into the parameter, wraps each drag in one parameter gesture with its
// own undo transaction, and moves the slider when the parameter changes elsewhere (automation,
// patches, MIDI controllers, macros).
//
// Threads: built, used and destroyed on the message thread. The parameter may change on any
// thread; such changes reach the slider through a ParameterFollower, which never posts from the
// announcing thread (the audio thread neither allocates nor locks for the editor) and delivers
// the latest value on the message thread. followParameter alone may be switched from any thread
// (a panel turns a binding off before a patch loads, on the thread that restores it). Owned by
// its user; destroy it before its slider and its parameter.

#include "VK_ParameterFollower.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace vantik::gui
{
class SliderAttachment : public juce::Slider::Listener
{
public:
    /** The parameter must not be null (look it up and check it first). With followParameter false
        the slider neither writes the parameter nor follows it, and drags open no gesture on it. */
    SliderAttachment (juce::RangedAudioParameter* parameter, juce::Slider& slider, juce::UndoManager* undoManager,
                      bool startAtDefault, bool followParameter);
    ~SliderAttachment() override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    /** Called with the parameter's new real value on the message thread: moves the slider without
        writing back (ignored when not following, or while the parameter is locked). */
    virtual void setValue (float newValue);
    /** Reads the parameter again into the slider (when following). */
    virtual void refreshComponent();

    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

    juce::Slider& slider;
    ParameterFollower attachment;
    juce::RangedAudioParameter* parameter;
    juce::UndoManager* undoManager;
    /** Any thread may switch it; the message thread reads it at each use. */
    std::atomic<bool> followParameter;

private:
    /** Moves the slider to the parameter's value as it holds it now, without writing back (when
        following): how the parameter's announced changes reach the slider. */
    void showHeldValue();

    /** The last value the attachment itself put into the slider (from the parameter) or wrote
        from it. A change notification that still carries it is an echo, not a user's move: it must
        not write, or a notification delivered late would put back a value the host has replaced. */
    double lastSyncedValue = 0.0;

    /** Drag notifications nest (a double-click inside a press): one gesture spans the outermost. */
    int dragDepth = 0;
    bool gestureOpen = false;

    JUCE_DECLARE_NON_COPYABLE (SliderAttachment)
};
} // namespace vantik::gui
