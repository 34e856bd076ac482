#pragma once

// Tells a control whether one macro drives its parameter and by how much: follows one macro's
// mapping tree ("Mapping" children with "id" and "amount") for one parameter identifier and
// reports (amount, assigned) to a callback on the message thread.
//
// The editor changes mapping trees on the message thread and the report runs at once; a change
// made on another thread (a host restoring a patch) is carried over by an asynchronous update,
// which is why the two values are atomic.

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace vantik
{
class MacroListener : public juce::ValueTree::Listener,
                      public juce::AsyncUpdater
{
public:
    MacroListener() = default;
    ~MacroListener() override;

    /** Follows this mapping tree (which must outlive the listener or be left with detach) and
        reports the current state. */
    void attachToValueTree (juce::ValueTree& newTree);
    void detach();

    void valueTreePropertyChanged (juce::ValueTree& child, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}
    void valueTreeRedirected (juce::ValueTree& tree) override;
    void handleAsyncUpdate() override;

    std::function<void (float amount, bool assigned)> callback;
    std::atomic<float> amount { 0.0f };
    std::atomic<bool> assigned { false };
    juce::String paramID;

private:
    bool isForThisParameter (const juce::ValueTree& child) const { return child[idProperty].toString() == paramID; }
    void readFrom (const juce::ValueTree& tree);
    void report();

    static inline const juce::Identifier idProperty { "id" };
    static inline const juce::Identifier amountProperty { "amount" };

    juce::ValueTree* tree = nullptr;

    JUCE_DECLARE_NON_COPYABLE (MacroListener)
};
} // namespace vantik
