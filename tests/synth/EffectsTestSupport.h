// Helpers for the effects' tests: setting host parameters in their own units, rendering through the processor.
#pragma once

// Shared helpers of the delay and reverb tests: a processor whose parameter tree the effects follow,
// parameter setting in real units, and rendered-signal checks.

#include "PluginProcessor.h"
#include "VK_Shared_Lib/parameters/VK_AudioThread.h"
#include "VK_Shared_Lib/parameters/VK_MacroManager.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

namespace krvtest
{
/** Sets a host parameter to a value in its own units, as the editor does. */
inline void setParameter (KRVAudioProcessor& processor, const juce::String& id, float value)
{
    auto* p = processor.getValueTreeState().getParameter (id);
    jassert (p != nullptr);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

/** Index of the largest magnitude in [from, to). */
inline int peakIndex (const float* x, int from, int to)
{
    int best = from;
    for (int i = from; i < to; ++i)
        if (std::abs (x[i]) > std::abs (x[best]))
            best = i;
    return best;
}

inline float peakMagnitude (const float* x, int from, int to)
{
    float m = 0.0f;
    for (int i = from; i < to; ++i)
        m = std::max (m, std::abs (x[i]));
    return m;
}

inline double rms (const float* x, int from, int to)
{
    double s = 0.0;
    for (int i = from; i < to; ++i)
        s += (double) x[i] * (double) x[i];
    return to > from ? std::sqrt (s / (double) (to - from)) : 0.0;
}

/** Every sample finite and none subnormal. */
inline bool allNormalOrZero (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const float v = b.getSample (ch, i);
            if (! std::isfinite (v) || std::fpclassify (v) == FP_SUBNORMAL)
                return false;
        }
    return true;
}
} // namespace krvtest
