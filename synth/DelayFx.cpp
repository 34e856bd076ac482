#include "DelayFx.h"
#include "VK_Shared_Lib/dsp/DspMath.h"
#include "ParameterIDs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

static_assert (vantik::ryn::dsp::DelayLine::step_len <= (std::int64_t) vantik::scratchBufferLength,
               "the longest run the lines read at once fits in a scratch buffer");

DelayFx::DelayFx (juce::AudioProcessorValueTreeState& tree, float rate, vantik::ryn::mppi::TimeUnit& modulationClock,
                  vantik::ryn::mppi::TimeUnit& delayClock, vantik::MacroManager& macros)
    : vantik::XModdedProcessor<KorvalindeAudioProcessorBase> (tree, rate, modulationClock, macros),
      delayTimeUnit (&delayClock),
      delayAmount (modulationClock, 1, 1, vantik::XModAdd),
      delayTimeL (modulationClock, 1, 1, vantik::XModExponent),
      delayTimeR (modulationClock, 1, 1, vantik::XModExponent),
      delayFeedback (modulationClock, 1, 1, vantik::XModAdd)
{
    // Rings for the longest delay at the lines' own starting rate; setSampleRate sizes them for the real one.
    for (auto* line : { &leftLine, &rightLine })
        line->set_max_delay_time (longestDelaySeconds);

    silenceLimit = (std::int64_t) std::floor (silenceSeconds * (double) rate + 0.5);
    silenceCounter = silenceLimit;
    lastTempo = delayTimeUnit->getBpm();

    initialiseXModParameter (delayAmount, [this] (float v) { setAmount (v); }, ParameterIDs::DelayAmount, 1);
    initialiseXModParameter (delayTimeL, [this] (float) {
        leftTimeChanged = true;
        if (linked)
            rightTimeChanged = true;
    }, ParameterIDs::DelayTimeL, 1);
    initialiseXModParameter (delayTimeR, [this] (float) { rightTimeChanged = true; }, ParameterIDs::DelayTimeR, 1);
    initialiseXModParameter (delayFeedback, [this] (float v) { setFeedback (v); }, ParameterIDs::DelayFeedback, 1);

    initialiseParameter (delayState, nullptr, ParameterIDs::DelayState);
    initialiseParameter (delayMode, [this] (float v) { routing.switch_to (v != 0.0f ? 1 : 0); }, ParameterIDs::DelayMode);
    initialiseParameter (delayLink, [this] (float v) {
        const bool on = v != 0.0f;
        if (on != linked)
            rightTimeChanged = true;
        linked = on;
    }, ParameterIDs::DelayLink);

    // Static parameters deliver through the queue; make the switches' first values arrive at the first drain.
    for (auto* p : { &delayState, &delayMode, &delayLink })
        p->queueFromNonAudioThread();

    delayClock.addListener (this);
}

DelayFx::~DelayFx()
{
    delayTimeUnit->removeListener (this);
}

void DelayFx::setAmount (float v) noexcept
{
    const float g = v >= 0.001f ? v : 0.0f;
    leftLine.mix.set (g);
    rightLine.mix.set (g);
}

void DelayFx::setFeedback (float v) noexcept
{
    const float g = v < 0.999f ? v : 0.999f;
    leftLine.feedback.set (g);
    rightLine.feedback.set (g);
}

void DelayFx::setSampleRate (float rate)
{
    for (auto* p : xModParameters)
        p->killRamp();

    leftLine.clear();
    rightLine.clear();

    // The module's rate, handed to every parameter it follows (the modulated ones and their modulators too).
    KorvalindeAudioProcessorBase::setSampleRate (rate);

    silenceLimit = (std::int64_t) std::floor (silenceSeconds * (double) rate + 0.5);
    silenceCounter = silenceLimit;
    resetRequest.store (false);

    leftLine.set_sample_freq (rate);
    rightLine.set_sample_freq (rate);
    routing.set_sample_freq (rate);

    leftTimeChanged = rightTimeChanged = true;
    updateTimes();

    leftLine.request_clear();
    rightLine.request_clear();
    countEmptyRingsAsQuiet();
}

void DelayFx::setBuffers (ScratchBank& bank)
{
    leftLine.clear();
    rightLine.clear();
    KorvalindeAudioProcessorBase::setBuffers (bank);
    scratch0 = bank[0].data();
    scratch1 = bank[1].data();
    leftDelayed = bank[3].data();
    rightDelayed = bank[2].data();
}

void DelayFx::tempoChanged (float bpm)
{
    vantik::XModdedProcessor<KorvalindeAudioProcessorBase>::tempoChanged (bpm);

    // Both clocks call here; only a change of the tempo the delay runs at restarts it.
    const double tempo = delayTimeUnit->getBpm();
    if (tempo == lastTempo)
        return;

    lastTempo = tempo;

    reset();
    leftTimeChanged = rightTimeChanged = true;
    updateTimes();
}

void DelayFx::updateTimes() noexcept
{
    const double tempo = delayTimeUnit->getBpm();
    if (! (tempo > 0.0))
        return;

    auto seconds = [tempo] (float beats)
    {
        const double s = (double) beats * 60.0 / tempo;
        return (float) std::min (s, (double) longestDelaySeconds);
    };

    if (leftTimeChanged && leftLine.fade_pos == 0)
    {
        leftLine.delay_time = seconds (delayTimeL.getValue());
        leftTimeChanged = false;
    }

    if (rightTimeChanged && rightLine.fade_pos == 0)
    {
        rightLine.delay_time = seconds (linked ? delayTimeL.getValue() : delayTimeR.getValue());
        rightTimeChanged = false;
    }
}

bool DelayFx::isSilent() const noexcept
{
    for (auto* line : { &leftLine, &rightLine })
        if (! (std::abs (line->mix.get_target() + line->mix.get_current()) < 1.0e-9f))
            return false;

    return true;
}

void DelayFx::reset() noexcept
{
    for (auto* p : xModParameters)
        p->killRamp();

    leftLine.clear();
    rightLine.clear();
    silenceCounter = silenceLimit;
    resetRequest.store (false);
    resting = false;
    countEmptyRingsAsQuiet();
}

void DelayFx::countEmptyRingsAsQuiet() noexcept
{
    quietSamples = std::max (leftLine.store.step_period, rightLine.store.step_period) + 1;
}

bool DelayFx::isSettled() const noexcept
{
    if (leftTimeChanged || rightTimeChanged || routing.pos_step != 0.0 || routing.prev_pos != (float) routing.pos)
        return false;

    for (const auto* line : { &leftLine, &rightLine })
    {
        if (line->fade_pos != 0 || line->mode != 0 || line->clear_pending != 0 || line->fade_in || line->mix.is_moving()
            || line->feedback.is_moving())
            return false;

        // The delay begin_block would aim for is the one the line is at.
        const float wanted = line->delay_time * line->sample_freq;
        const auto longest = (float) std::max<std::int64_t> (line->store.len - 1, 0);
        if (! std::isfinite (wanted) || std::clamp (wanted, 0.0f, longest) != line->delay_samples)
            return false;
    }

    return true;
}

bool DelayFx::isQuiet (const float* x, long n) noexcept
{
    return vantik::ryn::dsp::all_below (x, n, restLevel);
}

bool DelayFx::ringQuiet (const vantik::ryn::dsp::DelayLine& line, long n) noexcept
{
    const auto& store = line.store;
    if (store.data == nullptr || store.len <= 0)
        return true;

    // The n samples before the write position, which may wrap round the ring's start.
    const std::int64_t count = std::min<std::int64_t> (n, store.len);
    std::int64_t i = store.wrap (line.write_pos - count);
    for (std::int64_t k = 0; k < count; ++k)
    {
        if (! (std::abs (store.data[i]) < restLevel))
            return false;
        if (++i == store.len)
            i = 0;
    }
    return true;
}

namespace
{
/** The parameter's next value is its last one, and reading it changes nothing. */
bool isSteady (const vantik::Parameter& p) noexcept { return ! p.hasNewValue.load() && p.rampStepsLeft <= 0; }
} // namespace

bool DelayFx::canPassSilence (int total) const noexcept
{
    if (total <= 0 || hasQueuedChanges() || ! isSteady (delayState) || leftDelayed == nullptr || rightDelayed == nullptr)
        return false;

    if (delayState.rampTarget == 0.0f)
        return true; // off (a reset asked for waits until it is on)

    if (resetRequest.load())
        return false;

    if (isSilent() && silenceCounter >= silenceLimit)
    {
        // Standing still: no time to follow, no gain ramp to advance, nothing to clear.
        for (const auto* line : { &leftLine, &rightLine })
            if (line->mix.is_moving() || line->feedback.is_moving() || line->clear_pending != 0)
                return false;
        return ! leftTimeChanged && ! rightTimeChanged;
    }

    if (! resting || ! isSettled())
        return false;

    return isSilent() ? silenceCounter + total < silenceLimit : silenceCounter < silenceLimit;
}

void DelayFx::passSilence (int total, int chunk) noexcept
{
    processParameterChangeQueue (std::min (total, chunk));

    if (getStateValue() == 0.0f)
    {
        terminateXMod();
        return;
    }

    if (isSilent() && silenceCounter >= silenceLimit)
        return;

    // Resting: each chunk counts its samples, and a delay that is not silent counts from 0 again
    // at every chunk.
    if (isSilent())
        silenceCounter += total;
    else
        silenceCounter = total - (total - 1) / chunk * chunk;
}

bool DelayFx::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, bool silentInput)
{
    processParameterChangeQueue (numSamples);

    if (getStateValue() == 0.0f)
    {
        terminateXMod();
        return silentInput;
    }

    if (resetRequest.load())
        reset();

    // Silence the delay left as it was holds nothing non-finite.
    if (processChunk (buffer, startSample, numSamples, silentInput) && silentInput)
        return true;

    // Lines that hold a non-finite value would repeat it for good: they are emptied, the modulators
    // start again and the chunk is silenced.
    const int channels = std::min (buffer.getNumChannels(), 2);
    if (numSamples <= 0 || startSample < 0 || startSample + numSamples > buffer.getNumSamples())
        return false;

    bool finite = true;
    for (int ch = 0; ch < channels; ++ch)
        finite = finite && vantik::ryn::dsp::all_finite (buffer.getReadPointer (ch, startSample), numSamples);

    if (! finite)
    {
        reset();
        recoverModulation();
        for (int ch = 0; ch < channels; ++ch)
            buffer.clear (ch, startSample, numSamples);
        nonFiniteResets.fetch_add (1);
    }
    return false;
}

bool DelayFx::processChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, bool silentInput)
{
    const int channels = buffer.getNumChannels();

    if (numSamples <= 0 || channels <= 0 || startSample < 0 || startSample + numSamples > buffer.getNumSamples()
        || leftDelayed == nullptr || rightDelayed == nullptr)
        return true;

    float* left = buffer.getWritePointer (0, startSample);
    float* right = channels > 1 ? buffer.getWritePointer (1, startSample) : left;

    if (! isSilent())
    {
        if (silenceCounter >= silenceLimit)
        {
            // Coming back after the lines stood still: what they hold is stale.
            leftLine.request_clear();
            rightLine.request_clear();
        }

        silenceCounter = 0;
    }

    if (silenceCounter >= silenceLimit)
    {
        updateTimes();
        leftLine.skip_block (numSamples);
        rightLine.skip_block (numSamples);
        return true;
    }

    const bool quietInput = silentInput || (isQuiet (left, numSamples) && (right == left || isQuiet (right, numSamples)));

    if (resting && quietInput && isSettled())
    {
        // What the loop below does besides the audio, when nothing moves.
        routing.advance (numSamples);
        updateTimes();
        silenceCounter += numSamples;
        return true;
    }

    resting = false;
    long done = 0;

    while (done < numSamples)
    {
        const long m = std::min ({ (long) numSamples - done, leftLine.begin_block(), rightLine.begin_block() });

        routing.advance (numSamples);
        const float a = routing.prev_pos;
        const auto b = (float) routing.pos;

        if (a < 1.0e-5f && b < 1.0e-5f)
        {
            leftLine.read_block (leftDelayed, m);
            rightLine.read_block (rightDelayed, m);
        }
        else if (a > 0.99999f && b > 0.99999f)
        {
            leftLine.read_block (rightDelayed, m);
            rightLine.read_block (leftDelayed, m);
        }
        else
        {
            leftLine.read_block (leftDelayed, m);
            rightLine.read_block (rightDelayed, m);

            const float step = (b - a) / (float) m;
            for (long i = 0; i < m; ++i)
            {
                const float x = a + (float) i * step;
                const float l = leftDelayed[i];
                const float r = rightDelayed[i];
                leftDelayed[i] = (1.0f - x) * l + x * r;
                rightDelayed[i] = x * l + (1.0f - x) * r;
            }
        }

        leftLine.finish_block (left + done, leftDelayed);
        rightLine.finish_block (right + done, rightDelayed);
        updateTimes();
        done += m;
    }

    silenceCounter += numSamples;

    // Quiet input and quiet rings for longer than a ring is long: nothing louder than restLevel is
    // left in the lines. (Counted against the lines' step period, never shorter than a ring, so
    // that the delay rests at the same sample whatever its rings' own length.)
    if (quietInput && ringQuiet (leftLine, numSamples) && ringQuiet (rightLine, numSamples))
        quietSamples += numSamples;
    else
        quietSamples = 0;
    resting = quietSamples > std::max (leftLine.store.step_period, rightLine.store.step_period) && isSettled();
    return false;
}
