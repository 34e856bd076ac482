// Golden renders: the demo phrase played through factory patches (a few with switches that no
// factory patch uses: the ladder's drive, filter modulation) at several rates and block sizes, as
// the instrument rendered it when the files were made. Optimisations of the engine must reproduce
// them within a millionth of the render's peak.
//
// One render plays the first chord, lets the voices and the delay's and reverb's tails run out over
// a long silence (with parameter changes made from another thread while nothing sounds, so that they
// wait in the idle voices' and the effects' change queues), and then plays the same chord again.
//
// What is kept of each render (3 s, stereo): one 64-sample stretch in every 32 verbatim, and the
// sum of magnitudes of every 512 samples, so that a difference anywhere shows even between the
// stretches kept. The random generators take their seeds from one sequence, started again before
// each render, so a render repeats exactly.
//
// To make the files again (only when the sound is meant to change):
//   KRV_WRITE_GOLDEN_RENDERS=1 build/tests/krv_tests --gtest_filter='*GoldenRender.*'

#include "DemoPhrase.h"
#include "KRV_PatchManager.h"
#include "PluginProcessor.h"
#include "support/TestSupport.h"
#include "VK_Shared_Lib/dsp/InstanceSeed.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
const juce::File patchFolder { KRV_FACTORY_PATCH_FOLDER };
const juce::File goldenFolder = juce::File (KRV_SOURCE_DIR).getChildFile ("tests/processor/golden");

constexpr double renderSeconds = 3.0;
constexpr int stretch = 64;       // samples kept verbatim ...
constexpr int stretchEvery = 32;  // ... in one stretch of this many
constexpr int sumLength = 512;    // samples per magnitude sum
constexpr double tolerance = 1e-6; // of the render's peak

struct Case
{
    const char* name;
    int track; // of the demo phrase, from 1
    const char* patch;
    double rate;
    int block;
    std::vector<std::pair<const char*, float>> changes; // parameter values in their own units
    double seconds = renderSeconds;
    // When above 0: only the phrase's events before cutAt play (what is still held is released
    // there), and the same events again from replayAt; gapChanges are made at gapChangesAt.
    double cutAt = 0.0;
    double replayAt = 0.0;
    double gapChangesAt = 0.0;
    std::vector<std::pair<const char*, float>> gapChanges = {};
};

const std::vector<Case> cases {
    { "Pad48k256", 1, "Pad/Warm Analog Pad.xml", 48000.0, 256, {} },
    { "Pad44k100", 1, "Pad/Warm Analog Pad.xml", 44100.0, 100, {} },
    { "Pad96k1024", 1, "Pad/Warm Analog Pad.xml", 96000.0, 1024, {} },
    { "Bass44k64", 2, "Bass/Plucked Bass.xml", 44100.0, 64, {} },
    { "Lead48k480", 3, "Lead/Classic Mono Lead.xml", 48000.0, 480, {} },
    { "RandomArp48k128", 1, "Arpeggio/Random Filter Arp.xml", 48000.0, 128, {} },
    { "FeedbackDriveFm48k256", 2, "Bass/Feedback Bass.xml", 48000.0, 256,
      { { "FilterType", 1.0f }, { "FilterModState", 1.0f }, { "OscModState", 1.0f } } },
    { "PadDriveFm44k512", 1, "Pad/Warm Analog Pad.xml", 44100.0, 512,
      { { "FilterType", 1.0f }, { "FilterModState", 1.0f }, { "OscModState", 1.0f }, { "FilterEmphasis", 0.8f } } },
    { "PluckAfterSilence48k256", 1, "Pluck/Crystal Pluck.xml", 48000.0, 256, {}, 26.0, 1.5, 24.0, 12.0,
      { { "FilterFrequency", 2000.0f }, { "ReverbMix", 0.3f }, { "DelayFeedback", 0.5f }, { "PanSpread", 0.5f } } },
};

/** The case's name, for gtest's messages (instead of the struct's bytes, padding included). */
void PrintTo (const Case& c, std::ostream* os) { *os << c.name; }

using Stereo = std::array<std::vector<float>, 2>;

Stereo render (const Case& c)
{
    vantik::ryn::dsp::InstanceSeed::restart();

    KRVAudioProcessor processor;
    processor.setPlayConfigDetails (0, 2, c.rate, c.block);
    processor.prepareToPlay (c.rate, c.block);

    const auto loaded = static_cast<KRV_PatchManager*> (processor.getPatchManager())->loadPatch (patchFolder.getChildFile (c.patch).getFullPathName());
    EXPECT_TRUE (loaded.wasOk()) << loaded.getErrorMessage();

    for (const auto& [id, value] : c.changes)
    {
        auto* parameter = processor.getValueTreeState().getParameter (id);
        if (parameter == nullptr)
        {
            ADD_FAILURE() << "no parameter " << id;
            continue;
        }
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    EXPECT_TRUE (krvtest::drainMessages());

    auto midi = DemoPhrase::make();
    midi.convertTimestampTicksToSeconds();
    juce::MidiMessageSequence notes;
    notes.addSequence (*midi.getTrack (c.track - 1), 0.0);
    notes.updateMatchedPairs();

    if (c.cutAt > 0.0)
    {
        juce::MidiMessageSequence first;
        std::array<bool, 128> held {};
        for (int i = 0; i < notes.getNumEvents(); ++i)
        {
            const auto& m = notes.getEventPointer (i)->message;
            if (m.getTimeStamp() >= c.cutAt || m.isMetaEvent())
                continue;
            first.addEvent (m);
            if (m.isNoteOn())
                held[(size_t) m.getNoteNumber()] = true;
            else if (m.isNoteOff())
                held[(size_t) m.getNoteNumber()] = false;
        }
        for (int k = 0; k < 128; ++k)
            if (held[(size_t) k])
                first.addEvent (juce::MidiMessage::noteOff (1, k).withTimeStamp (c.cutAt));

        notes.clear();
        notes.addSequence (first, 0.0);
        notes.addSequence (first, c.replayAt);
        notes.sort();
    }

    bool gapChangesMade = c.gapChanges.empty();
    const int total = (int) (c.seconds * c.rate);
    Stereo out { std::vector<float> ((size_t) total), std::vector<float> ((size_t) total) };
    juce::AudioBuffer<float> buffer (2, c.block);
    juce::MidiBuffer events;
    int next = 0;

    for (int pos = 0; pos < total; pos += c.block)
    {
        const int n = std::min (c.block, total - pos);
        buffer.setSize (2, n, false, false, true);
        buffer.clear();
        events.clear();

        const double end = (double) (pos + n) / c.rate;
        if (! gapChangesMade && (double) pos / c.rate >= c.gapChangesAt)
        {
            // From a thread that is not the audio thread: the changes wait in the change queues.
            std::thread host ([&] {
                for (const auto& [id, value] : c.gapChanges)
                    if (auto* parameter = processor.getValueTreeState().getParameter (id))
                        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
                    else
                        ADD_FAILURE() << "no parameter " << id;
            });
            host.join();
            gapChangesMade = true;
        }

        for (; next < notes.getNumEvents() && notes.getEventTime (next) < end; ++next)
        {
            const auto& m = notes.getEventPointer (next)->message;
            if (! m.isMetaEvent())
                events.addEvent (m, juce::jlimit (0, n - 1, (int) std::floor (m.getTimeStamp() * c.rate - (double) pos)));
        }

        processor.processBlock (buffer, events);

        for (int ch = 0; ch < 2; ++ch)
            std::copy (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + n, out[(size_t) ch].begin() + pos);
    }

    processor.releaseResources();
    return out;
}

/** What is kept of a render. */
struct Golden
{
    std::uint32_t frames = 0;
    float peak = 0.0f;
    Stereo kept;   // the verbatim stretches, one after another
    Stereo sums;   // magnitude sums

    static bool isKept (int i) { return (i / stretch) % stretchEvery == 0; }

    static Golden of (const Stereo& audio)
    {
        Golden g;
        g.frames = (std::uint32_t) audio[0].size();
        for (size_t ch = 0; ch < 2; ++ch)
        {
            double sum = 0.0;
            for (int i = 0; i < (int) g.frames; ++i)
            {
                const float x = audio[ch][(size_t) i];
                g.peak = std::max (g.peak, std::abs (x));
                if (isKept (i))
                    g.kept[ch].push_back (x);
                sum += std::abs ((double) x);
                if ((i + 1) % sumLength == 0 || i + 1 == (int) g.frames)
                {
                    g.sums[ch].push_back ((float) sum);
                    sum = 0.0;
                }
            }
        }
        return g;
    }

    // File: "KRVG", frames, peak, then per channel the kept samples and the sums (little-endian).
    juce::MemoryBlock toBytes() const
    {
        juce::MemoryOutputStream out;
        out.write ("KRVG", 4);
        out.writeInt ((int) frames);
        out.writeFloat (peak);
        for (size_t ch = 0; ch < 2; ++ch)
        {
            for (float x : kept[ch])
                out.writeFloat (x);
            for (float x : sums[ch])
                out.writeFloat (x);
        }
        return out.getMemoryBlock();
    }

    static bool fromBytes (const juce::MemoryBlock& bytes, Golden& g)
    {
        juce::MemoryInputStream in (bytes, false);
        char magic[4] {};
        if (in.read (magic, 4) != 4 || std::memcmp (magic, "KRVG", 4) != 0)
            return false;
        g.frames = (std::uint32_t) in.readInt();
        g.peak = in.readFloat();

        int keptCount = 0;
        for (int i = 0; i < (int) g.frames; ++i)
            keptCount += isKept (i) ? 1 : 0;
        const int sumCount = ((int) g.frames + sumLength - 1) / sumLength;
        if (in.getNumBytesRemaining() != (juce::int64) (2 * (keptCount + sumCount) * 4))
            return false;

        for (size_t ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < keptCount; ++i)
                g.kept[ch].push_back (in.readFloat());
            for (int i = 0; i < sumCount; ++i)
                g.sums[ch].push_back (in.readFloat());
        }
        return true;
    }
};

class GoldenRender : public ::testing::TestWithParam<Case>
{
};

TEST_P (GoldenRender, MatchesTheKeptRender)
{
    const auto& c = GetParam();
    const auto audio = render (c);
    const auto now = Golden::of (audio);
    const auto file = goldenFolder.getChildFile (juce::String (c.name) + ".krvg");

    if (std::getenv ("KRV_WRITE_GOLDEN_RENDERS") != nullptr)
    {
        goldenFolder.createDirectory();
        const auto bytes = now.toBytes();
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize())) << file.getFullPathName();
        GTEST_SKIP() << "written " << file.getFullPathName();
    }

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes)) << "missing " << file.getFullPathName();
    Golden kept;
    ASSERT_TRUE (Golden::fromBytes (bytes, kept)) << "unreadable " << file.getFullPathName();
    ASSERT_EQ (kept.frames, now.frames);
    ASSERT_GT (kept.peak, 1e-3f) << "the kept render is silent";

    const double limit = tolerance * kept.peak;
    for (size_t ch = 0; ch < 2; ++ch)
    {
        ASSERT_EQ (kept.kept[ch].size(), now.kept[ch].size());
        for (size_t i = 0; i < now.kept[ch].size(); ++i)
        {
            const int frame = (int) (i / stretch) * stretch * stretchEvery + (int) (i % stretch);
            ASSERT_LE (std::abs ((double) now.kept[ch][i] - kept.kept[ch][i]), limit)
                << "channel " << ch << ", frame " << frame << " (" << (double) frame / c.rate << " s): "
                << now.kept[ch][i] << " instead of " << kept.kept[ch][i];
        }

        ASSERT_EQ (kept.sums[ch].size(), now.sums[ch].size());
        for (size_t i = 0; i < now.sums[ch].size(); ++i)
            ASSERT_LE (std::abs ((double) now.sums[ch][i] - kept.sums[ch][i]), limit * sumLength)
                << "channel " << ch << ", samples from " << i * sumLength << " (" << (double) (i * sumLength) / c.rate
                << " s): magnitude sum " << now.sums[ch][i] << " instead of " << kept.sums[ch][i];
    }
}

INSTANTIATE_TEST_SUITE_P (DemoPhrase, GoldenRender, ::testing::ValuesIn (cases),
                          [] (const auto& p) { return std::string (p.param.name); });

TEST (GoldenRenderRepeat, TheSameRenderTwiceInOneProcessIsIdentical)
{
    // What makes the files usable at all: nothing in a render depends on what ran before it.
    const auto& c = cases.back();
    const auto a = render (c);
    const auto b = render (c);
    for (size_t ch = 0; ch < 2; ++ch)
        ASSERT_TRUE (a[ch] == b[ch]) << "channel " << ch;
}
} // namespace
