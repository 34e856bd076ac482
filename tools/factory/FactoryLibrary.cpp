/*
 * Defines the factory patch library as data and turns each patch into processor state and a saved
 * patch. buildPatches runs once, through getPatches, and expands small helpers into flat lists of
 * parameter settings. applyPatch resets every parameter to its default and clears the macro
 * mappings and MIDI modulation curves. It then sets and checks each setting, and only afterwards
 * builds macro mappings whose amounts are measured from the values just set. writeLibrary runs
 * applyPatch and then the patch manager's save for each patch in list order, with makeSaveRequest
 * turning the patch's metadata into properties, and it stops at the first failure.
 */
#include "FactoryLibrary.h"

#include "PluginProcessor.h"
#include "synth/ParameterIDs.h"
#include "VK_Shared_Lib/parameters/VK_MacroManager.h"
#include "VK_Shared_Lib/parameters/VK_MacroProcessorParameter.h"

#include <cmath>
#include <map>

namespace FactoryLibrary
{
namespace
{
using namespace ParameterIDs;
namespace XMod = vantik::XModParameterIDs;

// Choice values, named as the parameters show them.
namespace Wave
{
    // These are the oscillator waveform choices as the plain values a setting stores. applyPatch
    // converts them with convertTo0to1 like any other value and rejects any value outside the
    // parameter's range.
    constexpr float tri = 0, triSaw = 1, saw = 2, square = 3, rectWide = 4, rectNarrow = 5;
}
namespace Feet
{
    // These are the oscillator range choices in the order the parameter lists them. From f32 to f2
    // each step halves the footage, which in the usual organ sense is one octave up.
    constexpr float lo = 0, f32 = 1, f16 = 2, f8 = 3, f4 = 4, f2 = 5;
}
namespace Keys
{
    // These are the values for PolyState; they pass the same range check and hold check as every
    // other setting.
    constexpr float poly = 0, legato = 1, mono = 2;
}

// Switch values for the on/off state parameters, so a patch can read { Osc2State, on } instead of
// a bare 1.
constexpr float on = 1.0f, off = 0.0f;

/** A modulatable parameter's own modulation setting, e.g. sub (FilterFrequency, XMod::LfoDepth). */
juce::String sub (const juce::String& base, const juce::String& suffix) { return base + suffix; }

/** What almost every playable patch shares: the four-stage envelopes with their own release. */
std::vector<Setting> playable (std::initializer_list<Setting> settings)
{
    // EnvType goes first so that a patch listing EnvType itself overrides it, because applyPatch
    // sets values in vector order and the last write wins. Setting 1 here also means the release
    // override in applyPatch, which fires only when EnvType's normalised value is 0, does not
    // apply to patches built through this helper.
    std::vector<Setting> all { { EnvType, 1.0f } };
    // The caller's settings are copied in after EnvType, keeping their order.
    all.insert (all.end(), settings);
    return all;
}

/** The settings of a parameter's own LFO: period in beats, depth, shape (0 sine, 1 triangle,
    2 square, 3 rising ramp, 5 falling ramp, 8 and 9 wandering noise). */
std::vector<Setting> lfo (const juce::String& id, float beats, float depth, float shape = 0.0f)
{
    // Expands to three sub-parameter settings whose ids are the base id with a suffix appended.
    // For example, lfo (FilterFrequency, 8, 0.06) gives the LfoRate entry 8, the LfoDepth entry
    // 0.06 and the LfoShape entry 0. Each built id must exist in the value tree, or applyPatch
    // fails with "no parameter".
    return { { sub (id, XMod::LfoRate), beats }, { sub (id, XMod::LfoDepth), depth }, { sub (id, XMod::LfoShape), shape } };
}

/** A parameter's own envelope: attack, decay and slope times in beats, the slope's start level
    and the amount (-1 to 1). A slope of 256 beats holds the level for as long as a key is. */
std::vector<Setting> env (const juce::String& id, float attack, float decay, float level, float amount, float slope = 256.0f, float release = 0.5f)
{
    // The six settings come out in a fixed order: attack, decay, slope, level, release, amount.
    // For example, env (Osc3Amp, 4, 0, 1, 0.45) yields attack 4, decay 0, slope 256, level 1,
    // release 0.5 and amount 0.45. The percussive patches pass a slope of 0 and a short release
    // instead of the defaults.
    return { { sub (id, XMod::EnvAttack), attack }, { sub (id, XMod::EnvDecay), decay }, { sub (id, XMod::EnvSustainTime), slope },
             { sub (id, XMod::EnvSustainLevel), level }, { sub (id, XMod::EnvRelease), release }, { sub (id, XMod::EnvAmp), amount } };
}

// Concatenates setting lists so a patch reads playable (...) + lfo (...) + hall (...). The left
// list is taken by value and grown, so no caller's list changes. Because settings apply in order,
// a later list overrides an earlier one on the same id.
std::vector<Setting> operator+ (std::vector<Setting> a, const std::vector<Setting>& b)
{
    // Appending b keeps its order, so in a chain like a + b + c the settings of c are applied
    // last.
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

/** Reverb settings: a room that dies away in a second or two up to a hall of about four seconds. */
std::vector<Setting> room (float mix, float size = 0.35f, float decay = 0.35f)
{
    // Turns the reverb on as well as setting its mix, size and decay. Appended after a patch's own
    // list, these four values override any reverb settings written there.
    return { { ReverbState, 1.0f }, { ReverbMix, mix }, { ReverbSize, size }, { ReverbDecay, decay } };
}

// Produces the same four settings as room, only with a larger default size and a slightly longer
// decay.
std::vector<Setting> hall (float mix, float size = 0.7f, float decay = 0.38f)
{
    // Every room and hall call in this file passes all three values, so neither helper's defaults
    // are used here and the two names differ only in intent.
    return room (mix, size, decay);
}

/** The mod wheel's vibrato: the oscillators follow the global LFO, at nothing until the wheel moves. */
std::vector<Setting> wheelVibrato (float beats = 0.36f)
{
    // Turns the oscillator modulation on at full mix from the global LFO, with its rate set from
    // the beats argument. OscModAmount starts at 0, so nothing is heard until that amount is
    // raised. Pulse Width Lead maps a macro onto OscModAmount to raise it.
    return { { OscModState, on }, { OscModMix, 1.0f }, { ModMixRight, 1.0f }, { GlobalLfoRate, beats }, { OscModAmount, 0.0f } };
}

// Patches are pushed in the order writeLibrary saves them, and each one's position becomes its
// alpha property, so inserting a patch renumbers every patch after it. Each entry holds the name,
// category, types, timbres, notes, settings, macro mappings and macro labels, in that order. A
// mapping holds a macro number from 1 to 4, a parameter id, a target in the parameter's own units
// and, optionally, a curve number.
std::vector<PatchDefinition> buildPatches()
{
    std::vector<PatchDefinition> patches;

    //==============================================================================
    patches.push_back ({ initPatchName, "Init", {}, {},
                         "Every control at its default: one sawtooth through the open filter.",
                         {}, {}, {} });

    //==============================================================================
    // Bass
    patches.push_back ({ "Round Sub Bass", "Bass", { "Mono", "Sub" }, { "Warm", "Dark" },
        "A triangle and a square an octave apart under a low filter: deep and round. Brightness opens the filter, "
        "Punch adds a filter blip to each note, Growl brings in a sawtooth an octave up.",
        playable ({ { Osc1Waveform, Wave::tri }, { Osc1Range, Feet::f16 },
                    { Osc2State, on }, { Osc2Waveform, Wave::square }, { Osc2Range, Feet::f32 }, { Osc2Amp, 0.45f },
                    { Osc3State, on }, { Osc3Waveform, 2.0f }, { Osc3Range, Feet::f8 }, { Osc3Amp, 0.0f },
                    { FilterFrequency, 380.0f }, { FilterEmphasis, 0.1f }, { FilterContour, 20.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.3f }, { FilterSustain, 0.3f }, { FilterRelease, 0.1f },
                    { VcaAttack, 0.002f }, { VcaDecay, 0.4f }, { VcaSustain, 0.9f }, { VcaRelease, 0.08f },
                    { PolyState, Keys::mono }, { OutputGain, 0.46f } }),
        { { 1, FilterFrequency, 2400.0f, 3 }, { 2, FilterContour, 60.0f }, { 3, Osc3Amp, 0.5f } }, { "Brightness", "Punch", "Growl" } });

    // Acid Squelch has four mappings and four labels, which is the most the save request keeps
    // (macro_label1 to macro_label4). The Slide macro takes Glide from 0.06 to 0.25, and that
    // distance is measured only after every setting, including LegatoPortamento, is in place.
    patches.push_back ({ "Acid Squelch", "Bass", { "Mono", "Sequence" }, { "Resonant", "Aggressive" },
        "A single sawtooth into a resonant filter with a snappy contour; legato notes slide. Cutoff and Resonance "
        "are the two knobs to ride, Accent deepens the contour, Slide lengthens the glide.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f16 },
                    { FilterFrequency, 160.0f }, { FilterEmphasis, 0.78f }, { FilterContour, 54.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.2f }, { FilterSustain, 0.0f }, { FilterRelease, 0.1f },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.3f }, { VcaSustain, 0.7f }, { VcaRelease, 0.05f },
                    { PolyState, Keys::legato }, { LegatoPortamento, on }, { Glide, 0.06f },
                    { ContourVelAmount, 0.5f }, { VelocityDestination, 2.0f }, { OutputGain, 0.30f } }),
        { { 1, FilterFrequency, 1400.0f, 3 }, { 2, FilterEmphasis, 0.95f }, { 3, FilterContour, 90.0f }, { 4, Glide, 0.25f } },
        { "Cutoff", "Resonance", "Accent", "Slide" } });

    // Three Osc Growl turns ExternalInputState on with ExternalInputAmp at 0, so the feedback path
    // is silent until the Drive macro moves. The 0 start also gives the mapping a distance to
    // cover, since applyPatch rejects a mapping whose normalised amount is under 0.001.
    patches.push_back ({ "Three Osc Growl", "Bass", { "Mono", "Layered" }, { "Fat", "Aggressive" },
        "Two detuned sawtooths and a square an octave down, pushed into the mixer with a touch of vintage drift. "
        "Cutoff opens it, Detune spreads the sawtooths, Drive feeds the output back into the mixer.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f16 },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f16 }, { Osc2Detune, 0.08f }, { Osc2Amp, 0.8f },
                    { Osc3State, on }, { Osc3Waveform, Wave::square }, { Osc3Range, Feet::f32 }, { Osc3Amp, 0.55f },
                    { ExternalInputState, on }, { ExternalInputAmp, 0.0f },
                    { FilterFrequency, 520.0f }, { FilterEmphasis, 0.25f }, { FilterContour, 36.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.35f }, { FilterSustain, 0.25f }, { FilterRelease, 0.12f },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.5f }, { VcaSustain, 0.85f }, { VcaRelease, 0.1f },
                    { PolyState, Keys::mono }, { Vintage, 0.3f }, { OutputGain, 0.50f } }),
        { { 1, FilterFrequency, 2000.0f, 3 }, { 2, Osc2Detune, 0.3f }, { 3, ExternalInputAmp, 3.0f, 3 } }, { "Cutoff", "Detune", "Drive" } });

    // Plucked Bass uses a negative Osc2Detune, which passes only if the detune range reaches below
    // 0. The Sustain macro maps VcaSustain from 0 to 0.7, so at rest each note decays to silence.
    patches.push_back ({ "Plucked Bass", "Bass", { "Mono", "Percussive" }, { "Punchy", "Woody" },
        "A pulse and a sawtooth with a short filter blip and a decaying amplifier, like a plucked string bass. "
        "Pluck Length lets the filter ring longer, Tone opens it, Sustain holds the note.",
        playable ({ { Osc1Waveform, Wave::square }, { Osc1Range, Feet::f16 }, { Osc1PWM, 0.3f },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f16 }, { Osc2Detune, -0.05f }, { Osc2Amp, 0.6f },
                    { FilterFrequency, 260.0f }, { FilterEmphasis, 0.35f }, { FilterContour, 48.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.12f }, { FilterSustain, 0.0f }, { FilterRelease, 0.1f },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.7f }, { VcaSustain, 0.0f }, { VcaRelease, 0.1f },
                    { PolyState, Keys::mono }, { GainVelAmount, 0.4f }, { OutputGain, 0.41f } }),
        { { 1, FilterDecay, 0.6f }, { 2, FilterFrequency, 900.0f }, { 3, VcaSustain, 0.7f } }, { "Pluck Length", "Tone", "Sustain" } });

    // In Feedback Bass, the Snap macro maps FilterDecay from 0.25 down to 0.08, which gives a
    // negative amount. That is allowed, since applyPatch checks only the amount's size against
    // 0.001.
    patches.push_back ({ "Feedback Bass", "Bass", { "Mono", "Drive" }, { "Gritty", "Punchy" },
        "A sawtooth and a narrow pulse with the output fed back into the mixer: the feedback path saturates and "
        "thickens the low end. Grit turns the feedback up, Cutoff opens the filter, Snap shortens the filter blip.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f16 },
                    { Osc2State, on }, { Osc2Waveform, Wave::rectNarrow }, { Osc2Range, Feet::f16 }, { Osc2Detune, -0.04f }, { Osc2Amp, 0.6f },
                    { ExternalInputState, on }, { ExternalInputAmp, 1.2f },
                    { FilterFrequency, 300.0f }, { FilterEmphasis, 0.3f }, { FilterContour, 42.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.25f }, { FilterSustain, 0.2f }, { FilterRelease, 0.08f },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.4f }, { VcaSustain, 0.8f }, { VcaRelease, 0.06f },
                    { PolyState, Keys::mono }, { OutputGain, 0.47f } }),
        { { 1, ExternalInputAmp, 6.0f, 3 }, { 2, FilterFrequency, 1600.0f, 3 }, { 3, FilterDecay, 0.08f } }, { "Grit", "Cutoff", "Snap" } });

    // In Reese Glide, the lfo settings are appended after the playable list. The Movement macro
    // targets the LFO's depth sub-parameter, built by the same sub call, moving it from 0.06 to
    // 0.2 while leaving the cutoff itself alone.
    patches.push_back ({ "Reese Glide", "Bass", { "Legato", "Glide" }, { "Dark", "Wide" },
        "Two sawtooths a few cents apart beat slowly against each other; legato notes glide into each other and "
        "the filter breathes over two bars. Detune widens the beating, Glide slows the slide, Movement deepens the filter's swell.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f16 },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f16 }, { Osc2Detune, 0.14f }, { Osc2Amp, 0.9f },
                    { FilterFrequency, 420.0f }, { FilterEmphasis, 0.2f }, { FilterContour, 12.0f },
                    { FilterAttack, 0.01f }, { FilterDecay, 0.5f }, { FilterSustain, 0.6f }, { FilterRelease, 0.2f },
                    { VcaAttack, 0.005f }, { VcaDecay, 0.3f }, { VcaSustain, 1.0f }, { VcaRelease, 0.12f },
                    { PolyState, Keys::legato }, { LegatoPortamento, on }, { Glide, 0.1f }, { OutputGain, 0.44f } })
            + lfo (FilterFrequency, 8.0f, 0.06f),
        { { 1, Osc2Detune, 0.4f }, { 2, Glide, 0.4f }, { 3, sub (FilterFrequency, XMod::LfoDepth), 0.2f } }, { "Detune", "Glide", "Movement" } });

    // In Wobble Bass, the Rate macro maps the cutoff LFO's rate from 0.5 down to 0.125 with curve
    // 9. curveOf records that curve the first time the id appears, so any other mapping to the
    // rate would have to use curve 9 too. FilterContour is 0 here, so the filter moves only
    // through the LFO.
    patches.push_back ({ "Wobble Bass", "Bass", { "Mono", "Rhythmic" }, { "Aggressive", "Moving" },
        "A square and a sawtooth under a resonant filter that the cutoff's own LFO opens and closes every half beat, "
        "in time with the song. Wobble deepens it, Rate steps the wobble from half beats to sixteenths, Resonance sharpens it.",
        playable ({ { Osc1Waveform, Wave::square }, { Osc1Range, Feet::f16 },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f16 }, { Osc2Detune, 0.06f }, { Osc2Amp, 0.8f },
                    { FilterFrequency, 500.0f }, { FilterEmphasis, 0.45f }, { FilterContour, 0.0f },
                    { VcaAttack, 0.003f }, { VcaDecay, 0.3f }, { VcaSustain, 1.0f }, { VcaRelease, 0.08f },
                    { PolyState, Keys::mono }, { XModSync, on }, { OutputGain, 0.37f } })
            + lfo (FilterFrequency, 0.5f, 0.2f),
        { { 1, sub (FilterFrequency, XMod::LfoDepth), 0.45f }, { 2, sub (FilterFrequency, XMod::LfoRate), 0.125f, 9 },
          { 3, FilterEmphasis, 0.8f } },
        { "Wobble", "Rate", "Resonance" } });

    //==============================================================================
    // Lead
    patches.push_back ({ "Classic Mono Lead", "Lead", { "Mono", "Solo" }, { "Bright", "Warm" },
        "Two sawtooths and a sub sawtooth with legato glide and a short echo; the mod wheel adds vibrato. "
        "Glide lengthens the slide, Brightness opens the filter, Echo brings the delay forward.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f8 },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f8 }, { Osc2Detune, 0.1f }, { Osc2Amp, 0.8f },
                    { Osc3State, on }, { Osc3Waveform, 2.0f }, { Osc3Range, Feet::f16 }, { Osc3Amp, 0.4f },
                    { FilterFrequency, 1100.0f }, { FilterEmphasis, 0.3f }, { FilterContour, 30.0f },
                    { FilterAttack, 0.01f }, { FilterDecay, 0.6f }, { FilterSustain, 0.5f }, { FilterRelease, 0.2f },
                    { VcaAttack, 0.004f }, { VcaDecay, 0.3f }, { VcaSustain, 1.0f }, { VcaRelease, 0.15f },
                    { PolyState, Keys::legato }, { LegatoPortamento, on }, { Glide, 0.04f },
                    { DelayState, 1.0f }, { DelayAmount, 0.15f }, { DelayFeedback, 0.3f }, { DelayTimeL, 0.75f }, { DelayTimeR, 0.75f },
                    { OutputGain, 0.43f } })
            + wheelVibrato (0.375f),
        { { 1, Glide, 0.3f }, { 2, FilterFrequency, 3500.0f }, { 3, DelayAmount, 0.45f } }, { "Glide", "Brightness", "Echo" } });

    // In Hollow Square Lead, room (0.15, ...) sets ReverbMix. The Room macro's amount runs from
    // that 0.15 to 0.35 because mappings are built only after every setting, helpers included, has
    // been applied.
    patches.push_back ({ "Hollow Square Lead", "Lead", { "Mono", "Solo" }, { "Hollow", "Resonant" },
        "A square with a narrow pulse an octave up through a singing filter that follows the keyboard, in a small room. "
        "Resonance makes it sing, Octave brings up the upper pulse, Room widens the space.",
        playable ({ { Osc1Waveform, Wave::square }, { Osc1Range, Feet::f8 },
                    { Osc2State, on }, { Osc2Waveform, Wave::rectNarrow }, { Osc2Range, Feet::f4 }, { Osc2Amp, 0.35f },
                    { FilterFrequency, 850.0f }, { FilterEmphasis, 0.5f }, { FilterContour, 40.0f },
                    { FilterAttack, 0.02f }, { FilterDecay, 0.8f }, { FilterSustain, 0.4f }, { FilterRelease, 0.3f },
                    { KeyboardFilterControl2State, on },
                    { VcaAttack, 0.01f }, { VcaDecay, 0.5f }, { VcaSustain, 0.9f }, { VcaRelease, 0.25f },
                    { PolyState, Keys::mono }, { OutputGain, 0.33f } })
            + room (0.15f, 0.35f, 0.35f),
        { { 1, FilterEmphasis, 0.85f }, { 2, Osc2Amp, 0.8f }, { 3, ReverbMix, 0.35f } }, { "Resonance", "Octave", "Room" } });

    // In Whistle Lead, PinkNoiseState is on with NoiseAmp 0, so the Breath macro starts from
    // silence. wheelVibrato and room are appended in that order after the playable list, and
    // LegatoPortamento stays at its default.
    patches.push_back ({ "Whistle Lead", "Lead", { "Mono", "Solo" }, { "Pure", "Soft" },
        "A high triangle with a soft attack and a long echo, for flute-like melodies; the mod wheel adds vibrato. "
        "Breath blows pink noise into the tone, Echo lengthens the delay's repeats, Glide slides between notes.",
        playable ({ { Osc1Waveform, Wave::tri }, { Osc1Range, Feet::f4 },
                    { PinkNoiseState, 1.0f }, { NoiseAmp, 0.0f },
                    { FilterFrequency, 4000.0f }, { FilterEmphasis, 0.0f },
                    { VcaAttack, 0.06f }, { VcaDecay, 0.5f }, { VcaSustain, 0.9f }, { VcaRelease, 0.3f },
                    { PolyState, Keys::legato }, { Glide, 0.02f },
                    { DelayState, 1.0f }, { DelayAmount, 0.2f }, { DelayFeedback, 0.4f }, { DelayTimeL, 1.0f }, { DelayTimeR, 0.75f },
                    { OutputGain, 0.24f } })
            + wheelVibrato (0.4f) + room (0.2f, 0.6f, 0.35f),
        { { 1, NoiseAmp, 0.4f }, { 2, DelayFeedback, 0.65f }, { 3, Glide, 0.2f } }, { "Breath", "Echo", "Glide" } });

    // Unison Saw Lead stacks voices with UnisonState and a Polyphony of 4. The Spread macro maps
    // DetuneSpread from 0.25 to 0.6, and the Space macro maps the ReverbMix set by room from 0.18
    // to 0.4.
    patches.push_back ({ "Unison Saw Lead", "Lead", { "Unison", "Solo" }, { "Wide", "Bright" },
        "Four stacked voices of detuned sawtooths, spread across the stereo field, for a big, wide lead. "
        "Spread widens the detune, Brightness opens the filter, Space adds the hall.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f8 },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f8 }, { Osc2Detune, 0.12f }, { Osc2Amp, 0.8f },
                    { UnisonState, on }, { Polyphony, 4.0f }, { DetuneSpread, 0.25f }, { PanSpread, 0.6f }, { PanMode, 1.0f },
                    { FilterFrequency, 2400.0f }, { FilterEmphasis, 0.15f }, { FilterContour, 24.0f },
                    { FilterAttack, 0.005f }, { FilterDecay, 0.7f }, { FilterSustain, 0.6f }, { FilterRelease, 0.3f },
                    { VcaAttack, 0.005f }, { VcaDecay, 0.4f }, { VcaSustain, 1.0f }, { VcaRelease, 0.25f },
                    { PolyState, Keys::legato }, { OutputGain, 0.14f } })
            + room (0.18f, 0.5f, 0.38f),
        { { 1, DetuneSpread, 0.6f }, { 2, FilterFrequency, 6000.0f }, { 3, ReverbMix, 0.4f } }, { "Spread", "Brightness", "Space" } });

    // In Screaming Feedback Lead, ExternalInputAmp starts at 2.5 and the Drive macro takes it to 9
    // on curve 3. If 9 lay beyond the parameter's end, the range check would fail the whole patch.
    patches.push_back ({ "Screaming Feedback Lead", "Lead", { "Mono", "Drive" }, { "Aggressive", "Distorted" },
        "A sawtooth and a square pushed hard through the mixer's feedback path into a resonant filter, with glide "
        "and a dotted echo: a lead that cuts through a band. Drive raises the feedback, Scream the resonance, "
        "Glide the slide; the mod wheel adds vibrato.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f8 },
                    { Osc2State, on }, { Osc2Waveform, Wave::square }, { Osc2Range, Feet::f8 }, { Osc2Detune, -0.07f }, { Osc2Amp, 0.7f },
                    { ExternalInputState, on }, { ExternalInputAmp, 2.5f },
                    { FilterFrequency, 1400.0f }, { FilterEmphasis, 0.45f }, { FilterContour, 24.0f },
                    { FilterAttack, 0.005f }, { FilterDecay, 0.5f }, { FilterSustain, 0.5f }, { FilterRelease, 0.2f },
                    { VcaAttack, 0.003f }, { VcaDecay, 0.3f }, { VcaSustain, 1.0f }, { VcaRelease, 0.15f },
                    { PolyState, Keys::legato }, { LegatoPortamento, on }, { Glide, 0.05f },
                    { DelayState, 1.0f }, { DelaySync, on }, { DelayAmount, 0.18f }, { DelayFeedback, 0.35f },
                    { DelayTimeL, 0.75f }, { DelayTimeR, 0.75f }, { OutputGain, 0.37f } })
            + wheelVibrato (0.34f),
        { { 1, ExternalInputAmp, 9.0f, 3 }, { 2, FilterEmphasis, 0.85f }, { 3, Glide, 0.3f } }, { "Drive", "Scream", "Glide" } });

    // Fifth Lead turns DelayMode on with DelayAmount 0, which keeps the echo silent until the Echo
    // macro raises it to 0.35. Osc2Detune is 7, far larger than the small detunes elsewhere, and
    // it still has to fall inside the detune range.
    patches.push_back ({ "Fifth Lead", "Lead", { "Mono", "Solo" }, { "Bright", "Hollow" },
        "Two sawtooths a fifth apart with a square an octave down, like a parallel-fifths synth lead; legato notes "
        "slide. Brightness opens the filter, Sub brings the square forward, Echo adds a crossover delay.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f8 },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f8 }, { Osc2Detune, 7.0f }, { Osc2Amp, 0.6f },
                    { Osc3State, on }, { Osc3Waveform, Wave::square }, { Osc3Range, Feet::f16 }, { Osc3Amp, 0.25f },
                    { FilterFrequency, 1300.0f }, { FilterEmphasis, 0.25f }, { FilterContour, 30.0f },
                    { FilterAttack, 0.02f }, { FilterDecay, 0.6f }, { FilterSustain, 0.5f }, { FilterRelease, 0.25f },
                    { KeyboardFilterControl2State, on },
                    { VcaAttack, 0.008f }, { VcaDecay, 0.4f }, { VcaSustain, 1.0f }, { VcaRelease, 0.2f },
                    { PolyState, Keys::legato }, { LegatoPortamento, on }, { Glide, 0.05f },
                    { DelayState, 1.0f }, { DelayMode, on }, { DelayAmount, 0.0f }, { DelayFeedback, 0.4f },
                    { DelayTimeL, 0.5f }, { DelayTimeR, 0.75f }, { OutputGain, 0.42f } }),
        { { 1, FilterFrequency, 4000.0f, 3 }, { 2, Osc3Amp, 0.8f }, { 3, DelayAmount, 0.35f } }, { "Brightness", "Sub", "Echo" } });

    // Pulse Width Lead layers two modulation sources: Osc1PWM's own LFO with shape 1, and the
    // wheel vibrato. The Vibrato macro maps the global OscModAmount from wheelVibrato's 0 to 0.05
    // on curve 3.
    patches.push_back ({ "Pulse Width Lead", "Lead", { "Mono", "Solo" }, { "Animated", "Nasal" },
        "A pulse whose width its own LFO sweeps slowly, so the tone shimmers without any change of pitch. "
        "Sweep deepens the pulse-width motion, Brightness opens the filter, Vibrato adds pitch vibrato from the global LFO.",
        playable ({ { Osc1Waveform, Wave::square }, { Osc1Range, Feet::f8 }, { Osc1PWM, 0.2f },
                    { FilterFrequency, 1800.0f }, { FilterEmphasis, 0.2f }, { FilterContour, 20.0f },
                    { FilterAttack, 0.01f }, { FilterDecay, 0.5f }, { FilterSustain, 0.6f }, { FilterRelease, 0.2f },
                    { VcaAttack, 0.01f }, { VcaDecay, 0.3f }, { VcaSustain, 1.0f }, { VcaRelease, 0.2f },
                    { PolyState, Keys::mono }, { Glide, 0.03f }, { OutputGain, 0.32f } })
            + lfo (Osc1PWM, 3.0f, 0.35f, 1.0f) + wheelVibrato (0.36f) + room (0.15f, 0.45f, 0.35f),
        { { 1, sub (Osc1PWM, XMod::LfoDepth), 0.8f }, { 2, FilterFrequency, 5000.0f, 3 }, { 3, OscModAmount, 0.05f, 3 } },
        { "Sweep", "Brightness", "Vibrato" } });

    //==============================================================================
    // Pad
    patches.push_back ({ "Warm Analog Pad", "Pad", { "Poly", "Chords" }, { "Warm", "Evolving" },
        "Two slightly detuned sawtooths over a soft triangle, a slow filter swell that breathes, and a large room. "
        "Brightness opens the filter, Swell slows the attack, Space raises the reverb.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f8 }, { Osc1Amp, 0.8f },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f8 }, { Osc2Detune, 0.1f }, { Osc2Amp, 0.8f },
                    { Osc3State, on }, { Osc3Waveform, Wave::tri }, { Osc3Range, Feet::f16 }, { Osc3Amp, 0.4f },
                    { FilterFrequency, 800.0f }, { FilterEmphasis, 0.15f }, { FilterContour, 18.0f },
                    { FilterAttack, 1.2f }, { FilterDecay, 2.5f }, { FilterSustain, 0.6f }, { FilterRelease, 2.0f },
                    { VcaAttack, 0.8f }, { VcaDecay, 1.0f }, { VcaSustain, 0.9f }, { VcaRelease, 2.2f },
                    { PolyState, Keys::poly }, { Polyphony, 8.0f }, { PanSpread, 0.5f }, { PanMode, 1.0f },
                    { OutputGain, 0.15f } })
            + lfo (FilterFrequency, 8.0f, 0.05f) + hall (0.3f, 0.7f, 0.4f),
        { { 1, FilterFrequency, 3000.0f }, { 2, VcaAttack, 3.0f }, { 3, ReverbMix, 0.5f } }, { "Brightness", "Swell", "Space" } });

    // Glass Choir spreads its voices with Polyphony 10, PanSpread 0.7 and PanMode 1. The Air macro
    // raises NoiseAmp from 0.05 to 0.3.
    patches.push_back ({ "Glass Choir", "Pad", { "Poly", "Chords" }, { "Airy", "Bright" },
        "A wide pulse and a triangle an octave up with a breath of pink noise, resonant and shimmering in a hall. "
        "Air blows in more noise, Shimmer raises the resonance, Space the reverb.",
        playable ({ { Osc1Waveform, Wave::rectWide }, { Osc1Range, Feet::f8 }, { Osc1Amp, 0.7f },
                    { Osc2State, on }, { Osc2Waveform, Wave::tri }, { Osc2Range, Feet::f4 }, { Osc2Detune, 0.06f }, { Osc2Amp, 0.6f },
                    { PinkNoiseState, 1.0f }, { NoiseAmp, 0.05f },
                    { FilterFrequency, 2000.0f }, { FilterEmphasis, 0.35f }, { FilterContour, 12.0f },
                    { FilterAttack, 1.0f }, { FilterDecay, 3.0f }, { FilterSustain, 0.7f }, { FilterRelease, 3.0f },
                    { VcaAttack, 1.2f }, { VcaDecay, 1.0f }, { VcaSustain, 0.9f }, { VcaRelease, 3.0f },
                    { PolyState, Keys::poly }, { Polyphony, 10.0f }, { PanSpread, 0.7f }, { PanMode, 1.0f },
                    { OutputGain, 0.19f } })
            + hall (0.35f, 0.8f, 0.36f),
        { { 1, NoiseAmp, 0.3f }, { 2, FilterEmphasis, 0.7f }, { 3, ReverbMix, 0.55f } }, { "Air", "Shimmer", "Space" } });

    // In Dark Drone, Osc3Waveform 2.0f is the same value as Wave::saw. The filter LFO runs over 16
    // beats with shape 8. The Drift macro deepens that LFO from 0.1 to 0.35, and the Grit macro
    // raises ExternalInputAmp from 0 on curve 3.
    patches.push_back ({ "Dark Drone", "Pad", { "Poly", "Drone" }, { "Dark", "Evolving" },
        "Three low sawtooths beating slowly against each other under a resonant filter that drifts over many beats. "
        "Open lifts the filter, Drift deepens its wandering, Grit feeds the output back into the mixer.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f16 }, { Osc1Amp, 0.7f },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f16 }, { Osc2Detune, -0.15f }, { Osc2Amp, 0.7f },
                    { Osc3State, on }, { Osc3Waveform, 2.0f }, { Osc3Range, Feet::f32 }, { Osc3Amp, 0.5f },
                    { ExternalInputState, on }, { ExternalInputAmp, 0.0f },
                    { FilterFrequency, 330.0f }, { FilterEmphasis, 0.4f }, { FilterContour, 12.0f },
                    { FilterAttack, 2.0f }, { FilterDecay, 4.0f }, { FilterSustain, 0.5f }, { FilterRelease, 4.0f },
                    { VcaAttack, 2.5f }, { VcaDecay, 1.0f }, { VcaSustain, 1.0f }, { VcaRelease, 4.0f },
                    { PolyState, Keys::poly }, { Polyphony, 8.0f }, { Vintage, 0.5f },
                    { OutputGain, 0.22f } })
            + lfo (FilterFrequency, 16.0f, 0.1f, 8.0f) + hall (0.35f, 0.7f, 0.42f),
        { { 1, FilterFrequency, 1800.0f }, { 2, sub (FilterFrequency, XMod::LfoDepth), 0.35f }, { 3, ExternalInputAmp, 2.5f, 3 } },
        { "Open", "Drift", "Grit" } });

    // In Slow Motion Pad, macro 1 drives three different ids at once, and each gets its own amount
    // under the same macro child. Four macros are used, matching the four labels. The three lfo
    // calls write under different base ids, so none of them overrides another.
    patches.push_back ({ "Slow Motion Pad", "Pad", { "Poly", "Chords" }, { "Evolving", "Wide" },
        "A pulse and a sawtooth whose own LFOs each move at their own pace: the pulse width over three beats, the filter "
        "over seven, the pan over eleven, so a held chord never stands still. Motion deepens all three, "
        "Brightness opens the filter, Attack slows the fade-in, Space raises the hall.",
        playable ({ { Osc1Waveform, Wave::square }, { Osc1Range, Feet::f8 }, { Osc1PWM, 0.1f },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f8 }, { Osc2Detune, -0.08f }, { Osc2Amp, 0.6f },
                    { FilterFrequency, 1200.0f }, { FilterEmphasis, 0.2f }, { FilterContour, 10.0f },
                    { FilterAttack, 0.8f }, { FilterDecay, 2.0f }, { FilterSustain, 0.7f }, { FilterRelease, 1.5f },
                    { VcaAttack, 0.6f }, { VcaDecay, 1.0f }, { VcaSustain, 1.0f }, { VcaRelease, 1.8f },
                    { PolyState, Keys::poly }, { Polyphony, 10.0f }, { OutputGain, 0.14f } })
            + lfo (Osc1PWM, 3.0f, 0.3f, 1.0f) + lfo (FilterFrequency, 7.0f, 0.08f) + lfo (OutputPan, 11.0f, 0.4f)
            + hall (0.3f, 0.7f, 0.38f),
        { { 1, sub (Osc1PWM, XMod::LfoDepth), 0.7f }, { 1, sub (FilterFrequency, XMod::LfoDepth), 0.2f }, { 1, sub (OutputPan, XMod::LfoDepth), 0.9f },
          { 2, FilterFrequency, 4000.0f, 3 }, { 3, VcaAttack, 3.0f }, { 4, ReverbMix, 0.55f } },
        { "Motion", "Brightness", "Attack", "Space" } });

    // In Shimmer Pad, Osc3Amp starts at 0, and its own envelope, with a 4-beat attack and amount
    // 0.45, raises it. The Shimmer macro maps that envelope's amount to 0.9 rather than moving
    // Osc3Amp itself.
    patches.push_back ({ "Shimmer Pad", "Pad", { "Poly", "Chords" }, { "Airy", "Bright" },
        "Sawtooths at 8 feet with a triangle two octaves up that fades in over four beats through its own envelope, "
        "so each chord blooms into shimmer. Shimmer sets how far it blooms, Brightness opens the filter, Space raises the hall.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f8 }, { Osc1Amp, 0.7f },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f8 }, { Osc2Detune, 0.08f }, { Osc2Amp, 0.7f },
                    { Osc3State, on }, { Osc3Waveform, Wave::tri }, { Osc3Range, Feet::f2 }, { Osc3Amp, 0.0f },
                    { FilterFrequency, 2800.0f }, { FilterEmphasis, 0.15f }, { FilterContour, 8.0f },
                    { FilterAttack, 0.5f }, { FilterDecay, 2.0f }, { FilterSustain, 0.8f }, { FilterRelease, 1.5f },
                    { VcaAttack, 0.4f }, { VcaDecay, 1.0f }, { VcaSustain, 1.0f }, { VcaRelease, 2.0f },
                    { PolyState, Keys::poly }, { Polyphony, 10.0f }, { PanSpread, 0.5f }, { PanMode, 1.0f }, { OutputGain, 0.15f } })
            + env (Osc3Amp, 4.0f, 0.0f, 1.0f, 0.45f) + hall (0.35f, 0.75f, 0.38f),
        { { 1, sub (Osc3Amp, XMod::EnvAmp), 0.9f }, { 2, FilterFrequency, 8000.0f, 3 }, { 3, ReverbMix, 0.6f } },
        { "Shimmer", "Brightness", "Space" } });

    // Breathing Pad sets FilterContour to 0, leaving the filter to its own envelope: an 8-beat
    // attack with amount 0.18. The Bloom macro maps that attack from 8 to 24 beats. The Warmth
    // macro moves FilterFrequency down from 900 to 400, a negative amount.
    patches.push_back ({ "Breathing Pad", "Pad", { "Poly", "Texture" }, { "Soft", "Evolving" },
        "Triangles and a soft pulse with pink noise that rises and falls on its own slow LFO, like breath, and a filter "
        "that opens through its own envelope over two bars. Breath deepens the noise's swell, Bloom lengthens the "
        "filter's opening, Warmth closes the filter.",
        playable ({ { Osc1Waveform, Wave::tri }, { Osc1Range, Feet::f8 },
                    { Osc2State, on }, { Osc2Waveform, Wave::rectWide }, { Osc2Range, Feet::f8 }, { Osc2Detune, 0.05f }, { Osc2Amp, 0.5f },
                    { Osc3State, on }, { Osc3Waveform, Wave::tri }, { Osc3Range, Feet::f16 }, { Osc3Amp, 0.5f },
                    { PinkNoiseState, 1.0f }, { NoiseAmp, 0.08f },
                    { FilterFrequency, 900.0f }, { FilterEmphasis, 0.1f }, { FilterContour, 0.0f },
                    { VcaAttack, 0.7f }, { VcaDecay, 1.0f }, { VcaSustain, 1.0f }, { VcaRelease, 1.8f },
                    { PolyState, Keys::poly }, { Polyphony, 10.0f }, { PanSpread, 0.4f }, { PanMode, 1.0f }, { OutputGain, 0.14f } })
            + lfo (NoiseAmp, 6.0f, 0.06f) + env (FilterFrequency, 8.0f, 0.0f, 1.0f, 0.18f) + hall (0.3f, 0.65f, 0.38f),
        { { 1, sub (NoiseAmp, XMod::LfoDepth), 0.5f }, { 2, sub (FilterFrequency, XMod::EnvAttack), 24.0f }, { 3, FilterFrequency, 400.0f } },
        { "Breath", "Bloom", "Warmth" } });

    //==============================================================================
    // Strings
    patches.push_back ({ "Vintage Strings", "Strings", { "Poly", "Ensemble" }, { "Warm", "Vintage" },
        "An ensemble of sawtooths with a gentle attack, soft top end, drift and a light room. "
        "Bow Speed slows the bowing, Brightness opens the top, Ensemble widens the detune.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f8 }, { Osc1Amp, 0.8f },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f4 }, { Osc2Detune, 0.07f }, { Osc2Amp, 0.5f },
                    { FilterFrequency, 1800.0f }, { FilterEmphasis, 0.1f }, { FilterContour, 6.0f },
                    { FilterAttack, 0.5f }, { FilterDecay, 1.0f }, { FilterSustain, 0.8f }, { FilterRelease, 1.0f },
                    { VcaAttack, 0.45f }, { VcaDecay, 1.0f }, { VcaSustain, 0.95f }, { VcaRelease, 1.2f },
                    { PolyState, Keys::poly }, { Polyphony, 12.0f }, { PanSpread, 0.4f }, { PanMode, 1.0f }, { Vintage, 0.4f },
                    { OutputGain, 0.17f } })
            + room (0.25f, 0.6f, 0.38f),
        { { 1, VcaAttack, 3.0f }, { 2, FilterFrequency, 5000.0f, 3 }, { 3, Osc2Detune, 0.2f } }, { "Bow Speed", "Brightness", "Ensemble" } });

    // Chamber Strings uses four macros. The Hall macro moves the ReverbMix that hall set from 0.28
    // to 0.5, and the Ensemble macro deepens the PWM LFO, which runs at 1.5 beats with shape 1.
    patches.push_back ({ "Chamber Strings", "Strings", { "Poly", "Ensemble" }, { "Warm", "Silky" },
        "A pulse whose width its own LFO moves, under a sawtooth: a chorus-like section that follows the keyboard's "
        "brightness, with a slow bow and a hall. Bow slows the attack, Ensemble deepens the pulse motion, "
        "Brightness opens the filter, Hall raises the reverb.",
        playable ({ { Osc1Waveform, Wave::square }, { Osc1Range, Feet::f8 }, { Osc1PWM, 0.25f },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f8 }, { Osc2Detune, 0.06f }, { Osc2Amp, 0.7f },
                    { FilterFrequency, 1500.0f }, { FilterEmphasis, 0.1f }, { FilterContour, 8.0f },
                    { FilterAttack, 0.3f }, { FilterDecay, 1.0f }, { FilterSustain, 0.8f }, { FilterRelease, 0.8f },
                    { KeyboardFilterControl2State, on },
                    { VcaAttack, 0.3f }, { VcaDecay, 1.0f }, { VcaSustain, 1.0f }, { VcaRelease, 0.9f },
                    { PolyState, Keys::poly }, { Polyphony, 12.0f }, { PanSpread, 0.5f }, { PanMode, 1.0f }, { OutputGain, 0.10f } })
            + lfo (Osc1PWM, 1.5f, 0.4f, 1.0f) + hall (0.28f, 0.65f, 0.38f),
        { { 1, VcaAttack, 2.0f }, { 2, sub (Osc1PWM, XMod::LfoDepth), 0.85f }, { 3, FilterFrequency, 4500.0f, 3 }, { 4, ReverbMix, 0.5f } },
        { "Bow", "Ensemble", "Brightness", "Hall" } });

    // Pizzicato Strings sets both FilterSustain and VcaSustain to 0, so each note fades while the
    // key is held. The Length macro maps VcaDecay from 1 to 1.2.
    patches.push_back ({ "Pizzicato Strings", "Strings", { "Poly", "Percussive" }, { "Woody", "Short" },
        "Plucked section strings: two sawtooths with a quick filter snap and a short body decay in a small hall. "
        "Length lets notes ring, Tone opens the snap, Room raises the reverb.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f8 },
                    { Osc2State, on }, { Osc2Waveform, Wave::triSaw }, { Osc2Range, Feet::f8 }, { Osc2Detune, 0.05f }, { Osc2Amp, 0.8f },
                    { FilterFrequency, 500.0f }, { FilterEmphasis, 0.15f }, { FilterContour, 16.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.15f }, { FilterSustain, 0.0f }, { FilterRelease, 0.1f },
                    { KeyboardFilterControl2State, on },
                    { VcaAttack, 0.008f }, { VcaDecay, 1.0f }, { VcaSustain, 0.0f }, { VcaRelease, 0.2f },
                    { PolyState, Keys::poly }, { Polyphony, 12.0f }, { PanSpread, 0.3f }, { PanMode, 1.0f },
                    { GainVelAmount, 0.4f }, { OutputGain, 0.21f } })
            + room (0.25f, 0.5f, 0.35f),
        { { 1, VcaDecay, 1.2f }, { 2, FilterFrequency, 1500.0f }, { 3, ReverbMix, 0.45f } }, { "Length", "Tone", "Room" } });

    // Cello Section sets FilterContour to 0, which hands the swell to the cutoff's own envelope:
    // attack 1, decay 2, level 0.5, amount 0.12. The Bow and Bite macros map that envelope's
    // attack and amount. These are different ids, so each has its own entry in curveOf.
    patches.push_back ({ "Cello Section", "Strings", { "Poly", "Ensemble" }, { "Dark", "Warm" },
        "Low sawtooths an octave apart with a swelling bow: the filter opens through its own envelope a moment after "
        "each note, and the mod wheel adds vibrato. Bow slows the swell, Bite deepens it, Warmth closes the top.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f16 },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f8 }, { Osc2Detune, 0.05f }, { Osc2Amp, 0.5f },
                    { FilterFrequency, 700.0f }, { FilterEmphasis, 0.15f }, { FilterContour, 0.0f },
                    { VcaAttack, 0.25f }, { VcaDecay, 1.0f }, { VcaSustain, 1.0f }, { VcaRelease, 0.6f },
                    { PolyState, Keys::poly }, { Polyphony, 8.0f }, { Vintage, 0.3f }, { OutputGain, 0.19f } })
            + env (FilterFrequency, 1.0f, 2.0f, 0.5f, 0.12f) + wheelVibrato (0.38f) + room (0.22f, 0.6f, 0.36f),
        { { 1, sub (FilterFrequency, XMod::EnvAttack), 4.0f }, { 2, sub (FilterFrequency, XMod::EnvAmp), 0.3f }, { 3, FilterFrequency, 350.0f } },
        { "Bow", "Bite", "Warmth" } });

    //==============================================================================
    // Keys
    patches.push_back ({ "Soft Electric Piano", "Keys", { "Poly", "Chords" }, { "Mellow", "Percussive" },
        "A triangle with a faint square overtone, a quick dull bell of filter and a long natural decay; velocity plays "
        "the tone. Bell brings up the overtone, Tremolo pans the output to and fro, Room raises the reverb.",
        playable ({ { Osc1Waveform, Wave::tri }, { Osc1Range, Feet::f8 },
                    { Osc2State, on }, { Osc2Waveform, Wave::square }, { Osc2Range, Feet::f4 }, { Osc2Amp, 0.2f },
                    { FilterFrequency, 1500.0f }, { FilterEmphasis, 0.05f }, { FilterContour, 20.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.8f }, { FilterSustain, 0.2f }, { FilterRelease, 0.4f },
                    { VcaAttack, 0.002f }, { VcaDecay, 2.5f }, { VcaSustain, 0.0f }, { VcaRelease, 0.4f },
                    { PolyState, Keys::poly }, { Polyphony, 12.0f },
                    { GainVelAmount, 0.6f }, { VCFVelAmount, 0.4f }, { VelocityDestination, 1.0f },
                    { OutputGain, 0.11f } })
            + lfo (OutputPan, 0.5f, 0.0f) + room (0.12f, 0.4f, 0.38f),
        { { 1, Osc2Amp, 0.6f }, { 2, sub (OutputPan, XMod::LfoDepth), 0.7f }, { 3, ReverbMix, 0.35f } }, { "Bell", "Tremolo", "Room" } });

    // In Drawbar Organ, the noise envelope has amount 0 and a zero slope, so it adds nothing until
    // the Click macro maps its amount to 1. NoiseAmp itself is not in the list and stays at the
    // default the reset gave it.
    patches.push_back ({ "Drawbar Organ", "Keys", { "Poly", "Chords" }, { "Bright", "Sustained" },
        "Three triangles at 16, 8 and 4 feet with an instant gate, like pulled drawbars; the mod wheel adds vibrato. "
        "Upper Drawbar pulls the 4-foot stop, Click adds a key click of noise, Drive feeds the output back into the mixer.",
        playable ({ { Osc1Waveform, Wave::tri }, { Osc1Range, Feet::f8 }, { Osc1Amp, 0.7f },
                    { Osc2State, on }, { Osc2Waveform, Wave::tri }, { Osc2Range, Feet::f4 }, { Osc2Amp, 0.5f },
                    { Osc3State, on }, { Osc3Waveform, Wave::tri }, { Osc3Range, Feet::f16 }, { Osc3Amp, 0.6f },
                    { ExternalInputState, on }, { ExternalInputAmp, 0.0f },
                    { FilterFrequency, 6000.0f },
                    { VcaAttack, 0.004f }, { VcaDecay, 0.1f }, { VcaSustain, 1.0f }, { VcaRelease, 0.04f },
                    { PolyState, Keys::poly }, { Polyphony, 12.0f },
                    { OutputGain, 0.12f } })
            + wheelVibrato (0.3f) + env (NoiseAmp, 0.0f, 0.06f, 0.0f, 0.0f, 0.0f, 0.01f) + room (0.15f, 0.5f, 0.35f),
        { { 1, Osc2Amp, 1.0f }, { 2, sub (NoiseAmp, XMod::EnvAmp), 1.0f }, { 3, ExternalInputAmp, 2.0f, 3 } },
        { "Upper Drawbar", "Click", "Drive" } });

    // Funky Clav adds no effect helpers, so reverb and delay keep the defaults the reset put back.
    // The Decay macro maps VcaDecay from 0.6 to 1.5.
    patches.push_back ({ "Funky Clav", "Keys", { "Poly", "Percussive" }, { "Bright", "Nasal" },
        "A narrow pulse with a resonant, fast filter snap and a short decay for funky comping; velocity opens it up. "
        "Quack raises the resonance, Snap the filter's reach, Decay lets notes ring.",
        playable ({ { Osc1Waveform, Wave::rectNarrow }, { Osc1Range, Feet::f8 },
                    { FilterFrequency, 1200.0f }, { FilterEmphasis, 0.4f }, { FilterContour, 30.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.2f }, { FilterSustain, 0.1f }, { FilterRelease, 0.05f },
                    { KeyboardFilterControl2State, on },
                    { VcaAttack, 0.004f }, { VcaDecay, 0.6f }, { VcaSustain, 0.3f }, { VcaRelease, 0.05f },
                    { PolyState, Keys::poly }, { Polyphony, 8.0f },
                    { VCFVelAmount, 0.5f }, { GainVelAmount, 0.3f }, { VelocityDestination, 1.0f }, { OutputGain, 0.24f } }),
        { { 1, FilterEmphasis, 0.8f }, { 2, FilterContour, 70.0f }, { 3, VcaDecay, 1.5f } }, { "Quack", "Snap", "Decay" } });

    // FM Bell Keys turns Osc3State off and OscModState on with ModMixLeft 0. The Metal macro
    // raises OscModAmount from 0.08 to 0.25 on curve 3, and the Decay macro takes VcaDecay from
    // 2.2 to 6.
    patches.push_back ({ "FM Bell Keys", "Keys", { "Poly", "Bell" }, { "Glassy", "Metallic" },
        "A triangle frequency-modulated by the third oscillator two octaves up, so each note rings like a struck bell "
        "or a tine, with a long decay. Metal raises the modulation, Decay lengthens the ring, Room raises the reverb.",
        playable ({ { Osc1Waveform, Wave::tri }, { Osc1Range, Feet::f8 },
                    { Osc2State, on }, { Osc2Waveform, Wave::tri }, { Osc2Range, Feet::f4 }, { Osc2Amp, 0.3f },
                    { Osc3State, off }, { Osc3Waveform, Wave::tri }, { Osc3Range, Feet::f2 },
                    { OscModState, on }, { OscModMix, 0.0f }, { ModMixLeft, 0.0f }, { OscModAmount, 0.08f },
                    { FilterFrequency, 5000.0f }, { FilterEmphasis, 0.0f },
                    { VcaAttack, 0.001f }, { VcaDecay, 2.2f }, { VcaSustain, 0.0f }, { VcaRelease, 0.6f },
                    { PolyState, Keys::poly }, { Polyphony, 12.0f }, { GainVelAmount, 0.5f }, { OutputGain, 0.083f } })
            + room (0.2f, 0.55f, 0.38f),
        { { 1, OscModAmount, 0.25f, 3 }, { 2, VcaDecay, 6.0f }, { 3, ReverbMix, 0.45f } }, { "Metal", "Decay", "Room" } });

    // Tremolo Keys puts the LFO on OutputGain with depth 0.1. The Speed macro maps that LFO's rate
    // from 0.5 down to 0.25 on curve 9. The Tremolo macro maps the depth to 0.3 with no curve
    // given.
    patches.push_back ({ "Tremolo Keys", "Keys", { "Poly", "Chords" }, { "Vintage", "Warm" },
        "A triangle and a soft sawtooth with a bark of filter on each key, a gentle drive from the feedback path and "
        "an amplitude tremolo from the output gain's own LFO, like an amplified reed piano. Tremolo deepens it, "
        "Speed steps its rate, Bark opens the filter.",
        playable ({ { Osc1Waveform, Wave::tri }, { Osc1Range, Feet::f8 },
                    { Osc2State, on }, { Osc2Waveform, Wave::triSaw }, { Osc2Range, Feet::f8 }, { Osc2Amp, 0.4f },
                    { ExternalInputState, on }, { ExternalInputAmp, 1.0f },
                    { FilterFrequency, 900.0f }, { FilterEmphasis, 0.2f }, { FilterContour, 24.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.4f }, { FilterSustain, 0.3f }, { FilterRelease, 0.2f },
                    { VcaAttack, 0.002f }, { VcaDecay, 2.0f }, { VcaSustain, 0.25f }, { VcaRelease, 0.3f },
                    { PolyState, Keys::poly }, { Polyphony, 10.0f }, { VCFVelAmount, 0.4f }, { VelocityDestination, 1.0f },
                    { XModSync, on }, { OutputGain, 0.23f } })
            + lfo (OutputGain, 0.5f, 0.1f) + room (0.15f, 0.45f, 0.35f),
        { { 1, sub (OutputGain, XMod::LfoDepth), 0.3f }, { 2, sub (OutputGain, XMod::LfoRate), 0.25f, 9 }, { 3, FilterFrequency, 2500.0f } },
        { "Tremolo", "Speed", "Bark" } });

    //==============================================================================
    // Brass
    patches.push_back ({ "Analog Brass", "Brass", { "Poly", "Section" }, { "Bright", "Warm" },
        "Two sawtooths with the filter blooming on each note, the classic synth brass section; velocity adds bite. "
        "Swell slows the bloom, Brightness opens the filter, Width spreads the section.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f8 }, { Osc1Amp, 0.8f },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f8 }, { Osc2Detune, 0.06f }, { Osc2Amp, 0.8f },
                    { FilterFrequency, 450.0f }, { FilterEmphasis, 0.1f }, { FilterContour, 36.0f },
                    { FilterAttack, 0.08f }, { FilterDecay, 0.5f }, { FilterSustain, 0.55f }, { FilterRelease, 0.3f },
                    { VcaAttack, 0.03f }, { VcaDecay, 0.3f }, { VcaSustain, 0.85f }, { VcaRelease, 0.25f },
                    { PolyState, Keys::poly }, { Polyphony, 8.0f }, { PanMode, 1.0f },
                    { ContourVelAmount, 0.4f }, { VelocityDestination, 2.0f }, { OutputGain, 0.18f } })
            + room (0.15f, 0.5f, 0.35f),
        { { 1, FilterAttack, 0.4f }, { 2, FilterFrequency, 1500.0f, 3 }, { 3, PanSpread, 0.8f } }, { "Swell", "Brightness", "Width" } });

    // Brass Stab's Length macro maps VcaSustain from 0.5 to 0.9, and its Bite macro maps
    // FilterContour from 48 to 80. room is appended last.
    patches.push_back ({ "Brass Stab", "Brass", { "Poly", "Stab" }, { "Punchy", "Bright" },
        "Short, loud brass hits with a fast filter spike, made for off-beat stabs. "
        "Bite deepens the spike, Length holds the notes longer, Room raises the reverb.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f8 }, { Osc1Amp, 0.8f },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f8 }, { Osc2Detune, -0.08f }, { Osc2Amp, 0.8f },
                    { Osc3State, on }, { Osc3Waveform, Wave::square }, { Osc3Range, Feet::f16 }, { Osc3Amp, 0.3f },
                    { FilterFrequency, 600.0f }, { FilterEmphasis, 0.2f }, { FilterContour, 48.0f },
                    { FilterAttack, 0.005f }, { FilterDecay, 0.2f }, { FilterSustain, 0.2f }, { FilterRelease, 0.15f },
                    { VcaAttack, 0.002f }, { VcaDecay, 0.35f }, { VcaSustain, 0.5f }, { VcaRelease, 0.15f },
                    { PolyState, Keys::poly }, { Polyphony, 8.0f }, { OutputGain, 0.32f } })
            + room (0.2f, 0.45f, 0.35f),
        { { 1, FilterContour, 80.0f }, { 2, VcaSustain, 0.9f }, { 3, ReverbMix, 0.4f } }, { "Bite", "Length", "Room" } });

    // Soft Horns sets FilterEmphasis to 0 and a 0.25 filter attack. The Breath macro maps
    // FilterAttack to 1, and the Brightness macro maps FilterFrequency to 1600 on curve 3.
    patches.push_back ({ "Soft Horns", "Brass", { "Poly", "Section" }, { "Mellow", "Soft" },
        "A sawtooth and a square with a slow, gentle filter rise: distant french horns. "
        "Breath slows the rise, Brightness opens the filter, Hall raises the reverb.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f8 }, { Osc1Amp, 0.8f },
                    { Osc2State, on }, { Osc2Waveform, Wave::square }, { Osc2Range, Feet::f8 }, { Osc2Detune, 0.04f }, { Osc2Amp, 0.6f },
                    { FilterFrequency, 600.0f }, { FilterEmphasis, 0.0f }, { FilterContour, 18.0f },
                    { FilterAttack, 0.25f }, { FilterDecay, 0.8f }, { FilterSustain, 0.6f }, { FilterRelease, 0.5f },
                    { VcaAttack, 0.15f }, { VcaDecay, 0.5f }, { VcaSustain, 0.9f }, { VcaRelease, 0.5f },
                    { PolyState, Keys::poly }, { Polyphony, 8.0f }, { OutputGain, 0.12f } })
            + room (0.22f, 0.65f, 0.36f),
        { { 1, FilterAttack, 1.0f }, { 2, FilterFrequency, 1600.0f, 3 }, { 3, ReverbMix, 0.45f } }, { "Breath", "Brightness", "Hall" } });

    // Fanfare Brass pairs FeedbackVelAmount 0.4 with ExternalInputAmp 0.5. The Growl macro takes
    // ExternalInputAmp to 4 on curve 3. The Swell macro maps VcaAttack from 0.015 to 0.3.
    patches.push_back ({ "Fanfare Brass", "Brass", { "Poly", "Section" }, { "Bright", "Bold" },
        "Three sawtooths, one an octave down, with a bright, fast filter rise that settles a little lower, and a "
        "growl from the feedback path on hard notes. Bite opens the rise, Growl raises the feedback, Swell slows the attack.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f8 }, { Osc1Amp, 0.8f },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f8 }, { Osc2Detune, 0.1f }, { Osc2Amp, 0.8f },
                    { Osc3State, on }, { Osc3Waveform, 2.0f }, { Osc3Range, Feet::f16 }, { Osc3Amp, 0.4f },
                    { ExternalInputState, on }, { ExternalInputAmp, 0.5f },
                    { FilterFrequency, 700.0f }, { FilterEmphasis, 0.15f }, { FilterContour, 40.0f },
                    { FilterAttack, 0.04f }, { FilterDecay, 0.35f }, { FilterSustain, 0.5f }, { FilterRelease, 0.25f },
                    { VcaAttack, 0.015f }, { VcaDecay, 0.4f }, { VcaSustain, 0.9f }, { VcaRelease, 0.2f },
                    { PolyState, Keys::poly }, { Polyphony, 8.0f }, { PanSpread, 0.3f }, { PanMode, 1.0f },
                    { FeedbackVelAmount, 0.4f }, { OutputGain, 0.16f } })
            + room (0.2f, 0.55f, 0.36f),
        { { 1, FilterContour, 70.0f }, { 2, ExternalInputAmp, 4.0f, 3 }, { 3, VcaAttack, 0.3f } }, { "Bite", "Growl", "Swell" } });

    //==============================================================================
    // Pluck
    patches.push_back ({ "Crystal Pluck", "Pluck", { "Poly", "Percussive" }, { "Bright", "Glassy" },
        "A wide pulse with a sparkling overtone, a resonant filter ping and a ping-pong echo. "
        "Decay lengthens the ping, Sparkle raises the overtone, Echo the repeats.",
        playable ({ { Osc1Waveform, Wave::rectWide }, { Osc1Range, Feet::f8 },
                    { Osc2State, on }, { Osc2Waveform, Wave::tri }, { Osc2Range, Feet::f2 }, { Osc2Amp, 0.3f },
                    { FilterFrequency, 400.0f }, { FilterEmphasis, 0.45f }, { FilterContour, 60.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.25f }, { FilterSustain, 0.0f }, { FilterRelease, 0.25f },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.6f }, { VcaSustain, 0.0f }, { VcaRelease, 0.4f },
                    { PolyState, Keys::poly }, { Polyphony, 12.0f },
                    { DelayState, 1.0f }, { DelayMode, on }, { DelayAmount, 0.25f }, { DelayFeedback, 0.4f },
                    { DelayTimeL, 0.75f }, { DelayTimeR, 0.5f }, { OutputGain, 0.34f } })
            + room (0.15f, 0.5f, 0.35f),
        { { 1, FilterDecay, 1.0f }, { 2, Osc2Amp, 0.8f }, { 3, DelayFeedback, 0.65f } }, { "Decay", "Sparkle", "Echo" } });

    // In Nylon Pluck, GainVelAmount 0.5 ties loudness to velocity. The Sustain macro maps VcaDecay
    // from 0.9 to 2.5, while VcaSustain itself stays at 0.
    patches.push_back ({ "Nylon Pluck", "Pluck", { "Poly", "Percussive" }, { "Soft", "Woody" },
        "A triangle with a little sawtooth, a short dull filter pluck and a natural decay, like a nylon string. "
        "Brightness opens the pluck, Sustain lets notes ring, Room raises the reverb.",
        playable ({ { Osc1Waveform, Wave::tri }, { Osc1Range, Feet::f8 },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f8 }, { Osc2Detune, 0.03f }, { Osc2Amp, 0.3f },
                    { FilterFrequency, 600.0f }, { FilterEmphasis, 0.1f }, { FilterContour, 40.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.15f }, { FilterSustain, 0.0f }, { FilterRelease, 0.2f },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.9f }, { VcaSustain, 0.0f }, { VcaRelease, 0.3f },
                    { PolyState, Keys::poly }, { Polyphony, 8.0f }, { GainVelAmount, 0.5f }, { OutputGain, 0.18f } })
            + room (0.12f, 0.35f, 0.4f),
        { { 1, FilterFrequency, 1800.0f, 3 }, { 2, VcaDecay, 2.5f }, { 3, ReverbMix, 0.35f } }, { "Brightness", "Sustain", "Room" } });

    // Muted Pluck turns DelayState and DelaySync on but sets DelayAmount to 0, so the echo is
    // silent until the Echo macro raises it to 0.35. No reverb helper is added.
    patches.push_back ({ "Muted Pluck", "Pluck", { "Poly", "Percussive" }, { "Dark", "Short" },
        "A muffled, very short sawtooth thump for rhythmic parts. Tone opens the filter, Length lets notes ring, "
        "Echo adds a synced delay.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f8 },
                    { FilterFrequency, 250.0f }, { FilterEmphasis, 0.2f }, { FilterContour, 30.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.08f }, { FilterSustain, 0.0f }, { FilterRelease, 0.08f },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.25f }, { VcaSustain, 0.0f }, { VcaRelease, 0.1f },
                    { PolyState, Keys::poly }, { Polyphony, 8.0f },
                    { DelayState, 1.0f }, { DelaySync, on }, { DelayAmount, 0.0f }, { DelayFeedback, 0.3f },
                    { DelayTimeL, 0.5f }, { DelayTimeR, 0.75f }, { OutputGain, 0.33f } }),
        { { 1, FilterFrequency, 1500.0f }, { 2, VcaDecay, 0.8f }, { 3, DelayAmount, 0.35f } }, { "Tone", "Length", "Echo" } });

    // Harp Pluck's Polyphony of 16 is the highest in this list. The Ring macro maps VcaDecay from
    // 1.8 to 5, and the Hall macro maps ReverbMix from 0.25 to 0.5.
    patches.push_back ({ "Harp Pluck", "Pluck", { "Poly", "Percussive" }, { "Bright", "Soft" },
        "A triangle and a wide pulse with a bright pluck that follows the keyboard and a long, clear decay in a hall, "
        "for glissandi and broken chords. Brightness opens the pluck, Ring lengthens the decay, Hall raises the reverb.",
        playable ({ { Osc1Waveform, Wave::tri }, { Osc1Range, Feet::f8 },
                    { Osc2State, on }, { Osc2Waveform, Wave::rectWide }, { Osc2Range, Feet::f8 }, { Osc2Detune, 0.02f }, { Osc2Amp, 0.3f },
                    { FilterFrequency, 900.0f }, { FilterEmphasis, 0.1f }, { FilterContour, 36.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.3f }, { FilterSustain, 0.1f }, { FilterRelease, 0.5f },
                    { KeyboardFilterControl2State, on },
                    { VcaAttack, 0.001f }, { VcaDecay, 1.8f }, { VcaSustain, 0.0f }, { VcaRelease, 1.2f },
                    { PolyState, Keys::poly }, { Polyphony, 16.0f }, { PanSpread, 0.4f }, { PanMode, 1.0f },
                    { GainVelAmount, 0.4f }, { OutputGain, 0.11f } })
            + hall (0.25f, 0.7f, 0.36f),
        { { 1, FilterContour, 70.0f }, { 2, VcaDecay, 5.0f }, { 3, ReverbMix, 0.5f } }, { "Brightness", "Ring", "Hall" } });

    // In Kalimba, OscModAmount is 0 in the settings. The envelope on it has amount 0.4, zero slope
    // and a 0.1 decay, so the modulation arrives only as a brief burst. The Strike macro maps that
    // envelope's amount to 1.
    patches.push_back ({ "Kalimba", "Pluck", { "Poly", "Percussive" }, { "Woody", "Bell" },
        "A triangle struck by a short burst of frequency modulation from the third oscillator, whose own envelope "
        "dies in a moment, leaving a soft, round tine. Strike deepens the burst, Body lengthens the decay, Room raises the reverb.",
        playable ({ { Osc1Waveform, Wave::tri }, { Osc1Range, Feet::f4 },
                    { Osc3State, off }, { Osc3Waveform, Wave::tri }, { Osc3Range, Feet::f2 },
                    { OscModState, on }, { OscModMix, 0.0f }, { ModMixLeft, 0.0f }, { OscModAmount, 0.0f },
                    { FilterFrequency, 3000.0f }, { FilterEmphasis, 0.0f },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.7f }, { VcaSustain, 0.0f }, { VcaRelease, 0.4f },
                    { PolyState, Keys::poly }, { Polyphony, 12.0f }, { GainVelAmount, 0.4f }, { OutputGain, 0.15f } })
            + env (OscModAmount, 0.0f, 0.1f, 0.0f, 0.4f, 0.0f, 0.05f) + room (0.18f, 0.4f, 0.35f),
        { { 1, sub (OscModAmount, XMod::EnvAmp), 1.0f }, { 2, VcaDecay, 2.0f }, { 3, ReverbMix, 0.4f } }, { "Strike", "Body", "Room" } });

    //==============================================================================
    // Arpeggio
    patches.push_back ({ "Sequence Pulse", "Arpeggio", { "Poly", "Sequence" }, { "Resonant", "Rhythmic" },
        "A pulse over a sub sawtooth with a resonant filter blip and a dotted echo for arpeggiated patterns. "
        "Cutoff opens the filter, Resonance sharpens the blip, Echo raises the repeats.",
        playable ({ { Osc1Waveform, Wave::square }, { Osc1Range, Feet::f8 }, { Osc1PWM, 0.4f },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f16 }, { Osc2Amp, 0.5f },
                    { FilterFrequency, 650.0f }, { FilterEmphasis, 0.5f }, { FilterContour, 45.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.15f }, { FilterSustain, 0.05f }, { FilterRelease, 0.1f },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.3f }, { VcaSustain, 0.3f }, { VcaRelease, 0.12f },
                    { PolyState, Keys::poly }, { Polyphony, 8.0f },
                    { DelayState, 1.0f }, { DelaySync, on }, { DelayAmount, 0.25f }, { DelayFeedback, 0.35f },
                    { DelayTimeL, 0.75f }, { DelayTimeR, 0.75f }, { OutputGain, 0.26f } }),
        { { 1, FilterFrequency, 2500.0f, 3 }, { 2, FilterEmphasis, 0.8f }, { 3, DelayFeedback, 0.6f } }, { "Cutoff", "Resonance", "Echo" } });

    // In Bouncing Arp, the Wander macro maps the filter LFO's depth from 0.1 to 0.4, while the
    // Cutoff macro moves FilterFrequency itself on curve 3. The two ids differ, so each keeps its
    // own curve.
    patches.push_back ({ "Bouncing Arp", "Arpeggio", { "Poly", "Sequence" }, { "Bright", "Moving" },
        "Sawtooths an octave apart with a filter that wanders every few beats and a crossover echo. "
        "Wander deepens the filter's drift, Cutoff opens it, Echo raises the repeats.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f8 },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f4 }, { Osc2Detune, 0.05f }, { Osc2Amp, 0.5f },
                    { FilterFrequency, 900.0f }, { FilterEmphasis, 0.55f }, { FilterContour, 40.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.22f }, { FilterSustain, 0.1f }, { FilterRelease, 0.15f },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.35f }, { VcaSustain, 0.2f }, { VcaRelease, 0.15f },
                    { PolyState, Keys::poly }, { Polyphony, 8.0f },
                    { DelayState, 1.0f }, { DelayMode, on }, { DelayAmount, 0.22f }, { DelayFeedback, 0.3f },
                    { DelayTimeL, 0.5f }, { DelayTimeR, 0.75f }, { OutputGain, 0.33f } })
            + lfo (FilterFrequency, 4.0f, 0.1f),
        { { 1, sub (FilterFrequency, XMod::LfoDepth), 0.4f }, { 2, FilterFrequency, 2500.0f, 3 }, { 3, DelayFeedback, 0.6f } },
        { "Wander", "Cutoff", "Echo" } });

    // Glassy Arp leaves FilterContour and the filter envelope at their defaults. The Pulse macro
    // raises Osc2Amp from 0.35 to 0.8.
    patches.push_back ({ "Glassy Arp", "Arpeggio", { "Poly", "Sequence" }, { "Glassy", "Airy" },
        "A high triangle with a narrow pulse below it, short and clear, with a long synced echo and some hall. "
        "Length lets notes ring, Pulse brings the lower pulse forward, Echo raises the repeats.",
        playable ({ { Osc1Waveform, Wave::tri }, { Osc1Range, Feet::f4 },
                    { Osc2State, on }, { Osc2Waveform, Wave::rectNarrow }, { Osc2Range, Feet::f8 }, { Osc2Amp, 0.35f },
                    { FilterFrequency, 3000.0f }, { FilterEmphasis, 0.2f },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.4f }, { VcaSustain, 0.2f }, { VcaRelease, 0.3f },
                    { PolyState, Keys::poly }, { Polyphony, 10.0f },
                    { DelayState, 1.0f }, { DelaySync, on }, { DelayAmount, 0.3f }, { DelayFeedback, 0.45f },
                    { DelayTimeL, 0.5f }, { DelayTimeR, 0.75f }, { OutputGain, 0.37f } })
            + hall (0.25f, 0.7f, 0.36f),
        { { 1, VcaDecay, 1.2f }, { 2, Osc2Amp, 0.8f }, { 3, DelayFeedback, 0.7f } }, { "Length", "Pulse", "Echo" } });

    // In Random Filter Arp, the sample-and-hold setting is wrapped in an explicit
    // std::vector<Setting> because a braced list cannot be an operand of +. The Rate macro maps
    // the LFO's rate from 0.25 up to 1 on curve 9.
    patches.push_back ({ "Random Filter Arp", "Arpeggio", { "Poly", "Sequence" }, { "Resonant", "Random" },
        "A sawtooth and a pulse whose resonant cutoff jumps to a new random place every sixteenth note, held by the "
        "cutoff's own LFO sampling noise, so a repeated pattern never plays the same twice. Chaos widens the jumps, "
        "Rate steps the jumps from sixteenths to quarters, Resonance sharpens them.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f8 },
                    { Osc2State, on }, { Osc2Waveform, Wave::square }, { Osc2Range, Feet::f16 }, { Osc2Amp, 0.5f },
                    { FilterFrequency, 1000.0f }, { FilterEmphasis, 0.55f }, { FilterContour, 24.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.2f }, { FilterSustain, 0.3f }, { FilterRelease, 0.1f },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.3f }, { VcaSustain, 0.4f }, { VcaRelease, 0.1f },
                    { PolyState, Keys::poly }, { Polyphony, 8.0f }, { XModSync, on },
                    { DelayState, 1.0f }, { DelaySync, on }, { DelayAmount, 0.18f }, { DelayFeedback, 0.3f },
                    { DelayTimeL, 0.75f }, { DelayTimeR, 0.5f }, { DelayMode, on }, { OutputGain, 0.20f } })
            + lfo (FilterFrequency, 0.25f, 0.2f, 9.0f) + std::vector<Setting> { { sub (FilterFrequency, XMod::LfoSampleHold), 1.0f } },
        { { 1, sub (FilterFrequency, XMod::LfoDepth), 0.45f }, { 2, sub (FilterFrequency, XMod::LfoRate), 1.0f, 9 }, { 3, FilterEmphasis, 0.8f } },
        { "Chaos", "Rate", "Resonance" } });

    // In Gated Pulse Arp, the PWM envelope's amount is -0.5, and the Width macro pushes it to
    // -0.95, a target that must sit inside the envelope amount's range. The Gate macro raises
    // VcaSustain from 0.5 to 1.
    patches.push_back ({ "Gated Pulse Arp", "Arpeggio", { "Poly", "Rhythmic" }, { "Bright", "Rhythmic" },
        "A narrow pulse whose width its own envelope pulls wide on every note, with a hard amplifier gate and a "
        "ping-pong echo in eighths: sharp, rhythmic and clear in a mix. Width deepens the pulse sweep, Gate lengthens "
        "the notes, Echo raises the repeats.",
        playable ({ { Osc1Waveform, Wave::square }, { Osc1Range, Feet::f8 }, { Osc1PWM, 0.7f },
                    { Osc2State, on }, { Osc2Waveform, Wave::tri }, { Osc2Range, Feet::f4 }, { Osc2Amp, 0.3f },
                    { FilterFrequency, 2200.0f }, { FilterEmphasis, 0.2f }, { FilterContour, 20.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.2f }, { FilterSustain, 0.3f }, { FilterRelease, 0.1f },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.15f }, { VcaSustain, 0.5f }, { VcaRelease, 0.04f },
                    { PolyState, Keys::poly }, { Polyphony, 8.0f },
                    { DelayState, 1.0f }, { DelaySync, on }, { DelayMode, on }, { DelayAmount, 0.2f }, { DelayFeedback, 0.35f },
                    { DelayTimeL, 0.5f }, { DelayTimeR, 0.5f }, { OutputGain, 0.24f } })
            + env (Osc1PWM, 0.0f, 0.3f, 0.0f, -0.5f, 0.0f, 0.1f),
        { { 1, sub (Osc1PWM, XMod::EnvAmp), -0.95f }, { 2, VcaSustain, 1.0f }, { 3, DelayFeedback, 0.6f } }, { "Width", "Gate", "Echo" } });

    //==============================================================================
    // Percussion
    patches.push_back ({ "Analog Kick", "Percussion", { "Mono", "Drum" }, { "Punchy", "Deep" },
        "A triangle at 16 feet whose pitch its tuning envelope drops an octave in a flash, with a short amplifier "
        "decay: a round electronic kick drum. Play it around C3; lower keys give a deeper boom. Punch deepens the drop, Decay lengthens the boom, "
        "Click adds a noise transient.",
        playable ({ { Osc1Waveform, Wave::tri }, { Osc1Range, Feet::f16 },
                    { FilterFrequency, 2000.0f }, { FilterEmphasis, 0.0f },
                    { KeyboardFilterControl1State, off },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.35f }, { VcaSustain, 0.0f }, { VcaRelease, 0.2f },
                    { NoiseAmp, 0.0f }, { PolyState, Keys::mono }, { OutputGain, 0.73f } })
            + env (GlobalTune, 0.0f, 0.08f, 0.0f, 0.6f, 0.0f, 0.05f) + env (NoiseAmp, 0.0f, 0.02f, 0.0f, 0.0f, 0.0f, 0.02f),
        { { 1, sub (GlobalTune, XMod::EnvAmp), 1.0f }, { 2, VcaDecay, 0.9f }, { 3, sub (NoiseAmp, XMod::EnvAmp), 0.5f } },
        { "Punch", "Decay", "Click" } });

    // In Noise Snare, the GlobalTune envelope has amount 0.3, zero slope and a 0.06 decay. The
    // Snappy macro moves FilterFrequency from 5000 to 12000, which must lie inside the cutoff's
    // range.
    patches.push_back ({ "Noise Snare", "Percussion", { "Poly", "Drum" }, { "Snappy", "Bright" },
        "White noise with a triangle body whose pitch drops a little on the hit, both decaying fast, in a small room: "
        "an electronic snare. Snappy opens the noise, Body brings up the triangle, Decay lengthens the rattle.",
        playable ({ { Osc1Waveform, Wave::tri }, { Osc1Range, Feet::f8 }, { Osc1Amp, 0.6f },
                    { NoiseAmp, 0.9f },
                    { FilterFrequency, 5000.0f }, { FilterEmphasis, 0.1f }, { FilterContour, 12.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.1f }, { FilterSustain, 0.0f }, { FilterRelease, 0.1f },
                    { KeyboardFilterControl1State, off },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.3f }, { VcaSustain, 0.0f }, { VcaRelease, 0.15f },
                    { PolyState, Keys::poly }, { Polyphony, 4.0f }, { OutputGain, 0.23f } })
            + env (GlobalTune, 0.0f, 0.06f, 0.0f, 0.3f, 0.0f, 0.05f) + room (0.18f, 0.35f, 0.3f),
        { { 1, FilterFrequency, 12000.0f }, { 2, Osc1Amp, 1.0f }, { 3, VcaDecay, 0.6f } }, { "Snappy", "Body", "Decay" } });

    // In Metal Hat, macro 2 carries two mappings, Osc1Amp and Osc2Amp, each with its own amount
    // under the same macro child, so there are four mappings behind three labels. The Open macro
    // uses curve 3 on VcaDecay.
    patches.push_back ({ "Metal Hat", "Percussion", { "Poly", "Drum" }, { "Metallic", "Bright" },
        "White noise and two high squares a tritone apart, cross-modulated, through a bright resonant filter with a "
        "very short decay: a closed hi-hat. Open lengthens it into an open hat, Metal raises the squares, Tone darkens it.",
        playable ({ { Osc1Waveform, Wave::square }, { Osc1Range, Feet::f2 }, { Osc1Amp, 0.3f },
                    { Osc2State, on }, { Osc2Waveform, Wave::square }, { Osc2Range, Feet::f2 }, { Osc2Detune, 6.0f }, { Osc2Amp, 0.3f },
                    { Osc3State, off }, { Osc3Waveform, Wave::square }, { Osc3Range, Feet::f2 }, { Osc3Detune, 3.0f },
                    { OscModState, on }, { OscModMix, 0.0f }, { ModMixLeft, 0.0f }, { OscModAmount, 0.3f },
                    { NoiseAmp, 1.0f },
                    { FilterFrequency, 9000.0f }, { FilterEmphasis, 0.35f },
                    { KeyboardFilterControl1State, off },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.15f }, { VcaSustain, 0.0f }, { VcaRelease, 0.05f },
                    { PolyState, Keys::poly }, { Polyphony, 4.0f }, { OutputGain, 0.34f } }),
        { { 1, VcaDecay, 0.6f, 3 }, { 2, Osc1Amp, 0.8f }, { 2, Osc2Amp, 0.8f }, { 3, FilterFrequency, 3000.0f } }, { "Open", "Metal", "Tone" } });

    // In Tuned Toms, the Drop macro maps the tuning envelope's amount from 0.35 to 0.8. That
    // envelope has zero slope and a 0.25 decay.
    patches.push_back ({ "Tuned Toms", "Percussion", { "Poly", "Drum" }, { "Round", "Punchy" },
        "A sine-like triangle with a little noise whose pitch drops a fifth on the hit, tuned to the keyboard, for "
        "tom fills across the keys. Drop deepens the fall, Decay lengthens the body, Room raises the reverb.",
        playable ({ { Osc1Waveform, Wave::tri }, { Osc1Range, Feet::f16 },
                    { NoiseAmp, 0.08f },
                    { FilterFrequency, 1800.0f }, { FilterEmphasis, 0.05f }, { FilterContour, 24.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.1f }, { FilterSustain, 0.0f }, { FilterRelease, 0.1f },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.45f }, { VcaSustain, 0.0f }, { VcaRelease, 0.3f },
                    { PolyState, Keys::poly }, { Polyphony, 6.0f }, { PanSpread, 0.4f }, { PanMode, 1.0f }, { OutputGain, 0.27f } })
            + env (GlobalTune, 0.0f, 0.25f, 0.0f, 0.35f, 0.0f, 0.05f) + room (0.18f, 0.45f, 0.32f),
        { { 1, sub (GlobalTune, XMod::EnvAmp), 0.8f }, { 2, VcaDecay, 1.2f }, { 3, ReverbMix, 0.45f } }, { "Drop", "Decay", "Room" } });

    //==============================================================================
    // Effects
    patches.push_back ({ "Wind Sweep", "Effects", { "Poly", "Texture", "Long Tail" }, { "Noisy", "Evolving" },
        "Pink noise alone through a screaming filter that sweeps slowly, in a very large space: wind and surf. "
        "Its reverb rings on for about ten seconds on purpose, so notes melt into one another. Whistle raises the "
        "resonance, Gust speeds up the sweep, Space raises the reverb.",
        playable ({ { Osc1State, off }, { PinkNoiseState, 1.0f }, { NoiseAmp, 0.35f },
                    { FilterFrequency, 700.0f }, { FilterEmphasis, 0.85f }, { FilterContour, 0.0f },
                    { VcaAttack, 1.5f }, { VcaDecay, 1.0f }, { VcaSustain, 1.0f }, { VcaRelease, 3.0f },
                    { PolyState, Keys::poly }, { Polyphony, 4.0f },
                    { OutputGain, 0.073f } })
            + lfo (FilterFrequency, 16.0f, 0.3f) + room (0.4f, 0.9f, 0.5f),
        { { 1, FilterEmphasis, 1.0f }, { 2, sub (FilterFrequency, XMod::LfoRate), 4.0f }, { 3, ReverbMix, 0.6f } }, { "Whistle", "Gust", "Space" } });

    // Laser Zap's FilterContour of 96 is the largest in this list, set against a 200 cutoff. The
    // Zap Length macro maps FilterDecay from 0.15 to 0.6, and Laser Zap adds no reverb helper.
    patches.push_back ({ "Laser Zap", "Effects", { "Mono", "Percussive" }, { "Aggressive", "Bright" },
        "A sawtooth through a near self-oscillating filter whose contour drops in a flash, echoed across the stereo field. "
        "Zap Length slows the drop, Echo raises the repeats, Squeal the resonance.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f4 },
                    { FilterFrequency, 200.0f }, { FilterEmphasis, 0.9f }, { FilterContour, 96.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.15f }, { FilterSustain, 0.0f }, { FilterRelease, 0.1f },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.3f }, { VcaSustain, 0.0f }, { VcaRelease, 0.1f },
                    { PolyState, Keys::mono },
                    { DelayState, 1.0f }, { DelayMode, on }, { DelayAmount, 0.3f }, { DelayFeedback, 0.45f },
                    { DelayTimeL, 0.25f }, { DelayTimeR, 0.375f }, { OutputGain, 0.52f } }),
        { { 1, FilterDecay, 0.6f }, { 2, DelayFeedback, 0.75f }, { 3, FilterEmphasis, 1.0f } }, { "Zap Length", "Echo", "Squeal" } });

    // In Feedback Growl, the Drift macro maps Vintage from 0.6 to 1.0, so 1.0 must lie within
    // Vintage's range. The Feedback macro takes ExternalInputAmp from 2 to 8 on curve 3.
    patches.push_back ({ "Feedback Growl", "Effects", { "Mono", "Drive" }, { "Aggressive", "Distorted" },
        "Two low oscillators with the output fed back into the mixer for a gritty, unstable growl. "
        "Feedback pushes the loop harder, Cutoff opens the filter, Drift adds vintage instability.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f16 },
                    { Osc2State, on }, { Osc2Waveform, Wave::square }, { Osc2Range, Feet::f16 }, { Osc2Detune, 0.2f }, { Osc2Amp, 0.7f },
                    { ExternalInputState, on }, { ExternalInputAmp, 2.0f },
                    { FilterFrequency, 750.0f }, { FilterEmphasis, 0.4f }, { FilterContour, 30.0f },
                    { FilterAttack, 0.01f }, { FilterDecay, 0.5f }, { FilterSustain, 0.4f }, { FilterRelease, 0.2f },
                    { VcaAttack, 0.005f }, { VcaDecay, 0.4f }, { VcaSustain, 0.9f }, { VcaRelease, 0.15f },
                    { PolyState, Keys::mono }, { Vintage, 0.6f }, { OutputGain, 0.44f } }),
        { { 1, ExternalInputAmp, 8.0f, 3 }, { 2, FilterFrequency, 2500.0f, 3 }, { 3, Vintage, 1.0f } }, { "Feedback", "Cutoff", "Drift" } });

    // In Siren Motion, only Osc2Detune carries an LFO, so the triangle stays steady. The Speed
    // macro maps that LFO's rate from 2 down to 0.5 on curve 9.
    patches.push_back ({ "Siren Motion", "Effects", { "Poly", "Texture", "Vibrato" }, { "Moving", "Bright" },
        "A steady triangle against a sawtooth whose pitch swoops up and down every two beats, a deep siren vibrato "
        "from the detune's own LFO. Depth widens the swoop, Speed steps it faster, Space raises the reverb.",
        playable ({ { Osc1Waveform, Wave::tri }, { Osc1Range, Feet::f8 }, { Osc1Amp, 0.6f },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f8 }, { Osc2Amp, 0.6f },
                    { FilterFrequency, 2200.0f }, { FilterEmphasis, 0.3f },
                    { VcaAttack, 0.2f }, { VcaDecay, 0.5f }, { VcaSustain, 1.0f }, { VcaRelease, 0.8f },
                    { PolyState, Keys::poly }, { Polyphony, 6.0f }, { OutputGain, 0.28f } })
            + lfo (Osc2Detune, 2.0f, 0.5f) + hall (0.3f, 0.75f, 0.38f),
        { { 1, sub (Osc2Detune, XMod::LfoDepth), 1.0f }, { 2, sub (Osc2Detune, XMod::LfoRate), 0.5f, 9 }, { 3, ReverbMix, 0.55f } },
        { "Depth", "Speed", "Space" } });

    // Random Bleeps uses the same sample-and-hold pattern as Random Filter Arp, with a 0.5 rate
    // and depth 0.3. FilterContour 0 leaves the cutoff to the LFO alone.
    patches.push_back ({ "Random Bleeps", "Effects", { "Mono", "Texture" }, { "Resonant", "Random" },
        "A square through a ringing filter whose cutoff the cutoff's own LFO throws to a random place every eighth "
        "note, echoed in ping-pong: computer chatter from a steady note. Chatter widens the jumps, Ring raises the "
        "resonance, Echo the repeats.",
        playable ({ { Osc1Waveform, Wave::square }, { Osc1Range, Feet::f8 },
                    { FilterFrequency, 1500.0f }, { FilterEmphasis, 0.75f }, { FilterContour, 0.0f },
                    { VcaAttack, 0.002f }, { VcaDecay, 0.3f }, { VcaSustain, 1.0f }, { VcaRelease, 0.2f },
                    { PolyState, Keys::mono }, { XModSync, on },
                    { DelayState, 1.0f }, { DelaySync, on }, { DelayMode, on }, { DelayAmount, 0.25f }, { DelayFeedback, 0.4f },
                    { DelayTimeL, 0.75f }, { DelayTimeR, 0.5f }, { OutputGain, 0.18f } })
            + lfo (FilterFrequency, 0.5f, 0.3f, 9.0f) + std::vector<Setting> { { sub (FilterFrequency, XMod::LfoSampleHold), 1.0f } },
        { { 1, sub (FilterFrequency, XMod::LfoDepth), 0.6f }, { 2, FilterEmphasis, 0.92f }, { 3, DelayFeedback, 0.7f } },
        { "Chatter", "Ring", "Echo" } });

    // Rising Tension uses two envelopes with 16-beat attacks and the default slope of 256. The
    // Rise macro maps the filter envelope's attack from 16 to 32, and the Noise macro maps the
    // noise envelope's amount from 0.4 to 1.
    patches.push_back ({ "Rising Tension", "Effects", { "Poly", "Riser" }, { "Noisy", "Building" },
        "White noise and a sawtooth under a filter that its own envelope opens over four bars while the noise swells "
        "through its own envelope: hold a chord for a build-up. Rise lengthens the build, Noise raises the noise swell, "
        "Resonance sharpens the sweep.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f8 }, { Osc1Amp, 0.6f },
                    { NoiseAmp, 0.05f },
                    { FilterFrequency, 200.0f }, { FilterEmphasis, 0.4f }, { FilterContour, 0.0f },
                    { VcaAttack, 0.5f }, { VcaDecay, 1.0f }, { VcaSustain, 1.0f }, { VcaRelease, 1.0f },
                    { PolyState, Keys::poly }, { Polyphony, 8.0f }, { OutputGain, 0.25f } })
            + env (FilterFrequency, 16.0f, 0.0f, 1.0f, 0.6f) + env (NoiseAmp, 16.0f, 0.0f, 1.0f, 0.4f) + room (0.25f, 0.6f, 0.38f),
        { { 1, sub (FilterFrequency, XMod::EnvAttack), 32.0f }, { 2, sub (NoiseAmp, XMod::EnvAmp), 1.0f }, { 3, FilterEmphasis, 0.8f } },
        { "Rise", "Noise", "Resonance" } });

    return patches;
}

// Reads the parameter back in its own units after it was set and compares it with the wanted
// value. A value that the range snaps, skews or rounds to something else therefore fails the patch
// instead of saving a different sound.
bool holds (juce::RangedAudioParameter& parameter, float wanted)
{
    const auto range = parameter.getNormalisableRange();
    // The parameter's current normalised value, converted back into the range's own units.
    const auto got = parameter.convertFrom0to1 (parameter.getValue());
    // The tolerance is relative to the value, with a floor of 1, and stepped ranges add 1% of the
    // step. For example, 2400 on a continuous range allows 0.24 either way, while 3 on a range
    // with interval 1 allows 0.0003 + 0.01.
    const auto tolerance = 1.0e-4f * std::max (1.0f, std::abs (wanted)) + (range.interval > 0.0f ? range.interval * 0.01f : 0.0f);
    return std::abs (got - wanted) <= tolerance;
}
} // namespace

// Callers share one list, built on the first call.
const std::vector<PatchDefinition>& getPatches()
{
    // A function-local static is initialised exactly once even if two threads call at the same
    // time, and the returned reference stays valid for the rest of the run.
    static const auto patches = buildPatches();
    return patches;
}

// Puts the processor into the patch's state in three stages: defaults first, then the settings,
// then the macro mappings. It returns a failed Result naming the patch at the first problem.
// Nothing is rolled back, so after a failure the processor holds a partly applied patch.
juce::Result applyPatch (KRVAudioProcessor& processor, const PatchDefinition& patch)
{
    // The value tree state resolves each setting's id, including the sub-parameter ids that sub
    // builds.
    auto& tree = processor.getValueTreeState();

    // The cast calls juce::AudioProcessor's getParameters whatever the processor class declares
    // under that name. Every ranged parameter goes back to its default, so anything a patch does
    // not list plays at its default.
    for (auto* parameter : static_cast<juce::AudioProcessor&> (processor).getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());

    auto& macros = processor.getMacroManager();
    // The tree has one empty child per macro. Restored as it stands, it clears the previous
    // patch's mappings before any value changes.
    juce::ValueTree mappings (vantik::MacroManager::StateNodes::MacroStateNode);

    // Children follow the order getMacroIDs returns, and a mapping's macro number minus one picks
    // the child, so macro 1 writes into the first child.
    for (auto& id : macros.getMacroIDs())
        mappings.appendChild (juce::ValueTree (id), nullptr);

    // A juce::ValueTree copy would share its data, so createCopy hands over an independent empty
    // tree. The appendChild calls made below on mappings then cannot reach what the manager was
    // given.
    macros.restoreMappings (mappings.createCopy());

    // Every MIDI mod curve left over from an earlier patch is removed. Afterwards the tree holds
    // only the curves this patch's mappings add.
    auto& curves = processor.getMidiModCurves().tree;
    curves.removeAllChildren (nullptr);
    // Records the first curve seen for each parameter id in this patch, so that mismatched curves
    // can be caught.
    std::map<juce::String, int> curveOf;

    for (const auto& setting : patch.settings)
    {
        // An unknown id, such as a misspelt sub-parameter name, gives a null pointer and ends the
        // patch with "no parameter".
        auto* parameter = tree.getParameter (setting.id);

        if (parameter == nullptr)
            return juce::Result::fail (patch.name + ": no parameter " + setting.id);

        const auto range = parameter->getNormalisableRange();

        // Written as a negated range test so that NaN, which fails every comparison, is rejected
        // as well.
        if (! (setting.value >= range.start && setting.value <= range.end))
            return juce::Result::fail (patch.name + ": " + setting.id + " = " + juce::String (setting.value) + " is outside its range");

        // Settings are written in plain units and converted to the parameter's normalised value
        // here.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.value));

        // A value that lies in range but cannot be held as given, such as a fraction on a stepped
        // parameter, stops the patch here.
        if (! holds (*parameter, setting.value))
            return juce::Result::fail (patch.name + ": " + setting.id + " cannot hold " + juce::String (setting.value));
    }

    // With the three-stage envelopes ("EnvType" 0) loading a patch sets both release times to their
    // shortest; the file says what will play.
    if (tree.getParameter (EnvType)->getValue() == 0.0f)
        for (auto* id : { &VcaRelease, &FilterRelease })
            tree.getParameter (*id)->setValueNotifyingHost (0.008f);

    // Mappings are built only now, so every amount is measured from the final values, after all
    // settings and the release override are in place.
    for (const auto& mapping : patch.mappings)
    {
        auto* destination = tree.getParameter (mapping.id);

        // Only macros 1 to 4 pass, because macro minus one must lie in 0 to 3. A macro of 0 or 5
        // fails with the same message as an unknown id.
        if (destination == nullptr || ! juce::isPositiveAndNotGreaterThan (mapping.macro - 1, 3))
            return juce::Result::fail (patch.name + ": bad macro mapping to " + mapping.id);

        const auto range = destination->getNormalisableRange();

        // The target is checked against the range in the same NaN-rejecting way as the settings.
        if (! (mapping.target >= range.start && mapping.target <= range.end))
            return juce::Result::fail (patch.name + ": macro target of " + mapping.id + " is outside its range");

        // The amount is the normalised distance from the current value to the target. If a cutoff
        // sits at 0.30 normalised and its target converts to 0.75, the stored amount is 0.45. A
        // target below the current value gives a negative amount.
        const auto amount = destination->convertTo0to1 (mapping.target) - destination->getValue();

        // A mapping that would move less than 0.001 of the range, including one whose target
        // equals the set value, is an error rather than a silent no-op.
        if (std::abs (amount) < 1.0e-3f)
            return juce::Result::fail (patch.name + ": macro mapping to " + mapping.id + " moves nothing");

        // Only the curves that start from 0: with a bipolar one the patch would not sound as saved
        // while its macros rest at 0.
        if (! juce::isPositiveAndBelow (mapping.curve, 13))
            return juce::Result::fail (patch.name + ": curve " + juce::String (mapping.curve) + " for " + mapping.id + " does not start from 0");

        // emplace keeps the first curve recorded for an id. For any later mapping to the same id,
        // even on another macro, isNew is false and known points at the stored curve.
        const auto [known, isNew] = curveOf.emplace (mapping.id, mapping.curve);

        // Two mappings to one parameter must agree on the curve, because only one curve node is
        // written for each id.
        if (known->second != mapping.curve)
            return juce::Result::fail (patch.name + ": two curves for " + mapping.id);

        // A curve node is written once per id and only for a nonzero curve, so curve 0 adds
        // nothing to the curves tree.
        if (isNew && mapping.curve != 0)
        {
            // The node records the parameter id and curve number under the property names
            // KRV_MidiModCurves defines.
            juce::ValueTree curve ("mapping");
            curve.setProperty (KRV_MidiModCurves::idProperty, mapping.id, nullptr);
            curve.setProperty (KRV_MidiModCurves::curveProperty, mapping.curve, nullptr);
            curves.appendChild (curve, nullptr);
        }

        // The entry holds the destination id and the signed amount, under the property names
        // MacroProcessorParameter defines.
        juce::ValueTree entry (vantik::MacroProcessorParameter::mappingType);
        entry.setProperty (vantik::MacroProcessorParameter::idProperty, mapping.id, nullptr);
        entry.setProperty (vantik::MacroProcessorParameter::amountProperty, (double) amount, nullptr);
        // Entries for one macro are appended in the order the patch lists them.
        mappings.getChild (mapping.macro - 1).appendChild (entry, nullptr);
    }

    // This restores the filled tree itself; the earlier call got a separate copy, so this tree was
    // not shared while it was being filled.
    macros.restoreMappings (mappings);
    return juce::Result::ok();
}

// Flattens a patch's metadata into the properties of a SaveRequest tree, turning each list into
// numbered properties.
juce::ValueTree makeSaveRequest (const PatchDefinition& patch, int alpha)
{
    juce::ValueTree request ("SaveRequest");
    request.setProperty ("name", patch.name, nullptr);
    // The author and collection properties are the same for every patch.
    request.setProperty ("author", author, nullptr);
    request.setProperty ("collection", collection, nullptr);
    request.setProperty ("notes", patch.notes, nullptr);
    request.setProperty ("category", patch.category, nullptr);

    // At most ten types are kept, numbered from 0 as types0, types1 and so on, and any beyond the
    // tenth are dropped. Timbres follow the same rule.
    for (int i = 0; i < juce::jmin (10, patch.types.size()); ++i)
        request.setProperty ("types" + juce::String (i), patch.types[i], nullptr);

    for (int i = 0; i < juce::jmin (10, patch.timbres.size()); ++i)
        request.setProperty ("timbres" + juce::String (i), patch.timbres[i], nullptr);

    // alpha carries the index it is given, as text. writeLibrary passes the list position, so the
    // Init patch, the first entry, gets "0".
    request.setProperty ("alpha", juce::String (alpha), nullptr);

    // Labels are numbered from 1, from macro_label1 to macro_label4, to match the macro numbers,
    // and any label past the fourth is dropped.
    for (int i = 0; i < juce::jmin (4, patch.macroLabels.size()); ++i)
        request.setProperty ("macro_label" + juce::String (i + 1), patch.macroLabels[i], nullptr);

    return request;
}

// Each patch is applied to the processor just before its save request goes to the patch manager,
// so the save happens with that patch's values in place.
juce::Result writeLibrary (KRVAudioProcessor& processor, const juce::File& folder)
{
    auto* manager = processor.getPatchManager();
    const auto& patches = getPatches();

    // Patches are handled in list order, and the loop stops at the first failure without
    // revisiting patches already saved.
    for (int i = 0; i < (int) patches.size(); ++i)
    {
        const auto& patch = patches[(size_t) i];

        // A failure from applyPatch is returned as it is, already prefixed with the patch name.
        if (auto r = applyPatch (processor, patch); r.failed())
            return r;

        // Each patch goes into a subfolder named after its category; for example, Round Sub Bass
        // goes to Bass and the Init patch to Init.
        const auto target = folder.getChildFile (patch.category);

        // Save errors are prefixed with the patch name, like the messages from applyPatch.
        if (auto r = manager->savePatch (makeSaveRequest (patch, i), target.getFullPathName()); r.failed())
            return juce::Result::fail (patch.name + ": " + r.getErrorMessage());
    }

    return juce::Result::ok();
}
} // namespace FactoryLibrary
