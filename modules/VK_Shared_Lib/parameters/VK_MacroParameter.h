#pragma once

#include "VK_Parameter.h"
#include "VK_Shared_Lib/threads/VK_CallbackGate.h"

#include <array>
#include <atomic>
#include <set>
#include <vector>

namespace vantik
{
class MacroManager;
class MacroProcessorParameter;

/** One voice's engine side of one macro knob. It follows the macro host parameter like any queued
    engine parameter and turns knob value, velocity and aftertouch into a normalised offset on the
    voice's engine parameter of every mapped destination.

    The mapping tree is outside input (patches, collections, host state) and a ValueTree is no
    audio-thread object, so the mappings are resolved on the message thread: each destination is
    looked up in the macro manager with a checked lookup and a checked cast to the ramped kind;
    unknown identifiers, parameters of another kind and per-voice lists without this voice's entry
    are skipped. The result, a list of (target, amount, curve), is handed to the audio thread as an
    immutable snapshot through a lock-free triple buffer: the message thread always fills a slot the
    audio thread does not hold, so any burst of changes is safe, and slots are reused rather than
    freed. The audio thread reads only its own snapshot and never allocates or locks.

    Resolution is coalesced: changes of the mapping tree ask for one resolution on the message
    thread (so loading a patch with many mappings resolves once), and a removed mapping's
    destination gets offset 0 at once. When the audio thread takes a new snapshot it also clears the
    offsets of destinations it may have written before and that the new snapshot no longer maps. */
class MacroParameter : public RampedQueueableParameter,
                       public juce::ValueTree::Listener
{
public:
    /** One resolved mapping. */
    struct Mapping
    {
        RampedParameter* target = nullptr;
        float amount = 0.0f; // -1 .. 1
        int curve = 0;       // response curve; used by derived kinds
    };

    MacroParameter (MacroManager& macroManager, int voiceIndex, juce::AudioProcessorValueTreeState& tree);
    ~MacroParameter() override;

    /** The knob value, unlocked and without offset; queued on the message thread, applied at once on the audio thread. */
    void parameterValueChanged (int parameterIndex, float newValue) override;
    /** Binds to the macro host parameter, listens to its mapping tree and resolves the current mappings. */
    void attachToValueTreeParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID) override;

    /** Recomputes and writes the offsets of all mappings (audio thread, or the thread that ticks). */
    virtual void updateOffsets();

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeRedirected (juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    /** Writes one offset into this voice's engine parameter of a destination (message thread). */
    void setMacroOffset (const juce::String& destinationID, float offset);

    /** The module's value callback: runs updateOffsets when the knob moved or new mappings arrived. */
    void knobValueDelivered (float knob);

    /** Resolves the mapping tree now and hands it to the audio thread (message thread). Tree
        changes ask for this asynchronously; call it directly to apply a change at once. */
    void publishMappings();

    /** How many mappings the last resolution kept (message thread). */
    int getNumResolvedMappings() const;

    int getVoiceIndex() const noexcept { return voiceIndex; }

    // Written and read on the audio thread by the voice's velocity and aftertouch mappers.
    float aftertouchAmount = 0.0f;
    float aftertouchValue = 0.0f;
    float velocityAmount = 0.0f;
    float velocityValue = 0.0f;

    /** The knob value last delivered to the callback. */
    std::atomic<float> knobValue { 0.0f };
    /** A new snapshot has been published and not yet used by the callback. */
    std::atomic<bool> mappingsChanged { false };

    static constexpr int maxVoices = 16;

protected:
    /** Fills in each resolved mapping's curve (message thread); ids[i] names mappings[i]'s destination. */
    virtual void assignCurves (std::vector<Mapping>& mappings, const std::vector<juce::String>& ids);

    /** Takes the newest published snapshot, if any, clearing offsets it no longer maps (audio thread). */
    bool adoptPublishedMappings() noexcept;
    /** The snapshot the audio thread uses. */
    const std::vector<Mapping>& currentMappings() const noexcept { return slots[(size_t) readerSlot].mappings; }
    /** The knob, velocity and aftertouch terms of this voice. */
    float currentSum() const noexcept;

    /** Stores an offset in a destination and makes it recompute its value. */
    static void applyOffset (RampedParameter& target, float offset) noexcept;

    /** Asks for a resolution on the message thread. */
    void requestPublish() { publishRequest.triggerAsyncUpdate(); }

    MacroManager* macroManager;
    juce::AudioProcessorValueTreeState* parameterTree;
    int32_t voiceIndex;

private:
    struct Snapshot
    {
        std::vector<Mapping> mappings;
        std::vector<RampedParameter*> cleared; // destinations to set to 0 when this snapshot is taken
    };

    void resolve (std::vector<Mapping>& mappings, std::vector<juce::String>& ids) const;
    bool isMappingTree (const juce::ValueTree& tree) const;

    static constexpr int freshFlag = 4;
    static constexpr int slotMask = 3;

    std::array<Snapshot, 3> slots;
    int writerSlot = 0;                 // message thread, under writerLock
    std::atomic<int> sharedSlot { 1 };  // slot index, plus freshFlag while not yet taken
    int readerSlot = 2;                 // audio thread

    juce::CriticalSection writerLock;   // never taken on the audio thread
    std::set<RampedParameter*> mayBeHeldByReader; // destinations the audio thread may have offsets in
    std::set<RampedParameter*> lastPublished;

    MacroProcessorParameter* macroHost = nullptr;

    /** Runs publishMappings on the message thread, through the macro manager's callback gate. */
    GatedUpdater publishRequest;

    JUCE_DECLARE_NON_COPYABLE (MacroParameter)
};
} // namespace vantik
