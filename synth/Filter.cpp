/*
 * Works out cutoff and resonance for one voice from the filter parameters, note velocity,
 * aftertouch, key tracking, the filter envelope and a vintage offset. It runs the voice's audio
 * through a pre-emphasis, a ladder at four times the rate and a de-emphasis. Parameter callbacks
 * only store targets or mark coefficientsDirty. advanceGlides and processControl move the glides
 * and the envelope, then recompute the ladder's coefficients at most once, so a sub-block calls
 * them before processBlock, processSample or beginLadderBatch. Buffers must be lent through
 * setSignalBuffers first. The batched path (begin, the static runLadderBatch over many filters,
 * finish) splits processBlock's non-FM chain so that many voices' ladders share vector lanes.
 */
#include "synth/Filter.h"
#include "synth/EnvelopeTables.h"
#include "synth/MiscFncCpp.h"
#include "synth/ParameterIDs.h"

#include <cmath>

namespace
{
// Breakpoints for EnvelopeTables::lookup: each X is a parameter value, and the Y at the same index
// is its segment time in seconds.
constexpr float attackX[EnvelopeTables::size] { 0.001f, 0.01f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 3.0f, 5.0f, 7.5f, 10.0f, 12.0f };
constexpr float attackY[EnvelopeTables::size] { 0.001f, 0.07f, 0.13f, 0.19f, 0.25f, 0.33f, 0.37f, 1.05f, 2.4f, 4.1f, 6.0f, 8.0f };
// The decay table also serves release. Its last two Y values are equal, so the time is flat
// between the last two X points.
constexpr float decayX[EnvelopeTables::size] { 0.008f, 0.01f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 3.0f, 5.0f, 7.5f, 10.0f, 48.0f };
constexpr float decayY[EnvelopeTables::size] { 0.008f, 0.5f, 1.1f, 2.0f, 2.75f, 3.5f, 4.6f, 9.9f, 22.0f, 33.0f, 48.0f, 48.0f };

// Limits for frequencyChanged's glide target. maxCutoff is 14 × 2048, the value
// applyCutoffAftertouch reaches when amount times aftertouch is 1.
constexpr float minCutoff = 14.0f;
constexpr float maxCutoff = 28672.0f;
// Release time in seconds of the three-control contour (envType 0) when decay mode is off.
constexpr float threeControlShortRelease = 0.008f;
} // namespace

//==============================================================================
Filter::Filter (juce::AudioProcessorValueTreeState& tree, float rate, vantik::ryn::mppi::TimeUnit& clock,
                VintageMod& vintageMod, vantik::MacroManager& macros)
    : vantik::XModdedProcessor<KorvalindeAudioProcessorBase> (tree, rate, clock, macros),
      vintage (&vintageMod),
      frequency (clock, 100, 12, vantik::XModExponent),
      emphasis (clock, 1, 1, vantik::XModAdd),
      contour (clock, 120, 1, vantik::XModAdd),
      attack (clock, 4, 1, vantik::XModExponent),
      decay (clock, 4, 1, vantik::XModExponent),
      sustain (clock, 4, 1, vantik::XModExponent),
      release (clock, 4, 1, vantik::XModExponent)
{
    // The ladder runs at four times this rate, so the ceiling sits at 0.1875 of the ladder's rate.
    // At 44100 Hz it is 33075 Hz, the header's default.
    cutoffCeiling = 0.75f * rate;
    preEmphasis.design (rate);
    deEmphasis.design (rate);
    stage.filter.set_sample_freq (4.0f * rate);

    // Fixed shape settings of the filter envelope. Its rate starts at 44100 Hz and follows the
    // module's rate only once setSampleRate runs.
    auto& env = ctrl.env;
    env.attackOvershoot = 1.6f;
    env.releaseRatio = 0.01f;
    env.releaseTime = 0.008f;
    env.sustainTime = 1999.0f;
    env.set_sample_freq (44100.0f);

    using namespace ParameterIDs;
    // Each parameter is bound to its callback, which receives values in the parameter's own units
    // and stores results for the next control step.
    initialiseXModParameter (frequency, [this] (float v) { frequencyChanged (v); }, FilterFrequency, 1);
    initialiseXModParameter (emphasis, [this] (float v) { emphasisChanged (v); }, FilterEmphasis, 1);
    initialiseXModParameter (contour, [this] (float v) { contourChanged (v); }, FilterContour, 1);
    initialiseXModParameter (attack, [this] (float v) { attackChanged (v); }, FilterAttack, 1);
    initialiseXModParameter (decay, [this] (float v) { decayChanged (v); }, FilterDecay, 1);
    initialiseXModParameter (sustain, [this] (float v) { sustainChanged (v); }, FilterSustain, 1);
    initialiseXModParameter (release, [this] (float v) { releaseChanged (v); }, FilterRelease, 1);

    initialiseParameter (keyboardControl1, [this] (float v) { keyboardControl1Changed (v); }, KeyboardFilterControl1State);
    initialiseParameter (keyboardControl2, [this] (float v) { keyboardControl2Changed (v); }, KeyboardFilterControl2State);
    initialiseParameter (filterType, [this] (float v) { filterTypeChanged (v); }, FilterType);
    initialiseParameter (envType, [this] (float v) { envTypeChanged (v); }, EnvType);
    initialiseParameter (decayMode, [this] (float v) { decayModeChanged (v); }, DecayMode);
}

Filter::~Filter() = default;

// Both are static and keep no state; each interpolates its table pair through
// EnvelopeTables::lookup.
float Filter::attackTime (float v) noexcept { return EnvelopeTables::lookup (attackX, attackY, v); }
float Filter::decayReleaseTime (float v) noexcept { return EnvelopeTables::lookup (decayX, decayY, v); }

//==============================================================================
void Filter::setSampleRate (float rate)
{
    // Zero, negative, NaN and infinite rates are ignored, and every part keeps its old rate. NaN
    // is caught because the comparison is negated.
    if (! (rate > 0.0f) || ! std::isfinite (rate))
        return;

    cutoffCeiling = 0.75f * rate;
    preEmphasis.design (rate);
    deEmphasis.design (rate);
    stage.filter.set_sample_freq (4.0f * rate);

    // The ladder's coefficients depend on its rate and the ceiling: a new rate always recomputes them.
    coefficientsDirty.store (false);
    // The flag is cleared before the direct recomputation, so a pending mark does not trigger a
    // second, redundant one in the next processControl.
    applyCoefficients();

    // The envelope runs at the module's rate, not at the ladder's four-times rate.
    ctrl.env.set_sample_freq (rate);

    // The base hands the rate to every parameter of the module, the modulated ones among them.
    vantik::XModdedProcessor<KorvalindeAudioProcessorBase>::setSampleRate (rate);
}

void Filter::noteOn (int note, float velocity)
{
    ctrl.env.note_on();
    vantik::XModdedProcessor<KorvalindeAudioProcessorBase>::noteOn (note, velocity);
}

void Filter::noteOff()
{
    ctrl.env.note_off();
    vantik::XModdedProcessor<KorvalindeAudioProcessorBase>::noteOff();
}

// The skipDecay flag exists for decayChanged, which calls this with decay skipped so that it does
// not call itself again.
void Filter::refreshAdsrParams (bool skipDecay)
{
    attackChanged (attack.getValue());
    sustainChanged (sustain.getValue());
    if (! skipDecay)
        decayChanged (decay.getValue());
    releaseChanged (release.getValue());
}

// The pointers are only stored. processBlock, beginLadderBatch and finishLadderBatch check for
// null before use.
void Filter::setSignalBuffers (float* signal, float* work, const int32_t* modulation) noexcept
{
    signalBuffer = signal;
    workBuffer = work;
    modulationBuffer = modulation;
}

//==============================================================================
void Filter::advanceGlides (long n) noexcept
{
    // The offset first, so that a cutoff it moves is reached in this same update.
    cutoffOffsetGlide.advance (n);
    const float offset = cutoffOffsetGlide.get_current();
    if (offset != cutoffOffset)
    {
        cutoffOffset = offset;
        reapplyFrequency();
    }

    cutoffGlide.advance (n);
    const float c = cutoffGlide.get_current();
    // A moved base cutoff only marks the coefficients; processControl recomputes them once per
    // sub-block.
    if (c != baseCutoff)
    {
        baseCutoff = c;
        coefficientsDirty.store (true);
    }
}

// Same order as advanceGlides, so a reapplied frequency sets the cutoff glide's target before that
// glide snaps.
void Filter::snapGlides() noexcept
{
    cutoffOffsetGlide.snap();
    const float offset = cutoffOffsetGlide.get_current();
    if (offset != cutoffOffset)
    {
        cutoffOffset = offset;
        reapplyFrequency();
    }

    cutoffGlide.snap();
    const float c = cutoffGlide.get_current();
    if (c != baseCutoff)
    {
        baseCutoff = c;
        coefficientsDirty.store (true);
    }
}

void Filter::processControl (long n) noexcept
{
    ctrl.process (n);

    // ctrl.cutoffOffset counts in 1/65536 octave: 65536 gives a ratio of 2, and −65536 gives 0.5.
    const float ratio = std::exp2 ((float) ctrl.cutoffOffset * (1.0f / 65536.0f));
    if (ratio != envKeyRatio)
    {
        envKeyRatio = ratio;
        coefficientsDirty.store (true);
    }

    // A single recomputation covers every mark set since the last one, whether it came from the
    // glides, the envelope, the parameters or the modulation factor.
    updateCoefficientsIfDirty();
}

float Filter::getEnvelopeLevel() const noexcept
{
    const float l = ctrl.lastEnvelopeLevel;
    // A NaN level fails both tests and is returned as is.
    return l < 0.0f ? 0.0f : (l > 1.0f ? 1.0f : l);
}

void Filter::updateCoefficientsIfDirty() noexcept
{
    // exchange tests and clears in one atomic step, so a mark stored after it stays set for the
    // next call.
    if (coefficientsDirty.exchange (false))
        applyCoefficients();
}

void Filter::applyCoefficients() noexcept
{
    // fmInUse is refreshed only here, so processBlock, processSample and beginLadderBatch switch
    // paths only once the coefficients are next recomputed. With the switch on, the factor scales
    // the cutoff even when the per-sample modulation is off.
    const bool fm = fmSwitch.load();
    fmInUse = fm && fmActive.load();
    float w = baseCutoff * envKeyRatio;
    if (fm)
        w *= modulationFactor;
    // Example: base 1000 Hz, envKeyRatio 2 and factor 1.5 give 3000 Hz. At a 44100 Hz rate,
    // anything above 33075 Hz is held at the ceiling.
    stage.filter.update_eq (w < cutoffCeiling ? w : cutoffCeiling, resonance);
}

void Filter::setModulationFactor (float factor) noexcept
{
    if (factor != modulationFactor)
    {
        modulationFactor = factor;
        coefficientsDirty.store (true);
    }
}

//==============================================================================
// The lone voice's ladder loop is the hottest code of a voice playing alone: started on a 64-byte
// boundary, where it measured fastest, it does not move in the fetch lines with unrelated changes
// elsewhere in the library (a start 32 bytes further on cost about 2 % of a one-voice block).
__attribute__ ((aligned (64))) void Filter::processBlock (long n) noexcept
{
    // With no length or no buffers, nothing runs and all filter memories keep their values.
    if (n <= 0 || signalBuffer == nullptr || workBuffer == nullptr)
        return;

    auto& ladder = stage.filter;

    // Per-sample FM path: the ladder reads modulationBuffer[i] for input sample i and filters the
    // four oversampled values at 4 i of workBuffer, which must hold 4 n floats.
    if (fmInUse && modulationBuffer != nullptr)
    {
        preEmphasis.process (signalBuffer, n);
        stage.upSampler.previous = MiscFncCpp::upsample_x4_linear (workBuffer, signalBuffer, n, stage.upSampler.previous);

        // modulationFactor is not applied on this path. The ladder scales this cutoff by 2 to the
        // modulation value in octaves and limits the result to cutoffCeiling.
        const float cutoff = baseCutoff * envKeyRatio;
        for (long i = 0; i < n; ++i)
            ladder.process_sample_fm_spl_cpp (workBuffer, modulationBuffer, cutoff, cutoffCeiling, i, 4 * i);

        MiscFncCpp::downsample_x4_fir4 (signalBuffer, workBuffer, n);
        deEmphasis.process (signalBuffer, n);
        return;
    }

    // The whole chain in one pass, sample by sample, each stage's operations as in its own block form
    // (FirstOrderSection::process, upsample_x4_linear, the ladder's steps, downsample_x4_fir4): the
    // ladder's steps form one long chain of dependent operations, and the rest of the chain, which
    // does not wait on it, runs beside it.
    const float pb0 = preEmphasis.b0, pb1 = preEmphasis.b1, pa1 = preEmphasis.a1;
    const float db0 = deEmphasis.b0, db1 = deEmphasis.b1, da1 = deEmphasis.a1;
    // The emphasis memories and the interpolation memory live in locals during the loop. The
    // object's own fields are stale until the write-back after it.
    float px = preEmphasis.x1, py = preEmphasis.y1, dx = deEmphasis.x1, dy = deEmphasis.y1;
    float previous = stage.upSampler.previous;
    FilterWrapper::Steps run (ladder);

    for (long i = 0; i < n; ++i)
    {
        const float in = signalBuffer[i];
        // Pre-emphasis as a first-order difference equation using the section's stored b0, b1 and
        // a1.
        const float x = pb0 * in + pb1 * px - pa1 * py;
        px = in;
        py = x;

        // Linear interpolation from the previous emphasised sample to this one. With previous 0
        // and x 1, the ladder is fed 0.25, 0.5, 0.75 and 1, in that order.
        const float d = x - previous;
        const float o0 = run.step (d * 0.25f + previous);
        const float o1 = run.step (d * 0.5f + previous);
        const float o2 = run.step (d * 0.75f + previous);
        const float o3 = run.step (x);
        previous = x;

        // The decimation weights 0.17, 0.33, 0.33 and 0.17 sum to 1, so a steady input keeps its
        // level. The bracketing fixes the order of the additions.
        const float down = o3 * 0.17f + (o2 * 0.33f + (o1 * 0.33f + o0 * 0.17f));
        const float out = db0 * down + db1 * dx - da1 * dy;
        dx = down;
        dy = out;
        signalBuffer[i] = out;
    }

    // Writes the ladder state back from the Steps object, so a later sample or block continues
    // from here.
    run.store (ladder);
    stage.upSampler.previous = previous;
    preEmphasis.x1 = px;
    preEmphasis.y1 = py;
    deEmphasis.x1 = dx;
    deEmphasis.y1 = dy;
}

bool Filter::beginLadderBatch (long n) noexcept
{
    // Returns false with nothing processed, and the caller must then use processBlock. This
    // happens when n is over 64 (batchWork holds 4 × 64 floats) or whenever fmInUse is set.
    if (n <= 0 || n > maxBatchBlock || signalBuffer == nullptr || fmInUse)
        return false;

    preEmphasis.process (signalBuffer, n);
    stage.upSampler.previous = MiscFncCpp::upsample_x4_linear (batchWork, signalBuffer, n, stage.upSampler.previous);
    // runLadderBatch reads the length to size the ladder pass, and finishLadderBatch reads it to
    // size the decimation.
    batchLength = n;
    return true;
}

void Filter::finishLadderBatch() noexcept
{
    const long n = batchLength;
    // Cleared before use, so a second finish without a new begin does nothing.
    batchLength = 0;
    if (n <= 0 || signalBuffer == nullptr)
        return;

    MiscFncCpp::downsample_x4_fir4 (signalBuffer, batchWork, n);
    deEmphasis.process (signalBuffer, n);
}

void Filter::runLadderBatch (Filter* const* filters, int count) noexcept
{
    // Sixteen at a time, eight when no more than eight are left, four when no more than four.
    for (int first = 0; first < count;)
    {
        const int left = count - first;
        // Example: 20 filters run as 16 then 4, and 10 filters as one group of 16 with six empty
        // slots. 6 filters run as a group of 8, and 3 as a group of 4. Empty slots stay null, and
        // their lanes run on silence.
        const int group = left > 8 ? 16 : (left > 4 ? 8 : 4);
        FilterWrapper* ladders[16] {};
        float* buffers[16] {};
        long n = 0;
        for (int l = 0; l < group && first + l < count; ++l)
        {
            auto* f = filters[first + l];
            ladders[l] = &f->stage.filter;
            buffers[l] = f->batchWork;
            n = f->batchLength; // filters are batched with others of the same sub-block length
        }
        // The ladders see 4 n samples, the oversampled length held in batchWork.
        if (group == 16)
            FilterWrapper::process_block_x16 (ladders, buffers, 4 * n);
        else if (group == 8)
            FilterWrapper::process_block_x8 (ladders, buffers, 4 * n);
        else
            FilterWrapper::process_block_x4 (ladders, buffers, 4 * n);
        first += group;
    }
}

float Filter::processSample (float x) noexcept
{
    float in = preEmphasis.processSample (x);
    float up[4];
    stage.upSampler.previous = MiscFncCpp::upsample_x4_linear (up, &in, 1, stage.upSampler.previous);

    auto& ladder = stage.filter;

    // With FM, the modulation value is read at samplePosition, and the four oversampled values
    // start at index 0 of the local buffer. When samplePosition is −1, the plain ladder runs
    // instead.
    if (fmInUse && modulationBuffer != nullptr && samplePosition >= 0)
    {
        ladder.process_sample_fm_spl_cpp (up, modulationBuffer, baseCutoff * envKeyRatio, cutoffCeiling, (long) samplePosition, 0);
    }
    else
    {
        for (auto& s : up)
            s = ladder.process_sample_cpp (s);
    }

    float out;
    MiscFncCpp::downsample_x4_fir4 (&out, up, 1);
    return deEmphasis.processSample (out);
}

void Filter::reset() noexcept
{
    // Coefficients and cutoff state are left as they are, so the next sample uses the same ladder
    // settings on cleared memories.
    stage.clear_buffers();
    preEmphasis.clear();
    deEmphasis.clear();
    ctrl.env.reset();
}

//==============================================================================
void Filter::reapplyFrequency() { frequencyChanged (frequency.getValue()); }
void Filter::reapplyEmphasis() { emphasisChanged (emphasis.getValue()); }
void Filter::reapplyContour() { contourChanged (contour.getValue()); }

void Filter::frequencyChanged (float v)
{
    // Example: v 1000 Hz, cutoffScale 1.2 and cutoffOffset 14 give 1214 Hz. A vintage weight times
    // offset of 0.01 then removes 1 %, 12.14 Hz. NaN lands on minCutoff because its test is
    // negated.
    float c = v * cutoffScale + cutoffOffset;
    c = c - (vintage->weight (VintageMod::FilterFrequency) * vintageOffset()) * c;
    if (! (c >= minCutoff))
        c = minCutoff;
    if (c > maxCutoff)
        c = maxCutoff;

    // Only the glide's target is set here; advanceGlides moves baseCutoff toward it and marks the
    // coefficients.
    cutoffGlide.set (c);
}

void Filter::emphasisChanged (float v)
{
    // The sum is limited to 0..1, and NaN goes to 0 because the lower test is negated.
    float r = v + emphasisOffsetAftertouch + emphasisOffsetVelocity + vintage->weight (VintageMod::FilterEmphasis) * vintageOffset();
    if (r > 1.0f)
        r = 1.0f;
    if (! (r >= 0.0f))
        r = 0.0f;

    lastEmphasis = r;

    if (r != resonance)
    {
        resonance = r;
        coefficientsDirty.store (true);
    }
}

void Filter::contourChanged (float v)
{
    // Example: v 24, with contourScale 1 and no vintage offset, gives 2 octaves and an envelope
    // amount of 131072 in 1/65536 octave. The result is limited to 0..10 octaves.
    float a = (v / 12.0f) * contourScale + vintage->weight (VintageMod::FilterContour) * vintageOffset();
    if (! (a >= 0.0f))
        a = 0.0f;
    if (a > 10.0f)
        a = 10.0f;

    lastContour = a;
    ctrl.envelopeAmount = a * 65536.0f;
}

void Filter::attackChanged (float v)
{
    lastAttack = attackTime (v);
    ctrl.env.set_attack_time (lastAttack);
}

void Filter::decayChanged (float v)
{
    // lastDecay has to be stored before the refresh below, because releaseChanged reads it for the
    // three-control contour.
    lastDecay = decayReleaseTime (v);
    ctrl.env.set_decay_time (lastDecay);

    // The three-control contour derives its release from the decay.
    if (envType.getValue() == 0.0f)
        refreshAdsrParams (true);
}

void Filter::sustainChanged (float v)
{
    lastSustain = v;
    ctrl.env.set_sustain_level (v);
}

void Filter::releaseChanged (float v)
{
    float t;
    // With four stages, release has its own table time. With three, it follows the decay when
    // decay mode is on, and is otherwise 8 ms.
    if (envType.getValue() != 0.0f)
        t = decayReleaseTime (v);
    else
        t = decayModeOn ? lastDecay : threeControlShortRelease;

    lastRelease = t;
    ctrl.env.set_release_time (t);
}

void Filter::keyboardControl1Changed (float v)
{
    // Off gives 0. On, with no vintage offset, it gives 0.25 × 65536 / 12 ≈ 1365.3. The vintage
    // term offset ÷ scale × weight is added to 0.25 first.
    ctrl.keyTracking1 = v != 0.0f
                            ? (vintageOffset() / vintage->scale * vintage->weight (VintageMod::KeyboardFilterControl1) + 0.25f) * 65536.0f / 12.0f
                            : 0.0f;
}

void Filter::keyboardControl2Changed (float v)
{
    // The same law with 0.75, which gives 4096 when there is no vintage offset.
    ctrl.keyTracking2 = v != 0.0f
                            ? (vintageOffset() / vintage->scale * vintage->weight (VintageMod::KeyboardFilterControl2) + 0.75f) * 65536.0f / 12.0f
                            : 0.0f;
}

// Any nonzero value turns the ladder's drive on.
void Filter::filterTypeChanged (float v) { stage.filter.drive = v != 0.0f; }

void Filter::envTypeChanged (float v)
{
    // All four segments are reapplied, because release is chosen differently in the two envelope
    // types.
    ctrl.fourStage = v != 0.0f;
    refreshAdsrParams (false);
}

void Filter::decayModeChanged (float v)
{
    // Decay mode only changes the three-control release, but every segment is refreshed so that
    // release picks up the current lastDecay.
    decayModeOn = v != 0.0f;
    refreshAdsrParams (false);
}

//==============================================================================
void Filter::setCutoffVelocityAmount (float a)
{
    // The stored note velocity is reapplied at once, so a new amount acts on a held note.
    cutoffVelocityAmount = a;
    applyCutoffVelocity (noteVelocity);
}

void Filter::applyCutoffVelocity (float x)
{
    // The law is (2x² − 1) × amount + 1. With amount 0.5, velocity 0 gives 0.5, velocity 0.5 gives
    // 0.75 and velocity 1 gives 1.5.
    cutoffScale = ((x + x) * x - 1.0f) * cutoffVelocityAmount + 1.0f;
    reapplyFrequency();
}

void Filter::setContourVelocityAmount (float a)
{
    contourVelocityAmount = a;
    applyContourVelocity (noteVelocity);
}

void Filter::applyContourVelocity (float x)
{
    // The same velocity law as the cutoff, scaling the contour's octaves before the vintage offset
    // is added.
    contourScale = ((x + x) * x - 1.0f) * contourVelocityAmount + 1.0f;
    reapplyContour();
}

void Filter::setEmphasisVelocityAmount (float a)
{
    emphasisVelocityAmount = a;
    applyEmphasisVelocity (noteVelocity);
}

void Filter::applyEmphasisVelocity (float x)
{
    // The law is (2x − 1) × amount: velocity 0.5 adds nothing, velocity 1 adds the full amount and
    // velocity 0 subtracts it.
    emphasisOffsetVelocity = ((x + x) - 1.0f) * emphasisVelocityAmount;
    reapplyEmphasis();
}

void Filter::setCutoffAftertouchAmount (float a)
{
    cutoffAftertouchAmount = a;
    applyCutoffAftertouch (aftertouchLevel);
}

void Filter::applyCutoffAftertouch (float x)
{
    // 14 Hz × 2048^(a x): 14 Hz with no aftertouch or no amount, the top of the cutoff range at full aftertouch.
    const float ax = cutoffAftertouchAmount * x;
    // Example: amount × aftertouch 0.5 gives 14 × √2048 ≈ 633.6 Hz. The glide moves toward this
    // target in advanceGlides, and the reapply below uses the offset already reached.
    cutoffOffsetGlide.set ((float) (14.0 * std::exp (7.6246189861593985 * (double) ax)));
    reapplyFrequency();
}

void Filter::setEmphasisAftertouchAmount (float a)
{
    emphasisAftertouchAmount = a;
    applyEmphasisAftertouch (aftertouchLevel);
}

void Filter::applyEmphasisAftertouch (float x)
{
    // Linear, so full aftertouch adds the whole amount before emphasisChanged limits the sum to
    // 0..1.
    emphasisOffsetAftertouch = emphasisAftertouchAmount * x;
    reapplyEmphasis();
}
