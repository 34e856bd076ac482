#pragma once

#include "synth/KorvalindeAudioProcessorBase.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

/** The instrument's audio processor: the host creates one per plug-in instance. */
class KRVAudioProcessor : public juce::AudioProcessor,
                          public KorvalindeAudioProcessorBase
{
public:
    KRVAudioProcessor();
    ~KRVAudioProcessor() override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    const juce::String getName() const override { return JucePlugin_Name; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    using KorvalindeAudioProcessorBase::setSampleRate;
    VKJuce_UniversalPatchManager* getPatchManager() override { return &universalPatchManager; }
    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return parameterState; }

private:
    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState parameterState;
    VKJuce_UniversalPatchManager universalPatchManager { parameterState };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRVAudioProcessor)
};
