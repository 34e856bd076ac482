#include "Lv2Turtle.h"
#include "VK_Shared_Lib/parameters/VK_XModParameterIDs.h"
#include "synth/ParameterIDs.h"

#include <cmath>
#include <cstring>

namespace krv::lv2
{
namespace
{
juce::String number (float value)
{
    if (std::abs (value) < 1.0e7f && value == std::round (value))
        return juce::String ((juce::int64) value);

    return juce::String (value);
}

juce::String idOf (const juce::AudioProcessorParameter& parameter)
{
    if (auto* withID = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter))
        return withID->getParameterID();

    return {};
}

/** The end of the number that starts at from (a turtle numeric literal ends at white space or ';'). */
int endOfToken (const juce::String& text, int from)
{
    auto end = from;

    while (end < text.length() && ! juce::CharacterFunctions::isWhitespace (text[end]) && text[end] != ';')
        ++end;

    return end;
}

/** True for a turtle integer literal (optional sign, digits only), which reads as xsd:integer. */
bool isIntegerLiteral (const juce::String& token)
{
    const auto digits = token.startsWithChar ('-') || token.startsWithChar ('+') ? token.substring (1) : token;
    return digits.isNotEmpty() && digits.containsOnly ("0123456789");
}

/** The quoted text that follows key in the block, from position from on; -1 in at when there is none. */
juce::String quotedAfter (const juce::String& block, const juce::String& key, int from, int& at)
{
    at = block.indexOf (from, key);

    if (at < 0)
        return {};

    const auto open = block.indexOfChar (at + key.length(), '"');
    const auto close = open < 0 ? -1 : block.indexOfChar (open + 1, '"');

    if (close < 0)
    {
        at = -1;
        return {};
    }

    return block.substring (open + 1, close);
}
} // namespace

juce::String unitFor (const juce::String& id)
{
    namespace P = ParameterIDs;
    namespace S = vantik::XModParameterIDs;

    // The modulation sub-parameters: the LFO's period and fade-in and the envelope's times run in
    // beats of the modulation clock.
    for (const auto* suffix : { &S::LfoRate, &S::LfoFadeIn, &S::EnvAttack, &S::EnvDecay, &S::EnvSustainTime, &S::EnvRelease })
        if (id.endsWith (*suffix) && id.length() > suffix->length())
            return "units:beat";

    // The global LFO's period and the delay times, in beats of their clocks.
    for (const auto* beats : { &P::GlobalLfoRate, &P::DelayTimeL, &P::DelayTimeR })
        if (id == *beats)
            return "units:beat";

    for (const auto* seconds : { &P::FilterAttack, &P::FilterDecay, &P::FilterRelease, &P::VcaAttack, &P::VcaDecay, &P::VcaRelease,
                                 &P::ReverbPreDelay })
        if (id == *seconds)
            return "units:s";

    if (id == P::FilterFrequency || id == P::ReverbModFreq)
        return "units:hz";

    return {};
}

bool isLogarithmic (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();

    if (! (range.start > 0.0f && range.end > range.start * 2.0f))
        return false;

    const auto span = std::log ((double) range.end / (double) range.start);
    double rising = 0.0, falling = 0.0;

    for (int i = 0; i <= 20; ++i)
    {
        const auto t = (double) i / 20.0;
        const auto value = (double) range.convertFrom0to1 ((float) t);

        if (! (value > 0.0))
            return false;

        const auto position = std::log (value / (double) range.start) / span;
        rising = std::max (rising, std::abs (position - t));
        falling = std::max (falling, std::abs (position - (1.0 - t)));
    }

    return std::min (rising, falling) < 0.02;
}

Result fixPluginDescription (const juce::String& ttl, const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    Result result;
    auto text = ttl;

    for (auto* parameter : parameters)
    {
        const auto id = idOf (*parameter);
        const auto header = "plug:" + id + "\n\ta lv2:Parameter ;";
        const auto start = text.indexOf (header);
        const auto end = start < 0 ? -1 : text.indexOf (start, " .\n");

        if (id.isEmpty() || start < 0 || end < 0 || text.indexOf (start + 1, header) >= 0)
        {
            result.errors.add ("no single description of parameter " + parameter->getName (100) + " (" + id + ")");
            continue;
        }

        auto block = text.substring (start, end);
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        // A float parameter's default and range are float literals: the wrapper writes whole numbers
        // bare, which turtle reads as integers.
        if (block.contains ("\trdfs:range atom:Float ;"))
        {
            for (const auto* key : { "\tlv2:default ", "\tlv2:minimum ", "\tlv2:maximum " })
            {
                const auto keyAt = block.indexOf (key);

                if (keyAt < 0)
                {
                    result.errors.add (id + ": no " + juce::String (key).trim());
                    continue;
                }

                const auto numberAt = keyAt + (int) std::strlen (key);
                const auto numberEnd = endOfToken (block, numberAt);
                const auto literal = block.substring (numberAt, numberEnd);

                if (isIntegerLiteral (literal))
                    block = block.substring (0, numberEnd) + ".0" + block.substring (numberEnd);
            }
        }

        if (block.contains ("lv2:scalePoint"))
        {
            const auto steps = parameter->getNumSteps();

            if (ranged == nullptr || steps < 2)
            {
                result.errors.add (id + ": a choice list on a parameter without a range of choices");
                continue;
            }

            int from = block.indexOf ("lv2:scalePoint");

            for (int i = 0; i < steps; ++i)
            {
                // The wrapper writes the points in order, each with the text the plug-in shows for it.
                const auto normalised = (float) i / (float) (steps - 1);
                int labelAt = -1;
                const auto label = quotedAfter (block, "rdfs:label", from, labelAt);
                const auto valueAt = labelAt < 0 ? -1 : block.indexOf (labelAt, "rdf:value ");

                if (valueAt < 0)
                {
                    result.errors.add (id + ": " + juce::String (steps) + " choices, but only " + juce::String (i)
                                       + " scale points");
                    break;
                }

                if (label != parameter->getText (normalised, 1024))
                    result.errors.add (id + ": scale point " + juce::String (i) + " is \"" + label + "\", the plug-in shows \""
                                       + parameter->getText (normalised, 1024) + "\"");

                const auto numberAt = valueAt + juce::String ("rdf:value ").length();
                const auto numberEnd = endOfToken (block, numberAt);
                const auto old = block.substring (numberAt, numberEnd);
                const auto real = ranged->convertFrom0to1 (normalised);

                if (old.getFloatValue() != real)
                {
                    block = block.substring (0, numberAt) + number (real) + block.substring (numberEnd);
                    result.fixedPoints.add (id + ": \"" + label + "\" " + old + " -> " + number (real));
                }

                from = block.indexOf (numberAt, ";");
            }

            if (block.indexOf (from, "rdf:value ") >= 0)
                result.errors.add (id + ": more scale points than the plug-in's " + juce::String (steps) + " choices");
        }
        else if (ranged != nullptr && ! parameter->isDiscrete() && ! block.contains ("units:unit")
                 && ! block.contains ("pprop:logarithmic"))
        {
            const auto unit = unitFor (id);
            const auto logarithmic = isLogarithmic (*ranged);
            juce::String added;

            if (unit.isNotEmpty())
                added << " ;\n\tunits:unit " << unit;

            if (logarithmic)
                added << " ;\n\tlv2:portProperty pprop:logarithmic";

            if (added.isNotEmpty())
            {
                const auto maximumAt = block.indexOf ("\tlv2:maximum ");

                if (maximumAt < 0)
                {
                    result.errors.add (id + ": no maximum");
                    continue;
                }

                const auto insertAt = endOfToken (block, maximumAt + juce::String ("\tlv2:maximum ").length());
                block = block.substring (0, insertAt) + added + block.substring (insertAt);
                result.hints.add (id + ": " + (unit.isNotEmpty() ? unit : juce::String ("no unit"))
                                  + (logarithmic ? ", logarithmic" : ""));
            }
        }

        text = text.substring (0, start) + block + text.substring (end);
    }

    // The maintainer's address: the wrapper writes the bare address, which reads as a relative URI.
    for (int at = text.indexOf ("foaf:mbox <"); at >= 0; at = text.indexOf (at + 1, "foaf:mbox <"))
    {
        const auto open = at + juce::String ("foaf:mbox <").length();

        if (! text.substring (open).startsWith ("mailto:"))
            text = text.substring (0, open) + "mailto:" + text.substring (open);
    }

    // The maintainer and release belong to a doap:Project, which every LV2 plug-in is.
    for (const auto* kind : { "lv2:InstrumentPlugin", "lv2:Plugin" })
    {
        const auto typed = "\n\ta " + juce::String (kind) + " ;\n\tdoap:name";
        if (text.contains (typed))
        {
            text = text.replace (typed, "\n\ta " + juce::String (kind) + " , doap:Project ;\n\tdoap:name");
            break;
        }
    }

    result.text = text;
    return result;
}

Result fixUiDescription (const juce::String& ttl)
{
    Result result;
    result.text = ttl;

    // The list of a block: from its predicate to the ';' that ends it.
    auto block = [] (const juce::String& text, const char* predicate) -> juce::Range<int>
    {
        const auto start = text.indexOf (predicate);
        const auto end = start < 0 ? -1 : text.indexOfChar (start, ';');
        return start < 0 || end < 0 ? juce::Range<int>() : juce::Range<int> (start, end);
    };
    auto removeItem = [&] (const char* predicate, const juce::String& item)
    {
        const auto range = block (result.text, predicate);
        const auto at = result.text.indexOf (range.getStart(), item);
        if (at >= 0 && at < range.getEnd())
            result.text = result.text.replaceSection (at, item.length(), {});
    };
    auto stillHas = [&] (const char* predicate, const char* item)
    {
        const auto range = block (result.text, predicate);
        return result.text.substring (range.getStart(), range.getEnd()).contains (item);
    };

    if (block (ttl, "lv2:extensionData").isEmpty() || block (ttl, "lv2:optionalFeature").isEmpty())
    {
        result.errors.add ("the editor's extension data or optional features are not where they are looked for");
        return result;
    }

    // A resizable editor offers ui:resize as a feature; only then is noUserResize wrong.
    const auto optional = block (ttl, "lv2:optionalFeature");
    const auto resizable = ttl.substring (optional.getStart(), optional.getEnd()).contains ("ui:resize");

    // Each block is looked up again after the other changed, so neither position goes stale.
    removeItem ("lv2:optionalFeature", "\t\topts:interface ,\n");
    if (resizable)
        removeItem ("lv2:extensionData", "\t\tui:noUserResize ,\n");

    if (stillHas ("lv2:optionalFeature", "opts:interface"))
        result.errors.add ("opts:interface is still an optional feature of the editor");
    if (resizable && stillHas ("lv2:extensionData", "ui:noUserResize"))
        result.errors.add ("the resizable editor is still described as ui:noUserResize");

    return result;
}

Result fixManifest (const juce::String& ttl, const juce::String& pluginUri)
{
    Result result;
    result.text = ttl;

    // The wrapper describes each of the plug-in's programs as a preset that selects it by number. The
    // instrument has one program, which has no name and selects nothing (its sounds are patches), so
    // hosts would list a blank preset that does nothing: the presets go.
    const auto presetStart = "<" + pluginUri + ":preset";

    for (auto at = result.text.indexOf (presetStart); at >= 0; at = result.text.indexOf (at, presetStart))
    {
        const auto end = result.text.indexOf (at, " .\n");
        const auto block = end < 0 ? juce::String() : result.text.substring (at, end);

        if (! block.contains ("\ta pset:Preset ;") || ! block.contains ("<" + pluginUri + ":Program>"))
        {
            result.errors.add ("a preset that is not one of the wrapper's program presets: " + block.upToFirstOccurrenceOf ("\n", false, false));
            return result;
        }

        auto next = end + 3;
        while (next < result.text.length() && result.text[next] == '\n')
            ++next;

        result.text = result.text.substring (0, at) + result.text.substring (next);
    }

    if (result.text.contains ("pset:Preset"))
        result.errors.add ("a preset is still described");

    return result;
}
} // namespace krv::lv2
