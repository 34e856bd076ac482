/*
 * Implements the macro knob's mapping edits and its announcements. Amounts live in the "Mapping"
 * children of the knob's own tree. They are written only after being limited against the
 * destination float parameter's current normalised value, found through the tree given to
 * setParameterTree; without that tree, amounts are never written. Property changes, redirects and
 * added mappings with a positive amount send the knob's current value to its listeners again, so
 * they re-read the mappings, unless announcements are held.
 */
#include "VK_MacroProcessorParameter.h"
#include "VK_NumberText.h"
#include "VK_ProcessorParameterFloat.h"

#include <cmath>
#include <limits>

namespace vantik
{
namespace
{
    ProcessorParameterFloat* findFloatDestination (juce::AudioProcessorValueTreeState* tree, const juce::String& id)
    {
        // An unknown identifier, a parameter of another kind or a missing tree all give nullptr,
        // which callers treat as "no float destination".
        return tree != nullptr ? dynamic_cast<ProcessorParameterFloat*> (tree->getParameter (id)) : nullptr;
    }

    /** A stored amount as a float; values a file may carry that no float holds read as 0. */
    float amountOf (const juce::ValueTree& mapping)
    {
        const auto d = (double) mapping.getProperty (MacroProcessorParameter::amountProperty);

        // For example, a stored 1e39 is finite but above the float maximum, so it reads as 0, as
        // NaN and infinities do.
        if (! std::isfinite (d) || std::abs (d) > (double) std::numeric_limits<float>::max())
            return 0.0f;

        return (float) d;
    }
} // namespace

MacroProcessorParameter::MacroProcessorParameter (const juce::String& parameterID, const juce::String& parameterName,
                                                  juce::NormalisableRange<float> valueRange, float defaultValue,
                                                  juce::UndoManager* um)
    : juce::AudioParameterFloat (juce::ParameterID { parameterID, 1 }, parameterName, valueRange, defaultValue,
                                 juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                                     // The framework's own text, with a decimal point whatever the locale.
                                     [places = ProcessorParameterFloat::decimalPlacesForInterval (valueRange.interval)] (float v, int maximumLength)
                                     {
                                         // A stepped range prints a fixed number of decimals; a
                                         // range with no such places prints up to six significant
                                         // digits.
                                         auto text = places > 0 ? formatNumber ((double) v, std::chars_format::fixed, places)
                                                                : formatNumber ((double) v, std::chars_format::general, 6);
                                         // A maximumLength of 0 or less means no limit.
                                         return maximumLength > 0 ? text.substring (0, maximumLength) : text;
                                     })),
      undoManager (um),
      mappingTree (juce::Identifier (parameterID))
{
    // The name is stored without undo so that building the parameter leaves no undoable step.
    mappingTree.setProperty (nameProperty, parameterName, nullptr);
    // Listening to its own tree lets mapping edits re-announce the knob's value.
    mappingTree.addListener (this);
}

MacroProcessorParameter::~MacroProcessorParameter()
{
    mappingTree.removeListener (this);
}

juce::ValueTree MacroProcessorParameter::getMapping (const juce::String& destinationID) const
{
    // Only the first matching child counts; later duplicates for the same destination are never
    // found.
    for (const auto& child : mappingTree)
        if (child.hasType (mappingType) && child.getProperty (idProperty).toString() == destinationID)
            return child;

    return {};
}

float MacroProcessorParameter::getMappingAmount (const juce::String& destinationID) const
{
    const auto mapping = getMapping (destinationID);
    return mapping.isValid() ? amountOf (mapping) : 0.0f;
}

float MacroProcessorParameter::snapToDiscreteAmount (const juce::String& destinationID, float amount) const
{
    auto* destination = findFloatDestination (parameterTree, destinationID);

    if (destination == nullptr)
        return amount;

    const auto& destinationRange = destination->getNormalisableRange();
    // Example: range 0..10 with interval 1, amount -0.33: 0.33 maps to 3.3, snaps to 3, which is
    // 0.3 normalised, returned as -0.3.
    const auto x = destinationRange.snapToLegalValue (destinationRange.convertFrom0to1 (std::abs (amount)));
    const auto y = destination->convertTo0to1 (x);
    return amount >= 0.0f ? y : -y;
}

void MacroProcessorParameter::setMappingAmount (const juce::String& destinationID, float amount)
{
    auto* destination = findFloatDestination (parameterTree, destinationID);

    if (destination == nullptr || ! std::isfinite (amount))
        return;

    // Only unit-step destinations are snapped; the interval is compared exactly.
    if (destination->getNormalisableRange().interval == 1.0f)
        amount = snapToDiscreteAmount (destinationID, amount);

    // Value plus amount stays inside 0..1, and the amount itself inside -1..1.
    const auto v = destination->getValue();
    // Example: destination at 0.7, amount 0.5 becomes 0.3 so that 0.7 + 0.3 = 1; amount -0.9
    // becomes -0.7 so that the sum stays at 0.
    auto a = amount < -v ? -v : (amount > 1.0f - v ? 1.0f - v : amount);
    a = juce::jlimit (-1.0f, 1.0f, a);

    auto mapping = getMapping (destinationID);

    // An absent mapping is left absent; amounts are only edited here, never created.
    if (mapping.isValid())
        mapping.setProperty (amountProperty, (double) a, undoManager);
}

void MacroProcessorParameter::incrementMappingAmount (const juce::String& destinationID, float delta)
{
    // The limits apply to the sum, so repeated increments stop at the destination's edge.
    setMappingAmount (destinationID, getMappingAmount (destinationID) + delta);
}

void MacroProcessorParameter::removeMapping (const juce::String& destinationID)
{
    // Zeroing and removal share one transaction, so one undo restores both the mapping and its
    // amount.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction (juce::String());

    // If the destination is not a float parameter, nothing is zeroed, but the mapping is still
    // removed below.
    setMappingAmount (destinationID, 0.0f);

    const auto mapping = getMapping (destinationID);

    if (mapping.isValid())
        mappingTree.removeChild (mapping, undoManager);
}

void MacroProcessorParameter::reannounce()
{
    // Holds nest as a counter; announcing resumes only when every hold has been released.
    if (announcementHolds > 0)
        return;

    // Listeners get the knob's current value, normalised to 0..1, exactly as if it had moved.
    sendValueChangedMessageToListeners (convertTo0to1 (get()));
}

void MacroProcessorParameter::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    reannounce();
}

void MacroProcessorParameter::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    // A mapping added with an amount of 0 or less announces nothing.
    if (amountOf (child) > 0.0f)
        reannounce();
}

void MacroProcessorParameter::valueTreeRedirected (juce::ValueTree&)
{
    reannounce();
}
} // namespace vantik
