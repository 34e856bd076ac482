// The legacy parameter positions and their identifiers.

#include "legacy/LegacyParameterTable.h"
#include "synth/ParameterIDs.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Checks the table that maps each legacy parameter position to an identifier. It covers both
// lookups, the layout of runs and single parameters, the kind of every entry, and whether the
// table and its map agree. One const table is built once and shared by all four tests, which only
// read from it.
const LegacyParameterTable table;

TEST (LegacyParameterTable, KnownPositions)
{
    // A sample across the range, including both ends (0 and 428) and the edges where the runs meet
    // the block of single parameters at 49 to 68.
    const std::pair<int, const char*> known[] = {
        { 0, "PI_GLOB_TEMPO" }, { 1, "PI_GLOB_A440" }, { 2, "PolyState" }, { 3, "UnisonState" },
        { 4, "OscModAmount" }, { 12, "OscModAmountEnvAmp" }, { 13, "OscModAmountEnvAttack" },
        { 18, "OscModAmountEnvVelo" }, { 19, "FilterFrequency" }, { 49, "Osc1Waveform" },
        { 62, "ExternalInputState" }, { 63, "FeedbackState" }, { 67, "KeyboardFilterControl2State" },
        { 68, "GlideState" }, { 69, "Glide" }, { 354, "OutputPan" }, { 428, "DelayFeedbackEnvVelo" },
    };

    for (const auto& [position, identifier] : known)
    {
        // Both lookups must give the same identifier for every position; the position is streamed
        // so that a failure names it.
        EXPECT_EQ (table.lookup (position), juce::String (identifier)) << position;
        EXPECT_EQ (table.lookupInMap (position), juce::String (identifier)) << position;
    }

    // Positions outside 0 to 428, including the int extremes, must give an empty result from both
    // lookups rather than any identifier.
    for (int position : { -1, 429, 430, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
    {
        EXPECT_FALSE (table.lookup (position).has_value()) << position;
        EXPECT_FALSE (table.lookupInMap (position).has_value()) << position;
    }
}

TEST (LegacyParameterTable, RunsOfModulatableParameters)
{
    // From position 4 on a modulatable parameter takes 15 positions: itself, then its sub-parameters
    // in the legacy order, where the envelope amount comes before the attack.
    const juce::StringArray legacySuffixOrder { "LfoRate", "LfoDepth", "LfoShape", "LfoSnH", "LfoSmooth", "LfoResync",
                                                "LfoFadeIn", "EnvAmp", "EnvAttack", "EnvDecay", "EnvSusTime",
                                                "EnvSusLvl", "EnvRelease", "EnvVelo" };
    // Each run starts 15 positions after the one before it, except for the jump from 34 to 69 over
    // the 20 singles at 49 to 68; the last run, at 414, ends at 428.
    const std::pair<int, const char*> runs[] = {
        { 4, "OscModAmount" }, { 19, "FilterFrequency" }, { 34, "FilterEmphasis" }, { 69, "Glide" },
        { 84, "GlobalTune" }, { 99, "DetuneSpread" }, { 114, "OscModMix" }, { 129, "Osc2Detune" },
        { 144, "Osc3Detune" }, { 159, "Osc1Amp" }, { 174, "Osc2Amp" }, { 189, "Osc3Amp" }, { 204, "NoiseAmp" },
        { 219, "ExternalInputAmp" }, { 234, "FilterContour" }, { 249, "FilterAttack" }, { 264, "FilterDecay" },
        { 279, "FilterSustain" }, { 294, "VcaAttack" }, { 309, "VcaDecay" }, { 324, "VcaSustain" },
        { 339, "OutputGain" }, { 354, "OutputPan" }, { 369, "DelayAmount" }, { 384, "DelayTimeL" },
        { 399, "DelayTimeR" }, { 414, "DelayFeedback" },
    };

    const auto& entries = table.getIndexTable();

    for (const auto& [start, base] : runs)
    {
        EXPECT_EQ (entries[(size_t) start], base);
        // Sub-parameter k sits at start + 1 + k; for the run at 4, k = 7 gives position 12,
        // OscModAmountEnvAmp, which is also checked in KnownPositions.
        for (int k = 0; k < 14; ++k)
            EXPECT_EQ (entries[(size_t) (start + 1 + k)], juce::String (base) + legacySuffixOrder[k]) << start + 1 + k;
    }

    const char* singles[] = { "Osc1Waveform", "Osc1Range", "Osc2Waveform", "Osc2Range", "Osc3Waveform", "Osc3Range",
                              "OscModState", "Osc3ControlState", "PinkNoiseState", "Osc1State", "Osc2State", "Osc3State",
                              "NoiseState", "ExternalInputState", "FeedbackState", "DecayMode", "FilterModState",
                              "KeyboardFilterControl1State", "KeyboardFilterControl2State", "GlideState" };
    // The 20 single parameters fill positions 49 to 68 in this order, between the runs that start
    // at 34 and at 69.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (entries[(size_t) (49 + i)], singles[i]) << 49 + i;
}

TEST (LegacyParameterTable, EveryEntryNamesAParameterOrIsAPlaceholder)
{
    int parameters = 0, subParameters = 0, placeholders = 0;

    for (const auto& id : table.getIndexTable())
    {
        // An empty identifier stops the test, since none of the checks below could classify it.
        ASSERT_TRUE (id.isNotEmpty());

        // Placeholders are tested first, and none may also be a real parameter identifier.
        if (LegacyParameterTable::isPlaceholder (id))
        {
            ++placeholders;
            EXPECT_FALSE (ParameterIDs::all.contains (id)) << id;
        }
        else if (ParameterIDs::all.contains (id))
        {
            ++parameters;
        }
        else
        {
            // Anything else must be a parameter identifier followed by one of the modulation
            // suffixes, e.g. OscModAmount followed by EnvAmp.
            bool found = false;
            for (const auto& suffix : vantik::XModParameterIDs::allSuffixes)
                if (id.endsWith (suffix) && ParameterIDs::all.contains (id.dropLastCharacters (suffix.length())))
                    found = true;
            EXPECT_TRUE (found) << id;
            ++subParameters;
        }
    }

    // The 27 run bases and 20 singles make 47 parameters, and 27 × 14 = 378 sub-parameters; the 4
    // placeholders bring the total to 429.
    EXPECT_EQ (parameters, 47);
    EXPECT_EQ (subParameters, 378);
    EXPECT_EQ (placeholders, 4);
}

TEST (LegacyParameterTable, TableAndMapAgree)
{
    const auto& map = table.getIndexMap();
    // 429 entries, one for each position from 0 to 428.
    ASSERT_EQ (map.size(), 429u);

    int expected = 0;
    // The map is walked in key order, so its keys must run 0, 1, 2 and so on with no gaps, and
    // each must name the same identifier as the table entry at that index.
    for (const auto& [position, id] : map)
    {
        EXPECT_EQ (position, expected);
        EXPECT_EQ (id, table.getIndexTable()[(size_t) expected]);
        ++expected;
    }
}
} // namespace
