/*
 * Drives one macro's offsets onto the engine parameters of one voice. The message thread resolves
 * the macro's mapping tree into a snapshot in its writer slot, then swaps it into sharedSlot with
 * a fresh flag. The reader later swaps that snapshot in, zeroes the targets it lists as cleared,
 * and writes the macro's summed value times each amount as the target's macroOffset. Tree
 * listeners request a publish, which runs later through publishRequest, and writerLock guards all
 * writer-side state.
 */
#include "VK_MacroParameter.h"
#include "VK_MacroManager.h"
#include "VK_MacroProcessorParameter.h"

#include <cmath>

namespace vantik
{
MacroParameter::MacroParameter (MacroManager& manager, int index, juce::AudioProcessorValueTreeState& tree)
    : macroManager (&manager), parameterTree (&tree), voiceIndex (index),
      publishRequest ([this] { publishMappings(); }, manager.getCallbackGate())
{
}

MacroParameter::~MacroParameter()
{
    // Cancelled before anything else, so a pending publish cannot run on a parameter being
    // destroyed.
    publishRequest.cancelPendingUpdate();

    if (macroHost != nullptr)
        macroHost->getMappingTree().removeListener (this);
}

void MacroParameter::parameterValueChanged (int, float newValue)
{
    if (hostParameter == nullptr)
        return;

    // The normalised value is converted to the host's range before it is stored as the target.
    storeTarget (hostParameter->convertFrom0to1 (notifiedValue (newValue)));
    deliverByThread();
}

void MacroParameter::attachToValueTreeParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    RampedParameter::attachToValueTreeParameter (tree, id);

    // This is nullptr when the host is not a macro host; the tree is then never listened to, and
    // resolve yields no mappings.
    macroHost = dynamic_cast<MacroProcessorParameter*> (hostParameter);

    if (macroHost != nullptr)
        macroHost->getMappingTree().addListener (this);

    {
        // The current mappings become the audio thread's own snapshot: no offset is written until the
        // first callback with a new knob value, a new snapshot, or a mapper's call.
        const juce::ScopedLock sl (writerLock);
        auto& snapshot = slots[(size_t) readerSlot];
        std::vector<juce::String> ids;
        resolve (snapshot.mappings, ids);
        assignCurves (snapshot.mappings, ids);
        snapshot.cleared.clear();

        lastPublished.clear();
        for (const auto& m : snapshot.mappings)
            lastPublished.insert (m.target);
        // Everything just resolved may be held by the reader, so a later publish that drops one of
        // them lists it as cleared.
        mayBeHeldByReader = lastPublished;
    }

    pushToFirstQueue();
}

//==============================================================================
void MacroParameter::resolve (std::vector<Mapping>& mappings, std::vector<juce::String>& ids) const
{
    mappings.clear();
    ids.clear();

    if (macroHost == nullptr)
        return;

    // Duplicates are found by target pointer, so two identifiers reaching the same parameter also
    // count once.
    std::set<RampedParameter*> seen;

    for (const auto& child : macroHost->getMappingTree())
    {
        const auto id = child.getProperty (MacroProcessorParameter::idProperty).toString();
        auto* target = macroManager->findMacroTarget (id, voiceIndex);

        if (target == nullptr || target == this)
            continue;

        const auto amount = (double) child.getProperty (MacroProcessorParameter::amountProperty);

        if (! std::isfinite (amount))
            continue;

        // The first mapping of a destination counts, as for the knob's own lookups.
        if (! seen.insert (target).second)
            continue;

        // Example: an amount of 2.5 is stored as 1.0, and -0.3 stays -0.3. The last field stays 0,
        // since this class's assignCurves does nothing.
        mappings.push_back ({ target, (float) juce::jlimit (-1.0, 1.0, amount), 0 });
        ids.push_back (id);
    }
}

void MacroParameter::assignCurves (std::vector<Mapping>&, const std::vector<juce::String>&)
{
}

void MacroParameter::publishMappings()
{
    const juce::ScopedLock sl (writerLock);

    // The writer fills only its own slot, so neither the reader's slot nor the shared one changes
    // while it fills.
    auto& snapshot = slots[(size_t) writerSlot];
    std::vector<juce::String> ids;
    resolve (snapshot.mappings, ids);
    assignCurves (snapshot.mappings, ids);

    std::set<RampedParameter*> mapped;
    for (const auto& m : snapshot.mappings)
        mapped.insert (m.target);

    snapshot.cleared.clear();
    for (auto* t : mayBeHeldByReader)
        if (mapped.count (t) == 0)
            snapshot.cleared.push_back (t);

    // Hands the filled slot over with the fresh flag set, and takes back whichever slot was shared
    // as the next writer slot.
    const auto previous = sharedSlot.exchange (writerSlot | freshFlag, std::memory_order_acq_rel);
    writerSlot = previous & slotMask;

    // If the previous snapshot was taken, the audio thread holds it now; otherwise it still holds
    // something older, already counted.
    if ((previous & freshFlag) == 0)
        mayBeHeldByReader = lastPublished;

    // Example: the previous snapshot {A, B} was taken and this one maps {B, C}, so the set becomes
    // {A, B, C}. A stays in it until a snapshot that no longer maps A has been taken.
    mayBeHeldByReader.insert (mapped.begin(), mapped.end());
    lastPublished = std::move (mapped);

    // Set after the swap, so a delivery with an unchanged knob still recomputes once against the
    // new snapshot.
    mappingsChanged.store (true);

    pushToFirstQueue();
}

int MacroParameter::getNumResolvedMappings() const
{
    const juce::ScopedLock sl (writerLock);
    return (int) lastPublished.size();
}

bool MacroParameter::adoptPublishedMappings() noexcept
{
    if ((sharedSlot.load (std::memory_order_acquire) & freshFlag) == 0)
        return false;

    // Gives back the old slot without the fresh flag, so a second call returns false until the
    // next publish.
    readerSlot = sharedSlot.exchange (readerSlot, std::memory_order_acq_rel) & slotMask;

    // Targets the new snapshot no longer maps go back to zero before the caller writes the new
    // offsets.
    for (auto* t : slots[(size_t) readerSlot].cleared)
        applyOffset (*t, 0.0f);

    return true;
}

//==============================================================================
void MacroParameter::applyOffset (RampedParameter& target, float offset) noexcept
{
    target.macroOffset.store (offset);

    // Re-runs the target's own value handling with the host's current value, so the offset takes
    // effect. A target without a host only stores the offset.
    if (auto* host = target.hostParameter)
        target.parameterValueChanged (0, host->getValue());
}

float MacroParameter::currentSum() const noexcept
{
    // Example: aftertouch 0.5 at amount 0.4, knob 0.3, and velocity 0.8 at amount 0.5 give 0.2 +
    // 0.3 + 0.4 = 0.9. The sum is not clamped here.
    return (aftertouchAmount * aftertouchValue + knobValue.load()) + velocityValue * velocityAmount;
}

void MacroParameter::updateOffsets()
{
    // Adopting first means the zeroed targets and the new amounts come from the same snapshot.
    adoptPublishedMappings();
    const auto sum = currentSum();

    for (const auto& m : currentMappings())
        applyOffset (*m.target, sum * m.amount);
}

void MacroParameter::knobValueDelivered (float knob)
{
    // Exact comparison: any change of the knob recomputes. An equal value recomputes only once
    // after a publish, because the flag is consumed.
    if (knob != knobValue.load())
    {
        knobValue.store (knob);
        updateOffsets();
    }
    else if (mappingsChanged.exchange (false))
    {
        updateOffsets();
    }
}

void MacroParameter::setMacroOffset (const juce::String& destinationID, float offset)
{
    // Unknown identifiers, and voices without an entry, do nothing.
    if (auto* target = macroManager->findMacroTarget (destinationID, voiceIndex))
        applyOffset (*target, offset);
}

//==============================================================================
bool MacroParameter::isMappingTree (const juce::ValueTree& tree) const
{
    // Compares node identity, so another tree with equal content never triggers a publish.
    return macroHost != nullptr && tree == macroHost->getMappingTree();
}

void MacroParameter::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only the identifier and amount of a direct child of the mapping tree matter. Properties on
    // the tree itself publish nothing.
    if ((property == MacroProcessorParameter::amountProperty || property == MacroProcessorParameter::idProperty)
        && isMappingTree (tree.getParent()))
        requestPublish();
}

void MacroParameter::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)
{
    if (isMappingTree (parent))
        requestPublish();
}

void MacroParameter::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (! isMappingTree (parent))
        return;

    // The removed destination is zeroed at once, without waiting for the republished snapshot.
    setMacroOffset (child.getProperty (MacroProcessorParameter::idProperty).toString(), 0.0f);
    requestPublish();
}

void MacroParameter::valueTreeRedirected (juce::ValueTree&)
{
    {
        // After a redirect, every target the reader may still hold is zeroed under the writer lock
        // before the new tree is published.
        const juce::ScopedLock sl (writerLock);

        for (auto* t : mayBeHeldByReader)
            applyOffset (*t, 0.0f);
    }

    requestPublish();
}
} // namespace vantik
