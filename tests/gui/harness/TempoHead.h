#pragma once

// A host play head whose tempo a test changes from any thread (the audio thread reads it in
// processBlock), always playing.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace krvgui
{
struct TempoHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm.load());
        info.setIsPlaying (true);
        return info;
    }
    std::atomic<double> bpm { 120.0 };
};
} // namespace krvgui
