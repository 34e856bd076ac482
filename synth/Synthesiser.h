#pragma once

#include "synth/KRV_MidiCCManager.h"
#include "synth/KRV_XModParameter.h"
#include "synth/KorvalindeAudioProcessorBase.h"
#include "synth/VK_Synthesiser_Base.h"
#include "VK_Shared_Lib/parameters/VK_XModdedProcessor.h"

#include <array>
#include <atomic>
#include <utility>
#include <vector>

class Filter;
class SynthVoice;

/** The instrument's voice manager: turns MIDI into voice starts and releases, latches notes while
    "MidiHold" is on (the sustain pedal), hands controllers to the controller manager and the pitch
    wheel to the voices, spreads the voices' tuning, follows the five voicing parameters, passes every
    note to the global modules (delay, reverb, output stage) and renders the voices.

    MIDI handling, rendering and the parameter callbacks run on the audio thread; the settings
    listener runs on the message thread. */
class Synthesiser : public VK_Synthesiser_Base,
                    public vantik::XModdedProcessor<KorvalindeAudioProcessorBase>,
                    public juce::ValueTree::Listener
{
public:
    using GlobalModule = vantik::XModdedProcessor<KorvalindeAudioProcessorBase>;
    using ModuleBase = vantik::XModdedProcessor<KorvalindeAudioProcessorBase>;

    /** The clock is the modulation clock. */
    Synthesiser (juce::AudioProcessorValueTreeState& tree, float sampleRate,
                 vantik::ryn::mppi::TimeUnit& modulationClock, vantik::MacroManager& macros);
    ~Synthesiser() override;

    /** Registers a module that hears every note-on and note-off. A module already registered is not added again. */
    void addXModdedProcessor (GlobalModule* module);
    /** The manager that receives every controller other than 64. */
    void setMidiCCManager (KRV_MidiCCManager* manager) noexcept { controllerManager = manager; }
    /** Listens to the settings tree "user" (through a handle of its own, which it leaves when destroyed). */
    void listenToSettings (const juce::ValueTree& settings);

    void handleMidiEvent (const juce::MidiMessage&) override;
    /** Note-on and note-off while hold is on. */
    void handleHoldMode (const juce::MidiMessage&);
    /** Controller 64 is the hold pedal, 120 all sound off and 123 all notes off; the others go to the controller manager. */
    void handleController (int midiChannel, int controllerNumber, int controllerValue) override;
    void handlePitchWheel (int midiChannel, int wheelValue) override;

    using VK_Synthesiser_Base::renderVoices;
    void renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;
    void initVoices() override;

    /** Drains the synthesiser's change queues, running the voicing callbacks. */
    void updateParameters (int numSamples) override;
    /** Recomputes every voice's detune offsets and oscillator pitches. */
    void updateDetuneSpread();

    /** All notes off: every held key is released as its own note-off would release it, oldest
        first (so no earlier key sounds again in the monophonic modes); while hold is on the voices
        go on sounding. Voices whose key is still down without a held-note entry are released too. */
    void releaseAllKeys();
    /** All sound off: every voice fades out within a few milliseconds and is freed, no key counts
        as held, and the owner is asked to empty the effects (see takeSoundOffRequest). */
    void silenceAllVoices();
    /** True once after silenceAllVoices: the owner empties its effects. Audio thread. */
    bool takeSoundOffRequest() noexcept { return std::exchange (soundOffRequested, false); }
    /** True when no voice rendered since the last call, so the buffers they were given are as
        they were (every voice dormant); starts counting again. Audio thread. */
    bool takeNothingRendered() noexcept { return ! std::exchange (voicesRendered, false); }

    /** Runs the keyboard-mode, unison and polyphony changes still waiting for the next drain at
        once. The processor calls it before a block's MIDI, so that notes at the very start of the
        block after a patch change are allocated as the new patch says. Audio thread. */
    void applyPendingVoicing();

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    //==============================================================================
    float getDetuneAmount() const noexcept { return detuneAmount; }
    int getSubBlockSize() const noexcept { return subBlockSize.load(); }
    const std::vector<GlobalModule*>& getGlobalModules() const noexcept { return globalModules; }
    const juce::MidiMessage& getLastHoldMessage() const noexcept { return lastHoldMessage; }
    bool isHoldOn() const noexcept { return holdParameter.targetValue.load() != 0.0f; }

    /** Both bases have note events: the module base's (note, velocity) and noteOff(), and the
        framework's channel-based ones, which bypass allocation and are not used by the instrument. */
    using ModuleBase::noteOn;
    using ModuleBase::noteOff;
    using VK_Synthesiser_Base::noteOn;
    using VK_Synthesiser_Base::noteOff;

private:
    void keyboardModeCallback (float value);
    void unisonCallback (float value);
    void polyphonyCallback (float value);
    void detuneCallback (float value);
    void holdCallback (float value);

    /** The voices rendered side by side, sub-block by sub-block, their filters' ladders in the lanes of
        vectors (a voice alone runs its filter's chain in one pass);
        false (nothing rendered) when the voice list is not made of SynthVoices of one sub-block size. */
    bool renderVoicesTogether (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    static constexpr int maxVoicesTogether = 64;
    std::array<SynthVoice*, maxVoicesTogether> together {};
    std::array<juce::SynthesiserVoice*, maxVoicesTogether> castFrom {};
    std::array<SynthVoice*, maxVoicesTogether> castTo {};
    std::array<SynthVoice*, maxVoicesTogether> waiting {};
    std::array<Filter*, maxVoicesTogether> waitingFilters {};

    /** Plays the newest held key again with the current unison setting; it stays held. */
    void replayNewestHeldNote();
    /** Sets a host parameter from the audio side and announces it. */
    void setHostParameter (const juce::String& parameterID, float normalisedValue);

    vantik::StaticParameter keyboardModeParameter;
    vantik::StaticParameter unisonParameter;
    vantik::StaticParameter polyphonyParameter;
    KRV_XModParameter detuneParameter;
    float detuneAmount = 0.0f;
    vantik::StaticParameter holdParameter;
    juce::MidiMessage lastHoldMessage;
    KRV_MidiCCManager* controllerManager = nullptr;
    std::vector<GlobalModule*> globalModules;

    /** Set by all sound off, cleared by takeSoundOffRequest (audio thread only). */
    bool soundOffRequested = false;
    /** Set when a voice may have rendered, cleared by takeNothingRendered (audio thread only). */
    bool voicesRendered = true;

    /** The module's sub-block length (8, 16, 32 or 64), as last set from the settings. */
    std::atomic<int> subBlockSize { 32 };
    /** The settings tree handle this synthesiser listens through. */
    juce::ValueTree settingsTree;

    JUCE_DECLARE_NON_COPYABLE (Synthesiser)
};
