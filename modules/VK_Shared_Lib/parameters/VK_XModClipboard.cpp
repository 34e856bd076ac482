#include "VK_XModClipboard.h"
#include "VK_XModParameterIDs.h"

namespace vantik
{
XModClipboard::XModClipboard (juce::AudioProcessorValueTreeState& t)
    : tree (t)
{
    // No parameter has this identifier: there is nothing to paste onto until the editor sets a target.
    setTarget ("VCFFreq");
}

XModClipboard::~XModClipboard() = default;

void XModClipboard::setTarget (const juce::String& parameterID)
{
    target = tree.getParameter (parameterID);
}

bool XModClipboard::copyFrom (const juce::String& baseParameterID)
{
    Entries copied {};

    for (size_t i = 0; i < copied.size(); ++i)
    {
        const auto& suffix = XModParameterIDs::allSuffixes[(int) i];
        auto* source = tree.getParameter (baseParameterID + suffix);

        if (source == nullptr)
            return false;

        copied[i] = { suffix, source->getValue() };
    }

    entries = copied;
    filled = true;
    return true;
}

void XModClipboard::paste()
{
    if (target == nullptr || ! filled)
        return;

    if (tree.undoManager != nullptr)
        tree.undoManager->beginNewTransaction();

    for (const auto& [suffix, value] : entries)
    {
        if (suffix.isEmpty())
            continue;

        // A sub-parameter the target lacks is skipped; the others are still pasted.
        if (auto* p = tree.getParameter (target->getParameterID() + suffix))
        {
            p->setValue (value);
            p->sendValueChangedMessageToListeners (value);
        }
    }
}
} // namespace vantik
