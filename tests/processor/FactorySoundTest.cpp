// How the factory patches sound, measured on audio rendered through the processor from the
// committed patch files:
// - two 4-note chords, C2 G2 E3 B3 and C4 E4 G4 B4 (velocity 100, held 2 s, then 1 s of release,
//   each on a fresh instrument), stay at or under -1 dBFS, are finite and not silent, and their
//   integrated loudness (K-weighted, gated LUFS, over both renders) is within 6 LU of the
//   library's median (Init, every control at its default, is not part of that comparison);
// - with the mod wheel at 0 the pitch of a held C4 wobbles by no more than 5 cents unless the patch
//   is tagged as a vibrato sound; patches whose notes promise vibrato from the wheel wobble when it
//   is up;
// - the reverb's tail falls 60 dB in at most 6 s, unless the patch is an effect tagged "Long Tail".

#include "KRV_PatchManager.h"
#include "PluginProcessor.h"
#include "support/SoundMeasures.h"
#include "support/TestSupport.h"
#include "synth/ParameterIDs.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_PatchFileIO.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>
#include <iostream>
#include <thread>

namespace
{
using krvtest::sound::Channel;
using Audio = std::vector<Channel>;

const juce::File patchFolder { KRV_FACTORY_PATCH_FOLDER };
constexpr double rate = 48000.0;
constexpr int blockSize = 480;

constexpr float peakLimitDb = -1.0f;
constexpr double loudnessSpreadLu = 6.0;
constexpr double wobbleLimitCents = 5.0;
constexpr double longestDecaySeconds = 6.0;

struct PatchInfo
{
    juce::File file;
    juce::String name, category, notes;
    juce::StringArray types;

    bool isVibratoSound() const { return types.contains ("Vibrato"); }
    bool promisesWheelVibrato() const { return notes.containsIgnoreCase ("wheel") && notes.containsIgnoreCase ("vibrato"); }
    bool mayRingLong() const { return category == "Effects" && types.contains ("Long Tail"); }
};

PatchInfo readInfo (const juce::File& file)
{
    auto error = juce::Result::ok();
    const auto patch = VKJuce_PatchFileIO::readPatchFile (file, error);
    const auto metadata = patch.getChildWithName ("metadata");
    PatchInfo info { file, metadata["name"].toString(), metadata["category"].toString(), metadata["notes"].toString(), {} };
    info.types.addTokens (metadata["types"].toString(), ",", "");
    info.types.removeEmptyStrings();
    return info;
}

std::vector<juce::File> factoryPatchFiles()
{
    auto files = patchFolder.findChildFiles (juce::File::findFiles, true, "*.xml");
    files.sort();
    return { files.begin(), files.end() };
}

std::vector<PatchInfo> factoryPatches()
{
    std::vector<PatchInfo> patches;
    for (const auto& f : factoryPatchFiles())
        patches.push_back (readInfo (f));
    return patches;
}

/** A processor playing one factory patch, loaded through the instrument's own loader, with a few
    parameters set afterwards (in their own units). */
std::unique_ptr<KRVAudioProcessor> makePlayer (const PatchInfo& patch, std::initializer_list<std::pair<juce::String, float>> changes = {})
{
    auto processor = std::make_unique<KRVAudioProcessor>();
    processor->setPlayConfigDetails (0, 2, rate, blockSize);
    processor->prepareToPlay (rate, blockSize);

    const auto loaded = static_cast<KRV_PatchManager*> (processor->getPatchManager())->loadPatch (patch.file.getFullPathName());
    EXPECT_TRUE (loaded.wasOk()) << patch.name << ": " << loaded.getErrorMessage();

    for (const auto& [id, value] : changes)
    {
        auto* parameter = processor->getValueTreeState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    krvtest::pump (20);
    return processor;
}

float valueOf (KRVAudioProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.getValueTreeState().getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

struct Note
{
    int key;
    double on, off;
};

/** Renders the notes (velocity 100) for `seconds`, stereo. Runs on any thread. A quarter second
    of silence goes first and is not kept: the patch's settings have settled (output gain ramps
    from its value before the load), as they have when a musician plays after choosing a patch. */
Audio render (KRVAudioProcessor& processor, const std::vector<Note>& notes, double seconds)
{
    const auto total = (int) std::ceil (seconds * rate / blockSize) * blockSize;
    Audio out (2, Channel ((size_t) total));
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int pos = 0; pos < (int) (0.25 * rate); pos += blockSize)
    {
        juce::MidiBuffer none;
        buffer.clear();
        processor.processBlock (buffer, none);
    }

    for (int pos = 0; pos < total; pos += blockSize)
    {
        juce::MidiBuffer midi;
        for (const auto& n : notes)
        {
            const auto on = (int) std::lround (n.on * rate), off = (int) std::lround (n.off * rate);
            if (on >= pos && on < pos + blockSize)
                midi.addEvent (juce::MidiMessage::noteOn (1, n.key, (juce::uint8) 100), on - pos);
            if (off >= pos && off < pos + blockSize)
                midi.addEvent (juce::MidiMessage::noteOff (1, n.key), off - pos);
        }

        buffer.clear();
        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            std::copy (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize, out[(size_t) ch].begin() + pos);
    }
    return out;
}

/** With KRV_FACTORY_DUMP naming a folder, writes the audio there as a WAV file for listening. */
void dump (const Audio& audio, const juce::String& name)
{
    const auto* folder = std::getenv ("KRV_FACTORY_DUMP");
    if (folder == nullptr)
        return;

    const auto file = juce::File (folder).getChildFile (name + ".wav");
    file.deleteFile();
    juce::AudioBuffer<float> buffer (2, (int) audio[0].size());
    for (int ch = 0; ch < 2; ++ch)
        std::copy (audio[(size_t) ch].begin(), audio[(size_t) ch].end(), buffer.getWritePointer (ch));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 24, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

/** Runs the jobs on their own threads and waits for all of them. */
void inParallel (std::vector<std::function<void()>>& jobs)
{
    std::vector<std::thread> threads;
    for (auto& job : jobs)
        threads.emplace_back (job);
    for (auto& t : threads)
        t.join();
}

//==============================================================================
struct ChordResult
{
    bool finite = false;
    float peakDb = -300.0f;
    double loudness = -300.0;
};

ChordResult measureChord (const Audio& audio)
{
    return { krvtest::sound::allFinite (audio), (float) krvtest::sound::toDecibels (krvtest::sound::peak (audio)),
             krvtest::sound::integratedLoudness (audio) };
}

/** The two chords, in two registers; the lowest note comes last, so a mono patch plays it. */
const std::vector<Note> chords[] { { { 59, 0.0, 2.0 }, { 52, 0.0, 2.0 }, { 43, 0.0, 2.0 }, { 36, 0.0, 2.0 } },
                                   { { 71, 0.0, 2.0 }, { 67, 0.0, 2.0 }, { 64, 0.0, 2.0 }, { 60, 0.0, 2.0 } } };

/** The chords through every patch, a few patches at a time. */
std::vector<ChordResult> measureChords (const std::vector<PatchInfo>& patches)
{
    std::vector<ChordResult> results (patches.size());
    constexpr size_t atOnce = 2;

    for (size_t first = 0; first < patches.size(); first += atOnce)
    {
        std::vector<std::unique_ptr<KRVAudioProcessor>> players;
        std::vector<std::function<void()>> jobs;
        std::vector<Audio> audio (2 * atOnce);

        for (size_t i = first; i < std::min (patches.size(), first + atOnce); ++i)
            for (size_t c = 0; c < 2; ++c)
            {
                players.push_back (makePlayer (patches[i]));
                jobs.push_back ([&audio, &chord = chords[c], slot = 2 * (i - first) + c, p = players.back().get()]
                                { audio[slot] = render (*p, chord, 3.0); });
            }
        inParallel (jobs);

        for (size_t i = first; i < std::min (patches.size(), first + atOnce); ++i)
        {
            auto both = audio[2 * (i - first)];
            const auto& upper = audio[2 * (i - first) + 1];
            for (size_t ch = 0; ch < 2; ++ch)
                both[ch].insert (both[ch].end(), upper[ch].begin(), upper[ch].end());
            results[i] = measureChord (both);
            dump (both, patches[i].name + " chords");
        }
    }
    return results;
}

/** The widest pitch wobble of the patch's sounding oscillators, each played on its own (the others,
    noise and the feedback path off), dry, through the open filter without its modulation with the amplifier held open, over 0.3 s to 1.5 s of a
    held C4, on one voice (a unison stack's spread is a chorus, not a wobble). */
double measureWobble (const PatchInfo& patch, float wheel)
{
    using namespace ParameterIDs;
    namespace XMod = vantik::XModParameterIDs;
    const juce::String states[] { Osc1State, Osc2State, Osc3State };
    const juce::String levels[] { Osc1Amp, Osc2Amp, Osc3Amp };
    std::vector<std::unique_ptr<KRVAudioProcessor>> players;

    {
        auto probe = makePlayer (patch);
        for (int k = 0; k < 3; ++k)
        {
            if (valueOf (*probe, states[k]) < 0.5f || valueOf (*probe, levels[k]) < 0.01f)
                continue;

            players.push_back (makePlayer (patch, { { states[0], k == 0 ? 1.0f : 0.0f }, { states[1], k == 1 ? 1.0f : 0.0f },
                                                    { states[2], k == 2 ? 1.0f : 0.0f }, { NoiseState, 0.0f },
                                                    { ExternalInputState, 0.0f }, { FilterFrequency, 28672.0f },
                                                    { FilterEmphasis, 0.0f }, { FilterContour, 0.0f },
                                                    { FilterFrequency + XMod::LfoDepth, 0.0f }, { FilterFrequency + XMod::EnvAmp, 0.0f }, { ReverbState, 0.0f }, { DelayState, 0.0f },
                                                    { VcaAttack, 0.001f }, { VcaSustain, 1.0f }, { Polyphony, 1.0f },
                                                    { ModWheel, wheel } }));
        }
    }

    std::vector<double> wobble (players.size(), 0.0);
    std::vector<std::function<void()>> jobs;
    for (size_t i = 0; i < players.size(); ++i)
        jobs.push_back ([&wobble, &patch, i, wheel, p = players[i].get()]
        {
            const auto audio = render (*p, { { 60, 0.0, 2.0 } }, 1.5);
            dump (audio, patch.name + " pitch " + juce::String (i + 1) + (wheel > 0.0f ? " wheel" : ""));
            const Channel held (audio[0].begin() + (long) (0.3 * rate), audio[0].end());
            wobble[i] = krvtest::sound::pitchWobbleCents (held, rate);
        });
    inParallel (jobs);

    return wobble.empty() ? 0.0 : *std::max_element (wobble.begin(), wobble.end());
}

/** The reverb's decay time: a short C4 with the amplifier cut at once on release and the delay
    off, then the tail from 50 ms after the release. 0 without the reverb. */
double measureReverbDecay (const PatchInfo& patch)
{
    using namespace ParameterIDs;
    auto player = makePlayer (patch, { { DelayState, 0.0f }, { VcaAttack, 0.001f }, { VcaSustain, 1.0f }, { VcaRelease, 0.008f } });

    if (valueOf (*player, ReverbState) < 0.5f)
        return 0.0;

    auto audio = render (*player, { { 60, 0.0, 0.3 } }, 2.6);
    dump (audio, patch.name + " tail");
    for (auto& c : audio)
        c.erase (c.begin(), c.begin() + (long) (0.35 * rate));
    return krvtest::sound::decayTime (audio, rate);
}

bool printTable() { return std::getenv ("KRV_FACTORY_TABLE") != nullptr; }

/** The test's name: the patch's category and name, as the library files them (folder and file name).
    Taken from the path, so that listing the tests, which every test program of the suite does when it
    starts, reads no patch. */
std::string testName (const ::testing::TestParamInfo<juce::File>& info)
{
    const auto& file = info.param;
    auto s = (file.getParentDirectory().getFileName() + file.getFileNameWithoutExtension()).retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    return s.isEmpty() ? "Patch" + std::to_string (info.index) : s.toStdString();
}
} // namespace

//==============================================================================
class FactorySound : public ::testing::TestWithParam<juce::File>
{
};

TEST_P (FactorySound, ChordHasHeadroomWobbleStaysUnderTheLimitAndTheReverbDies)
{
    const auto patch = readInfo (GetParam());
    SCOPED_TRACE (patch.name);

    const auto chordResult = measureChords ({ patch }).front();
    EXPECT_TRUE (chordResult.finite) << "NaN or Inf";
    EXPECT_LE (chordResult.peakDb, peakLimitDb) << "a chord clips";
    EXPECT_GT (chordResult.loudness, -50.0) << "silent";

    const auto wobble = measureWobble (patch, 0.0f);
    if (! patch.isVibratoSound())
    {
        EXPECT_LE (wobble, wobbleLimitCents) << "the pitch wobbles with the wheel at 0";
    }

    if (patch.promisesWheelVibrato())
    {
        EXPECT_GT (measureWobble (patch, 1.0f), 3.0 * wobbleLimitCents) << "the notes promise vibrato from the wheel";
    }

    const auto decay = measureReverbDecay (patch);
    if (! patch.mayRingLong())
    {
        EXPECT_LE (decay, longestDecaySeconds) << "the reverb rings too long";
    }

    if (printTable())
        std::cout << "| " << patch.category << " | " << patch.name << " | " << juce::String (chordResult.peakDb, 1) << " dBFS | "
                  << juce::String (chordResult.loudness, 1) << " LUFS | " << juce::String (wobble, 1) << " ct | "
                  << (decay > 0.0 ? juce::String (decay, 1) + " s" : juce::String ("-")) << " |\n";
}

INSTANTIATE_TEST_SUITE_P (Factory, FactorySound, ::testing::ValuesIn (factoryPatchFiles()), testName);

TEST (FactorySoundLibrary, EveryPatchIsWithinSixLoudnessUnitsOfTheMedian)
{
    // Init is the blank starting point with every control at its default (one sawtooth through
    // the open filter at the default output gain), not a sound of the library: it is left out.
    auto patches = factoryPatches();
    patches.erase (std::remove_if (patches.begin(), patches.end(), [] (const PatchInfo& p) { return p.category == "Init"; }), patches.end());
    ASSERT_FALSE (patches.empty());
    const auto results = measureChords (patches);

    std::vector<double> loudness;
    for (const auto& r : results)
        loudness.push_back (r.loudness);
    auto sorted = loudness;
    std::sort (sorted.begin(), sorted.end());
    const auto median = sorted.size() % 2 == 1 ? sorted[sorted.size() / 2]
                                               : 0.5 * (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]);

    for (size_t i = 0; i < patches.size(); ++i)
    {
        EXPECT_NEAR (loudness[i], median, loudnessSpreadLu) << patches[i].name << " against the median of " << median << " LUFS";
        if (printTable())
            std::cout << patches[i].name << ": " << juce::String (loudness[i], 1) << " LUFS (median " << juce::String (median, 1) << ")\n";
    }
}

//==============================================================================
// The measures themselves, on signals whose answer is known.

namespace
{
Channel tone (double hz, double seconds, double vibratoCents = 0.0, double vibratoHz = 5.0, double level = 0.5)
{
    Channel x ((size_t) (seconds * rate));
    double phase = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double f = hz * std::pow (2.0, vibratoCents / 1200.0 * std::sin (2.0 * M_PI * vibratoHz * (double) i / rate));
        phase += f / rate;
        // A sawtooth-like sum of five harmonics: the wobble measure must ignore them.
        double s = 0.0;
        for (int h = 1; h <= 5; ++h)
            s += std::sin (2.0 * M_PI * h * phase) / h;
        x[i] = (float) (level * s / 2.3);
    }
    return x;
}
} // namespace

TEST (SoundMeasures, PitchWobbleReadsVibratoDepthAndIgnoresHarmonics)
{
    const struct
    {
        double hz, cents, vibratoHz;
    } cases[] { { 261.63, 0.0, 5.0 }, { 130.81, 0.0, 5.0 }, { 261.63, 65.0, 5.5 }, { 130.81, 20.0, 6.0 }, { 523.25, 8.0, 4.0 },
                { 65.41, 30.0, 5.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.hz) + " Hz, " + juce::String (c.cents) + " cents");
        const auto measured = krvtest::sound::pitchWobbleCents (tone (c.hz, 1.2, c.cents, c.vibratoHz), rate);
        EXPECT_NEAR (measured, c.cents, std::max (1.0, 0.15 * c.cents));
    }
}

TEST (SoundMeasures, LoudnessFollowsLevelAndDecayTimeFollowsTheSlope)
{
    // A 1 kHz sine at L dBFS in both channels reads L LUFS (the meters' calibration point).
    for (double levelDb : { -10.0, -20.0, -30.0 })
    {
        Channel s ((size_t) (2 * rate));
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = (float) (std::pow (10.0, levelDb / 20.0) * std::sin (2.0 * M_PI * 1000.0 * (double) i / rate));
        EXPECT_NEAR (krvtest::sound::integratedLoudness ({ s, s }), levelDb, 0.3) << levelDb;
    }

    // Noise decaying exponentially at a known rate.
    for (double rt60 : { 0.5, 2.0, 6.0, 20.0 })
    {
        juce::Random random (7);
        Channel s ((size_t) (2.2 * rate));
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = (random.nextFloat() * 2.0f - 1.0f) * (float) std::pow (10.0, -3.0 * (double) i / rate / rt60);
        EXPECT_NEAR (krvtest::sound::decayTime ({ s, s }, rate), rt60, 0.1 * rt60) << rt60;
    }

    EXPECT_EQ (krvtest::sound::decayTime ({ Channel (48000, 0.0f), Channel (48000, 0.0f) }, rate), 0.0);
}
