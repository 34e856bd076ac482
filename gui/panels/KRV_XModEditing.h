#pragma once

// What the XMod editor's buttons and its lock overlay do to the processor, apart from any component:
// resetting one parameter's 14 modulation sub-parameters or every one of them, and which lock
// switches of "processor_data" darken the editor for the selected parameter.
// Message thread, except overlayChangeFor, which only reads its arguments (any thread).

#include <juce_audio_processors/juce_audio_processors.h>

namespace XModEditing
{
/** The parameters a lock switch of "processor_data" holds, for the lock switches that darken the
    XMod editor ("ReverbLock", "DelayLock", "ReleaseLock"); null for every other property. */
const juce::StringArray* lockedGroupFor (const juce::Identifier& property);

/** What a change of one property of "processor_data" does to the lock overlay. */
enum class OverlayChange
{
    keep, /**< a lock switch whose group does not hold the selected parameter */
    show,
    hide
};

/** A lock switch whose group holds the selected parameter shows the overlay when it is switched
    on and hides it when switched off; a lock switch of another group changes nothing; any other
    property (the tempo, the bend-range lock, ...) hides it. */
OverlayChange overlayChangeFor (const juce::Identifier& property, const juce::var& newValue, const juce::String& selectedParamID);

/** Sets the parameter to its default and announces the value it then holds (a locked parameter
    keeps its value and announces that). No gesture. */
void resetToDefault (juce::RangedAudioParameter& parameter);

/** Resets the 14 modulation sub-parameters of one modulatable parameter, in their fixed order, in
    one new undo transaction. Sub-parameters the tree lacks are skipped. */
void clearModulation (juce::AudioProcessorValueTreeState& tree, const juce::String& baseParameterID);

/** Resets every modulation sub-parameter of every parameter, in the order of the tree's state, in
    one new undo transaction. Base parameters keep their values. */
void clearAllModulation (juce::AudioProcessorValueTreeState& tree);
} // namespace XModEditing
