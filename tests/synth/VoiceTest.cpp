// The voice on its own, driven by hand the way the synthesiser drives it, with a processor's parameter tree:
// the rendered note (pitch, filter, envelope, pan), glide timing, patch-change reset, block-size
// independence, pan spreading, the overload figure and the diagnostic line of every voice.

#include "PluginProcessor.h"
#include "synth/ParameterIDs.h"
#include "synth/SynthSound.h"
#include "synth/SynthVoice.h"
#include "tests/synth/AudioMeasure.h"
#include "support/AllocationProbe.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <iterator>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace ParameterIDs;

/** A processor for its parameter tree, clocks, macro manager and curves, the voices' scratch bank and
    some voices built as the processor builds them. */
struct VoiceRig
{
    explicit VoiceRig (int numVoices = 1, double rate = 44100.0)
    {
        // The filter's diagnostic line is tested on its own.
        testing::internal::CaptureStdout();
        for (int i = 0; i < numVoices; ++i)
            voices.push_back (std::make_unique<SynthVoice> (*bank, processor.getValueTreeState(), 44100.0f,
                                                             processor.xModTimeUnit, processor.globalLfoTimeUnit, i,
                                                             processor.getMacroManager(), processor.getMidiModCurves()));
        testing::internal::GetCapturedStdout();

        // The oscillators seed their phase and drift generators from their addresses: fix them, so
        // that two rigs render alike.
        for (auto& v : voices)
        {
            auto& e = v->getVoice();
            OscVovi* cores[] { &e.osc1.osc, &e.osc1.osc2, &e.osc2.osc, &e.osc3.osc };
            for (int k = 0; k < 4; ++k)
            {
                cores[k]->_rnd = 1000 + 17 * k + 101 * e.getVoiceIndex();
                cores[k]->_drift.set_seed (5000 + 31 * k + 211 * e.getVoiceIndex());
            }
        }

        plainPatch();
        prepare (rate);
    }

    void prepare (double rate, int maxHostBlock = SynthVoice::defaultHostSlice)
    {
        sampleRate = rate;
        for (auto& v : voices)
            v->prepare (rate, maxHostBlock);
    }

    /** Sets a host parameter to a value in its own units, as the editor would (message thread). */
    void set (const juce::String& id, float value)
    {
        auto* p = processor.getValueTreeState().getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    /** One saw on oscillator 1 through an open filter, envelopes with a quick attack and full sustain. */
    void plainPatch()
    {
        set (PolyState, 0.0f);
        set (Osc1State, 1.0f);
        set (Osc1Waveform, 2.0f);
        set (Osc1Amp, 0.5f);
        set (Osc2State, 0.0f);
        set (Osc3State, 0.0f);
        set (NoiseState, 0.0f);
        set (ExternalInputState, 0.0f);
        set (OscModState, 0.0f);
        set (FilterModState, 0.0f);
        set (FilterFrequency, 20000.0f);
        set (FilterEmphasis, 0.0f);
        set (FilterContour, 0.0f);
        set (KeyboardFilterControl1State, 0.0f);
        set (KeyboardFilterControl2State, 0.0f);
        set (EnvType, 1.0f);
        set (VcaAttack, 0.001f);
        set (VcaDecay, 1.0f);
        set (VcaSustain, 0.5f);
        set (VcaRelease, 0.2f);
        set (FilterAttack, 0.001f);
        set (FilterSustain, 1.0f);
        set (Vintage, 0.0f);
        set (Glide, 0.0f);
        set (GlobalTune, 0.0f);
        set (OutputPan, 0.0f);
        set (PanMode, 0.0f);
        set (PanSpread, 0.0f);
    }

    SynthVoice& voice (int i = 0) { return *voices[(size_t) i]; }

    /** Starts a note the way the allocator does (key down, doubled velocity). */
    void start (int i, int note, float velocity = 1.0f)
    {
        voice (i).setKeyDown (true);
        voice (i).startNote (note, 2.0f * velocity, sound.get(), 8192);
    }

    void release (int i)
    {
        voice (i).setKeyDown (false);
        voice (i).stopNote (0.0f, true);
    }

    /** Renders every voice into a fresh stereo buffer of n samples, in blocks of blockSize. */
    juce::AudioBuffer<float> render (int n, int blockSize = 256)
    {
        juce::AudioBuffer<float> out (2, n);
        out.clear();
        for (int pos = 0; pos < n; pos += blockSize)
        {
            const int len = std::min (blockSize, n - pos);
            for (auto& v : voices)
                v->renderNextBlock (out, pos, len);
        }
        return out;
    }

    KRVAudioProcessor processor;
    std::unique_ptr<vantik::ScratchBank> bank = std::make_unique<vantik::ScratchBank>();
    std::vector<std::unique_ptr<SynthVoice>> voices;
    juce::SynthesiserSound::Ptr sound = new SynthSound();
    double sampleRate = 44100.0;
};

/** Every sample finite and either 0 or a normal number. */
void expectCleanAudio (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const float x = b.getSample (c, i);
            ASSERT_TRUE (std::isfinite (x)) << "channel " << c << " sample " << i;
            ASSERT_TRUE (x == 0.0f || std::fpclassify (x) == FP_NORMAL) << "subnormal at " << i;
        }
}

/** Frequency by rising zero crossings over a stretch of the signal (interpolated crossing times). */
double zeroCrossingFrequency (const float* x, int n, double rate)
{
    double first = -1.0, last = -1.0;
    int count = 0;
    for (int i = 1; i < n; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double t = (double) (i - 1) + (double) -x[i - 1] / (double) (x[i] - x[i - 1]);
            if (first < 0.0)
                first = t;
            else
                ++count;
            last = t;
        }
    return count > 0 ? rate * count / (last - first) : 0.0;
}

double rmsOf (const juce::AudioBuffer<float>& b, int channel, int start, int n)
{
    return krvtest::rms (b.getReadPointer (channel, start), (size_t) n);
}

double midiHz (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }
} // namespace

//==============================================================================
TEST (Voice, AChangeWaitingForAnyOfItsModulesKeepsTheVoiceFromDormancyUntilItIsDelivered)
{
    // A dormant voice is not rendered; what waits in any of its modules' queues (its own, the three
    // oscillators', the macro stage's, the filter's, the amplifier's, both queues of each) wakes it.
    // The voice keeps one count for them all: it must agree with asking each queue.
    VoiceRig rig;
    auto& v = rig.voice().getVoice();
    const auto anyModuleQueued = [&v]
    {
        const vantik::AudioProcessorBase* modules[] { &v, &v.osc1, &v.osc2, &v.osc3, &v.macroStage, &v.filter, &v.vca };
        return std::any_of (std::begin (modules), std::end (modules), [] (auto* m) { return m->hasQueuedChanges(); });
    };
    const auto settle = [&]
    {
        for (int i = 0; i < 64 && ! v.isDormant(); ++i)
            rig.render (256);
    };

    settle();
    ASSERT_TRUE (v.isDormant());
    ASSERT_FALSE (anyModuleQueued());

    struct Case
    {
        const char* module;
        juce::String id;
        float value;
        bool onAudioThread; // pushed on the module's second queue
    };
    const Case cases[] {
        { "voice", GlobalTune, 0.5f, false },
        { "voice, static", Vintage, 0.3f, false },
        { "oscillator 1", Osc1Amp, 0.25f, false },
        { "oscillator 2", Osc2Waveform, 1.0f, false },
        { "oscillator 3", Osc3Amp, 0.4f, false },
        { "macro stage", "macro2", 0.6f, false },
        { "filter", FilterFrequency, 900.0f, false },
        { "filter, from the audio thread", FilterEmphasis, 0.5f, true },
        { "amplifier", VcaAttack, 0.05f, false },
        { "amplifier, static", DecayMode, 1.0f, false },
    };

    auto& audioThread = vantik::AudioThread::of (rig.processor);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.module);
        if (c.onAudioThread)
            audioThread.markCurrent();
        rig.set (c.id, c.value);
        audioThread.forget();

        EXPECT_TRUE (anyModuleQueued());
        EXPECT_GT (v.queuedChanges.load(), 0);
        EXPECT_FALSE (v.isDormant());

        settle();
        EXPECT_TRUE (v.isDormant());
        EXPECT_FALSE (anyModuleQueued());
        EXPECT_EQ (v.queuedChanges.load(), 0);
    }
}

TEST (Voice, EveryVoicePrintsItsFilterLineOnceAtConstruction)
{
    KRVAudioProcessor processor;
    auto bank = std::make_unique<vantik::ScratchBank>();
    std::vector<std::unique_ptr<SynthVoice>> voices;

    testing::internal::CaptureStdout();
    for (int i = 0; i < 16; ++i)
        voices.push_back (std::make_unique<SynthVoice> (*bank, processor.getValueTreeState(), 44100.0f, processor.xModTimeUnit,
                                                         processor.globalLfoTimeUnit, i, processor.getMacroManager(),
                                                         processor.getMidiModCurves()));
    const auto printed = testing::internal::GetCapturedStdout();

    std::string expected;
    for (int i = 0; i < 16; ++i)
        expected += "FilterWrapper::FilterWrapper() : Uses classic filter.\n\n";
    EXPECT_EQ (printed, expected);

    // Nothing more is printed while the voices play.
    testing::internal::CaptureStdout();
    juce::AudioBuffer<float> out (2, 512);
    out.clear();
    voices[0]->prepare (44100.0);
    voices[0]->renderNextBlock (out, 0, 512);
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "");
}

TEST (Voice, ConstructionLeavesTheVoiceIdleAndWired)
{
    VoiceRig rig;
    auto& v = rig.voice().getVoice();

    EXPECT_FLOAT_EQ (v.getKeyPitch(), 48.0f);
    EXPECT_FLOAT_EQ (v.getModAmount(), 0.0f);
    EXPECT_FALSE (v.active.load());
    EXPECT_FALSE (v.perSampleModulation.load());
    EXPECT_TRUE (v.feedbackOn.load()); // until "ExternalInputState" is first delivered
    EXPECT_TRUE (rig.processor.getPatchManager()->isListening (&v));

    auto& bank = *rig.bank;
    const auto* mod = reinterpret_cast<const int*> (bank[BufModMix].data());
    EXPECT_EQ (v.osc2.osc._fm_buf, mod);
    EXPECT_EQ (v.osc3.osc._fm_buf, mod);
    EXPECT_EQ (v.osc1.osc._fm_buf, mod);
    EXPECT_EQ (v.sourceMixer._out, bank[BufVoice].data());
    EXPECT_EQ (v.modSrcMixer._out, bank[BufModMix].data());
    EXPECT_EQ (v.noiseGen._out, bank[BufNoise].data());
    for (float x : bank[BufExtInput])
        ASSERT_EQ (x, 0.0f);

    // Voices i and i + 8 drift alike.
    VoiceRig two (12);
    EXPECT_FLOAT_EQ (two.voice (3).getVoice().getDriftFactor(), 1.131118f);
    EXPECT_FLOAT_EQ (two.voice (11).getVoice().getDriftFactor(), 1.131118f);
}

TEST (Voice, AnIdleVoiceRendersOnlyItsTinyPulsesAndReportsNoEnergy)
{
    VoiceRig rig;
    auto out = rig.render (4096);
    expectCleanAudio (out);
    EXPECT_LT (out.getMagnitude (0, 4096), 1e-18f);
    EXPECT_EQ (rig.voice().getVoice().getSubBlockLength(), 0);
    EXPECT_EQ (rig.voice().getVoice().getFeedbackEnergy(), 0.0f);
    EXPECT_EQ (rig.voice().getCurrentlyPlayingNote(), -1);
}

//==============================================================================
TEST (Voice, PitchFollowsNoteAndTuning)
{
    struct Case
    {
        int note;
        float tune;
    };
    for (const Case c : { Case { 45, 0.0f }, Case { 57, 0.0f }, Case { 69, 0.0f }, Case { 81, 0.0f }, Case { 69, 1.0f }, Case { 60, -12.0f } })
    {
        VoiceRig rig;
        rig.set (FilterFrequency, 2000.0f);
        rig.set (GlobalTune, c.tune);
        rig.start (0, c.note);
        const auto out = rig.render (44100);
        expectCleanAudio (out);

        const double f = zeroCrossingFrequency (out.getReadPointer (0, 4410), 44100 - 4410, 44100.0);
        EXPECT_NEAR (f / midiHz (c.note + c.tune), 1.0, 0.004) << "note " << c.note << " tune " << c.tune << ": " << f << " Hz";
    }
}

TEST (Voice, PitchIsTheSameAtOtherHostRates)
{
    for (double rate : { 48000.0, 96000.0 })
    {
        VoiceRig rig (1, rate);
        rig.set (FilterFrequency, 2000.0f);
        rig.start (0, 69);
        const int n = (int) rate;
        const auto out = rig.render (n);
        const double f = zeroCrossingFrequency (out.getReadPointer (0, n / 10), n - n / 10, rate);
        EXPECT_NEAR (f, 440.0, 440.0 * 0.004) << rate;
    }
}

TEST (Voice, TheFilterTakesAwayTheUpperHarmonics)
{
    auto harmonicLevel = [] (float cutoff, int harmonic)
    {
        VoiceRig rig;
        rig.set (FilterFrequency, cutoff);
        rig.start (0, 57); // 220 Hz
        const auto out = rig.render (22050);
        const double f0 = zeroCrossingFrequency (out.getReadPointer (0, 4096), 16384, 44100.0);
        return krvtest::sineAmplitude (out.getReadPointer (0, 4096), 16384, harmonic * f0 / 44100.0);
    };

    const double open1 = harmonicLevel (20000.0f, 1), open20 = harmonicLevel (20000.0f, 20);
    const double closed1 = harmonicLevel (500.0f, 1), closed20 = harmonicLevel (500.0f, 20);

    ASSERT_GT (open20, 0.0);
    // The open filter keeps the saw's 1/n law roughly; a 500 Hz cutoff takes 4.4 kHz down far more.
    EXPECT_GT (krvtest::toDb (open20 / open1) - krvtest::toDb (closed20 / closed1), 40.0);
}

TEST (Voice, SustainLevelScalesTheNoteAndReleaseEndsIt)
{
    auto sustainRms = [] (float sustain, float release, int& samplesUntilIdle)
    {
        VoiceRig rig;
        rig.set (FilterFrequency, 2000.0f);
        rig.set (VcaSustain, sustain);
        rig.set (VcaDecay, 0.01f); // 0.35 s
        rig.set (VcaRelease, release);
        rig.start (0, 57);
        const auto held = rig.render (88200);
        const double level = rmsOf (held, 0, 66150, 22050);

        rig.release (0);
        samplesUntilIdle = -1;
        juce::AudioBuffer<float> out (2, 64);
        for (int i = 0; i < 44100 * 6 && samplesUntilIdle < 0; i += 64)
        {
            out.clear();
            rig.voice().renderNextBlock (out, 0, 64);
            if (! rig.voice().getVoice().active.load())
                samplesUntilIdle = i;
        }
        return level;
    };

    int idle1 = 0, idle2 = 0;
    const double half = sustainRms (0.5f, 0.2f, idle1);
    const double quarter = sustainRms (0.25f, 1.0f, idle2);
    EXPECT_NEAR (half / quarter, 2.0, 0.06);

    // Release times from the amplifier's table: 0.2 -> 0.65 s, 1.0 -> 1.9 s.
    EXPECT_NEAR (idle1 / 44100.0, 0.65, 0.65 * 0.25);
    EXPECT_NEAR (idle2 / 44100.0, 1.9, 1.9 * 0.25);
}

TEST (Voice, AttackRisesOverItsTime)
{
    VoiceRig rig;
    rig.set (FilterFrequency, 2000.0f);
    rig.set (VcaAttack, 1.0f); // 0.6 s
    rig.set (VcaSustain, 0.5f);
    rig.set (VcaDecay, 0.01f);
    rig.start (0, 57);
    const auto out = rig.render (66150);
    const double early = rmsOf (out, 0, 0, 2205);
    const double middle = rmsOf (out, 0, 11025, 2205);
    const double late = rmsOf (out, 0, 22050, 2205);
    EXPECT_LT (early, middle);
    EXPECT_LT (middle, late);
    EXPECT_LT (early, 0.2 * late);
}

TEST (Voice, CentredPanFollowsTheNoteAndTheOutputPan)
{
    struct Case
    {
        int note;
        float spread, outputPan;
        double pan; // expected position: left gain 1 - pan, right gain 1 + pan
    };
    for (const Case c : { Case { 60, 1.0f, 0.0f, 0.0 }, Case { 72, 1.0f, 0.0f, 1.0 }, Case { 54, 1.0f, 0.0f, -0.5 },
                          Case { 90, 1.0f, 0.0f, 1.0 }, Case { 72, 0.0f, 0.0f, 0.0 }, Case { 60, 0.0f, 0.5f, 0.5 },
                          Case { 72, 1.0f, 1.0f, 1.0 }, Case { 54, 0.5f, -0.5f, -0.75 } })
    {
        VoiceRig rig;
        rig.set (FilterFrequency, 2000.0f);
        rig.set (PanSpread, c.spread);
        rig.set (OutputPan, c.outputPan);
        rig.start (0, c.note);
        // As the processor renders: with denormals flushed. A fully panned side gets exact zeros, and
        // its decimator's memory decays through the subnormal range otherwise.
        const juce::ScopedNoDenormals noDenormals;
        const auto out = rig.render (44100);
        expectCleanAudio (out);
        const double l = rmsOf (out, 0, 22050, 22050), r = rmsOf (out, 1, 22050, 22050);
        const double sum = l + r; // = 2 x mono level whatever the pan
        ASSERT_GT (sum, 0.0);
        EXPECT_NEAR (l / sum, (1.0 - c.pan) / 2.0, 0.005) << "note " << c.note << " spread " << c.spread << " pan " << c.outputPan;
        EXPECT_NEAR (r / sum, (1.0 + c.pan) / 2.0, 0.005);
    }
}

TEST (Voice, RandomPanSpreadsFreshVoicesOfAChord)
{
    VoiceRig rig (4);
    rig.set (PanMode, 1.0f);
    rig.set (PanSpread, 0.5f);
    for (int i = 0; i < 4; ++i)
        rig.start (i, 60 + 4 * i);
    rig.render (256);

    std::vector<float> offsets;
    for (int i = 0; i < 4; ++i)
    {
        const float o = rig.voice (i).getVoice().getPanOffset();
        EXPECT_GE (o, -2.0f);
        EXPECT_LT (o, 2.0f);
        for (float other : offsets)
            EXPECT_GT (std::abs (o - other), 0.05f) << "voice " << i;
        offsets.push_back (o);
    }
}

TEST (Voice, UnisonPanSpreadsEvenlyAndASingleVoiceSitsInTheMiddle)
{
    {
        VoiceRig rig (4);
        rig.set (PanMode, 1.0f);
        rig.set (UnisonState, 1.0f);
        rig.set (Polyphony, 4.0f);
        rig.render (64);
        for (int i = 0; i < 4; ++i)
            rig.start (i, 60);
        const float expected[] { -3.0f, -1.0f, 1.0f, 3.0f };
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR (rig.voice (i).getVoice().getPanOffset(), expected[i], 1e-5f);
    }
    {
        VoiceRig rig (1);
        rig.set (PanMode, 1.0f);
        rig.set (UnisonState, 1.0f);
        rig.set (Polyphony, 1.0f);
        rig.set (PanSpread, 1.0f);
        rig.render (64);
        rig.start (0, 60);
        const auto out = rig.render (4096);
        expectCleanAudio (out);
        EXPECT_EQ (rig.voice().getVoice().getPanOffset(), 0.0f);
    }
}

//==============================================================================
TEST (Voice, GlideOfAnOctaveTakesItsTimeAtEveryRate)
{
    // "Glide" v gives v / 12 seconds per semitone of key pitch at the voice rate, which runs at twice
    // 44.1 kHz: 12 semitones take 12 x v / 12 x 44100 / 88200 = v / 2 seconds, at every host rate.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (float g : { 1.0f, 0.5f })
        {
            VoiceRig rig (1, rate);
            rig.set (Glide, g);
            rig.render (64);
            ASSERT_FLOAT_EQ (rig.voice().getVoice().getKeyPitch(), 48.0f);
            rig.start (0, 60);

            const int block = 16;
            int reached = -1;
            float midway = 0.0f;
            juce::AudioBuffer<float> out (2, block);
            for (int pos = 0; pos < (int) rate * 2 && reached < 0; pos += block)
            {
                out.clear();
                rig.voice().renderNextBlock (out, 0, block);
                if (pos < (int) (rate * g / 4.0))
                    midway = rig.voice().getVoice().getKeyPitch();
                if (rig.voice().getVoice().getKeyPitch() >= 60.0f)
                    reached = pos + block;
            }

            const double seconds = reached / rate;
            EXPECT_NEAR (seconds, g / 2.0, 1.5 * block / rate) << "rate " << rate << " glide " << g;
            EXPECT_NEAR (midway, 54.0f, 0.1f) << "half way in time is half way in pitch";
        }
}

TEST (Voice, GlideTimeChangeKeepsTheRunningGlideAtTheNewSpeed)
{
    VoiceRig rig;
    rig.set (Glide, 1.0f);
    rig.render (64);
    rig.start (0, 60);
    rig.render (11025); // a quarter second: half way
    EXPECT_NEAR (rig.voice().getVoice().getKeyPitch(), 54.0f, 0.1f);

    rig.set (Glide, 0.5f); // twice as fast from here: the remaining 6 semitones in 0.125 s
    int samples = 0;
    juce::AudioBuffer<float> out (2, 16);
    while (rig.voice().getVoice().getKeyPitch() < 60.0f && samples < 44100)
    {
        out.clear();
        rig.voice().renderNextBlock (out, 0, 16);
        samples += 16;
    }
    EXPECT_NEAR (samples / 44100.0, 0.125, 0.003);
}

TEST (Voice, GlideValueSetsSecondsPerSemitone)
{
    struct Case
    {
        float glide, vintage, seconds;
    };
    // Below 0.005 the vintage term and the limit are skipped; 0 gives the floor of 1e-5 s.
    const float drift0 = 1.102285f;
    for (const Case c : { Case { 0.0f, 0.0f, 0.00001f }, Case { 0.003f, 1.0f, 0.00025f }, Case { 0.6f, 0.0f, 0.05f },
                          Case { 0.6f, 1.0f, (0.6f + drift0 * 0.04439f) / 12.0f }, Case { 1.0f, 1.0f, 1.0f / 12.0f } })
    {
        VoiceRig rig;
        rig.set (Vintage, c.vintage);
        rig.set (Glide, c.glide);
        rig.render (256);
        EXPECT_NEAR (rig.voice().getVoice().getGlideTime(), c.seconds, 2e-6f) << c.glide << " " << c.vintage;
    }
}

//==============================================================================
TEST (Voice, PatchChangeCutsReleasedVoicesAndSparesHeldOnes)
{
    VoiceRig rig (2);
    rig.set (VcaRelease, 10.0f); // a long release: the released voice would go on for seconds
    rig.start (0, 57);
    rig.start (1, 64);
    rig.render (8820);
    rig.release (1);
    rig.render (4410);
    ASSERT_TRUE (rig.voice (1).getVoice().active.load());

    juce::ValueTree state ("patch");
    state.addChild (juce::ValueTree (Constants::StateNodes::ParameterStateNode), -1, nullptr);
    rig.processor.getPatchManager()->restoreState (state);
    ASSERT_TRUE (rig.voice (1).getVoice().isPatchChangePending());

    auto held = juce::AudioBuffer<float> (2, 4096);
    held.clear();
    rig.voice (0).renderNextBlock (held, 0, 4096);
    auto released = juce::AudioBuffer<float> (2, 4096);
    released.clear();
    rig.voice (1).renderNextBlock (released, 0, 4096);

    EXPECT_TRUE (rig.voice (0).getVoice().active.load());
    EXPECT_GT (rmsOf (held, 0, 0, 4096), 1e-3);
    EXPECT_FALSE (rig.voice (1).getVoice().active.load());
    // Cut at once: only the output decimator's memory rings out.
    EXPECT_LT (released.getMagnitude (0, 1024, 3072), 1e-15f);

    // The change finishes on the message thread; afterwards a released voice is no longer cut.
    ASSERT_TRUE (krvtest::pumpUntil ([&] { return ! rig.voice (0).getVoice().isPatchChangePending(); }));
    rig.start (1, 64);
    rig.render (4410);
    rig.release (1);
    rig.render (4410);
    EXPECT_TRUE (rig.voice (1).getVoice().active.load());
}

TEST (Voice, APatchChangeSoundsTheSameHoweverLateItsEndArrives)
{
    // A state restored just before the first blocks: the load's end reaches the voices from the
    // message thread, after one block or after eight. The next note sounds the same either way.
    auto renderWithEndAfter = [] (int blocks)
    {
        VoiceRig rig (1);
        rig.set (Vintage, 0.5f); // drifting oscillators
        juce::ValueTree state ("patch");
        state.addChild (juce::ValueTree (Constants::StateNodes::ParameterStateNode), -1, nullptr);
        rig.processor.getPatchManager()->restoreState (state);
        EXPECT_TRUE (rig.voice().getVoice().isPatchChangePending());

        rig.render (blocks * 256);
        EXPECT_TRUE (krvtest::pumpUntil ([&] { return ! rig.voice().getVoice().isPatchChangePending(); }));
        rig.render ((9 - blocks) * 256);

        rig.start (0, 57);
        return rig.render (8192);
    };

    const auto early = renderWithEndAfter (1), late = renderWithEndAfter (8);
    ASSERT_GT (early.getMagnitude (0, 0, 8192), 1.0e-3f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 8192; ++i)
            ASSERT_EQ (early.getSample (ch, i), late.getSample (ch, i)) << "channel " << ch << ", sample " << i;
}

//==============================================================================
class VoiceBlockSize : public testing::TestWithParam<int>
{
};

TEST_P (VoiceBlockSize, RendersTheSameAsOneLongBlockAndStaysInsideItsBuffers)
{
    const int blockSize = GetParam();
    const int n = 16384; // longer than a work buffer holds in one go
    const int guard = 64;

    auto renderWith = [&] (int block)
    {
        VoiceRig rig (2);
        rig.set (PanSpread, 0.7f);
        rig.set (ExternalInputState, 1.0f); // the sample-by-sample path for voice 1 ...
        rig.set (ExternalInputAmp, 0.3f);
        rig.voice (0).getVoice().externalInputState.valueCallback = [] (float) {}; // ... the block path for voice 0
        rig.voice (0).getVoice().feedbackOn.store (false);
        rig.render (64, 64);
        // Both voices start on the key pitch they were built with, so no glide of a few samples (whose
        // steps follow the sub-blocks) sets them off.
        rig.start (0, 48);
        rig.start (1, 48, 0.6f);

        // Guard zones on both sides: nothing may be written outside the rendered range.
        juce::AudioBuffer<float> out (2, n + 2 * guard);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (out.getWritePointer (c), 12345.0f, n + 2 * guard);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::clear (out.getWritePointer (c, guard), n);

        for (int pos = 0; pos < n; pos += block)
        {
            const int len = std::min (block, n - pos);
            for (auto& v : rig.voices)
                v->renderNextBlock (out, guard + pos, len);
        }

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < guard; ++i)
            {
                EXPECT_EQ (out.getSample (c, i), 12345.0f);
                EXPECT_EQ (out.getSample (c, guard + n + i), 12345.0f);
            }

        juce::AudioBuffer<float> body (2, n);
        for (int c = 0; c < 2; ++c)
            body.copyFrom (c, 0, out, c, guard, n);
        return body;
    };

    const auto reference = renderWith (n);
    const auto blocks = renderWith (blockSize);
    expectCleanAudio (blocks);

    // Control-rate values change at sub-block starts, and a gain glide that ends inside a sub-block
    // lands at that sub-block's end, so the first milliseconds of the note (while the feedback gain
    // glides in) may differ a little; after that the renders agree to float precision.
    const int settle = 256;
    const float peak = reference.getMagnitude (0, n);
    ASSERT_GT (peak, 0.01f);
    float worstEarly = 0.0f, worst = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
        {
            const float d = std::abs (blocks.getSample (c, i) - reference.getSample (c, i));
            (i < settle ? worstEarly : worst) = std::max (i < settle ? worstEarly : worst, d);
        }
    EXPECT_LT (worstEarly, 5e-3f * peak) << "block size " << blockSize;
    EXPECT_LT (worst, 1e-4f * peak) << "block size " << blockSize;
}

INSTANTIATE_TEST_SUITE_P (Voice, VoiceBlockSize, testing::Values (1, 31, 32, 33, 4096, 8192));

TEST (Voice, TheWorkBufferHoldsThePreparedBlockAndAnyLongerSegmentSoundsTheSameBitForBit)
{
    // The work buffer is sized to the host's block (in whole sub-blocks, at most 4096 samples); a
    // longer segment is cut into slices of that length, which must not move any sub-block's start.
    const int n = 6000;
    auto renderWith = [&] (int preparedBlock, int subBlock)
    {
        VoiceRig rig (2);
        rig.prepare (44100.0, preparedBlock);
        for (auto& v : rig.voices)
            v->getVoice().setSubBlockSize (subBlock);
        rig.set (PanSpread, 0.7f);
        rig.set (ExternalInputState, 1.0f); // the sample-by-sample path for voice 1 ...
        rig.set (ExternalInputAmp, 0.3f);
        rig.voice (0).getVoice().externalInputState.valueCallback = [] (float) {}; // ... the block path for voice 0
        rig.set (FilterEmphasis, 0.6f);
        rig.render (64, 64);
        rig.start (0, 48);
        rig.start (1, 55, 0.6f);
        auto out = rig.render (n, n);
        rig.release (0);
        rig.release (1);
        auto tail = rig.render (n, n);
        out.setSize (2, 2 * n, true);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, n, tail, c, 0, n);
        return out;
    };

    EXPECT_EQ (SynthVoice::longestHostSlice, 4096);
    for (const int subBlock : { 8, 64 })
    {
        const auto reference = renderWith (SynthVoice::longestHostSlice, subBlock);
        ASSERT_GT (reference.getMagnitude (0, 2 * n), 0.01f);
        for (const int prepared : { 1, 100, 256, 3000 })
        {
            const auto sliced = renderWith (prepared, subBlock);
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ (std::memcmp (sliced.getReadPointer (c), reference.getReadPointer (c), sizeof (float) * (size_t) (2 * n)), 0)
                    << "prepared for " << prepared << ", sub-blocks of " << subBlock;
        }
    }

    VoiceRig rig;
    for (const auto& [prepared, slice] : { std::pair { 1, 32 }, { 100, 128 }, { 256, 256 }, { 3000, 3008 }, { 100000, 4096 }, { 0, 256 } })
    {
        rig.prepare (48000.0, prepared);
        EXPECT_EQ (rig.voice().getMaxHostSlice(), slice) << prepared;
    }
}

TEST (Voice, AVoiceAloneGivesTheBitsOfAVoiceRenderedWithOthers)
{
    // A voice rendered alone runs its filter's whole chain in one pass; a voice rendered with others
    // hands its ladder to the batch that runs beside the other voices' ladders. Two identical voices,
    // one rendered each way, in every stage of the amplifier envelope, across a rate change and over
    // sub-blocks of 1 to 64 samples, must agree in every bit of the mixed, filtered, amplified signal
    // and of the panned outputs.
    const struct
    {
        const char* name;
        float drive;      // "FilterType"
        bool loud;        // every source at full level: the shaper's input goes beyond both ends of its table
    } cases[] = { { "plain", 0.0f, false },
                  { "driven filter", 1.0f, false },
                  { "shaper beyond both ends of its table", 0.0f, true },
                  { "driven filter, shaper beyond its table", 1.0f, true } };
    constexpr int lengths[] = { 1, 64, 7, 33, 64, 2, 16, 1, 1, 45 };
    const auto sameBits = [] (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; };

    for (const auto& c : cases)
    {
        VoiceRig lone, together;
        for (auto* rig : { &lone, &together })
        {
            rig->set (FilterType, c.drive);
            rig->set (FilterFrequency, 1500.0f);
            rig->set (FilterEmphasis, 0.6f);
            rig->set (Osc2State, 1.0f);
            rig->set (Osc2Waveform, 0.0f);
            rig->set (Osc2Amp, 1.0f);
            rig->set (VcaAttack, 0.003f);
            rig->set (VcaDecay, 0.008f);
            rig->set (VcaSustain, 0.6f);
            rig->set (VcaRelease, 0.01f);
            if (c.loud)
            {
                rig->set (Osc1Amp, 1.0f);
                rig->set (Osc3State, 1.0f);
                rig->set (Osc3Amp, 1.0f);
                rig->set (NoiseState, 1.0f);
                rig->set (NoiseAmp, 1.0f);
            }
            rig->render (64, 64);
            rig->start (0, 45);
        }

        int b = 0;
        int stagesSeen[5] {};
        float lowest = 0.0f, highest = 0.0f; // the shaper's input at the sub-blocks' ends
        const auto renderSubBlocks = [&] (int count)
        {
            for (int k = 0; k < count; ++k, ++b)
            {
                const int m = lengths[b % (int) std::size (lengths)];
                auto& a = lone.voice().getVoice();
                auto& r = together.voice().getVoice();
                lone.voice().beginSlice();
                together.voice().beginSlice();

                a.renderSubBlock (m);
                if (r.beginSubBlock (m))
                {
                    Filter* filters[] { &r.filter };
                    Filter::runLadderBatch (filters, 1);
                    r.finishSubBlock (m);
                }

                ++stagesSeen[std::min<uint32_t> (a.vca.vcaEnv.env.get_stage(), 4)];
                lowest = std::min (lowest, a.sourceMixer._dc_killer.y1);
                highest = std::max (highest, a.sourceMixer._dc_killer.y1);

                for (const int buf : { (int) BufVoice, (int) BufOutLeft, (int) BufOutRight })
                    for (int i = 0; i < m; ++i)
                        ASSERT_TRUE (sameBits (a.getScratchBank()[(size_t) buf][(size_t) i], r.getScratchBank()[(size_t) buf][(size_t) i]))
                            << c.name << ": buffer " << buf << ", sub-block " << b << " (" << m << " samples), sample " << i;
            }
        };

        renderSubBlocks (250); // attack and decay
        for (auto* rig : { &lone, &together })
            rig->prepare (48000.0);
        renderSubBlocks (150); // sustain at the new rate
        for (auto* rig : { &lone, &together })
            rig->release (0);
        for (int k = 0; k < 200 && ! lone.voice().getVoice().vca.isIdle(); ++k)
            renderSubBlocks (10);
        if (HasFatalFailure())
            return;

        EXPECT_TRUE (lone.voice().getVoice().vca.isIdle()) << c.name;
        for (const auto stage : { KRV_AdsrRC::attack, KRV_AdsrRC::decay, KRV_AdsrRC::sustain, KRV_AdsrRC::release })
            EXPECT_GT (stagesSeen[stage], 0) << c.name << ": envelope stage " << stage;
        if (c.loud)
        {
            EXPECT_GT (highest, 8.0f) << c.name;
            EXPECT_LT (lowest, -8.0f) << c.name;
        }
    }
}

TEST (Voice, AMonoOutputGetsLeftPlusRight)
{
    VoiceRig rig;
    rig.set (PanSpread, 1.0f);
    rig.start (0, 66);
    const auto stereo = rig.render (8192);

    VoiceRig rig2;
    rig2.set (PanSpread, 1.0f);
    rig2.start (0, 66);
    juce::AudioBuffer<float> mono (1, 8192);
    mono.clear();
    for (int pos = 0; pos < 8192; pos += 256)
        rig2.voice().renderNextBlock (mono, pos, 256);

    const float peak = stereo.getMagnitude (0, 8192);
    ASSERT_GT (peak, 0.01f);
    for (int i = 0; i < 8192; ++i)
        ASSERT_NEAR (mono.getSample (0, i), stereo.getSample (0, i) + stereo.getSample (1, i), 1e-4f * peak);
}

//==============================================================================
TEST (Voice, FeedbackEnergyIsReportedWhilePlayingAndDropsToZeroWhenIdle)
{
    VoiceRig rig;
    rig.set (ExternalInputState, 1.0f);
    rig.set (ExternalInputAmp, 2.0f);
    rig.set (VcaRelease, 0.008f);
    rig.start (0, 57);
    const auto out = rig.render (8192);
    expectCleanAudio (out);

    auto& v = rig.voice().getVoice();
    EXPECT_GT (v.getFeedbackEnergy(), 0.0f);
    EXPECT_EQ (v.getSubBlockLength(), 32);

    rig.release (0);
    rig.render (44100);
    EXPECT_FALSE (v.active.load());
    EXPECT_EQ (v.getFeedbackEnergy(), 0.0f);
    EXPECT_EQ (v.getSubBlockLength(), 0);
}

TEST (Voice, PitchWheelReachesTheVoicePitch)
{
    VoiceRig rig;
    rig.set (FilterFrequency, 2000.0f);
    rig.set (PitchBendRange, 12.0f);
    rig.start (0, 57);
    rig.render (4410);
    rig.voice().pitchWheelMoved (16383); // just short of +12 semitones
    EXPECT_NEAR (rig.processor.getValueTreeState().getParameter (PitchBend)->getValue(), 0.99993896f, 1e-7f);

    const auto out = rig.render (44100);
    const double f = zeroCrossingFrequency (out.getReadPointer (0, 4410), 44100 - 4410, 44100.0);
    EXPECT_NEAR (f / midiHz (57.0 + 12.0 * (2.0 * 0.99993896 - 1.0)), 1.0, 0.004);
}

TEST (Voice, ModulationAmountIsLimitedBeforeScaling)
{
    struct Case
    {
        float amount, wheel, expected;
    };
    for (const Case c : { Case { 0.0f, 0.0f, 0.0f }, Case { 0.5f, 0.0f, 0.5f * 46421.332f }, Case { 1.0f, 1.0f, 46421.332f },
                          Case { 0.25f, 0.5f, 0.75f * 46421.332f } })
    {
        VoiceRig rig;
        rig.set (OscModAmount, c.amount);
        rig.set (ModWheel, c.wheel);
        rig.render (512);
        EXPECT_NEAR (rig.voice().getVoice().getModAmount(), c.expected, 0.05f) << c.amount << " " << c.wheel;
        EXPECT_EQ (rig.voice().getVoice().osc1.modAmount, rig.voice().getVoice().getModAmount());
    }
}

TEST (Voice, Oscillator3WithoutKeyboardControlStaysOnNote60)
{
    VoiceRig rig;
    rig.set (Osc3ControlState, 0.0f);
    rig.set (Osc3Detune, 1.0f);
    rig.start (0, 72);
    rig.render (256);
    auto& v = rig.voice().getVoice();
    EXPECT_FLOAT_EQ (v.osc3.osc._pitch_key, 60.0f);
    EXPECT_FLOAT_EQ (v.osc3.osc._pitch_detune, 5.0f); // five times the detune range
    EXPECT_FLOAT_EQ (v.osc2.osc._pitch_key, 72.0f);

    rig.set (Osc3ControlState, 1.0f);
    rig.render (256);
    EXPECT_FLOAT_EQ (v.osc3.osc._pitch_key, 72.0f);
    EXPECT_FLOAT_EQ (v.osc3.osc._pitch_detune, 1.0f);
}

TEST (Voice, EveryModulationPathRendersCleanAudio)
{
    // Oscillator and filter modulation from every source pair, block-rate and per sample, with feedback.
    for (int path = 0; path < 8; ++path)
    {
        VoiceRig rig;
        rig.set (Osc2State, 1.0f);
        rig.set (Osc3State, 1.0f);
        rig.set (NoiseState, 1.0f);
        rig.set (NoiseAmp, 0.3f);
        rig.set (Osc1Waveform, 3.0f); // pulse
        rig.set (OscModState, 1.0f);
        rig.set (FilterModState, (path & 1) ? 1.0f : 0.0f);
        rig.set (ModMixLeft, (path & 2) ? 1.0f : 0.0f);
        rig.set (ModMixRight, (path & 2) ? 1.0f : 0.0f);
        rig.set (OscModMix, (path & 4) ? 0.5f : 0.0f);
        rig.set (OscModAmount, 0.4f);
        rig.set (Osc3Range, 0.0f); // "Lo": block-rate unless the mix heads above 0
        rig.set (ExternalInputState, (path & 4) ? 1.0f : 0.0f);
        rig.set (ExternalInputAmp, 4.0f);
        rig.set (FilterFrequency, 1500.0f);
        rig.set (FilterEmphasis, 0.7f);
        rig.set (FilterContour, 40.0f);
        rig.start (0, 48);
        const auto out = rig.render (22050, 100);
        expectCleanAudio (out);
        EXPECT_GT (rmsOf (out, 0, 11025, 11025), 1e-3) << path;
        EXPECT_EQ (rig.voice().getVoice().perSampleModulation.load(), (path & 4) != 0) << path;
    }
}


TEST (Voice, NotesAndRenderingDoNotAllocate)
{
    if (! krvtest::AllocationProbe::isActive())
        GTEST_SKIP() << "allocation counting is not linked into this build";

    VoiceRig rig (2);
    rig.set (ExternalInputState, 1.0f);
    rig.set (OscModState, 1.0f);
    rig.set (FilterModState, 1.0f);
    rig.set (OscModMix, 0.3f);
    rig.set (PanMode, 1.0f);
    rig.set (PanSpread, 1.0f);
    rig.set (VcaRelease, 0.008f);
    juce::AudioBuffer<float> out (2, 8192);
    out.clear();
    rig.voice (0).renderNextBlock (out, 0, 64); // parameters delivered

    krvtest::AllocationProbe probe;
    for (int k = 0; k < 3; ++k)
    {
        rig.voice (0).setKeyDown (true);
        rig.voice (0).startNote (50 + k, 1.2f, rig.sound.get(), 8192);
        rig.voice (0).aftertouchChanged (90);
        rig.voice (0).renderNextBlock (out, 0, 8192);
        rig.voice (0).setKeyDown (false);
        rig.voice (0).stopNote (0.0f, true);
        rig.voice (0).renderNextBlock (out, 0, 8192);
        rig.voice (1).renderNextBlock (out, 0, 333);
    }
    EXPECT_EQ (probe.count(), 0);
    EXPECT_EQ (probe.releases(), 0);
}

TEST (Voice, ATakenOverVoiceGlidesOnWithoutResetAndLegatoKeepsTheEnvelopes)
{
    struct Case
    {
        float keyMode;
        bool legatoFlag;
        bool envelopesRestart;
    };
    // Poly (stolen voice): module note-on again; legato with the legato flag: the envelopes run on.
    for (const Case c : { Case { 0.0f, false, true }, Case { 1.0f, true, false } })
    {
        VoiceRig rig;
        rig.set (PolyState, c.keyMode);
        rig.set (Glide, 0.5f);
        rig.set (VcaDecay, 0.01f);
        rig.render (64);
        rig.start (0, 48);
        rig.render (44100);
        auto& v = rig.voice().getVoice();
        ASSERT_EQ (v.vca.vcaEnv.env.get_stage(), (uint32_t) KRV_AdsrRC::sustain);

        v.takenOver.store (true);
        v.legato.store (c.legatoFlag);
        rig.voice().startNote (60, 2.0f, rig.sound.get(), 8192);
        EXPECT_FALSE (v.resetRequest.load()) << "no voice reset for a voice that is still sounding";
        EXPECT_FALSE (v.retrigger.load());
        EXPECT_EQ (v.vca.vcaEnv.env.get_stage() != (uint32_t) KRV_AdsrRC::sustain, c.envelopesRestart);

        rig.render (2205); // 50 ms of a 250 ms glide
        EXPECT_GT (v.getKeyPitch(), 48.5f);
        EXPECT_LT (v.getKeyPitch(), 60.0f);
    }
}
