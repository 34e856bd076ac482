#pragma once

// Corrections to the turtle description that JUCE 7.0.5's LV2 wrapper writes for the instrument.
//
// - Choice lists: the wrapper gives a stepped parameter the range of its real values (a six-way
//   choice: 0 to 5) and reads the values hosts send in that range, but writes each scale point with
//   its normalised value (0, 0.2, ... 1). A host that offers the list then sets the wrong choice.
//   Every scale point gets the real value the plug-in reads for it.
// - The default, minimum and maximum of a float parameter as float literals: the wrapper writes whole
//   numbers bare ("lv2:maximum 5"), which turtle reads as integers.
// - Units and logarithmic hints on the time, frequency and rate controls, where the parameter's own
//   mapping makes them true.
// - The maintainer's e-mail as a mailto: address and the plug-in typed as a doap:Project.
// - The manifest: the wrapper describes the plug-in's one program as a preset with an empty name;
//   that program selects nothing (the instrument's sounds are patches), so the preset goes.
// - The editor's description (ui.ttl): the wrapper lists ui:noUserResize among the UI's extension
//   data whatever the editor is, so hosts that read it (JUCE's LV2 hosting) never let the user
//   resize a resizable editor; and it lists the options interface, which is extension data, among
//   the optional features. Both go.

#include <juce_audio_processors/juce_audio_processors.h>

namespace krv::lv2
{
/** The LV2 unit of a parameter's real value ("units:s", "units:beat", "units:hz"), or empty. */
juce::String unitFor (const juce::String& parameterID);

/** True when the parameter's mapping is geometric over its range (in either direction), so that a
    host's logarithmic slider moves through it as the plug-in's own control does. */
bool isLogarithmic (const juce::RangedAudioParameter& parameter);

struct Result
{
    juce::String text;
    juce::StringArray errors;       // anything that could not be corrected: the build fails
    juce::StringArray fixedPoints;  // "ID: label old -> new" for every scale point whose value changed
    juce::StringArray hints;        // "ID: unit[, logarithmic]" for every hint added
};

/** Corrects the plug-in description (dsp.ttl). Running it on its own output changes nothing. */
Result fixPluginDescription (const juce::String& ttl, const juce::Array<juce::AudioProcessorParameter*>& parameters);

/** Corrects the editor's description (ui.ttl). Running it on its own output changes nothing. */
Result fixUiDescription (const juce::String& ttl);

/** Corrects the bundle's manifest (manifest.ttl). */
Result fixManifest (const juce::String& ttl, const juce::String& pluginUri);
} // namespace krv::lv2
