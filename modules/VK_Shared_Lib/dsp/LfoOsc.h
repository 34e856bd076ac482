#pragma once

// The waveform oscillators behind LfoModule. Each keeps a phase in [0, 1) that advances by
// 1 / (sample_freq * period) per sample; the module holds exactly one of them in place.

#include "DspMath.h"

#include <cstddef>
#include <cstdint>

namespace vantik::ryn::dsp
{
class LfoOscInterface
{
public:
    virtual ~LfoOscInterface() = default;

    virtual void do_set_sample_freq (float fs) = 0;
    virtual void do_set_period (float seconds) = 0;
    virtual void do_set_phase (double p) = 0;
    virtual void do_set_variation (int index, float value) = 0;
    virtual bool do_is_using_variation (int index) const = 0;
    virtual void do_tick (long n) = 0;
    virtual float do_get_val() const = 0;
    virtual double do_get_phase() const = 0;
    virtual void do_clear_buffers() = 0;
};

/** Sine of a phase in [0, 1) built from cubic pieces: exact at the quarter points, starts at 0 rising. */
float lfo_sine_of_phase (double p) noexcept;

/** The common phase block: rate, period, phase and step, with the usual wrap at 1. */
class LfoOscPhased : public LfoOscInterface
{
public:
    void do_set_sample_freq (float fs) override;
    void do_set_period (float seconds) override;
    void do_set_phase (double p) override { phase = p; }
    void do_set_variation (int, float) override {}
    bool do_is_using_variation (int) const override { return false; }
    void do_tick (long n) override { advance_phase (n); }
    double do_get_phase() const override { return phase; }
    void do_clear_buffers() override {}

    float sample_freq = 44100.0f;
    float period = 1.0f;
    double phase = 0.0;
    double step = 1.0 / 44100.0;

protected:
    void advance_phase (long n) noexcept
    {
        phase += (double) n * step;
        phase = wrap_phase (phase);
    }

    void update_step() noexcept;
};

class LfoOscSin final : public LfoOscPhased
{
public:
    float do_get_val() const override { return lfo_sine_of_phase (phase); }
};

class LfoOscTriangle final : public LfoOscPhased
{
public:
    float do_get_val() const override;
};

class LfoOscSquare final : public LfoOscPhased
{
public:
    float do_get_val() const override { return phase < 0.5 ? 1.0f : -1.0f; }
};

class LfoOscSaw final : public LfoOscPhased
{
public:
    float do_get_val() const override { return (float) (2.0 * phase - 1.0); }
};

/** A half-cosine ramp from -1 up to +1 over one period. */
class LfoOscHalfCos final : public LfoOscPhased
{
public:
    float do_get_val() const override;
};

/** A fresh random value in [-1, 1) at every tick. */
class LfoOscNoiseWhite final : public LfoOscPhased
{
public:
    LfoOscNoiseWhite();

    void do_tick (long n) override;
    float do_get_val() const override { return value; }
    void do_clear_buffers() override;

    std::uint64_t seed = 1;
    float value = 0.0f;
};

/** Random steps every 256 samples through equal low-pass stages at the LFO frequency. */
template <int numStages>
class LfoOscSteppedNoise : public LfoOscPhased
{
public:
    LfoOscSteppedNoise();

    void do_set_sample_freq (float fs) override;
    void do_set_period (float seconds) override;
    void do_tick (long n) override;
    float do_get_val() const override { return stages[numStages - 1]; }
    void do_clear_buffers() override;

    std::uint64_t seed = 1;
    float gain = 0.0f;
    float stages[(std::size_t) numStages] {};
    float coefficient = 0.0f;
    std::int64_t counter = 0;

    static constexpr std::int64_t step_len = 256;
};

/** One stage; each instance starts from a seed of its own. */
class LfoOscNoiseBrown final : public LfoOscSteppedNoise<1>
{
public:
    LfoOscNoiseBrown();
};

/** Two stages in series; every instance starts from seed 1. */
class LfoOscNoiseRed final : public LfoOscSteppedNoise<2>
{
};

/** The sine read at n phase offsets in turn: variation 0 sets the rate of the offset counter
    (2^(8 v)), variation 1 the number of offsets (2 to 8). */
class LfoOscNPhase final : public LfoOscInterface
{
public:
    LfoOscNPhase();

    void do_set_sample_freq (float fs) override;
    void do_set_period (float seconds) override;
    void do_set_phase (double p) override;
    void do_set_variation (int index, float value) override;
    bool do_is_using_variation (int index) const override { return index == 0 || index == 1; }
    void do_tick (long n) override;
    float do_get_val() const override;
    double do_get_phase() const override { return phase; }
    void do_clear_buffers() override {}

    float sample_freq = 44100.0f;
    double phase = 0.0;
    double step = 0.0;
    double counter = 0.0;
    double counter_step = 0.0;
    float variation0 = 0.0f;
    float variation1 = 0.0f;
    float period = 1.0f;
    float rate_factor = 1.0f;
    float inv_n = 0.5f;
    std::int32_t n = 2;

private:
    void recompute() noexcept;
};

/** A sine whose phase is now and then disturbed: either shifted smoothly by one whole cycle or
    bumped away and back, at random speeds and directions. */
class LfoOscChaosin final : public LfoOscInterface
{
public:
    LfoOscChaosin();

    void do_set_sample_freq (float fs) override;
    void do_set_period (float seconds) override;
    void do_set_phase (double p) override { phase = p; }
    void do_set_variation (int, float) override {}
    bool do_is_using_variation (int) const override { return false; }
    void do_tick (long n) override;
    float do_get_val() const override;
    double do_get_phase() const override { return phase; }
    void do_clear_buffers() override;

    std::int64_t wait_len = 256;
    std::int64_t wait_pos = 0;
    float c = 0.0f;
    float speed = 0.0f;
    float offset = 0.0f;
    float height = 1.0f;
    double phase = 0.0;
    double step = 1.0 / 44100.0;
    float sample_freq = 44100.0f;
    float period = 1.0f;
    std::uint64_t seed = 1;
    std::int32_t kind = 0;
    std::int32_t negate = 0;
    bool active = false;

private:
    void recompute() noexcept;
    void start_disturbance() noexcept;
};
} // namespace vantik::ryn::dsp
