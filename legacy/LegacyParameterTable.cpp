/*
 * Maps each legacy parameter position to the identifier under which this instrument keeps that
 * value, using a fixed list of 429 names held in an anonymous namespace. The constructor copies
 * that list into two holders: a fixed array indexed by position, and an ordered map keyed by
 * position. Each lookup answers from one of them, with an empty optional for any position it does
 * not hold. Nothing writes either holder after the constructor, so every later call only reads.
 * The placeholder test is a separate static check on identifier text and does not consult the
 * table.
 */
#include "LegacyParameterTable.h"

namespace
{
// The legacy order. Each run of 15 is a modulatable parameter, its LFO sub-parameters
// (LfoRate, LfoDepth, LfoShape, LfoSnH, LfoSmooth, LfoResync, LfoFadeIn), then its envelope
// sub-parameters (EnvAmp, EnvAttack, EnvDecay, EnvSusTime, EnvSusLvl, EnvRelease, EnvVelo).
const char* const legacyOrder[LegacyParameterTable::numEntries] = {
    /*   0 */ "PI_GLOB_TEMPO", "PI_GLOB_A440", "PolyState", "UnisonState",
    /*   4 */ "OscModAmount",
              "OscModAmountLfoRate", "OscModAmountLfoDepth", "OscModAmountLfoShape", "OscModAmountLfoSnH", "OscModAmountLfoSmooth", "OscModAmountLfoResync", "OscModAmountLfoFadeIn",
              "OscModAmountEnvAmp", "OscModAmountEnvAttack", "OscModAmountEnvDecay", "OscModAmountEnvSusTime", "OscModAmountEnvSusLvl", "OscModAmountEnvRelease", "OscModAmountEnvVelo",
    /*  19 */ "FilterFrequency",
              "FilterFrequencyLfoRate", "FilterFrequencyLfoDepth", "FilterFrequencyLfoShape", "FilterFrequencyLfoSnH", "FilterFrequencyLfoSmooth", "FilterFrequencyLfoResync", "FilterFrequencyLfoFadeIn",
              "FilterFrequencyEnvAmp", "FilterFrequencyEnvAttack", "FilterFrequencyEnvDecay", "FilterFrequencyEnvSusTime", "FilterFrequencyEnvSusLvl", "FilterFrequencyEnvRelease", "FilterFrequencyEnvVelo",
    /*  34 */ "FilterEmphasis",
              "FilterEmphasisLfoRate", "FilterEmphasisLfoDepth", "FilterEmphasisLfoShape", "FilterEmphasisLfoSnH", "FilterEmphasisLfoSmooth", "FilterEmphasisLfoResync", "FilterEmphasisLfoFadeIn",
              "FilterEmphasisEnvAmp", "FilterEmphasisEnvAttack", "FilterEmphasisEnvDecay", "FilterEmphasisEnvSusTime", "FilterEmphasisEnvSusLvl", "FilterEmphasisEnvRelease", "FilterEmphasisEnvVelo",
    /*  49 */ "Osc1Waveform", "Osc1Range", "Osc2Waveform", "Osc2Range", "Osc3Waveform", "Osc3Range",
    /*  55 */ "OscModState", "Osc3ControlState", "PinkNoiseState", "Osc1State", "Osc2State", "Osc3State",
    /*  61 */ "NoiseState", "ExternalInputState", "FeedbackState", "DecayMode", "FilterModState", "KeyboardFilterControl1State",
    /*  67 */ "KeyboardFilterControl2State", "GlideState",
    /*  69 */ "Glide",
              "GlideLfoRate", "GlideLfoDepth", "GlideLfoShape", "GlideLfoSnH", "GlideLfoSmooth", "GlideLfoResync", "GlideLfoFadeIn",
              "GlideEnvAmp", "GlideEnvAttack", "GlideEnvDecay", "GlideEnvSusTime", "GlideEnvSusLvl", "GlideEnvRelease", "GlideEnvVelo",
    /*  84 */ "GlobalTune",
              "GlobalTuneLfoRate", "GlobalTuneLfoDepth", "GlobalTuneLfoShape", "GlobalTuneLfoSnH", "GlobalTuneLfoSmooth", "GlobalTuneLfoResync", "GlobalTuneLfoFadeIn",
              "GlobalTuneEnvAmp", "GlobalTuneEnvAttack", "GlobalTuneEnvDecay", "GlobalTuneEnvSusTime", "GlobalTuneEnvSusLvl", "GlobalTuneEnvRelease", "GlobalTuneEnvVelo",
    /*  99 */ "DetuneSpread",
              "DetuneSpreadLfoRate", "DetuneSpreadLfoDepth", "DetuneSpreadLfoShape", "DetuneSpreadLfoSnH", "DetuneSpreadLfoSmooth", "DetuneSpreadLfoResync", "DetuneSpreadLfoFadeIn",
              "DetuneSpreadEnvAmp", "DetuneSpreadEnvAttack", "DetuneSpreadEnvDecay", "DetuneSpreadEnvSusTime", "DetuneSpreadEnvSusLvl", "DetuneSpreadEnvRelease", "DetuneSpreadEnvVelo",
    /* 114 */ "OscModMix",
              "OscModMixLfoRate", "OscModMixLfoDepth", "OscModMixLfoShape", "OscModMixLfoSnH", "OscModMixLfoSmooth", "OscModMixLfoResync", "OscModMixLfoFadeIn",
              "OscModMixEnvAmp", "OscModMixEnvAttack", "OscModMixEnvDecay", "OscModMixEnvSusTime", "OscModMixEnvSusLvl", "OscModMixEnvRelease", "OscModMixEnvVelo",
    /* 129 */ "Osc2Detune",
              "Osc2DetuneLfoRate", "Osc2DetuneLfoDepth", "Osc2DetuneLfoShape", "Osc2DetuneLfoSnH", "Osc2DetuneLfoSmooth", "Osc2DetuneLfoResync", "Osc2DetuneLfoFadeIn",
              "Osc2DetuneEnvAmp", "Osc2DetuneEnvAttack", "Osc2DetuneEnvDecay", "Osc2DetuneEnvSusTime", "Osc2DetuneEnvSusLvl", "Osc2DetuneEnvRelease", "Osc2DetuneEnvVelo",
    /* 144 */ "Osc3Detune",
              "Osc3DetuneLfoRate", "Osc3DetuneLfoDepth", "Osc3DetuneLfoShape", "Osc3DetuneLfoSnH", "Osc3DetuneLfoSmooth", "Osc3DetuneLfoResync", "Osc3DetuneLfoFadeIn",
              "Osc3DetuneEnvAmp", "Osc3DetuneEnvAttack", "Osc3DetuneEnvDecay", "Osc3DetuneEnvSusTime", "Osc3DetuneEnvSusLvl", "Osc3DetuneEnvRelease", "Osc3DetuneEnvVelo",
    /* 159 */ "Osc1Amp",
              "Osc1AmpLfoRate", "Osc1AmpLfoDepth", "Osc1AmpLfoShape", "Osc1AmpLfoSnH", "Osc1AmpLfoSmooth", "Osc1AmpLfoResync", "Osc1AmpLfoFadeIn",
              "Osc1AmpEnvAmp", "Osc1AmpEnvAttack", "Osc1AmpEnvDecay", "Osc1AmpEnvSusTime", "Osc1AmpEnvSusLvl", "Osc1AmpEnvRelease", "Osc1AmpEnvVelo",
    /* 174 */ "Osc2Amp",
              "Osc2AmpLfoRate", "Osc2AmpLfoDepth", "Osc2AmpLfoShape", "Osc2AmpLfoSnH", "Osc2AmpLfoSmooth", "Osc2AmpLfoResync", "Osc2AmpLfoFadeIn",
              "Osc2AmpEnvAmp", "Osc2AmpEnvAttack", "Osc2AmpEnvDecay", "Osc2AmpEnvSusTime", "Osc2AmpEnvSusLvl", "Osc2AmpEnvRelease", "Osc2AmpEnvVelo",
    /* 189 */ "Osc3Amp",
              "Osc3AmpLfoRate", "Osc3AmpLfoDepth", "Osc3AmpLfoShape", "Osc3AmpLfoSnH", "Osc3AmpLfoSmooth", "Osc3AmpLfoResync", "Osc3AmpLfoFadeIn",
              "Osc3AmpEnvAmp", "Osc3AmpEnvAttack", "Osc3AmpEnvDecay", "Osc3AmpEnvSusTime", "Osc3AmpEnvSusLvl", "Osc3AmpEnvRelease", "Osc3AmpEnvVelo",
    /* 204 */ "NoiseAmp",
              "NoiseAmpLfoRate", "NoiseAmpLfoDepth", "NoiseAmpLfoShape", "NoiseAmpLfoSnH", "NoiseAmpLfoSmooth", "NoiseAmpLfoResync", "NoiseAmpLfoFadeIn",
              "NoiseAmpEnvAmp", "NoiseAmpEnvAttack", "NoiseAmpEnvDecay", "NoiseAmpEnvSusTime", "NoiseAmpEnvSusLvl", "NoiseAmpEnvRelease", "NoiseAmpEnvVelo",
    /* 219 */ "ExternalInputAmp",
              "ExternalInputAmpLfoRate", "ExternalInputAmpLfoDepth", "ExternalInputAmpLfoShape", "ExternalInputAmpLfoSnH", "ExternalInputAmpLfoSmooth", "ExternalInputAmpLfoResync", "ExternalInputAmpLfoFadeIn",
              "ExternalInputAmpEnvAmp", "ExternalInputAmpEnvAttack", "ExternalInputAmpEnvDecay", "ExternalInputAmpEnvSusTime", "ExternalInputAmpEnvSusLvl", "ExternalInputAmpEnvRelease", "ExternalInputAmpEnvVelo",
    /* 234 */ "FilterContour",
              "FilterContourLfoRate", "FilterContourLfoDepth", "FilterContourLfoShape", "FilterContourLfoSnH", "FilterContourLfoSmooth", "FilterContourLfoResync", "FilterContourLfoFadeIn",
              "FilterContourEnvAmp", "FilterContourEnvAttack", "FilterContourEnvDecay", "FilterContourEnvSusTime", "FilterContourEnvSusLvl", "FilterContourEnvRelease", "FilterContourEnvVelo",
    /* 249 */ "FilterAttack",
              "FilterAttackLfoRate", "FilterAttackLfoDepth", "FilterAttackLfoShape", "FilterAttackLfoSnH", "FilterAttackLfoSmooth", "FilterAttackLfoResync", "FilterAttackLfoFadeIn",
              "FilterAttackEnvAmp", "FilterAttackEnvAttack", "FilterAttackEnvDecay", "FilterAttackEnvSusTime", "FilterAttackEnvSusLvl", "FilterAttackEnvRelease", "FilterAttackEnvVelo",
    /* 264 */ "FilterDecay",
              "FilterDecayLfoRate", "FilterDecayLfoDepth", "FilterDecayLfoShape", "FilterDecayLfoSnH", "FilterDecayLfoSmooth", "FilterDecayLfoResync", "FilterDecayLfoFadeIn",
              "FilterDecayEnvAmp", "FilterDecayEnvAttack", "FilterDecayEnvDecay", "FilterDecayEnvSusTime", "FilterDecayEnvSusLvl", "FilterDecayEnvRelease", "FilterDecayEnvVelo",
    /* 279 */ "FilterSustain",
              "FilterSustainLfoRate", "FilterSustainLfoDepth", "FilterSustainLfoShape", "FilterSustainLfoSnH", "FilterSustainLfoSmooth", "FilterSustainLfoResync", "FilterSustainLfoFadeIn",
              "FilterSustainEnvAmp", "FilterSustainEnvAttack", "FilterSustainEnvDecay", "FilterSustainEnvSusTime", "FilterSustainEnvSusLvl", "FilterSustainEnvRelease", "FilterSustainEnvVelo",
    /* 294 */ "VcaAttack",
              "VcaAttackLfoRate", "VcaAttackLfoDepth", "VcaAttackLfoShape", "VcaAttackLfoSnH", "VcaAttackLfoSmooth", "VcaAttackLfoResync", "VcaAttackLfoFadeIn",
              "VcaAttackEnvAmp", "VcaAttackEnvAttack", "VcaAttackEnvDecay", "VcaAttackEnvSusTime", "VcaAttackEnvSusLvl", "VcaAttackEnvRelease", "VcaAttackEnvVelo",
    /* 309 */ "VcaDecay",
              "VcaDecayLfoRate", "VcaDecayLfoDepth", "VcaDecayLfoShape", "VcaDecayLfoSnH", "VcaDecayLfoSmooth", "VcaDecayLfoResync", "VcaDecayLfoFadeIn",
              "VcaDecayEnvAmp", "VcaDecayEnvAttack", "VcaDecayEnvDecay", "VcaDecayEnvSusTime", "VcaDecayEnvSusLvl", "VcaDecayEnvRelease", "VcaDecayEnvVelo",
    /* 324 */ "VcaSustain",
              "VcaSustainLfoRate", "VcaSustainLfoDepth", "VcaSustainLfoShape", "VcaSustainLfoSnH", "VcaSustainLfoSmooth", "VcaSustainLfoResync", "VcaSustainLfoFadeIn",
              "VcaSustainEnvAmp", "VcaSustainEnvAttack", "VcaSustainEnvDecay", "VcaSustainEnvSusTime", "VcaSustainEnvSusLvl", "VcaSustainEnvRelease", "VcaSustainEnvVelo",
    /* 339 */ "OutputGain",
              "OutputGainLfoRate", "OutputGainLfoDepth", "OutputGainLfoShape", "OutputGainLfoSnH", "OutputGainLfoSmooth", "OutputGainLfoResync", "OutputGainLfoFadeIn",
              "OutputGainEnvAmp", "OutputGainEnvAttack", "OutputGainEnvDecay", "OutputGainEnvSusTime", "OutputGainEnvSusLvl", "OutputGainEnvRelease", "OutputGainEnvVelo",
    /* 354 */ "OutputPan",
              "OutputPanLfoRate", "OutputPanLfoDepth", "OutputPanLfoShape", "OutputPanLfoSnH", "OutputPanLfoSmooth", "OutputPanLfoResync", "OutputPanLfoFadeIn",
              "OutputPanEnvAmp", "OutputPanEnvAttack", "OutputPanEnvDecay", "OutputPanEnvSusTime", "OutputPanEnvSusLvl", "OutputPanEnvRelease", "OutputPanEnvVelo",
    /* 369 */ "DelayAmount",
              "DelayAmountLfoRate", "DelayAmountLfoDepth", "DelayAmountLfoShape", "DelayAmountLfoSnH", "DelayAmountLfoSmooth", "DelayAmountLfoResync", "DelayAmountLfoFadeIn",
              "DelayAmountEnvAmp", "DelayAmountEnvAttack", "DelayAmountEnvDecay", "DelayAmountEnvSusTime", "DelayAmountEnvSusLvl", "DelayAmountEnvRelease", "DelayAmountEnvVelo",
    /* 384 */ "DelayTimeL",
              "DelayTimeLLfoRate", "DelayTimeLLfoDepth", "DelayTimeLLfoShape", "DelayTimeLLfoSnH", "DelayTimeLLfoSmooth", "DelayTimeLLfoResync", "DelayTimeLLfoFadeIn",
              "DelayTimeLEnvAmp", "DelayTimeLEnvAttack", "DelayTimeLEnvDecay", "DelayTimeLEnvSusTime", "DelayTimeLEnvSusLvl", "DelayTimeLEnvRelease", "DelayTimeLEnvVelo",
    /* 399 */ "DelayTimeR",
              "DelayTimeRLfoRate", "DelayTimeRLfoDepth", "DelayTimeRLfoShape", "DelayTimeRLfoSnH", "DelayTimeRLfoSmooth", "DelayTimeRLfoResync", "DelayTimeRLfoFadeIn",
              "DelayTimeREnvAmp", "DelayTimeREnvAttack", "DelayTimeREnvDecay", "DelayTimeREnvSusTime", "DelayTimeREnvSusLvl", "DelayTimeREnvRelease", "DelayTimeREnvVelo",
    /* 414 */ "DelayFeedback",
              "DelayFeedbackLfoRate", "DelayFeedbackLfoDepth", "DelayFeedbackLfoShape", "DelayFeedbackLfoSnH", "DelayFeedbackLfoSmooth", "DelayFeedbackLfoResync", "DelayFeedbackLfoFadeIn",
              "DelayFeedbackEnvAmp", "DelayFeedbackEnvAttack", "DelayFeedbackEnvDecay", "DelayFeedbackEnvSusTime", "DelayFeedbackEnvSusLvl", "DelayFeedbackEnvRelease", "DelayFeedbackEnvVelo",
};
} // namespace

// Fills the array first and then builds the map from the array, not from the raw list, so the two
// holders cannot disagree: both get exactly the keys 0 to 428 with the same strings. The second
// loop depends on the first having run; swapping them would put default-constructed empty strings
// into the map.
LegacyParameterTable::LegacyParameterTable()
{
    // Each const char* in the list becomes a juce::String owned by the array, and position i gets
    // list entry i. For example, position 19 gets "FilterFrequency" and position 34 gets
    // "FilterEmphasis", each the first entry of its run of 15.
    for (int i = 0; i < numEntries; ++i)
        indexTable[(size_t) i] = legacyOrder[i];

    // emplace ignores a second insertion under a key already present, but each position from 0 to
    // 428 is inserted once here, so the map ends up with 429 pairs in increasing key order, each
    // int i stored under a juce::int32 key.
    for (int i = 0; i < numEntries; ++i)
        indexMap.emplace (i, indexTable[(size_t) i]);
}

// Answers by direct indexing after a range check, so every position costs the same. Example:
// lookup (63) returns "FeedbackState" and lookup (428) returns "DelayFeedbackEnvVelo", the last
// entry, while lookup (429) and lookup (-1) return an empty optional.
std::optional<juce::String> LegacyParameterTable::lookup (int position) const
{
    // The guard must come before the indexing below, because operator[] on the array does no
    // bounds checking and a position outside 0..428 would read past it. Both ends are checked
    // because position is signed, and a negative value cast to size_t would become a huge index.
    if (position < 0 || position >= numEntries)
        return std::nullopt;

    // The optional is built from a copy of the String, so the caller's result does not refer back
    // into the table.
    return indexTable[(size_t) position];
}

// Gives the same answers as lookup, but through a logarithmic search of the ordered map instead of
// array indexing. The map holds exactly the keys 0 to 428, so any other position, negative or too
// large, is simply not found and yields an empty optional without a separate range check.
std::optional<juce::String> LegacyParameterTable::lookupInMap (int position) const
{
    const auto it = indexMap.find (position);

    // end() marks a missing key, and dereferencing it would be undefined, so the miss returns
    // before it->second is read.
    if (it == indexMap.end())
        return std::nullopt;

    return it->second;
}

// Static because it looks only at the text: it does not check that the identifier occurs in the
// table, and any string other than the four listed gives false.
bool LegacyParameterTable::isPlaceholder (const juce::String& identifier)
{
    // juce::String equality is case-sensitive, so "glidestate" is not a placeholder. In the table
    // these four names sit at positions 0, 1, 63 and 68. The last two lie in the run of 20 single
    // entries from 49 to 68, which carry no LFO or envelope sub-parameters.
    return identifier == "PI_GLOB_TEMPO" || identifier == "PI_GLOB_A440"
        || identifier == "FeedbackState" || identifier == "GlideState";
}
