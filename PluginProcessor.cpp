#include "PluginProcessor.h"
#include "PluginEditor.h"
#include "Paths.h"
#include "gui/BuiltInResources.h"
#include "VK_Shared_Lib/gui/seams/VK_BuiltInFiles.h"
#include "PluginProperties.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_PatchFileIO.h"
#include "VK_Shared_Lib/dsp/DspMath.h"
#include "VK_Shared_Lib/dsp/ResidentMemory.h"
#include "VK_Shared_Lib/parameters/VK_AudioThread.h"
#include "synth/CpuOpt.h"
#include "synth/ParameterIDs.h"
#include "synth/SynthSound.h"

#include <cmath>
#include <limits>

namespace SN = Constants::StateNodes;

const juce::StringArray KRVAudioProcessor::reverbLockIDs {
    ParameterIDs::ReverbState, ParameterIDs::ReverbSize, ParameterIDs::ReverbDamping, ParameterIDs::ReverbModFreq,
    ParameterIDs::ReverbModDepth, ParameterIDs::ReverbPreDelay, ParameterIDs::ReverbDecay, ParameterIDs::ReverbMix
};
const juce::StringArray KRVAudioProcessor::delayLockIDs {
    ParameterIDs::DelayMode, ParameterIDs::DelayAmount, ParameterIDs::DelayFeedback, ParameterIDs::DelayTimeL,
    ParameterIDs::DelayTimeR, ParameterIDs::DelayLink, ParameterIDs::DelayState, ParameterIDs::DelaySync
};
const juce::StringArray KRVAudioProcessor::bendRangeLockIDs { ParameterIDs::PitchBendRange };

KRVAudioProcessor::KRVAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      KorvalindeAudioProcessorBase (parameterState, 44100.0f, &macroManager),
      parameterState (*this, &undoManager, SN::ParameterStateNode, getParameters(), callbackGate),
      storedProperties (PluginProperties::readPropertiesFile (Paths::getPluginPropertiesFile())),
      settingsTree (std::make_shared<juce::ValueTree> (PluginProperties::createDefaultSettings())),
      patchManager (parameterState,
                    PluginProperties::readFolderList (storedProperties, defaultFolders()),
                    defaultFolders(),
                    Paths::getPluginPropertiesFile(),
                    Paths::getMetadataLibraryFile(),
                    midiModCurves)
{
    // Every timer and update of the members runs through this instance's gate.
    patchManager.useCallbackGate (callbackGate);
    midiCCManager.useCallbackGate (callbackGate);

    // The settings: defaults, then what the properties file holds for them.
    PluginProperties::applyStoredSettings (*settingsTree, storedProperties);
    patchManager.setMacroManager (&macroManager);

    for (auto& id : macroManager.getMacroIDs())
        if (auto* macro = macroManager.getMacroParameter (id))
            macro->setParameterTree (&parameterState);

    patchCallback = [this]
    {
        // A new patch starts the effects from silence, unless a key is still down.
        if (! anyKeyDown())
        {
            delay.resetRequest.store (true);
            reverb.resetRequest.store (true);
        }
    };

    CpuOpt::init();
    scratchBank->fill ({});

    for (int i = 0; i < 16; ++i)
        synthesiser.addVoice (new SynthVoice (*scratchBank, parameterState, 44100.0f, xModTimeUnit, globalLfoTimeUnit,
                                              i, macroManager, midiModCurves));
    synthesiser.addSound (new SynthSound());

    {
        const juce::ScopedLock sl (synthesiser.getLock());
        for (int i = 0; i < 16; ++i)
            voiceEngines[(size_t) i] = &static_cast<SynthVoice*> (synthesiser.getVoice (i))->getVoice();
    }

    keyboardState.addListener (this);

    // The shared widgets (alerts, browser icons) read the logo and icons the plug-in carries.
    vantik::gui::BuiltInFiles::setSource (&BuiltInResources::getData);

    // The sync switches are ticked by the processor itself; binding marks them, so the first block applies all three.
    initialiseParameter (delaySyncParameter, [this] (float v) { delaySyncCallback (v); }, ParameterIDs::DelaySync);
    initialiseParameter (globalLfoSyncParameter, [this] (float v) { globalLfoSyncCallback (v); }, ParameterIDs::GlobalLfoSync);
    initialiseParameter (xModSyncParameter, [this] (float v) { xModSyncCallback (v); }, ParameterIDs::XModSync);

    outputStage.initialiseParameters();

    processorTree.setProperty (SN::GlobalTempo, 120, nullptr);
    processorTree.setProperty (SN::ReverbLock, false, nullptr);
    processorTree.setProperty (SN::DelayLock, false, nullptr);
    processorTree.setProperty (SN::ReleaseLock, (double) parameterState.getParameter (ParameterIDs::EnvType)->getValue(), nullptr);
    processorTree.setProperty (SN::BendRangeLock, false, nullptr);
    processorTree.setProperty (SN::CurrentReverbPreset, false, nullptr);

    processorTree.addListener (this);
    settingsTree->addListener (this);
    synthesiser.listenToSettings (*settingsTree);
    settingsTree->addListener (&midiCCManager);

    // Announce every stored setting once, so that each listener applies it.
    for (int i = 0; i < settingsTree->getNumProperties(); ++i)
        settingsTree->sendPropertyChangeMessage (settingsTree->getPropertyName (i));

    tempoCallback = [this]
    {
        const auto tempo = storedTempo.load();
        for (auto* clock : { &xModTimeUnit, &delayTimeUnit, &globalLfoTimeUnit })
            clock->set_host_bpm (tempo);
        clocksTempo.store (tempo);
        // A tempo stored meanwhile may have been passed over as the one the clocks had: push it next.
        if (storedTempo.load() != tempo)
            tempoCallbackPending.store (true);
    };
    tempoCallbackPending.store (true);

    tempoPublisher.timer.startTimerHz (20);

    // The first sound: the factory's init patch, chosen through the library as a click in the browser
    // would. Under AAX the editor makes this choice when it first opens.
    if (wrapperType != wrapperType_AAX)
        patchManager.mdlManager.selectPatch (firstPatchName, true);

    undoManager.clearUndoHistory();

    // The state snapshot follows these trees; its first copy is taken now.
    for (auto& id : macroManager.getMacroIDs())
        if (auto* macro = macroManager.getMacroParameter (id))
            watchedTrees.add (&macro->getMappingTree());
    watchedTrees.add (&patchManager.currentPatch);
    watchedTrees.add (&midiModCurves.tree);
    watchedTrees.add (&processorTree);
    for (auto* tree : watchedTrees)
        tree->addListener (&snapshotWatcher);

    stateSnapshot = captureStateTrees();
    snapshotWatcher.stale.store (false);

    // Complete: the message thread may run what the instance and its members posted and timed.
    callbackGate->open();
}

KRVAudioProcessor::~KRVAudioProcessor()
{
    // First of all: waits for a callback of ours (or of a member's) that the message thread is
    // running now; none runs after this. The members' timers and updates go with them.
    callbackGate->close();

    tempoPublisher.timer.stopTimer();
    propertiesWriter.cancelPendingUpdate();
    for (auto* tree : watchedTrees)
        tree->removeListener (&snapshotWatcher);
    snapshotWatcher.update.cancelPendingUpdate();
    writePropertiesToFile();

    {
        const juce::ScopedLock sl (synthesiser.getLock());
        voiceEngines.fill (nullptr);
        synthesiser.clearVoices();
    }

    processorTree.removeListener (this);
    keyboardState.removeListener (this);
    settingsTree->removeListener (this);
    settingsTree->removeListener (&midiCCManager);
    patchManager.removeListener (this);
}

bool KRVAudioProcessor::anyVoiceFading()
{
    for (int i = 0; i < synthesiser.getNumVoices(); ++i)
        if (static_cast<SynthVoice*> (synthesiser.getVoice (i))->isFadingOut())
            return true;
    return false;
}

bool KRVAudioProcessor::anyKeyDown()
{
    for (int i = 0; i < synthesiser.getNumVoices(); ++i)
        if (synthesiser.getVoice (i)->isKeyDown())
            return true;
    return false;
}

void KRVAudioProcessor::publishVoiceLevel()
{
    double energy = 0.0, length = 0.0;

    for (auto* v : voiceEngines)
    {
        energy += (double) v->getFeedbackEnergy();
        length += (double) v->getSubBlockLength();
    }

    const auto level = length > 0.0 ? (float) std::sqrt (energy / length) : 0.0f;
    publishedVoiceLevel.store (std::isfinite (level) ? level : 0.0f);
}

int KRVAudioProcessor::countVoiceResets() const noexcept
{
    int count = 0;
    for (auto* v : voiceEngines)
        if (v != nullptr)
            count += v->nonFiniteResets.load();
    return count;
}

KRVAudioProcessor::NonFiniteResets KRVAudioProcessor::getNonFiniteResets() const noexcept
{
    return { countVoiceResets(), delay.nonFiniteResets.load(), reverb.nonFiniteResets.load(), outputResets.load() };
}

juce::Array<juce::File> KRVAudioProcessor::defaultFolders()
{
    return { juce::File (Paths::getPathToPresetsFolder()), juce::File (Paths::getPathToUserPresetsFolder()) };
}

//==============================================================================
void KRVAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto r = (float) newSampleRate;

    // Registration happens once, however often the host prepares.
    synthesiser.addXModdedProcessor (&delay);
    synthesiser.addXModdedProcessor (&reverb);
    synthesiser.addXModdedProcessor (&outputStage);
    synthesiser.initVoices();
    synthesiser.setCurrentPlaybackSampleRate (newSampleRate);

    for (int i = 0; i < synthesiser.getNumVoices(); ++i)
        static_cast<SynthVoice*> (synthesiser.getVoice (i))->prepare (newSampleRate, maximumExpectedSamplesPerBlock);

    reverb.setSampleRate (r);
    delay.setBuffers (*scratchBank);
    delay.setSampleRate (r);
    outputStage.setSampleRate (r);
    midiCCManager.setLearnSampleRate (newSampleRate);
    synthesiser.setMidiCCManager (&midiCCManager);

    if (! patchManager.isListening (this))
        patchManager.addListener (this, false);

    // Every ring was committed where it was made; the code and static data the blocks run through
    // are mapped in now too, so that no block takes a page fault on them.
    vantik::ryn::dsp::ResidentMemory::mapOwnBinary();

    // JUCE's LV2 wrapper sends the host a parameter's value only when it changes, and does not answer
    // a host's request for the current values, so a host that waits for them sees none. The wrapper
    // prepares the processor right after it starts listening: telling it every value sends them all to
    // the host with the next block. Told here, on the thread that prepares, as a host's own automation
    // would be: handed to the message thread instead, the telling would read the wrapper's listener
    // list and write its value flags with nothing ordering that before a host thread that destroys the
    // instance next, since the wrapper lets go of its listener before this processor closes its gate.
    if (wrapperType == wrapperType_LV2)
        for (auto* parameter : juce::AudioProcessor::getParameters())
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void KRVAudioProcessor::releaseResources() {}

bool KRVAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono();
}

//==============================================================================
void KRVAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The first block on a thread commits the stack that blocks use (later ones find it committed).
    if (! getAudioThread().isCurrent())
        vantik::ryn::dsp::ResidentMemory::touchStack();
    getAudioThread().markCurrent();
    const int n = buffer.getNumSamples();

    updateParameters (n);

    runPendingCallbacks();
    followHostPosition();

    juce::ScopedNoDenormals noDenormals;

    // Every channel of the buffer holds +0.0 from here on when it was cleared, by the host or here.
    bool silent = skipsKnownSilence
                  && (buffer.hasBeenCleared()
                      || (getTotalNumInputChannels() == 0 && buffer.getNumChannels() <= getTotalNumOutputChannels()));

    if (! buffer.hasBeenCleared())
        for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels() && ch < buffer.getNumChannels(); ++ch)
            buffer.clear (ch, 0, n);

    routeMidi (midi, n);

    synthesiser.applyPendingVoicing();
    const int voiceResetsBefore = countVoiceResets();
    synthesiser.takeNothingRendered();
    synthesiser.renderNextBlock (buffer, midi, 0, n);
    silent = synthesiser.takeNothingRendered() && silent;

    // A voice that went non-finite has reset itself; the modulators it shares with the others start again too.
    if (countVoiceResets() != voiceResetsBefore)
        synthesiser.recoverModulation();

    publishVoiceLevel();

    if (synthesiser.takeSoundOffRequest())
        effectsToEmpty = true;

    // The effects, in chunks of the internal buffer size read once for the block. While the
    // buffer is known to hold nothing but +0.0 (no voice rendered, and each effect left it as it
    // was) the effects and the checks below need not read it.
    const int chunk = internalBufferSize.load();
    bool stillSilent = silent;
    int start = 0;

    // A silent block that neither effect would touch (each off, standing still or resting, with
    // nothing to take from its queues) is passed over in one step: the state they are left in is
    // the one the chunks would leave.
    if (silent && buffer.getNumChannels() > 0 && delay.canPassSilence (n) && reverb.canPassSilence())
    {
        delay.passSilence (n, chunk);
        reverb.passSilence (n, chunk);
        start = n;
    }

    for (; start < n; start += chunk)
    {
        const int len = std::min (n - start, chunk);
        const bool delayed = delay.process (buffer, start, len, silent);
        stillSilent = reverb.process (buffer, start, len, delayed) && stillSilent;
    }

    silent = outputStage.process (buffer, stillSilent);

    // The modules guard their own state; anything non-finite left here is silenced, and the output
    // stage starts again.
    bool finite = true;
    for (int ch = 0; ch < buffer.getNumChannels() && ! silent; ++ch)
        finite = finite && vantik::ryn::dsp::all_finite (buffer.getReadPointer (ch), n);

    if (! finite)
    {
        buffer.clear();
        outputStage.recoverModulation();
        if (! std::isfinite (outputStage.previousGain))
            outputStage.previousGain = 0.0f;
        outputResets.fetch_add (1);
    }

    // All sound off or a transport stop: the effects are emptied at the end of the block in which
    // the voices' fade ends, so nothing of the fade comes back as an echo.
    if (effectsToEmpty && ! anyVoiceFading())
    {
        resetEffects();
        effectsToEmpty = false;
    }

    if (silent || buffer.getNumChannels() == 0 || n == 0 || buffer.hasBeenCleared() || summedRmsBelow (buffer, 0, n, 1.0e-5f))
    {
        synthesiser.terminateXMod();
        outputStage.terminateXMod();
    }
}

void KRVAudioProcessor::followHostPosition()
{
    auto* head = getPlayHead();
    if (head == nullptr)
        return;

    const auto position = head->getPosition();
    if (! position.hasValue())
        return;

    // No tempo, or one no clock can run at, counts as 120; a tempo out of range is held at its end.
    const auto bpm = position->getBpm();
    const auto tempo = (float) vantik::ryn::mppi::TimeUnit::usableBpm (bpm.hasValue() ? *bpm : 0.0, 120.0);

    // Compared as stored, so a tempo that a float cannot hold exactly is not taken as new every block.
    if (tempo != storedTempo.load())
    {
        // The clocks follow at once; the tree is written on the message thread.
        storedTempo.store (tempo);
        if (tempoCallback)
            tempoCallback();
        tempoPublisher.hostTempo.store ((double) tempo);
        tempoPublisher.changed.store (true);
    }

    const bool playing = position->getIsPlaying();

    if (playing != lastTransportPlaying)
    {
        lastTransportPlaying = playing;

        if (! playing && ! tailOffOnTransportStop.load())
        {
            // Every voice falls silent within a few milliseconds and is freed; the effects empty
            // once the voices' fade is over (see processBlock).
            synthesiser.silenceAllVoices();
        }
    }
}

void KRVAudioProcessor::routeMidi (juce::MidiBuffer& midi, int numSamples)
{
    keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);

    if (midiCCManager.learnActive.load())
        for (const auto metadata : midi)
            if (const auto message = metadata.getMessage(); message.isController())
                midiCCManager.addLearnMessage (message);

    patchManager.auditionKeyboardState.processNextMidiBuffer (midi, 0, numSamples, true);
    patchManager.progChangeReceiver.processMidi (midi);
}

float KRVAudioProcessor::summedRms (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    float sum = 0.0f;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* d = buffer.getReadPointer (ch, start);
        double squares = 0.0;
        for (int i = 0; i < numSamples; ++i)
            squares += (double) d[i] * (double) d[i];
        sum += (float) std::sqrt (squares / (double) std::max (1, numSamples));
    }

    return sum;
}

bool KRVAudioProcessor::summedRmsBelow (const juce::AudioBuffer<float>& buffer, int start, int numSamples, float level)
{
    const int channels = buffer.getNumChannels();

    // A channel's RMS lies between its peak / sqrt (n) and its peak. A sample at 2 level sqrt (n)
    // or above (or a NaN) puts the sum at 2 level or more; samples all below level / (2 channels)
    // keep it below level / 2: far enough either way for rounding not to matter. Both are read
    // from the bits, in vectors. The thresholds are kept normal floats, so that they decide alike
    // whether subnormal samples are read as they are or as zero.
    if (channels > 0 && numSamples > 0 && level / (2.0f * (float) channels) >= std::numeric_limits<float>::min()
        && level < std::numeric_limits<float>::max())
    {
        const auto loud = (float) (2.0 * (double) level * std::sqrt ((double) numSamples));
        const float quiet = level / (2.0f * (float) channels);
        bool allQuiet = true;

        for (int ch = 0; ch < channels; ++ch)
        {
            const auto* d = buffer.getReadPointer (ch, start);
            if (! vantik::ryn::dsp::all_below (d, numSamples, loud))
                return false;
            allQuiet = allQuiet && vantik::ryn::dsp::all_below (d, numSamples, quiet);
        }

        if (allQuiet)
            return true;
    }

    // Bounds on summedRms, channel by channel in its order; the sum itself where they disagree.
    float low = 0.0f, high = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        float l = 0.0f, h = 0.0f;
        if (! vantik::ryn::dsp::root_mean_square_bounds (buffer.getReadPointer (ch, start), numSamples, l, h))
            return summedRms (buffer, start, numSamples) < level;
        low += l;
        high += h;
    }

    if ((low < level) == (high < level))
        return low < level;
    return summedRms (buffer, start, numSamples) < level;
}

void KRVAudioProcessor::TempoPublisher::timerCallback()
{
    if (changed.exchange (false))
        owner.processorTree.setProperty (SN::GlobalTempo, hostTempo.load(), nullptr);

    if (owner.snapshotWatcher.stale.load())
        owner.refreshStateSnapshot();
}

void KRVAudioProcessor::SnapshotWatcher::changed()
{
    stale.store (true);
    if (juce::MessageManager::existsAndIsCurrentThread())
        update.triggerAsyncUpdate();
}

//==============================================================================
void KRVAudioProcessor::storeTempo (double bpm)
{
    // 0, negative and non-finite tempos are ignored; others are held within the clocks' range.
    const auto usable = vantik::ryn::mppi::TimeUnit::usableBpm (bpm, 0.0);
    if (usable == 0.0)
        return;

    storedTempo.store ((float) usable);

    // The tempo the clocks hold already is no change for them (a restore hands over the stored
    // tempo again): no push, so no clock tells its listeners of a tempo they have.
    if ((float) usable == clocksTempo.load())
        return;

    // Only the audio thread touches the clocks; any other thread leaves the push to the next block.
    if (vantik::currentChangeOrigin (getAudioThread()) == vantik::ChangeOrigin::audioThread && tempoCallback)
        tempoCallback();
    else
        tempoCallbackPending.store (true);
}

void KRVAudioProcessor::runPendingCallbacks()
{
    // A flag drops before its call, so a request made while the callback runs is served by the next block.
    if (tempoCallbackPending.exchange (false) && tempoCallback)
        tempoCallback();
    if (patchCallbackPending.exchange (false) && patchCallback)
        patchCallback();
}

void KRVAudioProcessor::delaySyncCallback (float value)
{
    delayTimeUnit.set_is_synced (value != 0.0f);
    delay.tempoChanged ((float) delayTimeUnit.getBpm());
}

void KRVAudioProcessor::resetEffects()
{
    reverb.reset();
    reverb.resetRequest.store (false);
    delay.reset();
    delay.resetRequest.store (false);
}

void KRVAudioProcessor::applyReverbPreset (int index)
{
    for (const auto& child : reverb.getPreset (index))
    {
        if (auto* p = parameterState.getParameter (child[SN::ParameterID].toString()))
        {
            const auto normalised = p->convertTo0to1 ((float) child[SN::ParameterValue].toString().getDoubleValue());
            p->setValueNotifyingHost (normalised);
        }
    }
}

void KRVAudioProcessor::xModSyncCallback (float value)
{
    xModTimeUnit.set_is_synced (value != 0.0f);
}

void KRVAudioProcessor::globalLfoSyncCallback (float value)
{
    globalLfoTimeUnit.set_is_synced (value != 0.0f);
}

//==============================================================================
void KRVAudioProcessor::patchChanged (VKJuce_UniversalPatchManager* manager)
{
    KorvalindeAudioProcessorBase::patchChanged (manager);
    patchCallbackPending.store (true);
}

void KRVAudioProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    const auto value = tree.getProperty (property);

    if (tree.hasType (SN::UserStateNode))
    {
        if (property == SN::SubBlockProcessingSize)
        {
            // Only the four chunk lengths the engine is built for: 8, 16, 32 or 64 samples;
            // any other stored choice falls back to the default, 32.
            static_assert ((1 << (3 + 3)) <= MatrixReverb::wetLength, "the reverb's wet buffer holds the longest chunk");
            const int stored = (int) value;
            const int index = stored >= 0 && stored <= 3 ? stored : 2;
            internalBufferSize.store (1 << (index + 3));
        }
        else if (property == SN::TailOffOnTransportStop)
        {
            tailOffOnTransportStop.store ((bool) value);
        }
        else if (property == vantik::MidiCCManager::StateNodes::ModWheelSensitivity)
        {
            const int choice = (int) value;
            const float factor = choice == 0 ? 0.1f : choice == 1 ? 0.25f : choice == 2 ? 1.0f : 0.0f;
            for (auto* v : voiceEngines)
                if (v != nullptr)
                    v->setModWheelFactor (factor);
        }
        return;
    }

    if (property == SN::ReverbLock)
        lockParameters (reverbLockIDs, (bool) value);
    else if (property == SN::DelayLock)
        lockParameters (delayLockIDs, (bool) value);
    else if (property == SN::ReleaseLock)
        lockParameters (ParameterIDs::getReleaseParamIDs(), (bool) value);
    else if (property == SN::GlobalTempo)
        storeTempo ((double) value);
    else if (property == SN::CurrentReverbPreset)
    {
        // An undo or redo of a preset brings back the reverb's values with it (they are part of the
        // same step): applying a preset over them would lose a knob turned before, and record a new
        // step that ends the redo history.
        const auto* undo = parameterState.undoManager;
        if (undo == nullptr || ! undo->isPerformingUndoRedo())
            applyReverbPreset ((int) value);
    }
    else if (property == SN::BendRangeLock)
        lockParameters (bendRangeLockIDs, (bool) value);
}

void KRVAudioProcessor::valueTreeRedirected (juce::ValueTree& tree)
{
    if (! tree.hasType (SN::ProcessorStateNode))
        return;

    for (auto* key : { &SN::GlobalTempo, &SN::ReverbLock, &SN::DelayLock, &SN::ReleaseLock, &SN::BendRangeLock })
        valueTreePropertyChanged (tree, *key);
}

void KRVAudioProcessor::lockParameters (const juce::StringArray& parameterIDs, bool locked)
{
    auto setLock = [this, locked] (const juce::String& id) -> juce::RangedAudioParameter*
    {
        auto* p = parameterState.getParameter (id);
        if (auto* flags = vantik::ProcessorParameterBase::of (p))
        {
            flags->locked.store (locked);
            return p;
        }
        return nullptr;
    };

    for (auto& id : parameterIDs)
    {
        auto* p = setLock (id);

        if (auto* modulatable = dynamic_cast<vantik::XModProcessorParameterGenerator::ParameterBase*> (p))
        {
            for (auto& sub : modulatable->lfoParamIDs)
                setLock (sub);
            for (auto& sub : modulatable->envParamIDs)
                setLock (sub);
        }
    }
}

void KRVAudioProcessor::writePropertiesToFile()
{
    if (settingsTree == nullptr)
        return;

    const juce::Array<juce::ValueTree> browserTrees { patchManager.progChangeSlots, patchManager.andOrStates,
                                                      patchManager.qsConfimationState, patchManager.progChangeOverwriteState,
                                                      patchManager.patchSortState };
    const auto props = PluginProperties::buildProperties (*settingsTree, patchManager.patchFolders, browserTrees,
                                                          midiCCManager.getControllerTree());
    PluginProperties::writePropertiesFile (props, Paths::getPluginPropertiesFile());
}

//==============================================================================
juce::ValueTree KRVAudioProcessor::captureStateTrees()
{
    juce::ValueTree trees ("trees");

    if (auto metadata = patchManager.currentMetadata; metadata.isValid())
        trees.appendChild (metadata.createCopy(), nullptr);

    trees.appendChild (macroManager.getMappingTree(), nullptr);

    if (processorTree.isValid())
        trees.appendChild (processorTree.createCopy(), nullptr);
    if (midiModCurves.tree.isValid())
        trees.appendChild (midiModCurves.tree.createCopy(), nullptr);

    return trees;
}

void KRVAudioProcessor::refreshStateSnapshot()
{
    // Copied before the lock is taken: only this thread changes the live trees.
    snapshotWatcher.stale.store (false);
    auto trees = captureStateTrees();

    const juce::ScopedLock sl (stateLock);
    if (restoresApplied == restoresBegun)
        stateSnapshot = trees;
}

juce::ValueTree KRVAudioProcessor::predictRestoredTrees (const juce::ValueTree& state, const juce::ValueTree& restoredProcessorTree)
{
    // Called under stateLock. What applying the state's trees will leave, child by child.
    const auto& current = stateSnapshot;
    juce::ValueTree trees ("trees");

    // The current patch becomes the state, so the metadata is the state's (none when it has none).
    if (auto metadata = state.getChildWithName (metaDataID); metadata.isValid())
        trees.appendChild (metadata.createCopy(), nullptr);

    // Each macro the state names takes its properties and mappings; the others keep theirs.
    auto macros = current.getChildWithName (SN::MacroStateNode).createCopy();
    const auto restoredMacros = state.getChildWithName (SN::MacroStateNode);
    for (int i = 0; i < macros.getNumChildren(); ++i)
    {
        const auto source = restoredMacros.getChildWithName (macros.getChild (i).getType());
        if (! source.isValid())
            continue;

        juce::ValueTree macro (source.getType());
        macro.copyPropertiesFrom (source, nullptr);
        for (const auto& mapping : source)
        {
            juce::ValueTree copy (mapping.getType());
            copy.copyPropertiesFrom (mapping, nullptr);
            macro.appendChild (copy, nullptr);
        }
        macros.removeChild (i, nullptr);
        macros.addChild (macro, i, nullptr);
    }
    trees.appendChild (macros, nullptr);

    if (restoredProcessorTree.isValid())
        trees.appendChild (restoredProcessorTree.createCopy(), nullptr);
    else if (auto tree = current.getChildWithName (SN::ProcessorStateNode); tree.isValid())
        trees.appendChild (tree.createCopy(), nullptr);

    auto curves = state.getChildWithName (SN::MidiModCurveStateNode);
    if (! (curves.isValid() && curves.getNumChildren() > 0))
        curves = current.getChildWithName (SN::MidiModCurveStateNode);
    if (curves.isValid())
    {
        juce::ValueTree copy (SN::MidiModCurveStateNode);
        copy.copyPropertiesAndChildrenFrom (curves, nullptr);
        trees.appendChild (copy, nullptr);
    }

    return trees;
}

juce::ValueTree KRVAudioProcessor::createStateTree()
{
    // On the message thread the snapshot is brought up to date first; elsewhere it is what the
    // message thread last saw, or the trees of a restore that have not been applied yet.
    if (juce::MessageManager::existsAndIsCurrentThread())
        refreshStateSnapshot();

    const juce::ScopedLock sl (stateLock);
    const auto trees = stateSnapshot; // never changed in place, so it can be read while others replace it
    juce::ValueTree state (SN::EntireStateNode);

    if (auto metadata = trees.getChildWithName (metaDataID); metadata.isValid())
        state.appendChild (metadata.createCopy(), nullptr);

    state.appendChild (patchManager.getParameterDataFromTreeState(), nullptr);

    for (auto* type : { &SN::MacroStateNode, &SN::ProcessorStateNode, &SN::MidiModCurveStateNode })
        if (auto tree = trees.getChildWithName (*type); tree.isValid())
            state.appendChild (tree.createCopy(), nullptr);

    return state;
}

juce::AudioProcessorEditor* KRVAudioProcessor::createEditor()
{
    return new KRVAudioProcessorEditor (*this);
}

void KRVAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The properties file is built from the message thread's trees: a save from another thread
    // leaves the writing to the message thread, at its next turn.
    if (juce::MessageManager::existsAndIsCurrentThread())
        writePropertiesToFile();
    else
        propertiesWriter.triggerAsyncUpdate();

    if (auto xml = createStateTree().createXml())
        copyXmlToBinary (*xml, destData);
}

void KRVAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The framework's binary XML: magic "VC2!", a little-endian length, the text, a zero byte.
    if (data == nullptr || sizeInBytes <= 8)
        return;

    const auto* bytes = static_cast<const juce::uint8*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)
        return;

    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return;

    const auto textLength = std::min ((size_t) length, (size_t) sizeInBytes - 8);
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), (int) textLength);

    // Host state is outside input: bounded size and nesting, no document type or entities.
    if (textLength > (size_t) VKJuce_PatchFileIO::maxPatchFileBytes || VKJuce_PatchFileIO::checkXmlStructure (text).failed())
        return;

    auto xml = juce::parseXML (text);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (SN::EntireStateNode.toString()))
        return;

    auto state = VKJuce_PatchFileIO::toValueTree (*xml);
    if (! state.isValid())
        return;

    juce::ValueTree restoredProcessorTree;
    for (auto* child : xml->getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase (SN::ProcessorStateNode.toString()))
        {
            restoredProcessorTree = VKJuce_PatchFileIO::toValueTree (*child);
            break;
        }
    }

    // The parameters are set on the calling thread; the trees are the message thread's. Until they
    // are applied, the snapshot holds the restored trees, and a save in between returns this state.
    const juce::ScopedLock sl (stateLock);
    patchManager.restoreStateParameters (state);
    const int restore = ++restoresBegun;
    stateSnapshot = predictRestoredTrees (state, restoredProcessorTree);

    auto restoreTrees = [this, state, restoredProcessorTree, restore]
    {
        const juce::ScopedLock applying (stateLock);

        // A later restore has set its own parameters already; its trees follow with it.
        if (restore != restoresBegun)
            return;

        // The host set this state and hears nothing back from it: a host thread may still be inside
        // the wrapper's restore while this runs on the message thread.
        const vantik::MacroManager::ScopedSilentMappings silent (macroManager);

        patchManager.finishStateRestore (state);
        macroManager.restoreMappings (VKJuce_UniversalPatchManager::sanitisedMacroData (state.getChildWithName (SN::MacroStateNode)));

        if (auto curves = state.getChildWithName (SN::MidiModCurveStateNode); curves.isValid() && curves.getNumChildren() > 0)
            midiModCurves.tree.copyPropertiesAndChildrenFrom (curves, nullptr);

        if (restoredProcessorTree.isValid())
            processorTree = restoredProcessorTree;

        restoresApplied = restore;
        refreshStateSnapshot();
    };

    if (juce::MessageManager::existsAndIsCurrentThread())
        restoreTrees();
    else
        callAsyncWhileAlive (restoreTrees);
}

void KRVAudioProcessor::callAsyncWhileAlive (std::function<void()> fn)
{
    vantik::CallbackGate::post (callbackGate, std::move (fn));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KRVAudioProcessor();
}
