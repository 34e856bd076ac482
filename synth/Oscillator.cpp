/*
 * Connects one voice oscillator's parameters to its OscVovi cores and to its mixer channel.
 * Parameter callbacks write pitch terms and modulation inputs into the cores and set their dirty
 * flags, and the cores apply these at their next pitch update. setBuffers binds a scratch buffer
 * as both the core's output and the mixer channel's input. processBlock renders into that buffer,
 * or only advances the phase when the channel is silent. PulseWidthOscillator adds a second core
 * that reads the falling sawtooth at the first core's phase plus the pulse width, and sums both
 * cores per sample. Per-sample modulation comes from the FM buffers or from the ModSrcMixer walk.
 */
#include "synth/Oscillator.h"
#include "VK_Shared_Lib/dsp/DspMath.h"

#include "synth/ModSrcMixer.h"
#include "synth/ParamOscBase.h"
#include "synth/ParameterIDs.h"
#include "synth/SourceMixer.h"
#include "synth/VintageMod.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr auto maxBlock = (std::int64_t) vantik::scratchBufferLength; // a scratch buffer
constexpr double twoPow32 = 4294967296.0;

/** A sample count handed in as float, held to what a scratch buffer holds (NaN and negatives give 0). */
std::int64_t toCount (float count) noexcept
{
    // Example: 3.7 gives 3 samples, -1 and NaN give 0, and anything at or above the scratch length
    // gives that length.
    if (! (count > 0.0f))
        return 0;
    return count >= (float) maxBlock ? maxBlock : (std::int64_t) count;
}

/** A choice value as a table index 0..5. */
std::size_t choiceIndex (float choice) noexcept
{
    // Truncates: 2.9 gives 2, anything from 5 up gives 5, and NaN or negative values give 0.
    const int i = choice > 0.0f ? (choice < 5.0f ? (int) choice : 5) : 0;
    return (std::size_t) i;
}


/** One table sample of a core at pitch p (pitch units), with the step recomputed and the level kept. */
float renderAtPitch (OscVovi& core, std::int64_t p) noexcept
{
    // Unlike OscVovi::update_pitch, this neither caps p at _pitch_max nor selects a level. The
    // level from the core's last pitch update stays, and only the step follows p.
    core._wt._pitch = (std::int32_t) std::clamp<std::int64_t> (p, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    core._wt._step = core.pitch_to_step (p);
    return core._wt.read_and_advance();
}
} // namespace

//==============================================================================
Oscillator::Oscillator (juce::AudioProcessorValueTreeState& tree, float rate, vantik::ryn::mppi::TimeUnit& clock,
                        VintageMod& vintage, vantik::MacroManager& macros)
    : XModdedBase (tree, rate, clock, macros),
      detuneParameter (clock, 10, 1, vantik::XModAdd),
      vintageMod (&vintage),
      waveformManager (WaveformManager::shared()),
      ampParameter (clock, 1, 1, vantik::XModAdd)
{
    osc.set_bank (waveformManager);
    osc.set_waveform (0);
}

Oscillator::~Oscillator() = default;

void Oscillator::setSampleRate (float rate)
{
    oscSampleRate = rate;
    osc.set_sample_freq (rate);

    for (auto* p : xModParameters)
        p->setSampleRate (rate);
}

void Oscillator::noteOn (int note, float velocity) { XModdedBase::noteOn (note, velocity); }

void Oscillator::noteOff() { XModdedBase::noteOff(); }

void Oscillator::initialiseParameters (juce::String waveformID, juce::String detuneID, juce::String rangeID,
                                       juce::String stateID, juce::String ampID, int oscNumber)
{
    oscIndex = oscNumber;

    initialiseParameter (waveformParameter, [this] (float x) { setOscWaveformCallback (x); }, waveformID);
    initialiseXModParameter (detuneParameter, [this] (float x) { setOscDetuneCallback (x); }, detuneID, 1);
    detuneParameter.clamp = false; // modulation may carry the detune beyond the knob's range
    initialiseParameter (rangeParameter, [this] (float x) { applyRange (x); }, rangeID);
    initialiseParameter (stateParameter, [this] (float x) { applyState (x); }, stateID);
    initialiseXModParameter (ampParameter, [this] (float x) { applyAmp (x); }, ampID, 1);
}

SourceBundle* Oscillator::mixerChannelRecord() const noexcept
{
    // Null when no mixer is attached or the channel number is out of range; every caller then
    // leaves the mixer alone.
    if (sourceMixer == nullptr || mixerChannel >= (std::uint32_t) SourceMixer::NbrChn)
        return nullptr;
    return &sourceMixer->channel ((int) mixerChannel);
}

void Oscillator::setBuffers (BufType buffer, ScratchBank& bank)
{
    XModdedBase::setBuffers (bank);

    // An out-of-range buffer id is clamped into the scratch bank. The same buffer becomes the
    // core's output and the channel's input, so the mixer reads what processBlock writes. The
    // channel starts on at volume 4, the same scaling setOscAmpCallback keeps.
    const auto index = (std::size_t) std::clamp ((int) buffer, 0, (int) ScratchBank::size() - 1);
    float* b = bank[index].data();
    osc._out = b;

    if (auto* c = mixerChannelRecord())
    {
        c->_buf = b;
        c->_src = &osc;
        c->set_vol (4.0f);
        c->set_on (1.0f);
    }
}

void Oscillator::clearBuffers() { osc.restart_at_random_phase(); }

void Oscillator::refreshDrift() { osc.refresh_drift(); }

void Oscillator::setOscDetuneCallback (float semitones)
{
    detuneRaw = semitones;
    // Only oscillator 2 scales detune by detuneMultiplier; detuneRaw keeps the knob value.
    detune = oscIndex == 2 ? semitones * detuneMultiplier : semitones;
    osc._pitch_detune = detune;
    osc._pitch_dirty = true;
}

void Oscillator::setOscAmpCallback (float level)
{
    amp = level > 0.0f ? std::min (level, 1.0f) : 0.0f; // NaN gives 0

    // Example: level 0.5 gives channel volume 2, and 1.7 is held to 1, giving 4.
    if (auto* c = mixerChannelRecord())
        c->set_vol (4.0f * amp);
}

void Oscillator::setOscWaveformCallback (float choice)
{
    osc.set_waveform ((int) waveformToTable[choiceIndex (choice)]);
}

void Oscillator::setFmBuffer (const int* buffer) { osc._fm_buf = buffer; }

void Oscillator::setFmMode (bool on)
{
    // Block modulation on or off changes whether _fm_prev is added, so the next update recomputes
    // from the semitone terms.
    osc._fm_mode = on;
    osc._pitch_dirty = true;
}

void Oscillator::setPrevFmVal (int value)
{
    // Sets only _fm_dirty, so update_pitch keeps _pitch_base and adds the new value without
    // summing the semitone terms again.
    osc._fm_prev = value;
    osc._fm_dirty = true;
}

void Oscillator::setFmSampleState (bool perSample)
{
    // Marks the pitch dirty only on a real change, because the mode decides whether update_pitch
    // adds _fm_prev.
    if (perSample != osc._fm_per_sample)
        osc._pitch_dirty = true;
    osc._fm_per_sample = perSample;
}

void Oscillator::setKeyPitch (float semitones)
{
    osc._pitch_key = semitones;
    osc._pitch_dirty = true;
}

bool Oscillator::isChannelSilent() const noexcept
{
    const auto* c = mixerChannelRecord();
    return c != nullptr && c->is_silent();
}

void Oscillator::processBlock (float count)
{
    const auto n = toCount (count);

    if (isChannelSilent())
        osc.advance_phase (n); // silent: the phase keeps running, nothing is rendered
    else
        osc.process_block (n);
}

void Oscillator::applyRange (float choice)
{
    osc._pitch_range = ParamOscRange::semitones (choice);
    osc._pitch_dirty = true;
}

void Oscillator::applyState (float on)
{
    if (auto* c = mixerChannelRecord())
        c->set_on (on);
}

void Oscillator::applyAmp (float level)
{
    // The vintage offset is weighted for this oscillator and added before the 0..1 clamp. Without
    // a VintageMod the level passes unchanged.
    const float w = vintageMod != nullptr ? vintageMod->oscLevelWeight (oscIndex) : 0.0f;
    const float o = vintageMod != nullptr ? vintageMod->offset : 0.0f;
    setOscAmpCallback (level + w * o);
}

//==============================================================================
PulseWidthOscillator::PulseWidthOscillator (juce::AudioProcessorValueTreeState& tree, float rate,
                                            vantik::ryn::mppi::TimeUnit& clock, VintageMod& vintage,
                                            vantik::MacroManager& macros)
    : Oscillator (tree, rate, clock, vintage, macros),
      pwmParameter (clock, 1, 1, vantik::XModAdd)
{
    // The second core always reads the falling sawtooth; choices 2 to 5 all read the rising one in the first.
    osc2.set_bank (waveformManager);
    osc2.set_waveform (2);

    const std::int32_t map[6] { 0, 1, 3, 3, 3, 3 };
    std::copy (std::begin (map), std::end (map), waveformToTable);
}

PulseWidthOscillator::~PulseWidthOscillator() = default;

void PulseWidthOscillator::setSampleRate (float rate)
{
    Oscillator::setSampleRate (rate);
    osc2.set_sample_freq (rate);
}

void PulseWidthOscillator::noteOn (int note, float velocity) { Oscillator::noteOn (note, velocity); }

void PulseWidthOscillator::noteOff() { Oscillator::noteOff(); }

void PulseWidthOscillator::initialiseParameters (juce::String waveformID, juce::String detuneID, juce::String rangeID,
                                                 juce::String stateID, juce::String ampID, int oscNumber)
{
    oscIndex = oscNumber;

    initialiseParameter (waveformParameter, [this] (float x) { setOscWaveformCallback (x); }, waveformID);
    initialiseParameter (detuneRamped, [this] (float x) { setOscDetuneCallback (x); }, detuneID);
    initialiseParameter (rangeParameter, [this] (float x) { applyRange (x); }, rangeID);
    initialiseParameter (stateParameter, [this] (float x) { applyState (x); }, stateID);
    initialiseXModParameter (ampParameter, [this] (float x) { applyAmp (x); }, ampID, 1);
    initialiseXModParameter (pwmParameter, [this] (float x) { pwm.set (x); }, ParameterIDs::Osc1PWM, 1);
}

void PulseWidthOscillator::setBuffers (BufType buffer, ScratchBank& bank)
{
    Oscillator::setBuffers (buffer, bank);
    // Both cores and the pulse renderer share one buffer. In pulse mode renderPulse writes the sum
    // of both cores into it.
    out = osc._out;
    osc2._out = osc._out;
}

void PulseWidthOscillator::clearBuffers()
{
    osc.restart_at_random_phase();
    osc2.restart_at_random_phase();
    pwm.snap();
}

void PulseWidthOscillator::refreshDrift()
{
    osc.refresh_drift();
    osc2.refresh_drift();
}

void PulseWidthOscillator::setOscDetuneCallback (float semitones)
{
    // Unlike the base callback, no detuneMultiplier is applied. Both cores get the same detune, so
    // their pitches stay equal.
    detune = semitones;
    for (auto* core : { &osc, &osc2 })
    {
        core->_pitch_detune = semitones;
        core->_pitch_dirty = true;
    }
}

void PulseWidthOscillator::setOscWaveformCallback (float choice)
{
    Oscillator::setOscWaveformCallback (choice);

    // Choices above 2 select pulse rendering. Choices 3, 4 and 5 also pick widthPreset from
    // ParamOscPulse::_width_arr, so 4.5 gives entry 1.
    const bool pulse = choice > 2.0f;
    pulseMode.store (pulse);

    const int c = (int) choiceIndex (choice);
    if (pulse && c >= 3 && c <= 5)
        widthPreset = ParamOscPulse::_width_arr[c - 3];
}

void PulseWidthOscillator::setFmBuffer (const int* buffer)
{
    osc._fm_buf = buffer;
    osc2._fm_buf = buffer;
}

void PulseWidthOscillator::setFmMode (bool on)
{
    for (auto* core : { &osc, &osc2 })
    {
        core->_fm_mode = on;
        core->_pitch_dirty = true;
    }
}

void PulseWidthOscillator::setPrevFmVal (int value)
{
    fmPrev = value;
    for (auto* core : { &osc, &osc2 })
    {
        core->_fm_prev = value;
        core->_fm_dirty = true;
    }
}

void PulseWidthOscillator::setFmSampleState (bool perSample)
{
    fmPerSample = perSample;
    for (auto* core : { &osc, &osc2 })
    {
        if (perSample != core->_fm_per_sample)
            core->_pitch_dirty = true;
        core->_fm_per_sample = perSample;
    }
}

void PulseWidthOscillator::setKeyPitch (float semitones)
{
    for (auto* core : { &osc, &osc2 })
    {
        core->_pitch_key = semitones;
        core->_pitch_dirty = true;
    }
}

void PulseWidthOscillator::applyRange (float choice)
{
    const float semitones = ParamOscRange::semitones (choice);
    for (auto* core : { &osc, &osc2 })
    {
        core->_pitch_range = semitones;
        core->_pitch_dirty = true;
    }
}

float PulseWidthOscillator::currentWidth() const noexcept
{
    // The width is the preset plus half the PWM value plus the weighted vintage offset, held to
    // 0.025..0.975. For example, preset 0.5 with PWM 0.2 and no vintage gives 0.6.
    const float vintage = vintageMod != nullptr ? vintageMod->weight (VintageMod::PulseWidth) * vintageMod->offset : 0.0f;
    const float w = widthPreset + 0.5f * pwm.get_current() + vintage;
    return w > 0.025f ? std::min (w, 0.975f) : 0.025f; // NaN gives the narrowest
}

void PulseWidthOscillator::processBlock (float count)
{
    const auto n = toCount (count);

    if (isChannelSilent())
    {
        osc.advance_phase (n);
        osc2.advance_phase (n);
        return;
    }

    // Outside pulse mode only the first core renders. The second core's phase is not advanced
    // here, since renderPulse sets it from the first core's phase each sample.
    if (! pulseMode.load())
    {
        osc.process_block (n);
        return;
    }

    renderPulse (n, count);
}

void PulseWidthOscillator::renderPulse (std::int64_t n, float count)
{
    // The width is read once, after pwm advances by n, and it holds for every sample of the block.
    pwm.advance ((long) n);
    const double width = currentWidth();

    osc.update_pitch();
    // c is the first core's base pitch. Both cores use it unless per-sample modulation comes from
    // the FM buffers.
    const std::int64_t c = osc._pitch_base;
    osc2.update_pitch();

    // Starts the mixer's walk over n samples, so next_sample can be called once for each rendered
    // sample.
    if (modSrcMixer != nullptr)
        modSrcMixer->begin_per_sample (n);

    // e starts from the previous block's value. After that it carries the mixer's sample from one
    // step earlier.
    std::int32_t e = fmPrev;

    for (std::int64_t i = 0; (float) i < count && i < maxBlock; ++i)
    {
        // The second core follows the first one a pulse width later.
        double a = osc.get_phase_cycles() + width;
        // Wraps the offset phase and keeps it below the end of the cycle. For example, phase 0.7
        // with width 0.5 gives 0.2, so the second core reads at 0.2 times its table size, with the
        // fraction in the low 32 bits.
        while (a > 1.0)
            a -= 1.0;
        a = std::clamp (a, 0.0, 0.999);
        const double q = (double) osc2._wt._size * a;
        const double whole = std::floor (q);
        osc2._wt._phase = ((std::uint64_t) whole << 32) | ((std::uint64_t) ((q - whole) * twoPow32) & 0xFFFFFFFFull);

        std::int64_t p1 = c, p2 = c;
        bool selfComputed = false;

        // There are three pitch cases. With modulation off, both cores play at c. With
        // osc3ControlParameter set and per-sample FM, each core plays its base pitch plus its FM
        // buffer sample. Otherwise both cores play at c + e from the mixer walk.
        if (oscModStateParameter != nullptr && oscModStateParameter->getValue() != 0.0f)
        {
            if (osc3ControlParameter != nullptr && osc3ControlParameter->getValue() != 0.0f && fmPerSample)
            {
                osc.update_pitch();
                p1 = (std::int64_t) osc._pitch_base + (osc._fm_buf != nullptr ? osc._fm_buf[i] : 0);
                osc2.update_pitch();
                p2 = (std::int64_t) osc2._pitch_base + (osc2._fm_buf != nullptr ? osc2._fm_buf[i] : 0);
            }
            else
            {
                p1 = p2 = c + e;
                selfComputed = true;
            }
        }

        const float s1 = renderAtPitch (osc, p1);
        const float s2 = renderAtPitch (osc2, p2);

        // A rising sawtooth plus a falling one offset by the width sum to a pulse.
        if (out != nullptr)
            out[i] = s1 + s2;

        // The mixer's next sample times modAmount, truncated with saturation to pitch units,
        // becomes the modulation for the following sample.
        if (selfComputed && modSrcMixer != nullptr)
            e = vantik::ryn::dsp::trunc_to_int32_saturating (modSrcMixer->next_sample() * modAmount);
    }
}
