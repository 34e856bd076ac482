#pragma once

#include "VK_Shared_Lib/dsp/TimeUnit.h"
#include "VK_Shared_Lib/dsp/ZeroPageBuffer.h"
#include "VK_Shared_Lib/parameters/VK_XModdedProcessor.h"
#include "synth/KRV_XModParameter.h"
#include "synth/KorvalindeAudioProcessorBase.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

/** A ring delay read at any fractional delay with four-point cubic interpolation. */
class SimpleDelay
{
public:
    /** Allocates a zeroed ring for `capacity` seconds at the rate (call it while preparing). */
    void setSampleRate (float rate);
    /** Zeroes the ring (only what may have been written), the write index and the last output. */
    void reset() noexcept;
    /** Writes x and returns the sample `seconds` back (held to 0 .. the capacity); 0 without a ring. */
    inline float processFrame (float x, float seconds) noexcept;

    /** The ring, committed when made. Whoever writes into it marks what it wrote. */
    vantik::ryn::dsp::ZeroPageBuffer<float> buffer;
    std::int32_t size = 0;   // ring length: length + 2
    std::int32_t write = 0;
    float rate = 44100.0f;
    std::int32_t length = 0; // longest delay in samples
    float capacity = 1.0f;   // seconds
    float lastOutput = 0.0f;
};

inline float SimpleDelay::processFrame (float x, float seconds) noexcept
{
    if (buffer.empty())
        return 0.0f;

    float* b = buffer.data();
    b[write] = x;
    buffer.markWritten ((std::size_t) write, 1);

    float d = seconds * rate;
    if (! (d > 0.0f))
        d = 0.0f; // also NaN
    else if (d > (float) length)
        d = (float) length;

    // write - d, split into whole samples and a fraction so that no precision is lost on the ring index.
    const auto whole = (std::int32_t) d;
    const float part = d - (float) whole;
    std::int32_t i = write - whole;
    float f = 0.0f;
    if (part > 0.0f)
    {
        --i;
        f = 1.0f - part;
    }
    if (i < 0)
        i += size;

    const std::int32_t im1 = i > 0 ? i - 1 : size - 1;
    const std::int32_t ip1 = i + 1 < size ? i + 1 : i + 1 - size;
    const std::int32_t ip2 = i + 2 < size ? i + 2 : i + 2 - size;

    const float a = b[im1], c0 = b[i], c = b[ip1], e = b[ip2];
    const float k1 = 0.5f * (c - a);
    const float k2 = a - 2.5f * c0 + 2.0f * c - 0.5f * e;
    const float k3 = 1.5f * (c0 - c) + 0.5f * (e - a);
    const float y = ((k3 * f + k2) * f + k1) * f + c0;

    lastOutput = y;
    if (++write >= size)
        write = 0;
    return y;
}

/** Eight delay lines fed back through an 8 x 8 Hadamard matrix (not normalised), with lengths of
    7 to 31 ms scaled by the size, modulated, and offset between the two sides of the reverb by the
    spread; line 0 carries a high-pass and low-pass tone filter and is the network's output. */
class MatrixReverb8x8
{
public:
    static constexpr int numLines = 8;
    /** Base line lengths in seconds at size 0. */
    static constexpr float lineSeconds[numLines] = { 0.007f, 0.011f, 0.013f, 0.017f, 0.019f, 0.023f, 0.029f, 0.031f };
    static constexpr float outputGain = 0.35f;
    /** The longest delay line k is asked for: the line at full size (ten times its base length),
        plus the spread (0.5 ms) and the deepest modulation (1 ms); size and depth are held to their
        ranges. */
    static constexpr float longestSeconds (int k) noexcept { return 10.0f * lineSeconds[k] + 0.0005f + 0.001f; }
    /** The longest delay any line is asked for: line 7's (0.3115 s). */
    static constexpr float longestLineSeconds = 10.0f * lineSeconds[numLines - 1] + 0.0005f + 0.001f;
    /** Seconds line k holds: its own longest delay with five milliseconds to spare, so that no read
        is ever held at the ring's end (the ring's length does not change what a read returns); the
        shorter lines' rings are that much shorter. */
    static constexpr float lineCapacity (int k) noexcept { return longestSeconds (k) + 0.005f; }

    /** New zeroed lines for the rate (allocates), then reset. */
    void setSampleRate (float rate);
    /** Zeroes every line (only what may have been written), the tone filter and the stored outputs. */
    void reset() noexcept;
    /** Runs n samples: feedback and modulation (seconds of delay swing) hold one value per sample;
        damping -1..0 closes a low-pass from 20 kHz to 20 Hz, 0..1 opens a high-pass from 20 Hz to
        2 kHz. out may equal in. */
    void processBlock (const float* in, float size, const float* feedback, const float* modulation,
                       float damping, float spread, float* out, int n) noexcept;

    /** processBlock for two networks (a and b, not the same one) with the same size, feedback,
        modulation and damping, each on its own input with its own spread: each computes what
        processBlock computes for it (the AVX loop runs the two side by side). */
    static void processPair (MatrixReverb8x8& a, const float* inA, float spreadA, float* outA, MatrixReverb8x8& b,
                             const float* inB, float spreadB, float* outB, float size, const float* feedback,
                             const float* modulation, float damping, int n) noexcept;

    /** Whether processBlock runs the matrix and the lines' interpolation four lines to a vector
        (where SSE2 is there to do it): the same operations in the same order in every lane, so the
        same bits as one line after the other; tests switch it to compare the two. */
    static bool vectorised;
    /** Whether the vectorised path runs the eight lines in AVX vectors: true where the processor has
        AVX (checked at start); the same bits as the four-line vectors and as one line after the
        other. Tests switch it. */
    static bool avxLines;

    std::array<SimpleDelay, numLines> lines;

    float lowPassState = 0.0f, lowPassCoefficient = 1.0f, lowPassCorner = -1.0f, lowPassOmega = 0.0f;
    float highPassState = 0.0f, highPassCoefficient = 0.0f, highPassCorner = -1.0f, highPassOmega = 0.0f;

private:
    /** Every line's ring is written by the block of n samples that follows, from its write index on. */
    void markLinesWritten (int n) noexcept;
    /** The loops that can run a block: one line after the other, four lines to a vector, AVX. */
    enum class Loop
    {
        scalar,
        fourLines,
        avx
    };
    /** The tone filter's coefficients and the lines' lengths (seconds) for a block; the loop that runs it. */
    Loop prepareBlock (float size, float damping, float* lengths) noexcept;
    void runBlock (Loop loop, const float* in, const float* feedback, const float* modulation, float spread,
                   const float* lengths, float* out, int n) noexcept;

    /** processBlock's per-sample loop, one line after the other, and four lines to a vector. */
    void runScalar (const float* in, const float* feedback, const float* modulation, float spread, const float* lengths,
                    float* out, int n) noexcept;
    void runVectorised (const float* in, const float* feedback, const float* modulation, float spread, const float* lengths,
                        float* out, int n) noexcept;

public:
    float inputs[numLines] {};
    float outputs[numLines] {};
    float previousOutputs[numLines] {};
    float sizeNormaliser = 1.0f;
};

/** The two networks with their pre-delay rings, the shared sine LFO and the work memory. */
class MatrixReverb
{
public:
    static constexpr int tableLength = 2048;
    /** Samples per channel of the wet buffer, and of the work memory: the longest chunk the
        processor hands the effects (its internal buffer size is 8, 16, 32 or 64 samples). Reverb::process
        takes longer runs in slices of this length. */
    static constexpr int wetLength = 64;
    static constexpr int workLength = wetLength;

    struct PreDelay
    {
        vantik::ryn::dsp::ZeroPageBuffer<float> buffer; // committed when made; process marks what it writes
        std::int32_t size = 0;
        std::int32_t write = 0;
        float rate = 44100.0f;
        std::int32_t delay = 0;
        std::int32_t longest = 0; // one second

        /** Writes each input and returns the sample `delay` back; in and out may be the same.
            Runs of samples go in and out as block copies. */
        void process (const float* in, float* out, int n) noexcept;
        /** process one sample after the other (the same result; also what process falls back on
            for a delay or write index outside the ring). */
        void processSampleBySample (const float* in, float* out, int n) noexcept;
        void clear() noexcept;
    };

    MatrixReverb();

    /** Both networks and both one-second pre-delay rings new and empty for the rate (allocates). */
    void setSampleRate (float rate);
    /** Resets both networks and zeroes both pre-delay rings and their write indexes. */
    void reset() noexcept;

    /** Fills n modulation values (seconds) from the sine LFO at freq Hz with the depth in ms. */
    void runLfo (float* out, int n, float freq, float depthMs) noexcept;
    /** Moves the LFO's phase on by n samples at freq Hz, exactly as runLfo would. */
    void advanceLfo (int n, float freq) noexcept;
    /** One sample's step of the LFO phase, kept in [0, 1). */
    void stepLfoPhase (float step) noexcept;

    /** True when the last n samples written into every line of the networks (the right one only
        when stereo) are all quieter than level. */
    bool linesQuiet (int n, bool stereo, float level) const noexcept;
    /** Samples after which every ring (lines and pre-delays) has been written over completely. */
    std::int32_t longestRing() const noexcept;

    MatrixReverb8x8 left, right;

    /** One period of a sine in tableLength steps: the same for every reverb, made once and shared. */
    static const std::array<float, tableLength>& sharedSineTable();

    float lfoPhase = 0.0f;
    float lfoStep = 1.0f / 44100.0f;
    const std::array<float, tableLength>& sineTable = sharedSineTable();

    PreDelay leftPreDelay, rightPreDelay;

    std::vector<float> feedbackWork;
    std::vector<float> modulationWork;

    juce::AudioBuffer<float> wet { 2, wetLength };
};

/** The instrument's stereo reverb, run by the processor after the delay, chunk by chunk: each
    output channel feeds its own pre-delay ring and its own feedback delay network, and the wet
    signal is added back with a gain ramp. When the wet signal is quieter than 1e-5 RMS the reverb's
    modulators stop until the next note-on. Five built-in presets set its seven tone parameters. */
class Reverb : public vantik::XModdedProcessor<KorvalindeAudioProcessorBase>
{
public:
    static constexpr int numPresets = 5;
    /** Wet signals quieter than this (summed RMS of the channels) stop the modulators. */
    static constexpr double silenceLevel = 1.0e-5;
    /** Input and ring samples below this count as silent for resting: what the reverb would still
        add is some 200 dB below full scale (the engine's own denormal guards keep tails from ever
        reaching exactly 0). */
    static constexpr float restLevel = 1.0e-12f;

    Reverb (juce::AudioProcessorValueTreeState& tree, float sampleRate, vantik::ryn::mppi::TimeUnit& modulationClock,
            vantik::MacroManager& macros);
    ~Reverb() override;

    /** Stores the rate, hands it to the parameters and makes the networks and rings new and empty
        (allocates: call it while preparing). */
    void setSampleRate (float rate) override;

    /** One whole chunk: drains the change queues, serves a reset request, and when "ReverbState" is
        on computes the wet signal, stops the modulators when it is silent and adds it to the output.
        Any length is taken, in slices that fit the wet buffer.

        silentInput says the chunk holds nothing but +0.0 on every channel (the caller knows it
        without looking): the reverb then takes its input as quiet without reading it. Returns true
        when the chunk still holds nothing but +0.0: the input was silent and the reverb added
        nothing (it was off, or rested). */
    bool process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, bool silentInput = false);

    /** The wet signal of one chunk (at most MatrixReverb::wetLength samples; anything beyond is not
        processed) from channel 0 (and 1 when stereo) into the wet buffer. */
    void processChunk (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    /** Sum over the processed channels of the RMS of the chunk's wet samples. */
    double getWetLevel (int startSample, int numSamples, int numChannels) const noexcept;
    /** A level that is finite, and below silenceLevel, exactly when getWetLevel's is: a lower bound
        on it where quick bounds decide both, else getWetLevel itself. */
    double decidingWetLevel (int startSample, int numSamples, int numChannels) const noexcept;
    /** Adds the chunk's wet signal to the output with a gain ramp from the last mix gain to the
        value of "ReverbMix", which becomes the last mix gain. */
    void addWet (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    /** True when chunks of +0.0 would leave the reverb as resting chunks do and the audio as it
        was: nothing waits in its queues, no reset is asked for, and it is off, or it rests with its
        ramped parameters standing. Audio thread. */
    bool canPassSilence() const noexcept;
    /** For such a stretch of `total` samples in chunks of `chunk` samples, what the chunks would
        do: the change queues are drained once (there is nothing in them) and a resting reverb moves
        its LFO on by all the chunks at once, which is what it does chunk by chunk. */
    void passSilence (int total, int chunk) noexcept;

    /** Empties both networks and both pre-delay rings and drops a pending request; the empty reverb
        rests until louder input comes (as it does after a new rate). */
    void reset() noexcept;

    /** True while the reverb rests: its input and everything in its rings have stayed below
        restLevel for longer than the longest ring, or it was emptied since, so chunks of quiet input are not computed (the
        parameters, the LFO phase and the mix gain move on as if they were). Louder input wakes it
        and it goes on from the state it rested in. */
    bool isResting() const noexcept { return resting; }

    /** Where a chunk starting at startSample lives in the wet buffer: the same position when it
        fits, else a position where it does. */
    static int wetPosition (int startSample, int numSamples) noexcept;

    /** The value of "ReverbState", advanced by one step (read once per chunk). */
    float getStateValue() { return reverbState.getValue(); }

    /** Preset i (0 slap-back, 1 small, 2 medium, 3 large, 4 largest): a tree "savedParams" with
        seven "PARAM" children ("id", "value" as text); an invalid tree for any other index. */
    juce::ValueTree getPreset (int index) const;
    /** The built-in XML document of preset i; empty for any other index. */
    static juce::String getPresetXml (int index);

    /** Raised by the processor (after a patch change), served and lowered at the next chunk. */
    std::atomic<bool> resetRequest { false };
    /** How often the wet signal went non-finite and the reverb was reset (audio thread writes). */
    std::atomic<int> nonFiniteResets { 0 };
    /** The mix gain the last processed chunk ended at. */
    float lastMixGain = 0.0f;

    vantik::RampedParameter reverbSize;
    KRV_XModParameter reverbDecay, reverbDamping, reverbMix, reverbModFreq, reverbModDepth;
    vantik::RampedParameter reverbPredelay, reverbState;
    MatrixReverb matrixReverb;

private:
    /** A chunk (or several) while resting: what processChunk, getWetLevel and addWet do besides the audio. */
    void restChunk (int numSamples);
    /** After the reverb was emptied: it rests until louder input comes. */
    void restEmpty() noexcept;
    static bool isQuiet (const float* x, int n) noexcept;

    std::array<juce::ValueTree, numPresets> presets;
    bool resting = false;
    std::int64_t quietSamples = 0;

    JUCE_DECLARE_NON_COPYABLE (Reverb)
};
