/*
 * Runs a control-rate LFO by placement-building one waveform oscillator, picked by type index,
 * inside the module's own aligned buffer, then layering a sample-and-hold and a one-pole smoother
 * over its output. Rate and period go to the oscillator and also set the hold step and the
 * smoothing coefficient, both measured in samples as time × period × rate. tick cuts each block at
 * its last hold instant and advances oscillator, smoother and hold in one or two parts. osc_ptr
 * must point at a live oscillator before any setter runs, so each constructor builds or copies one
 * first.
 */
#include "LfoModule.h"

#include "DspMath.h"

#include <cmath>
#include <new>

namespace vantik::ryn::dsp
{
namespace
{
template <typename Osc>
LfoOscInterface* make_in (unsigned char* storage)
{
    // A waveform that outgrows osc_storage or its alignment stops the build here instead of
    // overrunning the buffer.
    static_assert (sizeof (Osc) <= LfoModule::max_osc_size());
    static_assert (alignof (Osc) <= LfoModule::max_osc_align());
    return new (storage) Osc();
}

template <typename Osc>
LfoOscInterface* copy_in (unsigned char* storage, const LfoOscInterface& from)
{
    // The cast needs from to really be an Osc; copy_osc_from ensures it by choosing Osc from the
    // source's type field.
    return new (storage) Osc (static_cast<const Osc&> (from));
}
} // namespace

LfoModule::LfoModule()
{
    // Built first because every setter below dereferences osc_ptr; sample_freq starts at -1, so
    // the setter call gives it a real rate.
    construct_osc (0);
    set_sample_freq (44100.0f);
    set_period (period);
    osc_ptr->do_set_variation (0, variation[0]);
    osc_ptr->do_set_variation (1, variation[1]);
    update_snh();
    update_smooth();
    osc_ptr->do_set_phase (0.0);
    snh_phase = 0.0;
    snh_val = osc_ptr->do_get_val();
}

LfoModule::~LfoModule()
{
    destroy_osc();
}

LfoModule::LfoModule (const LfoModule& other)
    : sample_freq (other.sample_freq),
      period (other.period),
      variation { other.variation[0], other.variation[1] },
      snh_interval (other.snh_interval),
      smooth_time (other.smooth_time),
      type (other.type),
      snh_phase (other.snh_phase),
      snh_step (other.snh_step),
      snh_val (other.snh_val),
      smooth_val (other.smooth_val),
      smooth_coef (other.smooth_coef),
      snh_flag (other.snh_flag),
      smooth_flag (other.smooth_flag)
{
    // The oscillator is copy-constructed into this module's own storage, so osc_ptr never points
    // into the source.
    copy_osc_from (other);
}

LfoModule& LfoModule::operator= (const LfoModule& other)
{
    if (this == &other)
        return *this;

    destroy_osc();
    copy_osc_from (other);
    sample_freq = other.sample_freq;
    period = other.period;
    variation[0] = other.variation[0];
    variation[1] = other.variation[1];
    snh_interval = other.snh_interval;
    smooth_time = other.smooth_time;
    type = other.type;
    snh_phase = other.snh_phase;
    snh_step = other.snh_step;
    snh_val = other.snh_val;
    smooth_val = other.smooth_val;
    smooth_coef = other.smooth_coef;
    snh_flag = other.snh_flag;
    smooth_flag = other.smooth_flag;
    return *this;
}

// Indices 1 to 9 pick their waveform; 0 and any other value give the sine. The caller keeps type
// in step.
void LfoModule::construct_osc (int t)
{
    switch (t)
    {
        case 1: osc_ptr = make_in<LfoOscTriangle> (osc_storage); break;
        case 2: osc_ptr = make_in<LfoOscSquare> (osc_storage); break;
        case 3: osc_ptr = make_in<LfoOscSaw> (osc_storage); break;
        case 4: osc_ptr = make_in<LfoOscHalfCos> (osc_storage); break;
        case 5: osc_ptr = make_in<LfoOscNoiseWhite> (osc_storage); break;
        case 6: osc_ptr = make_in<LfoOscNoiseBrown> (osc_storage); break;
        case 7: osc_ptr = make_in<LfoOscNoiseRed> (osc_storage); break;
        case 8: osc_ptr = make_in<LfoOscNPhase> (osc_storage); break;
        case 9: osc_ptr = make_in<LfoOscChaosin> (osc_storage); break;
        default: osc_ptr = make_in<LfoOscSin> (osc_storage); break;
    }
}

void LfoModule::copy_osc_from (const LfoModule& other)
{
    const LfoOscInterface& from = *other.osc_ptr;

    switch (other.type)
    {
        case 1: osc_ptr = copy_in<LfoOscTriangle> (osc_storage, from); break;
        case 2: osc_ptr = copy_in<LfoOscSquare> (osc_storage, from); break;
        case 3: osc_ptr = copy_in<LfoOscSaw> (osc_storage, from); break;
        case 4: osc_ptr = copy_in<LfoOscHalfCos> (osc_storage, from); break;
        case 5: osc_ptr = copy_in<LfoOscNoiseWhite> (osc_storage, from); break;
        case 6: osc_ptr = copy_in<LfoOscNoiseBrown> (osc_storage, from); break;
        case 7: osc_ptr = copy_in<LfoOscNoiseRed> (osc_storage, from); break;
        case 8: osc_ptr = copy_in<LfoOscNPhase> (osc_storage, from); break;
        case 9: osc_ptr = copy_in<LfoOscChaosin> (osc_storage, from); break;
        default: osc_ptr = copy_in<LfoOscSin> (osc_storage, from); break;
    }
}

void LfoModule::destroy_osc() noexcept
{
    if (osc_ptr != nullptr)
        osc_ptr->~LfoOscInterface();
    osc_ptr = nullptr;
}

void LfoModule::set_sample_freq (float fs)
{
    sample_freq = fs;
    osc_ptr->do_set_sample_freq (fs);
    update_snh();
    update_smooth();
}

void LfoModule::set_period (float seconds)
{
    period = seconds;
    osc_ptr->do_set_period (seconds);
    update_smooth();
    update_snh();
}

void LfoModule::set_type (int new_type)
{
    if (new_type == type || new_type < 0 || new_type >= num_types)
        return;

    // Read before destroy_osc, since the phase lives in the object that goes away.
    const double old_phase = osc_ptr->do_get_phase();
    destroy_osc();
    construct_osc (new_type);
    type = new_type;

    // The new oscillator starts from its own defaults, so rate, period and both variations are
    // sent again; set_period also recomputes the hold and the smoother.
    osc_ptr->do_set_sample_freq (sample_freq);
    set_period (period);
    osc_ptr->do_set_variation (0, variation[0]);
    osc_ptr->do_set_variation (1, variation[1]);
    set_phase (old_phase);
}

void LfoModule::set_snh (float interval)
{
    snh_interval = interval;
    update_snh();
}

void LfoModule::set_smooth (float time)
{
    smooth_time = time;
    update_smooth();
}

void LfoModule::update_snh()
{
    if (! (snh_interval > 1.0e-6f))
    {
        snh_step = 0.0;
        snh_flag = false;
        return;
    }

    // Switching the hold on starts from the oscillator's present value; when it is already on, the
    // held value is kept.
    if (! snh_flag)
        snh_val = osc_ptr->do_get_val();

    const double len = (double) snh_interval * (double) period * (double) sample_freq;
    // Example: interval 0.25, period 2 s and 48000 Hz give 24000 samples, so the value is renewed
    // every 24000 samples. A non-positive or non-finite length gives step 0, and tick then never
    // renews it.
    snh_step = (len > 0.0 && std::isfinite (len)) ? 1.0 / len : 0.0;
    snh_flag = true;
}

void LfoModule::update_smooth()
{
    if (! (smooth_time > 0.0f))
    {
        smooth_coef = 0.0f;
        smooth_flag = false;
        return;
    }

    if (! smooth_flag)
        smooth_val = snh_flag ? snh_val : osc_ptr->do_get_val();

    // A period that makes no sense gives no smoothing time: the smoother then follows at once.
    const float len = smooth_time * period * sample_freq;
    // smooth_coef is the share of the gap kept per sample; after len samples about 2^-5.75, near
    // 1.9 %, remains. Example: time 0.1, period 1 s and 44100 Hz give len 4410 and a coefficient
    // of about 0.99910.
    smooth_coef = len >= 0.0f ? fast_exp2 (-5.75f / (len + 0.1f)) : 0.0f;
    smooth_flag = true;
}

void LfoModule::set_phase (double p)
{
    // Example: 1.25 becomes 0.25 and -0.25 becomes 0.75; NaN or infinity restarts at 0.
    const double wrapped = std::isfinite (p) ? p - std::floor (p) : 0.0;
    osc_ptr->do_set_phase (wrapped);
    snh_phase = wrapped;
    snh_val = osc_ptr->do_get_val();
}

float LfoModule::get_val() const noexcept
{
    if (smooth_flag)
        return smooth_val;
    if (snh_flag)
        return snh_val;
    return osc_ptr->do_get_val();
}

void LfoModule::clear_buffers()
{
    osc_ptr->do_clear_buffers();
    osc_ptr->do_set_phase (0.0);
}

void LfoModule::recover() noexcept
{
    clear_buffers();
    snh_phase = 0.0;
    snh_val = 0.0f;
    smooth_val = 0.0f;
}

void LfoModule::tick (long n)
{
    if (n <= 0)
        return;

    // With the sample-and-hold on, split the block at its last hold instant, so that the smoother
    // heads for the old held value before that instant and for the new one after it.
    long m = n;

    if (snh_flag && snh_step > 0.0)
    {
        // k counts hold instants crossed in this block. Example: step 1/64, snh_phase 0.5, n 100
        // give 2.0625, so k is 2 and upTo = ceil(1.5 × 64) = 96: the first part runs 96 samples
        // and ends on the second instant, the last 4 follow. An earlier instant inside the first
        // part gets no held value of its own.
        const double k = std::floor ((double) n * snh_step + snh_phase);

        if (k >= 1.0)
        {
            const double upTo = std::ceil ((k - snh_phase) / snh_step);
            m = upTo >= 1.0 ? (upTo < (double) n ? (long) upTo : n) : 1; // a phase gone non-finite gives 1
        }
    }

    advance (m);
    if (m < n)
        advance (n - m);
}

void LfoModule::advance (long n)
{
    osc_ptr->do_tick (n);

    if (smooth_flag)
    {
        // With the hold on, the target is the value held before this part's renewal below, which
        // is why tick splits the block there.
        const float target = snh_flag ? snh_val : osc_ptr->do_get_val();
        // coef^n folds n one-pole steps toward a fixed target into one. Example: coef 0.5 and n 2
        // keep 0.25 of the gap, so smooth_val moves 75 % of the way.
        const auto keep = (float) pow_int ((double) smooth_coef, n);
        smooth_val += (1.0f - keep) * (target - smooth_val);
    }

    if (snh_flag)
    {
        snh_phase += (double) n * snh_step;

        if (snh_phase >= 1.0)
        {
            snh_phase -= std::floor (snh_phase);
            snh_val = osc_ptr->do_get_val();
        }
    }
}
} // namespace vantik::ryn::dsp
