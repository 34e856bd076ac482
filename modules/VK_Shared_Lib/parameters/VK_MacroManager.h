#pragma once

#include "VK_Shared_Lib/patchbrowser/VK_MacroMappingStore.h"

#include "VK_Parameter.h"
#include "VK_Shared_Lib/threads/VK_CallbackGate.h"

#include <map>
#include <vector>

namespace vantik
{
class MacroProcessorParameter;

/** The registry that connects the macros with the sound engine, and the keeper of the four
    macro mapping trees as a whole.

    Registry: for every parameter identifier a macro may drive, the engine parameters that follow
    that host parameter, one per voice (in voice order) for voice parameters and one for the
    modules that exist once. It is filled while the engine is built and never changes afterwards.

    Mapping state: builds "macro_data" from the four macro host parameters for saving, restores
    the four mapping trees from such a tree and renames the macros from a saved patch. These run
    on the message thread.

    Mapping trees come from patch files, collections and host state, so every identifier in them
    is outside input: all lookups here are checked and never insert. */
class MacroManager : public MacroMappingStore
{
public:
    struct StateNodes
    {
        static inline const juce::String MacroStateNode { "macro_data" };
        static inline const juce::Identifier MacroAmount { "amount" };
        static inline const juce::Identifier MacroCoronas { "coronasAreVisible" };
    };

    /** The most engine parameters one identifier can carry: one per voice. */
    static constexpr int maxEntriesPerIdentifier = 16;

    /** Hands each macro host parameter found in the tree a pointer to it. The engine's macro
        parameters resolve their mappings on the message thread through the owner's callback gate
        (through gates of their own without one). */
    explicit MacroManager (juce::AudioProcessorValueTreeState& tree, std::shared_ptr<CallbackGate> gate = {});

    /** The owner's callback gate, or nullptr. */
    const std::shared_ptr<CallbackGate>& getCallbackGate() const noexcept { return callbackGate; }

    /** While one lives, mapping changes are not announced to the macros' listeners (message
        thread): for restoring a host's state, which must not call back into the host. */
    struct ScopedSilentMappings
    {
        explicit ScopedSilentMappings (MacroManager& manager);
        ~ScopedSilentMappings();
        MacroManager& owner;
    };

    /** Appends an engine parameter to the list of its identifier. Engine construction only. */
    void addParameter (Parameter* parameter);
    /** The same under the given identifier, for a parameter that follows no host parameter of its own. */
    void addParameter (Parameter* parameter, const juce::String& parameterID);

    /** A new "macro_data" tree holding a deep copy of each macro's mapping tree, macro1 to macro4. */
    juce::ValueTree getMappingTree() const override;

    /** Replaces the mapping tree of every macro that macroData has a child for. */
    void restoreMappings (juce::ValueTree macroData) override;
    /** Replaces one macro's mapping tree by macroData's child of type macroID, if there is one. */
    void restoreMappingsForMacro (juce::ValueTree macroData, juce::String macroID);
    /** Copies the properties of names' children onto the four mapping trees (child i onto macro i+1);
        a macro without a child loses all its properties. Mappings are never touched. */
    void setMacroNames (juce::ValueTree names) override;

    const juce::StringArray& getMacroIDs() const noexcept { return macroIDs; }

    /** The macro host parameter with this identifier, or nullptr when the tree holds none of that kind. */
    MacroProcessorParameter* getMacroParameter (const juce::String& macroID) const;

    /** The engine parameters registered under an identifier, or nullptr when there are none. */
    const std::vector<Parameter*>* findEngineParameters (const juce::String& parameterID) const;

    /** The engine parameter a macro of the given voice offsets for a destination: the only entry of
        a global parameter, else the voice's own entry. nullptr when the identifier is unknown, the
        list has no entry for this voice or is longer than a voice count, or the entry is not a
        ramped parameter (static parameters take no macro offset). */
    RampedParameter* findMacroTarget (const juce::String& destinationID, int voiceIndex) const;

    /** Number of registered identifiers. */
    size_t getNumRegisteredIdentifiers() const noexcept { return engineParameters.size(); }

private:
    juce::AudioProcessorValueTreeState* parameterTree;
    std::shared_ptr<CallbackGate> callbackGate;
    std::map<juce::String, std::vector<Parameter*>> engineParameters;
    juce::StringArray macroIDs { "macro1", "macro2", "macro3", "macro4" };

    JUCE_DECLARE_NON_COPYABLE (MacroManager)
};
} // namespace vantik
