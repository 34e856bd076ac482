#pragma once

// The voice's oscillator modules. Each is the engine module behind one oscillator section (waveform,
// detune, range, on/off, level): it owns its copy of the waveform bank and the OscVovi that plays it,
// writes into its scratch buffer and drives the gain of its channel in the voice's source mixer.
// Oscillators 2 and 3 are `Oscillator`s; oscillator 1 is a `PulseWidthOscillator`, which adds a second
// core and forms its "Square", "Rect W" and "Rect N" waves as the sum of a rising and a falling
// sawtooth a pulse width apart, with pulse-width modulation.
//
// The voice wires an oscillator in this order: source mixer, mixer channel and waveform map; setBuffers
// and setFmBuffer; initialiseParameters; setSampleRate once the rate is known; then processBlock per
// sub-block. Parameter callbacks and rendering run on the audio thread.

#include "synth/BufType.h"
#include "synth/KRV_XModParameter.h"
#include "synth/KorvalindeAudioProcessorBase.h"
#include "synth/OscVovi.h"
#include "synth/WaveformManager.h"
#include "VK_Shared_Lib/dsp/LinearRamp.h"
#include "VK_Shared_Lib/parameters/VK_XModdedProcessor.h"

#include <atomic>
#include <cstdint>

struct VintageMod;
struct SourceBundle;
class SourceMixer;
class ModSrcMixer;

class Oscillator : public vantik::XModdedProcessor<KorvalindeAudioProcessorBase>
{
public:
    using XModdedBase = vantik::XModdedProcessor<KorvalindeAudioProcessorBase>;

    /** Builds the module, its nine waveforms and its core (playing the triangle). sampleRate is the voice rate. */
    Oscillator (juce::AudioProcessorValueTreeState& tree, float sampleRate, vantik::ryn::mppi::TimeUnit& tempoClock,
                VintageMod& vintage, vantik::MacroManager& macros);
    ~Oscillator() override;

    /** The voice rate: the core and every modulated parameter follow it. */
    void setSampleRate (float rate) override;

    void noteOn (int note, float velocity) override;
    void noteOff() override;

    /** Binds waveform, detune, range, on/off and level to their host parameters; oscNumber is 0, 1, 2. */
    virtual void initialiseParameters (juce::String waveformID, juce::String detuneID, juce::String rangeID,
                                       juce::String stateID, juce::String ampID, int oscNumber);

    using XModdedBase::setBuffers;
    /** Renders into scratch buffer `buffer` and registers it with this oscillator's mixer channel at full level. */
    virtual void setBuffers (BufType buffer, ScratchBank& bank);

    /** Restarts the core at a random phase (a voice reset). */
    virtual void clearBuffers();
    /** One step of the slow pitch drift. */
    virtual void refreshDrift();

    /** Detune in semitones; oscillator 3 applies its detune multiplier. */
    virtual void setOscDetuneCallback (float semitones);
    /** Level 0..1 (clamped): the channel's level becomes 4 x level. */
    virtual void setOscAmpCallback (float level);
    /** Waveform choice 0..5, through the waveform map. */
    virtual void setOscWaveformCallback (float choice);

    /** The per-sample FM input (int32 pitch units). */
    virtual void setFmBuffer (const int* buffer);
    /** Whether oscillator modulation reaches this oscillator. */
    virtual void setFmMode (bool on);
    /** The block-rate FM value (pitch units). */
    virtual void setPrevFmVal (int value);
    /** Per-sample FM (from the FM buffer) instead of the block value. */
    virtual void setFmSampleState (bool perSample);
    /** The key pitch in semitones above MIDI note 0. */
    virtual void setKeyPitch (float semitones);

    /** Renders count samples, or only advances the phase while the mixer channel is silent and settled. */
    virtual void processBlock (float count);

    /** Whether this oscillator's mixer channel is silent and settled (its gain heads for zero and no
        longer moves). Without a mixer the oscillator always renders. */
    bool isChannelSilent() const noexcept;

    vantik::RampedQueueableParameter detuneRamped; // oscillator 1's detune (not modulatable)
    KRV_XModParameter detuneParameter;
    vantik::StaticParameter rangeParameter;
    vantik::StaticParameter waveformParameter;
    vantik::StaticParameter stateParameter;
    VintageMod* vintageMod = nullptr;
    std::int32_t waveformToTable[6] { 0, 1, 3, 4, 7, 8 };
    const WaveformManager& waveformManager; // the process's bank, shared by all oscillators
    std::uint32_t mixerChannel = 0;
    OscVovi osc;
    SourceMixer* sourceMixer = nullptr;
    float oscSampleRate = 0.0f;
    KRV_XModParameter ampParameter;
    float detune = 0.0f;
    float detuneRaw = 0.0f;
    float amp = 0.0f;
    std::int32_t oscIndex = 0;
    float detuneMultiplier = 1.0f;

protected:
    /** This oscillator's channel in the source mixer, or null before the voice set the mixer. */
    SourceBundle* mixerChannelRecord() const noexcept;
    /** The range choice as a transposition of the core(s). */
    virtual void applyRange (float choice);
    /** The on/off switch as the channel's on-factor. */
    void applyState (float on);
    /** The level with this oscillator's vintage term added. */
    void applyAmp (float level);
};

/** Oscillator 1: for "Square", "Rect W" and "Rect N" a pulse of width preset + 0.5 x "Osc1PWM" (+ the
    vintage term), made of a rising sawtooth in the first core and a falling sawtooth in the second core
    read a pulse width later. With oscillator modulation on it computes its own per-sample modulation
    from the modulation mixer, unless the voice supplies per-sample FM from oscillator 3. */
class PulseWidthOscillator : public Oscillator
{
public:
    PulseWidthOscillator (juce::AudioProcessorValueTreeState& tree, float sampleRate, vantik::ryn::mppi::TimeUnit& tempoClock,
                          VintageMod& vintage, vantik::MacroManager& macros);
    ~PulseWidthOscillator() override;

    void setSampleRate (float rate) override;
    void noteOn (int note, float velocity) override;
    void noteOff() override;
    void initialiseParameters (juce::String waveformID, juce::String detuneID, juce::String rangeID,
                               juce::String stateID, juce::String ampID, int oscNumber) override;
    using Oscillator::setBuffers;
    void setBuffers (BufType buffer, ScratchBank& bank) override;
    void clearBuffers() override;
    void refreshDrift() override;
    void setOscDetuneCallback (float semitones) override;
    void setOscWaveformCallback (float choice) override;
    void setFmBuffer (const int* buffer) override;
    void setFmMode (bool on) override;
    void setPrevFmVal (int value) override;
    void setFmSampleState (bool perSample) override;
    void setKeyPitch (float semitones) override;
    void processBlock (float count) override;

    /** The pulse width the next pulse block would use, clamped to 0.025 .. 0.975. */
    float currentWidth() const noexcept;

    float* out = nullptr;
    OscVovi osc2;
    std::atomic<bool> pulseMode { false };
    float widthPreset = 0.508f;
    KRV_XModParameter pwmParameter;
    vantik::ryn::dsp::LinearRamp pwm { 0.05f, 1.0f };
    ModSrcMixer* modSrcMixer = nullptr;
    std::int32_t fmPrev = 0;
    bool fmPerSample = false;
    float modAmount = 0.0f;
    vantik::Parameter* oscModStateParameter = nullptr;
    vantik::Parameter* osc3ControlParameter = nullptr;

protected:
    void applyRange (float choice) override;

private:
    void renderPulse (std::int64_t n, float count);
};
