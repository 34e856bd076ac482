#pragma once

// The base of the editor's LCD-like text displays that show which parameter just changed and its
// value: the front panel's parameter display and the modulation editor's two displays derive from
// it. Two labels: the parameter's name followed by ": " on the left, the value text on the right
// (the value can be typed over). Subclasses choose what they follow (addListeners /
// removeListeners), what they show when idle (initLabelText) and when the idle text comes back
// (timerCallback).
//
// Threads: parameterChanged may run on any thread. Off the message thread it only stores the
// parameter, the value and a flag, all atomic (no message is posted: the audio thread announces
// MIDI controller and macro changes and must neither lock nor allocate); a timer on the message
// thread collects the flag every few milliseconds. A change made on the message thread is shown
// before parameterChanged returns. Bursts coalesce: the last parameter and value are shown.
// Everything else runs on the message thread.
//
// The display's hold timer runs on the editor's clock seam (see VK_Clock.h), so tests fire it by
// advancing a manual clock. It repeats like a juce::Timer until a subclass stops it.

#include "seams/VK_Clock.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace vantik::gui
{
class Parameter_Display : public juce::Component,
                          public juce::AudioProcessorValueTreeState::Listener,
                          public juce::AsyncUpdater
{
public:
    explicit Parameter_Display (juce::AudioProcessorValueTreeState& treeState);
    ~Parameter_Display() override;

    /** Registers this display with the parameters (and anything else) it follows. */
    virtual void addListeners() = 0;
    /** Unregisters what addListeners registered; called by the subclass before destruction. */
    virtual void removeListeners() = 0;
    /** Puts the idle text into the labels. */
    virtual void initLabelText() = 0;

    /** Any thread. Accepts the change unless ignoreChanges is set; an identifier with no
        parameter in the tree leaves the display as it is. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    /** Message thread: shows "name: " and the value text, then holds them for 4 seconds. */
    void handleAsyncUpdate() override;
    /** The hold timer's expiry: nothing in the base (the timer keeps repeating). */
    virtual void timerCallback() {}

    /** Shows a whole line (such as the patch name) in the name label and hides the value. */
    void setText (juce::String text);

    void resized() override;

    /** The hold timer: (re)starts it with the interval, stops it, reads it. */
    void startTimer (int intervalMs);
    void stopTimer();
    bool isTimerRunning() const noexcept { return holdTimer.isRunning(); }
    int getTimerInterval() const noexcept { return holdTimer.getInterval(); }

    /** The hold time the base uses for its own timer starts. */
    static constexpr int holdMs = 4000;

    /** The value label: typing a value calls onEdit; the hold timer pauses while the editor is open. */
    class ParamValueLabel : public juce::Label
    {
    public:
        ParamValueLabel (Parameter_Display& owner, std::atomic<juce::RangedAudioParameter*>& currentParameter);

        void textWasEdited() override;
        void editorShown (juce::TextEditor*) override;
        void editorAboutToBeHidden (juce::TextEditor*) override;

        std::function<void()> onEdit;
        std::atomic<juce::RangedAudioParameter*>& currentParameter;
        Parameter_Display& owner;
    };

    juce::AudioProcessorValueTreeState& treeState;
    juce::Label nameLabel;
    std::atomic<bool> ignoreChanges { false };
    std::atomic<juce::RangedAudioParameter*> currentParameter { nullptr };
    std::atomic<double> currentValue { 0.0 };
    juce::String displayText;
    juce::Font labelFont;
    /** For subclasses (the base's own starts use holdMs). */
    int timerLength = holdMs;
    ParamValueLabel valueLabel;

protected:
    /** Forgets a change announced off the message thread and not shown yet. */
    void discardPendingChange() noexcept { updatePending.store (false); }

    /** Sets ignoreChanges for its lifetime and restores the previous state after (also on exceptions). */
    struct ScopedIgnore
    {
        explicit ScopedIgnore (std::atomic<bool>& f) : flag (f), previous (f.exchange (true)) {}
        ~ScopedIgnore() { flag.store (previous); }
        std::atomic<bool>& flag;
        const bool previous;
    };

private:
    /** Collects changes announced off the message thread. */
    struct Collector final : juce::Timer
    {
        explicit Collector (Parameter_Display& d) : display (d) {}
        void timerCallback() override;
        Parameter_Display& display;
    };

    LongTimer holdTimer;
    std::atomic<bool> updatePending { false };
    Collector collector { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Parameter_Display)
};
} // namespace vantik::gui
