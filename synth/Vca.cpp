/*
 * Drives one voice's amplifier. The constructor sets up the RC envelope and the DC-removing
 * high-pass, then wires each envelope parameter to a callback that converts the knob value and
 * writes it into the envelope. Audio runs either as processBlock over a whole sub-block, or as
 * prepareSampleEnvelope followed by processSample for each sample; both paths share vcaEnv's
 * envelope buffer. The release time is derived in releaseChanged from the envelope type, the decay
 * mode and the last decay. So whenever one of those changes, the callbacks rerun each other
 * through refreshAdsrParams.
 */
#include "synth/Vca.h"
#include "synth/EnvelopeTables.h"
#include "synth/MiscFncCpp.h"
#include "synth/ParameterIDs.h"
#include "VK_Shared_Lib/dsp/BasicMixing.h"

#include <cmath>

namespace
{
// Breakpoint tables for EnvelopeTables::lookup. The X arrays hold knob values and the Y arrays the
// times they map to: an attack knob of 3.0 gives 1.0, and a decay or release knob of 5.0 gives
// 14.0.
constexpr float attackX[EnvelopeTables::size] { 0.001f, 0.01f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 3.0f, 5.0f, 7.5f, 10.0f, 12.0f };
constexpr float attackY[EnvelopeTables::size] { 0.001f, 0.07f, 0.14f, 0.27f, 0.4f, 0.5f, 0.6f, 1.0f, 3.25f, 5.7f, 8.1f, 11.0f };
constexpr float decayX[EnvelopeTables::size] { 0.008f, 0.01f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 3.0f, 5.0f, 7.5f, 10.0f, 48.0f };
constexpr float decayY[EnvelopeTables::size] { 0.008f, 0.35f, 0.65f, 0.9f, 1.1f, 1.5f, 1.9f, 4.95f, 14.0f, 20.0f, 30.0f, 48.0f };

// Upper bound for the four-stage release in releaseChanged; it equals the last entry of the decay
// table.
constexpr float longestRelease = 48.0f;
} // namespace

Vca::Vca (juce::AudioProcessorValueTreeState& tree, float rate, vantik::ryn::mppi::TimeUnit& clock, vantik::MacroManager& macros)
    : vantik::XModdedProcessor<KorvalindeAudioProcessorBase> (tree, rate, clock, macros),
      attack (clock, 4, 1, vantik::XModExponent),
      decay (clock, 4, 1, vantik::XModExponent),
      sustain (clock, 4, 1, vantik::XModExponent),
      release (clock, 4, 1, vantik::XModExponent)
{
    auto& env = vcaEnv.env;
    env.attackOvershoot = 1.6f;
    env.releaseRatio = 0.0001f;
    env.sustainTime = 1999.0f;
    env.releaseTime = 0.1f;
    // The envelope and the high-pass both take their coefficients from the rate, so both are
    // redone here and again in setSampleRate.
    env.set_sample_freq (rate);
    highPass.design (rate);

    using namespace ParameterIDs;
    // Each callback converts the knob value and pushes it into the envelope. decayMode and envType
    // are plain parameters whose callbacks rerun the whole ADSR set.
    initialiseXModParameter (attack, [this] (float v) { attackChanged (v); }, VcaAttack, 1);
    initialiseXModParameter (decay, [this] (float v) { decayChanged (v); }, VcaDecay, 1);
    initialiseXModParameter (sustain, [this] (float v) { sustainChanged (v); }, VcaSustain, 1);
    initialiseXModParameter (release, [this] (float v) { releaseChanged (v); }, VcaRelease, 1);
    initialiseParameter (decayMode, [this] (float v) { decayModeChanged (v); }, DecayMode);
    initialiseParameter (envType, [this] (float v) { envTypeChanged (v); }, EnvType);
}

Vca::~Vca() = default;

float Vca::attackTime (float v) noexcept { return EnvelopeTables::lookup (attackX, attackY, v); }
float Vca::decayReleaseTime (float v) noexcept { return EnvelopeTables::lookup (decayX, decayY, v); }

void Vca::setSampleRate (float rate)
{
    // The negated comparison rejects NaN as well as zero and negative rates, so the previous
    // coefficients stay in place.
    if (! (rate > 0.0f) || ! std::isfinite (rate))
        return;

    vcaEnv.env.set_sample_freq (rate);
    highPass.design (rate);

    // The base stores the rate and hands it to every parameter of the module, the modulated ones among them.
    vantik::XModdedProcessor<KorvalindeAudioProcessorBase>::setSampleRate (rate);
}

void Vca::noteOn (int note, float velocity)
{
    vcaEnv.env.note_on();
    vantik::XModdedProcessor<KorvalindeAudioProcessorBase>::noteOn (note, velocity);
}

void Vca::noteOff()
{
    vcaEnv.env.note_off();
    vantik::XModdedProcessor<KorvalindeAudioProcessorBase>::noteOff();
}

void Vca::refreshAdsrParams (bool skipDecay)
{
    // Release runs after decay so that, in the three-control contour, it copies the freshly
    // computed lastDecay.
    attackChanged (attack.getValue());
    sustainChanged (sustain.getValue());
    if (! skipDecay)
        decayChanged (decay.getValue());
    releaseChanged (release.getValue());
}

void Vca::setSignalBuffers (float* envelope, float* signal) noexcept
{
    vcaEnv.envelopeBuffer = envelope;
    vcaEnv.signalBuffer = signal;
}

//==============================================================================
void Vca::processBlock (long n) noexcept
{
    float* signal = vcaEnv.signalBuffer;
    // Without the signal and envelope buffers there is nothing to work on, so the block is left
    // untouched.
    if (n <= 0 || signal == nullptr || vcaEnv.envelopeBuffer == nullptr)
        return;

    auto& env = vcaEnv.env;

    // In the sustain stage the level is constant. The envelope is only advanced, and one saturated
    // gain scales the whole block instead of a per-sample envelope.
    if (env.get_stage() == KRV_AdsrRC::sustain)
    {
        env.skip_block (n);
        vantik::ryn::dsp::BasicMixing::scale_1_v (signal, n, saturate (env.get_level()));
    }
    else
    {
        env.process_block (vcaEnv.envelopeBuffer, n);
        MiscFncCpp::saturate_env_and_multiply (signal, vcaEnv.envelopeBuffer, n);
    }

    // The high-pass runs after the gain and the clip runs last, so the output always ends within
    // ±1.
    highPass.process (signal, n);
    MiscFncCpp::clip (signal, n);
}

void Vca::prepareSampleEnvelope (long n) noexcept
{
    float* envelope = vcaEnv.envelopeBuffer;
    if (n <= 0 || envelope == nullptr)
        return;

    auto& env = vcaEnv.env;

    if (env.get_stage() == KRV_AdsrRC::sustain)
    {
        env.skip_block (n);
        vantik::ryn::dsp::BasicMixing::fill (envelope, n, saturate (env.get_level()));
    }
    else
    {
        env.process_block (envelope, n);
        MiscFncCpp::saturate_env (envelope, n);
    }
}

float Vca::processSample (float x) noexcept
{
    // samplePosition is -1 after reset, which gives a gain of 0 until the voice sets a position.
    // The caller must keep it below the n last passed to prepareSampleEnvelope.
    const float g = (samplePosition >= 0 && vcaEnv.envelopeBuffer != nullptr) ? vcaEnv.envelopeBuffer[samplePosition] : 0.0f;
    const float y = highPass.processSample (x * g);
    return y < -1.0f ? -1.0f : (y > 1.0f ? 1.0f : y);
}

void Vca::reset() noexcept
{
    vcaEnv.env.reset();
    highPass.clear();
    samplePosition = -1;
}

//==============================================================================
void Vca::attackChanged (float v)
{
    lastAttack = attackTime (v);
    vcaEnv.env.set_attack_time (lastAttack);
}

void Vca::decayChanged (float v)
{
    // When envType is 0, the refresh below recomputes release from the new lastDecay. It skips
    // decay, because calling decayChanged again would recurse without end.
    lastDecay = decayReleaseTime (v);
    vcaEnv.env.set_decay_time (lastDecay);

    // The three-control contour derives its release from the decay.
    if (envType.getValue() == 0.0f)
        refreshAdsrParams (true);
}

void Vca::sustainChanged (float v)
{
    lastSustain = v;
    vcaEnv.env.set_sustain_level (v);
}

void Vca::releaseChanged (float v)
{
    float t;

    // In the four-stage contour the release knob gets its own table time, clamped between
    // shortReleaseTime and 48. In the three-control contour the knob is ignored: release is the
    // decay time when decay mode is on, otherwise shortReleaseTime (0.1 unless changed).
    if (envType.getValue() != 0.0f)
    {
        t = decayReleaseTime (v);
        if (t > longestRelease)
            t = longestRelease;
        if (t < shortReleaseTime)
            t = shortReleaseTime;
    }
    else
    {
        t = decayModeOn ? lastDecay : shortReleaseTime;
    }

    lastRelease = t;
    vcaEnv.env.set_release_time (t);
}

void Vca::decayModeChanged (float v)
{
    // Any nonzero value turns decay mode on; the refresh then recomputes the release from it.
    decayModeOn = v != 0.0f;
    refreshAdsrParams (false);
}

// The value is unused because decayChanged and releaseChanged read the type back through
// envType.getValue().
void Vca::envTypeChanged (float) { refreshAdsrParams (false); }
