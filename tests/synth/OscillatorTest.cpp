// The three oscillator modules (Oscillator): pitch from key, range and detune, waveforms, level and state.
#include "AudioMeasure.h"
#include "PluginProcessor.h"
#include "support/AllocationProbe.h"
#include "synth/ModSrcMixer.h"
#include "synth/NoiseGen.h"
#include "synth/Oscillator.h"
#include "synth/ParamOscBase.h"
#include "synth/SourceMixer.h"
#include "synth/VintageMod.h"
#include "VK_Shared_Lib/parameters/VK_AudioThread.h"
#include "VK_Shared_Lib/parameters/VK_MacroManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Rate handed to every module and used to turn per-sample measurements into hertz; at 96 kHz one
// 32-sample block is one third of a millisecond.
constexpr float voiceRate = 96000.0f;
constexpr int block = 32;

// Note number to hertz, with note 0 at 8.175799 Hz and twelve notes per doubling: note 69 gives
// about 440 Hz and note 48 gives 8.175799 × 16 ≈ 130.81 Hz.
double noteHz (double semitones) { return 8.175799 * std::pow (2.0, semitones / 12.0); }

/** Oscillator modules wired as a voice wires them: a source mixer, the scratch bank and the FM buffer,
    on the instrument's full parameter tree. */
struct OscModules : ::testing::Test
{
    // Runs for every test, including those that never call markCurrent.
    ~OscModules() override { processor.getAudioThread().forget(); }

    void set (const juce::String& id, float value)
    {
        // A failed ASSERT_NE here returns only from set, not from the test, and prints the missing
        // id.
        auto* p = tree.getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        // The plain value is mapped into 0..1 by the parameter's own range, so callers pass choice
        // indices, semitones or levels as the host shows them.
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    /** Drains often enough for ramped and modulated parameters to arrive at their targets. */
    void settle (Oscillator& o)
    {
        // 24 drains of 32 samples cover 768 samples, about 8 ms at 96 kHz.
        for (int i = 0; i < 24; ++i)
            o.processParameterChangeQueue (block);
    }

    /** Oscillator 2 or 3 (number 1 or 2), delivered its current host values. */
    Oscillator& oscillator (int number)
    {
        // The module is kept in modules for the fixture's lifetime, so the returned reference
        // stays valid; modules holds pointers, so push_back never moves a module already handed
        // out.
        auto o = std::make_unique<Oscillator> (tree, voiceRate, clock, vintage, macros);
        o->sourceMixer = &mixer;
        o->mixerChannel = (std::uint32_t) number;
        // Each of the six waveform choices picks a bank entry; the maps differ only in choice 1,
        // which reads entry 1 for oscillator 2 and entry 2 for oscillator 3.
        const std::int32_t osc2Map[6] { 0, 1, 3, 4, 7, 8 }, osc3Map[6] { 0, 2, 3, 4, 7, 8 };
        std::copy_n (number == 1 ? osc2Map : osc3Map, 6, o->waveformToTable);
        o->setBuffers (number == 1 ? BufOsc2 : BufOsc3, *bank);
        o->setFmBuffer (fmBuffer());
        // Number 1 gives the ids "Osc2Waveform", "Osc2Detune" and so on, and mixer channel 1.
        const juce::String n (number + 1);
        o->initialiseParameters ("Osc" + n + "Waveform", "Osc" + n + "Detune", "Osc" + n + "Range", "Osc" + n + "State",
                                 "Osc" + n + "Amp", number);
        o->setSampleRate (voiceRate);
        o->updateParameters (block); // every parameter delivers its host value once
        modules.push_back (std::move (o));
        return *modules.back();
    }

    /** Oscillator 1 with the voice's switches it reads and a modulation mixer. */
    PulseWidthOscillator& pulseOscillator()
    {
        auto o = std::make_unique<PulseWidthOscillator> (tree, voiceRate, clock, vintage, macros);
        o->sourceMixer = &mixer;
        o->mixerChannel = 0;
        o->setBuffers (BufOsc1, *bank);
        o->setFmBuffer (fmBuffer());
        o->initialiseParameters ("Osc1Waveform", "Osc1Detune", "Osc1Range", "Osc1State", "Osc1Amp", 0);
        o->setSampleRate (voiceRate);
        o->updateParameters (block);
        // The two switches are fixture members, so every pulse oscillator built in one test reads
        // the same pair.
        oscModState.attachToValueTreeParameter (tree, "OscModState");
        osc3Control.attachToValueTreeParameter (tree, "Osc3ControlState");
        o->oscModStateParameter = &oscModState;
        o->osc3ControlParameter = &osc3Control;
        o->modSrcMixer = &modMixer;
        // The mod mixer writes into BufModMix, the same memory fmBuffer hands out as integers, so
        // FM values and the mixer output share one scratch buffer.
        modMixer._out = (*bank)[BufModMix].data();
        // The raw pointer is taken before ownership moves into modules, so the reference can still
        // be returned.
        pwo = o.get();
        modules.push_back (std::move (o));
        return *pwo;
    }

    // The FM buffer holds integers on the pitch scale the tests use, 65536 per octave; it reuses
    // the float storage of BufModMix.
    int* fmBuffer() { return reinterpret_cast<int*> ((*bank)[BufModMix].data()); }

    /** Renders seconds of audio in sub-blocks, as the voice does. */
    std::vector<float> render (Oscillator& o, double seconds)
    {
        // 0.5 s gives 48000 samples; the loop adds whole blocks, so a length that isn't a multiple
        // of 32 is rounded up.
        const auto n = (std::size_t) (seconds * voiceRate);
        std::vector<float> out;
        out.reserve (n);
        // The pointer is taken once and read after each processBlock, so every block must render
        // into the same buffer.
        const float* buf = o.osc._out;
        while (out.size() < n)
        {
            o.processBlock ((float) block);
            out.insert (out.end(), buf, buf + block);
        }
        return out;
    }

    // Crossings are counted about the signal's own mean so a DC offset in the waveform doesn't
    // skew the count; skip drops the first samples, and the helper's result times voiceRate is in
    // hertz.
    static double frequency (const std::vector<float>& x, std::size_t skip = 0)
    {
        double mean = 0.0;
        for (std::size_t i = skip; i < x.size(); ++i)
            mean += x[i];
        mean /= (double) (x.size() - skip);
        return krvtest::zeroCrossingFrequency (x.data() + skip, x.size() - skip, mean) * voiceRate;
    }

    // Members are built top to bottom: tree and macros need processor first. At teardown, modules
    // go first and processor last.
    KRVAudioProcessor processor;
    juce::AudioProcessorValueTreeState& tree = processor.getValueTreeState();
    vantik::ryn::mppi::TimeUnit clock;
    vantik::MacroManager macros { tree };
    VintageMod vintage;
    SourceMixer mixer;
    ModSrcMixer modMixer;
    std::unique_ptr<vantik::ScratchBank> bank = std::make_unique<vantik::ScratchBank>();
    vantik::StaticParameter oscModState, osc3Control;
    PulseWidthOscillator* pwo = nullptr;
    std::vector<std::unique_ptr<Oscillator>> modules;
};

/** The high part of a pulse: the fraction of samples above the middle between its two levels. */
double dutyCycle (const std::vector<float>& x, double width, std::size_t skip)
{
    // The midpoint between the two levels: low 0.124 − 1.9778 w and high 0.124 + 1.9778 (1 − w)
    // average to 0.124 + 1.9778 (0.5 − w); for w = 0.508 that is about 0.108.
    const double mid = 0.124 + 1.97777772 * (0.5 - width);
    std::size_t high = 0;
    for (std::size_t i = skip; i < x.size(); ++i)
        high += x[i] > mid;
    return (double) high / (double) (x.size() - skip);
}

/** Frequency of a pulse from its rising edges through the middle, with hysteresis against the ringing. */
double pulseFrequency (const std::vector<float>& x, double width, std::size_t skip)
{
    // A rising edge counts only once the signal passes mid + 0.5, and the next one only after it
    // has fallen below mid − 0.5, so ringing near the middle can't add edges.
    const double mid = 0.124 + 1.97777772 * (0.5 - width), h = 0.5;
    bool high = x[skip] > mid;
    std::size_t first = 0, last = 0, edges = 0;
    for (std::size_t i = skip + 1; i < x.size(); ++i)
    {
        if (! high && x[i] > mid + h)
        {
            high = true;
            // Only the first counted edge sets first; last moves with every edge.
            first = edges == 0 ? i : first;
            last = i;
            ++edges;
        }
        else if (high && x[i] < mid - h)
        {
            high = false;
        }
    }
    // edges − 1 whole periods lie between the first and last edges: three edges 2000 samples apart
    // give 2 × 96000 / 2000 = 96 Hz. Fewer than two edges give 0.
    return edges > 1 ? (double) (edges - 1) * voiceRate / (double) (last - first) : 0.0;
}

/** The medians of the samples below and above the middle: the pulse's two levels, past the ringing. */
std::pair<double, double> pulseLevels (const std::vector<float>& x, double width, std::size_t skip)
{
    const double mid = 0.124 + 1.97777772 * (0.5 - width);
    std::vector<float> lo, hi;
    for (std::size_t i = skip; i < x.size(); ++i)
        (x[i] > mid ? hi : lo).push_back (x[i]);
    auto median = [] (std::vector<float>& v)
    {
        // nth_element only partly sorts the copies, enough to put the middle element in place.
        std::nth_element (v.begin(), v.begin() + (std::ptrdiff_t) (v.size() / 2), v.end());
        return (double) v[v.size() / 2];
    };
    return { median (lo), median (hi) };
}
} // namespace

TEST_F (OscModules, PitchFollowsKeyRangeAndDetune)
{
    auto& osc = oscillator (1);
    set ("Osc2State", 1.0f);
    set ("Osc2Amp", 1.0f);
    set ("Osc2Waveform", 2.0f); // "Saw"

    // Each case gives a range index into _transp_arr, detune in semitones, key note and render
    // length; the pitch expected is key + 12 × transposition + detune.
    const struct { int range; float detune, key; double seconds; } cases[] = {
        { 3, 0.0f, 69.0f, 0.5 }, { 0, 0.0f, 60.0f, 4.0 }, { 1, 0.0f, 57.0f, 1.0 }, { 2, 0.0f, 69.0f, 0.5 },
        { 4, 0.0f, 69.0f, 0.5 }, { 5, 0.0f, 69.0f, 0.5 }, { 3, 7.0f, 57.0f, 0.5 }, { 3, -3.5f, 60.0f, 0.5 },
        { 0, 8.0f, 100.0f, 0.5 }, { 5, -8.0f, 30.0f, 0.5 } };

    for (const auto& c : cases)
    {
        set ("Osc2Range", (float) c.range);
        set ("Osc2Detune", c.detune);
        osc.setKeyPitch (c.key);
        settle (osc);
        // The range is stored in semitones, 12 times the octave transposition.
        EXPECT_EQ (osc.osc._pitch_range, 12.0f * (float) ParamOscRange::_transp_arr[c.range]);
        EXPECT_EQ (osc.detune, c.detune);

        const auto out = render (osc, c.seconds);
        const double expected = noteHz (c.key + 12.0 * ParamOscRange::_transp_arr[c.range] + c.detune);
        // A ratio within 5e-4 is under one cent of pitch error.
        EXPECT_NEAR (frequency (out, 64) / expected, 1.0, 5e-4) << "range " << c.range << " detune " << c.detune << " key " << c.key;
        ASSERT_TRUE (krvtest::allFiniteAndNormal (out.data(), out.size()));
    }
}

TEST_F (OscModules, OscillatorThreeDetuneUsesItsMultiplier)
{
    auto& osc3 = oscillator (2);
    set ("Osc3State", 1.0f);
    set ("Osc3Amp", 1.0f);
    set ("Osc3Detune", 1.0f);
    osc3.setKeyPitch (60.0f);
    settle (osc3);
    // Detune 1 at key 60 sounds as note 61.
    EXPECT_NEAR (frequency (render (osc3, 0.5), 64) / noteHz (61.0), 1.0, 5e-4);

    osc3.detuneMultiplier = 5.0f; // keyboard control off: five times the range
    // Calling the callback again with the raw value applies the new multiplier straight away,
    // without a trip through the queue: 1 × 5 gives 5 semitones, note 65.
    osc3.setOscDetuneCallback (osc3.detuneRaw);
    EXPECT_EQ (osc3.detune, 5.0f);
    EXPECT_NEAR (frequency (render (osc3, 0.5), 64) / noteHz (65.0), 1.0, 5e-4);

    // Oscillator 2 ignores the multiplier.
    auto& osc2 = oscillator (1);
    // For oscillator 2 the callback stores the value unchanged, as the next check expects.
    osc2.detuneMultiplier = 5.0f;
    osc2.setOscDetuneCallback (1.0f);
    EXPECT_EQ (osc2.detune, 1.0f);
}

TEST_F (OscModules, WaveformChoicesReadTheirBankEntries)
{
    for (int number : { 1, 2 })
    {
        auto& osc = oscillator (number);
        // The same choice-to-entry maps the fixture installs.
        const int entries[2][6] = { { 0, 1, 3, 4, 7, 8 }, { 0, 2, 3, 4, 7, 8 } };
        const juce::String id = number == 1 ? "Osc2Waveform" : "Osc3Waveform";
        for (int choice = 0; choice < 6; ++choice)
        {
            // Taken before each change, so the check below proves a table switch leaves the phase
            // where it was.
            const auto phase = osc.osc._wt._phase;
            set (id, (float) choice);
            // One drain is enough for a choice to reach the core.
            osc.processParameterChangeQueue (block);
            const auto& entry = osc.waveformManager._entries[(std::size_t) entries[number - 1][choice]];
            EXPECT_EQ (osc.osc._wt._table, entry._table.data()) << number << " " << choice;
            EXPECT_EQ (osc.osc._dc, entry._dc);
            EXPECT_EQ (osc.osc._wt._phase, phase); // the phase stays
        }
    }
}

TEST_F (OscModules, LevelAndStateDriveTheMixerChannel)
{
    auto& osc = oscillator (1);
    auto& channel = mixer.channel (1);
    EXPECT_EQ (channel._buf, (*bank)[BufOsc2].data());
    EXPECT_EQ (channel._src, &osc.osc);

    set ("Osc2State", 1.0f);
    set ("Osc2Amp", 0.5f);
    settle (osc);
    // The channel volume is four times the level: 0.5 gives 2.0, and 1.0 gives 4.0 further down.
    EXPECT_NEAR (channel._vol, 2.0f, 1e-5f);
    EXPECT_NEAR (channel._gain.get_target(), 2.0f, 1e-5f);

    set ("Osc2State", 0.0f);
    osc.processParameterChangeQueue (block);
    // Switching the state off clears the on flag and sends the gain target to zero.
    EXPECT_EQ (channel._on, 0.0f);
    EXPECT_EQ (channel._gain.get_target(), 0.0f);

    // The vintage term adds the oscillator's weight times the offset; the sum is held to 0..1.
    set ("Osc2State", 1.0f);
    vintage.offset = 1.0f;
    set ("Osc2Amp", 0.25f);
    settle (osc);
    // With offset 1 the expectation puts this oscillator's weight at −0.029119, so 0.25 becomes
    // 0.220881 before the factor of four.
    EXPECT_NEAR (channel._vol, 4.0f * (0.25f - 0.029119f), 1e-4f);
    // 1.7 is held to a level of 1, giving volume 4; −0.2 is held to 0.
    osc.setOscAmpCallback (1.7f);
    EXPECT_EQ (channel._vol, 4.0f);
    EXPECT_EQ (osc.amp, 1.0f);
    osc.setOscAmpCallback (-0.2f);
    EXPECT_EQ (channel._vol, 0.0f);
}

TEST_F (OscModules, SilentOscillatorKeepsItsPhaseRunning)
{
    auto& osc = oscillator (1);
    set ("Osc2State", 1.0f);
    set ("Osc2Amp", 1.0f);
    osc.setKeyPitch (64.0f);
    settle (osc);
    // Snapping the gain to its target lets the render start at full level.
    mixer.channel (1)._gain.snap();
    render (osc, 0.01);

    set ("Osc2Amp", 0.0f); // the gain glides to 0 over 64 samples, then rendering stops
    settle (osc);
    // Two blocks are 64 samples, but only the mixer moves the gain, so the channel still reads as
    // sounding here.
    osc.processBlock (32.0f);
    osc.processBlock (32.0f);
    EXPECT_FALSE (osc.isChannelSilent());
    mixer.process_block_begin (64); // the mixer moves the gain
    EXPECT_TRUE (osc.isChannelSilent());

    float* buf = (*bank)[BufOsc2].data();
    std::fill (buf, buf + block, 42.0f);
    const auto phase = osc.osc._wt._phase;
    const auto step = osc.osc._wt._step;
    // The expected phase wraps with the table mask in the upper 32 bits and all 32 lower bits
    // kept.
    const auto mask = ((std::uint64_t) osc.osc._wt._mask << 32) | 0xFFFFFFFFull;
    for (int b = 0; b < 10; ++b)
        osc.processBlock ((float) block);
    EXPECT_EQ (buf[0], 42.0f); // nothing rendered
    // Ten silent blocks still advance the phase by 320 steps.
    EXPECT_EQ (osc.osc._wt._phase, (phase + 10 * block * step) & mask);

    // Raised again, it resumes in phase.
    set ("Osc2Amp", 1.0f);
    settle (osc);
    // The value at the current phase must be the first sample once rendering resumes, so no phase
    // was lost.
    const float expected = osc.osc._wt.read();
    osc.processBlock ((float) block);
    EXPECT_EQ (buf[0], expected);
}

TEST_F (OscModules, FrequencyModulationBlockRateAndPerSample)
{
    auto& osc = oscillator (1);
    set ("Osc2State", 1.0f);
    set ("Osc2Amp", 1.0f);
    osc.setKeyPitch (57.0f);
    settle (osc);

    osc.setFmMode (true);
    // 65536 lifts note 57 by an octave to 69.
    osc.setPrevFmVal (65536); // one octave
    EXPECT_NEAR (frequency (render (osc, 0.5), 64) / noteHz (69.0), 1.0, 5e-4);

    // 65536 × 7 / 12 truncates to 38229, a fifth (note 64) within 0.0001 semitone.
    std::fill_n (fmBuffer(), vantik::scratchBufferLength, 65536 * 7 / 12);
    osc.setFmSampleState (true);
    EXPECT_NEAR (frequency (render (osc, 0.5), 64) / noteHz (64.0), 1.0, 5e-4);

    osc.setFmMode (false);
    EXPECT_NEAR (frequency (render (osc, 0.5), 64) / noteHz (57.0), 1.0, 5e-4);
}

TEST_F (OscModules, ChangesArriveOnlyThroughTheDrainWithoutAllocating)
{
    auto& osc = oscillator (1);
    set ("Osc2State", 1.0f);
    settle (osc);
    auto& channel = mixer.channel (1);

    // A host thread's change waits in the module's queue until the audio thread drains it.
    processor.getAudioThread().markCurrent();
    // With the test thread marked as the audio thread, these writes from another thread must wait
    // in the module's queue.
    std::thread host ([this] { set ("Osc2Amp", 0.75f); set ("Osc2Waveform", 3.0f); set ("Osc2Range", 5.0f); });
    host.join();
    // Range 5 would give 24, so _transp_arr[5] is 2 octaves; level 0.75 would give target 3.0.
    EXPECT_NE (osc.osc._pitch_range, 24.0f);
    EXPECT_NE (channel._gain.get_target(), 3.0f);

    long allocations = 0;
    {
        krvtest::AllocationProbe probe;
        for (int i = 0; i < 24; ++i)
        {
            osc.processParameterChangeQueue (block);
            osc.processBlock ((float) block);
        }
        // Frees are counted as well as allocations, so either one fails the test.
        allocations = probe.count() + probe.releases();
    }
    if (krvtest::AllocationProbe::isActive())
    {
        EXPECT_EQ (allocations, 0);
    }
    EXPECT_EQ (osc.osc._pitch_range, 24.0f);
    EXPECT_NEAR (channel._gain.get_target(), 3.0f, 1e-5f);
    // Waveform choice 3 maps to bank entry 4 for oscillator 2.
    EXPECT_EQ (osc.osc._wt._table, osc.waveformManager._entries[4]._table.data());
}

TEST_F (OscModules, PulseWidthsOfTheThreeRectangles)
{
    auto& osc = pulseOscillator();
    osc.setKeyPitch (48.0f);
    mixer.channel (0)._gain.snap();

    // Choices 3, 4 and 5 preset widths 0.508, 0.735 and 0.845; PWM adds half its value, 0.508 +
    // 0.1 = 0.608, and the result is held to 0.025..0.975, so ±1 gives the ends; offset 0.1
    // narrows the width by 0.0205362.
    const struct { int choice; float pwm, vintageOffset; double width; } cases[] = {
        { 3, 0.0f, 0.0f, 0.508 }, { 4, 0.0f, 0.0f, 0.735 }, { 5, 0.0f, 0.0f, 0.845 },
        { 3, 0.2f, 0.0f, 0.608 }, { 3, 1.0f, 0.0f, 0.975 }, { 3, -1.0f, 0.0f, 0.025 },
        { 5, 0.0f, 0.1f, 0.845 - 0.0205362 }, { 4, -0.5f, 0.0f, 0.485 } };

    for (const auto& c : cases)
    {
        vintage.offset = c.vintageOffset;
        set ("Osc1Waveform", (float) c.choice);
        set ("Osc1PWM", c.pwm);
        settle (osc);
        EXPECT_TRUE (osc.pulseMode.load());

        const auto out = render (osc, 0.5);
        EXPECT_NEAR (osc.currentWidth(), c.width, 1e-5); // the width moved at the first block
        EXPECT_NEAR (dutyCycle (out, c.width, 64), c.width, 0.004) << c.choice << " pwm " << c.pwm;
        EXPECT_NEAR (pulseFrequency (out, c.width, 64) / noteHz (48.0), 1.0, 5e-4);

        // Levels: 0.124 - 1.9778 w low, 0.124 + 1.9778 (1 - w) high; the mean stays 0.124.
        const std::size_t cycles = (std::size_t) (noteHz (48.0) * 0.4);
        const auto span = (std::size_t) ((double) cycles * voiceRate / noteHz (48.0));
        double mean = 0.0;
        for (std::size_t i = 0; i < span; ++i)
            mean += out[9600 + i];
        EXPECT_NEAR (mean / (double) span, 0.124, 0.01);
        const auto [lo, hi] = pulseLevels (out, c.width, 64);
        EXPECT_NEAR (lo, 0.124 - 1.97777772 * c.width, 0.02);
        EXPECT_NEAR (hi, 0.124 + 1.97777772 * (1.0 - c.width), 0.02);
        ASSERT_TRUE (krvtest::allFiniteAndNormal (out.data(), out.size()));
    }
}

TEST_F (OscModules, PulseOscillatorBehavesAsAnyOscillatorOnTheFirstThreeChoices)
{
    auto& osc = pulseOscillator();
    osc.setKeyPitch (60.0f);
    set ("Osc1Waveform", 2.0f); // "Saw": the rising sawtooth, no second core
    settle (osc);
    EXPECT_FALSE (osc.pulseMode.load());
    // On the plain choices the first core reads entry 3 and the second core keeps entry 2.
    EXPECT_EQ (osc.osc._wt._table, osc.waveformManager._entries[3]._table.data());
    EXPECT_EQ (osc.osc2._wt._table, osc.waveformManager._entries[2]._table.data());
    render (osc, 0.01);

    // Into "Square": the first core keeps its table and phase, only the falling sawtooth is added.
    const auto phase = osc.osc._wt._phase;
    set ("Osc1Waveform", 3.0f);
    osc.processParameterChangeQueue (block);
    EXPECT_EQ (osc.osc._wt._table, osc.waveformManager._entries[3]._table.data());
    EXPECT_EQ (osc.osc._wt._phase, phase);
    // "Square" presets width 0.508, the first of the three rectangles.
    EXPECT_EQ (osc.widthPreset, 0.508f);

    set ("Osc1Waveform", 0.0f); // "Tri"
    osc.processParameterChangeQueue (block);
    EXPECT_FALSE (osc.pulseMode.load());
    EXPECT_EQ (osc.osc._wt._table, osc.waveformManager._entries[0]._table.data());
    EXPECT_EQ (osc.osc2._wt._table, osc.waveformManager._entries[2]._table.data());

    // Oscillator 1's detune is a plain queued parameter acting on both cores.
    set ("Osc1Detune", 7.0f);
    settle (osc);
    // Both cores get the detune, so key 60 sounds as note 67.
    EXPECT_EQ (osc.osc._pitch_detune, 7.0f);
    EXPECT_EQ (osc.osc2._pitch_detune, 7.0f);
    EXPECT_NEAR (frequency (render (osc, 0.5), 64) / noteHz (67.0), 1.0, 5e-4);
}

TEST_F (OscModules, PulseOscillatorModulatesItselfPerSample)
{
    auto& osc = pulseOscillator();
    osc.setKeyPitch (48.0f);
    set ("Osc1Waveform", 3.0f);
    settle (osc);

    // The right source (noise) held at 1 and fully crossfaded in: the smoothed mix settles at 1.
    std::vector<float> one (8192, 1.0f);
    modMixer.set_source (ModSrcMixer::SrcNoise, one.data());
    modMixer.set_mix (1.0f);
    modMixer._mix.snap();
    osc.modAmount = 65536.0f; // one octave per unit
    osc.setFmMode (true);
    osc.setPrevFmVal (65536); // each block starts from the voice's block value

    set ("OscModState", 1.0f);
    set ("Osc3ControlState", 0.0f);
    const auto modulated = render (osc, 0.5);
    printf ("\n");
    // Measured from sample 9600, 0.1 s in, past the mix smoothing; the pitch expected is one
    // octave above key 48.
    EXPECT_NEAR (pulseFrequency (modulated, 0.508, 9600) / noteHz (60.0), 1.0, 5e-4);
    EXPECT_NEAR (dutyCycle (modulated, 0.508, 9600), 0.508, 0.006);

    // With oscillator 3 under keyboard control and per-sample FM, the FM buffer drives both cores.
    set ("Osc3ControlState", 1.0f);
    osc.setFmSampleState (true);
    std::fill_n (fmBuffer(), vantik::scratchBufferLength, 65536 * 7 / 12);
    // The buffer's fifth moves key 48 to note 55.
    EXPECT_NEAR (pulseFrequency (render (osc, 0.5), 0.508, 64) / noteHz (55.0), 1.0, 5e-4);

    // Oscillator modulation off: the key pitch alone.
    set ("OscModState", 0.0f);
    EXPECT_NEAR (pulseFrequency (render (osc, 0.5), 0.508, 64) / noteHz (48.0), 1.0, 5e-4);
}

TEST_F (OscModules, SilentPulseOscillatorAdvancesBothCores)
{
    auto& osc = pulseOscillator();
    set ("Osc1Waveform", 4.0f);
    set ("Osc1State", 0.0f);
    settle (osc);
    mixer.channel (0)._gain.snap();
    osc.setKeyPitch (60.0f);
    // Both cores recompute their steps from the new key, so the phase checks below see a moving
    // phase.
    osc.osc.update_pitch();
    osc.osc2.update_pitch();

    float* buf = (*bank)[BufOsc1].data();
    std::fill (buf, buf + block, 42.0f);
    const auto p1 = osc.osc._wt._phase, p2 = osc.osc2._wt._phase;
    osc.processBlock ((float) block);
    // Nothing is written to the buffer, yet both phases move.
    EXPECT_EQ (buf[0], 42.0f);
    EXPECT_NE (osc.osc._wt._phase, p1);
    EXPECT_NE (osc.osc2._wt._phase, p2);

    osc.pwm.set (0.5f);
    osc.clearBuffers(); // a voice reset also settles the width ramp
    EXPECT_EQ (osc.pwm.get_current(), 0.5f);
}

TEST_F (OscModules, VoiceSourcesRenderWithoutAllocatingOrDenormals)
{
    // The sources of one voice wired through the bank, run in the order a voice runs them.
    auto& osc1 = pulseOscillator();
    auto& osc2 = oscillator (1);
    auto& osc3 = oscillator (2);
    NoiseGen noise;
    noise.set_sample_freq (voiceRate);
    noise._out = (*bank)[BufNoise].data();
    mixer.set_sample_freq (voiceRate);
    mixer._out = (*bank)[BufVoice].data();
    mixer.channel (SourceMixer::ChnNoise)._buf = noise._out;
    mixer.channel (SourceMixer::ChnFeedback)._buf = (*bank)[BufExtInput].data();
    // The feedback input is zeroed, so the feedback channel adds only silence.
    std::fill_n ((*bank)[BufExtInput].data(), vantik::scratchBufferLength, 0.0f);
    modMixer.set_source (ModSrcMixer::SrcOsc3, osc3.osc._out);
    modMixer.set_source (ModSrcMixer::SrcNoise, noise._out);

    set ("Osc1Waveform", 4.0f);
    set ("Osc2State", 1.0f);
    set ("Osc3State", 1.0f);
    set ("OscModState", 1.0f);
    set ("Osc3ControlState", 1.0f);
    mixer.channel (SourceMixer::ChnNoise).set_vol (2.0f);
    modMixer.set_mix (0.3f);
    const float scale = ModSrcMixer::mod_scale (0.4f);
    osc1.modAmount = scale;
    for (auto* o : { static_cast<Oscillator*> (&osc1), &osc2, &osc3 })
    {
        o->setKeyPitch (55.0f);
        o->setFmMode (true);
    }

    processor.getAudioThread().markCurrent();
    std::vector<float> voice;
    voice.reserve (200 * block);
    long allocations = 0;
    {
        krvtest::AllocationProbe probe;
        std::int32_t fm = 0;
        float previous = 0.0f;
        for (int b = 0; b < 200; ++b)
        {
            for (auto* o : { static_cast<Oscillator*> (&osc1), &osc2, &osc3 })
                o->processParameterChangeQueue (block);

            // Decided again each block from oscillator 3's state, and given to the mod mixer and
            // all three modules.
            const bool perSample = modMixer.needs_per_sample (osc3.osc);
            modMixer._per_sample = perSample;
            for (auto* o : { static_cast<Oscillator*> (&osc1), &osc2, &osc3 })
                o->setFmSampleState (perSample);

            noise.process_block (block);
            // Even blocks take the per-sample path for oscillator 3; odd blocks render oscillator
            // 3 first and then mix at block rate, so both paths run.
            const auto r = b % 2 == 0 ? modMixer.process_osc3_per_sample (osc3.osc, block, scale, fm)
                                      : (osc3.processBlock ((float) block), modMixer.process_block (block, scale));
            // The FM value from this block becomes every module's starting value.
            fm = r.fm;
            for (auto* o : { static_cast<Oscillator*> (&osc1), &osc2, &osc3 })
                o->setPrevFmVal (fm);
            osc1.processBlock ((float) block);
            osc2.processBlock ((float) block);

            // The first 100 blocks mix without feedback; the last 100 feed half of each output
            // sample back into the next.
            if (b < 100)
            {
                mixer.process_block_no_feedback (block);
            }
            else
            {
                mixer.begin_feedback_block (block);
                mixer.set_feedback_level (0.5f, 0.0f, 0.0f);
                for (int i = 0; i < block; ++i)
                    previous = 0.5f * mixer.process_feedback_sample (previous);
                mixer.end_feedback_block();
            }
            voice.insert (voice.end(), mixer._out, mixer._out + block);
        }
        allocations = probe.count() + probe.releases();
    }

    if (krvtest::AllocationProbe::isActive())
    {
        EXPECT_EQ (allocations, 0);
    }
    EXPECT_TRUE (krvtest::allFiniteAndNormal (voice.data(), voice.size()));
    // Samples 3200 to 6399 are the 100 feedback blocks.
    EXPECT_GT (krvtest::rms (voice.data() + 3200, 3200), 0.05);
    // Every sample must stay inside these bounds, feedback half included.
    for (float v : voice)
        ASSERT_TRUE (v >= -0.9640277f && v <= 1.1071489f);
}

TEST_F (OscModules, DetuneModulatedBeyondItsRangeIsNotClamped)
{
    auto& osc = oscillator (1);
    set ("Osc2Detune", 8.0f);
    set ("Osc2DetuneEnvAttack", 1.0f); // one beat: half a second at 120 beats per minute
    set ("Osc2DetuneEnvAmp", 1.0f);    // ten semitones per unit of envelope
    settle (osc);
    EXPECT_EQ (osc.detune, 8.0f);

    osc.noteOn (60, 1.0f);
    // 750 blocks × 32 samples = 24000 samples, a quarter second at 96 kHz.
    for (int b = 0; b < 750; ++b) // a quarter second
        osc.processParameterChangeQueue (block);
    // At a quarter of a half-second attack, the envelope lies between 0.4 and 0.6, so detune lies
    // between 12 and 14 semitones, past the upper bound of 8.
    EXPECT_GT (osc.detune, 8.0f + 10.0f * 0.4f);
    EXPECT_LT (osc.detune, 8.0f + 10.0f * 0.6f);
    EXPECT_EQ (osc.osc._pitch_detune, osc.detune);

    // The level stays held to its range however far it is modulated.
    set ("Osc2Amp", 1.0f);
    set ("Osc2AmpEnvAttack", 0.0f);
    set ("Osc2AmpEnvAmp", 1.0f);
    settle (osc);
    osc.noteOn (60, 1.0f);
    settle (osc);
    // The level stays at most 1 and the channel volume at most 4.
    EXPECT_LE (osc.amp, 1.0f);
    EXPECT_LE (mixer.channel (1)._vol, 4.0f);
}
