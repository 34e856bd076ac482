// Conversion of legacy programs into patch trees, against the instrument's real parameter layout:
// parameter values and their normalisation, the added parameters, the routing that becomes macro
// mappings and response curves, and damaged or hostile files.

#include "LegacyTestFiles.h"
#include "legacy/KRV_LegacyStateConverter.h"
#include "legacy/LegacyParameterTable.h"
#include "PluginProcessor.h"
#include "synth/ParameterIDs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>

using namespace legacytest;
using Converter = KRV_LegacyStateConverter;

namespace
{
// One table for the whole file: its lookup (i) gives the identifier stored at legacy position i,
// and every helper below reckons positions from it.
const LegacyParameterTable legacyTable;

// Searches the legacy positions from 0 upward and returns the first whose identifier matches. An
// unknown identifier adds a non-fatal test failure and returns -1, so the running test goes on but
// is marked failed.
int16_t positionOf (const juce::String& id)
{
    for (int i = 0; i < LegacyParameterTable::numEntries; ++i)
        if (legacyTable.lookup (i) == id)
            return (int16_t) i;

    ADD_FAILURE() << "no legacy position for " << id;
    return -1;
}

/** 429 legacy values, all 0 except the given ones. */
std::vector<float> valuesWith (const std::map<juce::String, float>& known, size_t count = LegacyParameterTable::numEntries)
{
    // The count defaults to the table's size. A larger count, as in the test that passes 431,
    // leaves zeros at positions the table does not name.
    std::vector<float> values (count, 0.0f);

    for (const auto& [id, value] : known)
        values[(size_t) positionOf (id)] = value;

    return values;
}

/** A routing entry to the parameter of that identifier. */
Route route (const juce::String& id, int8_t src, float level, int8_t curve = 0)
{
    // The brace order is position, source, curve, level, while the arguments take the level before
    // the curve. The hostile entries further down are written in that brace order.
    return { positionOf (id), src, curve, level };
}

/** The value of a PARAM of parameter_data, or NaN when there is none. */
double valueOf (const juce::ValueTree& patch, const juce::String& id)
{
    // getChildWithProperty returns the first PARAM with that id. NaN makes any EXPECT_DOUBLE_EQ or
    // EXPECT_NEAR against a missing parameter fail.
    const auto param = patch.getChildWithName ("parameter_data").getChildWithProperty ("id", id);
    return param.isValid() ? (double) param["value"] : std::numeric_limits<double>::quiet_NaN();
}

// One processor serves every test of the suite. Each test's converter is built from its value tree
// state in a member initialiser, which relies on SetUpTestSuite having run before the fixture is
// constructed.
class LegacyConversion : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { processor = std::make_unique<KRVAudioProcessor>(); }
    static void TearDownTestSuite() { processor.reset(); }

    void SetUp() override
    {
        // The temporary file's path is reused as a directory, so each test writes its programs
        // into a folder of its own; the ASSERT stops the test when the folder cannot be made.
        folder = folderHolder.getFile();
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    // Removes every program file the test wrote.
    void TearDown() override { folder.deleteRecursively(); }

    // On an unknown id this records a failure but still returns a real parameter (Vintage), so the
    // caller's reference stays valid and the test can go on.
    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor->getValueTreeState().getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return p != nullptr ? *p : *processor->getValueTreeState().getParameter (ParameterIDs::Vintage);
    }

    // Conversion always goes through a file on disk, because the patch name comes from the file's
    // name and not from the bytes.
    juce::ValueTree convertBytes (const Bytes& bytes, const juce::String& fileName = "program.krm")
    {
        const auto f = folder.getChildFile (fileName);
        writeFile (f, bytes);
        return converter.convert_KRM_File (f);
    }

    // Builds a file of one record whose slot always carries the name "Stored Name". Any name
    // checked in a patch therefore shows the file name at work.
    juce::ValueTree convert (const std::vector<float>& values, const std::vector<Route>& routes = {}, int32_t polyphony = 8,
                             const juce::String& fileName = "program.krm")
    {
        return convertBytes (fileOf ({ recordOf (makeSlot ("Stored Name", values, typicalChunks (polyphony, routes))) }), fileName);
    }

    static inline std::unique_ptr<KRVAudioProcessor> processor;
    Converter converter { processor->getValueTreeState() };
    juce::TemporaryFile folderHolder;
    juce::File folder;
};

//==============================================================================
TEST_F (LegacyConversion, PatchHasTheFourPartsAndTheLegacyValuesInOrder)
{
    // Only three legacy values are given, so the PARAM list holds those three, then the values the
    // format lacks, then the three amounts.
    const auto patch = convert ({ 0.25f, 0.5f, 0.75f }, {}, 8, "Lead (A).krm");
    ASSERT_TRUE (patch.hasType ("patch"));
    ASSERT_EQ (patch.getNumChildren(), 4);

    const char* parts[] = { "metadata", "parameter_data", "macro_data", "curve_data" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (patch.getChild (i).getType().toString(), parts[i]);

    const auto metadata = patch.getChild (0);
    // The metadata must have exactly these nine properties, in this order. Parentheses in the file
    // name become underscores in the name.
    const std::pair<const char*, const char*> fields[] = { { "name", "Lead _A_" }, { "author", "" }, { "collection", "User Legacy" },
                                                           { "notes", "" },        { "category", "" }, { "types", "" },
                                                           { "timbres", "" },      { "favourite", "0" }, { "instrument", "Korvalinde2" } };
    ASSERT_EQ (metadata.getNumProperties(), (int) std::size (fields));
    for (int i = 0; i < (int) std::size (fields); ++i)
    {
        EXPECT_EQ (metadata.getPropertyName (i).toString(), fields[i].first);
        EXPECT_EQ (metadata[fields[i].first].toString(), fields[i].second);
    }

    // The three legacy values first, then what the legacy format lacks; the amounts the routing rewrites come last.
    juce::StringArray ids;
    // The expected order shows DelayState, Polyphony, ModMixLeft and ModMixRight added after the
    // legacy values. DelayState comes out at 1.0 even though the file gives it no value.
    for (const auto& param : patch.getChild (1))
    {
        EXPECT_TRUE (param.hasType ("PARAM"));
        ids.add (param["id"].toString());
    }

    EXPECT_EQ (ids, juce::StringArray ({ "PI_GLOB_TEMPO", "PI_GLOB_A440", "PolyState", "DelayState", "Polyphony", "ModMixLeft",
                                         "ModMixRight", "Macro1VelAmount", "Macro2ATAmount", "GainVelAmount" }));
    EXPECT_DOUBLE_EQ (valueOf (patch, "PI_GLOB_TEMPO"), 0.25);
    EXPECT_DOUBLE_EQ (valueOf (patch, "PolyState"), 0.75);
    EXPECT_DOUBLE_EQ (valueOf (patch, "DelayState"), 1.0);
    EXPECT_DOUBLE_EQ (valueOf (patch, "ModMixLeft"), 0.0);
    EXPECT_DOUBLE_EQ (valueOf (patch, "ModMixRight"), 0.0);

    // After conversion the converter's slot holds the file-derived name, not the stored one.
    EXPECT_EQ (converter.slot.program_name, "Lead _A_");
}

TEST_F (LegacyConversion, PatchNamesComeFromTheFileName)
{
    // Every character other than a letter, digit or space becomes an underscore, and the extension
    // is dropped even in upper case. For example "Bass-1.2 & Co" keeps its spaces and turns '-',
    // '.' and '&' into '_'.
    const std::pair<const char*, const char*> cases[] = {
        { "Lead (A).krm", "Lead _A_" },
        { "Bass-1.2 & Co.krm", "Bass_1_2 _ Co" },
        { "a=b+c\"d?.KRM", "a_b_c_d_" },
        { "Plain Name.krm", "Plain Name" },
    };

    // The sibling of /tmp/x only supplies a path; the name is taken from the path alone and no
    // such file is written.
    for (const auto& [file, name] : cases)
        EXPECT_EQ (Converter::patchNameFromFileName (juce::File ("/tmp/x").getSiblingFile (file)), juce::String (name)) << file;

    // Through a whole conversion, where the stored program name plays no part.
    EXPECT_EQ (convert (valuesWith ({}), {}, 8, "Bass-1.2 & Co.krm").getChild (0)["name"].toString(), "Bass_1_2 _ Co");
}

TEST_F (LegacyConversion, ValuesBeyondTheTableAreLeftOut)
{
    // 431 values run two past the table. The expected count of the table's size plus seven means
    // both extras are dropped rather than stored under an empty id.
    const auto patch = convert (valuesWith ({}, 431));
    const auto data = patch.getChildWithName ("parameter_data");
    EXPECT_FALSE (data.getChildWithProperty ("id", "").isValid());
    EXPECT_EQ (data.getNumChildren(), LegacyParameterTable::numEntries + 7); // plus the seven the legacy format lacks
    EXPECT_FALSE (data.getChildWithName ("Info").isValid());
    EXPECT_FALSE (data.getChildWithName ("MIDI_INFO").isValid());
}

//==============================================================================
TEST_F (LegacyConversion, EnvelopeTimesAreStoredAsPositionsOfTheTargetsOwnRange)
{
    // Worked by hand: the legacy sweep gives t = min * (max / min)^position, which falls between two
    // points of the legacy-to-new table for the target and is interpolated linearly. For example a
    // filter attack at 0.5 is 0.001 * 12000^0.5 = 0.109545 s, between 0.07 s (new 0.01 s) and 0.13 s
    // (new 0.2 s): (0.039545 * 0.2 + 0.020455 * 0.01) / 0.06 = 0.135224 s.
    struct Case
    {
        // The identifier is held by reference and bound to the ParameterIDs constants in the case
        // list.
        const juce::String& id;
        float legacy;
        double min, max;
        double seconds;
    };

    using namespace ParameterIDs;
    // min and max are the target's own range and seconds is the expected new time. For example
    // 0.135224 s on 0.001 to 12 s sits at ln(135.224) / ln(12000) ≈ 0.5224.
    const Case cases[] = {
        { FilterAttack, 0.0f, 0.001, 12.0, 0.001 },       // the table's first point
        { FilterAttack, 0.5f, 0.001, 12.0, 0.135224 },    // legacy 0.109545 s
        { FilterAttack, 1.0f, 0.001, 12.0, 12.0 },        // the table's last point
        { FilterAttack, 0.83f, 0.001, 12.0, 5.04506 },    // legacy 2.43064 s
        { FilterDecay, 0.3f, 0.008, 48.0, 0.00840966 },   // legacy 0.108777 s
        { FilterDecay, 0.99f, 0.008, 48.0, 9.33345 },     // legacy 44.0007 s: below 48 s, at most 10 s
        { FilterDecay, 1.0f, 0.008, 48.0, 48.0 },         // exactly 48 s keeps 48 s
        { VcaAttack, 0.5f, 0.001, 12.0, 0.117335 },       // legacy 0.109545 s
        { VcaAttack, 0.9f, 0.001, 12.0, 6.47038 },        // legacy 4.69098 s
        { VcaDecay, 0.5f, 0.008, 48.0, 0.180796 },        // legacy 0.619677 s
        { VcaDecay, 0.75f, 0.008, 48.0, 3.11135 },        // legacy 5.45385 s
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id + " at " + juce::String (c.legacy));
        const auto patch = convert (valuesWith ({ { c.id, c.legacy } }));
        const auto seconds = c.seconds;
        const auto stored = valueOf (patch, c.id);

        // The position of that time on the target's own exponential range, and back to the same time.
        EXPECT_NEAR (stored, std::log (seconds / c.min) / std::log (c.max / c.min), 1e-4);
        // Converting the stored position back through the layout's own parameter checks that its
        // range is the same exponential one the test assumes, to a relative 1e-4.
        EXPECT_NEAR (parameter (c.id).convertFrom0to1 ((float) stored), seconds, seconds * 1e-4);
    }

    // The reference case: a filter attack at half way is a legacy 109.5 ms, which is 135.2 ms here.
    const auto patch = convert (valuesWith ({ { FilterAttack, 0.5f } }));
    auto& attack = parameter (FilterAttack);
    EXPECT_NEAR (attack.convertFrom0to1 ((float) valueOf (patch, FilterAttack)), 0.1352, 1e-4);
    // With room for 20 characters, the parameter's text shows the time rounded to whole
    // milliseconds.
    EXPECT_EQ (attack.getText ((float) valueOf (patch, FilterAttack), 20), "135 ms");
}

// scaleEnvParam takes a position, the range and the envelope type, and returns seconds.
TEST (LegacyEnvelopeMap, FollowsTheLegacyTimesPointByPoint)
{
    EXPECT_FLOAT_EQ (Converter::scaleEnvParam (0.0f, 0.001f, 12.0f, Converter::vcfAtt), 0.001f);
    EXPECT_NEAR (Converter::scaleEnvParam (0.5f, 0.001f, 12.0f, Converter::vcfAtt), 0.1352f, 1e-4f);
    EXPECT_FLOAT_EQ (Converter::scaleEnvParam (1.0f, 0.001f, 12.0f, Converter::vcfAtt), 12.0f);
    // The filter decay reaches 48 s only at the very end; anything below stays at 10 s or less.
    EXPECT_FLOAT_EQ (Converter::scaleEnvParam (1.0f, 0.008f, 48.0f, Converter::vcfDec), 48.0f);
    EXPECT_LE (Converter::scaleEnvParam (0.999f, 0.008f, 48.0f, Converter::vcfDec), 10.0f);

    // Positions outside 0..1 and values that are no number stay within the map.
    for (auto type : { Converter::vcfAtt, Converter::vcfDec, Converter::vcaAtt, Converter::vcaDec })
        for (float v : { -3.0f, 7.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        {
            // Every call here passes the 0.001 to 12 s range, yet the bounds checked are 0.001 to
            // 48 s for all four types. So the result is held to the type's table, not to the range
            // passed in.
            const auto t = Converter::scaleEnvParam (v, 0.001f, 12.0f, type);
            EXPECT_TRUE (std::isfinite (t));
            EXPECT_GE (t, 0.001f);
            EXPECT_LE (t, 48.0f);
        }

    // Rising positions give rising times.
    for (auto type : { Converter::vcfAtt, Converter::vcaAtt })
    {
        // Covers 101 positions in steps of 0.01. Each time must be no less than the one before,
        // starting from 0.
        float previous = 0.0f;
        for (int i = 0; i <= 100; ++i)
        {
            const auto t = Converter::scaleEnvParam ((float) i / 100.0f, 0.001f, 12.0f, type);
            EXPECT_GE (t, previous) << i;
            previous = t;
        }
    }
}

TEST_F (LegacyConversion, PolyphonyBecomesTheVoiceCountOfTheTarget)
{
    // The voice count is the legacy count held to 1..16, and the stored value is (voices - 1) /
    // 15. For example 8 is stored as 7/15 ≈ 0.467. The int32 extremes land on 1 and 16.
    const std::pair<int32_t, int> cases[] = { { 8, 8 },   { 1, 1 },   { 16, 16 }, { 2, 2 },  { 32, 16 }, { 0, 1 }, { -4, 1 },
                                              { std::numeric_limits<int32_t>::min(), 1 }, { std::numeric_limits<int32_t>::max(), 16 } };

    for (const auto& [legacy, voices] : cases)
    {
        const auto stored = valueOf (convert (valuesWith ({}), {}, legacy), ParameterIDs::Polyphony);
        EXPECT_NEAR (stored, (voices - 1) / 15.0, 1e-6) << legacy;
        EXPECT_EQ (juce::roundToInt (parameter (ParameterIDs::Polyphony).convertFrom0to1 ((float) stored)), voices) << legacy;
    }
}

TEST_F (LegacyConversion, OtherValuesPassThroughAsPositionsAndChoicesLandOnTheirChoice)
{
    using namespace ParameterIDs;
    // The mix covers choices, a position above 1 (1.7) and one below 0 (-0.5), and identifiers
    // made by adding a suffix to a ParameterIDs constant.
    const auto patch = convert (valuesWith ({ { Osc1Waveform, 0.6f }, { Osc2Range, 1.0f }, { PolyState, 0.5f },
                                              { FilterFrequency, 0.42f }, { OutputPan, 0.25f }, { Osc1Amp, 1.7f },
                                              { DelayFeedback, -0.5f }, { FilterFrequency + "LfoRate", 0.3f }, { Glide, 0.3f } }));

    EXPECT_DOUBLE_EQ (valueOf (patch, FilterFrequency), (double) 0.42f);
    EXPECT_DOUBLE_EQ (valueOf (patch, OutputPan), 0.25);
    EXPECT_DOUBLE_EQ (valueOf (patch, FilterFrequency + "LfoRate"), (double) 0.3f);
    EXPECT_DOUBLE_EQ (valueOf (patch, Osc1Amp), 1.0);      // positions stay within 0..1
    EXPECT_DOUBLE_EQ (valueOf (patch, DelayFeedback), 0.0);

    // Denormalising and rounding picks the nearest choice index. For example Osc1Waveform at 0.6
    // lands on index 3 and Osc2Range at 1.0 on index 5.
    EXPECT_EQ (juce::roundToInt (parameter (Osc1Waveform).convertFrom0to1 ((float) valueOf (patch, Osc1Waveform))), 3); // "Square"
    EXPECT_EQ (juce::roundToInt (parameter (Osc2Range).convertFrom0to1 ((float) valueOf (patch, Osc2Range))), 5);
    EXPECT_EQ (juce::roundToInt (parameter (PolyState).convertFrom0to1 ((float) valueOf (patch, PolyState))), 1);         // "Legato"

    // Every PARAM but the legacy-only ones names a parameter of the layout, and holds a position.
    for (const auto& param : patch.getChildWithName ("parameter_data"))
    {
        const auto id = param["id"].toString();
        EXPECT_TRUE (LegacyParameterTable::isPlaceholder (id) || processor->getValueTreeState().getParameter (id) != nullptr) << id;
        EXPECT_GE ((double) param["value"], 0.0) << id;
        EXPECT_LE ((double) param["value"], 1.0) << id;
    }
}

TEST_F (LegacyConversion, GlideAndUnisonSpreadOnlyWhereTheirSwitchesAreOn)
{
    using namespace ParameterIDs;
    struct Case
    {
        float state, amount;
        double expected;
    };
    // A switch at 0 clears its amount. A switch at 1 or at 0.5 keeps it, so any non-zero switch
    // counts as on.
    const Case cases[] = { { 0.0f, 0.3f, 0.0 }, { 1.0f, 0.3f, (double) 0.3f }, { 0.0f, 0.0f, 0.0 }, { 0.5f, 0.3f, (double) 0.3f } };

    for (const auto& c : cases)
    {
        // GlideState is written as a literal: it is a legacy switch with no constant in
        // ParameterIDs.
        const auto patch = convert (valuesWith ({ { "GlideState", c.state }, { Glide, c.amount },
                                                  { UnisonState, c.state }, { DetuneSpread, c.amount } }));
        EXPECT_DOUBLE_EQ (valueOf (patch, Glide), c.expected) << c.state << " " << c.amount;
        EXPECT_DOUBLE_EQ (valueOf (patch, DetuneSpread), c.expected) << c.state << " " << c.amount;
    }
}

//==============================================================================
struct RoutingCase
{
    // Each case gives the expected three amounts, the names of the first two macros, their
    // mappings in order, and the curve nodes as (curve, id) pairs.
    const char* what;
    std::vector<Route> routes;
    double gainVel, macro1Vel, macro2AT;
    const char* macro1Name;
    const char* macro2Name;
    std::vector<std::pair<const char*, double>> macro1, macro2; // mappings, in order
    std::vector<std::pair<int, const char*>> curves;
};

TEST_F (LegacyConversion, RoutingBecomesAmountsMacroMappingsAndCurves)
{
    using namespace ParameterIDs;
    // From these cases: velocity (source 3) to OutputGain sets GainVelAmount to twice the level,
    // capped at 1, so 0.3 gives 0.6 and 0.7 gives 1.0. A later gain route becomes an ordinary
    // mapping instead. Other velocity routes map onto macro 1 at three quarters of their level
    // (0.5 gives 0.375). Aftertouch (source 5) maps onto macro 2 with its level held to -1..1. A
    // non-zero curve adds a node unless the route goes to the gain or has level 0.
    const RoutingCase cases[] = {
        { "nothing routed", {}, 0, 0, 0, "Macro 1", "Macro 2", {}, {}, {} },
        { "velocity to the output gain", { route (OutputGain, 3, 0.3f, 2) }, (double) (2 * 0.3f), 0, 0, "Macro 1", "Macro 2", {}, {}, {} },
        { "velocity to the output gain, limited", { route (OutputGain, 3, 0.7f, 2) }, 1.0, 0, 0, "Macro 1", "Macro 2", {}, {}, {} },
        { "velocity to an attack", { route (VcaAttack, 3, 0.5f) }, 0, 1, 0, "Velocity", "Macro 2", { { "VcaAttack", 0.375 } }, {}, {} },
        { "velocity to a legacy switch", { route ("GlideState", 3, 1.0f) }, 0, 1, 0, "Macro 1", "Macro 2", {}, {}, {} },
        { "aftertouch to the cutoff, limited, with a curve", { route (FilterFrequency, 5, -2.0f, 3) }, 0, 0, 1, "Macro 1", "Aftertouch",
          {}, { { "FilterFrequency", -1.0 } }, { { 3, "FilterFrequency" } } },
        { "a level of 0 does nothing", { route (FilterEmphasis, 3, 0.0f, 4), route (FilterContour, 5, 0.0f, 4) }, 0, 0, 0, "Macro 1",
          "Macro 2", {}, {}, {} },
        { "two velocity routings in order, the gain one apart",
          { route (FilterEmphasis, 3, 0.4f, 1), route (OutputGain, 3, 0.25f, 5), route (Osc2Detune, 3, -0.2f), route (OutputGain, 3, 0.1f) },
          0.5, 1, 0, "Velocity", "Macro 2",
          { { "FilterEmphasis", (double) (0.4f * 0.75f) }, { "Osc2Detune", (double) (-0.2f * 0.75f) }, { "OutputGain", (double) (0.1f * 0.75f) } },
          {}, { { 1, "FilterEmphasis" } } },
        { "other sources only give curves", { route (FilterContour, 1, 0.5f, 7), route (NoiseAmp, 4, 0.5f) }, 0, 0, 0, "Macro 1",
          "Macro 2", {}, {}, { { 7, "FilterContour" } } },
    };

    for (const auto& c : cases)
    {
        // SCOPED_TRACE labels any failure inside the loop with the case's description.
        SCOPED_TRACE (c.what);
        const auto patch = convert (valuesWith ({}), c.routes);
        ASSERT_TRUE (patch.isValid());

        // The three amounts, rewritten, are the last three PARAMs (each one rewritten again moves to the end).
        const auto data = patch.getChildWithName ("parameter_data");
        const auto n = data.getNumChildren();
        // The three are sorted before comparing, because their order depends on which amounts a
        // case rewrote. sort (false) compares case-sensitively in ascending order.
        juce::StringArray lastThree { data.getChild (n - 3)["id"].toString(), data.getChild (n - 2)["id"].toString(),
                                      data.getChild (n - 1)["id"].toString() };
        lastThree.sort (false);
        EXPECT_EQ (lastThree, juce::StringArray ({ "GainVelAmount", "Macro1VelAmount", "Macro2ATAmount" }));

        // With no routing the amounts keep the order in which they were first added.
        if (c.routes.empty())
        {
            EXPECT_EQ (data.getChild (n - 3)["id"].toString(), "Macro1VelAmount");
            EXPECT_EQ (data.getChild (n - 1)["id"].toString(), "GainVelAmount");
        }
        // EXPECT_NEAR is used here because 2 * 0.3f is worked out in float while the stored value
        // is a double.
        EXPECT_NEAR (valueOf (patch, "GainVelAmount"), c.gainVel, 1e-6);
        EXPECT_DOUBLE_EQ (valueOf (patch, "Macro1VelAmount"), c.macro1Vel);
        EXPECT_DOUBLE_EQ (valueOf (patch, "Macro2ATAmount"), c.macro2AT);

        const auto macros = patch.getChildWithName ("macro_data");
        ASSERT_EQ (macros.getNumChildren(), 4);
        const char* names[] = { c.macro1Name, c.macro2Name, "Macro 3", "Macro 4" };
        // Macros 3 and 4 are always expected to hold no mapping.
        const std::vector<std::pair<const char*, double>>* mappings[] = { &c.macro1, &c.macro2, nullptr, nullptr };

        for (int m = 0; m < 4; ++m)
        {
            const auto macro = macros.getChild (m);
            EXPECT_EQ (macro.getType().toString(), "macro" + juce::String (m + 1));
            EXPECT_EQ (macro["name"].toString(), names[m]);
            const auto expected = mappings[m] != nullptr ? *mappings[m] : std::vector<std::pair<const char*, double>> {};
            ASSERT_EQ (macro.getNumChildren(), (int) expected.size()) << "macro" << m + 1;

            for (int i = 0; i < (int) expected.size(); ++i)
            {
                const auto mapping = macro.getChild (i);
                EXPECT_TRUE (mapping.hasType ("Mapping"));
                // A mapping holds exactly an id and an amount, and the amount must be stored as a
                // double.
                ASSERT_EQ (mapping.getNumProperties(), 2);
                EXPECT_EQ (mapping["id"].toString(), expected[(size_t) i].first);
                EXPECT_TRUE (mapping["amount"].isDouble());
                EXPECT_DOUBLE_EQ ((double) mapping["amount"], expected[(size_t) i].second);
            }
        }

        const auto curves = patch.getChildWithName ("curve_data");
        ASSERT_EQ (curves.getNumChildren(), (int) c.curves.size());
        for (int i = 0; i < (int) c.curves.size(); ++i)
        {
            const auto node = curves.getChild (i);
            EXPECT_TRUE (node.hasType ("node"));
            // The curve number must be a node's first property.
            EXPECT_EQ (node.getPropertyName (0).toString(), "curve");
            EXPECT_EQ ((int) node["curve"], c.curves[(size_t) i].first);
            EXPECT_EQ (node["id"].toString(), c.curves[(size_t) i].second);
        }
    }
}

TEST_F (LegacyConversion, SwitchesAndChoicesNeverBecomeMacroTargets)
{
    std::vector<Route> routes;

    // Each listed id gets both a velocity and an aftertouch route with curve 2, so any leak into
    // the macros would show.
    for (const auto& id : Converter::nonMacroParamList)
    {
        routes.push_back (route (id, 3, 0.8f, 2));
        routes.push_back (route (id, 5, -0.6f, 2));

        // Each one is a switch or a choice of the layout, or a legacy switch this instrument lacks.
        if (auto* p = processor->getValueTreeState().getParameter (id))
            EXPECT_TRUE (p->isDiscrete()) << id;
        else
            EXPECT_TRUE (LegacyParameterTable::isPlaceholder (id)) << id;
    }

    // The list must have exactly 22 entries.
    EXPECT_EQ (Converter::nonMacroParamList.size(), 22);

    const auto patch = convert (valuesWith ({}), routes);
    const auto macros = patch.getChildWithName ("macro_data");

    // No mapping is made and the macro names stay at their defaults. The amounts below still turn
    // on, as with the legacy switch in the routing cases.
    for (const auto& macro : macros)
        EXPECT_EQ (macro.getNumChildren(), 0) << macro.getType().toString();

    EXPECT_EQ (macros.getChild (0)["name"].toString(), "Macro 1");
    EXPECT_EQ (macros.getChild (1)["name"].toString(), "Macro 2");

    // The velocity and aftertouch amounts still follow the routings.
    EXPECT_DOUBLE_EQ (valueOf (patch, "Macro1VelAmount"), 1.0);
    EXPECT_DOUBLE_EQ (valueOf (patch, "Macro2ATAmount"), 1.0);
}

TEST_F (LegacyConversion, HostileRoutingEntriesAreSkipped)
{
    using namespace ParameterIDs;
    // Positions outside 0..428 and the legacy-only position 0 are dropped. The curves -5, 26 and
    // 127 lie outside the 1..25 that the mutation test accepts: their mappings remain but add no
    // curve node. Levels that are NaN or infinite drop the whole entry.
    const std::vector<Route> routes {
        { -1, 3, 2, 0.5f },                      // before the table
        { 429, 3, 2, 0.5f },                     // just past it
        { 32767, 5, 2, 0.5f },                   // far past it
        { -32768, 5, 2, 0.5f },
        { 0, 3, 2, 0.5f },                       // a legacy-only value, no parameter here
        route (FilterEmphasis, 3, 0.5f, -5),     // curves that do not exist
        route (FilterContour, 5, 0.5f, 26),
        route (Osc3Amp, 3, 0.5f, 127),
        route (FilterDecay, 3, std::numeric_limits<float>::quiet_NaN(), 3), // a level that is no number
        route (NoiseAmp, 3, std::numeric_limits<float>::infinity(), 3),
    };

    const auto patch = convert (valuesWith ({}), routes);
    ASSERT_TRUE (patch.isValid());

    const auto macros = patch.getChildWithName ("macro_data");
    juce::StringArray macro1, macro2;
    for (const auto& mapping : macros.getChild (0))
        macro1.add (mapping["id"].toString());
    for (const auto& mapping : macros.getChild (1))
        macro2.add (mapping["id"].toString());

    EXPECT_EQ (macro1, juce::StringArray ({ "FilterEmphasis", "Osc3Amp" }));
    EXPECT_EQ (macro2, juce::StringArray ({ "FilterContour" }));
    EXPECT_EQ (patch.getChildWithName ("curve_data").getNumChildren(), 0);
}

TEST_F (LegacyConversion, ReusedConverterKeepsNothingOfTheFileBefore)
{
    using namespace ParameterIDs;
    // The first conversion leaves a routing, 16 voices and a high cutoff in the converter. The
    // conversions after it must show none of them.
    const auto routed = convert (valuesWith ({ { FilterFrequency, 0.9f } }), { route (VcaAttack, 3, 0.5f, 4) }, 16);
    ASSERT_EQ (routed.getChildWithName ("macro_data").getChild (0).getNumChildren(), 1);

    // A file that is not a legacy program gives the invalid tree.
    EXPECT_FALSE (convertBytes ({ 1, 2, 3 }).isValid());
    // A slot that carries a single value and only a MISC chunk gives the invalid tree, just as a
    // three-byte file does.
    EXPECT_FALSE (convertBytes (fileOf ({ recordOf (makeSlot ("X", { 0.5f }, { { "MISC", miscPayload (4) } })) })).isValid());

    const auto plain = convert (valuesWith ({ { FilterFrequency, 0.1f } }), {}, 4);
    EXPECT_EQ (plain.getChildWithName ("macro_data").getChild (0).getNumChildren(), 0);
    EXPECT_EQ (plain.getChildWithName ("curve_data").getNumChildren(), 0);
    EXPECT_DOUBLE_EQ (valueOf (plain, FilterFrequency), (double) 0.1f);
    // Four voices are stored as 3/15.
    EXPECT_NEAR (valueOf (plain, Polyphony), 3.0 / 15.0, 1e-6);
}

//==============================================================================
TEST (LegacyMacroRouting, AmountsAndNamesFromARoutingTree)
{
    // The routing as it arrives, already named, with a parameter name this instrument does not use.
    auto makeParameters = [] (std::initializer_list<std::array<const char*, 4>> entries)
    {
        // addParameter does not replace a PARAM that is already present, so FilterFrequency keeps
        // 0.5.
        juce::ValueTree parameters ("PARAMETERS");
        Converter::addParameter (parameters, "Macro1VelAmount", 0.0f);
        Converter::addParameter (parameters, "FilterFrequency", 0.5f);
        Converter::addParameter (parameters, "FilterFrequency", 0.9f); // present: unchanged

        // The routing nodes carry the parameter's name and hold every field as a string.
        juce::ValueTree routing ("MIDI_INFO");
        int i = 0;
        for (const auto& e : entries)
        {
            juce::ValueTree node ("node" + juce::String (i++));
            node.setProperty ("param", e[0], nullptr);
            node.setProperty ("curve", e[1], nullptr);
            node.setProperty ("level", e[2], nullptr);
            node.setProperty ("src", e[3], nullptr);
            routing.appendChild (node, nullptr);
        }
        parameters.appendChild (routing, nullptr);
        return parameters;
    };

    // FilterCutoff still gets its mapping and its curve: the routing tree is not checked against
    // the layout here.
    auto parameters = makeParameters ({ { "FilterCutoff", "3", "-2.0", "5" }, { "VcaAttack", "0", "0.5", "3" } });
    EXPECT_EQ (parameters.getNumChildren(), 3);
    EXPECT_DOUBLE_EQ ((double) parameters.getChild (1)["value"], 0.5);

    // This removes MIDI_INFO and names the macros after the sources used. It then writes
    // GainVelAmount, Macro1VelAmount and Macro2ATAmount in that order, each moved to the end,
    // which is why the existing Macro1VelAmount ends up after GainVelAmount.
    auto result = Converter::addMacroMidiAmount (parameters);

    EXPECT_FALSE (parameters.getChildWithName ("MIDI_INFO").isValid());
    EXPECT_EQ (result.macroName1, "Velocity");
    EXPECT_EQ (result.macroName2, "Aftertouch");
    EXPECT_EQ (parameters.getNumChildren(), 4);
    EXPECT_EQ (parameters.getChild (0)["id"].toString(), "FilterFrequency");
    EXPECT_EQ (parameters.getChild (1)["id"].toString(), "GainVelAmount");
    EXPECT_EQ (parameters.getChild (2)["id"].toString(), "Macro1VelAmount"); // rewritten again: moved to the end
    EXPECT_EQ (parameters.getChild (3)["id"].toString(), "Macro2ATAmount");

    const auto macro2 = result.macroData.getChildWithName ("macro2");
    ASSERT_EQ (macro2.getNumChildren(), 1);
    EXPECT_EQ (macro2.getChild (0)["id"].toString(), "FilterCutoff");
    // The level -2 is held to -1.
    EXPECT_DOUBLE_EQ ((double) macro2.getChild (0)["amount"], -1.0);
    EXPECT_EQ (macro2["name"].toString(), "Aftertouch");
    ASSERT_EQ (result.curveData.getNumChildren(), 1);
    EXPECT_EQ ((int) result.curveData.getChild (0)["curve"], 3);
    EXPECT_EQ (result.curveData.getChild (0)["id"].toString(), "FilterCutoff");

    // Without a routing tree: the three amounts at 0, four empty macros, no curves.
    juce::ValueTree bare ("PARAMETERS");
    // With no routing tree the three amounts are simply appended to the empty tree.
    auto none = Converter::addMacroMidiAmount (bare);
    EXPECT_EQ (bare.getNumChildren(), 3);
    EXPECT_EQ (none.macroData.getNumChildren(), 4);
    EXPECT_EQ (none.curveData.getNumChildren(), 0);
    EXPECT_EQ (none.macroName1, "Macro 1");
}

//==============================================================================
TEST_F (LegacyConversion, MutatedFilesNeverCrashAndConvertOnlyIntoLoadablePatches)
{
    // Truncations, bit flips, random bytes and hostile words at the length and count fields of a
    // valid file, each converted by the same converter. Fixed seeds: every run tries the same files.
    // The first program is the reader tests' own, with their seed; the second routes more.
    using namespace ParameterIDs;

    // The ramp runs from -0.25 at position 0 to 0.606 at position 428, so the low positions also
    // test clamping below 0.
    std::vector<float> ramp (LegacyParameterTable::numEntries);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i * 0.002f - 0.25f;

    // These are raw positions, the last being the table's final entry, written in the brace order
    // of position, source, curve, level.
    const std::vector<Route> readerRoutes { { 4, 3, 1, 0.5f }, { 300, 5, 2, -1.0f }, { 428, 1, 0, 0.1f } };
    const std::vector<Route> moreRoutes { route (VcaAttack, 3, 0.5f, 1), route (OutputGain, 3, 0.3f), route (FilterFrequency, 5, -1.0f, 3),
                                          route (OscModState, 5, 0.7f, 2), route (DelayFeedback + "EnvVelo", 3, 0.2f, 25) };

    struct Setup
    {
        vantik::ryn::mppi::ProgramSlot program;
        std::vector<Route> routes;
        uint32_t seed;
        int rounds;
    };

    const Setup setups[] { { makeSlot ("Warm Pad", ramp, typicalChunks (8, readerRoutes)), readerRoutes, 20261212, 3000 },
                           { makeSlot ("Warm Pad", valuesWith ({ { FilterAttack, 0.4f }, { Glide, 0.2f } }), typicalChunks (6, moreRoutes)),
                             moreRoutes, 41, 3000 } };

    // Besides lengths and counts: entries whose param lies outside the table, with sources 3 and 5 and odd curves.
    const uint32_t hostileWords[] = { 0x01ad0302, 0xffff0503, 0x80000381, 0x7fff057f, 0, 1, 7, 8, 0x01ad, 0x7fff, 0x8000, 0xffff,
                                      0x10000, 0x7fffffff, 0x80000000, 0xfffffff8, 0xffffffff };
    const auto& tree = processor->getValueTreeState();

    for (const auto& setup : setups)
    {
        SCOPED_TRACE (setup.seed);
        const auto file = fileOf ({ recordOf (setup.program) });
        // The record starts 16 bytes into the file. The chunk area is reckoned from the record's
        // start, a fixed 76 bytes, and four bytes per stored value.
        const size_t record = 16;
        const size_t chunks = record + 76 + 4 * setup.program.values.size();
        const size_t chunksEnd = chunks + setup.program.chunk_data.size();

        // The words to attack: three in the record header, each chunk's big-endian length, and, in
        // a KRST chunk, its count and the first word of each 8-byte entry. The walk advances by
        // the 8-byte chunk header plus the stored length and stops when fewer than 8 bytes remain.
        std::vector<size_t> lengthFields { record + 4, record + 6, record + 8 };
        for (size_t at = chunks; at + 8 <= chunksEnd;)
        {
            lengthFields.push_back (at + 4);
            if (std::memcmp (file.data() + at, "KRST", 4) == 0)
            {
                lengthFields.push_back (at + 8); // the count
                for (size_t e = 0; e < setup.routes.size(); ++e)
                    lengthFields.push_back (at + 12 + 8 * e); // an entry's param, source and curve
            }
            at += 8 + (size_t) vantik::ryn::mppi::BigEndian::readS32 (file.data() + at + 4);
        }

        std::mt19937 rng (setup.seed);
        int converted = 0;

        for (int round = 0; round < setup.rounds; ++round)
        {
            auto damaged = file;
            // Each round applies one to three mutations to a fresh copy of the valid file.
            const int mutations = 1 + (int) (rng() % 3);

            // Mutating stops once truncation has left no more than the 16 bytes before the record.
            for (int m = 0; m < mutations && damaged.size() > record; ++m)
            {
                // The four kinds of mutation are a single bit flip anywhere, a random byte after
                // the first 16, a hostile or (one time in four) random word at one of the attacked
                // offsets, and a truncation to a random shorter length.
                switch (rng() % 4)
                {
                    case 0: damaged[rng() % damaged.size()] ^= (uint8_t) (1u << (rng() % 8)); break;
                    case 1: damaged[record + rng() % (damaged.size() - record)] = (uint8_t) rng(); break;
                    case 2:
                    {
                        const auto at = lengthFields[rng() % lengthFields.size()];
                        const auto word = (rng() % 4 == 0) ? (uint32_t) rng() : hostileWords[rng() % std::size (hostileWords)];
                        // The word is written only where it still fits, since an earlier
                        // truncation may have cut the field off.
                        if (at + 4 <= damaged.size())
                            vantik::ryn::mppi::BigEndian::writeU32 (damaged.data() + at, word);
                        break;
                    }
                    default: damaged.resize (rng() % damaged.size()); break;
                }
            }

            // Every round goes through the fixture's one converter, so anything a damaged file
            // leaves behind would show in later rounds.
            const auto patch = convertBytes (damaged);

            // Rejecting a damaged file is allowed; only patches that do convert are checked.
            if (! patch.isValid())
                continue;

            ++converted;
            ASSERT_EQ (patch.getNumChildren(), 4) << "round " << round;

            for (const auto& param : patch.getChildWithName ("parameter_data"))
            {
                const auto value = (double) param["value"];
                // Every stored value must lie within 0..1 and every PARAM must have an id,
                // whatever the file held.
                ASSERT_TRUE (value >= 0.0 && value <= 1.0) << "round " << round << " " << param["id"].toString() << " " << value;
                ASSERT_FALSE (param["id"].toString().isEmpty()) << "round " << round;
            }

            for (const auto& macro : patch.getChildWithName ("macro_data"))
                for (const auto& mapping : macro)
                {
                    const auto id = mapping["id"].toString();
                    // A mapping must name a parameter of the layout, never one from the non-macro
                    // list, with an amount within -1..1 and never 0.
                    ASSERT_NE (tree.getParameter (id), nullptr) << "round " << round << " " << id;
                    ASSERT_FALSE (Converter::nonMacroParamList.contains (id)) << "round " << round;
                    const auto amount = (double) mapping["amount"];
                    ASSERT_TRUE (amount >= -1.0 && amount <= 1.0 && amount != 0.0) << "round " << round;
                }

            for (const auto& node : patch.getChildWithName ("curve_data"))
            {
                ASSERT_NE (tree.getParameter (node["id"].toString()), nullptr) << "round " << round;
                // A curve node must name a real parameter and a curve from 1 to 25.
                ASSERT_TRUE ((int) node["curve"] >= 1 && (int) node["curve"] <= 25) << "round " << round;
            }
        }

        // More than one round in twenty must still convert, so the checks above run on many
        // patches rather than passing because everything was rejected.
        EXPECT_GT (converted, setup.rounds / 20);
    }
}
} // namespace
