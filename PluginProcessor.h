#pragma once

#include "synth/KorvalindeAudioProcessorBase.h"
#include "VK_Shared_Lib/dsp/TimeUnit.h"
#include "VK_Shared_Lib/parameters/VK_MacroProcessorParameter.h"
#include "VK_Shared_Lib/parameters/VK_XModProcessorParameterGenerator.h"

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

    /** Hands the clocks a new tempo in beats per minute; 0 is ignored. The tempo is stored at once;
        on the audio thread the clocks follow at once, on any other thread at the start of the next block. */
    void storeTempo (float bpm);
    float getStoredTempo() const noexcept { return storedTempo.load(); }
    bool isTempoUpdatePending() const noexcept { return tempoCallbackPending.load(); }

    /** The tempo clocks of the per-parameter modulation, the delay and the global LFO. */
    vantik::ryn::mppi::TimeUnit xModTimeUnit, delayTimeUnit, globalLfoTimeUnit;

private:
    using ParameterList = vantik::XModProcessorParameterGenerator::ParameterList;

    /** The host parameter layout: twelve groups, 609 parameters (built once, by the constructor). */
    juce::AudioProcessorValueTreeState::ParameterLayout getParameters();
    /** The global LFO rate with its sub-parameters; its texts follow the global LFO's clock and sync switch. */
    ParameterList getLfoRateParameter (const juce::String& parameterID, const juce::String& name);
    /** One delay time with its sub-parameters; its texts follow the delay's clock and sync switch. */
    ParameterList getDelayTimeParameter (const juce::String& parameterID, const juce::String& name);

    bool isDelaySynced() const noexcept { return delaySyncParameter.targetValue.load() != 0.0f; }
    bool isGlobalLfoSynced() const noexcept { return globalLfoSyncParameter.targetValue.load() != 0.0f; }

    /** Makes every modulatable parameter; its bundles follow the modulation clock. */
    vantik::XModProcessorParameterGenerator xModParameterGenerator { xModTimeUnit };
    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState parameterState;
    VKJuce_UniversalPatchManager universalPatchManager { parameterState };

    /** Deferred work for the next block: pushing storedTempo into the three clocks. */
    std::atomic<bool> tempoCallbackPending { false };
    std::function<void()> tempoCallback;
    std::atomic<float> storedTempo { 120.0f };

    /** The processor's own followers of the three sync switches, ticked at the start of every block. */
    vantik::StaticParameter delaySyncParameter, xModSyncParameter, globalLfoSyncParameter;

    void delaySyncCallback (float value);
    void xModSyncCallback (float value);
    void globalLfoSyncCallback (float value);
    /** Runs the deferred callbacks that other threads left for this block (audio thread). */
    void runPendingCallbacks();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRVAudioProcessor)
};
