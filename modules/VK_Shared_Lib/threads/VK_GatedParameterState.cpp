#include "VK_GatedParameterState.h"

namespace vantik
{
GatedParameterState::GatedParameterState (juce::AudioProcessor& audioProcessor, juce::UndoManager* undo,
                                          const juce::Identifier& valueTreeType, ParameterLayout parameterLayout,
                                          std::shared_ptr<CallbackGate> gate)
    : juce::AudioProcessorValueTreeState (audioProcessor, undo, valueTreeType, std::move (parameterLayout)),
      flushTimer ([this] { flush(); }, std::move (gate))
{
    // The framework's timer is a private base; the C-style cast is the one conversion the language
    // allows to it. It was started a moment ago and fires no sooner than 100 ms after.
    ((juce::Timer*) this)->stopTimer();

    processor.addListener (this);
    flushTimer.startTimer (flushIntervalMs);
}

GatedParameterState::~GatedParameterState()
{
    flushTimer.stopTimer();
    processor.removeListener (this);
}

void GatedParameterState::flush()
{
    // copyState is the framework's public way to write the parameters' values into the tree.
    if (changed.exchange (false) || ++idleLooks >= idleLooksPerFlush)
    {
        idleLooks = 0;
        copyState();
    }
}
} // namespace vantik
