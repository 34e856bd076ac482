// krv_render: loads the instrument headless, optionally a patch file, plays a standard MIDI file
// (or a built-in demo phrase) and writes a WAV file, printing its peak and RMS.
//
//   krv_render [--midi FILE.mid] [--patch FILE] [--rate 48000] [--block 256] [--tail SECONDS] OUT.wav

#include "PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdio>

namespace
{
struct Options
{
    juce::File midiFile, patchFile, output;
    double rate = 48000.0;
    int block = 256;
    double tail = 2.0;
};

int usage()
{
    std::fprintf (stderr, "usage: krv_render [--midi FILE.mid] [--patch FILE] [--rate HZ] [--block N] [--tail SECONDS] OUT.wav\n");
    return 2;
}

/** A short phrase: a chord, a melody over it, and a bass note. Times in seconds. */
juce::MidiMessageSequence demoPhrase()
{
    juce::MidiMessageSequence seq;
    auto note = [&seq] (int key, double start, double length, int velocity)
    {
        seq.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) velocity), start);
        seq.addEvent (juce::MidiMessage::noteOff (1, key), start + length);
    };

    for (int key : { 48, 55, 60, 64 })
        note (key, 0.0, 2.0, 90);

    const int melody[] { 67, 69, 71, 72, 74, 72, 71, 67 };
    for (int i = 0; i < 8; ++i)
        note (melody[i], 2.0 + 0.25 * i, 0.22, 100);

    note (36, 4.0, 1.5, 110);
    note (72, 4.0, 1.5, 80);
    seq.updateMatchedPairs();
    return seq;
}

bool readMidiFile (const juce::File& file, juce::MidiMessageSequence& out, juce::String& error)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
    {
        error = "cannot open " + file.getFullPathName();
        return false;
    }

    juce::MidiFile midi;
    if (! midi.readFrom (in))
    {
        error = file.getFullPathName() + " is not a standard MIDI file";
        return false;
    }

    midi.convertTimestampTicksToSeconds();
    for (int t = 0; t < midi.getNumTracks(); ++t)
        out.addSequence (*midi.getTrack (t), 0.0);
    out.updateMatchedPairs();
    return true;
}

bool loadPatch (KRVAudioProcessor& processor, const juce::File& file, juce::String& error)
{
    // The instrument's own loader: guarded reading, the patch's curves, the fix-ups of converted patches.
    const auto result = static_cast<KRV_PatchManager*> (processor.getPatchManager())->loadPatch (file.getFullPathName());

    if (result.failed())
        error = result.getErrorMessage();

    return result.wasOk();
}
} // namespace

int main (int argc, char** argv)
{
    Options o;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String a (argv[i]);
        auto next = [&] () -> juce::String { return i + 1 < argc ? juce::String (argv[++i]) : juce::String(); };

        if (a == "--midi")       o.midiFile = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (a == "--patch") o.patchFile = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (a == "--rate")  o.rate = next().getDoubleValue();
        else if (a == "--block") o.block = next().getIntValue();
        else if (a == "--tail")  o.tail = next().getDoubleValue();
        else if (a.startsWith ("-")) return usage();
        else                     o.output = juce::File::getCurrentWorkingDirectory().getChildFile (a);
    }

    if (o.output == juce::File() || o.rate < 8000.0 || o.rate > 384000.0 || o.block < 1 || o.block > 8192 || ! (o.tail >= 0.0 && o.tail < 600.0))
        return usage();

    juce::ScopedJuceInitialiser_GUI juce;

    juce::MidiMessageSequence sequence;
    juce::String error;

    if (o.midiFile != juce::File())
    {
        if (! readMidiFile (o.midiFile, sequence, error))
        {
            std::fprintf (stderr, "krv_render: %s\n", error.toRawUTF8());
            return 1;
        }
    }
    else
    {
        sequence = demoPhrase();
    }

    KRVAudioProcessor processor;
    processor.setPlayConfigDetails (0, 2, o.rate, o.block);
    processor.prepareToPlay (o.rate, o.block);

    if (o.patchFile != juce::File() && ! loadPatch (processor, o.patchFile, error))
    {
        std::fprintf (stderr, "krv_render: %s\n", error.toRawUTF8());
        return 1;
    }

    // Let the message thread deliver what loading queued before rendering starts.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    const double length = sequence.getEndTime() + o.tail;
    const auto totalSamples = (juce::int64) std::ceil (length * o.rate);

    juce::AudioBuffer<float> all (2, (int) totalSamples);
    juce::AudioBuffer<float> block (2, o.block);
    juce::MidiBuffer midi;
    int nextEvent = 0;

    for (juce::int64 pos = 0; pos < totalSamples; pos += o.block)
    {
        const int n = (int) std::min<juce::int64> (o.block, totalSamples - pos);
        block.setSize (2, n, false, false, true);
        block.clear();
        midi.clear();

        const double blockEnd = (double) (pos + n) / o.rate;
        while (nextEvent < sequence.getNumEvents() && sequence.getEventTime (nextEvent) < blockEnd)
        {
            const auto& m = sequence.getEventPointer (nextEvent)->message;
            const auto offset = (int) std::floor (m.getTimeStamp() * o.rate - (double) pos);
            midi.addEvent (m, juce::jlimit (0, n - 1, offset));
            ++nextEvent;
        }

        processor.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            all.copyFrom (ch, (int) pos, block, ch, 0, n);
    }

    processor.releaseResources();

    o.output.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (o.output), o.rate, 2, 24, {}, 0));

    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (all, 0, all.getNumSamples()))
    {
        std::fprintf (stderr, "krv_render: cannot write %s\n", o.output.getFullPathName().toRawUTF8());
        return 1;
    }
    writer.reset();

    float peak = 0.0f;
    double sumSquares = 0.0;
    for (int ch = 0; ch < 2; ++ch)
    {
        peak = std::max (peak, all.getMagnitude (ch, 0, all.getNumSamples()));
        for (int i = 0; i < all.getNumSamples(); ++i)
            sumSquares += (double) all.getSample (ch, i) * all.getSample (ch, i);
    }
    const double rms = std::sqrt (sumSquares / (2.0 * (double) std::max (1, all.getNumSamples())));

    std::printf ("%s: %.2f s at %.0f Hz, peak %.4f (%.1f dBFS), RMS %.4f (%.1f dBFS)\n",
                 o.output.getFileName().toRawUTF8(), length, o.rate, peak, juce::Decibels::gainToDecibels (peak, -150.0f),
                 rms, juce::Decibels::gainToDecibels ((float) rms, -150.0f));
    return 0;
}
