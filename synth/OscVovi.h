#pragma once

// The voice oscillators' signal generator. It plays one entry of the waveform bank at a pitch given in
// pitch units (1/65536 octave above 8.175799 Hz, MIDI note 0):
// - at audio pitches from the mip-mapped tables, the level chosen from the pitch so that no harmonic
//   passes half the sample rate, read with cubic Hermite interpolation from a 32.32 phase;
// - below MIDI note 12 as straight segments between the generator's jumps, which keeps slow shapes exact.
// Frequency modulation comes once per block or per sample; a slow random drift can be added, and the
// phase can restart at a random position.
//
// The owning oscillator modules write the pitch terms, the modulation inputs and the buffers directly,
// each write followed by setting the flag named with it, and call the operations below. Audio thread only.

#include "synth/WaveformManager.h"

#include <cstdint>

/** Renders a bank generator as straight lines between its discontinuities. */
class OscVoviLowFreq
{
public:
    OscVoviLowFreq();
    virtual ~OscVoviLowFreq() = default;

    /** Writes count samples from _lf_phase with _inc cycles per sample; _lf_phase is left after them. */
    void render (float* out, std::int64_t count) noexcept;

    vantik::ryn::basic::Array<vantik::ryn::basic::SharedPtr<vantik::ryn::dsp::WfGenInterface>, WaveformBank::numEntries> _wf_arr;
    vantik::ryn::dsp::WfGenInterface* _wf_discont = nullptr;
    vantik::ryn::dsp::WfGenInterface* _wf_val = nullptr;
    double _eps = 1e-06;
    double _inc = 0.001;
    double _lf_phase = 0.0;
    double _lf_phase_eps = 1e-06;
    double _seg_end = 0.0;
    std::int64_t _remain = 0;
    std::int64_t _seg_len = 0;
    float _lf_sample_freq = 44100.0f;

private:
    void find_segment_end() noexcept;
    void update_phase_eps() noexcept;
};

/** Slow random pitch wander: Park-Miller noise through three one-pole smoothers. */
class ComponentDrift
{
public:
    ComponentDrift() = default;
    virtual ~ComponentDrift() = default;

    /** Restarts the generator from seed (taken into 1 .. 2^31 - 2), so runs can be repeated. */
    void set_seed (std::int64_t seed) noexcept;

    /** One drift step; returns the new drift in semitones. */
    float step() noexcept;

    std::int64_t _state = 1;
    std::int64_t _seed = 1;
    float _scale = 4.656613e-09f;
    float _lp_1 = 0.0f;
    float _lp_2 = 0.0f;
    float _lp_3 = 0.0f;
};

class OscVovi
{
public:
    static constexpr std::int64_t parkMillerModulus = 2147483647; // 2^31 - 1
    static constexpr std::int64_t parkMillerMultiplier = 16807;
    static constexpr float pitchUnitsPerSemitone = 5461.3335f; // 65536 / 12

    struct WtEntry
    {
        const float* _data = nullptr;
        float _dc = 0.0f;
    };

    OscVovi();
    virtual ~OscVovi() = default;

    /** Sets the voice rate; the reader returns to level 12 with a zero step until the next pitch update. */
    void set_sample_freq (float sampleFreq) noexcept;

    /** Brings pitch, level and step up to date when a pitch input changed. */
    void update_pitch() noexcept;

    /** Writes count samples (at least one on the table paths) to _out. */
    void process_block (std::int64_t count) noexcept;

    /** Copies the data arrays and means of a bank into _wt_arr. */
    void set_bank (const WaveformManager& bank) noexcept;

    /** Plays bank entry e from the next sample on; phase and level stay. */
    void set_waveform (int e) noexcept;

    /** Moves the phase to a random position of the cycle. */
    void restart_at_random_phase() noexcept;

    /** One step of the slow drift into _pitch_drift. */
    void refresh_drift() noexcept;

    /** Advances the phase by count steps without rendering (a silent oscillator keeps its phase running). */
    void advance_phase (std::int64_t count) noexcept;

    /** The phase step of pitch p (pitch units) for the table of the current level. */
    std::uint64_t pitch_to_step (std::int64_t p) const noexcept;

    /** Cycle position of the reader's phase, 0 .. 1. */
    double get_phase_cycles() const noexcept;

    vantik::ryn::dsp::BankOscWavetable _wt;
    OscVoviLowFreq _lf;
    std::int64_t _rnd = 1;
    ComponentDrift _drift;
    vantik::ryn::basic::Array<WtEntry, WaveformBank::numEntries> _wt_arr;
    float* _out = nullptr;
    const std::int32_t* _fm_buf = nullptr;
    float _dc = 0.0f;
    float _pitch_detune = 0.0f;
    float _pitch_key = 60.0f;
    float _pitch_range = 0.0f;
    float _pitch_drift = 0.0f;
    std::int32_t _pitch_base = 327680;
    std::int32_t _pitch_max = 0;
    std::int32_t _fm_prev = 0;
    bool _fm_mode = false;
    bool _fm_per_sample = false;
    bool _pitch_dirty = true;
    bool _fm_dirty = true;

private:
    void render_table (float* out, std::int64_t n) noexcept;
    void render_fm_per_sample (float* out, std::int64_t n) noexcept;
    void render_low_freq (float* out, std::int64_t count) noexcept;
};
