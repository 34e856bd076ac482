/*
 * Keeps amount and assigned in step with the followed tree. Attaching reads a snapshot, and the
 * listener callbacks update the two atomics. report then hands them to the callback at once on the
 * message thread, or later through the asynchronous update.
 */
#include "VK_MacroListener.h"

namespace vantik
{
MacroListener::~MacroListener() { detach(); }

void MacroListener::detach()
{
    if (tree != nullptr)
        tree->removeListener (this);
    tree = nullptr;
    // Drops a report already queued, so the callback is not called after detaching.
    cancelPendingUpdate();
}

void MacroListener::attachToValueTree (juce::ValueTree& newTree)
{
    detach();
    tree = &newTree;
    tree->addListener (this);
    readFrom (newTree);
    report();
}

void MacroListener::readFrom (const juce::ValueTree& t)
{
    // The first child whose id matches wins; with none, the amount is 0 and the parameter is
    // unassigned.
    for (const auto& child : t)
    {
        if (isForThisParameter (child))
        {
            amount = (float) child[amountProperty];
            assigned = true;
            return;
        }
    }

    amount = 0.0f;
    assigned = false;
}

void MacroListener::valueTreePropertyChanged (juce::ValueTree& child, const juce::Identifier& property)
{
    // Property changes anywhere below the tree reach this listener; only direct children of the
    // followed tree count.
    if (property != amountProperty || tree == nullptr || child.getParent() != *tree || ! isForThisParameter (child))
        return;

    amount = (float) child[amountProperty];
    report();
}

void MacroListener::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (! isForThisParameter (child))
        return;

    amount = (float) child[amountProperty];
    assigned = true;
    report();
}

void MacroListener::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (! isForThisParameter (child))
        return;

    amount = 0.0f;
    assigned = false;
    report();
}

void MacroListener::valueTreeRedirected (juce::ValueTree& redirected)
{
    readFrom (redirected);
    report();
}

void MacroListener::report()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // A queued report is dropped, since this one already carries the newest values.
        cancelPendingUpdate();
        handleAsyncUpdate();
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void MacroListener::handleAsyncUpdate()
{
    // Reads the atomics at delivery, so several changes before one update arrive as the latest
    // pair.
    if (callback != nullptr)
        callback (amount.load(), assigned.load());
}
} // namespace vantik
