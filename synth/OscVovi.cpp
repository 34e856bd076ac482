/*
 * Implements the oscillator core. update_pitch turns the semitone pitch terms and the block
 * modulation into a mip level and a 32.32 phase step, using a fixed-point 2^x. process_block then
 * takes one of three paths: it reads the table per sample, recomputes the step per sample from the
 * FM buffer, or hands slow pitches to OscVoviLowFreq, which draws straight segments between the
 * generator's discontinuities and leaves the table reader's phase advanced to match.
 * ComponentDrift smooths Park-Miller noise into a pitch wander. The _pitch_dirty and _fm_dirty
 * flags decide how much update_pitch recomputes.
 */
#include "synth/OscVovi.h"
#include "VK_Shared_Lib/dsp/DspMath.h"
#include "VK_Shared_Lib/dsp/InstanceSeed.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using Data = vantik::ryn::dsp::BankWavetableData;

constexpr std::int64_t modulus = OscVovi::parkMillerModulus;
constexpr std::int64_t twelveOctaves = 12 * 65536;
constexpr double twoPow32 = 4294967296.0;

// Read when no bank is attached: every level silent.
const Data::Sample silentTable[Data::TOTAL_SIZE] = {};

/** A seed of its own for each generator, 1 .. modulus - 1. */
std::int64_t parkMillerSeed() noexcept
{
    const auto s = (std::int64_t) (vantik::ryn::dsp::InstanceSeed::next() % (std::uint32_t) modulus) + 1;
    return s >= modulus ? 1 : s; // a state of 0 (mod M) would never leave 0
}

/** Octaves from pitch difference d (pitch units) up to half the sample rate, rounded up: (65535 - d) >> 16. */
std::int64_t octavesBelowNyquist (std::int64_t d) noexcept
{
    // Floor division of 65535 - d by 65536, which equals ceil(-d / 65536). For example, d = 0
    // gives 0, d = -1 and d = -65536 both give 1, and d = 65537 gives -1. The negative branch
    // rounds toward minus infinity explicitly.
    const std::int64_t v = 65535 - d;
    return v >= 0 ? (v >> 16) : -((-v + 65535) >> 16);
}

/** 2^31 * 2^(x / 2^32) for a 0.32 fixed-point octave fraction x, by a fixed-point polynomial. */
std::uint64_t exp2Fraction (std::uint32_t x) noexcept
{
    const std::uint64_t xx = x;
    std::uint64_t y = ((xx * 28633115u) >> 32) + 114532461u;
    y = ((y * xx) >> 32) + 515396075u;
    y = ((y * xx) >> 32) + 1488921996u;
    y = (y * xx) >> 32;
    return y | 2147483648u;
}

/** y shifted left by s (right for negative s); shifts of 64 bits or more give 0. */
std::uint64_t shiftBy (std::uint64_t y, std::int64_t s) noexcept
{
    if (s >= 0)
        return s >= 64 ? 0 : (y << s);
    return s <= -64 ? 0 : (y >> -s);
}

std::int32_t saturateToInt32 (std::int64_t v) noexcept
{
    return (std::int32_t) std::clamp<std::int64_t> (v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
}

} // namespace

//==============================================================================
OscVoviLowFreq::OscVoviLowFreq()
{
    for (int i = 0; i < WaveformBank::numEntries; ++i)
        _wf_arr[(size_t) i] = WaveformBank::makeGenerator (i);

    _wf_discont = _wf_val = _wf_arr[0].get();
}

void OscVoviLowFreq::update_phase_eps() noexcept
{
    _lf_phase_eps = _lf_phase + _eps;
    if (_lf_phase_eps >= 1.0)
        _lf_phase_eps -= 1.0;
}

void OscVoviLowFreq::find_segment_end() noexcept
{
    double next = 1.0;
    const std::int64_t count = _wf_discont->get_nbr_discont();
    for (std::int64_t i = 0; i < count; ++i)
    {
        const double d = _wf_discont->get_discont_phase (i);
        if (d > _lf_phase)
        {
            next = d;
            break;
        }
    }

    // Samples up to and including the first one at or past the jump; at least one.
    double len = std::ceil ((next - _lf_phase) / _inc);
    // With _inc at 0 the quotient is infinite, so the branch below makes the rest of the block one
    // flat segment. The check also turns NaN into one sample.
    if (! (len >= 1.0))
        len = 1.0;

    // When the block ends first, the segment stops at the block's last phase. Example: phase 0.25,
    // a jump at 0.5 and _inc 0.1 give len = ceil(2.5) = 3. With only 2 samples left, the segment
    // is 2 samples long and ends at 0.45.
    if ((double) _remain < len)
    {
        _seg_len = _remain;
        _seg_end = _lf_phase + _inc * (double) _remain;
    }
    else
    {
        _seg_len = (std::int64_t) len;
        _seg_end = next - _eps;
    }
}

void OscVoviLowFreq::render (float* out, std::int64_t count) noexcept
{
    // At most one cycle per sample; a NaN or negative increment stands still.
    if (! (_inc >= 0.0))
        _inc = 0.0;
    if (_inc > 1.0)
        _inc = 1.0;
    // A phase of 1 or more keeps its fraction (2.3 becomes 0.3). Any other value outside 0..1,
    // including NaN and infinity, restarts at 0.
    if (! (_lf_phase >= 0.0 && _lf_phase < 1.0))
        _lf_phase = (_lf_phase >= 1.0 && std::isfinite (_lf_phase)) ? _lf_phase - std::floor (_lf_phase) : 0.0;

    _remain = _seg_len = count;
    update_phase_eps();
    find_segment_end();

    while (_remain >= 1)
    {
        const float vs = (float) _wf_val->get_val (_lf_phase_eps);
        const float ve = (float) _wf_val->get_val (_seg_end);
        const std::int64_t m = std::max<std::int64_t> (_seg_len, 1);

        if (vs != ve) // also true when either is NaN
        {
            const float d = (ve - vs) / (float) _seg_len;
            float v = vs;
            for (std::int64_t j = 0; j < m; ++j)
            {
                out[j] = v;
                v += d;
            }
        }
        else
        {
            for (std::int64_t j = 0; j < m; ++j)
                out[j] = vs;
        }

        _remain -= _seg_len;
        _lf_phase += (double) _seg_len * _inc;
        if (_lf_phase >= 1.0)
            _lf_phase -= std::floor (_lf_phase);
        out += _seg_len;
        _seg_len = _remain;
        update_phase_eps();
        find_segment_end();
    }
}

//==============================================================================
void ComponentDrift::set_seed (std::int64_t seed) noexcept
{
    const std::int64_t range = OscVovi::parkMillerModulus - 1;
    // Folds any seed, negative ones included, into 1 .. 2^31 - 2. Seed 0 gives 1, and seed -1
    // gives 2^31 - 2. A state of 0 would stay 0 under the multiplication.
    const std::int64_t s = ((seed % range) + range) % range + 1;
    _seed = _state = s;
}

float ComponentDrift::step() noexcept
{
    // The product is below 2^46, so it fits in int64. Subtracting 1073741823 centres the state on
    // 0 before scaling. Three one-pole stages, each with coefficient 0.05, then take out fast
    // changes.
    _state = (_state * OscVovi::parkMillerMultiplier) % OscVovi::parkMillerModulus;
    const float r = (float) (_state - 1073741823) * _scale;
    _lp_1 += (r - _lp_1) * 0.05f;
    _lp_2 += (_lp_1 - _lp_2) * 0.05f;
    _lp_3 += (_lp_2 - _lp_3) * 0.05f;
    return _lp_3;
}

//==============================================================================
OscVovi::OscVovi()
{
    _rnd = parkMillerSeed();
    for (int i = 0; i < 10; ++i)
        _rnd = (_rnd * parkMillerMultiplier) % modulus;

    _drift._seed = _drift._state = parkMillerSeed();
    _drift._scale = 1.3969838e-10f; // about +-0.15 semitone

    _wt._table = silentTable;
    set_sample_freq (44100.0f);
}

void OscVovi::set_sample_freq (float sampleFreq) noexcept
{
    if (! (sampleFreq > 0.0f) || ! std::isfinite (sampleFreq))
        return;

    _wt._sample_freq = sampleFreq;
    _lf._lf_sample_freq = sampleFreq;

    _wt.select_level (Data::MAX_SIZE_LOG2);
    _wt._step = 0;

    // The pitch of half the sample rate is log2(rate / 2 / 8.175799) octaves times 65536, rounded.
    // At 44100 Hz this is about 11.4 octaves, roughly 746,900 units.
    const float octaves = (float) ((double) std::log ((float) (0.5 * (double) sampleFreq / 8.175799)) / 0.6931471805599453);
    const float a = octaves * 65536.0f;
    _wt._nyquist_pitch = (std::int32_t) std::floor ((double) a + 0.5);
    _pitch_max = _wt._nyquist_pitch - 65280; // 255/256 octave below half the sample rate
    _pitch_dirty = true;
}

void OscVovi::update_pitch() noexcept
{
    std::int64_t p;

    if (_pitch_dirty)
    {
        _pitch_dirty = false;
        const float semitones = (_pitch_detune + _pitch_drift) + (_pitch_key + _pitch_range);
        // Semitones times 65536/12, truncated with saturation and capped at _pitch_max. For
        // example, key 60 with every other term at 0 gives 327,680.
        p = std::min (vantik::ryn::dsp::trunc_to_int32_saturating (semitones * pitchUnitsPerSemitone), _pitch_max);
        _pitch_base = (std::int32_t) p;
    }
    else if (_fm_dirty)
    {
        p = _pitch_base;
    }
    else
    {
        return;
    }

    _fm_dirty = false;
    if (_fm_mode && ! _fm_per_sample)
        p += _fm_prev; // block modulation may pass the ceiling

    _wt._pitch = saturateToInt32 (p);

    // d is the pitch's distance from half the sample rate. hi is the whole octaves below it,
    // rounded up, and it becomes the level. From twelve octaves down, the level stays at
    // MAX_SIZE_LOG2 and the octaves beyond it become the extra right shift s1.
    const std::int64_t d = (std::int64_t) _wt._pitch - _wt._nyquist_pitch;
    const std::int64_t hi = octavesBelowNyquist (d);
    const bool withinLevels = d >= -twelveOctaves;
    const int level = withinLevels ? (int) std::max<std::int64_t> (hi, 0) : Data::MAX_SIZE_LOG2;

    _wt.select_level (level);

    // The low 16 bits of d, moved to the top of 32 bits, are the fractional octave. For example, d
    // = -32768 gives 0x80000000, half an octave, with hi = 1 and level 1. At d = 0 the step is
    // 2^31 << _size_log2, which is 2^(_size_log2 - 1) table samples per output sample.
    const std::uint64_t y = exp2Fraction ((std::uint32_t) ((std::uint64_t) d << 16));
    const std::int64_t s1 = withinLevels ? 0 : hi - Data::MAX_SIZE_LOG2;
    const std::int64_t s2 = _wt._size_log2 - level;
    _wt._step = shiftBy (shiftBy (y, -s1), s2);
}

std::uint64_t OscVovi::pitch_to_step (std::int64_t p) const noexcept
{
    // Same formula as update_pitch, but with hi in place of the level and the _size_log2 of
    // whatever level is already selected. No level is chosen here.
    const std::int64_t d = p - _wt._nyquist_pitch;
    const std::int64_t hi = octavesBelowNyquist (d);
    const std::uint64_t y = exp2Fraction ((std::uint32_t) ((std::uint64_t) d << 16));
    return shiftBy (y, (std::int64_t) _wt._size_log2 - hi);
}

void OscVovi::process_block (std::int64_t count) noexcept
{
    // The table paths render at least one sample even when count is 0. The low-frequency path gets
    // count itself and then writes nothing.
    const std::int64_t n = std::max<std::int64_t> (count, 1);

    update_pitch();

    if (_out == nullptr)
    {
        advance_phase (n);
        return;
    }

    if (_fm_mode && _fm_per_sample)
        render_fm_per_sample (_out, n);
    else if (_pitch_detune + _pitch_key + _pitch_range >= 12.0f)
        render_table (_out, n);
    else
        render_low_freq (_out, count);
}

void OscVovi::render_table (float* out, std::int64_t n) noexcept
{
    for (std::int64_t i = 0; i < n; ++i)
        out[i] = _wt.read_and_advance();
}

void OscVovi::render_fm_per_sample (float* out, std::int64_t n) noexcept
{
    // The level chosen at block start stays; only the step follows the modulation.
    for (std::int64_t i = 0; i < n; ++i)
    {
        const std::int64_t p = (std::int64_t) _pitch_base + (_fm_buf != nullptr ? _fm_buf[i] : 0);
        _wt._pitch = saturateToInt32 (p);
        _wt._step = pitch_to_step (p);
        out[i] = _wt.read_and_advance();
    }
}

void OscVovi::render_low_freq (float* out, std::int64_t count) noexcept
{
    if (count <= 0)
        return;

    // The increment in cycles per sample is 2^(pitch / 65536) x 8.175799 / rate; pitch 0 at 44100
    // Hz gives about 1.85e-4. The segment walk starts where the table reader's phase is.
    _lf._inc = (double) (float) (std::exp2 ((float) _wt._pitch * 1.5258789e-05f) * 8.175799f / _lf._lf_sample_freq);
    _lf._lf_phase = (double) (float) get_phase_cycles();
    _lf.render (out, count);

    advance_phase (count); // the table reader stays in step with what was rendered
}

void OscVovi::advance_phase (std::int64_t count) noexcept
{
    _wt.advance ((std::uint64_t) count * _wt._step);
}

double OscVovi::get_phase_cycles() const noexcept
{
    // The integer table index is in the upper 32 bits and the fraction in the lower 32. Their sum
    // divided by _size gives cycles: index 512 with fraction 0.5 and a _size of 1024 gives about
    // 0.5005.
    const double index = (double) (_wt._phase >> 32);
    const double fraction = (double) (std::uint32_t) _wt._phase / twoPow32;
    return (index + fraction) / (double) _wt._size;
}

void OscVovi::set_bank (const WaveformManager& bank) noexcept
{
    for (size_t i = 0; i < (size_t) WaveformBank::numEntries; ++i)
        _wt_arr[i] = { bank._entries[i]._table.data(), bank._entries[i]._dc };
}

void OscVovi::set_waveform (int e) noexcept
{
    // Out-of-range entries clamp to the first or the last one. An entry with no data reads the
    // silent table. The low-frequency generators switch along with the table, so both paths play
    // the same entry.
    e = std::clamp (e, 0, WaveformBank::numEntries - 1);
    const auto& entry = _wt_arr[(size_t) e];
    _wt._table = entry._data != nullptr ? entry._data : silentTable;
    _dc = entry._dc;
    _lf._wf_discont = _lf._wf_val = _lf._wf_arr[(size_t) e].get();
}

void OscVovi::restart_at_random_phase() noexcept
{
    if (_rnd <= 0 || _rnd >= modulus)
        _rnd = 1;
    _rnd = (_rnd * parkMillerMultiplier) % modulus;

    // The new state times 4.656613e-10, scaled by the table size, gives a position. Its whole
    // part, masked into the table, becomes the index, and the rest becomes the 32-bit fraction.
    const float q = (float) _wt._size * (float) ((double) _rnd * 4.656613e-10);
    const float whole = std::floor (q);
    const auto index = (std::uint64_t) whole & (std::uint64_t) _wt._mask;
    const auto fraction = (std::uint64_t) ((double) (q - whole) * twoPow32);
    _wt._phase = (index << 32) | (fraction & 0xFFFFFFFFull);

    _pitch_dirty = true;
    _fm_dirty = true;
}

void OscVovi::refresh_drift() noexcept
{
    _pitch_drift = _drift.step();
    _pitch_dirty = true;
}
