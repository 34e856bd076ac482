#pragma once

#include "VK_Shared_Lib/dsp/DelayLine.h"
#include "VK_Shared_Lib/dsp/SwitchCrossfade.h"
#include "VK_Shared_Lib/dsp/TimeUnit.h"
#include "VK_Shared_Lib/parameters/VK_XModdedProcessor.h"
#include "synth/KRV_XModParameter.h"
#include "synth/KorvalindeAudioProcessorBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

/** The instrument's stereo delay, run on the summed voices chunk by chunk.

    Two delay lines, left and right, with their times in beats of the delay clock (the host tempo
    while "DelaySync" is on, 120 BPM otherwise). The wet level, the feedback and both times are
    modulated parameters. A link switch makes the right line use the left time; the mode switch
    cross-fades between straight routing and ping-pong (each output carries the other line's echo,
    each line is fed back with the other's echo). 1.5 s after the wet level went to zero the lines
    stop moving; when it comes back they are cleared gradually first, so no stale echo returns. */
class DelayFx : public vantik::XModdedProcessor<KorvalindeAudioProcessorBase>
{
public:
    /** The longest delay the lines hold, in seconds; longer times are held here. */
    static constexpr float longestDelaySeconds = 2.0f;
    /** Quiet time after which the lines stop moving, in seconds. */
    static constexpr double silenceSeconds = 1.5;

    DelayFx (juce::AudioProcessorValueTreeState& tree, float sampleRate, vantik::ryn::mppi::TimeUnit& modulationClock,
             vantik::ryn::mppi::TimeUnit& delayClock, vantik::MacroManager& macros);
    ~DelayFx() override;

    /** Sizes the lines for the rate (allocates: call it while preparing, never while processing). */
    void setSampleRate (float rate) override;
    /** Clears both lines and takes the bank's buffers 0, 1, 3 (left delayed) and 2 (right delayed). */
    void setBuffers (ScratchBank& bank) override;
    /** A clock's tempo may have changed. When the delay clock's effective tempo really changed, the
        delay restarts from silence with its times at the new tempo; otherwise only the modulators
        re-read their tempo. */
    void tempoChanged (float bpm) override;

    /** One whole chunk (at most the processor's internal block size): drains the change queues,
        honours "DelayState" (off: stops the modulators, leaves the audio and the lines alone) and a
        reset request, then processChunk.

        silentInput says the chunk holds nothing but +0.0 on every channel (the caller knows it
        without looking): the delay then takes its input as quiet without reading it, and a chunk
        it leaves as it was needs no check for non-finite values. Returns true when the chunk still
        holds nothing but +0.0: the input was silent and the delay added nothing. */
    bool process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, bool silentInput = false);

    /** The audio work of one chunk, in place on channels 0 and 1 (both lines on channel 0 when the
        buffer is mono): adds the echoes, feeds the lines, follows time changes. silentInput as for
        process. Returns true when it left the chunk as it was (the lines stood still or rested). */
    bool processChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, bool silentInput = false);

    /** True when chunks of +0.0 over `total` samples would change nothing but the delay's quiet-time
        count and leave the audio as it was: nothing waits in its queues, and it is off, or (no
        reset asked for) it stands still, or it rests with nothing moving (and the count crosses
        no limit on the way). Audio thread. */
    bool canPassSilence (int total) const noexcept;
    /** For such a stretch, what its chunks of `chunk` samples (the last one shorter) would do: the
        change queues are drained once (there is nothing in them) and the quiet-time count ends
        where theirs would. */
    void passSilence (int total, int chunk) noexcept;

    /** Empties the delay at once: every modulated parameter ends its ramp, both lines are cleared and
        at rest, and the delay counts as quiet for its whole silence time and, its rings being empty,
        as quiet for longer than they are long (it rests as soon as nothing moves). */
    void reset() noexcept;

    /** The value of "DelayState", advanced by one step (read once per chunk). */
    float getStateValue() { return delayState.getValue(); }

    /** True when both lines' wet gains are at zero and heading there. */
    bool isSilent() const noexcept;
    /** True while the lines stand still (quiet for the whole silence time). */
    bool isSkipping() const noexcept { return silenceCounter >= silenceLimit; }

    /** Input and ring samples below this count as silent for resting: what the delay would still
        add is some 200 dB below full scale (its own denormal guard keeps the rings from ever
        holding exactly 0). */
    static constexpr float restLevel = 1.0e-12f;
    /** True while the delay rests: its input and both rings have stayed below restLevel for longer
        than a ring is long (or since they were emptied), with nothing moving (times, gains, routing, clears), so chunks of quiet
        input are not computed. Louder input or anything that moves wakes it, and it goes on from
        the state it rested in. */
    bool isResting() const noexcept { return resting; }

    /** Raised by the processor (after a patch change), served and lowered by the next chunk in
        which the delay is on. */
    std::atomic<bool> resetRequest { false };
    /** How often the delay's output went non-finite and the delay was reset (audio thread writes). */
    std::atomic<int> nonFiniteResets { 0 };

    // Members, in the order the module keeps them.
    vantik::ryn::mppi::TimeUnit* delayTimeUnit = nullptr;
    vantik::ryn::dsp::DelayLine leftLine, rightLine;
    float* scratch0 = nullptr;
    float* scratch1 = nullptr;
    float* leftDelayed = nullptr;
    float* rightDelayed = nullptr;
    KRV_XModParameter delayAmount, delayTimeL, delayTimeR, delayFeedback;
    vantik::ryn::dsp::SwitchCrossfade routing { 44100.0, 0.02 };
    vantik::StaticParameter delayState, delayMode, delayLink;
    bool linked = false;
    std::int64_t silenceCounter = 0;
    std::int64_t silenceLimit = 0;
    bool leftTimeChanged = true;
    bool rightTimeChanged = true;

private:
    /** Hands each line the time of its knob at the delay clock's tempo, once the line has no glide
        or cross-fade running; a time longer than the lines hold is held at the longest. */
    void updateTimes() noexcept;
    void setAmount (float v) noexcept;
    void setFeedback (float v) noexcept;
    /** The effective tempo the current delay times were computed at. */
    double lastTempo = 120.0;

    /** Nothing would move in a chunk: no time to follow, no glide, cross-fade, clear or fade-in,
        no gain ramp, the routing at rest. */
    bool isSettled() const noexcept;
    static bool isQuiet (const float* x, long n) noexcept;
    /** The last n samples written into the line's ring are all below restLevel. */
    static bool ringQuiet (const vantik::ryn::dsp::DelayLine& line, long n) noexcept;
    /** Rings just emptied hold nothing louder than restLevel, as if they had been quiet for longer
        than they are long: the delay rests once nothing moves, and silence never writes them (so
        the next reset has nothing of them to zero). */
    void countEmptyRingsAsQuiet() noexcept;
    bool resting = false;
    std::int64_t quietSamples = 0;

    JUCE_DECLARE_NON_COPYABLE (DelayFx)
};
