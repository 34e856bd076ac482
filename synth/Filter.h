#pragma once

#include "synth/FilterStage.h"
#include "synth/FirstOrderSection.h"
#include "synth/KRV_XModParameter.h"
#include "synth/KorvalindeAudioProcessorBase.h"
#include "synth/VcfCtrl.h"
#include "synth/VintageMod.h"
#include "VK_Shared_Lib/dsp/LinearRamp.h"
#include "VK_Shared_Lib/parameters/VK_XModdedProcessor.h"

#include <atomic>
#include <cstdint>

/** The voice's filter module: follows the filter parameters, runs the filter envelope and keyboard
    tracking, works out cutoff and resonance, and runs the ladder between a first-order pre-emphasis
    (a high shelf) and a first-order de-emphasis (a low-pass).

    The voice drives it: once per sub-block it advances the cutoff glides (advanceGlides), runs the cutoff
    control (processControl), and then either runs the chain over its mono buffer (processBlock) or, on its
    feedback path, one sample at a time (processSample, with samplePosition set). Everything here runs on
    the audio thread and never allocates. */
class Filter : public vantik::XModdedProcessor<KorvalindeAudioProcessorBase>
{
public:
    Filter (juce::AudioProcessorValueTreeState& tree, float sampleRate, vantik::ryn::mppi::TimeUnit& modulationClock,
            VintageMod& vintage, vantik::MacroManager& macroManager);
    ~Filter() override;

    void setSampleRate (float rate) override;
    void noteOn (int note, float velocity) override;
    void noteOff() override;

    /** Runs the attack, sustain, decay (unless skipDecay) and release callbacks with their current values. */
    void refreshAdsrParams (bool skipDecay);

    //==============================================================================
    // Buffers lent by the voice.

    /** The voice's mono buffer (BufVoice), the four-times work buffer (BufOsc1, four times the
        sub-block) and the modulation buffer (BufModMix, read as 1/65536 octave). */
    void setSignalBuffers (float* signal, float* work, const int32_t* modulation) noexcept;

    //==============================================================================
    // The voice's per-sub-block steps.

    /** Moves the cutoff glide and the cutoff-offset glide on by n samples; the base cutoff and the cutoff
        offset follow them. A moved offset re-applies "FilterFrequency". */
    void advanceGlides (long n) noexcept;
    /** Both glides jump to their targets (after a voice reset). */
    void snapGlides() noexcept;

    /** Envelope and keyboard tracking over n samples: a new envelope-and-key ratio, and the ladder's
        coefficients when anything changed. */
    void processControl (long n) noexcept;
    /** Envelope level of the last processControl, limited to 0 .. 1 (the modulation source). */
    float getEnvelopeLevel() const noexcept;

    /** Recomputes the ladder's coefficients when they are marked. */
    void updateCoefficientsIfDirty() noexcept;
    /** Sets the factor from the voice's block modulation; a change marks the coefficients. */
    void setModulationFactor (float factor) noexcept;
    void markCoefficientsDirty() noexcept { coefficientsDirty.store (true); }

    /** Pre-emphasis, four-times ladder and de-emphasis over n samples of the signal buffer, in place.
        Without filter modulation per sample the whole chain runs in one pass, sample by sample (the
        same bits as stage after stage), and the work buffer is not touched. */
    void processBlock (long n) noexcept;
    /** processBlock in three steps, so that the ladders of several voices can run together: begin runs
        the pre-emphasis and the interpolation into the filter's own work buffer (false, and nothing
        done, when the ladder runs per sample with filter modulation or n is over maxBatchBlock);
        runLadderBatch runs the ladders of filters that began, all with the same n, side by side in
        the lanes of vectors (up to sixteen at a time);
        finish decimates into the signal buffer (which must be set again by then) and de-emphasises.
        The result is processBlock's, bit for bit. */
    bool beginLadderBatch (long n) noexcept;
    static void runLadderBatch (Filter* const* filters, int count) noexcept;
    void finishLadderBatch() noexcept;
    static constexpr long maxBatchBlock = 64;

    /** The same chain for one sample; with filter FM the modulation value is read at samplePosition. */
    float processSample (float x) noexcept;

    /** Voice reset: ladder, rate changers and emphasis memories cleared, envelope idle at 0. Coefficients,
        cutoff state and parameter values stay. */
    void reset() noexcept;

    //==============================================================================
    // Velocity and aftertouch destinations: each amount function stores its amount and applies the stored
    // note velocity or aftertouch; each apply function applies a new value with the stored amount.

    void setCutoffVelocityAmount (float a);
    void applyCutoffVelocity (float x);
    void setContourVelocityAmount (float a);
    void applyContourVelocity (float x);
    void setEmphasisVelocityAmount (float a);
    void applyEmphasisVelocity (float x);
    void setCutoffAftertouchAmount (float a);
    void applyCutoffAftertouch (float x);
    void setEmphasisAftertouchAmount (float a);
    void applyEmphasisAftertouch (float x);

    /** Re-applies a parameter with its stored final value. */
    void reapplyFrequency();
    void reapplyEmphasis();
    void reapplyContour();

    //==============================================================================
    /** Segment time in seconds for an attack value, and for a decay or release value. */
    static float attackTime (float v) noexcept;
    static float decayReleaseTime (float v) noexcept;

    // Parameter callbacks, v in the parameter's own units.
    void frequencyChanged (float v);
    void emphasisChanged (float v);
    void contourChanged (float v);
    void attackChanged (float v);
    void decayChanged (float v);
    void sustainChanged (float v);
    void releaseChanged (float v);
    void keyboardControl1Changed (float v);
    void keyboardControl2Changed (float v);
    void filterTypeChanged (float v);
    void envTypeChanged (float v);
    void decayModeChanged (float v);

    //==============================================================================
    FilterStage stage;
    FirstOrderSection preEmphasis { 1.0f, 1.1764705f, 1.0f, 0.35294119f, 10000.0f };
    FirstOrderSection deEmphasis { 1.0f, 0.0f, 1.0f, 1.1111112f, 10000.0f };

    alignas (16) float batchWork[4 * maxBatchBlock] {}; // the ladder's input and output between begin and finish
    long batchLength = 0;

    float* signalBuffer = nullptr;
    float* workBuffer = nullptr;
    const int32_t* modulationBuffer = nullptr;

    float baseCutoff = 20000.0f;     // Hz
    float envKeyRatio = 1.0f;
    float modulationFactor = 1.0f;
    float resonance = 0.0f;
    float cutoffCeiling = 33075.0f;  // 0.75 × the module's rate

    int64_t samplePosition = -1;     // the voice's per-sample path; -1 outside it

    std::atomic<bool> coefficientsDirty { true };
    std::atomic<bool> fmSwitch { false };  // "FilterModState"
    std::atomic<bool> fmActive { false };  // the modulation runs per sample
    bool fmInUse = false;

    VcfCtrl ctrl;
    VintageMod* vintage;

    KRV_XModParameter frequency, emphasis, contour, attack, decay, sustain, release;
    vantik::StaticParameter keyboardControl1, keyboardControl2, filterType, envType, decayMode;

    bool decayModeOn = false;
    vantik::ryn::dsp::LinearRamp cutoffGlide { 0.05f, 1.0f, 20000.0f }; // follows "FilterFrequency"
    float lastEmphasis = 0.0f;
    float lastContour = 0.0f;      // octaves
    float lastAttack = 0.0f, lastDecay = 0.0f, lastSustain = 0.0f, lastRelease = 0.0f;
    vantik::ryn::dsp::LinearRamp cutoffOffsetGlide { 3000.0f, 1.0f };
    float cutoffScale = 1.0f;
    float cutoffOffset = 0.0f;     // Hz, follows the cutoff-offset glide
    float contourScale = 1.0f;
    float emphasisOffsetAftertouch = 0.0f;
    float emphasisOffsetVelocity = 0.0f;

    // The voice's note velocity and aftertouch (0 .. 1), written by the voice, and the amounts last delivered.
    float noteVelocity = 0.0f;
    float aftertouchLevel = 0.0f;
    float cutoffVelocityAmount = 0.0f;
    float contourVelocityAmount = 0.0f;
    float emphasisVelocityAmount = 0.0f;
    float cutoffAftertouchAmount = 0.0f;
    float emphasisAftertouchAmount = 0.0f;

private:
    float vintageOffset() const noexcept { return vintage->offset; }
    void applyCoefficients() noexcept;

    JUCE_DECLARE_NON_COPYABLE (Filter)
};
