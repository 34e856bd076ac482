#pragma once

#include "KRV_PatchManager.h"
#include "VK_OutputAmpStage.h"
#include "synth/DelayFx.h"
#include "synth/KRV_MidiCCManager.h"
#include "synth/Reverb.h"
#include "synth/SynthVoice.h"
#include "synth/Synthesiser.h"
#include "synth/KRV_MidiModCurves.h"
#include "synth/KorvalindeAudioProcessorBase.h"
#include "VK_Shared_Lib/dsp/RynBasicArray.h"
#include "VK_Shared_Lib/dsp/TimeUnit.h"
#include "VK_Shared_Lib/parameters/VK_AudioThread.h"
#include "VK_Shared_Lib/parameters/VK_MacroManager.h"
#include "VK_Shared_Lib/parameters/VK_MacroProcessorParameter.h"
#include "VK_Shared_Lib/parameters/VK_XModClipboard.h"
#include "VK_Shared_Lib/parameters/VK_XModProcessorParameterGenerator.h"
#include "VK_Shared_Lib/threads/VK_CallbackGate.h"
#include "VK_Shared_Lib/threads/VK_GatedParameterState.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>
#include <mutex>

/** The instrument's audio processor: the host creates one per plug-in instance. */
class KRVAudioProcessor : public juce::AudioProcessor,
                          public KorvalindeAudioProcessorBase,
                          public juce::MidiKeyboardState::Listener,
                          public juce::ValueTree::Listener,
                          public vantik::AudioThreadOwner
{
public:
    KRVAudioProcessor();
    ~KRVAudioProcessor() override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    /** The instrument's editor (KRVAudioProcessorEditor); the host owns and destroys it. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return JucePlugin_Name; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    using KorvalindeAudioProcessorBase::setSampleRate;
    VKJuce_UniversalPatchManager* getPatchManager() override { return &patchManager; }
    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return parameterState; }

    // Patch-manager notifications: a finished patch change asks the effects for a reset at the next block.
    void patchChanged (VKJuce_UniversalPatchManager*) override;

    // The processor listens to the keyboard state without reacting to it.
    void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override {}
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}

    // Reactions to the settings tree "user" and the processor tree "processor_data".
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    /** Sets or clears the lock of the named host parameters and of their modulation sub-parameters. */
    void lockParameters (const juce::StringArray& parameterIDs, bool locked);

    /** The plug-in state "STATE": the current patch's metadata, the parameters, macros, processor tree
        and curves. Any thread: the trees come from the state snapshot (see refreshStateSnapshot),
        the parameters are read as they are now. */
    juce::ValueTree createStateTree();

    /** Message thread: copies the live metadata, macro, processor and curve trees into the state
        snapshot that saves on any thread read, unless a restore's trees still wait to be applied
        (then the restored trees stay the snapshot). Runs by itself one message-loop turn after any
        of those trees changed, and before every save made on the message thread. */
    void refreshStateSnapshot();

    /** Writes the settings, the browser's folders and trees and the controller mappings to the properties file. */
    void writePropertiesToFile();

    /** The factory patch every new instance starts with. */
    static inline const juce::String firstPatchName { "Init" };

    /** The parameter locks of the processor tree's four lock switches. */
    static const juce::StringArray reverbLockIDs, delayLockIDs, bendRangeLockIDs;

    juce::ValueTree& getSettingsTree() noexcept { return *settingsTree; }
    std::shared_ptr<juce::ValueTree> getSharedSettingsTree() const noexcept { return settingsTree; }
    juce::ValueTree& getProcessorTree() noexcept { return processorTree; }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }
    vantik::XModClipboard& getXModClipboard() noexcept { return xModClipboard; }
    vantik::MacroManager& getMacroManager() noexcept { return macroManager; }
    KRV_MidiCCManager& getMidiCCManager() noexcept { return midiCCManager; }
    KRV_MidiModCurves& getMidiModCurves() noexcept { return midiModCurves; }
    VK_OutputAmpStage& getOutputStage() noexcept { return outputStage; }
    DelayFx& getDelay() noexcept { return delay; }
    Synthesiser& getSynthesiser() noexcept { return synthesiser; }
    VoviVoice& getVoiceEngine (int index) noexcept { return *voiceEngines[(size_t) index]; }
    Reverb& getReverb() noexcept { return reverb; }
    int getInternalBufferSize() const noexcept { return internalBufferSize.load(); }
    float getPublishedVoiceLevel() const noexcept { return publishedVoiceLevel.load(); }
    bool isPatchCallbackPending() const noexcept { return patchCallbackPending.load(); }

    /** How often a module's state went non-finite and the module was reset: the voices (together),
        the delay, the reverb, and the final output (silenced when anything got past the modules). */
    struct NonFiniteResets
    {
        int voices = 0, delay = 0, reverb = 0, output = 0;
    };
    NonFiniteResets getNonFiniteResets() const noexcept;

    /** Hands the clocks a new tempo in beats per minute; 0, negative and non-finite tempos are
        ignored, others held within the clocks' range (TimeUnit::usableBpm). The tempo is stored at
        once; on the audio thread the clocks follow at once, on any other thread at the start of the
        next block. */
    void storeTempo (double bpm);
    float getStoredTempo() const noexcept { return storedTempo.load(); }
    bool isTempoUpdatePending() const noexcept { return tempoCallbackPending.load(); }

    /** The tempo clocks of the per-parameter modulation, the delay and the global LFO. */
    vantik::ryn::mppi::TimeUnit xModTimeUnit, delayTimeUnit, globalLfoTimeUnit;

    /** Whether a block that is known to hold nothing but +0.0 (no voice rendered, every effect left
        it as it was) is passed on without reading it: the effects take it as quiet, the output
        stage does not scale it, and it is not checked for non-finite values or measured. The same
        output, bit for bit, as reading it; tests turn it off to compare the two. */
    bool skipsKnownSilence = true;

    /** Sum over the channels of each channel's RMS over the block. */
    static float summedRms (const juce::AudioBuffer<float>& buffer, int start, int numSamples);
    /** summedRms (...) < level, decided from the channels' peaks or from quick bounds on it where
        they settle it (the same answer); what the block's end asks to know whether the output has
        fallen silent. */
    static bool summedRmsBelow (const juce::AudioBuffer<float>& buffer, int start, int numSamples, float level);

private:
    using ParameterList = vantik::XModProcessorParameterGenerator::ParameterList;

    /** The gate of every message-thread callback of this instance and of its members (timers,
        updates, posted calls). It opens when the constructor is done, and the destructor closes it
        before anything else, so none runs during the construction or the destruction, whichever
        thread the host uses. Built first, so that every member can be handed it. */
    const std::shared_ptr<vantik::CallbackGate> callbackGate = std::make_shared<vantik::CallbackGate> (false);

    /** The host parameter layout: twelve groups, 609 parameters (built once, by the constructor). */
    juce::AudioProcessorValueTreeState::ParameterLayout getParameters();
    /** The global LFO rate with its sub-parameters; its texts follow the global LFO's clock and sync switch. */
    ParameterList getLfoRateParameter (const juce::String& parameterID, const juce::String& name);
    /** One delay time with its sub-parameters; its texts follow the delay's clock and sync switch. */
    ParameterList getDelayTimeParameter (const juce::String& parameterID, const juce::String& name);

    bool isDelaySynced() const noexcept { return delaySyncParameter.targetValue.load() != 0.0f; }
    bool isGlobalLfoSynced() const noexcept { return globalLfoSyncParameter.targetValue.load() != 0.0f; }

    /** Makes every modulatable parameter; its bundles follow the modulation clock. */
    vantik::XModProcessorParameterGenerator xModParameterGenerator { xModTimeUnit };
    /** The undo history posts its change messages to the message thread, so it goes there too. */
    vantik::ReleasedOnMessageThread<juce::UndoManager> undoHistory { 30000, 30 };
    juce::UndoManager& undoManager { *undoHistory };
    vantik::GatedParameterState parameterState;
    /** The properties file as it was when this instance was built (invalid when missing or unreadable). */
    const juce::ValueTree storedProperties;
    std::shared_ptr<juce::ValueTree> settingsTree;
    juce::MidiKeyboardState keyboardState;
    vantik::XModClipboard xModClipboard { parameterState };
    vantik::MacroManager macroManager { parameterState, callbackGate };
    KRV_PatchManager patchManager;
    Synthesiser synthesiser { parameterState, 44100.0f, xModTimeUnit, macroManager };
    VK_OutputAmpStage outputStage { parameterState, 44100.0f, xModTimeUnit, macroManager };
    KRV_MidiModCurves midiModCurves;

    /** Deferred work for the next block: the effects' reset after a patch change. */
    std::atomic<bool> patchCallbackPending { false };
    std::function<void()> patchCallback;

    /** The engine of each of the synthesiser's sixteen voices, in voice order. */
    std::array<VoviVoice*, 16> voiceEngines {};

    /** The voices' shared work memory: 13 buffers of vantik::scratchBufferLength (512) floats. */
    std::unique_ptr<vantik::ScratchBank> scratchBank { std::make_unique<vantik::ScratchBank>() };
    /** The effects' chunk length in samples: 8, 16, 32 or 64. */
    std::atomic<int> internalBufferSize { 32 };
    DelayFx delay { parameterState, 96000.0f, xModTimeUnit, delayTimeUnit, macroManager };
    Reverb reverb { parameterState, 44100.0f, xModTimeUnit, macroManager };
    /** The voices' level for the overload light, written once per block. */
    std::atomic<float> publishedVoiceLevel { 0.0f };
    /** Blocks whose final output was non-finite and was silenced. */
    std::atomic<int> outputResets { 0 };
    /** The voices' non-finite resets so far. */
    int countVoiceResets() const noexcept;

    /** Deferred work for the next block: pushing storedTempo into the three clocks. */
    std::atomic<bool> tempoCallbackPending { false };
    std::function<void()> tempoCallback;
    std::atomic<float> storedTempo { 120.0f };
    /** The tempo last pushed into the clocks (audio thread); none before the first push. */
    std::atomic<float> clocksTempo { -1.0f };

    /** The processor's own followers of the three sync switches, ticked at the start of every block. */
    vantik::StaticParameter delaySyncParameter, xModSyncParameter, globalLfoSyncParameter;

    juce::ValueTree processorTree { Constants::StateNodes::ProcessorStateNode };

    /** The trees a saved state carries besides the parameters, as the message thread last saw them
        (children "metadata" when there is one, "macro_data", "processor_data", "curve_data").
        Replaced whole, never changed in place, and only under stateLock. A restore made on a host
        thread sets it to the restored trees at once, so that a save right after it returns what was
        restored even before the message thread applies them. */
    juce::ValueTree stateSnapshot;
    /** Taken by state saves, restores and snapshot refreshes; never on the audio thread. */
    juce::CriticalSection stateLock;
    /** Restores begun and restores whose trees are applied (under stateLock); a restore's trees are
        applied only while it is the latest, and the snapshot follows the live trees only when the
        two counts agree. */
    int restoresBegun = 0, restoresApplied = 0;

    /** Watches the trees of the snapshot and refreshes it on the message thread after they change. */
    struct SnapshotWatcher : juce::ValueTree::Listener
    {
        explicit SnapshotWatcher (KRVAudioProcessor& p) : owner (p), update ([&p] { p.refreshStateSnapshot(); }, p.callbackGate) {}
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { changed(); }
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { changed(); }
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { changed(); }
        void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { changed(); }
        void valueTreeRedirected (juce::ValueTree&) override { changed(); }
        /** The trees change on the message thread; a change anywhere else waits for the tempo timer. */
        void changed();
        KRVAudioProcessor& owner;
        vantik::GatedUpdater update;
        std::atomic<bool> stale { true };
    };
    SnapshotWatcher snapshotWatcher { *this };

    /** Writes the properties file on the message thread for a state saved on another thread. */
    vantik::GatedUpdater propertiesWriter { [this] { writePropertiesToFile(); }, callbackGate };
    /** The trees the watcher listens to (the macros' mapping trees, the current patch, the curves, the processor tree). */
    juce::Array<juce::ValueTree*> watchedTrees;

    /** Copies of the live trees for the snapshot (message thread, or while nothing else runs). */
    juce::ValueTree captureStateTrees();
    /** The snapshot a restore leads to: the restored trees where the state has them, else the current ones. */
    juce::ValueTree predictRestoredTrees (const juce::ValueTree& state, const juce::ValueTree& restoredProcessorTree);
    bool lastTransportPlaying = false;
    /** The delay and reverb are to be emptied once no voice is fading any more (audio thread only). */
    bool effectsToEmpty = false;
    /** The setting "allowTailOffOnTransportStop", for the audio thread (the tree is the message thread's). */
    std::atomic<bool> tailOffOnTransportStop { true };
    KRV_MidiCCManager midiCCManager { parameterState, &undoManager };

    /** The host tempo the audio thread saw last; the message thread writes it into "GlobalTempo". */
    struct TempoPublisher
    {
        explicit TempoPublisher (KRVAudioProcessor& p) : owner (p), timer ([this] { timerCallback(); }, p.callbackGate) {}
        void timerCallback();
        KRVAudioProcessor& owner;
        vantik::GatedTimer timer;
        std::atomic<double> hostTempo { 120.0 };
        std::atomic<bool> changed { false };
    };
    TempoPublisher tempoPublisher { *this };

    /** The factory folder, then the user folder. */
    static juce::Array<juce::File> defaultFolders();

    /** Host position and transport: the tempo the clocks follow, and the cut when the transport stops. */
    void followHostPosition();
    /** Sets the reverb's tone parameters to one of its built-in presets (0 to 4; others are ignored). */
    void applyReverbPreset (int index);
    /** Empties the delay and the reverb at once. */
    void resetEffects();
    /** True while any voice has its key down. */
    bool anyKeyDown();
    /** True while any voice fades out after all sound off or a transport stop. */
    bool anyVoiceFading();
    /** The voices' level for the overload light: sqrt of their feedback energy over their sub-block lengths. */
    void publishVoiceLevel();

    /** MIDI the block routes before the voices: the keyboard, controller learn. */
    void routeMidi (juce::MidiBuffer& midi, int numSamples);

    void delaySyncCallback (float value);
    void xModSyncCallback (float value);
    void globalLfoSyncCallback (float value);
    /** Runs the deferred callbacks that other threads left for this block (audio thread). */
    void runPendingCallbacks();

    /** Runs fn on the message thread later, through the callback gate (only while this processor lives). */
    void callAsyncWhileAlive (std::function<void()> fn);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRVAudioProcessor)
};
