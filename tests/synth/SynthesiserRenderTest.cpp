// Rendering through the synthesiser and its voices: audible, finite, bent, released, allocation-free.
#include "Paths.h"
#include "PluginProcessor.h"
#include "support/AllocationProbe.h"
#include "synth/AudioMeasure.h"
#include "synth/ParameterIDs.h"
#include "synth/SynthSound.h"
#include "synth/SynthVoice.h"
#include "synth/Synthesiser.h"
#include "VK_Shared_Lib/parameters/VK_AudioThread.h"

#include <gtest/gtest.h>
#include <cmath>
#include <thread>

// The voice manager with the instrument's sixteen real voices, rendered as the processor renders it:
// the framework splits each block at the MIDI events and hands the segments to the voices.

namespace
{
// The playback rate for every render; the stream test below runs for 60 * rate = 2,646,000
// samples.
constexpr double rate = 44100.0;

// Sixteen real SynthVoices share one scratch bank and the processor's parameter tree. Members are
// built in declaration order: processor, then bank, then synth, so both exist before SetUp hands
// them to the voices.
struct SynthesiserRender : ::testing::Test
{
    void SetUp() override
    {
        // Each voice gets its index i, the shared bank and the processor's time units, macros and
        // MIDI curves.
        for (int i = 0; i < 16; ++i)
            synth.addVoice (new SynthVoice (*bank, processor.getValueTreeState(), 44100.0f, processor.xModTimeUnit,
                                            processor.globalLfoTimeUnit, i, processor.getMacroManager(), processor.getMidiModCurves()));
        synth.addSound (new SynthSound());

        // What the processor's preparation does for the synthesiser.
        synth.initVoices();
        synth.setCurrentPlaybackSampleRate (rate);
        // The cast holds because every voice added above is a SynthVoice; each one must be
        // prepared at the rate before it renders.
        for (int i = 0; i < synth.getNumVoices(); ++i)
            static_cast<SynthVoice*> (synth.getVoice (i))->prepare (rate);
        synth.setMidiCCManager (&processor.getMidiCCManager());
        synth.listenToSettings (processor.getSettingsTree());
        // Sends the current sub-block setting to the listeners without changing it, so the
        // synthesiser and its voices take up the stored size before the first render.
        processor.getSettingsTree().sendPropertyChangeMessage (Constants::StateNodes::SubBlockProcessingSize);
    }

    void TearDown() override
    {
        // The render threads mark themselves as the audio thread and exit without forgetting that
        // mark, so it is cleared here, before the processor is destroyed.
        processor.getAudioThread().forget();
        Paths::getPluginPropertiesFile().deleteFile();
    }

    // Converts a real value to the parameter's 0..1 range and notifies the host; the synthesiser
    // only sees it on a later render.
    void set (const juce::String& id, float real)
    {
        auto* p = processor.getValueTreeState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (real));
    }

    /** Renders n samples with the given events (sample positions within the block) on a thread that counts as the audio thread. */
    std::vector<float> render (int n, const juce::MidiBuffer& midi = {}, int channel = 0)
    {
        // The buffer is cleared, so only what the voices write ends up in it.
        juce::AudioBuffer<float> b (2, n);
        b.clear();
        // join blocks until rendering is done, so the buffer is read only after the audio thread
        // has finished with it.
        std::thread t ([&] {
            processor.getAudioThread().markCurrent();
            synth.renderNextBlock (b, midi, 0, n);
        });
        t.join();
        // Returns just one channel, the left (0) by default.
        return { b.getReadPointer (channel), b.getReadPointer (channel) + n };
    }

    int activeVoices()
    {
        int count = 0;
        for (int i = 0; i < synth.getNumVoices(); ++i)
            count += synth.getVoice (i)->isVoiceActive() ? 1 : 0;
        return count;
    }

    KRVAudioProcessor processor;
    std::unique_ptr<vantik::ScratchBank> bank { std::make_unique<vantik::ScratchBank>() };
    Synthesiser synth { processor.getValueTreeState(), 44100.0f, processor.xModTimeUnit, processor.getMacroManager() };
};

// Builds a MidiBuffer from (message, sample position) pairs; positions are relative to the start
// of the block the buffer is rendered with.
juce::MidiBuffer events (std::initializer_list<std::pair<juce::MidiMessage, int>> list)
{
    juce::MidiBuffer b;
    for (auto& e : list)
        b.addEvent (e.first, e.second);
    return b;
}
} // namespace

TEST_F (SynthesiserRender, APlayedNoteIsAudibleFiniteAndEndsAfterItsRelease)
{
    set (ParameterIDs::VcaRelease, 0.1f);
    // A short render before the note lets the synthesiser pick up the new release value first.
    render (64);

    // The note starts at sample 100 of a half-second block.
    auto sound = render (22050, events ({ { juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 100 } }));
    EXPECT_TRUE (krvtest::allFiniteAndNormal (sound.data(), sound.size()));
    EXPECT_LT (krvtest::rms (sound.data(), 100), 1e-6); // nothing before the note
    // Samples 4410 to 22050, from a tenth to half a second into the block, must carry the note.
    EXPECT_GT (krvtest::rms (sound.data() + 4410, 17640), 0.01);

    auto tail = render (44100, events ({ { juce::MidiMessage::noteOff (1, 57, (juce::uint8) 0), 0 } }));
    EXPECT_TRUE (krvtest::allFiniteAndNormal (tail.data(), tail.size()));
    // Samples 39690 to 44100 are the last tenth of the second after the key went up.
    EXPECT_LT (krvtest::rms (tail.data() + 39690, 4410), 1e-5);
    // One more short render lets the voices whose envelopes have ended free themselves before they
    // are counted.
    render (64);
    EXPECT_EQ (activeVoices(), 0);
}

TEST_F (SynthesiserRender, PitchWheelBendsByTheBendRange)
{
    // Noise off and a triangle wave, so zero crossings follow the oscillator pitch.
    set (ParameterIDs::NoiseState, 0.0f);
    set (ParameterIDs::Osc1Waveform, 0.0f); // triangle
    set (ParameterIDs::PitchBendRange, 2.0f);
    render (64);

    // The note plays for 4410 samples to settle before the unbent half second is measured.
    render (4410, events ({ { juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0 } }));
    auto straight = render (22050);
    // 8192 is the wheel's centre and maps to a normalised bend of 0.5.
    render (4410, events ({ { juce::MidiMessage::pitchWheel (1, 8192), 0 } }));
    EXPECT_FLOAT_EQ (processor.getValueTreeState().getParameter (ParameterIDs::PitchBend)->getValue(), 0.5f);

    // 16383 / 16384 = 0.99993896, the highest wheel value.
    render (4410, events ({ { juce::MidiMessage::pitchWheel (1, 16383), 0 } }));
    EXPECT_NEAR (processor.getValueTreeState().getParameter (ParameterIDs::PitchBend)->getValue(), 0.99993896f, 1e-7f);
    auto bent = render (22050);

    const double f0 = krvtest::zeroCrossingFrequency (straight.data(), straight.size());
    const double f1 = krvtest::zeroCrossingFrequency (bent.data(), bent.size());
    // (16383/16384 * 2 - 1) * 2 = 1.99976 semitones, so the frequency ratio should be about
    // 2^(1.99976/12) ≈ 1.1224, within 0.003.
    const double semitones = (16383.0 / 16384.0 * 2.0 - 1.0) * 2.0;
    EXPECT_NEAR (f1 / f0, std::pow (2.0, semitones / 12.0), 0.003) << f0 << " " << f1;
}

TEST_F (SynthesiserRender, ADenseRandomStreamStaysFiniteAndEveryNoteEnds)
{
    set (ParameterIDs::VcaRelease, 0.3f);
    set (ParameterIDs::FilterRelease, 0.3f);
    render (64);

    // A fixed seed makes the stream the same on each run.
    juce::Random r (2024);
    std::array<bool, 128> down {};
    bool pedal = false;
    int nonFinite = 0, subnormal = 0;
    double peak = 0.0;

    auto check = [&] (const std::vector<float>& x)
    {
        for (float v : x)
        {
            nonFinite += std::isfinite (v) ? 0 : 1;
            subnormal += krvtest::isSubnormal (v) ? 1 : 0;
            peak = std::max (peak, (double) std::abs (v));
        }
    };

    // Renders blocks of random length until a minute of audio has passed.
    for (int done = 0; done < 60 * (int) rate;)
    {
        // Block lengths run from 1 to 1024 samples, and each block gets 0 to 5 events at positions
        // inside it.
        const int n = 1 + r.nextInt (1024);
        juce::MidiBuffer midi;

        for (int e = r.nextInt (6); --e >= 0;)
        {
            const int pos = r.nextInt (n);
            // Notes 24 to 107.
            const int note = 24 + r.nextInt (84);

            // Three in ten events are note-ons (channel 1 or 2, velocity 1 to 127), three in ten
            // note-offs, and one each pitch wheel, mod wheel, sustain pedal and channel pressure.
            switch (r.nextInt (10))
            {
                case 0: case 1: case 2:
                    midi.addEvent (juce::MidiMessage::noteOn (1 + r.nextInt (2), note, (juce::uint8) (1 + r.nextInt (127))), pos);
                    down[(size_t) note] = true;
                    break;
                case 3: case 4: case 5:
                    midi.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0), pos);
                    // The note-off goes out on both channels, so a note started on either channel
                    // ends.
                    midi.addEvent (juce::MidiMessage::noteOff (2, note, (juce::uint8) 0), pos);
                    down[(size_t) note] = false;
                    break;
                case 6: midi.addEvent (juce::MidiMessage::pitchWheel (1, r.nextInt (16384)), pos); break;
                case 7: midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, r.nextInt (128)), pos); break;
                case 8:
                    // Three times in four the pedal flips; otherwise its current state is sent
                    // again.
                    pedal = r.nextInt (4) != 0 ? ! pedal : pedal;
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, pedal ? 127 : 0), pos);
                    break;
                default: midi.addEvent (juce::MidiMessage::channelPressureChange (1, r.nextInt (128)), pos); break;
            }
        }

        check (render (n, midi));
        done += n;
    }

    // Every key up and the pedal released.
    juce::MidiBuffer last;
    // At sample 0 every note goes off on both channels and the pedal goes up, so nothing can stay
    // held.
    for (int note = 0; note < 128; ++note)
        for (int ch : { 1, 2 })
            last.addEvent (juce::MidiMessage::noteOff (ch, note, (juce::uint8) 0), 0);
    last.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 0);
    check (render (512, last));

    // The release time (and a margin for the filter and decimators) later, everything is silent.
    std::vector<float> tail;
    // Sixty blocks of 1024 samples, about 1.4 seconds; only the last block's RMS is checked for
    // silence.
    for (int i = 0; i < 60; ++i)
    {
        tail = render (1024);
        check (tail);
    }

    EXPECT_EQ (nonFinite, 0);
    EXPECT_EQ (subnormal, 0);
    EXPECT_GT (peak, 0.01);
    EXPECT_LT (krvtest::rms (tail.data(), tail.size()), 1e-6);
    EXPECT_EQ (activeVoices(), 0);
    EXPECT_TRUE (synth.getHeldNotes().isEmpty());
}

TEST_F (SynthesiserRender, RenderingWithMidiDoesNotAllocate)
{
    if (! krvtest::AllocationProbe::isActive())
        GTEST_SKIP() << "allocation counting is not available in this build";

    // Two seconds of blocks with notes, bends, controllers and the pedal, built beforehand.
    juce::Random r (99);
    // 172 blocks of 512 samples give about two seconds at 44100.
    std::vector<juce::MidiBuffer> blocks (172);
    for (auto& midi : blocks)
    {
        for (int e = 0; e < 4; ++e)
        {
            const int pos = r.nextInt (512);
            const int note = 36 + r.nextInt (48);
            switch (r.nextInt (6))
            {
                case 0: case 1: midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90), pos); break;
                case 2: case 3: midi.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0), pos); break;
                case 4: midi.addEvent (juce::MidiMessage::pitchWheel (1, r.nextInt (16384)), pos); break;
                default: midi.addEvent (juce::MidiMessage::controllerEvent (1, r.nextBool() ? 1 : 64, r.nextInt (128)), pos); break;
            }
        }
    }

    juce::AudioBuffer<float> buffer (2, 512);
    // Starts at -1, so the check fails if the thread never stores a count.
    long allocations = -1;

    std::thread t ([&] {
        processor.getAudioThread().markCurrent();
        // A first pass takes every path once, so any first-use allocations happen before counting
        // starts.
        for (auto& midi : blocks) // every path once first
            synth.renderNextBlock (buffer, midi, 0, 512);

        krvtest::AllocationProbe probe;
        for (auto& midi : blocks)
        {
            buffer.clear();
            synth.renderNextBlock (buffer, midi, 0, 512);
        }
        // Frees count as well as allocations; both must be zero.
        allocations = probe.count() + probe.releases();
    });
    t.join();

    EXPECT_EQ (allocations, 0);
}

TEST_F (SynthesiserRender, SettingsAndVoicingChangesWhileRenderingStayFinite)
{
    juce::Random r (5);
    // 200 blocks of 256 samples, each with one note-on and one note-off at random positions (notes
    // 40 to 79).
    std::vector<juce::MidiBuffer> blocks (200);
    for (auto& midi : blocks)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + r.nextInt (40), (juce::uint8) 100), r.nextInt (256));
        midi.addEvent (juce::MidiMessage::noteOff (1, 40 + r.nextInt (40), (juce::uint8) 0), r.nextInt (256));
    }

    std::atomic<bool> done { false };
    int bad = 0;

    std::thread audio ([&] {
        processor.getAudioThread().markCurrent();
        juce::AudioBuffer<float> buffer (2, 256);
        for (auto& midi : blocks)
        {
            buffer.clear();
            synth.renderNextBlock (buffer, midi, 0, 256);
            for (int ch = 0; ch < 2; ++ch)
                bad += krvtest::allFiniteAndNormal (buffer.getReadPointer (ch), 256) ? 0 : 1;
        }
        done = true;
    });

    // The message thread changes the settings and the voicing meanwhile.
    auto& settings = processor.getSettingsTree();
    // Keeps changing settings until the audio thread sets done after its last block.
    for (int i = 0; ! done.load(); ++i)
    {
        // Cycles through the four sub-block setting indices, polyphony 1 to 16, unison on and off
        // every three passes, keyboard modes 0 to 2 every five, and spread 0 to 0.9.
        settings.setProperty (Constants::StateNodes::SubBlockProcessingSize, i % 4, nullptr);
        set (ParameterIDs::Polyphony, (float) (1 + i % 16));
        set (ParameterIDs::UnisonState, (float) ((i / 3) % 2));
        set (ParameterIDs::PolyState, (float) ((i / 5) % 3));
        set (ParameterIDs::DetuneSpread, (float) (i % 10) / 10.0f);
        // The pause gives the audio thread time to render between batches of changes.
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    audio.join();
    EXPECT_EQ (bad, 0);
}

TEST_F (SynthesiserRender, SustainPedalKeepsAReleasedNoteSoundingUntilItGoesUp)
{
    set (ParameterIDs::VcaRelease, 0.1f);
    // Full sustain, so the held note does not fade on its own while the pedal is down.
    set (ParameterIDs::VcaSustain, 1.0f);
    render (64);

    // Pedal down at sample 0, before the note-on at sample 10 in the same block.
    render (4410, events ({ { juce::MidiMessage::controllerEvent (1, 64, 127), 0 },
                            { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10 } }));
    render (4410, events ({ { juce::MidiMessage::noteOff (1, 60, (juce::uint8) 0), 0 } }));
    auto held = render (22050);
    EXPECT_GT (krvtest::rms (held.data() + 17640, 4410), 0.01); // half a second after the key went up

    // Pedal up at the start of a one-second block; the last tenth of it must be silent.
    auto released = render (44100, events ({ { juce::MidiMessage::controllerEvent (1, 64, 0), 0 } }));
    EXPECT_LT (krvtest::rms (released.data() + 39690, 4410), 1e-5);
    render (64);
    EXPECT_EQ (activeVoices(), 0);
}
