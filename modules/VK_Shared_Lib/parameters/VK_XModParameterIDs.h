#pragma once

// The 14 suffixes that name a parameter's own LFO and envelope sub-parameters: a sub-parameter's
// identifier is its base identifier followed directly by a suffix ("FilterFrequency" + "LfoRate").
// Read on any thread; stored patches and plug-in states carry these strings, so they never change.

#include <juce_core/juce_core.h>

namespace vantik
{
namespace XModParameterIDs
{
    // In their fixed order: 1..7 belong to the parameter's own LFO, 8..14 to its own envelope.
    inline const juce::String LfoRate         { "LfoRate" };
    inline const juce::String LfoDepth        { "LfoDepth" };
    inline const juce::String LfoShape        { "LfoShape" };
    inline const juce::String LfoSampleHold   { "LfoSnH" };
    inline const juce::String LfoSmoothing    { "LfoSmooth" };
    inline const juce::String LfoResync       { "LfoResync" };
    inline const juce::String LfoFadeIn       { "LfoFadeIn" };
    inline const juce::String EnvAttack       { "EnvAttack" };
    inline const juce::String EnvDecay        { "EnvDecay" };
    inline const juce::String EnvSustainTime  { "EnvSusTime" };
    inline const juce::String EnvSustainLevel { "EnvSusLvl" };
    inline const juce::String EnvRelease      { "EnvRelease" };
    inline const juce::String EnvAmp          { "EnvAmp" };
    inline const juce::String EnvVelocity     { "EnvVelo" };

    /** The 14 suffixes in their fixed order. */
    inline const juce::StringArray allSuffixes {
        LfoRate, LfoDepth, LfoShape, LfoSampleHold, LfoSmoothing, LfoResync, LfoFadeIn,
        EnvAttack, EnvDecay, EnvSustainTime, EnvSustainLevel, EnvRelease, EnvAmp, EnvVelocity };
} // namespace XModParameterIDs
} // namespace vantik
