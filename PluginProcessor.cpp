#include "PluginProcessor.h"
#include "VK_Shared_Lib/parameters/VK_AudioThread.h"
#include "synth/ParameterIDs.h"

KRVAudioProcessor::KRVAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      KorvalindeAudioProcessorBase (parameterState, 44100.0f, nullptr),
      parameterState (*this, &undoManager, Constants::StateNodes::ParameterStateNode, getParameters())
{
    // The sync switches are ticked by the processor itself; binding marks them, so the first block applies all three.
    initialiseParameter (delaySyncParameter, [this] (float v) { delaySyncCallback (v); }, ParameterIDs::DelaySync);
    initialiseParameter (globalLfoSyncParameter, [this] (float v) { globalLfoSyncCallback (v); }, ParameterIDs::GlobalLfoSync);
    initialiseParameter (xModSyncParameter, [this] (float v) { xModSyncCallback (v); }, ParameterIDs::XModSync);

    tempoCallback = [this]
    {
        for (auto* clock : { &xModTimeUnit, &delayTimeUnit, &globalLfoTimeUnit })
            clock->set_host_bpm (storedTempo.load());
    };
    tempoCallbackPending.store (true);
}

KRVAudioProcessor::~KRVAudioProcessor()
{
    universalPatchManager.removeListener (this);
}

void KRVAudioProcessor::prepareToPlay (double, int)
{
    universalPatchManager.addListener (this);
}

void KRVAudioProcessor::releaseResources() {}

bool KRVAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.getMainInputChannelSet() != juce::AudioChannelSet::disabled())
        return false;

    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono();
}

void KRVAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    vantik::AudioThread::markCurrent();
    juce::ScopedNoDenormals noDenormals;
    updateParameters (buffer.getNumSamples());
    runPendingCallbacks();
    buffer.clear();
}

//==============================================================================
void KRVAudioProcessor::storeTempo (float bpm)
{
    if (bpm == 0.0f)
        return;

    storedTempo.store (bpm);

    // Only the audio thread touches the clocks; any other thread leaves the push to the next block.
    if (vantik::currentChangeOrigin() == vantik::ChangeOrigin::audioThread && tempoCallback)
        tempoCallback();
    else
        tempoCallbackPending.store (true);
}

void KRVAudioProcessor::runPendingCallbacks()
{
    // The flag drops before the call, so a request made while the callback runs is served by the next block.
    if (tempoCallbackPending.exchange (false) && tempoCallback)
        tempoCallback();
}

void KRVAudioProcessor::delaySyncCallback (float value)
{
    delayTimeUnit.set_is_synced (value != 0.0f);
}

void KRVAudioProcessor::xModSyncCallback (float value)
{
    xModTimeUnit.set_is_synced (value != 0.0f);
}

void KRVAudioProcessor::globalLfoSyncCallback (float value)
{
    globalLfoTimeUnit.set_is_synced (value != 0.0f);
}

void KRVAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void KRVAudioProcessor::setStateInformation (const void*, int) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KRVAudioProcessor();
}
