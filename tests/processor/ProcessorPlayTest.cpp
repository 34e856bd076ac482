// The whole instrument through its processor: notes in, audio out.

#include "Paths.h"
#include "PluginProcessor.h"
#include "VK_Shared_Lib/dsp/InstanceSeed.h"
#include "VK_Shared_Lib/parameters/VK_AudioThread.h"
#include "support/AllocationProbe.h"
#include "support/TestSupport.h"
#include "synth/ParameterIDs.h"

#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <cstring>
#include <thread>

namespace SN = Constants::StateNodes;

namespace
{
struct PlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setIsPlaying (playing);
        return info;
    }
    bool playing = true;
};

/** Renders blocks on a thread of its own, as a host's audio thread would. */
struct Player
{
    explicit Player (KRVAudioProcessor& p, int channels = 2, double rate = 48000.0, int block = 256)
        : processor (p), numChannels (channels), sampleRate (rate), blockSize (block)
    {
        processor.setPlayConfigDetails (0, channels, rate, block);
        processor.prepareToPlay (rate, block);
    }

    /** Renders the seconds given, with the events at their sample offsets from now; returns channel 0. */
    std::vector<float> render (double seconds, std::vector<std::pair<int, juce::MidiMessage>> events = {})
    {
        const int total = (int) (seconds * sampleRate);
        std::vector<float> out;
        std::thread audio ([&] {
            juce::AudioBuffer<float> buffer (numChannels, blockSize);
            for (int pos = 0; pos < total; pos += blockSize)
            {
                const int n = std::min (blockSize, total - pos);
                buffer.setSize (numChannels, n, false, false, true);
                juce::MidiBuffer midi;
                for (auto& [at, m] : events)
                    if (at >= pos && at < pos + n)
                        midi.addEvent (m, at - pos);
                processor.processBlock (buffer, midi);
                for (int i = 0; i < n; ++i)
                    out.push_back (buffer.getSample (0, i));
            }
        });
        audio.join();
        return out;
    }

    KRVAudioProcessor& processor;
    int numChannels;
    double sampleRate;
    int blockSize;
};

float rms (const std::vector<float>& v, size_t from, size_t to)
{
    double s = 0.0;
    for (size_t i = from; i < to; ++i)
        s += (double) v[i] * v[i];
    return (float) std::sqrt (s / (double) std::max<size_t> (1, to - from));
}

/** The fundamental by autocorrelation over a window, searched between the two frequencies. */
double fundamental (const std::vector<float>& v, size_t from, size_t length, double rate, double lo, double hi)
{
    const int minLag = (int) (rate / hi), maxLag = (int) (rate / lo);
    double best = -1.0;
    int bestLag = minLag;
    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        double c = 0.0;
        for (size_t i = from; i < from + length; ++i)
            c += (double) v[i] * v[i + (size_t) lag];
        if (c > best)
        {
            best = c;
            bestLag = lag;
        }
    }
    return rate / bestLag;
}

void expectClean (const std::vector<float>& v)
{
    for (float x : v)
    {
        ASSERT_TRUE (std::isfinite (x));
        ASSERT_FALSE (x != 0.0f && std::abs (x) < std::numeric_limits<float>::min());
    }
}

struct ProcessorPlay : ::testing::Test
{
    void TearDown() override { Paths::getPluginPropertiesFile().deleteFile(); }
};
} // namespace

TEST_F (ProcessorPlay, AHeldNoteSoundsAtItsPitchAndDiesAwayAfterRelease)
{
    KRVAudioProcessor p;
    Player player (p);

    const auto held = player.render (1.0, { { 0, juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100) } });
    expectClean (held);
    EXPECT_GT (rms (held, 24000, 48000), 0.01f);
    EXPECT_NEAR (fundamental (held, 24000, 4096, 48000.0, 150.0, 400.0), 220.0, 220.0 * 0.01);

    const auto released = player.render (4.0, { { 0, juce::MidiMessage::noteOff (1, 57) } });
    expectClean (released);
    EXPECT_LT (rms (released, released.size() - 4800, released.size()), 1.0e-5f);
}

TEST_F (ProcessorPlay, VoicesThatHaveDiedAwayAddNothingAtAllUntilTheNextNote)
{
    // Idle voices are not rendered: the output of an idle instrument with its effects off is exact
    // silence, whatever the voices held before, and the next note sounds as the first one did.
    KRVAudioProcessor p;
    for (const auto* id : { "DelayState", "ReverbState" })
        p.getValueTreeState().getParameter (id)->setValueNotifyingHost (0.0f);
    Player player (p);

    const auto first = player.render (1.0, { { 0, juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100) },
                                             { 24000, juce::MidiMessage::noteOff (1, 57) } });
    player.render (4.0);
    const auto idle = player.render (1.0);
    for (size_t i = 0; i < idle.size(); ++i)
        ASSERT_EQ (idle[i], 0.0f) << "sample " << i;

    const auto again = player.render (0.25, { { 0, juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100) } });
    expectClean (again);
    EXPECT_NEAR (rms (again, 0, again.size()), rms (first, 0, again.size()), 0.05f * rms (first, 0, again.size()));
}

TEST_F (ProcessorPlay, SilenceThatIsKnownWithoutReadingItGivesTheOutputThatReadingItGives)
{
    // One processor passes blocks it knows to be silent on without reading them (the effects take
    // them as quiet, or pass over the whole block at once when neither would touch it, the output
    // stage does not scale them, nothing checks them); its twin reads every block, chunk by chunk.
    // Both play a chord, let it and the effects' tails run out until the effects rest, see a
    // change of the output gain in the silence (and, in some cases, the delay's level go to 0 and
    // come back, the reverb's rate change), and play again: the outputs agree bit for bit on
    // every channel.
    struct Case
    {
        const char* name;
        bool delayOn, reverbOn;
        int channels, block;
        float gain; // "OutputGain", normalised
        float delayAmount = 0.4f;
        int chunkChoice = 2; // "subBlockProcessingSize": 8, 16, 32 or 64 samples
        bool changesInTheSilence = false;
    };
    const Case cases[] {
        { "both effects", true, true, 2, 256, 0.5f },
        { "delay alone, mono, blocks of 100", true, false, 1, 100, 0.3f },
        { "reverb alone, full gain", false, true, 2, 64, 1.0f },
        { "no effects", false, false, 2, 256, 0.7f },
        { "both, chunks of 8, blocks of 100, changes in the silence", true, true, 2, 100, 0.5f, 0.4f, 0, true },
        { "both, the delay's level at 0, chunks of 64, blocks of 1000", true, true, 2, 1000, 0.5f, 0.0f, 3 },
        { "both, chunks of 16, blocks of 37, changes in the silence", true, true, 2, 37, 0.8f, 0.4f, 1, true },
    };

    constexpr double rate = 48000.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<std::unique_ptr<KRVAudioProcessor>> twins;
        for (int i = 0; i < 2; ++i)
        {
            vantik::ryn::dsp::InstanceSeed::restart(); // the same random generators in both
            auto p = std::make_unique<KRVAudioProcessor>();
            auto& tree = p->getValueTreeState();
            tree.getParameter ("DelayState")->setValueNotifyingHost (c.delayOn ? 1.0f : 0.0f);
            tree.getParameter ("ReverbState")->setValueNotifyingHost (c.reverbOn ? 1.0f : 0.0f);
            for (auto [id, value] : { std::pair { "DelayAmount", c.delayAmount }, { "DelayFeedback", 0.1f }, { "ReverbMix", 0.4f }, { "ReverbDecay", 0.2f } })
                tree.getParameter (id)->setValueNotifyingHost (tree.getParameter (id)->convertTo0to1 (value));
            tree.getParameter ("OutputGain")->setValueNotifyingHost (c.gain);
            p->getSettingsTree().setProperty (SN::SubBlockProcessingSize, c.chunkChoice, nullptr);
            p->setPlayConfigDetails (0, c.channels, rate, c.block);
            p->prepareToPlay (rate, c.block);
            twins.push_back (std::move (p));
        }
        twins[1]->skipsKnownSilence = false;

        const int gainChange = (int) (14.0 * rate), secondChord = (int) (15.0 * rate), total = (int) (16.0 * rate);
        const auto chordAt = [] (int at, int offAt) {
            std::vector<std::pair<int, juce::MidiMessage>> e;
            for (int note : { 48, 55, 64 })
            {
                e.push_back ({ at, juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) });
                e.push_back ({ offAt, juce::MidiMessage::noteOff (1, note) });
            }
            return e;
        };
        auto events = chordAt (0, (int) (0.5 * rate));
        for (auto& e : chordAt (secondChord, secondChord + (int) (0.3 * rate)))
            events.push_back (e);

        std::array<juce::AudioBuffer<float>, 2> buffers { juce::AudioBuffer<float> (c.channels, c.block),
                                                          juce::AudioBuffer<float> (c.channels, c.block) };
        bool rested = false;
        float loudest = 0.0f;
        for (int pos = 0; pos < total; pos += c.block)
        {
            const auto setAt = [&] (double seconds, const char* id, float value)
            {
                const auto at = (int) (seconds * rate);
                if (pos <= at && at < pos + c.block)
                    for (auto& p : twins)
                    {
                        auto* parameter = p->getValueTreeState().getParameter (id);
                        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
                    }
            };
            if (pos <= gainChange && gainChange < pos + c.block)
                for (auto& p : twins)
                    p->getValueTreeState().getParameter ("OutputGain")->setValueNotifyingHost (0.6f * c.gain);
            if (c.changesInTheSilence)
            {
                setAt (6.0, "DelayAmount", 0.0f);   // the delay stands still once it has been silent for 1.5 s ...
                setAt (10.0, "ReverbModFreq", 2.5f);
                setAt (13.0, "DelayAmount", c.delayAmount); // ... and is cleared as it comes back
            }

            for (size_t i = 0; i < 2; ++i)
            {
                juce::MidiBuffer midi;
                for (auto& [at, m] : events)
                    if (at >= pos && at < pos + c.block)
                        midi.addEvent (m, at - pos);
                buffers[i].clear();
                twins[i]->processBlock (buffers[i], midi);
            }

            for (int ch = 0; ch < c.channels; ++ch)
            {
                ASSERT_EQ (std::memcmp (buffers[0].getReadPointer (ch), buffers[1].getReadPointer (ch), sizeof (float) * (size_t) c.block), 0)
                    << "channel " << ch << ", block at " << pos / rate << " s";
                loudest = std::max (loudest, buffers[0].getMagnitude (ch, 0, c.block));
            }

            auto& p = *twins[0];
            if (pos > (int) (1.0 * rate) && pos < gainChange)
                rested = rested || ((! c.delayOn || p.getDelay().isResting() || p.getDelay().isSkipping())
                                    && (! c.reverbOn || p.getReverb().isResting()));
        }

        EXPECT_GT (loudest, 0.01f);
        EXPECT_TRUE (rested) << "the effects came to rest in the silence";
    }
}

TEST_F (ProcessorPlay, AFirstNoteReachesFullLevelAsSoonInLargeBlocksAsInSmallOnes)
{
    // The output fades in from silence at the start; a note played at once must reach its level in
    // about the same time whether the host runs 64, 512 or 8192-sample blocks (an offline render in
    // large blocks sounds like playback).
    std::vector<double> riseMs;

    for (const int block : { 64, 512, 8192 })
    {
        KRVAudioProcessor p;
        Player player (p, 2, 48000.0, block);
        const auto out = player.render (0.5, { { 0, juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100) } });
        expectClean (out);

        const float steady = rms (out, 14400, 21600);
        ASSERT_GT (steady, 0.01f) << block;

        // When the level over a 4 ms window first reaches 90 % of the steady level.
        constexpr size_t window = 192;
        size_t at = 0;
        while (at + window < out.size() && rms (out, at, at + window) < 0.9f * steady)
            at += window / 4;

        riseMs.push_back (1000.0 * (double) (at + window) / 48000.0);
        EXPECT_LT (riseMs.back(), 20.0) << block << "-sample blocks";
    }

    EXPECT_LT (std::abs (riseMs[2] - riseMs[1]), 5.0); // 8192 as 512: the ramp ends at the same point
}

TEST_F (ProcessorPlay, TransportStopWithoutTailOffSilencesEveryVoiceWithoutAClick)
{
    KRVAudioProcessor p;
    PlayHead head;
    p.setPlayHead (&head);
    p.getSettingsTree().setProperty (SN::TailOffOnTransportStop, false, nullptr);
    Player player (p);

    const auto chord = player.render (0.5, { { 0, juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100) },
                                             { 0, juce::MidiMessage::noteOn (1, 55, (juce::uint8) 100) },
                                             { 0, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100) } });
    ASSERT_GT (rms (chord, 12000, 24000), 0.01f);

    float largestStep = 0.0f;
    for (size_t i = 12001; i < chord.size(); ++i)
        largestStep = std::max (largestStep, std::abs (chord[i] - chord[i - 1]));

    head.playing = false;
    const auto after = player.render (0.5);
    expectClean (after);

    // Silent within 10 ms (the delay and reverb were emptied too), and no jump larger than the music's own.
    EXPECT_LT (rms (after, 480, after.size()), 1.0e-5f);
    for (size_t i = 1; i < 480; ++i)
        ASSERT_LE (std::abs (after[i] - after[i - 1]), largestStep * 1.5f + 1e-4f) << i;

    // No note is left behind: every voice is free, and a new note plays.
    for (int i = 0; i < p.getSynthesiser().getNumVoices(); ++i)
        EXPECT_FALSE (p.getSynthesiser().getVoice (i)->isVoiceActive()) << i;

    const auto again = player.render (0.5, { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) } });
    EXPECT_GT (rms (again, 12000, 24000), 0.01f);
    p.setPlayHead (nullptr);
}

TEST_F (ProcessorPlay, TransportStopWithTailOffLetsTheNotesRing)
{
    KRVAudioProcessor p;
    PlayHead head;
    p.setPlayHead (&head);
    Player player (p);

    player.render (0.3, { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) } });
    head.playing = false;
    const auto after = player.render (0.3);
    EXPECT_GT (rms (after, 4800, after.size()), 0.01f);
    p.setPlayHead (nullptr);
}

TEST_F (ProcessorPlay, MonoOutputAndEmptyBlocks)
{
    KRVAudioProcessor p;
    Player player (p, 1);
    const auto mono = player.render (0.5, { { 0, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90) } });
    expectClean (mono);
    EXPECT_GT (rms (mono, 12000, 24000), 0.01f);

    // A block of 0 samples still takes its MIDI.
    std::thread audio ([&] {
        juce::AudioBuffer<float> empty (1, 0);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOff (1, 64), 0);
        p.processBlock (empty, midi);
    });
    audio.join();
    const auto released = player.render (4.0);
    EXPECT_LT (rms (released, released.size() - 4800, released.size()), 1.0e-5f);
}

TEST_F (ProcessorPlay, PreparingTwiceRegistersEverythingOnce)
{
    KRVAudioProcessor p;
    p.prepareToPlay (44100.0, 128);
    p.prepareToPlay (48000.0, 512);
    Player player (p);
    const auto out = player.render (0.3, { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) } });
    expectClean (out);
    EXPECT_GT (rms (out, 7200, out.size()), 0.01f);
    EXPECT_TRUE (p.getPatchManager()->isListening (&p));
}

TEST_F (ProcessorPlay, TheBlockAllocatesNothingOnceRunning)
{
    if (! krvtest::AllocationProbe::isActive())
        GTEST_SKIP() << "allocations are not counted in this build";

    KRVAudioProcessor p;
    p.getValueTreeState().getParameter ("DelayState")->setValueNotifyingHost (1.0f);
    p.getValueTreeState().getParameter ("ReverbState")->setValueNotifyingHost (1.0f);
    PlayHead head;
    p.setPlayHead (&head);
    Player player (p);
    player.render (0.2); // let everything settle and every buffer reach its size

    // Controller learn on: its capture of the controllers runs on the audio thread too.
    p.getMidiCCManager().setFocussedParam ("FilterFrequency");
    p.getMidiCCManager().getControllerTree().setProperty ("learn", true, nullptr);
    ASSERT_TRUE (p.getMidiCCManager().learnActive.load());

    long allocations = -1, releases = -1;
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        krvtest::AllocationProbe probe;
        for (int b = 0; b < 200; ++b)
        {
            midi.clear();
            if (b % 20 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + b / 20, (juce::uint8) 100), 3);
            if (b % 20 == 10)
                midi.addEvent (juce::MidiMessage::noteOff (1, 48 + b / 20), 7);
            if (b % 7 == 0)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, b % 128), 11);
            if (b % 3 == 0)
                for (int cc = 20; cc < 30; ++cc)
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, b % 128), 12);
            if (b % 9 == 0)
                midi.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + 40 * b), 13);
            if (b % 11 == 5)
                midi.addEvent (juce::MidiMessage::programChange (1 + b % 16, b % 128), 17); // handed over, never posted
            p.processBlock (buffer, midi);
        }
        allocations = probe.count();
        releases = probe.releases();
    });
    audio.join();

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (releases, 0);
    EXPECT_EQ (p.getMidiCCManager().pendingControllerCount.load(), 67 * 10 + 29); // the mod wheel is a controller too
    // What was captured still reaches the message thread: the last controller moved is learnt.
    EXPECT_TRUE (krvtest::pumpUntil ([&] { return p.getMidiCCManager().getCCNumberForParam ("FilterFrequency") == 29; }));
    p.getMidiCCManager().getControllerTree().setProperty ("learn", false, nullptr);
    p.setPlayHead (nullptr);
}

TEST_F (ProcessorPlay, AStateWithAHostileTempoStillPlaysFiniteNotes)
{
    // Every tempo clock synced, the effects on and a tempo-synced modulator running: a tempo no
    // clock can run at must neither reach them nor stop the instrument from sounding.
    juce::MemoryBlock saved;
    {
        KRVAudioProcessor source;
        for (auto* id : { "XModSync", "DelaySync", "GlobalLfoSync", "DelayState", "ReverbState" })
            source.getValueTreeState().getParameter (id)->setValueNotifyingHost (1.0f);
        source.getValueTreeState().getParameter ("FilterFrequencyLfoDepth")->setValueNotifyingHost (1.0f);
        source.getStateInformation (saved);
    }

    for (auto* tempo : { "1e30", "3e38", "1e400", "inf", "-inf", "nan", "-120" })
    {
        SCOPED_TRACE (tempo);
        auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr);
        xml->getChildByName ("processor_data")->setAttribute ("GlobalTempo", tempo);
        juce::MemoryBlock hostile;
        juce::AudioProcessor::copyXmlToBinary (*xml, hostile);

        KRVAudioProcessor p; // no play head: nothing replaces the stored tempo
        p.setStateInformation (hostile.getData(), (int) hostile.getSize());
        EXPECT_TRUE (std::isfinite (p.getStoredTempo()));
        Player player (p);
        const auto out = player.render (1.0, { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) },
                                               { 12000, juce::MidiMessage::noteOn (1, 67, (juce::uint8) 90) } });
        expectClean (out);
        EXPECT_GT (rms (out, 24000, 48000), 0.01f);
    }
}

TEST_F (ProcessorPlay, NonFiniteStateInAModuleIsClearedAndTheInstrumentPlaysOn)
{
    // Each case poisons one module's state, as a fault would, while a note sounds through the delay
    // and the reverb. The module must reset itself (and count it), nothing non-finite may reach the
    // output, and a new note must sound afterwards.
    using Resets = KRVAudioProcessor::NonFiniteResets;
    struct Case
    {
        const char* module;
        std::function<void (KRVAudioProcessor&)> poison;
        std::function<int (const Resets&)> count;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases {
        { "voice", [nan] (KRVAudioProcessor& p) { for (int i = 0; i < 16; ++i) p.getVoiceEngine (i).outputPanRamp.current.store (nan); },
          [] (const Resets& r) { return r.voices; } },
        { "delay", [nan] (KRVAudioProcessor& p) {
              auto& store = p.getDelay().leftLine.store;
              for (std::int64_t i = 0; i < store.len; ++i)
                  store.data[i] = nan;
              store.buffer.markWritten(); // as the line does when it writes
          },
          [] (const Resets& r) { return r.delay; } },
        { "reverb", [nan] (KRVAudioProcessor& p) { p.getReverb().matrixReverb.left.lowPassState = nan; },
          [] (const Resets& r) { return r.reverb; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.module);
        KRVAudioProcessor p;
        for (auto* id : { "DelayState", "ReverbState" })
            p.getValueTreeState().getParameter (id)->setValueNotifyingHost (1.0f);
        p.getValueTreeState().getParameter ("DelayFeedback")->setValueNotifyingHost (0.7f);
        p.getValueTreeState().getParameter ("DelayAmount")->setValueNotifyingHost (0.6f);
        Player player (p);

        const auto before = player.render (0.5, { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) } });
        expectClean (before);
        ASSERT_GT (rms (before, 12000, 24000), 0.01f);
        ASSERT_EQ (c.count (p.getNonFiniteResets()), 0);

        c.poison (p); // between blocks, as the audio thread is joined
        const auto after = player.render (1.0, { { 0, juce::MidiMessage::noteOff (1, 60) },
                                                 { 9600, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100) } });
        expectClean (after);
        EXPECT_GE (c.count (p.getNonFiniteResets()), 1);
        EXPECT_EQ (p.getNonFiniteResets().output, 0); // caught by the module itself, not at the very end
        EXPECT_GT (rms (after, 36000, 48000), 0.01f);
    }
}

//==============================================================================
// Channel mode messages, aftertouch after the last key, and the first block after a patch change.

namespace
{
void setReal (KRVAudioProcessor& p, const juce::String& id, float real)
{
    auto* parameter = p.getValueTreeState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (real));
}

juce::MidiMessage cc (int controller, int value) { return juce::MidiMessage::controllerEvent (1, controller, value); }
juce::MidiMessage on (int note, int velocity = 100) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }
} // namespace

TEST_F (ProcessorPlay, AllNotesOffReleasesEveryHeldKeyUnlessTheHoldPedalKeepsIt)
{
    struct Case
    {
        KeyboardMode mode;
        bool pedalDown;
    };

    for (const auto c : { Case { KeyboardMode::poly, false }, Case { KeyboardMode::legato, false }, Case { KeyboardMode::mono, false },
                          Case { KeyboardMode::poly, true }, Case { KeyboardMode::mono, true } })
    {
        SCOPED_TRACE ("mode " + std::to_string ((int) c.mode) + (c.pedalDown ? ", pedal down" : ""));
        KRVAudioProcessor p;
        setReal (p, ParameterIDs::PolyState, (float) (int) c.mode);
        setReal (p, ParameterIDs::VcaRelease, 0.3f);
        Player player (p);

        std::vector<std::pair<int, juce::MidiMessage>> keys { { 0, on (48) }, { 0, on (55) }, { 0, on (64) } };
        if (c.pedalDown)
            keys.insert (keys.begin(), { 0, cc (64, 127) });

        const auto held = player.render (0.5, keys);
        const auto before = rms (held, 19200, 24000);
        ASSERT_GT (before, 0.01f);

        const auto after = player.render (2.0, { { 0, cc (123, 0) } });
        expectClean (after);

        // A release, not a cut: the first 10 ms still sound.
        EXPECT_GT (rms (after, 0, 480), 0.3f * before);

        if (c.pedalDown)
        {
            // The pedal keeps the voices sounding until it goes up.
            EXPECT_GT (rms (after, 86400, 96000), 0.3f * before);
            const auto up = player.render (2.0, { { 0, cc (64, 0) } });
            EXPECT_LT (rms (up, 86400, 96000), 1.0e-5f);
        }
        else
        {
            EXPECT_LT (rms (after, 86400, 96000), 1.0e-5f);
        }

        EXPECT_TRUE (p.getSynthesiser().getHeldNotes().isEmpty());

        // The instrument plays on afterwards.
        const auto again = player.render (0.5, { { 0, on (60) } });
        EXPECT_GT (rms (again, 12000, 24000), 0.01f);
    }
}

TEST_F (ProcessorPlay, AllSoundOffSilencesTheVoicesAndTheEffectTailsAtOnce)
{
    KRVAudioProcessor p;
    setReal (p, ParameterIDs::PolyState, 0.0f);
    setReal (p, ParameterIDs::VcaRelease, 2.0f);
    p.getValueTreeState().getParameter ("DelayState")->setValueNotifyingHost (1.0f);
    p.getValueTreeState().getParameter ("ReverbState")->setValueNotifyingHost (1.0f);
    p.getValueTreeState().getParameter ("DelayFeedback")->setValueNotifyingHost (0.9f);
    Player player (p);

    const auto chord = player.render (1.0, { { 0, on (48) }, { 0, on (55) }, { 0, on (64) } });
    const auto before = rms (chord, 38400, 48000);
    ASSERT_GT (before, 0.01f);

    // Message in the middle of a block: the voices fade within 5 ms, the effects start the next block empty.
    const auto after = player.render (1.0, { { 100, cc (120, 0) } });
    expectClean (after);
    EXPECT_LT (rms (after, 512, after.size()), 1.0e-5f);

    for (int i = 0; i < p.getSynthesiser().getNumVoices(); ++i)
        EXPECT_FALSE (p.getSynthesiser().getVoice (i)->isVoiceActive()) << i;
    EXPECT_TRUE (p.getSynthesiser().getHeldNotes().isEmpty());

    // Nothing of the old tails comes back, and a new note plays.
    const auto again = player.render (1.0, { { 0, on (60) } });
    EXPECT_GT (rms (again, 24000, 48000), 0.01f);
}

TEST_F (ProcessorPlay, AftertouchReturnsToZeroWhenTheLastKeyIsReleased)
{
    // Gain aftertouch at full amount doubles the level at full pressure.
    auto play = [] (bool pressedBefore, KeyboardMode mode)
    {
        KRVAudioProcessor p;
        setReal (p, ParameterIDs::PolyState, (float) (int) mode);
        setReal (p, "AftertouchDestination", 0.0f);
        p.getValueTreeState().getParameter ("GainATAmount")->setValueNotifyingHost (1.0f);
        Player player (p);

        if (pressedBefore)
        {
            player.render (0.5, { { 0, on (57) }, { 0, on (60) }, { 1000, juce::MidiMessage::channelPressureChange (1, 127) } });
            player.render (3.0, { { 0, juce::MidiMessage::noteOff (1, 57) }, { 100, juce::MidiMessage::noteOff (1, 60) } });
        }

        const auto note = player.render (1.0, { { 0, on (57) } });
        return rms (note, 24000, 48000);
    };

    for (const auto mode : { KeyboardMode::poly, KeyboardMode::legato, KeyboardMode::mono })
    {
        SCOPED_TRACE ("mode " + std::to_string ((int) mode));
        const auto fresh = play (false, mode);
        ASSERT_GT (fresh, 0.01f);
        EXPECT_NEAR (20.0 * std::log10 (play (true, mode) / fresh), 0.0, 0.5);
    }
}

TEST_F (ProcessorPlay, AChordAtTheStartOfTheFirstBlockAfterAVoicingChangeIsAllocatedByTheNewVoicing)
{
    // The changes arrive from the message thread, as a patch load makes them, just before the block.
    struct Case
    {
        KeyboardMode fromMode;
        int fromPolyphony;
        KeyboardMode mode;
        int polyphony;
        std::vector<int> sounding;
    };

    for (const auto& c : { Case { KeyboardMode::mono, 8, KeyboardMode::poly, 8, { 48, 55, 64 } },
                           Case { KeyboardMode::poly, 8, KeyboardMode::poly, 2, { 48, 64 } }, // 55 is stolen
                           Case { KeyboardMode::poly, 8, KeyboardMode::mono, 8, { 64 } } })
    {
        SCOPED_TRACE ("mode " + std::to_string ((int) c.mode) + ", polyphony " + std::to_string (c.polyphony));
        KRVAudioProcessor p;
        setReal (p, ParameterIDs::PolyState, (float) (int) c.fromMode);
        setReal (p, ParameterIDs::Polyphony, (float) c.fromPolyphony);
        Player player (p);
        player.render (0.1);

        setReal (p, ParameterIDs::PolyState, (float) (int) c.mode);
        setReal (p, ParameterIDs::Polyphony, (float) c.polyphony);
        const auto out = player.render (0.5, { { 0, on (48) }, { 0, on (55) }, { 0, on (64) } });
        expectClean (out);

        std::vector<int> sounding;
        for (int i = 0; i < p.getSynthesiser().getNumVoices(); ++i)
            if (const auto note = p.getSynthesiser().getVoice (i)->getCurrentlyPlayingNote(); note >= 0)
                sounding.push_back (note);
        std::sort (sounding.begin(), sounding.end());
        EXPECT_EQ (sounding, c.sounding);
    }
}

/** The notes of the voices sounding, lowest first. */
std::vector<int> soundingNotes (KRVAudioProcessor& p)
{
    std::vector<int> sounding;
    for (int i = 0; i < p.getSynthesiser().getNumVoices(); ++i)
        if (const auto note = p.getSynthesiser().getVoice (i)->getCurrentlyPlayingNote(); note >= 0)
            sounding.push_back (note);
    std::sort (sounding.begin(), sounding.end());
    return sounding;
}

TEST_F (ProcessorPlay, AVoicingChangeOnTheAudioThreadOutlivesALateNotificationOfTheOldValue)
{
    // JUCE's LV2 wrapper applies a host's changes on the audio thread just before the block, while
    // the message thread may be telling every parameter's listeners the value it read a moment
    // earlier (the plug-in does that once after being prepared, so that the host hears every value).
    // That late notification arrives after the host's change: the change stays in force for the
    // chord that follows it, however soon.
    KRVAudioProcessor p; // a new instance plays legato on 8 voices
    Player player (p);
    player.render (0.05);

    auto& tree = p.getValueTreeState();
    auto* mode = tree.getParameter (ParameterIDs::PolyState);
    auto* polyphony = tree.getParameter (ParameterIDs::Polyphony);
    const auto oldMode = mode->getValue(), oldPolyphony = polyphony->getValue(); // read by the message thread

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer none;
        p.processBlock (buffer, none);
        mode->setValueNotifyingHost (mode->convertTo0to1 ((float) (int) KeyboardMode::poly));
        polyphony->setValueNotifyingHost (polyphony->convertTo0to1 (16.0f));
    });
    audio.join();
    mode->sendValueChangedMessageToListeners (oldMode);
    polyphony->sendValueChangedMessageToListeners (oldPolyphony);

    std::vector<std::pair<int, juce::MidiMessage>> chord;
    std::vector<int> notes;
    for (int i = 0; i < 16; ++i)
    {
        notes.push_back (36 + 3 * i);
        chord.push_back ({ 8 * 256, on (notes.back()) });
    }
    expectClean (player.render (0.3, chord));
    EXPECT_EQ (soundingNotes (p), notes);
}

TEST_F (ProcessorPlay, TwoInstancesRenderingOnTwoThreadsEachKnowTheirOwnAudioThread)
{
    KRVAudioProcessor a, b;
    Player playerA (a), playerB (b);

    // A renders on its thread, then B on another; A's thread then changes A's tempo, which an
    // audio thread applies at once (any other thread leaves it to the next block).
    std::atomic<int> step { 0 };
    bool pendingOnA = true;
    std::thread threadA ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        a.processBlock (buffer, midi);
        step.store (1);
        while (step.load() != 2)
            std::this_thread::yield();
        a.storeTempo (93.0f);
        pendingOnA = a.isTempoUpdatePending();
    });
    std::thread threadB ([&] {
        while (step.load() != 1)
            std::this_thread::yield();
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        b.processBlock (buffer, midi);
        step.store (2);
    });
    threadA.join();
    threadB.join();
    EXPECT_FALSE (pendingOnA);
    EXPECT_FALSE (b.isTempoUpdatePending());

    // Both render at once while this (the message) thread turns knobs on both.
    std::vector<float> outA, outB;
    std::atomic<int> finished { 0 };
    std::thread renderA ([&] { outA = playerA.render (1.0, { { 0, on (57) } }); ++finished; });
    std::thread renderB ([&] { outB = playerB.render (1.0, { { 0, on (69) } }); ++finished; });
    for (int i = 0; finished.load() < 2; ++i)
        for (auto* p : { &a, &b })
            p->getValueTreeState().getParameter ("OutputPan")->setValueNotifyingHost (0.5f + 0.01f * (float) (i % 2));
    renderA.join();
    renderB.join();

    expectClean (outA);
    expectClean (outB);
    EXPECT_NEAR (fundamental (outA, 24000, 4096, 48000.0, 150.0, 400.0), 220.0, 220.0 * 0.01);
    EXPECT_NEAR (fundamental (outB, 24000, 4096, 48000.0, 300.0, 700.0), 440.0, 440.0 * 0.01);
}
