/*
 * Mixes a voice's source channels into the block buffer _out, then DC-blocks and shapes it in
 * place. process_block_no_feedback does this per block; with feedback, begin_feedback_block mixes
 * channels 0 to 3, process_feedback_sample then runs once per sample, and end_feedback_block
 * closes the block. _written tracks whether _out holds this block's mix yet.
 */
#include "synth/SourceMixer.h"

#include "synth/CpuOpt.h"
#include "synth/OscVovi.h"

#include <algorithm>
#include <cmath>

double SourceMixer::DistoFtor::operator() (double x) const noexcept
{
    const double q = x / 4.0;
    return q <= 0.0 ? std::tanh (q) : std::atan (q);
}

SourceMixer::SourceMixer()
{
    Shaper::init_coef();
}

void SourceMixer::set_sample_freq (float voiceRate) noexcept
{
    _dc_killer.set_sample_freq (voiceRate);
}

void SourceMixer::mix_channel (SourceBundle& c, std::int64_t n) noexcept
{
    float start, end;
    c.advance ((long) n, start, end);

    // The sum of both ramp ends skips a channel that stays at or near zero over the block, and a
    // NaN sum also skips it.
    if (! ((double) start + (double) end > 1e-06) || c._buf == nullptr || _out == nullptr)
        return;

    // The first channel mixed copies over last block's contents and later channels add to it.
    if (_written)
        CpuOpt::mix_1_1_vlrauto (_out, c._buf, (long) n, start, end);
    else
        CpuOpt::copy_1_1_vlrauto (_out, c._buf, (long) n, start, end);

    _written = true;
}

void SourceMixer::process_block_begin (std::int64_t n) noexcept
{
    _written = false;
    _energy = 0.0f;

    for (int c = ChnOsc1; c <= ChnNoise; ++c)
        mix_channel (_chn_arr[(std::size_t) c], n);
}

void SourceMixer::clear_buffers() noexcept
{
    // Each channel with an oscillator adds its gain target times that oscillator's mean, e.g. a
    // target of 0.5 and a mean of 0.2 add 0.1.
    float charge = 0.0f;

    for (auto& c : _chn_arr)
    {
        c._gain.snap();
        charge += c._gain.get_target() * (c._src != nullptr ? c._src->_dc : 0.0f);
    }

    _dc_killer.x1 = charge;
    _dc_killer.y1 = 0.0f;
    _energy = 0.0f;
}

void SourceMixer::kick (std::int64_t n) noexcept
{
    if (_out == nullptr || n <= 0)
        return;

    const auto mid = (std::size_t) (n / 2);

    if (_written)
    {
        _out[0] += 5e-10f;
        _out[mid] += -1e-10f;
        return;
    }

    // Nothing was mixed, so _out still holds an old block and is cleared before the pulses go in;
    // for n = 64 they sit at samples 0 and 32.
    std::fill (_out, _out + n, 0.0f);
    _out[0] = 0.00049999997f;
    _out[mid] = -0.0001f;
    _written = true;
}

void SourceMixer::shape_block (std::int64_t n) noexcept
{
    if (_out == nullptr)
        return;

    _dc_killer.process_block (_out, (long) n);

    Shaper::process_block (_out, (long) n);
}

void SourceMixer::process_block_no_feedback (std::int64_t n) noexcept
{
    auto& fb = _chn_arr[ChnFeedback];
    if (fb._vol != 0.0f)
        fb.set_vol (0.0f);

    // _pos = -1 makes process_feedback_sample return 0 for this block.
    _pos = -1;
    process_block_begin (n);
    // The feedback channel is still mixed after its level drops to 0, so its ramp fades out
    // instead of cutting off.
    mix_channel (fb, n);
    kick (n);
    shape_block (n);
}

void SourceMixer::begin_feedback_block (std::int64_t n) noexcept
{
    _pos = 0;
    _len = n;
    process_block_begin (n);
    kick (n);

    float start, end;
    // The feedback ramp is advanced once for the whole block and then stepped linearly per sample,
    // e.g. a ramp from 0 to 4 over 64 samples steps 0.0625.
    _chn_arr[ChnFeedback].advance ((long) n, start, end);
    _fb_gain = start;
    _fb_inc = n > 0 ? (end - start) / (float) n : 0.0f;
}

void SourceMixer::set_feedback_level (float feedbackAmount, float aftertouchTerm, float velocityTerm) noexcept
{
    // E.g. aftertouch 0.2, amount 1 and velocity 0 give 1.5, so the level is 6.
    const float f = 2.5f * aftertouchTerm + feedbackAmount + velocityTerm;
    const float level = f > 0.0f ? 4.0f * std::min (f, 16.0f) : 0.0f; // a NaN sum gives 0 too

    // Only a new level restarts the gain ramp: setting the same level every block would bend the glide
    // by the block length.
    if (level != _chn_arr[ChnFeedback]._vol)
        _chn_arr[ChnFeedback].set_vol (level);
}

float SourceMixer::process_feedback_sample (float previousOutput) noexcept
{
    // This is only valid between begin_feedback_block and end_feedback_block, and for at most _len
    // samples.
    if (_out == nullptr || _pos < 0 || _pos >= _len)
        return 0.0f;

    const auto* ext = _chn_arr[ChnFeedback]._buf;
    const float fb = (previousOutput + (ext != nullptr ? ext[_pos] : 0.0f)) * _fb_gain;
    _fb_gain += _fb_inc;
    _energy += fb * fb;

    const float y = shape (_dc_killer.process_sample (_out[_pos] + fb));
    _out[_pos] = y;
    ++_pos;
    return y;
}

void SourceMixer::end_feedback_block() noexcept
{
    _pos = -1;
    _len = 0;
}
