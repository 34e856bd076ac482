#include "VK_Shared_Lib/dsp/VoviFilterSseGcc.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

using vantik::ryn::dsp::VoviFilterSseGcc;

namespace
{
/** Stage coefficients of a bilinear one-pole low-pass with unity gain at DC. */
VoviFilterSseGcc lowPass (float cutoff, float rate)
{
    VoviFilterSseGcc f;
    const float g = std::tan (3.14159265f * cutoff / rate);
    f.r = g / (1.0f + g);
    f.b = (g - 1.0f) / (g + 1.0f);
    return f;
}

float steadyAmplitude (VoviFilterSseGcc f, float frequency, float rate, float amplitude)
{
    std::vector<float> buf (8192);
    for (size_t i = 0; i < buf.size(); ++i)
        buf[i] = amplitude * std::sin (2.0f * 3.14159265f * frequency * (float) i / rate);
    f.process_block (buf.data(), (long) buf.size());
    float peak = 0.0f;
    for (size_t i = 4096; i < buf.size(); ++i)
        peak = std::max (peak, std::abs (buf[i]));
    return peak;
}
} // namespace

TEST (VoviFilterSseGcc, FourPoleLowPassPassesTheBassAndBlocksTheTop)
{
    const auto f = lowPass (1000.0f, 48000.0f);
    const float dc = 0.1f;
    std::vector<float> buf (4000, dc);
    auto copy = f;
    copy.process_block (buf.data(), (long) buf.size());
    EXPECT_NEAR (buf.back(), dc, 1e-4f); // the 0.125 bias of the feedback tap is inert without resonance

    EXPECT_NEAR (steadyAmplitude (f, 100.0f, 48000.0f, 0.1f), 0.1f, 0.005f);
    // Four poles: about -3 dB per pole at the cutoff, -12 dB in all.
    EXPECT_NEAR (20.0f * std::log10 (steadyAmplitude (f, 1000.0f, 48000.0f, 0.1f) / 0.1f), -12.0f, 1.0f);
    EXPECT_LT (steadyAmplitude (f, 10000.0f, 48000.0f, 0.1f), 0.1f * 0.001f);
}

TEST (VoviFilterSseGcc, ResonancePeaksNearTheCutoffAndStaysBounded)
{
    auto flat = lowPass (1000.0f, 48000.0f);
    auto resonant = flat;
    resonant.k = 2.5f; // the feedback tap's slope at its bias makes this about 3 of the 4 that self-oscillates

    EXPECT_GT (steadyAmplitude (resonant, 1000.0f, 48000.0f, 0.05f), 1.5f * steadyAmplitude (flat, 1000.0f, 48000.0f, 0.05f));
    EXPECT_LT (steadyAmplitude (resonant, 100.0f, 48000.0f, 0.05f), steadyAmplitude (flat, 100.0f, 48000.0f, 0.05f));

    // Driven hard with full resonance the softened states keep everything finite.
    resonant.k = 8.0f;
    resonant.compensate_input = true;
    std::vector<float> loud (20000);
    for (size_t i = 0; i < loud.size(); ++i)
        loud[i] = 4.0f * std::sin (0.05f * (float) i);
    resonant.process_block (loud.data(), (long) loud.size());
    for (float v : loud)
        ASSERT_TRUE (std::isfinite (v));
}

TEST (VoviFilterSseGcc, OutputGainGlidesToItsTarget)
{
    auto f = lowPass (20000.0f, 48000.0f);
    f.gain = 0.0f;
    f.gain_target = 1.0f;
    f.gain_smoothing = 0.01f;
    std::vector<float> buf (2000, 0.1f);
    f.process_block (buf.data(), (long) buf.size());
    EXPECT_LT (buf[10], 0.02f);
    EXPECT_NEAR (buf.back(), 0.1f, 1e-3f);
}
