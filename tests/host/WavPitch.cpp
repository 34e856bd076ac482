// krv_wav_pitch FILE.wav FROM_SECONDS LENGTH_SECONDS: prints the fundamental (Hz) of the first channel of
// a stretch of a WAV file and its peak level, for the shell tests that render through outside hosts.
// Prints "0 0" for silence; exits 1 when the file cannot be read.

#include <juce_audio_formats/juce_audio_formats.h>

#include "support/SoundMeasures.h"

#include <cstdio>
#include <memory>

int main (int argc, char* argv[])
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: krv_wav_pitch FILE.wav FROM_SECONDS LENGTH_SECONDS\n");
        return 2;
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::FileInputStream (juce::File (juce::String (argv[1]))), true));
    if (reader == nullptr)
    {
        std::fprintf (stderr, "krv_wav_pitch: cannot read %s\n", argv[1]);
        return 1;
    }
    const auto rate = reader->sampleRate;
    const auto from = std::max<juce::int64> (0, (juce::int64) (std::atof (argv[2]) * rate));
    const auto available = std::max<juce::int64> (0, reader->lengthInSamples - from);
    const auto length = (int) std::min (available, std::max<juce::int64> (0, (juce::int64) (std::atof (argv[3]) * rate)));
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, std::max (length, 1));
    buffer.clear();
    if (length > 0)
        reader->read (&buffer, 0, length, from, true, true);

    krvtest::sound::Channel channel (buffer.getReadPointer (0), buffer.getReadPointer (0) + length);
    std::printf ("%.3f %.6f\n", krvtest::sound::fundamental (channel, rate), (double) buffer.getMagnitude (0, 0, length));
    return 0;
}
