#include "PluginProcessor.h"
#include "VK_Shared_Lib/parameters/VK_AudioThread.h"
#include "synth/ParameterIDs.h"

KRVAudioProcessor::KRVAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      KorvalindeAudioProcessorBase (parameterState, 44100.0f, nullptr),
      parameterState (*this, &undoManager, Constants::StateNodes::ParameterStateNode, getParameters())
{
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
    buffer.clear();
}

void KRVAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void KRVAudioProcessor::setStateInformation (const void*, int) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KRVAudioProcessor();
}
