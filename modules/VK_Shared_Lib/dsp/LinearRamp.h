#pragma once

#include <atomic>

namespace vantik::ryn::dsp
{
/** A value that moves in a straight line to its target over ramp_time * ramp_rate samples.
    The target may be set from another thread than the one that advances it: every field is atomic
    (each access on its own, so a reader may see a set half done; the next set or advance repairs it). */
struct LinearRamp
{
    static_assert (std::atomic<float>::is_always_lock_free && std::atomic<double>::is_always_lock_free,
                   "the audio thread must never wait on a ramp");

    std::atomic<float> ramp_time { 128.0f };
    std::atomic<float> ramp_rate { 1.0f };
    std::atomic<float> value { 0.0f };   // where the current move started
    std::atomic<float> target { 0.0f };
    std::atomic<double> current { 0.0 };
    std::atomic<double> step { 0.0 };    // per sample

    LinearRamp() = default;

    LinearRamp (float time, float rate, float initial = 0.0f)
        : ramp_time (time), ramp_rate (rate), value (initial), target (initial), current (initial)
    {
    }

    LinearRamp (const LinearRamp& other) { *this = other; }

    LinearRamp& operator= (const LinearRamp& other)
    {
        ramp_time.store (other.ramp_time.load());
        ramp_rate.store (other.ramp_rate.load());
        value.store (other.value.load());
        target.store (other.target.load());
        current.store (other.current.load());
        step.store (other.step.load());
        return *this;
    }

    /** Heads for g from where the ramp is now; with no ramp length, jumps there. */
    void set (float g) noexcept
    {
        const double length = (double) ramp_time.load() * (double) ramp_rate.load();

        if (ramp_time.load() == 0.0f || length == 0.0)
        {
            jump_to (g);
            return;
        }

        const auto start = (float) current.load();
        value.exchange (start);
        target.exchange (g);
        const double s = ((double) g - (double) start) / length;

        if (s == 0.0 || ! (s == s))
            snap();
        else
            step.exchange (s);
    }

    /** Ends the move at the target. */
    void snap() noexcept
    {
        const float t = target.load();
        value.exchange (t);
        current.exchange ((double) t);
        step.exchange (0.0);
    }

    /** Value, target and current all become v; nothing moves. */
    void jump_to (float v) noexcept
    {
        value.exchange (v);
        target.exchange (v);
        current.exchange ((double) v);
        step.exchange (0.0);
    }

    /** Moves n samples on; at or past the target it snaps. */
    void advance (long n) noexcept
    {
        const double s = step.load();
        if (s == 0.0)
            return;

        const double c = current.load() + (double) n * s;
        current.exchange (c);

        if ((c - (double) target.load()) * s >= 0.0)
            snap();
    }

    float get_current() const noexcept { return (float) current.load(); }
    float get_target() const noexcept { return target.load(); }
    bool is_moving() const noexcept { return step.load() != 0.0; }
};
} // namespace vantik::ryn::dsp
