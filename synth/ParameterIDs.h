/*
 * Declares every host parameter identifier as a C++17 inline constant, so each name is one object
 * shared by all files that include the header. It gathers the instrument's own identifiers in
 * `all`, mirrors the shared modulation suffixes under local names and builds the release-lock pair
 * from two of the constants. Changing a C++ name only touches source, but changing a quoted string
 * changes what stored state is matched against.
 */
#pragma once

// The instrument's 105 host parameter identifiers (with the modulation suffixes repeated for editor
// code) and the parameters a release lock holds. Every stored patch, plug-in state and properties
// file carries these strings, so they never change.
//
// The shared vocabularies live with the layer that owns them and are included here, so that code
// which reads them through this header keeps working: the modulation suffixes and the state-tree
// names in VK_Shared_Lib/parameters/, the patch-browser identifiers in VK_Shared_Lib/patchbrowser/.
// The editor's colours are in gui/KRV_StyleSheet.h and VK_Shared_Lib/gui/VK_StyleSheet.h.

#include "VK_Shared_Lib/parameters/VK_StateNodes.h"
#include "VK_Shared_Lib/parameters/VK_XModParameterIDs.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_Identifiers.h"

#include <juce_core/juce_core.h>

namespace ParameterIDs
{
    // Oscillator 1 has six identifiers, and oscillators 2 and 3 have five each. The sixth,
    // "Osc1PWM", is the amount whose half PulseWidthOscillator adds to the preset width of its
    // "Square", "Rect W" and "Rect N" waves. Oscillator::initialiseParameters takes the IDs as
    // waveform, detune, range, state, amp, so the state and amp identifiers go in the opposite
    // order to their declaration here.
    inline const juce::String Osc1Waveform { "Osc1Waveform" };
    inline const juce::String Osc1Detune { "Osc1Detune" };
    inline const juce::String Osc1Range { "Osc1Range" };
    inline const juce::String Osc1Amp { "Osc1Amp" };
    inline const juce::String Osc1State { "Osc1State" };
    inline const juce::String Osc1PWM { "Osc1PWM" };
    inline const juce::String Osc2Waveform { "Osc2Waveform" };
    inline const juce::String Osc2Detune { "Osc2Detune" };
    inline const juce::String Osc2Range { "Osc2Range" };
    inline const juce::String Osc2Amp { "Osc2Amp" };
    inline const juce::String Osc2State { "Osc2State" };
    // Oscillator 3's detune goes through its detuneMultiplier in setOscDetuneCallback; the
    // identifier itself is bound like oscillator 2's.
    inline const juce::String Osc3Waveform { "Osc3Waveform" };
    inline const juce::String Osc3Detune { "Osc3Detune" };
    inline const juce::String Osc3Range { "Osc3Range" };
    inline const juce::String Osc3Amp { "Osc3Amp" };
    inline const juce::String Osc3State { "Osc3State" };
    inline const juce::String NoiseAmp { "NoiseAmp" };
    inline const juce::String Osc3ControlState { "Osc3ControlState" };
    inline const juce::String DecayMode { "DecayMode" };
    inline const juce::String FilterFrequency { "FilterFrequency" };
    inline const juce::String FilterEmphasis { "FilterEmphasis" };
    inline const juce::String FilterContour { "FilterContour" };
    inline const juce::String FilterAttack { "FilterAttack" };
    inline const juce::String FilterDecay { "FilterDecay" };
    inline const juce::String FilterSustain { "FilterSustain" };
    inline const juce::String FilterRelease { "FilterRelease" };
    inline const juce::String KeyboardFilterControl1State { "KeyboardFilterControl1State" };
    inline const juce::String KeyboardFilterControl2State { "KeyboardFilterControl2State" };
    inline const juce::String FilterType { "FilterType" };
    inline const juce::String EnvType { "EnvType" };
    inline const juce::String VcaAttack { "VcaAttack" };
    inline const juce::String VcaDecay { "VcaDecay" };
    inline const juce::String VcaSustain { "VcaSustain" };
    // getReleaseParamIDs builds its array from VcaRelease and FilterRelease by value, so renaming
    // either constant's string also changes what a release lock holds.
    inline const juce::String VcaRelease { "VcaRelease" };
    inline const juce::String LegatoPortamento { "LegatoPortamento" };
    inline const juce::String Glide { "Glide" };
    inline const juce::String ExternalInputState { "ExternalInputState" };
    inline const juce::String ExternalInputAmp { "ExternalInputAmp" };
    inline const juce::String GlobalTune { "GlobalTune" };
    inline const juce::String PitchBend { "PitchBend" };
    inline const juce::String PitchBendRange { "PitchBendRange" };
    inline const juce::String ModWheel { "ModWheel" };
    inline const juce::String NoiseState { "NoiseState" };
    inline const juce::String PinkNoiseState { "PinkNoiseState" };
    inline const juce::String OutputGain { "OutputGain" };
    inline const juce::String OutputPan { "OutputPan" };
    inline const juce::String PolyState { "PolyState" };
    inline const juce::String UnisonState { "UnisonState" };
    inline const juce::String DetuneSpread { "DetuneSpread" };
    inline const juce::String Polyphony { "Polyphony" };
    inline const juce::String PanSpread { "PanSpread" };
    inline const juce::String PanMode { "PanMode" };
    inline const juce::String OscModState { "OscModState" };
    inline const juce::String FilterModState { "FilterModState" };
    inline const juce::String OscModMix { "OscModMix" };
    inline const juce::String OscModAmount { "OscModAmount" };
    // Reverb's constructor binds these eight identifiers. ReverbSize, ReverbPredelay and
    // ReverbState are plain parameters, and the size and pre-delay are also handed to the macro
    // manager. The other five are modulatable: ReverbModFreq is modulated as an exponent and the
    // rest additively.
    inline const juce::String ReverbSize { "ReverbSize" };
    inline const juce::String ReverbDecay { "ReverbDecay" };
    inline const juce::String ReverbDamping { "ReverbDamping" };
    inline const juce::String ReverbMix { "ReverbMix" };
    inline const juce::String ReverbModFreq { "ReverbModFreq" };
    inline const juce::String ReverbModDepth { "ReverbModDepth" };
    // The C++ name is spelled "PreDelay" but the stored string is "ReverbPredelay". Lookups
    // compare the string, so code must use the constant rather than retyping either spelling.
    inline const juce::String ReverbPreDelay { "ReverbPredelay" };
    inline const juce::String ReverbState { "ReverbState" };
    inline const juce::String DelayAmount { "DelayAmount" };
    inline const juce::String DelayFeedback { "DelayFeedback" };
    inline const juce::String DelayTimeL { "DelayTimeL" };
    inline const juce::String DelayTimeR { "DelayTimeR" };
    inline const juce::String DelayState { "DelayState" };
    inline const juce::String DelayLink { "DelayLink" };
    inline const juce::String DelayMode { "DelayMode" };
    inline const juce::String Vintage { "Vintage" };
    inline const juce::String GlobalLfoRate { "GlobalLfoRate" };
    inline const juce::String GlobalLfoWave { "GlobalLfoWave" };
    inline const juce::String ModMixLeft { "ModMixLeft" };
    inline const juce::String ModMixRight { "ModMixRight" };
    inline const juce::String VelocityDestination { "VelocityDestination" };
    inline const juce::String AftertouchDestination { "AftertouchDestination" };
    inline const juce::String ContourVelAmount { "ContourVelAmount" };
    inline const juce::String VCFVelAmount { "VCFVelAmount" };
    inline const juce::String VCFATAmount { "VCFATAmount" };
    inline const juce::String EmphasisVelAmount { "EmphasisVelAmount" };
    inline const juce::String EmphasisATAmount { "EmphasisATAmount" };
    inline const juce::String FeedbackVelAmount { "FeedbackVelAmount" };
    inline const juce::String FeedbackATAmount { "FeedbackATAmount" };
    inline const juce::String ModAmtATAmount { "ModAmtATAmount" };
    inline const juce::String LfoRateATAmount { "LfoRateATAmount" };
    inline const juce::String GainVelAmount { "GainVelAmount" };
    inline const juce::String GainATAmount { "GainATAmount" };
    // Each of the four macros has a velocity amount followed by an aftertouch amount, in macro
    // order.
    inline const juce::String Macro1VelAmount { "Macro1VelAmount" };
    inline const juce::String Macro1ATAmount { "Macro1ATAmount" };
    inline const juce::String Macro2VelAmount { "Macro2VelAmount" };
    inline const juce::String Macro2ATAmount { "Macro2ATAmount" };
    inline const juce::String Macro3VelAmount { "Macro3VelAmount" };
    inline const juce::String Macro3ATAmount { "Macro3ATAmount" };
    inline const juce::String Macro4VelAmount { "Macro4VelAmount" };
    inline const juce::String Macro4ATAmount { "Macro4ATAmount" };
    inline const juce::String MidiHold { "MidiHold" };
    // The three sync switches sit after the macro amounts, away from their own sections; `all`
    // keeps the same order.
    inline const juce::String DelaySync { "DelaySync" };
    inline const juce::String XModSync { "XModSync" };
    inline const juce::String GlobalLfoSync { "GlobalLfoSync" };
    // The macro strings are lower-case ("macro1" to "macro4"), unlike every other string here,
    // while their C++ names are capitalised.
    inline const juce::String Macro1 { "macro1" };
    inline const juce::String Macro2 { "macro2" };
    inline const juce::String Macro3 { "macro3" };
    inline const juce::String Macro4 { "macro4" };
    // Lists each of the 105 identifiers declared above exactly once, in declaration order, and
    // none of the modulation suffixes below. A constant added above is not part of this array
    // until it is also listed here.
    inline const juce::StringArray all {
        Osc1Waveform,
        Osc1Detune,
        Osc1Range,
        Osc1Amp,
        Osc1State,
        Osc1PWM,
        Osc2Waveform,
        Osc2Detune,
        Osc2Range,
        Osc2Amp,
        Osc2State,
        Osc3Waveform,
        Osc3Detune,
        Osc3Range,
        Osc3Amp,
        Osc3State,
        NoiseAmp,
        Osc3ControlState,
        DecayMode,
        FilterFrequency,
        FilterEmphasis,
        FilterContour,
        FilterAttack,
        FilterDecay,
        FilterSustain,
        FilterRelease,
        KeyboardFilterControl1State,
        KeyboardFilterControl2State,
        FilterType,
        EnvType,
        VcaAttack,
        VcaDecay,
        VcaSustain,
        VcaRelease,
        LegatoPortamento,
        Glide,
        ExternalInputState,
        ExternalInputAmp,
        GlobalTune,
        PitchBend,
        PitchBendRange,
        ModWheel,
        NoiseState,
        PinkNoiseState,
        OutputGain,
        OutputPan,
        PolyState,
        UnisonState,
        DetuneSpread,
        Polyphony,
        PanSpread,
        PanMode,
        OscModState,
        FilterModState,
        OscModMix,
        OscModAmount,
        ReverbSize,
        ReverbDecay,
        ReverbDamping,
        ReverbMix,
        ReverbModFreq,
        ReverbModDepth,
        ReverbPreDelay,
        ReverbState,
        DelayAmount,
        DelayFeedback,
        DelayTimeL,
        DelayTimeR,
        DelayState,
        DelayLink,
        DelayMode,
        Vintage,
        GlobalLfoRate,
        GlobalLfoWave,
        ModMixLeft,
        ModMixRight,
        VelocityDestination,
        AftertouchDestination,
        ContourVelAmount,
        VCFVelAmount,
        VCFATAmount,
        EmphasisVelAmount,
        EmphasisATAmount,
        FeedbackVelAmount,
        FeedbackATAmount,
        ModAmtATAmount,
        LfoRateATAmount,
        GainVelAmount,
        GainATAmount,
        Macro1VelAmount,
        Macro1ATAmount,
        Macro2VelAmount,
        Macro2ATAmount,
        Macro3VelAmount,
        Macro3ATAmount,
        Macro4VelAmount,
        Macro4ATAmount,
        MidiHold,
        DelaySync,
        XModSync,
        GlobalLfoSync,
        Macro1,
        Macro2,
        Macro3,
        Macro4 };

    // The same 14 modulation suffixes, for editor code.
    inline const juce::String LfoRate         { vantik::XModParameterIDs::LfoRate };
    // Each suffix copies the shared vantik::XModParameterIDs string of the same name, so these
    // follow the shared library's values rather than fixing their own.
    inline const juce::String LfoDepth        { vantik::XModParameterIDs::LfoDepth };
    inline const juce::String LfoShape        { vantik::XModParameterIDs::LfoShape };
    inline const juce::String LfoSampleHold   { vantik::XModParameterIDs::LfoSampleHold };
    inline const juce::String LfoSmoothing    { vantik::XModParameterIDs::LfoSmoothing };
    inline const juce::String LfoResync       { vantik::XModParameterIDs::LfoResync };
    inline const juce::String LfoFadeIn       { vantik::XModParameterIDs::LfoFadeIn };
    // The first seven suffixes belong to the LFO and these seven to the envelope. EnvSustainTime
    // and EnvSustainLevel are separate suffixes.
    inline const juce::String EnvAttack       { vantik::XModParameterIDs::EnvAttack };
    inline const juce::String EnvDecay        { vantik::XModParameterIDs::EnvDecay };
    inline const juce::String EnvSustainTime  { vantik::XModParameterIDs::EnvSustainTime };
    inline const juce::String EnvSustainLevel { vantik::XModParameterIDs::EnvSustainLevel };
    inline const juce::String EnvRelease      { vantik::XModParameterIDs::EnvRelease };
    inline const juce::String EnvAmp          { vantik::XModParameterIDs::EnvAmp };
    inline const juce::String EnvVelocity     { vantik::XModParameterIDs::EnvVelocity };

    /** The parameters a release lock holds: the amplifier's release, then the filter's. */
    inline juce::StringArray getReleaseParamIDs() { return { VcaRelease, FilterRelease }; }
} // namespace ParameterIDs
