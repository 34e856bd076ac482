/*
 * Keeps the registry from identifiers to engine parameters, and moves whole macro mapping trees
 * into and out of saved state. Registration fills a map of lists while the engine is built, and
 * findMacroTarget picks one entry of a list for a voice. Each call looks up the four macro host
 * parameters in the tree by identifier and skips any the tree lacks, so saving, restoring and
 * renaming all cope with a missing macro. Restoring empties a mapping tree child by child before
 * it copies the stored one in flat.
 */
#include "VK_MacroManager.h"
#include "VK_MacroProcessorParameter.h"

namespace vantik
{
MacroManager::MacroManager (juce::AudioProcessorValueTreeState& tree, std::shared_ptr<CallbackGate> gate)
    : parameterTree (&tree), callbackGate (std::move (gate))
{
    // Macros the tree lacks, or of another kind, get no tree pointer, because getMacroParameter
    // answers nullptr for them.
    for (const auto& id : macroIDs)
        if (auto* macro = getMacroParameter (id))
            macro->setParameterTree (&tree);
}

MacroManager::ScopedSilentMappings::ScopedSilentMappings (MacroManager& manager) : owner (manager)
{
    // Holds announcements on each macro the tree has now; the destructor releases them through the
    // same lookup.
    for (const auto& id : owner.macroIDs)
        if (auto* macro = owner.getMacroParameter (id))
            macro->holdAnnouncements (true);
}

MacroManager::ScopedSilentMappings::~ScopedSilentMappings()
{
    for (const auto& id : owner.macroIDs)
        if (auto* macro = owner.getMacroParameter (id))
            macro->holdAnnouncements (false);
}

void MacroManager::addParameter (Parameter* parameter)
{
    if (parameter == nullptr)
        return;

    addParameter (parameter, parameter->getParameterID());
}

void MacroManager::addParameter (Parameter* parameter, const juce::String& parameterID)
{
    if (parameter == nullptr)
        return;

    // operator[] creates the list on first use, and a repeated registration is appended again.
    // List order is therefore registration order, which findMacroTarget reads as voice order.
    engineParameters[parameterID].push_back (parameter);
}

MacroProcessorParameter* MacroManager::getMacroParameter (const juce::String& macroID) const
{
    return dynamic_cast<MacroProcessorParameter*> (parameterTree->getParameter (macroID));
}

const std::vector<Parameter*>* MacroManager::findEngineParameters (const juce::String& parameterID) const
{
    const auto it = engineParameters.find (parameterID);
    // find rather than operator[], so an identifier taken from a patch file never adds an empty
    // list.
    return it != engineParameters.end() ? &it->second : nullptr;
}

RampedParameter* MacroManager::findMacroTarget (const juce::String& destinationID, int voiceIndex) const
{
    const auto* list = findEngineParameters (destinationID);

    if (list == nullptr || list->empty())
        return nullptr;

    Parameter* entry = nullptr;

    // Example: a list of 1 serves every voice, and a list of 8 gives voice 3 its fourth entry.
    // Voice 8, a negative voice, or a list of 17 gives nullptr.
    if (list->size() == 1)
        entry = list->front();
    else if (list->size() <= (size_t) maxEntriesPerIdentifier && voiceIndex >= 0 && (size_t) voiceIndex < list->size())
        entry = (*list)[(size_t) voiceIndex];

    // A static parameter in the chosen slot also yields nullptr here.
    return dynamic_cast<RampedParameter*> (entry);
}

juce::ValueTree MacroManager::getMappingTree() const
{
    // Deep copies are appended in macroIDs order, so the returned tree shares no nodes with the
    // live mapping trees.
    juce::ValueTree macroData { juce::Identifier (StateNodes::MacroStateNode) };

    for (const auto& id : macroIDs)
        if (auto* macro = getMacroParameter (id))
            macroData.appendChild (macro->getMappingTree().createCopy(), nullptr);

    return macroData;
}

void MacroManager::restoreMappings (juce::ValueTree macroData)
{
    for (const auto& id : macroIDs)
        restoreMappingsForMacro (macroData, id);
}

void MacroManager::restoreMappingsForMacro (juce::ValueTree macroData, juce::String macroID)
{
    // An invalid tree, or one without a child for this macro, leaves the macro's mappings as they
    // are.
    if (! macroData.isValid())
        return;

    const auto source = macroData.getChildWithName (macroID);

    if (! source.isValid())
        return;

    auto* macro = getMacroParameter (macroID);

    if (macro == nullptr)
        return;

    auto& mappingTree = macro->getMappingTree();
    // Removals, property copies and appends all go through the macro's own undo manager.
    auto* undo = macro->getUndoManager();

    // One by one from the last, so every removal reaches the macro stages, which clear that destination's offset.
    for (int i = mappingTree.getNumChildren(); --i >= 0;)
        mappingTree.removeChild (i, undo);

    // The macro's properties, then each mapping with its properties, in order. Mappings carry no
    // children of their own, so nothing nested below them is taken over: a stored tree cannot make
    // the live one (and every copy of it) deeper than the format is.
    mappingTree.copyPropertiesFrom (source, undo);

    for (const auto& child : source)
    {
        juce::ValueTree copy (child.getType());
        copy.copyPropertiesFrom (child, nullptr);
        mappingTree.appendChild (copy, undo);
    }
}

void MacroManager::setMacroNames (juce::ValueTree names)
{
    // Renames use the tree's undo manager, whereas restoreMappingsForMacro uses each macro's own.
    auto* undo = parameterTree->undoManager;

    for (int i = 0; i < macroIDs.size(); ++i)
    {
        auto* macro = getMacroParameter (macroIDs[i]);

        if (macro == nullptr)
            continue;

        auto& mappingTree = macro->getMappingTree();

        // Child i pairs with macroIDs[i] by position, not by type: with two children, macro3 and
        // macro4 lose every property. copyPropertiesFrom also drops properties the source lacks.
        if (names.isValid() && names.getNumChildren() > i)
            mappingTree.copyPropertiesFrom (names.getChild (i), undo);
        else
            mappingTree.removeAllProperties (undo);
    }
}
} // namespace vantik
