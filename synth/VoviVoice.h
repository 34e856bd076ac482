#pragma once

// One voice's complete sound engine: global LFO, macro stage, velocity and aftertouch routing,
// modulation mixer, source mixer with its feedback path, three oscillators, noise, amplifier and
// filter, and the engine parameters through which the voice follows the host parameters.
//
// The voice runs at twice the host rate. Its owner (SynthVoice) calls renderSubBlock once per sub-block
// of at most 64 voice samples; the sub-block leaves the panned stereo result in scratch buffers 0 and 1.
// Everything the voice needs is built by the constructor; rendering and parameter delivery never
// allocate. Everything but construction, setSampleRate and the patch notifications runs on the audio
// thread; the state shared with parameter callbacks that may run on another thread is atomic.

#include "synth/BufType.h"
#include "synth/Filter.h"
#include "synth/KRV_MidiModCurves.h"
#include "synth/KRV_XModParameter.h"
#include "synth/KorvalindeAudioProcessorBase.h"
#include "synth/MacroStage.h"
#include "synth/MidiMessageMapper.h"
#include "synth/ModSrcMixer.h"
#include "synth/NoiseGen.h"
#include "synth/Oscillator.h"
#include "synth/SourceMixer.h"
#include "synth/Vca.h"
#include "synth/VintageMod.h"
#include "synth/VoiceMidiModulation.h"
#include "VK_Shared_Lib/dsp/LfoModule.h"
#include "VK_Shared_Lib/dsp/LinearRamp.h"
#include "VK_Shared_Lib/dsp/TimeUnit.h"
#include "VK_Shared_Lib/parameters/VK_XModdedProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

/** The voice's global LFO: one LfoModule running at the voice rate, its period in beats of the
    global-LFO clock. Evaluated once per sub-block into scratch buffer 10 while it is a modulation source. */
class GlobalLfo : public vantik::ryn::mppi::TimeUnit::Listener
{
public:
    explicit GlobalLfo (vantik::ryn::mppi::TimeUnit& globalLfoClock);
    ~GlobalLfo() override;

    /** The clock's tempo changed: the period in seconds follows the rate in beats. */
    void tempoChanged (float bpm) override;
    /** Hands the LFO the period of the stored rate at the clock's effective tempo. */
    void updatePeriod();

    float* out = nullptr;
    vantik::ryn::mppi::TimeUnit* clock = nullptr;
    vantik::ryn::dsp::LfoModule lfo;
    double period = 0.01; // seconds
    double rate = 0.01;   // beats

    JUCE_DECLARE_NON_COPYABLE (GlobalLfo)
};

/** Moves the voice's pan toward its target at a fixed speed, never past it. The speed is in pan units
    per voice sample; `rate` is the host rate the glide time refers to. */
struct PanGlide
{
    float target = 0.0f;
    double current = 0.0;
    double step = 0.0; // speed, pan units per voice sample
    double rate = 44100.0;
    float time = 10.0f;

    void advance (long n) noexcept;
    void jump() noexcept { current = (double) target; step = 0.0; }
};

class VoviVoice : public vantik::XModdedProcessor<KorvalindeAudioProcessorBase>
{
public:
    using XModdedBase = vantik::XModdedProcessor<KorvalindeAudioProcessorBase>;
    using HeldNoteList = juce::Array<juce::MidiMessage>;

    static constexpr int maxSubBlock = 64;
    /** Keyboard modes as "PolyState" gives them. */
    enum Mode : int { modePoly = 0, modeLegato = 1, modeMono = 2 };

    /** Builds and wires the whole voice; it is left idle. sampleRate is the host rate. */
    VoviVoice (ScratchBank& bank, juce::AudioProcessorValueTreeState& tree, float sampleRate,
               vantik::ryn::mppi::TimeUnit& xModClock, vantik::ryn::mppi::TimeUnit& globalLfoClock,
               int voiceIndex, vantik::MacroManager& macroManager, KRV_MidiModCurves& curves);
    ~VoviVoice() override;

    //==============================================================================
    // Module-base overrides.

    /** The host rate; every module runs at twice that. */
    void setSampleRate (float hostRate) override;
    /** Start of every sub-block of n voice samples: patch-change reset, cutoff glides, queues, pitch. */
    void updateParameters (int n) override;
    void processParameterChangeQueue (int n) override;
    void patchChanged (VKJuce_UniversalPatchManager*) override;
    void tempoChanged (float bpm) override;
    void terminateXMod() override;
    void startTickingXMod() override;

    //==============================================================================
    // Note control (called by SynthVoice on the audio thread).

    /** A note starts; x is the doubled velocity (0 .. 2). */
    void startNote (int note, float x);
    /** The key is released. */
    void stopNote();
    /** The aftertouch mapper receives a new aftertouch value (0 .. 1). */
    void setAftertouch (float a);
    /** Every aftertouch destination is driven with 0 and the aftertouch level drops to 0 (no key is held). */
    void resetAftertouch();

    /** Every oscillator's noteOff, the amplifier's and filter's, and the release of the voice's own envelopes. */
    void releaseModules();
    /** Oscillators restarted, mixers, filter, amplifier and global LFO cleared. */
    void resetVoice();
    /** After non-finite values were found in the voice's output: resetVoice, every modulator and
        ramp of the voice's modules back to its start, the glide settled, and the voice freed, so
        that the next note starts from a clean state. Audio thread. */
    void recoverFromNonFinite();
    /** Recomputes the oscillator pitches from key pitch, tune, bend and detune offsets. */
    void updateOscillatorPitches();
    /** The per-sample modulation rule: oscillator 3 at audio pitch, or the mod mix heading above 0. */
    void applyPerSampleRule();

    //==============================================================================
    // Rendering.

    /** One sub-block of m voice samples (1 .. 64) into scratch buffers 0 and 1. */
    void renderSubBlock (int m);
    /** renderSubBlock for voices rendered together, whose ladders run side by side: true when the
        filter's ladder waits for Filter::runLadderBatch, after which finishSubBlock completes the
        sub-block; false when the sub-block is complete already. Buffers 0 and 1 hold the result
        only after the sub-block is complete, and only until another voice renders. */
    bool beginSubBlock (int m);
    void finishSubBlock (int m);
    /** Pans buffer 9 into buffers 0 and 1 over m samples. */
    void mixVoice (float m);

    /** True when the voice is idle and settled: its idle sub-blocks have run, no change waits in any
        of its modules' queues, no bend, glide, reset or patch change is on its way. A sub-block of
        such a voice would change nothing but the tiny denormal guard it leaves in its output, so the
        synthesiser does not render it; the next note or change wakes it (a note starts it from its
        reset state either way). Audio thread. */
    bool isDormant() const noexcept;

    //==============================================================================
    // What the allocator, the synthesiser and the processor use.

    /** The owner's key state, passed in before each render: while a patch loads, a voice whose key is up
        is silenced and starts afresh. A voice without an owner counts as released. */
    void setKeyDown (bool down) noexcept { keyDown = down; }
    void setHeldNotes (const HeldNoteList* list) noexcept { heldNotes = list; }
    int getVoiceIndex() const noexcept { return voiceIndex; }
    int getNumHeldNotes() const noexcept { return heldNotes != nullptr ? heldNotes->size() : 0; }

    /** Sets the three detune offsets (semitones) and the oscillator pitches. */
    void setDetuneOffsets (float osc1, float osc2, float osc3);
    float getKeyPitch() const noexcept { return keyPitch; }
    /** This voice's drift factor (voices i and i + 8 drift alike). */
    float getDriftFactor() const noexcept { return vintage.driftFactor(); }

    /** Feedback energy of the last sub-block and its length, for the overload figure; an idle voice reports 0 and 0. */
    float getFeedbackEnergy() const noexcept { return subBlockLength.load() > 0 ? sourceMixer._energy : 0.0f; }
    int getSubBlockLength() const noexcept { return subBlockLength.load(); }

    /** The processor's mod-wheel factor for the "modWheelSensitivity" setting. */
    void setModWheelFactor (float f) noexcept { modWheelFactor.exchange (f); }
    /** The sub-block size in voice samples (8, 16, 32 or 64). */
    void setSubBlockSize (int s) noexcept { subBlockSize.exchange (s); }
    int getSubBlockSize() const noexcept { return subBlockSize.load(); }

    float getHostRate() const noexcept { return sampleRate; }
    ScratchBank& getScratchBank() noexcept { return *bufferBank; }
    float getOutputPan() const noexcept { return outputPanRamp.get_current(); }
    double getVoicePan() const noexcept { return panGlide.current; }
    float getPanOffset() const noexcept { return panOffset; }
    float getModAmount() const noexcept { return modAmount.load(); }
    float getGlideTime() const noexcept { return glideTime.load(); }

    //==============================================================================
    // Members, in construction order.

    int32_t voiceIndex;
    bool keyDown = false;
    vantik::StaticParameter polyphony, polyState, unisonState;
    const HeldNoteList* heldNotes = nullptr;
    std::atomic<int32_t> subBlockSize { 32 };
    std::atomic<int32_t> subBlockLength { 32 };
    VintageMod vintage;
    GlobalLfo globalLfo;
    MacroStage macroStage;
    MidiMessageMapper aftertouchMapper { this };
    MidiMessageMapper velocityMapper { this };
    VoiceMidiModulation midiMod;
    ModSrcMixer modSrcMixer;
    SourceMixer sourceMixer;
    KRV_XModParameter externalInputAmp;
    float feedbackLevel = 0.0f;
    vantik::StaticParameter externalInputState, osc3ControlState;
    PulseWidthOscillator osc1;
    Oscillator osc2;
    Oscillator osc3;
    Oscillator* oscillators[3];
    vantik::StaticParameter oscModState, filterModState;
    KRV_XModParameter oscModMix, oscModAmount;
    std::atomic<float> modWheelFactor { 1.0f };
    NoiseGen noiseGen;
    KRV_XModParameter noiseAmp;
    vantik::StaticParameter noiseState, pinkNoiseState;
    KRV_XModParameter globalLfoRate;
    vantik::StaticParameter globalLfoWave, globalLfoSync, modMixLeft, modMixRight;
    Vca vca;
    Filter filter;
    vantik::StaticParameter legatoPortamento;
    KRV_XModParameter glide, globalTune;
    vantik::StaticParameter pitchBend, pitchBendRange;
    vantik::RampedQueueableParameter modWheel, vintageParameter;

    // Glide: the key pitch moves by glideStep semitones per voice sample toward glideEnd.
    std::atomic<float> glideTime { 10.0f }; // seconds per semitone
    float glideRateFigure = 44100.0f;       // the host rate the glide time refers to
    float glideStart = 0.0f, glideEnd = 0.0f, keyPitch = 0.0f;
    std::atomic<float> glideStep { 0.0f };

    vantik::ryn::dsp::LinearRamp pitchBendRamp { 0.1f, 44100.0f }; // semitones
    float tune = 0.0f;
    float detuneOffsets[3] { 0.0f, 0.0f, 0.0f };

    KRV_XModParameter outputPan;
    vantik::ryn::dsp::LinearRamp outputPanRamp { 0.1f, 44100.0f };
    vantik::StaticParameter panMode;
    vantik::RampedQueueableParameter panSpread;

    float panOffset = 0.0f;
    PanGlide panGlide;
    int64_t randomSeed = 1;
    int32_t centreNote = 60;

    /** How often recoverFromNonFinite ran (audio thread writes). */
    std::atomic<int> nonFiniteResets { 0 };

    std::atomic<bool> perSampleModulation { false };
    std::atomic<bool> takenOver { false };
    std::atomic<bool> active { false };
    std::atomic<bool> legato { false };
    std::atomic<bool> wasActive { false };
    std::atomic<bool> resetRequest { true };
    std::atomic<bool> retrigger { false };
    std::atomic<bool> feedbackOn { true };
    std::atomic<bool> wasIdle { false };
    /** The changes waiting in the change queues of all the voice's modules (its own, the
        oscillators', the macro stage's, the filter's and the amplifier's), one count for them all. */
    std::atomic<int> queuedChanges { 0 };
    /** The patch changes this voice has met (audio thread). */
    int patchChangesMet = 0;

    float lastFeedbackOutput = 0.0f;
    int32_t blockModValue = 0;
    int32_t filterModValue = 0;
    std::atomic<float> modAmount { 0.0f };

    float globalLfoPeriodRate = 0.01f; // beats, as last delivered (limited)
    float previousVelocityGain = 0.0f;
    bool pitchBendDelivered = false;
    std::atomic<bool> oscModOn { false };
    std::atomic<bool> filterModOn { false };

private:
    float* buffer (int index) noexcept { return (*bufferBank)[(std::size_t) index].data(); }

    void initialiseOwnParameters();
    void initialiseOscillators();
    void initialiseMidiMappers();

    // Parameter callbacks.
    void glideChanged (float v);
    void globalTuneChanged (float v);
    void pitchBendChanged (float v);
    void vintageChanged (float v);
    void osc3ControlChanged (float v);
    void osc3RangeChanged (float v);
    void oscModMixChanged (float v);
    void oscModAmountChanged (float v);
    void oscModStateChanged (float v);
    void filterModStateChanged (float v);
    void noiseAmpChanged (float v);
    void globalLfoRateChanged (float v);
    void globalLfoSyncChanged (float v);

    /** Calls a parameter's callback with its current value (a modulated one with its stored final value). */
    static void reapply (vantik::Parameter& p);

    /** Key pitch of oscillator 3: the played key under keyboard control, else note 60. */
    float osc3KeyPitch() const;

    /** The sub-block up to the panning; true when the filter's ladder waits for a batch (mayBatch). */
    bool startSubBlock (int m, bool mayBatch);
    bool renderActive (int m, bool mayBatch);
    void renderFeedbackPath (int m);
    bool renderBlockPath (int m, bool mayBatch);

    JUCE_DECLARE_NON_COPYABLE (VoviVoice)
};
