#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

class KRVAudioProcessor;

/** The instrument's factory library: every factory patch as a list of parameter settings in the
    parameters' own units, macro mappings and browser metadata. The patches are built on a live
    processor from its own parameter layout and written with its own patch manager, so the files
    always match the layout they are loaded into.

    The definitions are the source of the files in factory/Patches; krv_factory regenerates them. */
namespace FactoryLibrary
{
    /** One parameter at a value in its own units (Hz, seconds, semitones, linear gain, choice index). */
    struct Setting
    {
        juce::String id;
        float value;
    };

    /** A macro (1 to 4) that takes a destination from the patch's value to `target` (own units)
        as the macro goes from 0 to 1, along one of the response curves (KRV_MidiModCurves; 0 is
        straight, 3 starts slowly, 1 starts quickly, 9 moves in four steps). A curve belongs to the
        destination: two macros on one destination share it. */
    struct MacroMapping
    {
        int macro;
        juce::String id;
        float target;
        int curve = 0;
    };

    struct PatchDefinition
    {
        juce::String name;
        juce::String category;
        juce::StringArray types;
        juce::StringArray timbres;
        juce::String notes;
        std::vector<Setting> settings;
        std::vector<MacroMapping> mappings;
        juce::StringArray macroLabels;
    };

    /** The collection every factory patch belongs to, and the author it names. */
    inline const juce::String collection { "Factory" };
    inline const juce::String author { "Vantik" };
    /** The patch the instrument starts with: every parameter at its default. */
    inline const juce::String initPatchName { "Init" };

    /** All factory patches in their browser order ("alpha"), the init patch first. */
    const std::vector<PatchDefinition>& getPatches();

    /** Sets every host parameter of the processor to its default, clears the four macros'
        mappings and the response curves, then applies the definition's settings, mappings and curves. Fails, naming the
        parameter, for an unknown identifier, a value outside its range or one the parameter
        cannot hold, and for a mapping that leaves the macro's range. */
    juce::Result applyPatch (KRVAudioProcessor& processor, const PatchDefinition& patch);

    /** The save request of a definition, as the browser's save menu would send it. */
    juce::ValueTree makeSaveRequest (const PatchDefinition& patch, int alpha);

    /** Writes every factory patch into folder/<category>/<name>.xml through the processor's patch
        manager. The folder should hold no patch files of other names (the patch manager refuses
        to take a file name over from a patch of another name). */
    juce::Result writeLibrary (KRVAudioProcessor& processor, const juce::File& folder);
}
