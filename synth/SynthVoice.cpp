/*
 * Wraps the voice engine for the synthesiser. Each host segment is cut into slices, and each slice
 * is rendered at twice the host rate in the engine's sub-blocks into the work buffers. Those
 * buffers are decimated 2:1 in place, checked for non-finite values and added to the host buffer.
 * cut() adds a per-sample fade that spans slices and blocks and frees the voice when it reaches 0.
 * A drift clock counted in host samples refreshes the oscillators' drift.
 */
#include "SynthVoice.h"
#include "VK_Shared_Lib/dsp/DspMath.h"
#include "synth/ParameterIDs.h"

#include <algorithm>

SynthVoice::SynthVoice (vantik::ScratchBank& scratchBank, juce::AudioProcessorValueTreeState& tree, float sampleRate,
                        vantik::ryn::mppi::TimeUnit& modulationClock, vantik::ryn::mppi::TimeUnit& globalLfoClock,
                        int voiceIndex, vantik::MacroManager& macroManager, KRV_MidiModCurves& curves)
    : voice (scratchBank, tree, sampleRate, modulationClock, globalLfoClock, voiceIndex, macroManager, curves),
      leftDecimator (std::make_unique<vantik::ryn::dsp::Downsampler2x<8>>()),
      rightDecimator (std::make_unique<vantik::ryn::dsp::Downsampler2x<8>>())
{
    leftDecimator->set_coefs (DownUp2xCoefGen::_coef_arr);
    rightDecimator->set_coefs (DownUp2xCoefGen::_coef_arr);
    // The drift refresh comes about once per second of host samples.
    driftPeriod = (int64_t) sampleRate;
    driftCounter = 0;
    sizeWork (defaultHostSlice);
}

SynthVoice::~SynthVoice() = default;

void SynthVoice::sizeWork (int hostBlock)
{
    // The block is rounded up to whole grains and capped. If sliceGrain were 32, a host block of
    // 100 would give 4 grains and 128 host samples. A non-positive block falls back to
    // defaultHostSlice.
    const int grains = ((hostBlock > 0 ? hostBlock : defaultHostSlice) + sliceGrain - 1) / sliceGrain;
    maxHostSlice = std::min (grains * sliceGrain, longestHostSlice);
    for (auto& w : work)
        w.assign ((size_t) (2 * maxHostSlice), 0.0f);
}

void SynthVoice::prepare (double hostSampleRate, int maxHostBlock)
{
    sizeWork (maxHostBlock);
    hostRate = hostSampleRate;
    voice.setSampleRate ((float) hostSampleRate);
    driftPeriod = (int64_t) hostSampleRate;
    driftCounter = 0;
}

void SynthVoice::resetAndSilence()
{
    voice.resetVoice();
    voice.active.exchange (false);
}

void SynthVoice::startNote (int note, float velocity, juce::SynthesiserSound*, int)
{
    // Resetting the fade makes a new note cancel a cut in progress.
    cutGain = 1.0f;
    cutStep = 0.0f;
    voice.startNote (note, velocity);
}

void SynthVoice::cut() noexcept
{
    // A voice that is idle, or already fading, is left alone, so repeated cuts do not restart the
    // fade.
    if (voice.vca.isIdle() || cutStep > 0.0f)
        return;

    // At 48000 Hz the fade takes 240 samples, with a step of 1/240. The max with 1 keeps a very
    // low rate down to a one-sample fade.
    cutStep = (float) (1.0 / std::max (1.0, cutFadeSeconds * hostRate));
    voice.active.store (false);
}

void SynthVoice::applyCutFade (juce::AudioBuffer<float>&, int, int n, float* left, float* right)
{
    for (int i = 0; i < n; ++i)
    {
        // cutGain carries over between calls, so a fade can span several slices or host blocks.
        cutGain = std::max (0.0f, cutGain - cutStep);
        left[i] *= cutGain;
        right[i] *= cutGain;
    }

    if (cutGain <= 0.0f)
    {
        // Faded out: the voice starts afresh and is free for the next note. The decimators would
        // otherwise ring out the unfaded signal they hold at the start of the next slice.
        voice.resetVoice();
        leftDecimator->clear_buffers();
        rightDecimator->clear_buffers();
        voice.active.store (false);
        clearCurrentNote();
        cutGain = 1.0f;
        cutStep = 0.0f;
    }
}

void SynthVoice::stopNote (float, bool allowTailOff)
{
    voice.stopNote();

    // With tail-off, the engine's release keeps the note until the voice goes inactive; without
    // it, the note is freed at once.
    if (! allowTailOff)
        clearCurrentNote();
}

void SynthVoice::pitchWheelMoved (int value)
{
    if (auto* p = voice.getParameterTree().getParameter (ParameterIDs::PitchBend))
    {
        // The wheel's 0 to 16383 maps into [0, 1), so the centre 8192 gives 0.5.
        const float x = (float) value * (1.0f / 16384.0f);
        p->setValue (x);
        p->sendValueChangedMessageToListeners (x);
    }
}

void SynthVoice::aftertouchChanged (int value)
{
    // Polyphonic aftertouch and channel pressure both drive the same 0 to 1 aftertouch.
    voice.setAftertouch ((float) value / 127.0f);
}

void SynthVoice::channelPressureChanged (int value)
{
    voice.setAftertouch ((float) value / 127.0f);
}

void SynthVoice::renderNextBlock (juce::AudioBuffer<float>& output, int start, int n)
{
    if (n <= 0)
        return;

    // This runs before the dormant check, so dormant voices still keep the drift clock and free
    // finished notes.
    beginHostBlock (n);

    if (voice.isDormant())
        return;

    // Segments longer than the work buffer holds are rendered in slices that fit.
    for (int done = 0; done < n;)
    {
        // E.g. n = 1000 with maxHostSlice = 256 renders slices of 256, 256, 256 and 232.
        const int slice = std::min (n - done, maxHostSlice);
        renderSlice (output, start + done, slice);
        done += slice;
    }
}

void SynthVoice::beginHostBlock (int n)
{
    // The oscillators drift on about once a second.
    driftCounter = (int64_t) ((float) driftCounter + (float) n);
    if (driftPeriod > 0 && driftCounter >= driftPeriod)
    {
        // Subtracting keeps the overshoot. With a period of 48000, a count of 47900 plus 512
        // refreshes the drift and leaves 412.
        driftCounter -= driftPeriod;
        for (auto* o : voice.oscillators)
            o->refreshDrift();
    }

    if (! voice.active.load())
        clearCurrentNote();
}

void SynthVoice::renderSlice (juce::AudioBuffer<float>& output, int start, int n)
{
    const int total = 2 * n;
    beginSlice();

    for (int pos = 0; pos < total;)
    {
        // The sub-block size is read again for each sub-block and clamped to [1, maxSubBlock]; the
        // last one is cut short to end the slice exactly.
        const int s = std::clamp (voice.getSubBlockSize(), 1, VoviVoice::maxSubBlock);
        const int m = std::min (s, total - pos);
        voice.renderSubBlock (m);
        storeSubBlock (pos, m);
        pos += m;
    }

    endSlice (output, start, n);
}

void SynthVoice::beginSlice()
{
    voice.setKeyDown (isKeyDown());
}

void SynthVoice::storeSubBlock (int pos, int m)
{
    auto& bank = voice.getScratchBank();
    const float* left = bank[BufOutLeft].data();
    const float* right = bank[BufOutRight].data();
    jassert (pos + m <= (int) work[0].size());
    // The scratch buffers are copied out before the voice's next sub-block writes over them.
    std::copy (left, left + m, work[0].data() + pos);
    std::copy (right, right + m, work[1].data() + pos);
}

void SynthVoice::endSlice (juce::AudioBuffer<float>& output, int start, int n)
{
    // The 2 n voice samples are decimated in place into the first n floats of each work buffer,
    // and only those are used below.
    vantik::ryn::dsp::process_block_pair (*leftDecimator, *rightDecimator, work[0].data(), work[0].data(),
                                          work[1].data(), work[1].data(), n);

    // A voice whose state went non-finite would stay so for good: it adds nothing, starts afresh
    // and gives up its note.
    if (! vantik::ryn::dsp::all_finite (work[0].data(), n) || ! vantik::ryn::dsp::all_finite (work[1].data(), n))
    {
        voice.recoverFromNonFinite();
        leftDecimator->clear_buffers();
        rightDecimator->clear_buffers();
        cutGain = 1.0f;
        cutStep = 0.0f;
        clearCurrentNote();
        return;
    }

    if (cutStep > 0.0f)
        applyCutFade (output, start, n, work[0].data(), work[1].data());

    output.setNotClear();
    const int channels = output.getNumChannels();

    // For any channel count other than 2, only channel 0 gets the sum of left and right.
    if (channels == 2)
    {
        output.addFrom (0, start, work[0].data(), n);
        output.addFrom (1, start, work[1].data(), n);
    }
    else if (channels > 0)
    {
        auto* d = output.getWritePointer (0, start);
        for (int i = 0; i < n; ++i)
            d[i] += work[0][(size_t) i] + work[1][(size_t) i];
    }
}
