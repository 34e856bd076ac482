// The waveform bank shared by the oscillator tests (built once per test program).
#pragma once

#include "synth/OscVovi.h"

#include <memory>
#include <vector>

namespace krvtest
{
/** The bank is costly to build: one per test program, read-only. */
inline const WaveformManager& sharedBank()
{
    static const auto bank = [] {
        auto b = std::make_unique<WaveformManager>();
        b->build();
        return b;
    }();
    return *bank;
}

/** An oscillator on the shared bank at a rate, playing an entry at a key (semitones above MIDI note 0). */
inline std::unique_ptr<OscVovi> makeOsc (float sampleRate, int entry, float key)
{
    auto osc = std::make_unique<OscVovi>();
    osc->set_bank (sharedBank());
    osc->set_waveform (entry);
    osc->set_sample_freq (sampleRate);
    osc->_pitch_key = key;
    osc->_pitch_dirty = true;
    return osc;
}

/** Renders n samples in blocks of the voice's usual sub-block length. */
inline std::vector<float> render (OscVovi& osc, std::size_t n, std::size_t block = 32)
{
    std::vector<float> out (n);
    for (std::size_t i = 0; i < n; i += block)
    {
        osc._out = out.data() + i;
        osc.process_block ((std::int64_t) std::min (block, n - i));
    }
    return out;
}

/** Frequency in Hz that the reader's phase step plays. */
inline double stepFrequency (const OscVovi& osc)
{
    return (double) osc._wt._step * osc._wt._sample_freq / (4294967296.0 * (double) osc._wt._size);
}
} // namespace krvtest
