// The host parameter layout as a host sees it: twelve groups, 609 parameters, their identifiers,
// names, defaults, texts and text parsing.

#include "PluginProcessor.h"
#include "synth/ParameterIDs.h"
#include "synth/SynthVoice.h"
#include "VK_Shared_Lib/parameters/VK_ProcessorParameterBase.h"
#include "VK_Shared_Lib/parameters/VK_XModProcessorParameterGenerator.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// One group as the host should see it: the group's identifier and display name, its base
// parameters in host order, and how many parameters the group holds in all. Bases in `plain` stand
// alone, while each base in `modulatable` is followed by its fourteen sub-parameters.
struct GroupRow
{
    const char* id;
    const char* name;
    // Base parameters that carry no sub-parameters; they come first in the group's host order, in
    // this order.
    std::vector<juce::String> plain;
    // Bases that each bring fourteen suffixed sub-parameters; in host order they follow all of
    // `plain`.
    std::vector<juce::String> modulatable;
    // Equals plain.size() + 15 * modulatable.size(). For example, Osc 1 gives 4 + 15 * 2 = 34 and
    // Effects gives 6 + 15 * 9 = 141; the twelve counts add up to 609.
    int hostCount;
};

// Built once, on the first call, as a function-local static. The order of the rows is the order
// the processor's tree must list its subgroups, and every test below walks this same table.
const std::vector<GroupRow>& expectedGroups()
{
    using namespace ParameterIDs;
    // The entries are juce::String values copied from ParameterIDs, so later comparisons are
    // string comparisons.
    static const std::vector<GroupRow> groups {
        { "Osc1Group", "Osc 1", { Osc1Waveform, Osc1Detune, Osc1Range, Osc1State }, { Osc1Amp, Osc1PWM }, 34 },
        { "Osc2Group", "Osc 2", { Osc2Waveform, Osc2Range, Osc2State }, { Osc2Amp, Osc2Detune }, 33 },
        { "Osc3Group", "Osc 3", { Osc3Waveform, Osc3Range, Osc3State, Osc3ControlState }, { Osc3Amp, Osc3Detune }, 34 },
        { "NoiseGroup", "Noise Osc", { NoiseState, PinkNoiseState, OscModState }, { NoiseAmp }, 18 },
        { "GlobalGroup", "Global",
          { DecayMode, ExternalInputState, LegatoPortamento, PitchBend, PitchBendRange, ModWheel, ModMixLeft, ModMixRight,
            GlobalLfoWave, MidiHold, EnvType, Vintage, XModSync, DelaySync, GlobalLfoSync },
          { OscModMix, OscModAmount, Glide, ExternalInputAmp, GlobalTune, GlobalLfoRate }, 105 },
        { "FilterGroup", "Filter", { KeyboardFilterControl1State, KeyboardFilterControl2State, FilterModState, FilterType },
          { FilterFrequency, FilterEmphasis, FilterContour, FilterAttack, FilterDecay, FilterSustain, FilterRelease }, 109 },
        { "VcaGroup", "VCA", {}, { VcaAttack, VcaDecay, VcaSustain, VcaRelease }, 60 },
        { "VoicingGroup", "Voicing", { PolyState, UnisonState, Polyphony, PanMode, PanSpread }, { DetuneSpread }, 20 },
        { "OutputGroup", "Output", {}, { OutputGain, OutputPan }, 30 },
        { "FXGroup", "Effects", { ReverbState, DelayState, DelayLink, DelayMode, ReverbSize, ReverbPreDelay },
          { ReverbDamping, ReverbDecay, ReverbMix, ReverbModDepth, ReverbModFreq, DelayAmount, DelayFeedback, DelayTimeL, DelayTimeR },
          141 },
        { "MidiGroup", "Velocity/Aftertouch",
          { VelocityDestination, AftertouchDestination, GainVelAmount, GainATAmount, ContourVelAmount, VCFVelAmount, VCFATAmount,
            EmphasisVelAmount, EmphasisATAmount, FeedbackVelAmount, FeedbackATAmount, Macro1VelAmount, Macro1ATAmount,
            Macro2VelAmount, Macro2ATAmount, Macro3VelAmount, Macro3ATAmount, Macro4VelAmount, Macro4ATAmount, ModAmtATAmount,
            LfoRateATAmount },
          {}, 21 },
        { "MacroGroup", "Macros", { Macro1, Macro2, Macro3, Macro4 }, {}, 4 },
    };
    // Returns a reference to the static, which stays valid for the rest of the run.
    return groups;
}

// Flattens the group table into the full host order. For each group it adds every plain id, then
// each modulatable id followed at once by that id with each suffix appended. The test below
// asserts 609 entries; with 105 bases and 36 modulatable ones, that means fourteen suffixes each.
juce::StringArray expectedHostOrder()
{
    juce::StringArray ids;

    for (const auto& g : expectedGroups())
    {
        for (const auto& id : g.plain)
            ids.add (id);

        for (const auto& id : g.modulatable)
        {
            ids.add (id);

            // A sub-parameter's identifier is the base identifier with the suffix appended; for
            // example, FilterFrequency gives FilterFrequencyEnvVelo.
            for (const auto& suffix : vantik::XModParameterIDs::allSuffixes)
                ids.add (id + suffix);
        }
    }

    return ids;
}

// Parameters that are not AudioProcessorParameterWithID give an empty string. A parameter without
// an identifier then shows up as a mismatch in the comparisons rather than as a null dereference.
juce::String idOf (const juce::AudioProcessorParameter* p)
{
    // The const cast target matches the const pointer, so no constness is cast away.
    auto* withID = dynamic_cast<const juce::AudioProcessorParameterWithID*> (p);
    return withID != nullptr ? withID->getParameterID() : juce::String();
}

// Every test in this suite shares one processor, made before the first test and destroyed after
// the last. The helpers only read texts and values and never set one. A test that did change a
// value would break the "starts at its defaults" check in later tests.
class ParameterLayout : public ::testing::Test
{
protected:
    // Constructing the processor builds the whole parameter layout that the tests inspect.
    static void SetUpTestSuite() { processor = std::make_unique<KRVAudioProcessor>(); }
    // Releases the processor when the suite ends, not at static destruction after main returns.
    static void TearDownTestSuite() { processor.reset(); }

    // Returned as juce::AudioProcessor, so getParameters and getParameterTree resolve to the juce
    // base class's host-facing members.
    static juce::AudioProcessor& host() { return *processor; }

    // Looks a parameter up by identifier in the value tree state. An unknown identifier throws, so
    // gtest reports a failure naming the identifier instead of dereferencing null.
    static juce::RangedAudioParameter& param (const juce::String& id)
    {
        auto* p = processor->getValueTreeState().getParameter (id);
        // Lookups are case-sensitive; the test below relies on "Macro1" not being found.
        if (p == nullptr)
            throw std::runtime_error ("no parameter " + id.toStdString());
        return *p;
    }

    // Imitates a user typing into a host's field. The typed text is parsed to a normalised value,
    // then shown again as text. The result shows clamping, rounding and how units in the text are
    // read.
    static juce::String textFor (const juce::String& id, const juce::String& typed)
    {
        auto& p = param (id);
        // Neither getValueForText nor getText changes the parameter's value, so the shared
        // processor keeps its defaults.
        return p.getText (p.getValueForText (typed), 0);
    }

    // Shows the text for a value given in the parameter's own range. The value is normalised with
    // convertTo0to1 and handed to getText; for example, Osc1Waveform at 0 gives "Tri".
    static juce::String textAt (const juce::String& id, float value)
    {
        auto& p = param (id);
        return p.getText (p.convertTo0to1 (value), 0);
    }

    // An inline static member, so it needs no separate definition outside the class.
    static inline std::unique_ptr<KRVAudioProcessor> processor;
};

TEST_F (ParameterLayout, TwelveGroupsInOrderWithTheirCounts)
{
    // The root of the processor's parameter tree, as a host walks it.
    const auto& tree = host().getParameterTree();
    const auto& groups = expectedGroups();
    // With false, only the direct children of the root are returned, not nested groups.
    const auto subgroups = tree.getSubgroups (false);

    // An ASSERT, so the loop below never indexes past the subgroups that exist.
    ASSERT_EQ (subgroups.size(), (int) groups.size());
    // The root itself must hold no parameters, so every parameter sits in one of the twelve
    // groups.
    EXPECT_TRUE (tree.getParameters (false).isEmpty()) << "every parameter belongs to a group";

    int total = 0;

    for (size_t i = 0; i < groups.size(); ++i)
    {
        // Compared by position, so a group in the wrong place fails on both its identifier and its
        // name.
        const auto* group = subgroups[(int) i];
        EXPECT_EQ (group->getID(), groups[i].id);
        EXPECT_EQ (group->getName(), groups[i].name);
        // The separator hosts may put between group and parameter names must be a single space.
        EXPECT_EQ (group->getSeparator(), " ");
        // Groups are flat: none contains a nested group.
        EXPECT_TRUE (group->getSubgroups (false).isEmpty()) << group->getName();
        // The direct parameter count, including sub-parameters, must match hostCount.
        EXPECT_EQ (group->getParameters (false).size(), groups[i].hostCount) << group->getName();
        total += group->getParameters (false).size();
    }

    // The group sizes summed from the tree.
    EXPECT_EQ (total, 609);
    // The processor's flat host list must hold the same 609 parameters as the tree.
    EXPECT_EQ (host().getParameters().size(), 609);
}

TEST_F (ParameterLayout, HostOrderIsTheGroupOrderWithBundlesAfterPlainMembers)
{
    juce::StringArray actual;

    // With true, parameters are gathered recursively, group by group in tree order, giving one
    // flat list.
    for (auto* p : host().getParameterTree().getParameters (true))
        actual.add (idOf (p));

    const auto expected = expectedHostOrder();
    // Checks the expected order itself before comparing against it.
    ASSERT_EQ (expected.size(), 609);
    // Without this ASSERT, the index loops below could read past the end of actual.
    ASSERT_EQ (actual.size(), expected.size());

    // Compares index by index, so one misplaced parameter is reported at its exact host index.
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (actual[i], expected[i]) << "host index " << i;

    // The processor registers them with the host in the same order.
    const auto& hostList = host().getParameters();

    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (idOf (hostList[i]), expected[i]) << "host index " << i;

    // Putting the identifiers into a set removes duplicates; a size of 609 means no two parameters
    // share an identifier.
    EXPECT_EQ (std::set<juce::String> (actual.begin(), actual.end()).size(), 609u) << "identifiers are distinct";
    // The macro identifiers are lower-case "macro1" to "macro4"; the capitalised form is no
    // identifier.
    EXPECT_EQ (processor->getValueTreeState().getParameter ("Macro1"), nullptr);
    EXPECT_NE (processor->getValueTreeState().getParameter ("macro1"), nullptr);
    // The reverb pre-delay identifier is spelled with a lower-case d, "ReverbPredelay".
    EXPECT_NE (processor->getValueTreeState().getParameter ("ReverbPredelay"), nullptr);
}

TEST_F (ParameterLayout, EveryModulatableParameterCarriesItsFourteenSubParameters)
{
    // The display suffixes in the same order as allSuffixes. Index i names the sub-parameter made
    // with suffix i: the first seven belong to the LFO and the last seven to the envelope.
    static const char* const subNames[] { "LFO Rate", "LFO Amount", "LFO Shape", "LFO Sample Hold", "LFO Smoothing", "LFO Resync",
                                          "LFO Fade In", "Env Attack", "Env Decay", "Env Slope Time", "Env Slope Start",
                                          "Env Release", "Env Amp", "Env Velo" };
    // Counts the modulatable bases met, to check the table's total below.
    int bases = 0;

    for (const auto& g : expectedGroups())
    {
        for (const auto& id : g.modulatable)
        {
            ++bases;
            auto& base = param (id);
            // Only parameters made by the XMod generator cast to this type. Passing the cast means
            // the base carries the LFO and envelope identifier lists used below.
            auto* xmod = dynamic_cast<vantik::XModProcessorParameterGenerator::ParameterBase*> (&base);
            ASSERT_NE (xmod, nullptr) << id;
            // The base must list exactly seven LFO and seven envelope sub-parameter identifiers.
            EXPECT_EQ (xmod->lfoParamIDs.size(), 7) << id;
            EXPECT_EQ (xmod->envParamIDs.size(), 7) << id;

            for (int i = 0; i < 14; ++i)
            {
                // Built the same way as in expectedHostOrder, so every identifier checked here is
                // also one the host order expects.
                const auto subID = id + vantik::XModParameterIDs::allSuffixes[i];
                auto& sub = param (subID);
                // A sub-parameter's name is the base's name, a space, then the suffix name. The
                // limit of 200 is large enough to leave the names whole.
                EXPECT_EQ (sub.getName (200), base.getName (200) + " " + subNames[i]) << subID;
                // Every sub-parameter is a modulator parameter, whatever its place among the
                // fourteen.
                EXPECT_NE (dynamic_cast<vantik::ModulatorParameterBase*> (&sub), nullptr) << subID;
                // The first seven must appear in the base's LFO list and the rest in its envelope
                // list.
                EXPECT_TRUE ((i < 7 ? xmod->lfoParamIDs : xmod->envParamIDs).contains (subID)) << subID;
            }
        }

        // Plain bases must not be XMod bases, so they carry no sub-parameter lists.
        for (const auto& id : g.plain)
            EXPECT_EQ (dynamic_cast<vantik::XModProcessorParameterGenerator::ParameterBase*> (&param (id)), nullptr) << id;
    }

    // The modulatable counts per group are 2+2+2+1+6+7+4+1+2+9, which makes 36 bases.
    EXPECT_EQ (bases, 36);
    // Names are built from display names, not identifiers. That is why the next name repeats "LFO
    // Rate": the base GlobalLfoRate is shown as "LFO Rate".
    EXPECT_EQ (param ("FilterFrequencyEnvVelo").getName (100), "Filter Frequency Env Velo");
    EXPECT_EQ (param ("GlobalLfoRateLfoRate").getName (100), "LFO Rate LFO Rate");

    // The three tempo-synced times have a time-base parameter as their base; no other parameter does.
    for (const auto& g : expectedGroups())
        for (const auto& id : g.modulatable)
            EXPECT_EQ (dynamic_cast<vantik::TimebaseProcessorParameterFloat*> (&param (id)) != nullptr,
                       id == ParameterIDs::GlobalLfoRate || id == ParameterIDs::DelayTimeL || id == ParameterIDs::DelayTimeR)
                << id;
}

// Checks the flags of every host parameter. All are automatable except Osc1Detune, all load from a
// patch except the three performance controls, and none is locked.
TEST_F (ParameterLayout, OnlyTheNamedParametersChangeTheirFlags)
{
    using namespace ParameterIDs;

    for (auto* p : host().getParameters())
    {
        const auto id = idOf (p);
        // Automatable everywhere except Osc1Detune, the one exception.
        EXPECT_EQ (p->isAutomatable(), id != Osc1Detune) << id;

        // Gives the instrument's own flag block for parameters of its families, or null for any
        // other parameter.
        if (auto* flags = vantik::ProcessorParameterBase::of (p))
        {
            // Pitch bend, mod wheel and MIDI hold are excluded from patch loading; every other
            // flagged parameter loads from a patch.
            EXPECT_EQ (flags->loadsFromPatch.load(), ! (id == PitchBend || id == ModWheel || id == MidiHold)) << id;
            // A new processor starts with no parameter locked.
            EXPECT_FALSE (flags->locked.load()) << id;
        }
        else
        {
            // Only the lower-case macro parameters may lack the flag block. startsWith is
            // case-sensitive, so "Macro1VelAmount" does not count here.
            EXPECT_TRUE (id.startsWith ("macro")) << id << " is of none of the instrument's parameter families";
            // Each of those must report itself as a meta parameter.
            EXPECT_TRUE (p->isMetaParameter()) << id;
        }
    }
}

//==============================================================================
struct BaseRow
{
    // Identifier as passed to the value tree state lookup.
    const char* id;
    // Display name at up to 200 characters.
    const char* name;
    // The text of the default value, which is also the text a new instance shows.
    const char* defaultText;
    // Text as a user would type it, with or without its unit.
    const char* typed;
    // What the parameter shows after reading the typed text. It shows clamping and rounding:
    // VcaRelease "99999" becomes "48000 ms", Osc1Detune "1.234" becomes "1.23", and GlobalTune
    // "+50 Cents" lands on "+100 Cents".
    const char* textAfterTyping;
};

// Every base parameter: identifier, display name, the text of its default, and the text it shows after a typed text.
const BaseRow baseRows[] {
    // Osc 1
    { "Osc1Waveform", "Osc1 Waveform", "Saw", "3", "Square" },
    { "Osc1Detune", "Osc1 Detune", "0.00", "1.234", "1.23" },
    { "Osc1Range", "Osc1 Range", "8", "0", "Lo" },
    { "Osc1State", "Osc1 State", "On", "off", "Off" },
    { "Osc1Amp", "Osc1 Amp", "+0.00 dB", "-6.02 dB", "-6.02 dB" },
    { "Osc1PWM", "Osc1 Pulse Width", "0 %", "50", "50 %" },
    // Osc 2
    { "Osc2Waveform", "Osc2 Waveform", "Saw", "5", "Rect N" },
    { "Osc2Range", "Osc2 Range", "8", "5", "2" },
    { "Osc2State", "Osc2 State", "Off", "on", "On" },
    { "Osc2Amp", "Osc2 Amp", "+0.00 dB", "-INF dB", "-INF dB" },
    { "Osc2Detune", "Osc2 Detune", "0 ST", "+1.5 ST", "+1.5 ST" },
    // Osc 3
    { "Osc3Waveform", "Osc3 Waveform", "Saw Up", "1", "Saw Down" },
    { "Osc3Range", "Osc3 Range", "8", "2", "16" },
    { "Osc3State", "Osc3 State", "Off", "yes", "On" },
    { "Osc3ControlState", "Osc3 Control State", "On", "0", "Off" },
    { "Osc3Amp", "Osc3 Amp", "+0.00 dB", "-12db", "-12.00 dB" },
    { "Osc3Detune", "Osc3 Detune", "0 ST", "-2", "-2 ST" },
    // Noise Osc
    { "NoiseState", "Noise State", "On", "false", "Off" },
    { "PinkNoiseState", "Pink Noise State", "White", "1", "Pink" },
    { "OscModState", "Osc Mod State", "Off", "true", "On" },
    { "NoiseAmp", "Noise Amp", "-INF dB", "0 dB", "+0.00 dB" },
    // Global
    { "DecayMode", "Decay Mode", "Unlinked", "1", "Linked" },
    { "ExternalInputState", "Feedback State", "Off", "1", "On" },
    { "LegatoPortamento", "LegatoPortamento", "Off", "ON", "On" },
    { "PitchBend", "Pitch Bend", "0.0000000", "0.5", "0.5000000" },
    { "PitchBendRange", "Pitch Bend Range", "2", "12", "12" },
    { "ModWheel", "Mod Wheel", "0.0000000", "0.25", "0.2500000" },
    { "ModMixLeft", "Osc3/Filter EG", "Osc3", "1", "Filter EG" },
    { "ModMixRight", "Noise/LFO", "Noise", "1", "LFO" },
    { "GlobalLfoWave", "LFO Shape", "Triangle", "1", "Square" },
    { "MidiHold", "MIDI Hold", "Off", "on", "On" },
    { "EnvType", "Envelope Type", "ADS", "1", "ADSR" },
    { "Vintage", "Vintage", "0 %", "25 %", "25 %" },
    { "XModSync", "XMod Sync", "Off", "yes", "On" },
    { "DelaySync", "Delay Sync", "Off", "true", "On" },
    { "GlobalLfoSync", "LFO Sync", "Off", "1", "On" },
    { "OscModMix", "Mod Mix", "0/100 %", "30/70 %", "30/70 %" },
    { "OscModAmount", "Mod Amount", "0 %", "40", "40 %" },
    { "Glide", "Glide", "0 ms/oct", "250.4 ms/oct", "250 ms/oct" },
    { "ExternalInputAmp", "Feedback", "-INF dB", "+24.08 dB", "+24.08 dB" },
    { "GlobalTune", "Global Tune", "0 Cents", "+50 Cents", "+100 Cents" },
    { "GlobalLfoRate", "LFO Rate", "128 Hz", "1 Hz", "1.0000 Hz" },
    // Filter
    { "KeyboardFilterControl1State", "Keyboard Filter Control1 State", "On", "off", "Off" },
    { "KeyboardFilterControl2State", "Keyboard Filter Control2 State", "Off", "on", "On" },
    { "FilterModState", "Filter Mod State", "Off", "1", "On" },
    { "FilterType", "Filter Type", "Original", "1", "Modern" },
    { "FilterFrequency", "Filter Frequency", "28672.0000000", "14 Hz", "14.0000000" },
    { "FilterEmphasis", "Filter Emphasis", "0 %", "50", "50 %" },
    { "FilterContour", "Filter Contour", "0.0000000", "60", "60.0000000" },
    { "FilterAttack", "Filter Attack", "1 ms", "500 ms", "500 ms" },
    { "FilterDecay", "Filter Decay", "8 ms", "1000", "1000 ms" },
    { "FilterSustain", "Filter Sustain", "+0.00 dB", "-6.02", "-6.02 dB" },
    { "FilterRelease", "Filter Release", "8 ms", "48000 ms", "48000 ms" },
    // VCA
    { "VcaAttack", "VCA Attack", "1 ms", "0", "1 ms" },
    { "VcaDecay", "VCA Decay", "8 ms", "250 ms", "250 ms" },
    { "VcaSustain", "VCA Sustain", "+0.00 dB", "-INF", "-INF dB" },
    { "VcaRelease", "VCA Release", "8 ms", "99999", "48000 ms" },
    // Voicing
    { "PolyState", "Keyboard Mode", "Legato", "2", "Mono" },
    { "UnisonState", "Unison", "Off", "on", "On" },
    { "Polyphony", "Polyphony", "8", "12", "12" },
    { "PanMode", "Pan Spread Mode", "Centred", "Random", "Centred" },
    { "PanSpread", "Pan Spread", "0 %", "75 %", "75 %" },
    { "DetuneSpread", "Detune Spread", "0 %", "10", "10 %" },
    // Output
    { "OutputGain", "Output Gain", "-6.02 dB", "+0 dB", "+0.00 dB" },
    { "OutputPan", "Output Pan", "0 %", "-100", "-100 %" },
    // Effects
    { "ReverbState", "Reverb State", "Off", "1", "On" },
    { "DelayState", "Delay State", "Off", "1", "On" },
    { "DelayLink", "Delay Link", "Off", "on", "On" },
    { "DelayMode", "Delay Mode", "Normal", "1", "Crossover" },
    { "ReverbSize", "Reverb Size", "30 %", "60", "60 %" },
    { "ReverbPredelay", "Reverb PreDelay", "0 S", "0.25 S", "0.25 S" },
    { "ReverbDamping", "Reverb Damping", "0 %", "-50", "-50 %" },
    { "ReverbDecay", "Reverb Decay", "50 %", "90", "90 %" },
    { "ReverbMix", "Reverb Mix", "0 %", "100", "100 %" },
    { "ReverbModDepth", "Reverb Mod Depth", "30 %", "20", "20 %" },
    { "ReverbModFreq", "Reverb Mod Freq", "1.0000000", "2.5", "2.5000000" },
    { "DelayAmount", "Delay Amount", "-INF dB", "0 dB", "+0.00 dB" },
    { "DelayFeedback", "Delay Feedback", "30 %", "45", "45 %" },
    { "DelayTimeL", "Delay Time L", "0.5 S", "0.25", "0.25 S" },
    { "DelayTimeR", "Delay Time R", "0.5 S", "1 S", "1 S" },
    // Velocity/Aftertouch
    { "VelocityDestination", "Velocity Destination", "Gain", "8", "Macro 4" },
    { "AftertouchDestination", "Aftertouch Destination", "Gain", "4", "Mod Amount" },
    { "GainVelAmount", "Gain Velocity", "0 %", "25", "25 %" },
    { "GainATAmount", "Gain Aftertouch", "0 %", "25 %", "25 %" },
    { "ContourVelAmount", "Contour Velocity", "0 %", "50", "50 %" },
    { "VCFVelAmount", "Cutoff Velocity", "0 %", "100", "100 %" },
    { "VCFATAmount", "Cutoff Aftertouch", "0 %", "12.5", "12.5 %" },
    { "EmphasisVelAmount", "Emphasis Velocity", "0 %", "1", "1 %" },
    { "EmphasisATAmount", "Emphasis Aftertouch", "0 %", "150", "100 %" },
    { "FeedbackVelAmount", "Feedback Velocity", "0 %", "-5", "0 %" },
    { "FeedbackATAmount", "Feedback Aftertouch", "0 %", "33", "33 %" },
    { "Macro1VelAmount", "Macro1 Velocity", "0 %", "10", "10 %" },
    { "Macro1ATAmount", "Macro1 Aftertouch", "0 %", "20", "20 %" },
    { "Macro2VelAmount", "Macro2 Velocity", "0 %", "30", "30 %" },
    { "Macro2ATAmount", "Macro2 Aftertouch", "0 %", "40", "40 %" },
    { "Macro3VelAmount", "Macro3 Velocity", "0 %", "60", "60 %" },
    { "Macro3ATAmount", "Macro3 Aftertouch", "0 %", "70", "70 %" },
    { "Macro4VelAmount", "Macro4 Velocity", "0 %", "80", "80 %" },
    { "Macro4ATAmount", "Macro4 Aftertouch", "0 %", "90", "90 %" },
    { "ModAmtATAmount", "Mod Amount Aftertouch", "0 %", "5", "5 %" },
    { "LfoRateATAmount", "LFO Rate Aftertouch", "0 %", "95 %", "95 %" },
    // Macros
    { "macro1", "Macro 1", "0.0000000", "0.5", "0.5000000" },
    { "macro2", "Macro 2", "0.0000000", "1", "1.0000000" },
    { "macro3", "Macro 3", "0.0000000", "0.25", "0.2500000" },
    { "macro4", "Macro 4", "0.0000000", "2", "1.0000000" },
};

// Checks every base parameter's name, default text and typed round trip. It then checks that the
// table covers exactly the identifiers in ParameterIDs::all.
TEST_F (ParameterLayout, EveryBaseParameterNamesShowsAndReadsItsTexts)
{
    std::set<juce::String> seen;

    for (const auto& row : baseRows)
    {
        // Every failure inside this loop iteration is labelled with the row's identifier.
        SCOPED_TRACE (row.id);
        auto& p = param (row.id);
        seen.insert (row.id);
        EXPECT_EQ (p.getName (200), juce::String (row.name));
        // The text for the declared default value.
        EXPECT_EQ (p.getText (p.getDefaultValue(), 0), juce::String (row.defaultText));
        // Must equal the text for the default, which holds only while no earlier test in the
        // shared fixture has changed a value.
        EXPECT_EQ (p.getCurrentValueAsText(), juce::String (row.defaultText)) << "a new instance starts at its defaults";
        EXPECT_EQ (textFor (row.id, row.typed), juce::String (row.textAfterTyping)) << "typed \"" << row.typed << "\"";
    }

    // 105 distinct rows: 105 bases plus 36 * 14 sub-parameters make the 609 host parameters.
    EXPECT_EQ (seen.size(), 105u);
    // Set equality: a base missing from the table, or a row with no matching identifier, both fail
    // here.
    EXPECT_EQ (std::set<juce::String> (ParameterIDs::all.begin(), ParameterIDs::all.end()), seen);
}

TEST_F (ParameterLayout, RangesDefaultsAndLabels)
{
    using namespace ParameterIDs;

    // Values are in each parameter's own units. The label is what getLabel returns, and most
    // parameters have none because their unit is inside the text.
    struct Row { const juce::String& id; float start, end, defaultValue; const char* label; };
    const Row rows[] {
        { Osc1Detune, -8.0f, 8.0f, 0.0f, "" },        { Osc2Detune, -8.0f, 8.0f, 0.0f, "" },
        { Osc1Amp, 0.0f, 1.0f, 1.0f, "" },            { NoiseAmp, 0.0f, 1.0f, 0.0f, "" },
        { Osc1PWM, -1.0f, 1.0f, 0.0f, "" },           { ExternalInputAmp, 0.0f, 16.0f, 0.0f, "" },
        { GlobalTune, -12.0f, 12.0f, 0.0f, "" },      { PitchBend, -1.0f, 1.0f, 0.0f, "" },
        { GlobalLfoRate, 0.015625f, 256.0f, 0.015625f, "" },
        { FilterFrequency, 14.0f, 28672.0f, 28672.0f, " Hz" },
        { FilterContour, 0.0f, 120.0f, 0.0f, " ST" }, { FilterAttack, 0.001f, 12.0f, 0.001f, "" },
        { FilterDecay, 0.008f, 48.0f, 0.008f, "" },   { VcaRelease, 0.008f, 48.0f, 0.008f, "" },
        { OutputGain, 0.0f, 1.0f, 0.5f, "" },         { OutputPan, -1.0f, 1.0f, 0.0f, "" },
        { ReverbSize, 0.0f, 1.0f, 0.3f, "" },         { ReverbDamping, -1.0f, 1.0f, 0.0f, "" },
        { ReverbModFreq, 0.5f, 5.0f, 1.0f, " Hz" },   { DelayTimeL, 0.03125f, 2.0f, 1.0f, "" },
        { Polyphony, 1.0f, 16.0f, 8.0f, "" },         { PitchBendRange, 2.0f, 48.0f, 2.0f, "" },
        { PolyState, 0.0f, 2.0f, 1.0f, "" },          { AftertouchDestination, 0.0f, 9.0f, 0.0f, "" },
        { Osc3Waveform, 0.0f, 5.0f, 2.0f, "" },       { Macro1, 0.0f, 1.0f, 0.0f, "" },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.id);
        auto& p = param (r.id);
        const auto& range = p.getNormalisableRange();
        EXPECT_EQ (range.start, r.start);
        EXPECT_EQ (range.end, r.end);
        // The tolerance scales with the default, so a default of zero must come back exactly.
        // FilterFrequency at 28672 is allowed about 0.29.
        EXPECT_NEAR (p.convertFrom0to1 (p.getDefaultValue()), r.defaultValue, std::abs (r.defaultValue) * 1.0e-5f);
        EXPECT_EQ (p.getLabel(), r.label);
        // Every parameter is a generic parameter, not a meter or another special category.
        EXPECT_EQ (p.getCategory(), juce::AudioProcessorParameter::genericParameter);
    }

    // Mapped ranges: the normalised middle is the mapping's middle.
    EXPECT_FLOAT_EQ (param (GlobalLfoRate).convertFrom0to1 (0.5f), 2.0f);
    // GlobalLfoRate runs backwards: normalised 0 is its top value, 256, and 1 is its bottom value.
    // Its middle, 2, is the geometric middle of 0.015625 and 256, the square root of 4.
    EXPECT_FLOAT_EQ (param (GlobalLfoRate).convertFrom0to1 (0.0f), 256.0f);
    EXPECT_FLOAT_EQ (param (GlobalLfoRate).convertFrom0to1 (1.0f), 0.015625f);
    // Also a geometric middle: the square root of 0.03125 * 2 is 0.25.
    EXPECT_FLOAT_EQ (param (DelayTimeR).convertFrom0to1 (0.5f), 0.25f);
    // In powers of two, the delay time range runs from 2^-5 to 2^1, six octaves. The default 1 =
    // 2^0 sits five octaves up, at 5/6.
    EXPECT_NEAR (param (DelayTimeR).getDefaultValue(), 5.0f / 6.0f, 1.0e-6f);
    // 28672 / 14 = 2048, so the middle lies at 14 times the square root of 2048, about 633.6 Hz.
    EXPECT_NEAR (param (FilterFrequency).convertFrom0to1 (0.5f), 14.0f * std::sqrt (2048.0f), 0.01f);
    // A linear mapping: -1 + 0.25 * 2 = -0.5.
    EXPECT_FLOAT_EQ (param (OutputPan).convertFrom0to1 (0.25f), -0.5f);
    // Not the linear middle of 0.5: the amplitude mapping puts normalised 0.5 at about 0.4142.
    EXPECT_NEAR (param (Osc1Amp).convertFrom0to1 (0.5f), std::sqrt (2.0f) - 1.0f, 1.0e-6f);

    // Step sizes: choices and switches are discrete, Osc1Detune steps by hundredths.
    EXPECT_EQ (param (Polyphony).getNumSteps(), 16);
    // Osc1Waveform has six choices, indices 0 to 5.
    EXPECT_EQ (param (Osc1Waveform).getNumSteps(), 6);
    EXPECT_EQ (param (UnisonState).getNumSteps(), 2);
    EXPECT_TRUE (param (UnisonState).isBoolean());
    // An interval of hundredths, which is why typing 1.234 reads back as 1.23.
    EXPECT_EQ (param (Osc1Detune).getNormalisableRange().interval, 0.01f);
    // An interval of zero makes Vintage continuous.
    EXPECT_EQ (param (Vintage).getNormalisableRange().interval, 0.0f);
}

TEST_F (ParameterLayout, ChoiceTextsCoverEveryValue)
{
    using namespace ParameterIDs;

    struct Row { const juce::String& id; int value; const char* text; };
    const Row rows[] {
        { Osc1Waveform, 0, "Tri" },    { Osc1Waveform, 1, "Tri-Saw" },   { Osc1Waveform, 4, "Rect W" }, { Osc1Waveform, 5, "Rect N" },
        { Osc2Waveform, 1, "Tri-Saw" }, { Osc3Waveform, 1, "Saw Down" }, { Osc3Waveform, 3, "Square" },
        { Osc1Range, 0, "Lo" },        { Osc2Range, 1, "32" },           { Osc3Range, 4, "4" },          { Osc3Range, 5, "2" },
        { PolyState, 0, "Poly" },      { PolyState, 1, "Legato" },       { PolyState, 2, "Mono" },
        { PanMode, 1, "Random" },      { FilterType, 1, "Modern" },      { ReverbState, 1, "On" },       { DelayState, 1, "On" },
        { VelocityDestination, 1, "Cutoff" }, { VelocityDestination, 2, "Contour" }, { VelocityDestination, 8, "Macro 4" },
        { AftertouchDestination, 2, "Emphasis" }, { AftertouchDestination, 4, "Mod Amount" },
        { AftertouchDestination, 5, "LFO Rate" }, { AftertouchDestination, 9, "Macro 4" },
        { Polyphony, 16, "16" },       { PitchBendRange, 48, "48" },
    };

    // Each index is given as a float in the parameter's own range and normalised by textAt before
    // getText.
    for (const auto& r : rows)
        EXPECT_EQ (textAt (r.id, (float) r.value), juce::String (r.text)) << r.id << " at " << r.value;

    // The label functions themselves are total: beyond their lists (or negative) they give the last label, or nothing
    // for the destinations.
    auto* wave = dynamic_cast<vantik::ProcessorParameterInt*> (&param (Osc1Waveform));
    auto* velocity = dynamic_cast<vantik::ProcessorParameterInt*> (&param (VelocityDestination));
    auto* aftertouch = dynamic_cast<vantik::ProcessorParameterInt*> (&param (AftertouchDestination));
    auto* poly = dynamic_cast<vantik::ProcessorParameterInt*> (&param (PolyState));
    auto* pink = dynamic_cast<vantik::ProcessorParameterInt*> (&param (PinkNoiseState));
    // One ASSERT for all five casts, so none of the calls below runs on a null pointer.
    ASSERT_TRUE (wave != nullptr && velocity != nullptr && aftertouch != nullptr && poly != nullptr && pink != nullptr);
    // Both -1 and 9 lie outside 0 to 5 and give the last label.
    EXPECT_EQ (wave->valueToTextFunction (-1, 0), "Rect N");
    EXPECT_EQ (wave->valueToTextFunction (9, 0), "Rect N");
    EXPECT_EQ (poly->valueToTextFunction (7, 0), "Mono");
    EXPECT_EQ (pink->valueToTextFunction (-3, 0), "Pink");
    // The destination label functions give an empty text outside their lists, unlike the others.
    EXPECT_EQ (velocity->valueToTextFunction (9, 0), "");
    EXPECT_EQ (velocity->valueToTextFunction (-1, 0), "");
    EXPECT_EQ (aftertouch->valueToTextFunction (10, 0), "");

    // Typed choice names are not read back: only the leading integer counts.
    EXPECT_EQ (textFor (Osc1Waveform, "Saw"), "Tri");
    EXPECT_EQ (textFor (VelocityDestination, "Cutoff"), "Gain");
    // Integer texts are clamped to the range: 0 becomes Polyphony's lower end, 1, and 40 becomes
    // its upper end, 16.
    EXPECT_EQ (textFor (Polyphony, "0"), "1");
    EXPECT_EQ (textFor (Polyphony, "40"), "16");
}

TEST_F (ParameterLayout, TextsOfTheUnitKinds)
{
    using namespace ParameterIDs;

    struct Row { const juce::String& id; float value; const char* text; };
    // The GlobalLfoRate and delay time rows fit a text of 2 divided by the stored value, cut to
    // four places rather than rounded. For example, 2 / 3 shows as 0.6666, 2 / 256 as 0.0078, and
    // 2 / 0.03125 as 0.0156.
    const Row rows[] {
        { ExternalInputAmp, 16.0f, "+24.08 dB" }, { Osc1Amp, 0.5f, "-6.02 dB" }, { DelayAmount, 1.0f, "+0.00 dB" },
        { Osc1PWM, -1.0f, "-100 %" },           { Osc1PWM, 1.0f, "100 %" },   { ReverbDamping, -0.25f, "-25 %" },
        { ReverbMix, 1.0f, "100 %" },           { OutputPan, 0.5f, "50 %" },
        { Osc2Detune, 0.005f, "+0.01 ST" },      { Osc3Detune, -8.0f, "-8 ST" },
        { GlobalTune, 12.0f, "+1200 Cents" },    { GlobalTune, -0.25f, "-25 Cents" },
        { OscModMix, 0.5f, "50/50 %" },          { OscModMix, 1.0f, "100/0 %" },
        { Glide, 0.25f, "250 ms/oct" },          { Glide, 1.0f, "1000 ms/oct" },
        { FilterAttack, 12.0f, "12000 ms" },     { VcaAttack, 0.0055f, "5.5 ms" },
        { ReverbPreDelay, 0.1234f, "0.123 S" },  { ReverbPreDelay, 1.0f, "1 S" },
        { GlobalLfoRate, 2.0f, "1.0000 Hz" },    { GlobalLfoRate, 256.0f, "0.0078 Hz" }, { GlobalLfoRate, 3.0f, "0.6666 Hz" },
        { DelayTimeL, 0.03125f, "0.0156 S" },    { DelayTimeR, 2.0f, "1 S" },
        { FilterFrequency, 28672.0f, "28672.0000000" },
    };

    // Values are in each parameter's own units, as with textAt everywhere in this file.
    for (const auto& r : rows)
        EXPECT_EQ (textAt (r.id, r.value), juce::String (r.text)) << r.id << " at " << r.value;

    struct Parse { const juce::String& id; const char* text; float value; };
    // Expected results in the parameter's own units after clamping. Texts with no number read as 0
    // in these rows: GlobalLfoRate "" gives its top, DelayTimeL "abc" gives its bottom, and
    // OutputGain "loud" gives the gain of 0 dB, which is 1. GlobalTune lands on whole hundreds of
    // cents, so -150 gives -2 and +12.6 gives 0.
    const Parse parses[] {
        { GlobalLfoRate, "0.5", 4.0f },     { GlobalLfoRate, "0", 256.0f },   { GlobalLfoRate, "-2 Hz", 256.0f },
        { GlobalLfoRate, "", 256.0f },      { GlobalLfoRate, "1000 Hz", 0.015625f },
        { DelayTimeL, "2", 2.0f },          { DelayTimeL, "0", 0.03125f },    { DelayTimeL, "-1", 0.03125f },
        { DelayTimeL, "abc", 0.03125f },    { DelayTimeR, "0.5 S", 1.0f },
        { ReverbPreDelay, "2", 1.0f },      { ReverbPreDelay, "-1", 0.0f },
        { Osc1Amp, "+6 dB", 1.0f },         { OutputGain, "loud", 1.0f },
        { GlobalTune, "-150 Cents", -2.0f }, { GlobalTune, "+12.6 Cents", 0.0f },
        { FilterAttack, "0.5 s", 0.001f },  { Glide, "250 ms/oct", 0.25f },
        // Not-a-number reads as no number at all, whatever the text function.
        { FilterFrequency, "nan", 14.0f },  { PitchBend, "NaN", 0.0f },     { ReverbModFreq, "nan Hz", 0.5f },
        { FilterAttack, "-5 ms", 0.001f },  { Osc1Amp, "nan dB", 1.0f },
    };

    // Each text is parsed to a normalised value and mapped back into the parameter's range for
    // comparison.
    for (const auto& r : parses)
    {
        auto& p = param (r.id);
        // The tolerance scales with the expected value, so expected zeros, such as PitchBend
        // "NaN", must match exactly.
        EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (r.text)), r.value, std::abs (r.value) * 1.0e-5f)
            << r.id << " reading \"" << r.text << "\"";
    }
}
} // namespace

// Uses its own processor rather than the fixture's, because pushing to the queues changes the
// modules' queue state.
TEST (ParameterChangeQueues, EveryModuleCanHaveAllItsParametersQueuedAtOnce)
{
    // A queue that is full drops a change: every module's queues, sized to the parameters wired to
    // them, must take all its parameters at once, each through its own way into the queues.
    KRVAudioProcessor processor;
    // The processor-wide modules; the per-voice modules are added below.
    std::vector<vantik::AudioProcessorBase*> modules { &processor.getSynthesiser(), &processor.getDelay(), &processor.getReverb(),
                                                       &processor.getOutputStage() };
    // Voices that are not SynthVoice instances are skipped by the null dynamic_cast.
    for (int i = 0; i < processor.getSynthesiser().getNumVoices(); ++i)
        if (auto* v = dynamic_cast<SynthVoice*> (processor.getSynthesiser().getVoice (i)))
        {
            auto& voice = v->getVoice();
            // Each voice contributes its own processor, its macro stage, its filter and its VCA,
            // followed by each of its oscillators.
            for (vantik::AudioProcessorBase* m : { (vantik::AudioProcessorBase*) &voice, (vantik::AudioProcessorBase*) &voice.macroStage,
                                                   (vantik::AudioProcessorBase*) &voice.filter, (vantik::AudioProcessorBase*) &voice.vca })
                modules.push_back (m);
            for (auto* o : voice.oscillators)
                modules.push_back (o);
        }

    // More than a hundred modules means the per-voice modules were collected, not just the four
    // shared ones.
    ASSERT_GT (modules.size(), 100u);
    for (int round = 0; round < 2; ++round) // the second round starts where the first left the rings
        for (auto* m : modules)
        {
            // Empties whatever is pending, so each module's queues start the round empty.
            m->processParameterChangeQueue (32);
            // Pushes every parameter of the module at once, the case a full queue would drop.
            for (auto* p : m->getParameters())
                p->pushToFirstQueue();
            // Any parameter not marked as queued was dropped by a full queue.
            for (auto* p : m->getParameters())
                EXPECT_TRUE (p->isQueued.load()) << p->getParameterID();
            // Empties the first queue before the second is filled.
            m->processParameterChangeQueue (32);
            for (auto* p : m->getParameters())
                p->pushToSecondQueue();
            for (auto* p : m->getParameters())
                EXPECT_TRUE (p->isQueued.load() || p->queues == nullptr) << p->getParameterID();
            // Leaves the module's queues empty for the next round.
            m->processParameterChangeQueue (32);
        }
}
