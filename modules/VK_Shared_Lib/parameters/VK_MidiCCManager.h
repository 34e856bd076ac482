#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "VK_Shared_Lib/threads/VK_CallbackGate.h"

#include <array>
#include <atomic>

namespace vantik
{
/** MIDI controller learn and controller-to-parameter mapping.

    The mappings live in the message thread's tree "MIDICC". The audio thread never reads that
    tree: every change to it rebuilds a flat table of (controller, parameter) entries on the message
    thread, published to the audio thread through two preallocated snapshots. */
class MidiCCManager : public juce::ValueTree::Listener
{
public:
    struct StateNodes
    {
        inline static const juce::Identifier MidiLearn { "learn" };
        inline static const juce::Identifier MidiCCNumber { "cc" };
        inline static const juce::Identifier ParameterID { "id" };
        inline static const juce::Identifier ModWheelSensitivity { "modWheelSensitivity" };
    };

    inline static const juce::Identifier treeType { "MIDICC" };
    inline static const juce::Identifier mappingType { "MAPPING" };
    inline static const juce::Identifier focussedParam { "param" };

    MidiCCManager (juce::AudioProcessorValueTreeState& parameterState, juce::UndoManager* undoManager);
    ~MidiCCManager() override;

    /** The learn timer's work (message thread): maps the controllers captured since the last call. */
    void timerCallback();
    /** The owner's callback gate: the learn timer runs through it from now on. */
    void useCallbackGate (std::shared_ptr<CallbackGate> gate) { learnTimer.setGate (std::move (gate)); }
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    /** Audio thread: applies one controller message to every parameter mapped to it. */
    virtual void handleControllerMessage (int channel, int controllerNumber, int controllerValue);
    virtual void removeAllMappings();
    virtual void setDefaultState (juce::String parameterID);

    void setFocussedParam (juce::String parameterID);
    void createMapping (int controllerNumber);
    void removeMapping (juce::String parameterID);
    int getCCNumberForParam (juce::String parameterID) const;

    /** Replaces the whole tree (for example with the one read from the properties file). */
    void setControllerTree (const juce::ValueTree& tree);
    juce::ValueTree& getControllerTree() noexcept { return controllerTree; }

    /** Processor side, audio thread: a controller message arrived while learning. Wait-free and
        without allocation: the controller number goes into a preallocated queue that the learn
        timer drains on the message thread; other messages are ignored. */
    void addLearnMessage (const juce::MidiMessage& message);
    /** Processor side: the host's sample rate. */
    void setLearnSampleRate (double rate);

    // Listener hooks that keep the audio thread's table in step with the tree.
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { rebuildTable(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { rebuildTable(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { rebuildTable(); }
    void valueTreeRedirected (juce::ValueTree&) override { rebuildTable(); }

    juce::ValueTree controllerTree { treeType };
    std::atomic<bool> learnActive { false };
    double learnSampleRate = 48000.0;
    /** Controller messages captured since learning was switched on. */
    std::atomic<juce::int32> pendingControllerCount { 0 };

protected:
    /** What kind of value a mapped parameter takes from a controller. */
    enum class Kind : juce::uint8 { fraction, onOff, sixSteps, attackTime, decayTime };

    struct Entry
    {
        juce::RangedAudioParameter* parameter = nullptr;
        juce::uint8 controller = 0;
        Kind kind = Kind::fraction;
    };

    /** How a parameter takes a controller; the base class knows on/off and plain fractions. */
    virtual Kind kindFor (const juce::String& parameterID, juce::RangedAudioParameter& parameter) const;
    /** The normalised value for a controller value. */
    virtual float valueFor (Kind kind, juce::RangedAudioParameter& parameter, int controllerValue) const;

    void rebuildTable();

    juce::AudioProcessorValueTreeState* parameterTree = nullptr;
    juce::UndoManager* undoManager = nullptr;

private:
    static constexpr int maxEntries = 2048;
    static constexpr int learnQueueSize = 1024;

    /** Message thread: maps every captured controller in the order it arrived; with discard set,
        only empties the queue. */
    void drainLearnQueue (bool discard);

    // Controller numbers captured while learning: one writer (the audio thread), one reader (the
    // learn timer). When the queue is full the newest controller waits in learnOverflow, so the
    // last one moved still wins.
    juce::AbstractFifo learnQueue { learnQueueSize };
    std::array<juce::uint8, learnQueueSize> learnControllers {};
    std::atomic<int> learnOverflow { -1 };

    struct Table
    {
        std::array<Entry, maxEntries> entries {};
        int size = 0;
    };

    std::array<Table, 2> tables;
    std::array<std::atomic<int>, 2> readers {};
    std::atomic<int> activeTable { 0 };

    /** Drains the learn queue on the message thread while learning is on. */
    GatedTimer learnTimer { [this] { timerCallback(); } };

    JUCE_DECLARE_NON_COPYABLE (MidiCCManager)
};
} // namespace vantik
