// A do-nothing juce::AudioProcessor to hang parameter trees on in tests.
#pragma once

// An audio processor that does nothing but hold parameters, for tests that need one.

#include <juce_audio_processors/juce_audio_processors.h>

namespace krvtest
{
class BareProcessor : public juce::AudioProcessor
{
public:
    using juce::AudioProcessor::AudioProcessor;

    const juce::String getName() const override { return "BareProcessor"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
/** True once the parameter state has written every parameter's current value into its tree: the
    write that its undo manager records, made by the state's timer at its own pace. */
inline bool treeHoldsEveryValue (const juce::AudioProcessorValueTreeState& state)
{
    for (auto* p : state.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            const auto child = state.state.getChildWithProperty ("id", ranged->getParameterID());
            if (! child.isValid() || ! juce::approximatelyEqual ((float) (double) child["value"], ranged->convertFrom0to1 (ranged->getValue())))
                return false;
        }
    return true;
}
} // namespace krvtest
