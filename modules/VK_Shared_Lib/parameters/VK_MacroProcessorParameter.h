#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vantik
{
/** A macro knob: an automatable host parameter that also owns the macro's mapping tree, the list of
    destination parameters the macro drives, each with a signed amount.

    Mapping tree: type = the macro's identifier, property "name", one child "Mapping" per
    destination with "id" (the destination's identifier) and "amount" (-1 to 1, normalised units).

    Every change of the tree goes through the undo manager and happens on the message thread;
    the audio thread never touches the tree. */
class MacroProcessorParameter : public juce::AudioParameterFloat,
                                public juce::ValueTree::Listener
{
public:
    static inline const juce::Identifier mappingType { "Mapping" };
    static inline const juce::Identifier idProperty { "id" };
    static inline const juce::Identifier amountProperty { "amount" };
    static inline const juce::Identifier nameProperty { "name" };

    MacroProcessorParameter (const juce::String& parameterID, const juce::String& name,
                             juce::NormalisableRange<float> range, float defaultValue,
                             juce::UndoManager* undoManager);
    ~MacroProcessorParameter() override;

    /** Tells the host that this parameter changes other parameters. */
    bool isMetaParameter() const override { return true; }

    /** The first "Mapping" child with this destination, or an invalid tree. */
    juce::ValueTree getMapping (const juce::String& destinationID) const;
    /** That mapping's amount; 0 when there is none. */
    float getMappingAmount (const juce::String& destinationID) const;
    /** Stores a limited (and, for stepped destinations, snapped) amount in an existing mapping,
        undoably. Never creates a mapping; does nothing for a destination that is not a float
        host parameter of the tree. */
    void setMappingAmount (const juce::String& destinationID, float amount);
    /** The amount rounded to the destination's steps, with the sign of the request. */
    float snapToDiscreteAmount (const juce::String& destinationID, float amount) const;
    void incrementMappingAmount (const juce::String& destinationID, float delta);
    /** One undo transaction: the amount drops to 0, then the mapping is removed. */
    void removeMapping (const juce::String& destinationID);

    void setParameterTree (juce::AudioProcessorValueTreeState* tree) noexcept { parameterTree = tree; }
    juce::AudioProcessorValueTreeState* getParameterTree() const noexcept { return parameterTree; }
    juce::ValueTree& getMappingTree() noexcept { return mappingTree; }
    const juce::ValueTree& getMappingTree() const noexcept { return mappingTree; }
    juce::UndoManager* getUndoManager() const noexcept { return undoManager; }

    /** Held (nested), mapping changes announce nothing (message thread). */
    void holdAnnouncements (bool hold) noexcept { announcementHolds += hold ? 1 : -1; }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeRedirected (juce::ValueTree&) override;

private:
    /** Runs every listener of this parameter again with its current value. */
    void reannounce();

    juce::UndoManager* undoManager;
    juce::ValueTree mappingTree;
    juce::AudioProcessorValueTreeState* parameterTree = nullptr;
    int announcementHolds = 0;

    JUCE_DECLARE_NON_COPYABLE (MacroProcessorParameter)
};
} // namespace vantik
