#pragma once

#include "VK_Shared_Lib/parameters/VK_MidiCCManager.h"

/** The instrument's controller manager: envelope times follow the envelope knobs' curve, stepped
    switches divide the controller's travel evenly, and controller 1 drives the mod wheel by default. */
class KRV_MidiCCManager : public vantik::MidiCCManager
{
public:
    /** Reads the "MIDICC" tree from the properties file, or starts from the default mapping when
        the file is missing, unreadable or holds no mappings. */
    KRV_MidiCCManager (juce::AudioProcessorValueTreeState& parameterState, juce::UndoManager* undoManager);
    ~KRV_MidiCCManager() override;

    void removeAllMappings() override;
    void setDefaultState (juce::String parameterID) override;

    const float attackTimeMin = 0.001f, attackTimeMax = 12.0f;
    const float decayTimeMin = 0.008f, decayTimeMax = 48.0f;
    const juce::NormalisableRange<double> attackTimeRange;
    const juce::NormalisableRange<double> decayTimeRange;

protected:
    Kind kindFor (const juce::String& parameterID, juce::RangedAudioParameter& parameter) const override;
    float valueFor (Kind kind, juce::RangedAudioParameter& parameter, int controllerValue) const override;
};
