#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <utility>

namespace vantik
{
/** Something that can be copied and later pasted. */
template <typename Contents>
class Clipboard
{
public:
    virtual ~Clipboard() = default;
    virtual void paste() = 0;
};

/** Copy and paste of the fourteen modulation settings (seven LFO, seven envelope) of one
    modulatable parameter. The XMod editor fills it on copy, points it at the parameter it shows
    and pastes; a paste writes the target's fourteen sub-parameters in one undoable step.
    Message thread only. */
class XModClipboard : public Clipboard<std::array<std::pair<juce::String, float>, 14>>
{
public:
    using Entries = std::array<std::pair<juce::String, float>, 14>;

    explicit XModClipboard (juce::AudioProcessorValueTreeState& tree);
    ~XModClipboard() override;

    /** Writes the target's sub-parameters from the entries, in one new undo transaction.
        Does nothing before a copy or without a target. */
    void paste() override;

    /** Fills the entries with the current normalised values of the fourteen sub-parameters of the
        given modulatable parameter, LFO first, then envelope. A sub-parameter the tree does not hold
        leaves the clipboard as it was; returns whether the copy was taken. */
    bool copyFrom (const juce::String& baseParameterID);

    /** Points the clipboard at the parameter to paste onto (none when the tree has no such parameter). */
    void setTarget (const juce::String& parameterID);

    Entries entries {};
    bool filled = false;
    juce::AudioProcessorValueTreeState& tree;
    juce::AudioProcessorParameterWithID* target = nullptr;

    JUCE_DECLARE_NON_COPYABLE (XModClipboard)
};
} // namespace vantik
