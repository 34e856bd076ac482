#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Loads patches into the parameter tree and tells its listeners about it.
    prePatchChange reaches every listener synchronously on the restoring thread before any
    parameter changes; patchChanged follows asynchronously on the message thread. */
class VKJuce_UniversalPatchManager : private juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void prePatchChange (VKJuce_UniversalPatchManager*) {}
        virtual void patchChanged (VKJuce_UniversalPatchManager*) {}
        virtual void patchOverwritten (VKJuce_UniversalPatchManager*) {}
    };

    explicit VKJuce_UniversalPatchManager (juce::AudioProcessorValueTreeState& parameterTree);
    ~VKJuce_UniversalPatchManager() override;

    /** Adding a listener that is already there does nothing; a listener may remove itself at any time. */
    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }
    bool isListening (Listener* l) const { return listeners.contains (l); }

    /** Applies a stored state: listeners hear prePatchChange first, then every parameter is set,
        then the state becomes the current patch and patchChanged follows on the message thread. */
    virtual void restoreState (juce::ValueTree& state);

    /** Sets every stored "PARAM" of a "parameter_data" tree on its host parameter. */
    virtual void restoreParameters (juce::ValueTree parameterData);

    juce::ValueTree getCurrentPatch() const { return currentPatch; }

protected:
    void setCurrentPatch (const juce::ValueTree& state);

    juce::AudioProcessorValueTreeState& parameterTree;
    juce::ValueTree currentPatch;
    juce::ListenerList<Listener> listeners;

private:
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VKJuce_UniversalPatchManager)
};
