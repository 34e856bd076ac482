/*
 * Implements one synth voice, plus the tempo-synced global LFO and the pan glide the voice owns.
 * The constructor registers every parameter once with a value callback, and those callbacks
 * recompute derived state such as pitches, modulation amounts and switches. For each sub-block,
 * startSubBlock calls updateParameters, which drains the change queues of the voice and its
 * modules and advances pitch bend and glide. It then either clears an idle voice or renders noise,
 * oscillator 3 and the modulation mixer, then oscillators 1 and 2, then the filter and amplifier,
 * by block or sample by sample around the feedback loop. mixVoice applies velocity gain,
 * aftertouch gain and pan into the left and right buffers. Note events only set flags (retrigger,
 * resetRequest, wasIdle, active), and the next updateParameters consumes them.
 */
#include "VoviVoice.h"
#include "synth/CpuOpt.h"
#include "synth/ParamOscBase.h"
#include "synth/ParameterIDs.h"
#include "VK_Shared_Lib/dsp/BasicMixing.h"

#include <algorithm>
#include <cmath>

static_assert (4 * VoviVoice::maxSubBlock <= (int) vantik::scratchBufferLength,
               "the filter's four-times work buffer for the longest sub-block fits in a scratch buffer");

namespace
{
using vantik::ryn::dsp::BasicMixing;

// Multiplier that oscModAmountChanged applies to the clamped 0..1 modulation amount before storing
// it in modAmount and osc1.modAmount.
constexpr float fullModScale = 46421.332f;
// Bounds that globalLfoRateChanged clamps the rate figure into, after aftertouch scaling.
constexpr float lfoRateMin = 1.0f / 64.0f;
constexpr float lfoRateMax = 256.0f;

template <typename T>
T clampTo (T v, T lo, T hi) noexcept
{
    // A NaN v fails both comparisons and is returned unchanged.
    return v < lo ? lo : (v > hi ? hi : v);
}
} // namespace

//==============================================================================
GlobalLfo::GlobalLfo (vantik::ryn::mppi::TimeUnit& c) : clock (&c)
{
    // The LFO hears tempo changes from the clock, and the destructor unregisters it, so the clock
    // must outlive the LFO.
    clock->addListener (this);
}

GlobalLfo::~GlobalLfo()
{
    clock->removeListener (this);
}

void GlobalLfo::tempoChanged (float)
{
    // The bpm argument is ignored; updatePeriod reads the tempo from the clock itself.
    updatePeriod();
}

void GlobalLfo::updatePeriod()
{
    const double bpm = clock->getBpm();
    if (bpm > 0.0)
        period = rate * 60.0 / bpm;
    lfo.set_period ((float) period);
}

//==============================================================================
void PanGlide::advance (long n) noexcept
{
    // A step of zero means no pan glide is running.
    if (step == 0.0)
        return;

    const double t = (double) target;
    const double d = step * (double) n;

    // min and max stop current exactly at the target. For example, current 0, target 0.5, step
    // 0.01 and n 64 give d 0.64, so current lands on 0.5.
    if (current < t)
        current = std::min (current + d, t);
    else if (current > t)
        current = std::max (current - d, t);

    // The exact comparison works because min and max return t itself once the target is reached,
    // and the glide then stops.
    if (current == t)
        step = 0.0;
}

//==============================================================================
VoviVoice::VoviVoice (ScratchBank& bank, juce::AudioProcessorValueTreeState& tree, float rate,
                      vantik::ryn::mppi::TimeUnit& xModClock, vantik::ryn::mppi::TimeUnit& globalLfoClock,
                      int index, vantik::MacroManager& macros, KRV_MidiModCurves& curves)
    : XModdedBase (tree, rate, xModClock, macros),
      voiceIndex (index),
      vintage (index),
      globalLfo (globalLfoClock),
      macroStage (tree, index, rate, xModClock, macros, curves),
      externalInputAmp (xModClock, 16, 1, vantik::XModAdd),
      osc1 (tree, 2.0f * rate, xModClock, vintage, macros),
      osc2 (tree, 2.0f * rate, xModClock, vintage, macros),
      osc3 (tree, 2.0f * rate, xModClock, vintage, macros),
      oscillators { &osc1, &osc2, &osc3 },
      oscModMix (xModClock, 1, 1, vantik::XModAdd),
      oscModAmount (xModClock, 1, 1, vantik::XModAdd),
      noiseAmp (xModClock, 1, 1, vantik::XModAdd),
      globalLfoRate (xModClock, -8, 1, vantik::XModExponent),
      vca (tree, 2.0f * rate, xModClock, macros),
      filter (tree, 2.0f * rate, xModClock, vintage, macros),
      glide (xModClock, 1, 1, vantik::XModAdd),
      globalTune (xModClock, 20, 1, vantik::XModAdd),
      outputPan (xModClock, 1, 1, vantik::XModAdd)
{
    // Buffers must be assigned first, because the initialise methods below take buffer pointers
    // from the bank.
    setBuffers (bank);

    // Every voice seeds its pan generator differently, so that "Random" spreads a chord on fresh voices.
    randomSeed = 1 + (int64_t) voiceIndex;

    // Patch manager: the processor that owns the parameter tree lends its own.
    if (auto* processorBase = dynamic_cast<KorvalindeAudioProcessorBase*> (&tree.processor))
    {
        patchManager = processorBase->getPatchManager();
        // The voice listens for patch changes only when the processor supplies a manager.
        if (patchManager != nullptr)
            patchManager->addListener (this);
    }

    // Modules run at twice the host rate; a rate that is not positive is ignored.
    setSampleRate (rate);

    resetVoice();
    // The voice starts resting on note 48 with no glide and a glide time of zero, until the Glide
    // callback first runs.
    glideStart = glideEnd = keyPitch = 48.0f;
    glideStep.exchange (0.0f);
    glideTime.exchange (0.0f);

    initialiseOwnParameters();

    if (macroManager != nullptr)
    {
        // Vintage and pan spread are offered to the macro manager only when one exists.
        macroManager->addParameter (&vintageParameter);
        macroManager->addParameter (&panSpread);
    }

    // Every XMod parameter of the voice, the oscillators, the filter and the amplifier follows
    // this voice's global LFO.
    for (auto* p : parameters)
        if (auto* x = dynamic_cast<KRV_XModParameter*> (p))
            x->followGlobalLfo (&globalLfo.lfo);

    // Until a parameter is first ticked, the state it drives keeps its construction value. Queue every
    // follower once, so the first sub-block brings the whole voice to the host parameters' values.
    for (auto* p : parameters)
        p->pushToFirstQueue();

    // The macro stage's parameters are kept apart from the voice's list, so they are queued
    // separately.
    for (auto* p : macroStage.getParameters())
        p->pushToFirstQueue();

    // One count of what waits in the queues of every module of the voice, for isDormant.
    countQueuedChangesIn (queuedChanges);
    // isDormant reports true only when this shared count is zero.
    for (auto* o : oscillators)
        o->countQueuedChangesIn (queuedChanges);
    macroStage.countQueuedChangesIn (queuedChanges);
    filter.countQueuedChangesIn (queuedChanges);
    vca.countQueuedChangesIn (queuedChanges);

    // The list grew in doubling steps while the modules' lists were appended: it keeps only what it holds.
    parameters.shrink_to_fit();
}

VoviVoice::~VoviVoice() = default;

//==============================================================================
void VoviVoice::initialiseOwnParameters()
{
    using namespace ParameterIDs;

    // No callback: startNote reads this value on demand.
    initialiseParameter (legatoPortamento, {}, LegatoPortamento);
    initialiseXModParameter (glide, [this] (float v) { glideChanged (v); }, Glide, 1);
    initialiseXModParameter (globalTune, [this] (float v) { globalTuneChanged (v); }, GlobalTune, 1);
    initialiseParameter (pitchBend, [this] (float v) { pitchBendChanged (v); }, PitchBend);
    // The bend ramp glides over 0.02 and starts at zero; pitchBendChanged sets its target.
    pitchBendRamp.ramp_time.store (0.02f);
    pitchBendRamp.jump_to (0.0f);
    // The range has no callback of its own. It is read only when a bend value arrives, so a new
    // range takes effect with the next bend.
    initialiseParameter (pitchBendRange, [] (float) {}, PitchBendRange);
    // The mod wheel feeds oscModAmountChanged, so OscModAmount is recomputed with its stored
    // value.
    initialiseParameter (modWheel, [this] (float) { reapply (oscModAmount); }, ModWheel);
    initialiseParameter (vintageParameter, [this] (float v) { vintageChanged (v); }, Vintage);

    initialiseOscillators();

    initialiseParameter (osc3ControlState, [this] (float v) { osc3ControlChanged (v); }, Osc3ControlState);

    initialiseMidiMappers();

    initialiseXModParameter (oscModMix, [this] (float v) { oscModMixChanged (v); }, OscModMix, 1);
    initialiseXModParameter (oscModAmount, [this] (float v) { oscModAmountChanged (v); }, OscModAmount, 1);
    initialiseParameter (oscModState, [this] (float v) { oscModStateChanged (v); }, OscModState);
    initialiseParameter (filterModState, [this] (float v) { filterModStateChanged (v); }, FilterModState);
    initialiseXModParameter (noiseAmp, [this] (float v) { noiseAmpChanged (v); }, NoiseAmp, 1);
    // Turns the noise channel of the source mixer on or off.
    initialiseParameter (noiseState, [this] (float v) { sourceMixer.channel (SourceMixer::ChnNoise).set_on (v); }, NoiseState);
    // A nonzero value turns on the noise generator's filter.
    initialiseParameter (pinkNoiseState, [this] (float v) { noiseGen.select_filter (v != 0.0f); }, PinkNoiseState);

    // Noise channel and the global LFO's output.
    auto& noise = sourceMixer.channel (SourceMixer::ChnNoise);
    // The noise channel reads BufNoise, which noiseGen writes. Its volume stays at zero until the
    // NoiseAmp callback sets it.
    noise._buf = buffer (BufNoise);
    noise._src = nullptr;
    noise._vol = 0.0f;
    noise.set_on (1.0f);
    noiseGen._out = buffer (BufNoise);
    globalLfo.out = buffer (BufGlobalLfo);

    initialiseXModParameter (globalLfoRate, [this] (float v) { globalLfoRateChanged (v); }, GlobalLfoRate, 1);
    // The stored value is shifted by one, so 0 selects LFO type 1.
    initialiseParameter (globalLfoWave, [this] (float v) { globalLfo.lfo.set_type ((int) (v + 1.0f)); }, GlobalLfoWave);
    initialiseParameter (globalLfoSync, [this] (float v) { globalLfoSyncChanged (v); }, GlobalLfoSync);
    initialiseParameter (modMixLeft, [this] (float v) { modSrcMixer.set_left (v != 0.0f); }, ModMixLeft);
    initialiseParameter (modMixRight, [this] (float v) { modSrcMixer.set_right (v != 0.0f); }, ModMixRight);

    // Modulation sources and the voice's mono buffer.
    modSrcMixer.set_source (ModSrcMixer::SrcOsc3, buffer (BufOsc3));
    modSrcMixer.set_source (ModSrcMixer::SrcNoise, buffer (BufNoise));
    modSrcMixer.set_source (ModSrcMixer::SrcGlobalLfo, buffer (BufGlobalLfo));
    modSrcMixer.set_source (ModSrcMixer::SrcFilterEnv, buffer (BufFilterEnv));
    modSrcMixer._out = buffer (BufModMix);
    sourceMixer._out = buffer (BufVoice);

    // The filter reads the voice signal and BufOsc1, and reads BufModMix as 32-bit integers, which
    // is the form to_filter_fm writes in renderActive.
    filter.setSignalBuffers (buffer (BufVoice), buffer (BufOsc1), reinterpret_cast<const int32_t*> (buffer (BufModMix)));
    // Appending the filter's and amplifier's parameters lets the voice's loops (sample rate, LFO
    // following, first push, killRamp) reach them.
    parameters.insert (parameters.end(), filter.getParameters().begin(), filter.getParameters().end());
    vca.setSignalBuffers (buffer (BufAmpEnv), buffer (BufVoice));
    parameters.insert (parameters.end(), vca.getParameters().begin(), vca.getParameters().end());

    // The external input: a channel of zeros that the feedback path adds the voice's output to.
    auto& external = sourceMixer.channel (SourceMixer::ChnFeedback);
    // The external channel's buffer is zeroed; in the feedback path the loop sample comes from
    // process_feedback_sample instead.
    external._buf = buffer (BufExtInput);
    external._src = nullptr;
    external.set_on (1.0f);
    std::fill ((*bufferBank)[BufExtInput].begin(), (*bufferBank)[BufExtInput].end(), 0.0f);

    // feedbackLevel is only read at the start of each feedback sub-block.
    initialiseXModParameter (externalInputAmp, [this] (float v) { feedbackLevel = v; }, ExternalInputAmp, 1);
    initialiseParameter (externalInputState, [this] (float v) { feedbackOn.exchange (v != 0.0f); }, ExternalInputState);

    external.set_on (1.0f);
    outputPanRamp.ramp_rate.store (1.0f);
    outputPanRamp.ramp_time.store (4096.0f);
    // The output pan ramp starts centred.
    outputPanRamp.jump_to (0.0f);
    // The glide time is in seconds against panGlide.rate. At 44100 the step is 1/441 per sample,
    // so a pan change of 1 takes 441 samples.
    panGlide.time = 0.01f;
    panGlide.target = 0.0f;
    panGlide.current = 0.0;
    panGlide.step = 0.0;
    // Both gain ramps start at zero. mixVoice uses the aftertouch ramp as 1 plus its value, so
    // zero means unity gain.
    for (auto* r : { &midiMod.aftertouchGainRamp, &midiMod.velocityGainRamp })
    {
        r->ramp_rate.store (1.0f);
        r->ramp_time.store (4096.0f);
        r->jump_to (0.0f);
    }

    initialiseXModParameter (outputPan, [this] (float v) { outputPanRamp.set (v); }, OutputPan, 1);
    // Pan spread and pan mode are read in startNote and mixVoice, so their callbacks do nothing.
    initialiseParameter (panSpread, [] (float) {}, PanSpread);
    initialiseParameter (panMode, [] (float) {}, PanMode);
    initialiseParameter (polyphony, {}, Polyphony);
    initialiseParameter (polyState, {}, PolyState);
    initialiseParameter (unisonState, {}, UnisonState);
}

void VoviVoice::initialiseOscillators()
{
    using namespace ParameterIDs;
    auto& bank = *bufferBank;

    // Only oscillator 1 gets the modulation mixer and pointers to the OscModState and
    // Osc3ControlState parameters.
    osc1.sourceMixer = &sourceMixer;
    osc1.mixerChannel = 0;
    osc1.modSrcMixer = &modSrcMixer;
    osc1.oscModStateParameter = &oscModState;
    osc1.osc3ControlParameter = &osc3ControlState;
    osc1.setBuffers (BufOsc1, bank);
    // All three oscillators read their FM input from BufModMix as integers.
    osc1.setFmBuffer (reinterpret_cast<const int*> (buffer (BufModMix)));
    osc1.initialiseParameters (Osc1Waveform, Osc1Detune, Osc1Range, Osc1State, Osc1Amp, 0);

    osc2.sourceMixer = &sourceMixer;
    osc2.mixerChannel = 1;
    osc2.setBuffers (BufOsc2, bank);
    osc2.setFmBuffer (reinterpret_cast<const int*> (buffer (BufModMix)));

    osc3.sourceMixer = &sourceMixer;
    osc3.mixerChannel = 2;
    osc3.setBuffers (BufOsc3, bank);
    osc3.setFmBuffer (reinterpret_cast<const int*> (buffer (BufModMix)));

    // Oscillators 2 and 3 map their six waveform choices to table indices, set before
    // initialiseParameters runs. The two maps differ only in their second entry.
    const int32_t map2[6] { 0, 1, 3, 4, 7, 8 };
    std::copy (std::begin (map2), std::end (map2), osc2.waveformToTable);
    osc2.initialiseParameters (Osc2Waveform, Osc2Detune, Osc2Range, Osc2State, Osc2Amp, 1);

    const int32_t map3[6] { 0, 2, 3, 4, 7, 8 };
    std::copy (std::begin (map3), std::end (map3), osc3.waveformToTable);
    osc3.initialiseParameters (Osc3Waveform, Osc3Detune, Osc3Range, Osc3State, Osc3Amp, 2);

    // Replaces the range callback set by initialiseParameters, so a range change also re-runs the
    // per-sample rule.
    osc3.rangeParameter.valueCallback = [this] (float v) { osc3RangeChanged (v); };

    for (auto* o : oscillators)
        parameters.insert (parameters.end(), o->getParameters().begin(), o->getParameters().end());
}

void VoviVoice::initialiseMidiMappers()
{
    // The re-apply functions capture this and run the voice's own OscModAmount and GlobalLfoRate
    // callbacks when a mapper changes a term they use.
    VoiceMidiModulation::Targets targets { filter, macroStage,
                                           [this] { reapply (oscModAmount); },
                                           [this] { reapply (globalLfoRate); } };
    midiMod.addAftertouchDestinations (aftertouchMapper, targets);
    midiMod.addVelocityDestinations (velocityMapper, targets);
}

//==============================================================================
void VoviVoice::reapply (vantik::Parameter& p)
{
    // Re-runs a callback with the stored value, so derived state is recomputed when another input
    // it depends on changes. Parameters without a callback are skipped.
    if (p.valueCallback)
        p.valueCallback (p.getValue());
}

float VoviVoice::osc3KeyPitch() const
{
    // Under keyboard control oscillator 3 follows the key pitch; otherwise it sits at 60.
    return osc3ControlState.targetValue.load() != 0.0f ? keyPitch : 60.0f;
}

void VoviVoice::glideChanged (float v)
{
    double a = v;

    // The vintage offset is added only for glides of at least 0.005, so a zero glide stays exact.
    // Glide 0.5 with offset 0.15 gives 0.54439, and t ≈ 0.0454.
    if (a >= 0.005)
        a = clampTo (a + (double) vintage.offset / 0.15 * 0.04439, 0.0, 1.0);

    float t = (float) (a / 12.0);
    // The floor keeps t above zero, since the step rescale below and startNote divide by it.
    if (t < 0.00001f)
        t = 0.00001f;

    // A glide in progress continues at the new speed.
    const float old = glideTime.load();
    // The step is inversely proportional to the glide time, so halving t from 0.1 to 0.05 doubles
    // a running step.
    glideStep.exchange (glideStep.load() * old / t);
    glideTime.exchange (t);
}

void VoviVoice::globalTuneChanged (float v)
{
    // tune is added to every oscillator's key pitch.
    tune = v;
    updateOscillatorPitches();
}

void VoviVoice::pitchBendChanged (float v)
{
    // The target is the value times the range, so 0.5 with range 2 gives 1. The flag makes
    // updateParameters refresh the pitches even if the ramp does not move.
    pitchBendRamp.set (v * pitchBendRange.getValue());
    pitchBendDelivered = true;
}

void VoviVoice::vintageChanged (float v)
{
    // Callbacks divide by 0.15 again, so they see driftFactor times v. Every parameter whose
    // callback adds the offset is re-applied below.
    vintage.offset = vintage.driftFactor() * v * 0.15f;

    for (auto* p : { &filter.frequency, &filter.emphasis, &filter.contour, &filter.attack,
                     &filter.decay, &filter.sustain, &filter.release })
        reapply (*p);

    reapply (filter.keyboardControl1);
    reapply (filter.keyboardControl2);
    // The filter's fade takes the raw vintage value, without the drift factor.
    filter.stage.filter.fade = v;

    reapply (osc1.detuneRamped);
    reapply (osc1.ampParameter);
    reapply (osc2.detuneParameter);
    reapply (osc2.ampParameter);
    reapply (osc3.detuneParameter);
    reapply (osc3.ampParameter);

    reapply (noiseAmp);
    reapply (glide);
    reapply (oscModAmount);
    reapply (globalLfoRate);
}

void VoviVoice::osc3ControlChanged (float v)
{
    // Oscillator 3 uses FM only when oscillator modulation and keyboard control are both on;
    // oscModStateChanged applies the same rule.
    osc3.setFmMode (oscModState.getValue() != 0.0f && v != 0.0f);
    applyPerSampleRule();
    // The detune range is five times wider while oscillator 3 is not under keyboard control.
    osc3.detuneMultiplier = v != 0.0f ? 1.0f : 5.0f;
    // Re-running the detune callback with the raw value applies the new multiplier.
    osc3.setOscDetuneCallback (osc3.detuneRaw);
    // Uses v directly to choose between keyPitch and 60, rather than going through osc3KeyPitch.
    osc3.setKeyPitch (tune + pitchBendRamp.get_current() + detuneOffsets[2] + (v != 0.0f ? keyPitch : 60.0f));
}

void VoviVoice::osc3RangeChanged (float v)
{
    osc3.osc._pitch_range = ParamOscRange::semitones (v);
    // The dirty flag makes the oscillator recompute its pitch. A range change can also change
    // whether per-sample modulation is needed.
    osc3.osc._pitch_dirty = true;
    applyPerSampleRule();
}

void VoviVoice::oscModMixChanged (float v)
{
    modSrcMixer.set_mix (v);
    applyPerSampleRule();
}

void VoviVoice::oscModAmountChanged (float v)
{
    // The sum of the amount, the vintage term, the mod wheel term and the aftertouch term is
    // clamped to 0..1 and scaled. For example, 0.6 plus a wheel term of 0.5 clamps to 1 and gives
    // fullModScale, while a negative sum gives 0.
    const float x = v + vintage.offset / 0.15f * vintage.weights[VintageMod::ModulationAmount]
                    + modWheel.getValue() * modWheelFactor.load() + midiMod.modAmountAftertouchTerm;
    const float amount = (x < 0.0f ? 0.0f : std::min (x, 1.0f)) * fullModScale;
    modAmount.exchange (amount);
    osc1.modAmount = amount;
}

void VoviVoice::oscModStateChanged (float v)
{
    // Oscillators 1 and 2 follow the switch directly; oscillator 3 also needs keyboard control.
    const bool m = v != 0.0f;
    oscModOn.exchange (m);
    osc1.setFmMode (m);
    osc2.setFmMode (m);
    osc3.setFmMode (m && osc3ControlState.getValue() != 0.0f);
    applyPerSampleRule();
}

void VoviVoice::filterModStateChanged (float v)
{
    filterModOn.exchange (v != 0.0f);
    // The switch is set in both voice and filter, and the filter recomputes its coefficients.
    filter.fmSwitch.exchange (v != 0.0f);
    filter.markCoefficientsDirty();
    applyPerSampleRule();
}

void VoviVoice::noiseAmpChanged (float v)
{
    // The amount plus the weighted vintage offset is clamped to 0..1, and the channel volume is
    // four times that, so 0.5 gives 2.
    const float n = clampTo (v + vintage.weights[VintageMod::NoiseLevel] * vintage.offset, 0.0f, 1.0f);
    sourceMixer.channel (SourceMixer::ChnNoise).set_vol (4.0f * n);
}

void VoviVoice::globalLfoRateChanged (float v)
{
    // The rate is scaled by one minus the aftertouch factor, so v 2 with factor 0.5 gives 1. The
    // negated test also sends NaN to the minimum.
    float a = v - v * midiMod.lfoRateAftertouchFactor;
    if (! (a >= lfoRateMin))
        a = lfoRateMin;
    a = std::min (a, lfoRateMax);
    globalLfoPeriodRate = a;
    globalLfo.rate = (double) a;
    // updatePeriod turns the rate into a period in seconds using the clock's tempo.
    globalLfo.updatePeriod();
}

void VoviVoice::globalLfoSyncChanged (float)
{
    globalLfo.updatePeriod();
}

void VoviVoice::applyPerSampleRule()
{
    // The modulation mixer decides from oscillator 3's state, and that one flag is copied to the
    // voice, mixer, filter and oscillators so they all agree.
    const bool flag = modSrcMixer.needs_per_sample (osc3.osc);
    perSampleModulation.exchange (flag);
    modSrcMixer._per_sample = flag;
    filter.fmActive.exchange (flag);
    filter.markCoefficientsDirty();

    for (auto* o : oscillators)
        o->setFmSampleState (flag);
}

void VoviVoice::setDetuneOffsets (float d1, float d2, float d3)
{
    detuneOffsets[0] = d1;
    detuneOffsets[1] = d2;
    detuneOffsets[2] = d3;
    // The offsets are added per oscillator on top of key pitch, tune and bend.
    updateOscillatorPitches();
}

void VoviVoice::updateOscillatorPitches()
{
    const float bend = pitchBendRamp.get_current();
    const float base = keyPitch + tune + bend;
    osc1.setKeyPitch (base + detuneOffsets[0]);
    osc2.setKeyPitch (base + detuneOffsets[1]);
    // Oscillator 3 takes osc3KeyPitch in place of keyPitch. Without keyboard control it stays at
    // 60 plus tune, bend and its offset, so it still follows the bend.
    osc3.setKeyPitch (detuneOffsets[2] + tune + bend + osc3KeyPitch());
}

//==============================================================================
void VoviVoice::setSampleRate (float hostRate)
{
    // Also rejects NaN, since the comparison with NaN is false.
    if (! (hostRate > 0.0f))
        return;

    sampleRate = hostRate;
    const float r = 2.0f * hostRate;

    vca.setSampleRate (r);
    noiseGen.set_sample_freq (r);
    filter.setSampleRate (r);
    modSrcMixer.set_sample_freq (r);
    sourceMixer.set_sample_freq (r);

    for (auto* o : oscillators)
        o->setSampleRate (r);

    globalLfo.lfo.set_sample_freq (r);

    // Both ramps are advanced in voice samples; their rate figure is the host rate.
    panGlide.step *= panGlide.rate / (double) hostRate;
    panGlide.rate = (double) hostRate;
    {
        const double oldRate = (double) pitchBendRamp.ramp_rate.load();
        pitchBendRamp.step.exchange (pitchBendRamp.step.load() * oldRate / (double) hostRate);
        pitchBendRamp.ramp_rate.store (hostRate);
    }

    // The glide keeps its duration in seconds at every rate.
    const float oldFigure = glideRateFigure;
    glideRateFigure = hostRate;
    glideStep.exchange (glideStep.load() * oldFigure / hostRate);

    // Parameters get the doubled module rate, not the host rate.
    for (auto* p : parameters)
        p->setSampleRate (r);
}

void VoviVoice::updateParameters (int n)
{
    // A patch has begun to load: a voice whose key is up is silenced and starts afresh, at its first
    // sub-block after the load began; a held one is spared. Once per load: the end of the load
    // reaches the voices from the message thread, at no fixed point of the audio, and resetting
    // voices until then would make the sound depend on when it does.
    if (const auto begun = getPatchChangesBegun(); begun != patchChangesMet)
    {
        // Recording the count makes the reset happen once per load.
        patchChangesMet = begun;

        if (! keyDown)
        {
            resetVoice();
            wasIdle.exchange (true);
            resetRequest.exchange (true);
            active.exchange (false);
        }
    }

    // The request is read once and cleared only at the end, so killRamp and the snaps below serve
    // the same request.
    const bool r = resetRequest.load();

    filter.advanceGlides (n);

    // On a reset every parameter's ramp is stopped before the queued values are taken.
    if (r)
        for (auto* p : parameters)
            p->killRamp();

    processParameterChangeQueue (n);

    // The pitch bend parameter is ticked only when it has a new value or a forced delivery.
    if (pitchBend.hasNewValue.load() || pitchBend.forceDelivery.load())
        pitchBend.tick ((float) n);

    const bool gliding = glideStep.load() != 0.0f;

    if (pitchBendRamp.is_moving() || gliding || pitchBendDelivered)
    {
        pitchBendDelivered = false;
        pitchBendRamp.advance (n);

        if (gliding)
        {
            const float s = glideStep.load();
            // The key pitch moves linearly by the step each sample; once it reaches or passes the
            // end it snaps there and the glide stops.
            keyPitch += s * (float) n;

            if ((s > 0.0f && keyPitch >= glideEnd) || (s < 0.0f && keyPitch <= glideEnd))
            {
                keyPitch = glideEnd;
                glideStart = glideEnd;
                glideStep.exchange (0.0f);
            }

            // The filter's key tracking follows the glide.
            filter.ctrl.keyTrackingNote = keyPitch;
        }

        updateOscillatorPitches();
    }

    if (r)
    {
        // The ramps jump to their targets, and previousVelocityGain matches the gain ramp, so
        // mixVoice does not fade in from an old gain.
        outputPanRamp.snap();
        panGlide.jump();
        midiMod.velocityGainRamp.snap();
        midiMod.aftertouchGainRamp.snap();
        previousVelocityGain = midiMod.velocityGainRamp.get_current(); // a reset voice starts settled
        filter.snapGlides();
        resetRequest.exchange (false);
    }

    // takenOver and retrigger last for one sub-block only.
    takenOver.exchange (false);
    retrigger.exchange (false);
}

void VoviVoice::processParameterChangeQueue (int n)
{
    // Order: the voice's own queue, the oscillators, the macro stage, the filter, then the
    // amplifier.
    XModdedBase::processParameterChangeQueue (n);

    for (auto* o : oscillators)
        o->processParameterChangeQueue (n);

    macroStage.processParameterChangeQueue (n);
    filter.processParameterChangeQueue (n);
    vca.processParameterChangeQueue (n);
}

bool VoviVoice::isDormant() const noexcept
{
    // A voice is dormant only if it is inactive, marked idle, has no reset or patch change
    // pending, has an idle amplifier, has no pitch motion, and has no queued changes.
    if (active.load() || ! wasIdle.load() || resetRequest.load() || isPatchChangePending() || ! vca.isIdle())
        return false;

    if (pitchBend.hasNewValue.load() || pitchBend.forceDelivery.load() || pitchBendRamp.is_moving() || pitchBendDelivered
        || glideStep.load() != 0.0f)
        return false;

    return queuedChanges.load (std::memory_order_acquire) == 0;
}

void VoviVoice::patchChanged (VKJuce_UniversalPatchManager* m)
{
    XModdedBase::patchChanged (m);
}

void VoviVoice::tempoChanged (float bpm)
{
    // Passes the tempo to the oscillators and retunes the LFOs and envelopes of the amplifier's,
    // filter's and voice's own XMod parameters.
    for (auto* o : oscillators)
        o->tempoChanged (bpm);

    for (const auto* list : { &vca.getXModParameters(), &filter.getXModParameters(), &getXModParameters() })
        for (auto* p : *list)
        {
            p->xlfo.updateTempo();
            p->xadsr.updateTempo();
        }
}

void VoviVoice::terminateXMod()
{
    // Fans out to the base, the three oscillators, the filter and the amplifier; startTickingXMod
    // does the same.
    XModdedBase::terminateXMod();

    for (auto* o : oscillators)
        o->terminateXMod();

    filter.terminateXMod();
    vca.terminateXMod();
}

void VoviVoice::startTickingXMod()
{
    XModdedBase::startTickingXMod();

    for (auto* o : oscillators)
        o->startTickingXMod();

    filter.startTickingXMod();
    vca.startTickingXMod();
}

//==============================================================================
void VoviVoice::resetVoice()
{
    // Clears signal buffers and filter and amplifier state; parameter values, pitch and glide are
    // left as they are.
    for (auto* o : oscillators)
        o->clearBuffers();

    modSrcMixer.clear_buffers();
    sourceMixer.clear_buffers();
    filter.reset();
    vca.reset();
    globalLfo.lfo.clear_buffers();
}

void VoviVoice::recoverFromNonFinite()
{
    resetVoice();
    globalLfo.lfo.recover();

    recoverModulation();
    for (auto* o : oscillators)
        o->recoverModulation();
    filter.recoverModulation();
    vca.recoverModulation();

    glideStep.exchange (0.0f);
    // The pitch moves to centreNote only if one of the three values is not finite; otherwise the
    // note's pitch is kept.
    if (! std::isfinite (keyPitch) || ! std::isfinite (glideStart) || ! std::isfinite (glideEnd))
        keyPitch = glideStart = glideEnd = (float) centreNote;
    lastFeedbackOutput = 0.0f;

    // The flags match a fresh reset, so the next sub-block snaps ramps and kills parameter ramps.
    wasIdle.exchange (true);
    resetRequest.exchange (true);
    active.exchange (false);
    nonFiniteResets.fetch_add (1);
}

void VoviVoice::releaseModules()
{
    for (auto* o : oscillators)
        o->noteOff();

    vca.noteOff();
    filter.noteOff();
    XModdedBase::noteOff();
}

void VoviVoice::startNote (int note, float x)
{
    // Velocity is halved for the mappers and the filter, so x = 1 gives 0.5; modules still receive
    // the raw x.
    const float v = x * 0.5f;

    // A taken-over voice that is still sounding continues; a legato note never retriggers.
    bool retrig = false;
    // A legato note never retriggers, a taken-over voice retriggers only if it is no longer
    // active, and any other note always retriggers.
    if (! legato.load())
        retrig = takenOver.load() ? ! active.load() : true;
    retrigger.exchange (retrig);

    // idle is read before active is set, so it reports whether the voice was silent before this
    // note.
    const bool idle = ! active.load();
    wasIdle.exchange (idle);
    active.exchange (true);

    midiMod.noteVelocity = v;
    filter.noteVelocity = v;
    velocityMapper.process (v);

    // Clearing buffers and zeroing the feedback memory makes a retriggered or idle voice start
    // from silence.
    if (retrig || idle)
    {
        resetRequest.exchange (true);
        lastFeedbackOutput = 0.0f;
        panGlide.jump();
        resetVoice();
    }

    // Pan offset of this note.
    const auto mode = (int) panMode.getValue();
    const bool unison = unisonState.getValue() != 0.0f;
    const auto polyCount = (int) polyphony.getValue();

    if (mode == 0)
    {
        // Pan by key: an octave above centreNote gives 1 before spread and clamping.
        panOffset = (float) (note - centreNote) / 12.0f;
    }
    else if (unison)
    {
        // The unison voices spread evenly; a single voice sits in the middle.
        panOffset = polyCount > 1 ? 6.0f * ((2.0f / (float) (polyCount - 1)) * (float) voiceIndex - 1.0f) * 0.5f : 0.0f;
    }
    else
    {
        // A linear congruential step kept to 31 bits. Subtracting 2^30 and dividing by 2^29 maps
        // the seed into [−2, 2).
        randomSeed = (randomSeed * 1103515245 + 12345) & 0x7fffffff;
        panOffset = (float) ((double) (randomSeed - 1073741824) * (1.0 / 536870912.0));
    }

    panGlide.target = clampTo (panOffset * panSpread.getValue(), -1.0f, 1.0f);
    // A retriggered note jumps straight to its pan; otherwise the pan glides over panGlide.time.
    if (retrig)
        panGlide.jump();
    else
        panGlide.step = 1.0 / ((double) panGlide.time * panGlide.rate);

    for (auto* o : oscillators)
        o->refreshDrift();

    // Glide toward the new note, or jump.
    const auto keyMode = (int) polyState.getValue();
    const auto target = (float) note;

    // With legato portamento in legato or mono mode, a note played while no other is held jumps;
    // only overlapping notes glide.
    if (legatoPortamento.getValue() != 0.0f && (keyMode == modeLegato || keyMode == modeMono) && getNumHeldNotes() == 1)
    {
        keyPitch = glideStart = glideEnd = target;
        glideStep.exchange (0.0f);
    }
    else
    {
        const float t = glideTime.load();
        glideStart = keyPitch;
        glideEnd = target;

        // A zero glide time, or a target equal to the current pitch, jumps straight to the note.
        if (t == 0.0f || target == keyPitch)
        {
            keyPitch = glideStart = target;
            glideStep.exchange (0.0f);
        }
        else
        {
            const float sign = target > keyPitch ? 1.0f : -1.0f;
            // The step is one semitone per t seconds whatever the distance. With t 0.05 at 44100
            // the step is about 0.000454, so 12 semitones take 26460 samples, or 0.6 s.
            glideStep.exchange (sign / (t * glideRateFigure));
        }
    }

    updateOscillatorPitches();
    filter.ctrl.keyTrackingNote = keyPitch;

    // In legato mode with the legato flag set, modules keep running without noteOn; otherwise all
    // are triggered and the LFO phase restarts.
    if (! (keyMode == modeLegato && legato.load()))
    {
        for (auto* o : oscillators)
            o->noteOn (note, x);

        vca.noteOn (note, x);
        filter.noteOn (note, x);
        XModdedBase::noteOn (note, x);
        globalLfo.lfo.set_phase (0.0);
    }

    // wasIdle is cleared last; it was set earlier from the voice's state before this note.
    applyPerSampleRule();
    wasIdle.exchange (false);
}

void VoviVoice::stopNote()
{
    const auto keyMode = (int) polyState.getValue();

    // In legato mode modules are released only while getNumHeldNotes returns 1; in other modes
    // they are always released.
    if (! (keyMode == modeLegato && getNumHeldNotes() != 1))
        releaseModules();

    // Aftertouch is zeroed only once no notes are held.
    if (getNumHeldNotes() == 0)
        resetAftertouch();
}

void VoviVoice::resetAftertouch()
{
    // Every destination is set to zero before the levels are cleared and the mapper processes
    // zero.
    aftertouchMapper.applyToAll (0.0f);
    midiMod.aftertouchLevel = 0.0f;
    filter.aftertouchLevel = 0.0f;
    aftertouchMapper.process (0.0f);
}

void VoviVoice::setAftertouch (float a)
{
    midiMod.aftertouchLevel = a;
    filter.aftertouchLevel = a;
    aftertouchMapper.process (a);
}

//==============================================================================
void VoviVoice::renderSubBlock (int m)
{
    startSubBlock (m, false);
}

bool VoviVoice::beginSubBlock (int m)
{
    // A true return leaves a filter ladder batch open, and finishSubBlock must then complete it
    // with the same length.
    return startSubBlock (m, true);
}

void VoviVoice::finishSubBlock (int m)
{
    m = clampTo (m, 1, maxSubBlock);
    // Completes the deferred filter work, then runs the amplifier and the mix that startSubBlock
    // skipped.
    filter.finishLadderBatch();
    vca.processBlock (m);
    mixVoice ((float) m);
}

bool VoviVoice::startSubBlock (int m, bool mayBatch)
{
    jassert (m > 0 && m <= maxSubBlock);
    // Out-of-range lengths are clamped in release builds.
    m = clampTo (m, 1, maxSubBlock);

    subBlockLength.exchange (m);
    updateParameters (m);

    if (vca.isIdle())
    {
        active.exchange (false);

        // The transition to idle resets the voice and stops XMod once; later idle sub-blocks only
        // clear the buffer.
        if (! wasIdle.load())
        {
            resetVoice();
            wasIdle.exchange (true);
            terminateXMod();
        }

        // An idle voice counts for nothing in the overload figure.
        subBlockLength.exchange (0);
        sourceMixer._energy = 0.0f;

        float* v = buffer (BufVoice);
        BasicMixing::clear (v, m);
        v[0] = 5e-20f;
        v[m / 2] = -1e-20f;
    }
    else if (renderActive (m, mayBatch))
    {
        return true;
    }

    mixVoice ((float) m);
    return false;
}

bool VoviVoice::renderActive (int m, bool mayBatch)
{
    const auto n = (std::int64_t) m;

    // Global LFO, when it is the modulation mixer's right source.
    if (modSrcMixer._right_sel)
    {
        globalLfo.lfo.tick (m);
        // The buffer holds one LFO value per sub-block.
        BasicMixing::fill (buffer (BufGlobalLfo), m, globalLfo.lfo.get_val());
    }

    // Filter envelope and key tracking; the envelope level is a modulation source.
    filter.processControl (m);
    // The envelope level, clamped to 0..1, is held constant over the sub-block.
    BasicMixing::fill (buffer (BufFilterEnv), m, clampTo (filter.getEnvelopeLevel(), 0.0f, 1.0f));

    const bool oscMod = oscModOn.load();
    const bool filterMod = filterModOn.load();
    const bool perSample = perSampleModulation.load();
    const float scale = modAmount.load();

    // Noise is generated when either modulation is on or the noise channel is audible.
    if (oscMod || filterMod || ! sourceMixer.channel (SourceMixer::ChnNoise).is_silent())
        noiseGen.process_block (n);

    // With no modulation, oscillator 3 renders as a normal audio oscillator.
    if (! oscMod && ! filterMod)
    {
        osc3.processBlock ((float) m);
    }
    else if (oscMod && osc3ControlState.targetValue.load() != 0.0f && perSample)
    {
        // The per-sample path receives the previous block's value and returns the next.
        const auto res = modSrcMixer.process_osc3_per_sample (osc3.osc, n, scale, blockModValue);
        blockModValue = res.fm;
        filterModValue = res.filter_fm;
    }
    else
    {
        // Oscillator 3 is a modulation source here: it renders whatever its mixer level.
        osc3.osc.process_block (n);
        const auto res = modSrcMixer.process_block (n, scale);
        blockModValue = res.fm;
        filterModValue = res.filter_fm;
    }

    // Each oscillator gets the block's FM value.
    if (oscMod)
        for (auto* o : oscillators)
            o->setPrevFmVal (blockModValue);

    if (filterMod)
        filter.setModulationFactor (ModSrcMixer::cutoff_factor (filterModValue));

    osc1.processBlock ((float) m);
    osc2.processBlock ((float) m);

    // The mixer's output is converted in place into the integer form the filter reads from
    // BufModMix.
    if (filterMod && perSample)
        ModSrcMixer::to_filter_fm (modSrcMixer.out_int(), n);

    if (feedbackOn.load())
    {
        // The feedback path never batches, so it always returns false.
        renderFeedbackPath (m);
        return false;
    }

    return renderBlockPath (m, mayBatch);
}

void VoviVoice::renderFeedbackPath (int m)
{
    const auto n = (std::int64_t) m;

    // A new feedback level starts its gain glide in this sub-block, so that the glide does not depend on
    // how the host cuts its blocks.
    sourceMixer.set_feedback_level (feedbackLevel, midiMod.feedbackAftertouchTerm, midiMod.feedbackVelocityTerm);
    // The gain glide for the level set above begins within this sub-block.
    sourceMixer.begin_feedback_block (n);
    filter.updateCoefficientsIfDirty();
    vca.prepareSampleEnvelope (m);

    float* v = buffer (BufVoice);
    float x = lastFeedbackOutput;

    // Each input sample depends on the previous output, so filter and amplifier run one sample at
    // a time, and the last output carries over to the next sub-block.
    for (int i = 0; i < m; ++i)
    {
        filter.samplePosition = i;
        vca.samplePosition = i;
        float y = sourceMixer.process_feedback_sample (x);
        y = filter.processSample (y);
        y = vca.processSample (y);
        v[i] = y;
        x = y;
    }

    lastFeedbackOutput = x;
    sourceMixer.end_feedback_block();
    // −1 tells the filter and amplifier that they are no longer inside the sample loop.
    filter.samplePosition = -1;
    vca.samplePosition = -1;
}

bool VoviVoice::renderBlockPath (int m, bool mayBatch)
{
    sourceMixer.process_block_no_feedback ((std::int64_t) m);
    filter.updateCoefficientsIfDirty();
    // A started batch returns before the filter and amplifier run; finishSubBlock runs them later.
    if (mayBatch && filter.beginLadderBatch (m))
        return true;
    filter.processBlock (m);
    vca.processBlock (m);
    return false;
}

void VoviVoice::mixVoice (float mf)
{
    const int m = (int) mf;
    float* v = buffer (BufVoice);
    float* left = buffer (BufOutLeft);
    float* right = buffer (BufOutRight);

    // "PanSpread" changes glide in from the next sub-block.
    panGlide.target = clampTo (panOffset * panSpread.getValue(), -1.0f, 1.0f);
    // The target is recomputed every sub-block, so a new spread glides in at the usual speed.
    panGlide.step = 1.0 / ((double) panGlide.time * panGlide.rate);

    // Values are taken before and after advancing, and pan is interpolated linearly between them
    // across the sub-block.
    const float outStart = outputPanRamp.get_current();
    const float voiceStart = (float) panGlide.current;
    outputPanRamp.advance (m);
    panGlide.advance (m);
    const float outEnd = outputPanRamp.get_current();
    const float voiceEnd = (float) panGlide.current;

    midiMod.velocityGainRamp.advance (m);
    const float gain = midiMod.velocityGainRamp.get_current();

    // Velocity gain applies only when its amount is nonzero. It ramps linearly from the previous
    // gain: g0 0.5, gain 1 and m 4 give factors 0.5, 0.625, 0.75 and 0.875.
    if (midiMod.gainVelocityAmount != 0.0f)
    {
        const float g0 = previousVelocityGain;
        if (g0 == gain)
        {
            BasicMixing::scale_1_v (v, m, gain);
        }
        else
        {
            const float inc = (gain - g0) / mf;
            for (int i = 0; i < m; ++i)
                v[i] *= g0 + (float) i * inc;
        }
        previousVelocityGain = gain;
    }

    const float s = clampTo (outStart + voiceStart, -1.0f, 1.0f);
    const float e = clampTo (outEnd + voiceEnd, -1.0f, 1.0f);

    midiMod.aftertouchGainRamp.advance (m);
    // Aftertouch adds to unity gain.
    const float at = 1.0f + midiMod.aftertouchGainRamp.get_current();

    // Linear pan: s = 0 gives both channels at, while s = −1 gives left 2·at and right 0.
    const float l0 = (1.0f - s) * at, r0 = (1.0f + s) * at;
    const float l1 = (1.0f - e) * at, r1 = (1.0f + e) * at;

    // When nothing changes, the factors are constant and the per-sample ramp is skipped.
    if (l0 == l1 && r0 == r1)
    {
        for (int i = 0; i < m; ++i)
        {
            left[i] = v[i] * l0;
            right[i] = v[i] * r0;
        }
    }
    else
    {
        const float dl = (l1 - l0) / mf, dr = (r1 - r0) / mf;
        for (int i = 0; i < m; ++i)
        {
            left[i] = v[i] * (l0 + (float) i * dl);
            right[i] = v[i] * (r0 + (float) i * dr);
        }
    }
}
