#pragma once

// The voice's source mixer: five channels (oscillators 1 to 3, noise, feedback) with 64-sample gain
// ramps, a tiny offset kick so that the filter never sees an exactly silent block, a 5 Hz DC blocker
// and an asymmetric saturating shaper. Two ways through it:
// - block path (feedback off): the channels are mixed block-wise, then DC-blocked and shaped in place;
// - feedback path (feedback on): the voice interleaves one mixer sample with one filter and amplifier
//   sample, because each mixer sample adds the voice's previous output.
// Audio thread only, apart from the channel factors that parameter callbacks write.

#include "synth/SourceBundle.h"
#include "VK_Shared_Lib/dsp/DcKiller1.h"
#include "VK_Shared_Lib/dsp/InterpFncFiniteAsym.h"
#include "VK_Shared_Lib/dsp/RynBasicArray.h"

#include <cstdint>

class SourceMixer
{
public:
    enum Channel : int
    {
        ChnOsc1 = 0,
        ChnOsc2 = 1,
        ChnOsc3 = 2,
        ChnNoise = 3,
        ChnFeedback = 4,
        NbrChn = 5
    };

    /** The shaper's curve: tanh(x / 4) for x <= 0, atan(x / 4) above; it saturates higher on the positive side. */
    struct DistoFtor
    {
        double operator() (double x) const noexcept;
    };

    using Shaper = vantik::ryn::dsp::InterpFncFiniteAsym<-8, 8, DistoFtor>;

    /** The first mixer built in the process fills the shaper's table. */
    SourceMixer();
    virtual ~SourceMixer() = default;

    /** The DC blocker follows the voice rate. */
    void set_sample_freq (float voiceRate) noexcept;

    /** Mixes channels 0 to 3 into _out over n samples, each with its gain ramp; channels settled at
        zero cost nothing. Clears the feedback energy. */
    void process_block_begin (std::int64_t n) noexcept;

    /** Every gain snaps to its target; the DC blocker is pre-charged with the oscillators' means, so
        that a restarted voice starts without a DC transient. */
    void clear_buffers() noexcept;

    /** The offset kick after process_block_begin: a little offset at samples 0 and n / 2 on top of a
        written block, or a block of 0.0005 / -0.0001 pulses when nothing was written. */
    void kick (std::int64_t n) noexcept;

    /** The DC blocker over n samples of _out, then the shaper, in place. */
    void shape_block (std::int64_t n) noexcept;

    /** The whole mixer for one block without feedback: the feedback level drops to 0, channels 0 to 3,
        the (fading) feedback channel, the kick, the DC blocker and the shaper. */
    void process_block_no_feedback (std::int64_t n) noexcept;

    /** Start of a block with feedback: channels 0 to 3, the kick, and the feedback gain's glide over the block. */
    void begin_feedback_block (std::int64_t n) noexcept;

    /** The new feedback level 4 x clamp(2.5 a + f + v, 0, 16), from the feedback amount f and the
        aftertouch and velocity terms; it is reached from the next block over the gain ramp. */
    void set_feedback_level (float feedbackAmount, float aftertouchTerm, float velocityTerm) noexcept;

    /** One sample of the feedback path: adds (previous voice output + external input) x feedback gain
        to the mix, DC-blocks and shapes it; returns the sample, which also stays in _out. */
    float process_feedback_sample (float previousOutput) noexcept;

    /** End of a block with feedback. */
    void end_feedback_block() noexcept;

    /** The shaper. */
    static float shape (float x) noexcept { return Shaper::process_sample (x); }

    SourceBundle& channel (int c) noexcept { return _chn_arr[(std::size_t) c]; }
    const SourceBundle& channel (int c) const noexcept { return _chn_arr[(std::size_t) c]; }

    vantik::ryn::dsp::DcKiller1 _dc_killer;
    vantik::ryn::basic::Array<SourceBundle, NbrChn> _chn_arr;
    float* _out = nullptr;
    std::int64_t _pos = -1;
    std::int64_t _len = 0;
    float _fb_gain = 0.0f;
    float _fb_inc = 0.0f;
    float _energy = 0.0f; // sum of squared feedback samples of the current block
    bool _written = false;

private:
    void mix_channel (SourceBundle& c, std::int64_t n) noexcept;
};
