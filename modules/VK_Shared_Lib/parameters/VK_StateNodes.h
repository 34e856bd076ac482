/*
 * Gathers the juce::Identifier constants that key the shared state trees and their properties into
 * one namespace, so that writers and readers name them identically. Each is an inline variable, so
 * every translation unit that includes this header shares one object per name instead of a copy
 * each.
 */
#pragma once

// The names of the state trees and properties every layer shares: the plug-in state, the settings
// tree, the parameter, processor, macro and curve trees, the controller-learn names, the lock
// switches and the user settings. Read on any thread; stored states carry them, so they never change.

#include <juce_core/juce_core.h>

namespace Constants::StateNodes
{
    // The C++ name and the stored text often differ (STATE here, ReverbPreset for
    // CurrentReverbPreset, lastAllocatedVoice in lower case), so search stored states by the
    // quoted text, not by the constant's name.
    inline const juce::Identifier EntireStateNode             { "STATE" };
    inline const juce::Identifier UserStateNode               { "user" };
    inline const juce::Identifier ParameterStateNode          { "parameter_data" };
    inline const juce::Identifier ProcessorStateNode          { "processor_data" };
    inline const juce::Identifier MacroStateNode              { "macro_data" };
    inline const juce::Identifier MidiModCurveStateNode       { "curve_data" };
    // The learn names MidiLearn, MidiCCNumber and FocussedCCParam store as the short texts learn,
    // cc and param, which read nothing like their constants.
    inline const juce::Identifier MidiLearn                   { "learn" };
    inline const juce::Identifier MidiCCNumber                { "cc" };
    inline const juce::Identifier FocussedCCParam             { "param" };
    inline const juce::Identifier ExtendMode                  { "isExtended" };
    // The generic keys id and value compare equal to any property of the same text in any tree,
    // since juce::Identifier compares pooled strings.
    inline const juce::Identifier ParameterID                 { "id" };
    inline const juce::Identifier ParameterValue              { "value" };
    inline const juce::Identifier MacroAmount                 { "amount" };
    inline const juce::Identifier MacroCoronas                { "coronasAreVisible" };
    // The five lock switches, unlike most entries, store exactly their constant's name as text.
    inline const juce::Identifier ReverbLock                  { "ReverbLock" };
    inline const juce::Identifier DelayLock                   { "DelayLock" };
    inline const juce::Identifier ReleaseLock                 { "ReleaseLock" };
    inline const juce::Identifier BendRangeLock               { "BendRangeLock" };
    inline const juce::Identifier LegatoPortaLock             { "LegatoPortaLock" };
    inline const juce::Identifier GlobalTempo                 { "GlobalTempo" };
    inline const juce::Identifier CurrentReverbPreset         { "ReverbPreset" };
    inline const juce::Identifier LastAllocatedVoice          { "lastAllocatedVoice" };
    inline const juce::Identifier EditorSkin                  { "EditorSkin" };
    inline const juce::Identifier BrowserVisibility           { "isBrowserVisible" };
    // From here the names are written in lower camel case, so case matters when they are matched
    // against stored text.
    inline const juce::Identifier TailOffOnTransportStop      { "allowTailOffOnTransportStop" };
    inline const juce::Identifier SubBlockProcessingSize      { "subBlockProcessingSize" };
    inline const juce::Identifier ActiveMIDIChannel           { "activeMidiChannel" };
    inline const juce::Identifier UPBFontSize                 { "upbFontSize" };
    inline const juce::Identifier MacroAmountModifier         { "macroAmountAdjustmentModifier" };
    inline const juce::Identifier SteppedVCOTuneModifier      { "steppedVcoTuneModifier" };
    inline const juce::Identifier ParameterDisplayTimerLength { "parameterDisplayTimerLength" };
} // namespace Constants::StateNodes
