// A voice's scratch bank and clocks for testing one voice module on its own; a driver for the filter module.
#pragma once

// A parameter tree with the instrument's full layout and what the voice's modules are built with, and
// measurements of the filter module's cutoff on rendered audio.

#include "PluginProcessor.h"
#include "AudioMeasure.h"
#include "synth/Filter.h"
#include "synth/VintageMod.h"
#include "VK_Shared_Lib/parameters/VK_MacroManager.h"

#include <complex>
#include <vector>

namespace krvtest
{
struct VoiceModuleRig
{
    static constexpr float hostRate = 44100.0f;
    static constexpr float voiceRate = 2.0f * hostRate;

    /** Sets a host parameter to a value in its own units, as the editor would (message thread). */
    void set (const juce::String& id, float value)
    {
        auto* p = tree().getParameter (id);
        jassert (p != nullptr);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    juce::AudioProcessorValueTreeState& tree() { return processor.getValueTreeState(); }

    KRVAudioProcessor processor;
    vantik::ryn::mppi::TimeUnit& clock = processor.xModTimeUnit;
    vantik::MacroManager macros { processor.getValueTreeState() };
};

/** Drives a filter module the way the voice does, over lent buffers, in sub-blocks of up to 64 samples. */
struct FilterDriver
{
    explicit FilterDriver (Filter& f) : filter (f)
    {
        filter.setSignalBuffers (signal.data(), work.data(), modulation.data());
    }

    /** One sub-block of m samples: glides, queues, cutoff control, then the chain over in[0 .. m). */
    void subBlock (const float* in, float* out, int m)
    {
        filter.advanceGlides (m);
        filter.processParameterChangeQueue (m);
        filter.processControl (m);
        std::copy (in, in + m, signal.begin());
        filter.processBlock (m);
        std::copy (signal.begin(), signal.begin() + m, out);
    }

    /** Lets parameter changes arrive (the modulated ones ramp over a few drains). */
    void settle (int subBlocks = 40)
    {
        std::vector<float> zeros (32, 0.0f), out (32);
        for (int i = 0; i < subBlocks; ++i)
            subBlock (zeros.data(), out.data(), 32);
    }

    /** Renders a sine of amplitude a at f Hz through the module, its signal memories cleared first,
        and returns the amplitude over the second half. */
    double sineGain (double f, double a = 0.25, int n = 16384)
    {
        filter.stage.clear_buffers();
        filter.preEmphasis.clear();
        filter.deEmphasis.clear();

        std::vector<float> in ((size_t) n), out ((size_t) n);
        const double w = 2.0 * 3.14159265358979323846 * f / (double) filter.getSampleRate();
        for (int i = 0; i < n; ++i)
            in[(size_t) i] = (float) (a * std::sin (w * i));
        for (int p = 0; p < n; p += 32)
            subBlock (in.data() + p, out.data() + p, std::min (32, n - p));

        return sineAmplitude (out.data() + n / 2, (size_t) (n / 2), f / (double) filter.getSampleRate()) / a;
    }

    /** Gain of everything around the ladder at f Hz: pre- and de-emphasis, the linear interpolation to
        four times the rate and the four-tap decimation FIR. */
    double chainGainWithoutLadder (double f) const
    {
        using C = std::complex<double>;
        const double wv = 2.0 * 3.14159265358979323846 * f / (double) filter.getSampleRate();
        auto section = [wv] (const FirstOrderSection& s)
        {
            const C z1 = std::polar (1.0, -wv);
            return std::abs (((double) s.b0 + (double) s.b1 * z1) / (1.0 + (double) s.a1 * z1));
        };
        const double wl = wv / 4.0;
        double interp = 0.0;
        for (int k = -3; k <= 3; ++k)
            interp += (1.0 - std::abs (k) / 4.0) * std::cos (wl * k);
        interp /= 4.0;
        const double fir = std::abs (2.0 * (0.17 * std::cos (1.5 * wl) + 0.33 * std::cos (0.5 * wl)));
        return section (filter.preEmphasis) * section (filter.deEmphasis) * std::abs (interp) * fir;
    }

    /** The ladder's cutoff measured on rendered audio: the frequency at which the ladder alone (the chain's
        gain divided by the parts around it) is down 12.04 dB, as four stages each 3.01 dB down are. Needs
        resonance 0. */
    double measuredCutoff (double guess)
    {
        double lo = std::log (guess / 4.0), hi = std::log (std::min (guess * 4.0, 0.45 * (double) filter.getSampleRate()));
        for (int i = 0; i < 16; ++i)
        {
            const double mid = 0.5 * (lo + hi);
            const double f = std::exp (mid);
            const double ladder = sineGain (f) / chainGainWithoutLadder (f);
            (ladder > 0.25 ? lo : hi) = mid;
        }
        return std::exp (0.5 * (lo + hi));
    }

    Filter& filter;
    std::vector<float> signal = std::vector<float> (64), work = std::vector<float> (256);
    std::vector<int32_t> modulation = std::vector<int32_t> (64);
};
} // namespace krvtest
