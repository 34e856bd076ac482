#pragma once

#include "BankConverter.h"
#include "LegacyParameterTable.h"
#include "ProgramSlot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <map>
#include <memory>

/** Turns the first program of a legacy program file (".krm") into a patch tree of the form patch
    files hold: "patch" with "metadata", "parameter_data", "macro_data" and "curve_data".

    The legacy values are named through the LegacyParameterTable, the parameters the legacy format
    lacks are added, envelope times and the polyphony are brought onto the ranges of this
    instrument's parameters (normalised with each target parameter's own range), and the velocity
    and aftertouch routing becomes the amount parameters, the mappings of macro 1 (velocity) and
    macro 2 (aftertouch) and the response curves of the routed parameters.

    The converter keeps the program it read from validate until the end of the conversion and has
    no lock: validate and convert_KRM_File calls must not overlap. Of the instrument's parameters it
    keeps its own copy of the identifiers and ranges, so a converter may run on a worker thread and
    outlive the parameters it was made from. */
class KRV_LegacyStateConverter
{
public:
    /** Which envelope-time map scaleEnvParam uses. */
    enum ScaleType
    {
        vcfAtt = 0, ///< filter envelope attack
        vcfDec = 1, ///< filter envelope decay
        vcaAtt = 2, ///< amplifier envelope attack
        vcaDec = 3  ///< amplifier envelope decay
    };

    /** What the routing of a program becomes. */
    struct MacroDataStruct
    {
        juce::String macroName1 { "Macro 1" }; ///< "Velocity" when a velocity routing with a level exists
        juce::String macroName2 { "Macro 2" }; ///< "Aftertouch" when an aftertouch routing with a level exists
        juce::ValueTree macroData { "macro_data" };
        juce::ValueTree curveData { "curve_data" };
    };

    /** The routing sources that become the velocity and aftertouch macros. */
    static constexpr int velocitySource = 3;
    static constexpr int aftertouchSource = 5;

    /** The identifiers a legacy routing never turns into a macro mapping: switches, choices and the
        two legacy-only switches. */
    static const juce::StringArray nonMacroParamList;

    /** The identifiers of the instrument's parameters with their ranges. */
    using TargetRanges = std::map<juce::String, juce::NormalisableRange<float>>;

    /** The identifiers and ranges of the tree's own parameters, copied: what a converter checks and
        normalises converted values against. Made where a conversion is prepared, so that nothing of
        them is held while no conversion runs. */
    static std::shared_ptr<const TargetRanges> targetRangesOf (const juce::AudioProcessorValueTreeState& parameters);

    /** parameters: the instrument's parameter tree, whose identifiers and ranges (copied here) the
        converted values are checked and normalised against. */
    explicit KRV_LegacyStateConverter (const juce::AudioProcessorValueTreeState& parameters);

    /** A converter over the ranges of another one (a converter of its own for a worker). */
    explicit KRV_LegacyStateConverter (std::shared_ptr<const TargetRanges> ranges);

    std::shared_ptr<const TargetRanges> getTargetRanges() const { return targetRanges; }

    /** True for a file with the extension ".krm" (any case) that holds an importable legacy
        program. Keeps nothing between calls: any thread, any number at once. */
    static bool isImportableLegacyFile (const juce::File& file);

    //==============================================================================
    /** Reads record programIndex of the file into slot and decodes its chunks: true when the file
        holds a program of this product that can be imported. */
    bool validate (const juce::File& file);

    /** The "patch" tree of the file's first program, or the invalid tree when validate fails. */
    juce::ValueTree convert_KRM_File (const juce::File& file);

    //==============================================================================
    /** The patch name for a legacy file: its name without extension, '/' and the characters
        . & = + " : ? ( ) - each replaced by '_'. */
    static juce::String patchNameFromFileName (const juce::File& file);

    /** Appends "PARAM" {"id", "value"} unless the tree already has a child with that "id". */
    static void addParameter (juce::ValueTree& tree, const juce::String& id, float value);

    /** The envelope-time map: the legacy knob position value (0..1) as a legacy time between min and
        max seconds, mapped through the table of type to a time in seconds of this instrument. */
    static float scaleEnvParam (float value, float min, float max, ScaleType type);

    /** Assembles "patch" from the name, the "PARAM" children of parameters and the macro data. */
    static juce::ValueTree getPreset (const juce::String& name, juce::ValueTree parameters, MacroDataStruct& macroData);

    /** Takes the "MIDI_INFO" child out of parameters and turns its routing entries into the velocity
        and aftertouch amount parameters (rewritten in parameters), macro mappings and curves. */
    static MacroDataStruct addMacroMidiAmount (juce::ValueTree& parameters);

    /** The "macro_data" tree of a routing tree: velocity entries map macro 1, aftertouch entries
        macro 2, each with three quarters of its level. The routing tree is not changed. */
    static juce::ValueTree createMacroMappingData (juce::ValueTree& routing);

    //==============================================================================
    vantik::ryn::mppi::ProgramSlot slot;
    BankConverter bankConverter;
    juce::int32 programIndex = 0;

private:
    struct ScalePoint
    {
        float mapped, legacy;
    };

    using ScaleTable = std::array<ScalePoint, 12>;

    static const std::array<ScaleTable, 4> envScaleTables;

    /** The "MIDI_INFO" tree: the decoded routing with every "param" named by its identifier.
        Entries whose legacy number lies outside the table are left out. */
    juce::ValueTree buildRoutingInfo() const;

    /** The range of the parameter of an identifier, or nullptr when there is no such parameter. */
    const juce::NormalisableRange<float>* findParameter (const juce::String& id) const;

    /** Rewrites a PARAM's plain value (seconds, voices) as the target parameter's normalised value. */
    void normaliseWithTargetRange (juce::ValueTree& parameters, const juce::String& id, float plainValue) const;

    /** Keeps the patch inside what this instrument can load: values within 0..1, macro mappings
        and curves only for parameters of the layout, curve numbers that exist. */
    void sanitisePatch (juce::ValueTree& patch) const;

    std::shared_ptr<const TargetRanges> targetRanges;
    const LegacyParameterTable table;

    JUCE_DECLARE_NON_COPYABLE (KRV_LegacyStateConverter)
};
