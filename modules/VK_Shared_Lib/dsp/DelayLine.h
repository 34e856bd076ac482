#pragma once

#include "LinearRamp.h"
#include "ZeroPageBuffer.h"

#include <cstdint>

namespace vantik::ryn::dsp
{
/** Ring storage of a delay line: a ring exactly as long as the longest delay plus one block, with
    guard samples around it, so that an interpolating read at the last ring sample can look one
    sample further without wrapping. A read returns the same whatever the ring's length, as long
    as the ring holds the delay asked for. The ring's memory is committed when it is made (see
    ZeroPageBuffer), and a clear zeroes only the stretch the line wrote since the last one. */
template <typename T>
struct DelayLineData
{
    /** Ring plus guard samples. The line marks the ring samples it writes; the guards, copies of
        ring samples, are left out of the mark and refreshed by a clear. */
    ZeroPageBuffer<T> buffer;
    T* data = nullptr;           // first ring sample
    float sample_freq = 44100.0f;
    float max_delay_time = 0.0f; // seconds; 0 = nothing allocated
    std::int64_t unroll_pre = 0;
    std::int64_t unroll_post = 1;
    std::int64_t extra_len = 128;
    std::int64_t len = 0;
    /** The power of two above the longest delay and a block, the length the ring once had: steps
        still end where such a ring would end, so that the gain ramps and cross-fades are cut into
        the same pieces, bit for bit, whatever the ring's own length. */
    std::int64_t step_period = 0;

    DelayLineData() = default;
    DelayLineData (const DelayLineData& other) { *this = other; }
    DelayLineData& operator= (const DelayLineData& other)
    {
        if (this != &other)
        {
            buffer = other.buffer;
            data = buffer.empty() ? nullptr : buffer.data() + other.unroll_pre;
            sample_freq = other.sample_freq;
            max_delay_time = other.max_delay_time;
            unroll_pre = other.unroll_pre;
            unroll_post = other.unroll_post;
            extra_len = other.extra_len;
            len = other.len;
            step_period = other.step_period;
        }
        return *this;
    }

    /** Ring long enough for the longest delay plus room for one block. Allocates: call it off the
        audio path. Does nothing while the longest delay or the rate is not positive. */
    void update_buffer_size();

    /** A ring position i in -len .. 2 len - 1 brought into 0 .. len - 1. */
    std::int64_t wrap (std::int64_t i) const noexcept { return i < 0 ? i + len : (i >= len ? i - len : i); }
    /** Any ring position brought into 0 .. len - 1 (0 without a ring). */
    std::int64_t modulo (std::int64_t i) const noexcept { return len > 0 ? ((i % len) + len) % len : 0; }

    /** Guard samples after the ring repeat its first samples, those before it its last ones. */
    void refresh_guards() noexcept;

    /** Marks the n ring samples from position `from` on (wrapping round the ring's end; n at most
        the ring's length) as written. */
    void mark_written (std::int64_t from, std::int64_t n) noexcept;
};

/** Mono delay line with feedback and wet mix, read at a fractional delay with linear interpolation.
    A change of the delay time glides the read position over 128 samples when it is small and
    cross-fades from the old to the new read position over 128 samples when it is large.

    Per chunk the owner calls begin_block(), then read_block() for at most as many samples as it
    allowed, does its own work on the delayed signal, then finish_block(); or skip_block() for a
    chunk in which the line is not run. */
class DelayLine
{
public:
    static constexpr std::int64_t step_len = 128; // samples per glide or cross-fade step

    DelayLine() = default;
    virtual ~DelayLine() = default;

    /** Finishes a pending clear, starts a new glide or cross-fade step when none is running, and
        returns how many samples may be processed before the next call (1 to 128). */
    long begin_block();
    /** n delayed samples (plus 1e-20 against denormals) into out. */
    void read_block (float* out, long n);
    /** Writes io into the ring, feeds `delayed` back with the feedback gain ramp and adds it to io
        with the mix gain ramp; n is the length of the last read. */
    void finish_block (float* io, const float* delayed);
    /** For a chunk in which the line is not run: the gain ramps move on, a pending clear goes on at
        four ring samples per sample; the write position stands still. */
    void skip_block (long n);

    // Operations of the owner on the fields, collected here.
    /** Longest delay in seconds; sizes the ring (allocates: call it off the audio path). */
    void set_max_delay_time (float seconds);
    /** Rate in Hz; sizes the ring (allocates: call it off the audio path). */
    void set_sample_freq (float fs);
    /** Empties the ring at once and brings the read position and the gains to rest. */
    void clear() noexcept;
    /** Empties the ring gradually, a little in each block, and fades the next input in afterwards. */
    void request_clear() noexcept { clear_pending = store.len; }

    DelayLineData<float> store;
    float sample_freq = 44100.0f;
    float delay_time = 0.5f; // wanted delay in seconds, read when a step starts
    LinearRamp mix { 128.0f, 1.0f, 0.0f };
    LinearRamp feedback { 128.0f, 1.0f, 0.5f };
    std::int64_t write_pos = 0;
    std::int64_t step_pos = 0; // samples written, counted round store.step_period
    std::int64_t clear_pending = 0;
    std::int64_t fade_pos = 0; // samples done in the running step; 0 = none running
    std::int64_t max_delay_samples = 0;
    std::int64_t block_len = 0;
    float delay_samples = 128.0f;
    float prev_delay_samples = 128.0f;
    float rate = 1.0f;
    float prev_rate = 1.0f;
    std::int32_t mode = 0; // 0 steady, 1 glide, 2 cross-fade
    bool fade_in = false;

private:
    void zero_run (std::int64_t count) noexcept;
    void write_ring (const float* io, std::int64_t n) noexcept;
    void mix_into_ring (const float* delayed, std::int64_t n, float g0, float g1) noexcept;
};
} // namespace vantik::ryn::dsp
