#pragma once

#include "synth/FirstOrderSection.h"
#include "synth/KRV_XModParameter.h"
#include "synth/KorvalindeAudioProcessorBase.h"
#include "synth/VcaEnv.h"
#include "VK_Shared_Lib/parameters/VK_XModdedProcessor.h"

#include <cstdint>

/** The voice's amplifier: runs the amplifier envelope, bends it with a soft saturation above 0.9, applies
    it to the voice signal, removes DC with a first-order high-pass at 27 Hz and limits the result to ±1.
    An idle envelope tells the voice its note has ended.

    The voice runs processBlock once per sub-block, or on its feedback path prepareSampleEnvelope once per
    sub-block and processSample for every sample (with samplePosition set). Audio thread only; nothing
    allocates. */
class Vca : public vantik::XModdedProcessor<KorvalindeAudioProcessorBase>
{
public:
    Vca (juce::AudioProcessorValueTreeState& tree, float sampleRate, vantik::ryn::mppi::TimeUnit& modulationClock,
         vantik::MacroManager& macroManager);
    ~Vca() override;

    void setSampleRate (float rate) override;
    void noteOn (int note, float velocity) override;
    void noteOff() override;

    /** Runs the attack, sustain, decay (unless skipDecay) and release callbacks with their current values. */
    void refreshAdsrParams (bool skipDecay);

    /** The envelope buffer (BufAmpEnv) and the voice's mono signal (BufVoice). */
    void setSignalBuffers (float* envelope, float* signal) noexcept;

    /** Envelope, saturation, high-pass and limit over n samples of the signal buffer, in place. */
    void processBlock (long n) noexcept;
    /** Fills the envelope buffer with n saturated gains for the per-sample path. */
    void prepareSampleEnvelope (long n) noexcept;
    /** One sample of the per-sample path: × the gain at samplePosition, high-pass, limit. */
    float processSample (float x) noexcept;

    bool isIdle() const noexcept { return vcaEnv.env.is_idle(); }
    float getEnvelopeLevel() const noexcept { return vcaEnv.env.get_level(); }

    /** Voice reset: envelope idle at 0, high-pass memories cleared, sample position -1. */
    void reset() noexcept;

    static float attackTime (float v) noexcept;
    static float decayReleaseTime (float v) noexcept;
    /** The gain the saturation gives an envelope level: unchanged up to 0.9, bent above (0.948 at 1). */
    static float saturate (float level) noexcept
    {
        const float d = level - 0.9f;
        const float a = d + (d < 0.0f ? -d : d);
        return level - 1.3f * (a * a);
    }

    // Parameter callbacks, v in the parameter's own units.
    void attackChanged (float v);
    void decayChanged (float v);
    void sustainChanged (float v);
    void releaseChanged (float v);
    void decayModeChanged (float v);
    void envTypeChanged (float v);

    VcaEnv vcaEnv;
    FirstOrderSection highPass { 0.0f, 1.0f, 1.0f, 1.0f, 27.0f };
    int64_t samplePosition = -1;

    KRV_XModParameter attack, decay, sustain, release;
    vantik::StaticParameter decayMode, envType;

    bool decayModeOn = false;
    float shortReleaseTime = 0.1f;
    float lastAttack = 0.0f, lastDecay = 0.0f, lastSustain = 0.0f, lastRelease = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE (Vca)
};
