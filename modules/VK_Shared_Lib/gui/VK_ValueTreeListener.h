#pragma once

// A value-tree listener made of three optional functions, for editor components that follow a
// shared tree (the controller-learn tree, the settings tree) without deriving from the listener.
// Callbacks arrive on the thread that changes the tree; the editor's trees change on the message thread.

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace vantik
{
class ValueTreeListener : public juce::ValueTree::Listener
{
public:
    ValueTreeListener() = default;
    ~ValueTreeListener() override { stopListening(); }

    /** Listens to this tree object (which must outlive the listener or be left with stopListening). */
    void listenTo (juce::ValueTree& newTree)
    {
        stopListening();
        tree = &newTree;
        tree->addListener (this);
    }

    void stopListening()
    {
        if (tree != nullptr)
            tree->removeListener (this);
        tree = nullptr;
    }

    juce::ValueTree* getTree() const noexcept { return tree; }

    std::function<void (juce::ValueTree& tree, const juce::Identifier& property)> propertyChanged;
    std::function<void (juce::ValueTree& parent, juce::ValueTree& child)> childAdded;
    std::function<void (juce::ValueTree& parent, juce::ValueTree& child, int index)> childRemoved;

    void valueTreePropertyChanged (juce::ValueTree& t, const juce::Identifier& p) override
    {
        if (propertyChanged != nullptr)
            propertyChanged (t, p);
    }

    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override
    {
        if (childAdded != nullptr)
            childAdded (parent, child);
    }

    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override
    {
        if (childRemoved != nullptr)
            childRemoved (parent, child, index);
    }

    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}
    void valueTreeRedirected (juce::ValueTree&) override {}

private:
    juce::ValueTree* tree = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ValueTreeListener)
};
} // namespace vantik
