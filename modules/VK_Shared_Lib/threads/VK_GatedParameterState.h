#pragma once

// The processor's host-parameter state ("parameter_data") with its flush into the tree run through
// the instance's callback gate (VK_CallbackGate.h). Built and destroyed with the processor, on
// whichever thread the host uses; the flush runs on the message thread.

#include "VK_CallbackGate.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vantik
{
/** juce::AudioProcessorValueTreeState whose own flush timer is stopped at once: the framework's
    timer runs on the message thread even while a host thread destroys the state (reading freed
    parameters). The values go into the tree on a GatedTimer instead, soon after a parameter
    announces a change and at least every half second, as the framework's timer does. */
class GatedParameterState : public juce::AudioProcessorValueTreeState,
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
