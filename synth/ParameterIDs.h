#pragma once

// The shared vocabulary of the instrument: host parameter identifiers, modulation suffixes,
// state-tree and property names, patch-browser identifiers and the editor's colour sets.
// Every stored patch, plug-in state and properties file carries these strings, so they never change.

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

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

namespace ParameterIDs
{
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
    inline const juce::String ReverbSize { "ReverbSize" };
    inline const juce::String ReverbDecay { "ReverbDecay" };
    inline const juce::String ReverbDamping { "ReverbDamping" };
    inline const juce::String ReverbMix { "ReverbMix" };
    inline const juce::String ReverbModFreq { "ReverbModFreq" };
    inline const juce::String ReverbModDepth { "ReverbModDepth" };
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
    inline const juce::String Macro1VelAmount { "Macro1VelAmount" };
    inline const juce::String Macro1ATAmount { "Macro1ATAmount" };
    inline const juce::String Macro2VelAmount { "Macro2VelAmount" };
    inline const juce::String Macro2ATAmount { "Macro2ATAmount" };
    inline const juce::String Macro3VelAmount { "Macro3VelAmount" };
    inline const juce::String Macro3ATAmount { "Macro3ATAmount" };
    inline const juce::String Macro4VelAmount { "Macro4VelAmount" };
    inline const juce::String Macro4ATAmount { "Macro4ATAmount" };
    inline const juce::String MidiHold { "MidiHold" };
    inline const juce::String DelaySync { "DelaySync" };
    inline const juce::String XModSync { "XModSync" };
    inline const juce::String GlobalLfoSync { "GlobalLfoSync" };
    inline const juce::String Macro1 { "macro1" };
    inline const juce::String Macro2 { "macro2" };
    inline const juce::String Macro3 { "macro3" };
    inline const juce::String Macro4 { "macro4" };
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
    inline const juce::String LfoDepth        { vantik::XModParameterIDs::LfoDepth };
    inline const juce::String LfoShape        { vantik::XModParameterIDs::LfoShape };
    inline const juce::String LfoSampleHold   { vantik::XModParameterIDs::LfoSampleHold };
    inline const juce::String LfoSmoothing    { vantik::XModParameterIDs::LfoSmoothing };
    inline const juce::String LfoResync       { vantik::XModParameterIDs::LfoResync };
    inline const juce::String LfoFadeIn       { vantik::XModParameterIDs::LfoFadeIn };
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

namespace Constants::StateNodes
{
    inline const juce::Identifier EntireStateNode             { "STATE" };
    inline const juce::Identifier UserStateNode               { "user" };
    inline const juce::Identifier ParameterStateNode          { "parameter_data" };
    inline const juce::Identifier ProcessorStateNode          { "processor_data" };
    inline const juce::Identifier MacroStateNode              { "macro_data" };
    inline const juce::Identifier MidiModCurveStateNode       { "curve_data" };
    inline const juce::Identifier MidiLearn                   { "learn" };
    inline const juce::Identifier MidiCCNumber                { "cc" };
    inline const juce::Identifier FocussedCCParam             { "param" };
    inline const juce::Identifier ExtendMode                  { "isExtended" };
    inline const juce::Identifier ParameterID                 { "id" };
    inline const juce::Identifier ParameterValue              { "value" };
    inline const juce::Identifier MacroAmount                 { "amount" };
    inline const juce::Identifier MacroCoronas                { "coronasAreVisible" };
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
    inline const juce::Identifier TailOffOnTransportStop      { "allowTailOffOnTransportStop" };
    inline const juce::Identifier SubBlockProcessingSize      { "subBlockProcessingSize" };
    inline const juce::Identifier ActiveMIDIChannel           { "activeMidiChannel" };
    inline const juce::Identifier UPBFontSize                 { "upbFontSize" };
    inline const juce::Identifier MacroAmountModifier         { "macroAmountAdjustmentModifier" };
    inline const juce::Identifier SteppedVCOTuneModifier      { "steppedVcoTuneModifier" };
    inline const juce::Identifier ParameterDisplayTimerLength { "parameterDisplayTimerLength" };
} // namespace Constants::StateNodes

// Patch-browser identifiers: nodes and properties of patch files, the metadata library and the browser's trees.
inline const juce::Identifier noFilterID        { "ALL" };
inline const juce::Identifier pathID            { "path" };
inline const juce::Identifier nameID            { "name" };
inline const juce::Identifier authorID          { "author" };
inline const juce::Identifier collectionID      { "collection" };
inline const juce::Identifier notesID           { "notes" };
inline const juce::Identifier categoryID        { "category" };
inline const juce::Identifier typesID           { "types" };
inline const juce::Identifier timbresID         { "timbres" };
inline const juce::Identifier favID             { "favourite" };
inline const juce::Identifier instrumentID      { "instrument" };
inline const juce::Identifier selectedID        { "selected" };
inline const juce::Identifier multidragID       { "multidrag" };
inline const juce::Identifier InitID            { "Init" };
inline const juce::Identifier alphaID           { "alpha" };
inline const juce::Identifier colOrderID        { "colOrder" };
inline const juce::Identifier metaDataID        { "metadata" };
inline const juce::Identifier paramDataID       { "parameter_data" };
inline const juce::Identifier macroDataID       { "macro_data" };
inline const juce::Identifier assignedPatchID   { "assigned_patch" };
inline const juce::Identifier macroLabel1ID     { "macro_label1" };
inline const juce::Identifier macroLabel2ID     { "macro_label2" };
inline const juce::Identifier macroLabel3ID     { "macro_label3" };
inline const juce::Identifier macroLabel4ID     { "macro_label4" };
inline const juce::Identifier UPBPropsID        { "UPB_Props" };
inline const juce::Identifier MetadataLibraryID { "MD_LIB" };
inline const juce::Identifier MdlChildID        { "Patch" };
inline const juce::Identifier macroLabelID[4]   { macroLabel1ID, macroLabel2ID, macroLabel3ID, macroLabel4ID };

// The editor's two colour sets (ARGB).
namespace StyleSheet
{
    inline const juce::Colour Gold        { 0xff998a46 };
    inline const juce::Colour DarkGold    { 0xff7a6f39 };
    inline const juce::Colour DarkerGold  { 0xff3f3a1d };
    inline const juce::Colour DarkGrey    { 0xff1f201f };
    inline const juce::Colour Green       { 0xff14c92e };
    inline const juce::Colour Red         { 0xffea4936 };
    inline const juce::Colour kr2Blue     { 0xffaaffff };
    // kr2Blue dimmed to 80 %, each component truncated.
    inline const juce::Colour displayBlue { (juce::uint8) (kr2Blue.getRed() * 0.8f),
                                            (juce::uint8) (kr2Blue.getGreen() * 0.8f),
                                            (juce::uint8) (kr2Blue.getBlue() * 0.8f),
                                            (juce::uint8) 0xff };
    inline const juce::Colour kr2DarkBlue { 0xff214652 };
    inline const juce::Colour Orange      { 0xfffe5000 };
    inline const juce::Colour LightWood   { 0xffaf7a39 };
    inline const juce::Colour DarkWood    { 0xff563428 };
} // namespace StyleSheet

namespace vantik::gui::StyleSheet
{
    inline const juce::Colour Gold       { 0xff998a46 };
    inline const juce::Colour DarkGold   { 0xff7a6f39 };
    inline const juce::Colour DarkerGold { 0xff3f3a1d };
    inline const juce::Colour DuckEgg    { 0xffb8d7db };
    inline const juce::Colour DarkGrey   { 0xff1f201f };
    inline const juce::Colour Green      { 0xff14c92e };
    inline const juce::Colour Red        { 0xffea4936 };
    inline const juce::Colour XModBlue   { 0xff13cce3 };
    inline const juce::Colour Orange     { 0xfffe5000 };
} // namespace vantik::gui::StyleSheet
