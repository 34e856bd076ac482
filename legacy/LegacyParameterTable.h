#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <map>
#include <optional>

/** Legacy parameter positions and the identifiers under which this instrument keeps those values.

    A legacy program lists its parameter values in a fixed order, and its routing entries name a
    parameter by its position in that order. Positions 0 to 428 have an identifier: a host
    parameter, one of the 14 modulation sub-parameters of a modulatable parameter (from position 4
    on, a modulatable parameter occupies 15 positions: itself, its seven LFO and then its seven
    envelope sub-parameters, the envelope amount first), or one of the four placeholders
    "PI_GLOB_TEMPO", "PI_GLOB_A440", "FeedbackState" and "GlideState" for legacy values that have no
    parameter here. Any other position has no identifier.

    The table never changes after construction and may be read from any thread. */
class LegacyParameterTable
{
public:
    static constexpr int numEntries = 429;

    LegacyParameterTable();

    /** The identifier of a legacy position, or nothing for a position outside 0..428. */
    std::optional<juce::String> lookup (int position) const;

    /** The same answer, through the ordered map. */
    std::optional<juce::String> lookupInMap (int position) const;

    /** True for the four identifiers that name no parameter of this instrument. */
    static bool isPlaceholder (const juce::String& identifier);

    /** Entry i at position i. */
    const std::array<juce::String, numEntries>& getIndexTable() const noexcept { return indexTable; }
    /** The same pairs, walked in increasing position order. */
    const std::map<juce::int32, juce::String>& getIndexMap() const noexcept { return indexMap; }

private:
    std::array<juce::String, numEntries> indexTable;
    std::map<juce::int32, juce::String> indexMap;
};
