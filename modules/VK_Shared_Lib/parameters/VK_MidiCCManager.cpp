/*
 * Keeps controller-to-parameter mappings in a message-thread tree and mirrors them into one of two
 * fixed tables that the audio thread reads; the tables are switched through an index and a
 * per-table reader count. Learning has two halves: the audio thread pushes controller numbers into
 * a lock-free queue, and a timer that runs while the tree's learn flag is on turns them into
 * mappings for the focussed parameter. Edits begin a transaction on the manager's undo manager but
 * record their tree changes with the parameter tree's undo manager.
 */
#include "VK_MidiCCManager.h"
#include "VK_ProcessorParameterBool.h"

#include <thread>

namespace vantik
{
MidiCCManager::MidiCCManager (juce::AudioProcessorValueTreeState& state, juce::UndoManager* um)
    : parameterTree (&state), undoManager (um)
{
    controllerTree.addListener (this);
}

MidiCCManager::~MidiCCManager()
{
    learnTimer.stopTimer();
    controllerTree.removeListener (this);
}

void MidiCCManager::setControllerTree (const juce::ValueTree& tree)
{
    controllerTree.removeListener (this);
    // A deep copy: the caller's tree and this one no longer share data. The listener is detached
    // first, so the assignment sends no redirect, and the table is rebuilt explicitly instead.
    controllerTree = tree.createCopy();
    controllerTree.addListener (this);
    rebuildTable();
}

void MidiCCManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only the root's learn flag counts; a property with the same name on a mapping child is
    // ignored.
    if (property == StateNodes::MidiLearn && tree == controllerTree)
    {
        const bool on = tree[StateNodes::MidiLearn];
        learnActive = on;

        if (on)
        {
            // Polls every millisecond so captured controllers are mapped soon after they arrive.
            learnTimer.startTimer (1);
        }
        else
        {
            learnTimer.stopTimer();
            // Controllers still queued when learning stops are dropped rather than mapped, and the
            // capture count starts again from zero.
            drainLearnQueue (true);
            pendingControllerCount = 0;
        }
        return;
    }

    if (property == StateNodes::MidiCCNumber || property == StateNodes::ParameterID)
        rebuildTable();
}

void MidiCCManager::timerCallback()
{
    // Nothing has been captured since learning was switched on, so the queue need not be touched.
    if (pendingControllerCount.load() == 0)
        return;

    drainLearnQueue (false);
}

void MidiCCManager::drainLearnQueue (bool discard)
{
    std::array<juce::uint8, learnQueueSize> taken;
    int count = 0;

    {
        // The read scope ends with this block, which hands the slots back to the audio thread
        // before any mapping is made.
        const auto read = learnQueue.read (learnQueue.getNumReady());
        read.forEach ([&] (int index) { taken[(size_t) count++] = learnControllers[(size_t) index]; });
    }

    // The overflow slot is emptied even when discarding, so a stale controller cannot leak into
    // the next learn session.
    const auto overflow = learnOverflow.exchange (-1);

    if (discard)
        return;

    for (int i = 0; i < count; ++i)
        createMapping (taken[(size_t) i]);

    // The overflow controller was the newest, so it is mapped last and wins over queued ones for
    // the same parameter.
    if (overflow >= 0)
        createMapping (overflow);
}

void MidiCCManager::addLearnMessage (const juce::MidiMessage& message)
{
    if (! message.isController())
        return;

    const auto controller = message.getControllerNumber();
    const auto write = learnQueue.write (1);

    // A full queue returns an empty block; the controller then overwrites the single overflow slot
    // instead of being lost.
    if (write.blockSize1 == 1)
        learnControllers[(size_t) write.startIndex1] = (juce::uint8) controller;
    else
        learnOverflow = controller;

    ++pendingControllerCount;
}

void MidiCCManager::setLearnSampleRate (double rate)
{
    learnSampleRate = rate;
}

void MidiCCManager::setFocussedParam (juce::String parameterID)
{
    controllerTree.setProperty (focussedParam, parameterID, nullptr);
}

void MidiCCManager::createMapping (int controllerNumber)
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    // Properties are set without undo before the child is appended, so a new mapping is one
    // undoable step.
    auto* um = parameterTree->undoManager;
    const auto id = controllerTree[focussedParam].toString();
    auto existing = controllerTree.getChildWithProperty (StateNodes::ParameterID, id);

    // A parameter that already has a mapping keeps that child and only takes the new controller
    // number.
    if (existing.isValid() && existing.hasType (mappingType))
    {
        existing.setProperty (StateNodes::MidiCCNumber, controllerNumber, um);
        return;
    }

    juce::ValueTree mapping (mappingType);
    mapping.setProperty (StateNodes::ParameterID, id, nullptr);
    mapping.setProperty (StateNodes::MidiCCNumber, controllerNumber, nullptr);
    controllerTree.appendChild (mapping, um);
}

void MidiCCManager::removeMapping (juce::String parameterID)
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    auto mapping = controllerTree.getChildWithProperty (StateNodes::ParameterID, parameterID);

    if (mapping.isValid())
        controllerTree.removeChild (mapping, parameterTree->undoManager);
}

void MidiCCManager::removeAllMappings()
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    // Removing from the end keeps the remaining indices valid.
    for (int i = controllerTree.getNumChildren(); --i >= 0;)
        controllerTree.removeChild (i, parameterTree->undoManager);
}

void MidiCCManager::setDefaultState (juce::String parameterID)
{
    controllerTree.setProperty (StateNodes::MidiLearn, false, nullptr);
    controllerTree.setProperty (focussedParam, parameterID, nullptr);
}

int MidiCCManager::getCCNumberForParam (juce::String parameterID) const
{
    for (const auto& child : controllerTree)
        if (child.hasType (mappingType) && child[StateNodes::ParameterID].toString() == parameterID)
            return (int) child[StateNodes::MidiCCNumber];

    return -1;
}

//==============================================================================
MidiCCManager::Kind MidiCCManager::kindFor (const juce::String&, juce::RangedAudioParameter& p) const
{
    return dynamic_cast<ProcessorParameterBool*> (&p) != nullptr ? Kind::onOff : Kind::fraction;
}

float MidiCCManager::valueFor (Kind kind, juce::RangedAudioParameter&, int controllerValue) const
{
    if (kind == Kind::onOff)
        return controllerValue >= 64 ? 1.0f : 0.0f;

    // Example: 127 gives 1.0 and 64 gives about 0.504.
    return (float) controllerValue / 127.0f;
}

void MidiCCManager::rebuildTable()
{
    // The inactive table is rewritten; the audio thread can only still hold it if it took the
    // index before the last switch.
    const int target = 1 - activeTable.load();

    // Wait until the audio thread has left the snapshot about to be rewritten (at most one render's read).
    while (readers[(size_t) target].load() > 0)
        std::this_thread::yield();

    auto& table = tables[(size_t) target];
    table.size = 0;

    for (const auto& child : controllerTree)
    {
        // Entries past 2048 are dropped, so the table never grows.
        if (! child.hasType (mappingType) || table.size >= maxEntries)
            continue;

        const auto id = child[StateNodes::ParameterID].toString();
        const auto cc = (int) child[StateNodes::MidiCCNumber];
        auto* p = parameterTree->getParameter (id);

        // Mappings from files are outside input: unknown parameters and controller numbers are skipped.
        if (p == nullptr || cc < 0 || cc > 127)
            continue;

        // The kind is found here, once per mapping, so the audio thread does no type lookups.
        table.entries[(size_t) table.size++] = { p, (juce::uint8) cc, kindFor (id, *p) };
    }

    // Readers see the new table only after all its entries are written.
    activeTable.store (target);
}

void MidiCCManager::handleControllerMessage (int, int controllerNumber, int controllerValue)
{
    int index = 0;

    // The reader counts itself on a table, then checks that the table is still active; if a switch
    // came in between, it undoes the count and retries. The writer therefore never rewrites a
    // table a counted reader is using.
    for (;;)
    {
        index = activeTable.load();
        ++readers[(size_t) index];
        if (activeTable.load() == index)
            break;
        --readers[(size_t) index];
    }

    const auto& table = tables[(size_t) index];

    for (int i = 0; i < table.size; ++i)
    {
        const auto& e = table.entries[(size_t) i];

        if (e.controller != controllerNumber)
            continue;

        const auto v = valueFor (e.kind, *e.parameter, controllerValue);
        e.parameter->setValue (v);
        e.parameter->sendValueChangedMessageToListeners (v);
    }

    --readers[(size_t) index];
}
} // namespace vantik
