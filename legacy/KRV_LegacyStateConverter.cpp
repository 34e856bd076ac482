/*
 * Turns the program that validate reads into a patch tree. convert_KRM_File first names the
 * decoded routing (buildRoutingInfo) while bankConverter still holds it. It then builds the
 * PARAMETERS tree from the legacy values and adds what the format lacks. Next it zeroes values
 * whose switches are off and maps envelope times and polyphony onto the target ranges.
 * addMacroMidiAmount then takes the routing back out and turns it into amount parameters, macro
 * mappings and curves. getPreset assembles the patch, and sanitisePatch clamps values and drops
 * anything this instrument's ranges do not know. The slot and bankConverter carry the state from
 * validate to the conversion; the target ranges are shared and only read.
 */
#include "KRV_LegacyStateConverter.h"
#include "LegacyProgramFile.h"

#include "synth/KRV_MidiModCurves.h"
#include "synth/ParameterIDs.h"

#include <cmath>

namespace
{
const juce::Identifier paramType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };
const juce::Identifier nameProperty { "name" };
const juce::Identifier paramProperty { "param" };
const juce::Identifier srcProperty { "src" };
const juce::Identifier curveProperty { "curve" };
const juce::Identifier levelProperty { "level" };
const juce::Identifier amountProperty { "amount" };
const juce::Identifier routingInfoType { "MIDI_INFO" };
const juce::Identifier parametersType { "PARAMETERS" };
const juce::Identifier infoType { "Info" };

// Legacy-only identifiers that the value rules read.
const juce::String glideStateID { "GlideState" };

/** A routing entry's level; a level that is not a finite number routes nothing. */
double levelOf (const juce::ValueTree& entry)
{
    const auto level = (double) entry.getProperty (levelProperty);
    return std::isfinite (level) ? level : 0.0;
}

bool hasSource (const juce::ValueTree& entry, int source)
{
    // "src" is stored as a string, so the source is compared as text: source 3 matches "3".
    return entry.getProperty (srcProperty).toString() == juce::String (source);
}

/** The first routing entry of the source with a level other than 0, and (when id is given) routed to id. */
juce::ValueTree findRouting (const juce::ValueTree& routing, int source, const juce::String* id = nullptr)
{
    // Returns the first match in child order. Entries with a level of 0, or one that is not a
    // finite number, are passed over.
    for (const auto& entry : routing)
        if (hasSource (entry, source) && levelOf (entry) != 0.0
            && (id == nullptr || entry.getProperty (paramProperty).toString() == *id))
            return entry;

    return {};
}

juce::ValueTree findParam (const juce::ValueTree& parameters, const juce::String& id)
{
    return parameters.getChildWithProperty (idProperty, id);
}

/** Removes the PARAM of that id (when there is one) and appends a new one as the last child. */
void replaceParameter (juce::ValueTree& parameters, const juce::String& id, double value)
{
    // Removing the old child first keeps each id unique. The new child goes last, so the order of
    // the children changes.
    const auto old = findParam (parameters, id);

    if (old.isValid())
        parameters.removeChild (old, nullptr);

    juce::ValueTree param (paramType);
    param.setProperty (idProperty, id, nullptr);
    param.setProperty (valueProperty, value, nullptr);
    parameters.appendChild (param, nullptr);
}

/** Sets a PARAM's value. A value tree takes doubles closer than the machine epsilon for equal and
    would keep the old one, so the old value goes first. */
void setValue (juce::ValueTree& param, double value)
{
    param.removeProperty (valueProperty, nullptr);
    param.setProperty (valueProperty, value, nullptr);
}

/** Sets a PARAM's value to 0 when its switch PARAM is 0 and the value is above 0. */
void zeroWhenSwitchedOff (juce::ValueTree& parameters, const juce::String& switchID, const juce::String& valueID)
{
    const auto state = findParam (parameters, switchID);
    auto target = findParam (parameters, valueID);

    // Both PARAMs must exist. For example, GlideState 0 with Glide 0.4 sets Glide to 0, while
    // Glide -0.1 is left as it is.
    if (state.isValid() && target.isValid() && (double) state.getProperty (valueProperty) == 0.0
        && (double) target.getProperty (valueProperty) > 0.0)
        setValue (target, 0.0);
}
} // namespace

//==============================================================================
const juce::StringArray KRV_LegacyStateConverter::nonMacroParamList {
    "PolyState",     "UnisonState",    "OscModState",    "Osc3ControlState",
    "PinkNoiseState", "Osc1State",     "Osc2State",      "Osc3State",
    "NoiseState",    "ExternalInputState", "FeedbackState", "DecayMode",
    "FilterModState", "KeyboardFilterControl1State", "KeyboardFilterControl2State", "GlideState",
    "Osc1Range",     "Osc2Range",      "Osc3Range",      "Osc1Waveform",
    "Osc2Waveform",  "Osc3Waveform"
};

// Legacy time -> time of this instrument, point by point; stored as { mapped, legacy }.
const std::array<KRV_LegacyStateConverter::ScaleTable, 4> KRV_LegacyStateConverter::envScaleTables { {
    // vcfAtt
    { { { 0.001f, 0.001f }, { 0.01f, 0.07f }, { 0.2f, 0.13f }, { 0.4f, 0.19f }, { 0.6f, 0.25f }, { 0.8f, 0.33f },
        { 1.0f, 0.37f }, { 3.0f, 1.05f }, { 5.0f, 2.4f }, { 7.5f, 4.1f }, { 10.0f, 6.0f }, { 12.0f, 8.0f } } },
    // vcfDec
    { { { 0.008f, 0.008f }, { 0.01f, 0.5f }, { 0.2f, 1.1f }, { 0.4f, 2.0f }, { 0.6f, 2.75f }, { 0.8f, 3.5f },
        { 1.0f, 4.6f }, { 3.0f, 9.9f }, { 5.0f, 22.0f }, { 7.5f, 33.0f }, { 10.0f, 48.0f }, { 48.0f, 48.0f } } },
    // vcaAtt
    { { { 0.001f, 0.001f }, { 0.01f, 0.07f }, { 0.2f, 0.14f }, { 0.4f, 0.27f }, { 0.6f, 0.4f }, { 0.8f, 0.5f },
        { 1.0f, 0.6f }, { 3.0f, 1.0f }, { 5.0f, 3.25f }, { 7.5f, 5.7f }, { 10.0f, 8.1f }, { 12.0f, 11.0f } } },
    // vcaDec
    { { { 0.008f, 0.008f }, { 0.01f, 0.35f }, { 0.2f, 0.65f }, { 0.4f, 0.9f }, { 0.6f, 1.1f }, { 0.8f, 1.5f },
        { 1.0f, 1.9f }, { 3.0f, 4.95f }, { 5.0f, 14.0f }, { 7.5f, 20.0f }, { 10.0f, 30.0f }, { 48.0f, 48.0f } } },
} };

std::shared_ptr<const KRV_LegacyStateConverter::TargetRanges> KRV_LegacyStateConverter::targetRangesOf (const juce::AudioProcessorValueTreeState& tree)
{
    auto ranges = std::make_shared<KRV_LegacyStateConverter::TargetRanges>();

    // The tree's own parameters only, as the tree finds them by identifier.
    for (auto* p : tree.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (tree.getParameter (ranged->getParameterID()) == ranged)
                ranges->emplace (ranged->getParameterID(), ranged->getNormalisableRange());

    return ranges;
}

KRV_LegacyStateConverter::KRV_LegacyStateConverter (const juce::AudioProcessorValueTreeState& parameters)
    : KRV_LegacyStateConverter (targetRangesOf (parameters))
{
}

// A null pointer becomes an empty map. findParameter then finds nothing, so normalised values are
// removed and sanitisePatch drops every macro mapping and curve.
KRV_LegacyStateConverter::KRV_LegacyStateConverter (std::shared_ptr<const TargetRanges> ranges)
    : targetRanges (ranges != nullptr ? std::move (ranges) : std::make_shared<const TargetRanges>())
{
}

bool KRV_LegacyStateConverter::isImportableLegacyFile (const juce::File& file)
{
    if (! file.hasFileExtension (".krm"))
        return false;

    // A fresh slot and converter each time, always reading record 0, so no state is shared between
    // calls.
    vantik::ryn::mppi::ProgramSlot slot;
    BankConverter converter;
    return LegacyProgramFile::validate (file, 0, slot, converter);
}

//==============================================================================
bool KRV_LegacyStateConverter::validate (const juce::File& file)
{
    // Fills the member slot and bankConverter, which convert_KRM_File reads afterwards.
    return LegacyProgramFile::validate (file, programIndex, slot, bankConverter);
}

juce::ValueTree KRV_LegacyStateConverter::convert_KRM_File (const juce::File& file)
{
    if (! validate (file))
        return {};

    // Built right after validate, while bankConverter.chunks.midiVT still holds this program's
    // routing.
    auto routingInfo = buildRoutingInfo();

    const auto name = patchNameFromFileName (file);
    slot.program_name = name.toStdString();

    juce::ValueTree parameters (parametersType);
    // The Info child carries the name while the parameters are built. It is taken out again before
    // assembly, so it never reaches parameter_data.
    juce::ValueTree info (infoType);
    info.setProperty (nameProperty, name, nullptr);
    parameters.appendChild (info, nullptr);

    // The legacy values in legacy order; a position the table does not know has no parameter here.
    for (size_t i = 0; i < slot.values.size(); ++i)
    {
        const auto id = table.lookupInMap ((int) i);

        // Using break rather than continue means the first unknown position drops every later
        // value.
        if (! id.has_value())
            break; // positions only grow from here

        juce::ValueTree param (paramType);
        param.setProperty (idProperty, *id, nullptr);
        param.setProperty (valueProperty, (double) slot.values[i], nullptr);
        parameters.appendChild (param, nullptr);
    }

    // What the legacy format does not have. A successful validate guarantees the settings word.
    juce::int32 polyphony = 0;
    bankConverter.chunks.misc.readInt32 (0, polyphony);
    // The voices are clamped to 1..16: a word of 0 gives 1 voice, and 20 gives 16.
    const auto voices = (float) juce::jlimit (1, 16, (int) polyphony);

    // addParameter leaves an id that is already present untouched, so a legacy value of the same
    // id wins.
    addParameter (parameters, ParameterIDs::DelayState, 1.0f);
    addParameter (parameters, ParameterIDs::Polyphony, 0.0f);
    // Replaces the 0 just added (or a legacy value) with the voice count. For example, with a
    // linear range of 1 to 16 and no skew, 8 voices become 7/15.
    normaliseWithTargetRange (parameters, ParameterIDs::Polyphony, voices);
    addParameter (parameters, ParameterIDs::Macro1VelAmount, 0.0f);
    addParameter (parameters, ParameterIDs::Macro2ATAmount, 0.0f);
    addParameter (parameters, ParameterIDs::GainVelAmount, 0.0f);
    addParameter (parameters, ParameterIDs::ModMixLeft, 0.0f);
    addParameter (parameters, ParameterIDs::ModMixRight, 0.0f);

    // Glide and unison spread only where their switches were on.
    zeroWhenSwitchedOff (parameters, glideStateID, ParameterIDs::Glide);
    zeroWhenSwitchedOff (parameters, ParameterIDs::UnisonState, ParameterIDs::DetuneSpread);

    // Envelope times: the legacy knob position gives a legacy time, mapped to a time of this
    // instrument, which is stored as the position of the target parameter's own range.
    struct EnvTime
    {
        const juce::String& id;
        float min, max;
        ScaleType type;
    };

    const EnvTime envTimes[] { { ParameterIDs::VcaAttack, 0.001f, 12.0f, vcaAtt },
                               { ParameterIDs::VcaDecay, 0.008f, 48.0f, vcaDec },
                               { ParameterIDs::FilterAttack, 0.001f, 12.0f, vcfAtt },
                               { ParameterIDs::FilterDecay, 0.008f, 48.0f, vcfDec } };

    for (const auto& env : envTimes)
    {
        // A missing envelope PARAM stays missing. A present one is looked up again and rewritten
        // in place.
        const auto param = findParam (parameters, env.id);

        if (param.isValid())
            normaliseWithTargetRange (parameters, env.id,
                                      scaleEnvParam ((float) (double) param.getProperty (valueProperty), env.min, env.max, env.type));
    }

    // Appended only so that addMacroMidiAmount can find it by type; that method removes it again.
    parameters.appendChild (routingInfo, nullptr);
    auto macroData = addMacroMidiAmount (parameters);
    parameters.removeChild (info, nullptr);

    // The name is read from the removed Info tree, which still holds its property.
    auto patch = getPreset (info.getProperty (nameProperty).toString(), parameters, macroData);
    // Runs last, so the values from every step above are clamped together.
    sanitisePatch (patch);
    return patch;
}

juce::ValueTree KRV_LegacyStateConverter::buildRoutingInfo() const
{
    const auto& decoded = bankConverter.chunks.midiVT;
    juce::ValueTree routing (routingInfoType);
    routing.copyPropertiesFrom (decoded, nullptr);

    for (const auto& entry : decoded)
    {
        // Only entries that the table can name are kept. The src, curve and level properties are
        // copied as they were decoded.
        const auto id = table.lookup (entry.getProperty (paramProperty).toString().getIntValue());

        if (! id.has_value())
            continue;

        // Works on a copy, so chunks.midiVT keeps the legacy numbers.
        auto copy = entry.createCopy();
        copy.setProperty (paramProperty, *id, nullptr);
        routing.appendChild (copy, nullptr);
    }

    return routing;
}

const juce::NormalisableRange<float>* KRV_LegacyStateConverter::findParameter (const juce::String& id) const
{
    // An empty identifier never counts as a parameter.
    if (id.isEmpty())
        return nullptr;

    const auto found = targetRanges->find (id);
    return found != targetRanges->end() ? &found->second : nullptr;
}

void KRV_LegacyStateConverter::normaliseWithTargetRange (juce::ValueTree& parameters, const juce::String& id,
                                                         float plainValue) const
{
    auto param = findParam (parameters, id);

    if (! param.isValid())
        return;

    // As the parameter itself converts: the value snapped to its range first.
    if (auto* range = findParameter (id))
        setValue (param, (double) range->convertTo0to1 (range->snapToLegalValue (plainValue)));
    else
        parameters.removeChild (param, nullptr); // a value in plain units must never pass for a position
}

void KRV_LegacyStateConverter::sanitisePatch (juce::ValueTree& patch) const
{
    for (auto param : patch.getChildWithName ("parameter_data"))
    {
        const auto value = (double) param.getProperty (valueProperty);
        // A value that is not finite becomes 0, and others are clamped: 1.3 becomes 1.0 and -0.2
        // becomes 0. The value is written only when it changes.
        const auto limited = std::isfinite (value) ? juce::jlimit (0.0, 1.0, value) : 0.0;

        if (limited != value)
            setValue (param, limited);
    }

    for (auto macro : patch.getChildWithName ("macro_data"))
        for (int i = macro.getNumChildren(); --i >= 0;)
            if (findParameter (macro.getChild (i).getProperty (idProperty).toString()) == nullptr)
                macro.removeChild (i, nullptr);

    auto curves = patch.getChildWithName ("curve_data");

    for (int i = curves.getNumChildren(); --i >= 0;)
    {
        const auto node = curves.getChild (i);
        const auto curve = (int) node.getProperty (curveProperty);

        // Keeps only curve numbers 1 to numCurves - 1 whose target identifier is a known
        // parameter.
        if (curve <= 0 || curve >= KRV_MidiModCurves::numCurves
            || findParameter (node.getProperty (idProperty).toString()) == nullptr)
            curves.removeChild (i, nullptr);
    }
}

//==============================================================================
juce::String KRV_LegacyStateConverter::patchNameFromFileName (const juce::File& file)
{
    // '/' becomes '-' before the loop, and the loop turns '-' into '_', so '/' ends up as '_' too.
    // For example, "Pad-A (old)" becomes "Pad_A _old_".
    auto name = file.getFileNameWithoutExtension().replaceCharacter ('/', '-');

    for (const char* c = ".&=+\":?()-"; *c != 0; ++c)
        name = name.replaceCharacter ((juce::juce_wchar) *c, '_');

    return name;
}

void KRV_LegacyStateConverter::addParameter (juce::ValueTree& tree, const juce::String& id, float value)
{
    // An existing id is never overwritten.
    if (tree.getChildWithProperty (idProperty, id).isValid())
        return;

    juce::ValueTree param (paramType);
    param.setProperty (idProperty, id, nullptr);
    param.setProperty (valueProperty, (double) value, nullptr);
    tree.appendChild (param, nullptr);
}

float KRV_LegacyStateConverter::scaleEnvParam (float value, float min, float max, ScaleType type)
{
    // min × (max / min)^value; the ends are exact, so a full-scale position reaches the last point.
    float t;

    // The test is written as a negation so that a NaN also takes min.
    if (! (value > 0.0f)) // at or below 0, or not a number
        t = min;
    else if (value >= 1.0f)
        t = max;
    else
    {
        // An exponential curve between min and max. For example, value 0.5 with min 0.001 and max
        // 12 gives 0.001 × √12000 ≈ 0.1095 s.
        const float k = std::log (max / min);
        const float m = std::log (min);
        // The clamp keeps rounding in exp from stepping outside min..max.
        t = juce::jlimit (min, max, std::exp (value * k + m));
    }

    // A type outside 0..3 is clamped to the nearest table.
    const auto& points = envScaleTables[(size_t) juce::jlimit (0, 3, (int) type)];

    // Finds the first point whose legacy time is above t. A t beyond the last legacy point falls
    // through: in vcfAtt, which ends at 8.0, a time of 10 returns 12.
    for (size_t i = 1; i < points.size(); ++i)
    {
        if (t < points[i].legacy)
        {
            const auto& a = points[i - 1];
            const auto& b = points[i];
            // Linear interpolation between the two points. For example, t ≈ 0.1095 in vcaAtt lies
            // between 0.07 (mapped 0.01) and 0.14 (mapped 0.2), and gives about 0.117 s.
            return ((t - a.legacy) * b.mapped + (b.legacy - t) * a.mapped) / (b.legacy - a.legacy);
        }
    }

    return points.back().mapped;
}

juce::ValueTree KRV_LegacyStateConverter::getPreset (const juce::String& name, juce::ValueTree parameters,
                                                     MacroDataStruct& macroData)
{
    juce::ValueTree patch ("patch");

    juce::ValueTree metadata ("metadata");
    metadata.setProperty ("name", "", nullptr);
    metadata.setProperty ("author", "", nullptr);
    metadata.setProperty ("collection", "User Legacy", nullptr);
    metadata.setProperty ("notes", "", nullptr);
    metadata.setProperty ("category", "", nullptr);
    metadata.setProperty ("types", "", nullptr);
    metadata.setProperty ("timbres", "", nullptr);
    metadata.setProperty ("favourite", "0", nullptr);
    metadata.setProperty ("instrument", "Korvalinde2", nullptr);
    patch.appendChild (metadata, nullptr);

    juce::ValueTree parameterData ("parameter_data");
    patch.appendChild (parameterData, nullptr);

    // The placeholders macro0..macro3 are replaced entirely when macroData is copied in below.
    juce::ValueTree macros ("macro_data");
    for (int i = 0; i < 4; ++i)
    {
        juce::ValueTree placeholder ("macro" + juce::String (i));
        placeholder.setProperty ("name", "Macro " + juce::String (i), nullptr);
        macros.appendChild (placeholder, nullptr);
    }
    patch.appendChild (macros, nullptr);

    juce::ValueTree curves ("curve_data");
    patch.appendChild (curves, nullptr);

    metadata.setProperty ("name", name, nullptr);
    // copyPropertiesAndChildrenFrom replaces the existing children, so parameter_data ends up
    // holding exactly the PARAM children.
    parameterData.copyPropertiesAndChildrenFrom (parameters, nullptr);
    macros.copyPropertiesAndChildrenFrom (macroData.macroData, nullptr);
    curves.copyPropertiesAndChildrenFrom (macroData.curveData, nullptr);
    return patch;
}

//==============================================================================
KRV_LegacyStateConverter::MacroDataStruct KRV_LegacyStateConverter::addMacroMidiAmount (juce::ValueTree& parameters)
{
    MacroDataStruct result;

    // When there is no MIDI_INFO, routing is an invalid tree with no children, so no routing is
    // found and no curves or mappings result.
    auto routing = parameters.getChildWithName (routingInfoType);

    if (routing.isValid())
        parameters.removeChild (routing, nullptr);

    // Reset to 0, so only the routing decides these amounts.
    replaceParameter (parameters, ParameterIDs::Macro1VelAmount, 0.0);
    replaceParameter (parameters, ParameterIDs::Macro2ATAmount, 0.0);
    replaceParameter (parameters, ParameterIDs::GainVelAmount, 0.0);

    // Velocity to the output gain becomes the gain's own velocity amount, and routes nothing else.
    const auto gainEntry = findRouting (routing, velocitySource, &ParameterIDs::OutputGain);

    if (gainEntry.isValid())
    {
        // Twice the level, clamped: 0.3 gives 0.6, 0.8 gives 1.0, and a negative level gives 0.
        replaceParameter (parameters, ParameterIDs::GainVelAmount, juce::jlimit (0.0, 1.0, 2.0 * levelOf (gainEntry)));
        // Removed so that the gain entry yields neither a macro mapping nor a curve.
        routing.removeChild (gainEntry, nullptr);
    }

    // Any other velocity entry with a level turns macro 1 on, even one whose target is in
    // nonMacroParamList and so gets no mapping.
    if (findRouting (routing, velocitySource).isValid())
    {
        replaceParameter (parameters, ParameterIDs::Macro1VelAmount, 1.0);
        result.macroName1 = "Velocity";
    }

    if (findRouting (routing, aftertouchSource).isValid())
    {
        replaceParameter (parameters, ParameterIDs::Macro2ATAmount, 1.0);
        result.macroName2 = "Aftertouch";
    }

    result.macroData = createMacroMappingData (routing).createCopy();

    juce::ValueTree curves ("curve_data");

    // Curves come from entries of every source. Entries whose identifiers are unknown are dropped
    // later by sanitisePatch.
    for (const auto& entry : routing)
    {
        const auto curve = (int) entry.getProperty (curveProperty);

        if ((float) levelOf (entry) != 0.0f && curve != 0)
        {
            juce::ValueTree node ("node");
            node.setProperty (curveProperty, curve, nullptr);
            node.setProperty (idProperty, entry.getProperty (paramProperty).toString(), nullptr);
            curves.appendChild (node, nullptr);
        }
    }

    result.curveData = curves.createCopy();
    return result;
}

juce::ValueTree KRV_LegacyStateConverter::createMacroMappingData (juce::ValueTree& routing)
{
    juce::ValueTree macroData ("macro_data");
    juce::ValueTree macros[4];

    for (int i = 0; i < 4; ++i)
    {
        // Named macro1..macro4. Macros 3 and 4 never receive mappings and keep their default
        // names.
        macros[i] = juce::ValueTree ("macro" + juce::String (i + 1));
        macros[i].setProperty (nameProperty, "Macro " + juce::String (i + 1), nullptr);
    }

    for (const auto& entry : routing)
    {
        juce::ValueTree* target;
        const char* label;

        if (hasSource (entry, velocitySource))
        {
            target = &macros[0];
            label = "Velocity";
        }
        else if (hasSource (entry, aftertouchSource))
        {
            target = &macros[1];
            label = "Aftertouch";
        }
        else
        {
            continue;
        }

        const auto id = entry.getProperty (paramProperty).toString();

        // Switches and choices are never mapped to a macro.
        if (nonMacroParamList.contains (id))
            continue;

        // Three quarters of the level, then clamped to -1..1: a level of 0.8 gives 0.6, and 2.0
        // gives 1.0. A level that is not finite gives 0 and is skipped.
        const float amount = (float) levelOf (entry) * 0.75f;

        if (amount != 0.0f)
        {
            juce::ValueTree mapping ("Mapping");
            mapping.setProperty (idProperty, id, nullptr);
            mapping.setProperty (amountProperty, (double) juce::jlimit (-1.0f, 1.0f, amount), nullptr);
            target->appendChild (mapping, nullptr);
            // The label is set only when a mapping is added, so a macro with no mappings keeps
            // "Macro N".
            target->setProperty (nameProperty, label, nullptr);
        }
    }

    for (auto& macro : macros)
        macroData.appendChild (macro, nullptr);

    return macroData;
}
