// krv_render: loads the instrument headless, plays a standard MIDI file (or the demo phrase)
// through one patch, or each of its tracks through a patch of its own, and writes a WAV file of
// the mix, printing its peak and RMS (and, with --stems, one more WAV per part).
//
//   krv_render [--midi FILE.mid] [--patch FILE] [--track N] [--rate 48000] [--block 256] [--tail SECONDS] OUT.wav
//   krv_render [--midi FILE.mid] --part N PATCH [--part N PATCH ...] [--stems] [--peak DBFS] [...] OUT.wav
//   krv_render --write-demo FILE.mid
//
// Tracks are counted from 1 in the order of the file. --peak scales the mix and the stems down
// together, so that the mix peaks at no more than DBFS (it never raises them).

#include "DemoPhrase.h"
#include "PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
/** One part of the render: a track of the MIDI file (0: all of them) through a patch (none: the
    instrument as it starts). */
struct Part
{
    // 0 takes every track; a value from 1 up picks one track in the order of the file.
    int track = 0;
    juce::File patch;
};

struct Options
{
    // patchFile and track are read only when no --part was given; a non-empty demoOutput makes the
    // run write the demo file and nothing else.
    juce::File midiFile, patchFile, output, demoOutput;
    std::vector<Part> parts;
    int track = 0;
    bool stems = false;
    float peakLimitDb = 0.0f;
    // Set only by --peak, so that a ceiling of 0 dBFS can be told apart from no ceiling at all.
    bool limitPeak = false;
    double rate = 48000.0;
    int block = 256;
    double tail = 2.0;
};

// Returns 2 so that main can return usage() directly as its exit code.
int usage()
{
    std::fprintf (stderr, "usage: krv_render [--midi FILE.mid] [--patch FILE] [--track N] [--rate HZ] [--block N] [--tail SECONDS] OUT.wav\n"
                          "       krv_render [--midi FILE.mid] --part N PATCH [--part N PATCH ...] [--stems] [--peak DBFS] [...] OUT.wav\n"
                          "       krv_render --write-demo FILE.mid\n");
    return 2;
}

// Timestamps are converted from ticks to seconds, because renderPart compares them with block ends
// in seconds. For the demo, at 480 ticks a quarter and 120 bpm, tick 1920 becomes 2.0 s.
bool readMidi (juce::InputStream& in, juce::MidiFile& midi)
{
    if (! midi.readFrom (in))
        return false;

    midi.convertTimestampTicksToSeconds();
    return true;
}

/** The notes of one track (or of all, for 0), in seconds. */
juce::MidiMessageSequence notesOf (const juce::MidiFile& midi, int track)
{
    // The chosen tracks are merged into one sequence. Track 0 takes all of them; any other number
    // takes only the track at index number − 1.
    juce::MidiMessageSequence out;

    for (int t = 0; t < midi.getNumTracks(); ++t)
        if (track == 0 || track == t + 1)
            out.addSequence (*midi.getTrack (t), 0.0);

    // The merge leaves notes unpaired, so they are paired again here. main uses getEndTime of the
    // result to size the render.
    out.updateMatchedPairs();
    return out;
}

/** The name a track gives itself, or "track N". */
juce::String nameOf (const juce::MidiFile& midi, int track)
{
    // Only a track number inside the file is looked up, and its first track-name event wins. The
    // name is also used for stem file names: "Bass" gives OUT-bass.wav, and track 0 gives
    // OUT-all-tracks.wav.
    if (track > 0 && track <= midi.getNumTracks())
        for (const auto* e : *midi.getTrack (track - 1))
            if (e->message.isTrackNameEvent())
                return e->message.getTextFromTextMetaEvent();

    return track == 0 ? juce::String ("all tracks") : "track " + juce::String (track);
}

bool readMidiFile (const juce::File& file, juce::MidiFile& out, juce::String& error)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
    {
        error = "cannot open " + file.getFullPathName();
        return false;
    }

    if (! readMidi (in, out))
    {
        error = file.getFullPathName() + " is not a standard MIDI file";
        return false;
    }

    return true;
}

// Returns false with the loader's message in error when loading fails.
bool loadPatch (KRVAudioProcessor& processor, const juce::File& file, juce::String& error)
{
    // The instrument's own loader: guarded reading, the patch's curves, the fix-ups of converted patches.
    const auto result = static_cast<KRV_PatchManager*> (processor.getPatchManager())->loadPatch (file.getFullPathName());

    if (result.failed())
        error = result.getErrorMessage();

    return result.wasOk();
}

/** Renders the notes through a fresh instrument with the patch loaded into `out` (2 channels). */
bool renderPart (const Options& o, const juce::MidiMessageSequence& sequence, const juce::File& patch,
                 juce::AudioBuffer<float>& out, juce::String& error)
{
    // Each part gets a new processor, so no voice, patch or effect state carries from one part to
    // the next. It has no inputs, two outputs, and the rate and block size from the options.
    KRVAudioProcessor processor;
    processor.setPlayConfigDetails (0, 2, o.rate, o.block);
    processor.prepareToPlay (o.rate, o.block);

    // An empty File means no patch: the part plays the instrument as constructed.
    if (patch != juce::File() && ! loadPatch (processor, patch, error))
        return false;

    // Let the message thread deliver what loading queued before rendering starts.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    const auto totalSamples = out.getNumSamples();
    juce::AudioBuffer<float> block (2, o.block);
    juce::MidiBuffer midi;
    // Index of the next event not yet sent. It moves forward only, so each event is sent in
    // exactly one block, provided the sequence is in time order.
    int nextEvent = 0;

    for (int pos = 0; pos < totalSamples; pos += o.block)
    {
        // The last block may be short: 1000 samples in blocks of 256 play as 256, 256, 256 and
        // 232.
        const int n = std::min (o.block, totalSamples - pos);
        // Resizes without giving up the memory, so the short last block does not reallocate.
        block.setSize (2, n, false, false, true);
        block.clear();
        midi.clear();

        // Every event timed before the end of this block, in seconds, goes into this block.
        const double blockEnd = (double) (pos + n) / o.rate;
        while (nextEvent < sequence.getNumEvents() && sequence.getEventTime (nextEvent) < blockEnd)
        {
            const auto& m = sequence.getEventPointer (nextEvent)->message;
            // The offset is the event's sample position minus the block start. An event at 0.5 s
            // at 48 kHz in the block starting at 23808 lands at 24000 − 23808 = 192. The clamp
            // keeps rounding at the edges inside 0 to n − 1.
            const auto offset = (int) std::floor (m.getTimeStamp() * o.rate - (double) pos);
            // Meta events such as the track name, tempo and end of track are used up without being
            // sent to the instrument.
            if (! m.isMetaEvent())
                midi.addEvent (m, juce::jlimit (0, n - 1, offset));
            ++nextEvent;
        }

        processor.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, pos, block, ch, 0, n);
    }

    processor.releaseResources();
    return true;
}

// The old file is removed first because a juce::FileOutputStream opens an existing file at its
// end. The result is a 24-bit stereo WAV.
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 24, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

juce::String levels (const juce::AudioBuffer<float>& audio)
{
    float peak = 0.0f;
    double sumSquares = 0.0;
    for (int ch = 0; ch < 2; ++ch)
    {
        peak = std::max (peak, audio.getMagnitude (ch, 0, audio.getNumSamples()));
        for (int i = 0; i < audio.getNumSamples(); ++i)
            sumSquares += (double) audio.getSample (ch, i) * audio.getSample (ch, i);
    }
    const double rms = std::sqrt (sumSquares / (2.0 * (double) std::max (1, audio.getNumSamples())));

    return "peak " + juce::String (peak, 4) + " (" + juce::String (juce::Decibels::gainToDecibels (peak, -150.0f), 1) + " dBFS), RMS "
           + juce::String (rms, 4) + " (" + juce::String (juce::Decibels::gainToDecibels ((float) rms, -150.0f), 1) + " dBFS)";
}
} // namespace

int main (int argc, char** argv)
{
    Options o;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String a (argv[i]);
        // next() moves past the value it returns, and gives an empty string when the value is
        // missing. file() turns an empty path into an empty File and resolves any other path
        // against the working directory.
        auto next = [&] () -> juce::String { return i + 1 < argc ? juce::String (argv[++i]) : juce::String(); };
        auto file = [] (const juce::String& path) { return path.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (path); };

        if (a == "--midi")            o.midiFile = file (next());
        else if (a == "--patch")      o.patchFile = file (next());
        else if (a == "--track")      o.track = next().getIntValue();
        else if (a == "--rate")       o.rate = next().getDoubleValue();
        else if (a == "--block")      o.block = next().getIntValue();
        else if (a == "--tail")       o.tail = next().getDoubleValue();
        else if (a == "--stems")      o.stems = true;
        else if (a == "--peak")
        {
            const auto v = next();
            // Rejects an empty value or one with characters outside a signed decimal number;
            // --peak -3 gives a ceiling of about 0.708.
            if (! v.containsOnly ("-+.0123456789") || v.isEmpty())
                return usage();
            o.peakLimitDb = v.getFloatValue();
            o.limitPeak = true;
        }
        else if (a == "--write-demo") o.demoOutput = file (next());
        else if (a == "--part")
        {
            // A part needs a track of 1 or more and a patch file; track 0 is allowed only through
            // --track.
            Part p;
            p.track = next().getIntValue();
            p.patch = file (next());
            if (p.track < 1 || p.patch == juce::File())
                return usage();
            o.parts.push_back (p);
        }
        else if (a.startsWith ("-")) return usage();
        else                          o.output = file (a);
    }

    // --write-demo ignores every other option and exits right after writing the file.
    if (o.demoOutput != juce::File())
    {
        const auto bytes = DemoPhrase::toBytes();
        if (! o.demoOutput.replaceWithData (bytes.getData(), bytes.getSize()))
        {
            std::fprintf (stderr, "krv_render: cannot write %s\n", o.demoOutput.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf ("%s: the demo phrase, %d bytes\n", o.demoOutput.getFullPathName().toRawUTF8(), (int) bytes.getSize());
        return 0;
    }

    // The tail is tested in its positive form, so a NaN tail fails too. --part cannot be combined
    // with --patch or --track, because they set up the single part that is used when no --part is
    // given.
    if (o.output == juce::File() || o.rate < 8000.0 || o.rate > 384000.0 || o.block < 1 || o.block > 8192
        || ! (o.tail >= 0.0 && o.tail < 600.0) || o.track < 0 || (! o.parts.empty() && (o.patchFile != juce::File() || o.track != 0)))
        return usage();

    // The JUCE initialiser provides the message manager that renderPart runs between loading a
    // patch and rendering.
    juce::ScopedJuceInitialiser_GUI juce;

    juce::MidiFile midi;
    juce::String error;

    if (o.midiFile != juce::File())
    {
        if (! readMidiFile (o.midiFile, midi, error))
        {
            std::fprintf (stderr, "krv_render: %s\n", error.toRawUTF8());
            return 1;
        }
    }
    else
    {
        // true keeps a copy of the data in the stream, which the temporary block from toBytes()
        // needs.
        juce::MemoryInputStream in (DemoPhrase::toBytes(), true);
        readMidi (in, midi);
    }

    // Without --part, the run is one part built from --track and --patch.
    if (o.parts.empty())
        o.parts.push_back ({ o.track, o.patchFile });

    // Only numbers beyond the file's track count are refused here; 0 always means all tracks.
    for (const auto& p : o.parts)
        if (p.track > midi.getNumTracks())
        {
            std::fprintf (stderr, "krv_render: the MIDI file has no track %d\n", p.track);
            return 1;
        }

    // The render runs to the latest end of any part, plus the tail. For the demo, the last event
    // is at beat 16 = 8.0 s, so with a 2 s tail it lasts 10 s, or 480000 samples at 48 kHz.
    double end = 0.0;
    for (const auto& p : o.parts)
        end = std::max (end, notesOf (midi, p.track).getEndTime());

    const double length = end + o.tail;
    // The sample count is capped at the int maximum before the cast, because the buffers take an
    // int size.
    const auto totalSamples = (int) std::min<double> (std::ceil (length * o.rate), (double) std::numeric_limits<int>::max());
    juce::AudioBuffer<float> mix (2, totalSamples);
    mix.clear();

    // Each part is kept after it is mixed, because the gain that --peak needs is known only once
    // the whole mix exists.
    std::vector<juce::AudioBuffer<float>> parts;

    for (const auto& p : o.parts)
    {
        parts.emplace_back (2, totalSamples);
        auto& part = parts.back();
        part.clear();

        if (! renderPart (o, notesOf (midi, p.track), p.patch, part, error))
        {
            std::fprintf (stderr, "krv_render: %s\n", error.toRawUTF8());
            return 1;
        }

        for (int ch = 0; ch < 2; ++ch)
            mix.addFrom (ch, 0, part, ch, 0, totalSamples);
    }

    // The gain only ever lowers the level. A mix peak of 1.4 with --peak -1 gives a ceiling of
    // 0.891 and a gain of 0.891 / 1.4 ≈ 0.637, about −3.9 dB.
    float gain = 1.0f;
    if (o.limitPeak)
    {
        const auto peak = std::max (mix.getMagnitude (0, 0, totalSamples), mix.getMagnitude (1, 0, totalSamples));
        const auto ceiling = juce::Decibels::decibelsToGain (o.peakLimitDb);
        if (peak > ceiling)
            gain = ceiling / peak;
    }

    // Each part gets the same gain as the mix before its stem is written, so the stems still add
    // up to the mix.
    for (size_t i = 0; i < o.parts.size(); ++i)
    {
        const auto& p = o.parts[i];
        auto& part = parts[i];
        part.applyGain (gain);

        const auto patchName = p.patch == juce::File() ? juce::String ("the starting patch") : p.patch.getFileNameWithoutExtension();
        juce::String line = "  " + nameOf (midi, p.track) + " through " + patchName;

        if (o.stems)
        {
            const auto stem = o.output.getSiblingFile (o.output.getFileNameWithoutExtension() + "-" + nameOf (midi, p.track).toLowerCase().replaceCharacter (' ', '-') + ".wav");
            if (! writeWav (stem, part, o.rate))
            {
                std::fprintf (stderr, "krv_render: cannot write %s\n", stem.getFullPathName().toRawUTF8());
                return 1;
            }
            line << " -> " << stem.getFileName();
        }

        // A line per part is printed only when there is more than one part; otherwise the summary
        // below already covers it.
        if (o.parts.size() > 1)
            std::printf ("%s: %s\n", line.toRawUTF8(), levels (part).toRawUTF8());
    }

    // The mix is scaled only after the peak was measured unscaled.
    mix.applyGain (gain);
    if (gain < 1.0f)
        std::printf ("  (mix and parts scaled by %.1f dB to peak at %.1f dBFS)\n", juce::Decibels::gainToDecibels (gain), o.peakLimitDb);

    if (! writeWav (o.output, mix, o.rate))
    {
        std::fprintf (stderr, "krv_render: cannot write %s\n", o.output.getFullPathName().toRawUTF8());
        return 1;
    }

    // The reported length includes the tail.
    std::printf ("%s: %.2f s at %.0f Hz, %s\n", o.output.getFileName().toRawUTF8(), length, o.rate, levels (mix).toRawUTF8());
    return 0;
}
