/*
 * Keeps a mono delay line in a ring sized from the longest delay and the rate, with guard samples
 * so that interpolation never has to wrap. For each chunk, begin_block picks one of three modes:
 * steady, a glide of the read speed over 128 samples, or a cross-fade between two read taps.
 * read_block then reads with linear interpolation, and finish_block writes the input, adds the
 * feedback and mixes the wet signal in. These steps share write_pos, fade_pos, step_pos and mode,
 * so they must run in that order.
 */
#include "DelayLine.h"

#include "BasicMixing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vantik::ryn::dsp
{
namespace
{
constexpr float anti_denormal = 1.0e-20f;
constexpr std::int64_t longest_ring = std::int64_t (1) << 24; // a ceiling against absurd rates

/** A read position moving at a fixed speed, in 32.32 fixed point: whole samples wrapped into the
    ring, the fraction as a count of 2^-32. */
struct Tap
{
    Tap (double position, double speed, const DelayLineData<float>& ring_) : ring (ring_)
    {
        // Positions behind the write point are negative; modulo brings them into the ring. For
        // example, -3.25 gives idx = len - 4 and frac = 0.75 · 2^32.
        const double whole = std::floor (position);
        idx = ring.modulo ((std::int64_t) whole);
        frac = to_fraction (position - whole);

        const double speed_whole = std::floor (speed);
        step_int = (std::int64_t) speed_whole;
        step_frac = to_fraction (speed - speed_whole);
    }

    /** [0, 1) as a count of 2^-32 (a remainder that rounded up to 1 stays just below it). */
    static std::uint32_t to_fraction (double f) noexcept
    {
        const double scaled = f * 4294967296.0;
        // A remainder such as 0.99999999999 scales to 2^32 or more, which would wrap to 0 in
        // uint32, so it is held at the largest count instead.
        return scaled < 4294967295.0 ? (std::uint32_t) scaled : 4294967295u;
    }

    float read (const float* d) const noexcept
    {
        const float w = (float) frac * 2.3283064365386963e-10f;
        const float a = d[idx];
        // At idx = len - 1, d[idx + 1] reads the guard after the ring, which repeats sample 0.
        return a + (d[idx + 1] - a) * w;
    }

    void next() noexcept
    {
        const std::uint64_t f = (std::uint64_t) frac + step_frac;
        // The fraction overflowing past 2^32 carries one whole sample into idx.
        frac = (std::uint32_t) f;
        idx = ring.wrap (idx + step_int + (std::int64_t) (f >> 32)); // a step moves at most three samples
    }

    const DelayLineData<float>& ring;
    std::int64_t idx;
    std::uint32_t frac;
    std::int64_t step_int;
    std::uint32_t step_frac;
};
} // namespace

//==============================================================================
template <typename T>
void DelayLineData<T>::update_buffer_size()
{
    if (! (max_delay_time > 0.0f) || ! (sample_freq > 0.0f))
        return;

    // For example, 0.5 s at 44100 Hz gives 22050 + 128 - 1 = 22177, so len is 22178.
    const double wanted = std::ceil ((double) max_delay_time * (double) sample_freq) + (double) extra_len - 1.0;
    const std::int64_t n = wanted < (double) longest_ring ? (std::int64_t) wanted : longest_ring - 1;

    // The smallest power of two above n, which is 32768 for n = 22177; step_pos is later masked
    // with step_period - 1.
    std::int64_t l = 1;
    while (l <= n)
        l <<= 1;

    len = n + 1;
    step_period = l;

    // Exactly as long as asked, keeping what fits of the old contents (nothing to copy while the
    // old ring was never written: the new one is zero already).
    const auto total = (size_t) (len + unroll_pre + unroll_post);
    if (buffer.size() != total)
    {
        ZeroPageBuffer<T> sized (total);
        if (buffer.mayHoldValues())
        {
            std::copy_n (buffer.begin(), std::min (buffer.size(), total), sized.data());
            sized.markWritten();
        }
        buffer.swap (sized);
    }
    // data skips the guards that come before the ring.
    data = buffer.data() + unroll_pre;
}

template <typename T>
void DelayLineData<T>::refresh_guards() noexcept
{
    if (data == nullptr)
        return;

    // Guards after the ring copy samples 0, 1, …; guards before it copy len - 1, len - 2, ….
    for (std::int64_t i = 0; i < unroll_post; ++i)
        data[len + i] = data[modulo (i)];
    for (std::int64_t i = 1; i <= unroll_pre; ++i)
        data[-i] = data[modulo (len - i)];
}

template <typename T>
void DelayLineData<T>::mark_written (std::int64_t from, std::int64_t n) noexcept
{
    // The write is split at the ring's end. With len 100, from 90 and n 20, it marks 10 samples
    // from 90, then 10 from 0.
    const std::int64_t first = std::min (n, len - from);
    buffer.markWritten ((size_t) (unroll_pre + from), (size_t) first);
    if (first < n)
        buffer.markWritten ((size_t) unroll_pre, (size_t) (n - first));
}

template struct DelayLineData<float>;

//==============================================================================
void DelayLine::set_max_delay_time (float seconds)
{
    store.max_delay_time = seconds;
    store.update_buffer_size();
    max_delay_samples = (std::int64_t) std::ceil ((double) store.max_delay_time * (double) sample_freq);
    // Positions from the old ring size are brought into the new one.
    write_pos = store.modulo (write_pos);
    step_pos = store.step_period > 0 ? step_pos % store.step_period : 0;
}

void DelayLine::set_sample_freq (float fs)
{
    sample_freq = fs;
    store.sample_freq = fs;
    store.update_buffer_size();
    max_delay_samples = (std::int64_t) std::ceil ((double) store.max_delay_time * (double) sample_freq);
    write_pos = store.modulo (write_pos);
    step_pos = store.step_period > 0 ? step_pos % store.step_period : 0;
}

void DelayLine::clear() noexcept
{
    store.buffer.zero();
    store.refresh_guards(); // copies of ring samples, all zero now
    mix.snap();
    feedback.snap();
    write_pos = 0;
    step_pos = 0;
    clear_pending = 0;
    fade_pos = 0;
    block_len = 0;
    // With prev equal to the current delay, the next begin_block sees no change and stays steady.
    prev_delay_samples = delay_samples;
    rate = 1.0f;
    prev_rate = 1.0f;
    mode = 0;
    fade_in = false;
}

void DelayLine::zero_run (std::int64_t count) noexcept
{
    if (store.data == nullptr)
        return;

    if (! store.buffer.mayHoldValues())
    {
        // Zero already, guards and all: only the write position moves on, as the runs would move it.
        write_pos = store.modulo (write_pos + count);
        return;
    }

    while (count > 0)
    {
        const std::int64_t start = write_pos;
        // A run stops at the ring's end, and the next pass starts again at 0.
        const std::int64_t run = std::min (count, store.len - start);
        store.buffer.zero ((size_t) (store.unroll_pre + start), (size_t) run); // only what was written
        write_pos = store.wrap (start + run);
        count -= run;

        // The post guards copy the first unroll_post samples, so they must be refreshed once those
        // are zeroed.
        if (start < store.unroll_post)
            store.refresh_guards();
    }
}

long DelayLine::begin_block()
{
    // A pending clear is finished here all at once, before a new step is planned.
    if (clear_pending > 0)
    {
        zero_run (clear_pending);
        clear_pending = 0;
        fade_in = true;
    }

    // A new step is planned only once the previous glide or cross-fade has run all 128 samples.
    if (fade_pos == 0)
    {
        prev_delay_samples = delay_samples;
        prev_rate = rate;

        // Delays that make no sense are held at the last one; the ring bounds any other.
        float wanted = delay_time * sample_freq;
        if (! std::isfinite (wanted))
            wanted = prev_delay_samples;
        const auto longest = (float) std::max<std::int64_t> (store.len - 1, 0);
        delay_samples = std::clamp (wanted, 0.0f, longest);

        if (delay_samples == prev_delay_samples)
        {
            rate = 1.0f;
            mode = 0;
        }
        else
        {
            // Over the step the write point moves 128 samples and the tap moves 128 · r, so the
            // delay changes by 128 (1 - r). For example, a delay going from 1000 to 1064 gives r =
            // 0.5.
            const float r = 1.0f - (delay_samples - prev_delay_samples) / (float) step_len;

            // The delay glides when it grows by at most about 385 samples or shrinks by at most
            // about 129; larger jumps cross-fade.
            if (std::abs (r) <= 2.01f)
            {
                mode = 1;
                rate = r;
            }
            else
            {
                // Cross-fade: each tap keeps its speed unless that would carry it outside the
                // usable range during the step.
                mode = 2;
                // At this point rate still equals prev_rate, so both taps keep the step's former
                // speed, and each one's delay moves by x over the step.
                const float x = (1.0f - prev_rate) * (float) step_len;

                if (prev_delay_samples + x < (float) step_len || prev_delay_samples + x > (float) max_delay_samples)
                    prev_rate = 1.0f;
                if (delay_samples - x < (float) step_len || delay_samples - x > (float) max_delay_samples)
                    rate = 1.0f;
            }
        }
    }

    const std::int64_t in_step = step_len - fade_pos;
    // A step is cut short at each step_period boundary. For example, step_pos 32700 with a period
    // of 32768 allows 68 samples.
    const std::int64_t to_end = store.step_period > 0 ? store.step_period - step_pos : step_len;
    return (long) std::min ({ in_step, to_end, step_len });
}

void DelayLine::read_block (float* out, long n)
{
    if (n <= 0)
    {
        block_len = 0;
        return;
    }

    if (store.len > 0)
        n = (long) std::min<std::int64_t> (n, store.len);
    block_len = n;

    const float* d = store.data;

    if (d == nullptr)
    {
        std::fill (out, out + n, anti_denormal);
        return;
    }

    if (mode == 0)
    {
        // For a delay of 100.25, e = 101 and w = 0.75, so the result is 0.25 of the sample 101
        // back plus 0.75 of the one 100 back.
        const auto e = (std::int64_t) std::ceil (delay_samples);
        const float w = (float) e - delay_samples;
        std::int64_t i = store.wrap (write_pos - e);

        for (long k = 0; k < n; ++k)
        {
            const float a = d[i];
            out[k] = a + (d[i + 1] - a) * w + anti_denormal;
            if (++i == store.len)
                i = 0;
        }
        return;
    }

    const auto base = (double) write_pos;
    const auto fade = (double) fade_pos;

    if (mode == 1)
    {
        // At fade 0 the tap sits at prev_delay_samples; after 128 samples it sits at prev - 128
        // (rate - 1), which equals delay_samples.
        Tap tap (base - (double) prev_delay_samples + fade * ((double) rate - 1.0), (double) rate, store);

        for (long k = 0; k < n; ++k)
        {
            out[k] = tap.read (d) + anti_denormal;
            tap.next();
        }
    }
    else
    {
        Tap old_tap (base - (double) prev_delay_samples + ((double) prev_rate - 1.0) * fade, (double) prev_rate, store);
        // The new tap is placed so that it reaches delay_samples exactly at the step's end.
        Tap new_tap (base - (double) delay_samples + (fade - (double) step_len) * ((double) rate - 1.0), (double) rate, store);
        const float g_step = 1.0f / (float) step_len;
        // Starting the gain from fade_pos lets a step that is split across chunks continue one
        // unbroken 0-to-1 ramp.
        const float g0 = (float) fade_pos * g_step;

        for (long k = 0; k < n; ++k)
        {
            const float g = g0 + (float) k * g_step;
            const float o = old_tap.read (d);
            out[k] = o + (new_tap.read (d) - o) * g + anti_denormal;
            old_tap.next();
            new_tap.next();
        }
    }

    // After sample 127 of the step, fade_pos returns to 0, which ends the step; the steady mode
    // returned earlier without changing it.
    fade_pos = fade_pos + n <= step_len - 1 ? fade_pos + n : 0;
}

void DelayLine::write_ring (const float* io, std::int64_t n) noexcept
{
    const std::int64_t first = std::min (n, store.len - write_pos);

    if (fade_in)
    {
        // The first block after a clear comes in from silence.
        const float scale = 1.0f / (float) n;
        // The gain is k / n, starting at 0, so the first sample written after the clear is silent.
        for (std::int64_t k = 0; k < n; ++k)
            store.data[store.wrap (write_pos + k)] = io[k] * ((float) k * scale);
        fade_in = false;
        return;
    }

    // The first copy runs up to the ring's end, and the second starts again at position 0.
    std::memcpy (store.data + write_pos, io, (size_t) first * sizeof (float));
    if (first < n)
        std::memcpy (store.data, io + first, (size_t) (n - first) * sizeof (float));
}

void DelayLine::mix_into_ring (const float* delayed, std::int64_t n, float g0, float g1) noexcept
{
    const std::int64_t first = std::min (n, store.len - write_pos);

    if (first == n)
    {
        BasicMixing::mix_1_1_vlrauto (store.data + write_pos, delayed, (long) n, g0, g1);
        return;
    }

    // A block over the ring's end: one ramp, each sample with the gain it has in the unbroken ramp.
    float* ring = store.data + write_pos;
    if (g0 == g1)
    {
        for (std::int64_t i = 0; i < n; ++i, ++ring)
        {
            if (i == first)
                ring = store.data;
            *ring += delayed[i] * g0;
        }
        return;
    }

    // With g0 0.5, g1 0.6 and n 128, each sample adds 0.00078125 to the gain, counted through the
    // wrap.
    const float d = (g1 - g0) / (float) n;
    for (std::int64_t i = 0; i < n; ++i, ++ring)
    {
        if (i == first)
            ring = store.data;
        *ring += delayed[i] * (g0 + (float) i * d);
    }
}

void DelayLine::finish_block (float* io, const float* delayed)
{
    const std::int64_t n = block_len;
    if (n <= 0)
        return;

    // The ramp's values before and after n samples bound this chunk's feedback gain.
    const auto fb_start = (float) feedback.current.load();
    feedback.advance ((long) n);
    const auto fb_end = (float) feedback.current.load();

    if (store.data != nullptr)
    {
        // The input is written first so that the fed-back signal is added on top of it at the same
        // positions.
        store.mark_written (write_pos, n);
        write_ring (io, n);
        mix_into_ring (delayed, n, fb_start, fb_end);

        // A chunk that touches position 0 or runs past the ring's end has changed the samples the
        // guards copy.
        if (write_pos == 0 || write_pos + n > store.len)
            store.refresh_guards();
    }

    const auto mix_start = (float) mix.current.load();
    mix.advance ((long) n);
    const auto mix_end = (float) mix.current.load();
    BasicMixing::mix_1_1_vlrauto (io, delayed, (long) n, mix_start, mix_end);

    write_pos = store.len > 0 ? store.wrap (write_pos + n) : 0;
    // Masking works because step_period is a power of two.
    step_pos = store.step_period > 0 ? (step_pos + n) & (store.step_period - 1) : 0;
    block_len = 0;
}

void DelayLine::skip_block (long n)
{
    feedback.advance (n);
    mix.advance (n);

    if (clear_pending > 0 && n > 0)
    {
        // At most four ring samples are zeroed per skipped sample, and the fade-in is armed only
        // when the whole clear is done.
        const std::int64_t d = std::min<std::int64_t> (clear_pending, 4 * (std::int64_t) n);
        zero_run (d);
        clear_pending -= d;
        if (clear_pending == 0)
            fade_in = true;
    }
}
} // namespace vantik::ryn::dsp
