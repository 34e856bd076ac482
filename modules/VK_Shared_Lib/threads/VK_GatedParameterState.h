#pragma once

// The processor's host-parameter state ("parameter_data") with its flush into the tree run through
// the instance's callback gate (VK_CallbackGate.h). Built and destroyed with the processor, on
// whichever thread the host uses; the flush runs on the message thread.

#include "VK_CallbackGate.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vantik
{
/** Keeps the message thread's timers waiting while a host thread builds something that starts a
    framework timer of its own in its constructor, until release(). A timer of its own, due at
    once, is the first the message thread calls once any timer started after it is due, and it
    waits there; the building thread never waits for the message thread. Nothing is held when the
    building thread is the message thread, or when there is no message loop. */
class TimersHeldWhileBuilding
{
public:
    TimersHeldWhileBuilding();
    ~TimersHeldWhileBuilding();

    /** Lets the message thread go on; it then calls no timer stopped before this. Any thread. */
    void release();

private:
    struct Hold;
    std::shared_ptr<Hold> hold;

    JUCE_DECLARE_NON_COPYABLE (TimersHeldWhileBuilding)
};

/** juce::AudioProcessorValueTreeState whose own flush timer is stopped at once: the framework's
    timer runs on the message thread even while a host thread destroys the state (reading freed
    parameters), and it is started at the start of the framework's constructor, which a host thread
    may still be inside when it is due (adding the parameters). The message thread's timers wait
    until it is stopped. The values go into the tree on a GatedTimer instead, soon after a parameter
    announces a change and at least every half second, as the framework's timer does. */
class GatedParameterState : private TimersHeldWhileBuilding,
                            public juce::AudioProcessorValueTreeState,
                            private juce::AudioProcessorListener
{
public:
    GatedParameterState (juce::AudioProcessor& audioProcessor, juce::UndoManager* undo,
                         const juce::Identifier& valueTreeType, ParameterLayout parameterLayout,
                         std::shared_ptr<CallbackGate> gate);
    ~GatedParameterState() override;

    /** How often the flush looks for changes, and how many looks without one before it flushes anyway. */
    static constexpr int flushIntervalMs = 50;
    static constexpr int idleLooksPerFlush = 10;

private:
    void flush();
    /** The framework's timer would call this; it is stopped before it can, and does nothing. */
    void timerCallback() override {}

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { changed.store (true); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::atomic<bool> changed { false };
    int idleLooks = 0;
    GatedTimer flushTimer;

    JUCE_DECLARE_NON_COPYABLE (GatedParameterState)
};
} // namespace vantik
