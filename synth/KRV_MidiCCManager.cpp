/*
 * Maps incoming controller values onto this instrument's parameters. kindFor sorts each
 * destination into a kind, and valueFor turns a 0–127 controller value into the parameter's
 * normalised value for that kind. Envelope times pass through the envelope knobs' scaling and are
 * then placed logarithmically between fixed minimum and maximum times. The constructor restores
 * saved mappings from the plug-in properties file.
 */
#include "KRV_MidiCCManager.h"
#include "Helpers.h"
#include "Paths.h"
#include "VK_Shared_Lib/parameters/VK_ProcessorParameterBool.h"
#include "VK_Shared_Lib/parameters/VK_ProcessorParameterInt.h"
#include "VK_Shared_Lib/patchbrowser/VK_GzipHandler.h"
#include "synth/ParameterIDs.h"

#include <cmath>

namespace
{
juce::NormalisableRange<double> envelopeRange (float start, float end)
{
    // The lambdas hand conversion to the envelope knob scaling, so a controller sweep moves the
    // time as that scaling does.
    return { (double) start, (double) end,
             [] (double s, double e, double x) { return Helpers::Scaling::denormaliseEnvSlider (s, e, x); },
             [] (double s, double e, double v) { return Helpers::Scaling::normaliseEnvSlider (s, e, v); } };
}
} // namespace

KRV_MidiCCManager::KRV_MidiCCManager (juce::AudioProcessorValueTreeState& state, juce::UndoManager* um)
    : vantik::MidiCCManager (state, um),
      attackTimeRange (envelopeRange (attackTimeMin, attackTimeMax)),
      decayTimeRange (envelopeRange (decayTimeMin, decayTimeMax))
{
    // A missing or unreadable file, or one without mappings, gives the default mapping.
    const auto props = VK_GzipHandler::getValueTreeFromFile (Paths::getPluginPropertiesFile());

    if (auto stored = props.getChildWithName (treeType); stored.isValid())
        setControllerTree (stored);
    else
        setDefaultState (ParameterIDs::ModWheel);

    // Learn mode always starts off, whatever the restored tree held.
    controllerTree.setProperty (StateNodes::MidiLearn, false, nullptr);
}

KRV_MidiCCManager::~KRV_MidiCCManager() = default;

void KRV_MidiCCManager::removeAllMappings()
{
    vantik::MidiCCManager::removeAllMappings();
    // The focus is set to the mod wheel before createMapping (1), the same order setDefaultState
    // uses by passing ModWheel to the base first.
    controllerTree.setProperty (focussedParam, ParameterIDs::ModWheel, nullptr);
    createMapping (1);
}

void KRV_MidiCCManager::setDefaultState (juce::String parameterID)
{
    vantik::MidiCCManager::setDefaultState (parameterID);
    createMapping (1);
}

KRV_MidiCCManager::Kind KRV_MidiCCManager::kindFor (const juce::String& id, juce::RangedAudioParameter& p) const
{
    // Identifiers are checked before parameter types, so envelope times get their curve whatever
    // class the parameter is.
    if (id == ParameterIDs::FilterAttack || id == ParameterIDs::VcaAttack)
        return Kind::attackTime;

    // Release times share the decay kind and so use the 0.008 to 48 range.
    if (id == ParameterIDs::FilterDecay || id == ParameterIDs::VcaDecay || id == ParameterIDs::FilterRelease || id == ParameterIDs::VcaRelease)
        return Kind::decayTime;

    if (dynamic_cast<vantik::ProcessorParameterBool*> (&p) != nullptr)
        return Kind::onOff;

    if (dynamic_cast<vantik::ProcessorParameterInt*> (&p) != nullptr)
    {
        const auto& r = p.getNormalisableRange();
        const auto top = std::max (r.start, r.end);

        // An integer parameter running from 0 to 1 is treated as a switch, like a bool one.
        if (r.start == 0.0f && top == 1.0f)
            return Kind::onOff;
        if (top == 5.0f)
            return Kind::sixSteps;
    }

    return Kind::fraction;
}

float KRV_MidiCCManager::valueFor (Kind kind, juce::RangedAudioParameter& p, int controllerValue) const
{
    const float x = (float) controllerValue / 127.0f;

    switch (kind)
    {
        case Kind::onOff:
            // Controller values 0–63 switch off and 64–127 switch on.
            return controllerValue >= 64 ? 1.0f : 0.0f;

        case Kind::sixSteps:
            // Six equal steps: 0–21 give 0, 64 gives floor(3.02) = 3, and 106–126 give 5.
            return p.getNormalisableRange().convertTo0to1 ((float) std::floor (6.0 * (double) x));

        case Kind::attackTime:
        {
            const auto s = (float) attackTimeRange.convertFrom0to1 ((double) x);
            // The time's log position between the limits: a time of sqrt(0.001 × 12) ≈ 0.11 s
            // gives 0.5, the minimum gives 0 and the maximum gives 1.
            return (std::log (s) - std::log (attackTimeMin)) / std::log (attackTimeMax / attackTimeMin);
        }

        case Kind::decayTime:
        {
            const auto s = (float) decayTimeRange.convertFrom0to1 ((double) x);
            return (std::log (s) - std::log (decayTimeMin)) / std::log (decayTimeMax / decayTimeMin);
        }

        case Kind::fraction:
            break;
    }

    return x;
}
