// The corrections made to the LV2 bundle's description, on small descriptions in the wrapper's own shape.

#include "Lv2Turtle.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
using Points = std::vector<std::pair<juce::String, juce::String>>; // label, value as written

/** A parameter's description as JUCE 7.0.5's LV2 wrapper writes it. */
juce::String block (const juce::String& id, float minimum, float maximum, const Points& points = {})
{
    // The default is written as the minimum. The maximum line is left without a terminator, so an
    // enumeration can continue the statement before " ." closes it.
    juce::String s;
    s << "plug:" << id << "\n\ta lv2:Parameter ;\n\trdfs:label \"" << id << "\" ;\n\tpg:group plug:paramgroup_G ;\n"
      << "\trdfs:range atom:Float ;\n\tlv2:default " << minimum << " ;\n\tlv2:minimum " << minimum << " ;\n\tlv2:maximum " << maximum;

    // Scale point values are written exactly as given, so tests can supply either normalised or
    // real values.
    if (! points.empty())
    {
        s << "\t ;\n\tlv2:portProperty lv2:enumeration ;\n\tlv2:scalePoint ";
        for (size_t i = 0; i < points.size(); ++i)
            s << (i != 0 ? ", " : "") << "[\n\t\trdfs:label \"" << points[i].first << "\" ;\n\t\trdf:value " << points[i].second
              << " ;\n\t]";
    }

    return s + " .\n\n";
}

// The maintainer's mbox has no mailto: prefix and the plug-in has a single type; the corrections
// change both.
const juce::String pluginHeader = "<urn:test:synth>\n\ta lv2:InstrumentPlugin ;\n\tdoap:name \"Synth\" ;\n"
                                  "\tdoap:maintainer [\n\t\ta foaf:Person ;\n\t\tfoaf:mbox <someone@example.org> ;\n\t] .\n";

// The value is start·(end/start)^t, with t reversed when falling, and the second function inverts
// this with logarithms. For 14 to 28672, t = 0.5 gives 14·√2048 ≈ 633.6.
juce::NormalisableRange<float> geometric (float start, float end, bool falling = false)
{
    return { start, end,
             [falling] (float a, float b, float t) { return a * std::pow (b / a, falling ? 1.0f - t : t); },
             [falling] (float a, float b, float v) { const auto t = std::log (v / a) / std::log (b / a); return falling ? 1.0f - t : t; } };
}

struct Params
{
    // Three choices and sixteen integer steps make the two enumerated parameters. Cutoff is
    // geometric and the other two floats are linear, which the hint test relies on.
    juce::AudioParameterChoice shape { juce::ParameterID { "Shape", 1 }, "Shape", { "Tri", "Saw", "Square" }, 1 };
    juce::AudioParameterInt voices { juce::ParameterID { "Voices", 1 }, "Voices", 1, 16, 8 };
    juce::AudioParameterFloat cutoff { juce::ParameterID { "FilterFrequency", 1 }, "Cutoff", geometric (14.0f, 28672.0f), 1000.0f };
    juce::AudioParameterFloat modFreq { juce::ParameterID { "ReverbModFreq", 1 }, "Mod Freq", { 0.5f, 5.0f }, 1.0f };
    juce::AudioParameterFloat gain { juce::ParameterID { "OutputGain", 1 }, "Gain", { 0.0f, 1.0f }, 0.5f };

    // The order matches the order of the blocks written by description.
    juce::Array<juce::AudioProcessorParameter*> list() { return { &shape, &voices, &cutoff, &modFreq, &gain }; }
};

// Builds normalised points: getNumSteps evenly spaced values from 0 to 1, each with its label. For
// the three shapes this gives 0, 0.5 and 1.
Points normalisedPoints (juce::AudioProcessorParameter& p)
{
    Points points;
    const auto steps = p.getNumSteps();
    for (int i = 0; i < steps; ++i)
    {
        const auto v = (float) i / (float) (steps - 1);
        points.push_back ({ p.getText (v, 1024), juce::String (v) });
    }
    return points;
}

juce::String description (Params& p)
{
    // All parameter blocks come first, followed by the plug-in header.
    return block ("Shape", 0, 2, normalisedPoints (p.shape)) + block ("Voices", 1, 16, normalisedPoints (p.voices))
           + block ("FilterFrequency", 14, 28672) + block ("ReverbModFreq", 0.5f, 5) + block ("OutputGain", 0, 1) + pluginHeader;
}

/** The scale point values written for a parameter, in order. */
std::vector<float> valuesOf (const juce::String& ttl, const juce::String& id)
{
    // A block runs from its plug:id line to the first statement end after it; only rdf:value
    // entries inside that span are counted.
    const auto start = ttl.indexOf ("plug:" + id + "\n");
    const auto end = ttl.indexOf (start, " .\n");
    std::vector<float> values;
    // Adding 10 skips "rdf:value ", and getFloatValue then reads the leading number.
    for (auto at = ttl.indexOf (start, "rdf:value "); at >= 0 && at < end; at = ttl.indexOf (at + 1, "rdf:value "))
        values.push_back (ttl.substring (at + 10).getFloatValue());
    return values;
}
} // namespace

TEST (Lv2Turtle, ScalePointsCarryTheRealValueOfTheirChoice)
{
    // The fix must replace normalised point values with real ones. Shape's 0, 0.5 and 1 become 0,
    // 1 and 2; Voices' 0, 1/15, …, 1 become 1 to 16.
    Params p;
    const auto result = krv::lv2::fixPluginDescription (description (p), p.list());
    ASSERT_TRUE (result.errors.isEmpty()) << result.errors.joinIntoString ("\n");

    EXPECT_EQ (valuesOf (result.text, "Shape"), (std::vector<float> { 0, 1, 2 }));
    std::vector<float> oneToSixteen;
    for (int i = 1; i <= 16; ++i)
        oneToSixteen.push_back ((float) i);
    EXPECT_EQ (valuesOf (result.text, "Voices"), oneToSixteen);

    // Every point but the shape's first moved (the wrapper wrote 0, 0.5, 1 and 0, 1/15, ... 1).
    EXPECT_EQ (result.fixedPoints.size(), 2 + 16);
    EXPECT_TRUE (result.fixedPoints.contains ("Shape: \"Square\" 1 -> 2")) << result.fixedPoints.joinIntoString ("\n");

    // Applied to its own output, nothing changes.
    const auto again = krv::lv2::fixPluginDescription (result.text, p.list());
    EXPECT_TRUE (again.errors.isEmpty());
    EXPECT_EQ (again.text, result.text);
    EXPECT_TRUE (again.fixedPoints.isEmpty());
    EXPECT_TRUE (again.hints.isEmpty());
}

TEST (Lv2Turtle, UnitsAndLogarithmicHintsWhereTheMappingMakesThemTrue)
{
    Params p;
    const auto result = krv::lv2::fixPluginDescription (description (p), p.list());
    ASSERT_TRUE (result.errors.isEmpty()) << result.errors.joinIntoString ("\n");

    // Cutoff maps geometrically over a frequency, so it gets both the unit and the logarithmic
    // property, appended before its block ends.
    EXPECT_TRUE (result.text.contains ("\tlv2:maximum 28672.0 ;\n\tunits:unit units:hz ;\n\tlv2:portProperty pprop:logarithmic .\n"))
        << result.text;
    EXPECT_TRUE (result.text.contains ("\tlv2:maximum 5.0 ;\n\tunits:unit units:hz .\n")) << result.text;
    EXPECT_TRUE (result.text.contains ("\tlv2:maximum 1.0 .\n")); // a gain: no unit, linear
    // Only the two frequency parameters gain hints; the gain gets neither a unit nor a scale
    // property. The check that follows counts statement ends: removing " .\n" cuts three
    // characters per statement end, so equal length differences mean equal counts.
    EXPECT_EQ (result.hints, juce::StringArray ({ "FilterFrequency: units:hz, logarithmic", "ReverbModFreq: units:hz" }));

    // The turtle stays well formed around the hints: every statement still ends where it did.
    EXPECT_EQ (result.text.length() - result.text.replace (" .\n", "").length(), description (p).length() - description (p).replace (" .\n", "").length());
}

TEST (Lv2Turtle, LogarithmicOnlyForGeometricMappings)
{
    // Only a mapping of the form start·(end/start)^t counts as logarithmic. A skewed range, a
    // range from zero and a range crossing zero do not.
    struct Case { const char* name; juce::NormalisableRange<float> range; bool logarithmic; };
    const Case cases[] {
        { "geometric", geometric (0.001f, 12.0f), true },
        { "geometric, falling", geometric (1.0f / 64.0f, 256.0f, true), true },
        { "linear", { 0.5f, 5.0f }, false },
        { "skewed", { 20.0f, 20000.0f, 0.0f, 0.3f }, false },
        { "from zero", { 0.0f, 256.0f, 0.0f, 0.2f }, false },
        { "negative", { -8.0f, 8.0f }, false },
    };

    for (const auto& c : cases)
    {
        // The range start is used as the default because it is valid for every case.
        juce::AudioParameterFloat parameter { juce::ParameterID { "P", 1 }, "P", c.range, c.range.start };
        EXPECT_EQ (krv::lv2::isLogarithmic (parameter), c.logarithmic) << c.name;
    }
}

TEST (Lv2Turtle, UnitsOfTheInstrumentsTimeFrequencyAndRateControls)
{
    // The unit follows from the whole identifier. OutputGainEnvAttack is in beats while
    // FilterAttack is in seconds, and a bare LfoRate gets no unit while GlobalLfoRate gets beats.
    const std::pair<const char*, const char*> cases[] {
        { "GlobalLfoRate", "units:beat" },     { "FilterFrequencyLfoRate", "units:beat" }, { "OutputGainEnvAttack", "units:beat" },
        { "Osc1AmpLfoFadeIn", "units:beat" },  { "DelayTimeR", "units:beat" },             { "VcaRelease", "units:s" },
        { "FilterAttack", "units:s" },         { "ReverbPredelay", "units:s" },            { "FilterFrequency", "units:hz" },
        { "ReverbModFreq", "units:hz" },       { "LfoRateATAmount", "" },                  { "FilterFrequencyLfoDepth", "" },
        { "OutputGainEnvSusLvl", "" },         { "Glide", "" },                            { "LfoRate", "" },
    };

    for (const auto& [id, unit] : cases)
        EXPECT_EQ (krv::lv2::unitFor (id), juce::String (unit)) << id;
}

TEST (Lv2Turtle, ADescriptionOfAnotherShapeIsRefused)
{
    Params p;
    // Each variant differs from the real shape list in one way: one point fewer, one point more,
    // or the second label changed.
    auto shapePoints = normalisedPoints (p.shape);
    auto fewer = shapePoints;
    fewer.pop_back();
    auto more = shapePoints;
    more.push_back ({ "Extra", "1" });
    auto relabelled = shapePoints;
    relabelled[1].first = "Sine";
    const auto rest = block ("Voices", 1, 16, normalisedPoints (p.voices)) + block ("FilterFrequency", 14, 28672)
                      + block ("ReverbModFreq", 0.5f, 5) + block ("OutputGain", 0, 1);

    // In the choice-list case, the replacement hangs a scale point on OutputGain, a continuous
    // float. In the last case, dropping 400 characters cuts the text in the middle of a statement.
    const std::pair<const char*, juce::String> cases[] {
        { "a parameter missing", rest },
        { "a parameter twice", block ("Shape", 0, 2, shapePoints) + block ("Shape", 0, 2, shapePoints) + rest },
        { "fewer points than choices", block ("Shape", 0, 2, fewer) + rest },
        { "more points than choices", block ("Shape", 0, 2, more) + rest },
        { "a point named differently", block ("Shape", 0, 2, relabelled) + rest },
        { "a choice list on a continuous control", block ("Shape", 0, 2, shapePoints) + rest.replace ("lv2:maximum 1 .", "lv2:maximum 1\t ;\n\tlv2:scalePoint [\n\t\trdfs:label \"x\" ;\n\t\trdf:value 0 ;\n\t] .") },
        { "cut short", (block ("Shape", 0, 2, shapePoints) + rest).dropLastCharacters (400) },
    };

    // Any error is enough to pass; which error is reported is not checked.
    for (const auto& [name, ttl] : cases)
        EXPECT_FALSE (krv::lv2::fixPluginDescription (ttl, p.list()).errors.isEmpty()) << name;
}

TEST (Lv2Turtle, MaintainerAddressAndProjectTypeAreCorrectedOnce)
{
    Params p;
    const auto once = krv::lv2::fixPluginDescription (description (p), p.list()).text;
    // The mbox gains mailto: and the type list gains doap:Project. The second pass must not add
    // either again.
    EXPECT_TRUE (once.contains ("foaf:mbox <mailto:someone@example.org>"));
    EXPECT_TRUE (once.contains ("\ta lv2:InstrumentPlugin , doap:Project ;\n"));

    const auto twice = krv::lv2::fixPluginDescription (once, p.list()).text;
    EXPECT_EQ (twice, once);
}

TEST (Lv2Turtle, FloatParametersHaveFloatDefaultsAndRanges)
{
    Params p;
    juce::AudioParameterFloat bend { juce::ParameterID { "Bend", 1 }, "Bend", { -12.0f, 12.0f }, 0.0f };
    auto parameters = p.list();
    parameters.add (&bend);
    // Bend crosses zero and Depth has fractional limits, so the written numbers include a negative
    // value and non-integers.
    const auto ttl = description (p) + block ("Bend", -12, 12) + block ("Depth", 0.25f, 0.75f);
    juce::AudioParameterFloat depth { juce::ParameterID { "Depth", 1 }, "Depth", { 0.25f, 0.75f }, 0.25f };
    parameters.add (&depth);

    const auto result = krv::lv2::fixPluginDescription (ttl, parameters);
    ASSERT_TRUE (result.errors.isEmpty()) << result.errors.joinIntoString ("\n");

    // What follows each key in the parameter's description, as written.
    const auto literal = [] (const juce::String& text, const juce::String& id, const juce::String& key)
    {
        const auto start = text.indexOf ("plug:" + id + "\n");
        const auto at = text.indexOf (start, "\t" + key + " ");
        // Reads the token after "\t<key> " in the parameter's block, up to a space, tab or
        // newline. Adding 2 to the key length skips the tab and the space.
        return text.substring (at + key.length() + 2).upToFirstOccurrenceOf (" ", false, false)
                   .upToFirstOccurrenceOf ("\t", false, false).upToFirstOccurrenceOf ("\n", false, false);
    };

    struct Case { const char* id; const char* key; const char* written; };
    // Whole numbers must be written with .0, as Shape's maximum 2.0 and Bend's minimum -12.0 show,
    // while 0.25 and 0.75 keep their digits.
    const Case cases[] {
        { "Shape", "lv2:default", "0.0" },           { "Shape", "lv2:maximum", "2.0" },
        { "Voices", "lv2:minimum", "1.0" },          { "Voices", "lv2:maximum", "16.0" },
        { "FilterFrequency", "lv2:minimum", "14.0" }, { "FilterFrequency", "lv2:maximum", "28672.0" },
        { "ReverbModFreq", "lv2:minimum", "0.5" },   { "ReverbModFreq", "lv2:maximum", "5.0" },
        { "OutputGain", "lv2:default", "0.0" },      { "OutputGain", "lv2:maximum", "1.0" },
        { "Bend", "lv2:default", "-12.0" },          { "Bend", "lv2:minimum", "-12.0" }, { "Bend", "lv2:maximum", "12.0" },
        { "Depth", "lv2:default", "0.25" },          { "Depth", "lv2:maximum", "0.75" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (literal (result.text, c.id, c.key), juce::String (c.written)) << c.id << " " << c.key;

    // Scale points keep their values; applied to its own output, nothing changes.
    EXPECT_EQ (valuesOf (result.text, "Shape"), (std::vector<float> { 0, 1, 2 }));
    EXPECT_EQ (krv::lv2::fixPluginDescription (result.text, parameters).text, result.text);

    // A float parameter without one of the three is a description of another shape.
    const auto noMaximum = ttl.replace ("\tlv2:maximum 12", "\tlv2:upper 12");
    // Only Bend's maximum line starts with "lv2:maximum 12", so the replacement removes one key
    // from one float parameter.
    EXPECT_FALSE (krv::lv2::fixPluginDescription (noMaximum, parameters).errors.isEmpty());
}

TEST (Lv2Turtle, TheManifestDescribesNoProgramPreset)
{
    // As the wrapper writes it: the plug-in, its editor, and the one program as a preset with an empty name.
    const juce::String head = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                              "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n\n"
                              "<urn:test:synth>\n\ta lv2:Plugin ;\n\tlv2:binary <libSynth.so> ;\n\trdfs:seeAlso <dsp.ttl> .\n\n"
                              "<urn:test:synth:UI>\n\ta ui:X11UI ;\n\tlv2:binary <libSynth.so> ;\n\trdfs:seeAlso <ui.ttl> .\n\n";
    const juce::String preset = "<urn:test:synth:preset1>\n\ta pset:Preset ;\n\tlv2:appliesTo <urn:test:synth> ;\n"
                                "\trdfs:label \"\" ;\n\tstate:state [ <urn:test:synth:Program> \"0\"^^xsd:int ; ] .\n\n";

    // The program preset is removed whole, and the plug-in and editor entries stay exactly as they
    // were.
    const auto result = krv::lv2::fixManifest (head + preset, "urn:test:synth");
    ASSERT_TRUE (result.errors.isEmpty()) << result.errors.joinIntoString ("\n");
    EXPECT_EQ (result.text, head);
    EXPECT_EQ (krv::lv2::fixManifest (result.text, "urn:test:synth").text, result.text);

    // A preset of another shape is not the wrapper's: it is not taken out unseen.
    const auto other = head + preset.replace ("<urn:test:synth:Program> \"0\"^^xsd:int", "<urn:test:synth:Gain> \"1\"^^xsd:float");
    // Only a preset whose state is the program value, as the wrapper writes it, may be removed;
    // any other state must be reported as an error.
    EXPECT_FALSE (krv::lv2::fixManifest (other, "urn:test:synth").errors.isEmpty());
}

TEST (Lv2Turtle, AResizableEditorIsNotDescribedAsFixedSize)
{
    // The editor's description as JUCE's wrapper writes it; the feature line says whether the
    // editor is resizable.
    auto uiTtl = [] (const char* resizeFeature)
    {
        // Only the first optional feature line differs between the descriptions the tests build.
        return juce::String ("<urn:test:synth:UI>\n"
                             "\tlv2:extensionData\n\t\tui:idleInterface ,\n\t\topts:interface ,\n\t\tui:noUserResize ,\n\t\tui:resize ;\n\n"
                             "\tlv2:requiredFeature\n\t\tui:idleInterface ,\n\t\turid:map ,\n\t\tui:parent ;\n\n"
                             "\tlv2:optionalFeature\n\t\t")
               + resizeFeature + " ,\n\t\topts:interface ,\n\t\topts:options ;\n\n\topts:supportedOption\n\t\tui:scaleFactor .\n";
    };

    const auto resizable = krv::lv2::fixUiDescription (uiTtl ("ui:resize")).text;
    // For a resizable editor, ui:noUserResize leaves the extension data and opts:interface leaves
    // the optional features.
    EXPECT_TRUE (resizable.contains ("\tlv2:extensionData\n\t\tui:idleInterface ,\n\t\topts:interface ,\n\t\tui:resize ;"));
    EXPECT_TRUE (resizable.contains ("\tlv2:optionalFeature\n\t\tui:resize ,\n\t\topts:options ;"));
    EXPECT_EQ (krv::lv2::fixUiDescription (resizable).text, resizable);

    // A fixed-size editor keeps saying so.
    const auto fixed = krv::lv2::fixUiDescription (uiTtl ("ui:noUserResize")).text;
    // A fixed-size editor keeps ui:noUserResize but still loses opts:interface from its optional
    // features.
    EXPECT_TRUE (fixed.contains ("\t\tui:noUserResize ,\n\t\tui:resize ;"));
    EXPECT_FALSE (fixed.contains ("\t\topts:interface ,\n\t\topts:options"));

    EXPECT_TRUE (krv::lv2::fixUiDescription (uiTtl ("ui:resize")).errors.isEmpty());

    // A description in a shape the fix does not know is an error, not a silent pass.
    struct Case { const char* what; juce::String ttl; };
    // Each case breaks one thing the fix relies on: opts:interface must come before opts:options,
    // and both the extension data and the optional feature lists must be present.
    const Case cases[] {
        { "opts:interface last in its list", uiTtl ("ui:resize").replace ("\t\topts:interface ,\n\t\topts:options ;", "\t\topts:options ,\n\t\topts:interface ;") },
        { "no optional features", uiTtl ("ui:resize").replace ("lv2:optionalFeature", "lv2:otherFeature") },
        { "no extension data", uiTtl ("ui:resize").replace ("lv2:extensionData", "lv2:otherData") },
    };
    for (const auto& c : cases)
        EXPECT_FALSE (krv::lv2::fixUiDescription (c.ttl).errors.isEmpty()) << c.what;
}
