#include "FactoryLibrary.h"

#include "PluginProcessor.h"
#include "synth/ParameterIDs.h"
#include "VK_Shared_Lib/parameters/VK_MacroManager.h"
#include "VK_Shared_Lib/parameters/VK_MacroProcessorParameter.h"

#include <cmath>

namespace FactoryLibrary
{
namespace
{
using namespace ParameterIDs;
namespace XMod = vantik::XModParameterIDs;

// Choice values, named as the parameters show them.
namespace Wave
{
    constexpr float tri = 0, triSaw = 1, saw = 2, square = 3, rectWide = 4, rectNarrow = 5;
}
namespace Feet
{
    constexpr float lo = 0, f32 = 1, f16 = 2, f8 = 3, f4 = 4, f2 = 5;
}
namespace Keys
{
    constexpr float poly = 0, legato = 1, mono = 2;
}

constexpr float on = 1.0f, off = 0.0f;

/** A modulatable parameter's own modulation setting, e.g. sub (FilterFrequency, XMod::LfoDepth). */
juce::String sub (const juce::String& base, const juce::String& suffix) { return base + suffix; }

/** What almost every playable patch shares: the four-stage envelopes with their own release. */
std::vector<Setting> playable (std::initializer_list<Setting> settings)
{
    std::vector<Setting> all { { EnvType, 1.0f } };
    all.insert (all.end(), settings);
    return all;
}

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
        "A triangle and a square an octave apart under a low filter: deep and round. Macro 1 opens the filter.",
        playable ({ { Osc1Waveform, Wave::tri }, { Osc1Range, Feet::f16 },
                    { Osc2State, on }, { Osc2Waveform, Wave::square }, { Osc2Range, Feet::f32 }, { Osc2Amp, 0.45f },
                    { FilterFrequency, 380.0f }, { FilterEmphasis, 0.1f }, { FilterContour, 20.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.3f }, { FilterSustain, 0.3f }, { FilterRelease, 0.1f },
                    { VcaAttack, 0.002f }, { VcaDecay, 0.4f }, { VcaSustain, 0.9f }, { VcaRelease, 0.08f },
                    { PolyState, Keys::mono }, { OutputGain, 0.6f } }),
        { { 1, FilterFrequency, 2400.0f } }, { "Brightness" } });

    patches.push_back ({ "Acid Squelch", "Bass", { "Mono", "Sequence" }, { "Resonant", "Aggressive" },
        "A single sawtooth into a resonant filter with a snappy contour; legato notes slide. Macros: cutoff and resonance.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f16 },
                    { FilterFrequency, 160.0f }, { FilterEmphasis, 0.78f }, { FilterContour, 54.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.2f }, { FilterSustain, 0.0f }, { FilterRelease, 0.1f },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.3f }, { VcaSustain, 0.7f }, { VcaRelease, 0.05f },
                    { PolyState, Keys::legato }, { LegatoPortamento, on }, { Glide, 0.06f },
                    { ContourVelAmount, 0.5f }, { VelocityDestination, 2.0f } }),
        { { 1, FilterFrequency, 1400.0f }, { 2, FilterEmphasis, 0.95f } }, { "Cutoff", "Resonance" } });

    patches.push_back ({ "Three Osc Growl", "Bass", { "Mono", "Layered" }, { "Fat", "Aggressive" },
        "Two detuned sawtooths and a square an octave down, pushed into the mixer with a touch of vintage drift.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f16 },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f16 }, { Osc2Detune, 0.08f }, { Osc2Amp, 0.8f },
                    { Osc3State, on }, { Osc3Waveform, Wave::square }, { Osc3Range, Feet::f32 }, { Osc3Amp, 0.55f },
                    { FilterFrequency, 520.0f }, { FilterEmphasis, 0.25f }, { FilterContour, 36.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.35f }, { FilterSustain, 0.25f }, { FilterRelease, 0.12f },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.5f }, { VcaSustain, 0.85f }, { VcaRelease, 0.1f },
                    { PolyState, Keys::mono }, { Vintage, 0.3f }, { OutputGain, 0.45f } }),
        { { 1, FilterFrequency, 2000.0f }, { 2, Osc2Detune, 0.3f } }, { "Cutoff", "Detune" } });

    patches.push_back ({ "Plucked Bass", "Bass", { "Mono", "Percussive" }, { "Punchy", "Woody" },
        "A pulse and a sawtooth with a short filter blip and a decaying amplifier, like a plucked string bass.",
        playable ({ { Osc1Waveform, Wave::square }, { Osc1Range, Feet::f16 }, { Osc1PWM, 0.3f },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f16 }, { Osc2Detune, -0.05f }, { Osc2Amp, 0.6f },
                    { FilterFrequency, 260.0f }, { FilterEmphasis, 0.35f }, { FilterContour, 48.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.12f }, { FilterSustain, 0.0f }, { FilterRelease, 0.1f },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.7f }, { VcaSustain, 0.0f }, { VcaRelease, 0.1f },
                    { PolyState, Keys::mono }, { GainVelAmount, 0.4f } }),
        { { 1, FilterDecay, 0.6f } }, { "Pluck Length" } });

    //==============================================================================
    // Lead
    patches.push_back ({ "Classic Mono Lead", "Lead", { "Mono", "Solo" }, { "Bright", "Warm" },
        "Two sawtooths and a sub sawtooth with legato glide and a short echo; the mod wheel adds vibrato. Macro 1 lengthens the glide.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f8 },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f8 }, { Osc2Detune, 0.1f }, { Osc2Amp, 0.8f },
                    { Osc3State, on }, { Osc3Waveform, Wave::saw }, { Osc3Range, Feet::f16 }, { Osc3Amp, 0.4f },
                    { FilterFrequency, 1100.0f }, { FilterEmphasis, 0.3f }, { FilterContour, 30.0f },
                    { FilterAttack, 0.01f }, { FilterDecay, 0.6f }, { FilterSustain, 0.5f }, { FilterRelease, 0.2f },
                    { VcaAttack, 0.004f }, { VcaDecay, 0.3f }, { VcaSustain, 1.0f }, { VcaRelease, 0.15f },
                    { PolyState, Keys::legato }, { LegatoPortamento, on }, { Glide, 0.04f },
                    { OscModState, on }, { OscModMix, 1.0f }, { ModMixRight, 1.0f }, { GlobalLfoRate, 0.375f }, { OscModAmount, 0.15f },
                    { DelayState, 1.0f }, { DelayAmount, 0.15f }, { DelayFeedback, 0.3f }, { DelayTimeL, 0.75f }, { DelayTimeR, 0.75f },
                    { OutputGain, 0.45f } }),
        { { 1, Glide, 0.3f } }, { "Glide" } });

    patches.push_back ({ "Hollow Square Lead", "Lead", { "Mono", "Solo" }, { "Hollow", "Resonant" },
        "A square with a narrow pulse an octave up through a singing filter that follows the keyboard, in a small room.",
        playable ({ { Osc1Waveform, Wave::square }, { Osc1Range, Feet::f8 },
                    { Osc2State, on }, { Osc2Waveform, Wave::rectNarrow }, { Osc2Range, Feet::f4 }, { Osc2Amp, 0.35f },
                    { FilterFrequency, 850.0f }, { FilterEmphasis, 0.5f }, { FilterContour, 40.0f },
                    { FilterAttack, 0.02f }, { FilterDecay, 0.8f }, { FilterSustain, 0.4f }, { FilterRelease, 0.3f },
                    { KeyboardFilterControl2State, on },
                    { VcaAttack, 0.01f }, { VcaDecay, 0.5f }, { VcaSustain, 0.9f }, { VcaRelease, 0.25f },
                    { PolyState, Keys::mono },
                    { ReverbState, 1.0f }, { ReverbMix, 0.15f }, { ReverbSize, 0.35f }, { ReverbDecay, 0.4f } }),
        { { 1, FilterEmphasis, 0.85f } }, { "Resonance" } });

    patches.push_back ({ "Whistle Lead", "Lead", { "Mono", "Solo" }, { "Pure", "Soft" },
        "A high triangle with a soft attack and a long echo, for flute-like melodies; the mod wheel adds vibrato.",
        playable ({ { Osc1Waveform, Wave::tri }, { Osc1Range, Feet::f4 },
                    { FilterFrequency, 4000.0f }, { FilterEmphasis, 0.0f },
                    { VcaAttack, 0.06f }, { VcaDecay, 0.5f }, { VcaSustain, 0.9f }, { VcaRelease, 0.3f },
                    { PolyState, Keys::legato }, { Glide, 0.02f },
                    { OscModState, on }, { OscModMix, 1.0f }, { ModMixRight, 1.0f }, { GlobalLfoRate, 0.4f }, { OscModAmount, 0.1f },
                    { DelayState, 1.0f }, { DelayAmount, 0.2f }, { DelayFeedback, 0.4f }, { DelayTimeL, 1.0f }, { DelayTimeR, 0.75f },
                    { ReverbState, 1.0f }, { ReverbMix, 0.2f }, { ReverbSize, 0.6f } }),
        {}, {} });

    patches.push_back ({ "Unison Saw Lead", "Lead", { "Unison", "Solo" }, { "Wide", "Bright" },
        "Stacked, detuned and spread sawtooths for a big, wide lead. Macro 1 widens the detune.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f8 },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f8 }, { Osc2Detune, 0.12f }, { Osc2Amp, 0.8f },
                    { UnisonState, on }, { Polyphony, 4.0f }, { DetuneSpread, 0.25f }, { PanSpread, 0.6f }, { PanMode, 1.0f },
                    { FilterFrequency, 2400.0f }, { FilterEmphasis, 0.15f }, { FilterContour, 24.0f },
                    { FilterAttack, 0.005f }, { FilterDecay, 0.7f }, { FilterSustain, 0.6f }, { FilterRelease, 0.3f },
                    { VcaAttack, 0.005f }, { VcaDecay, 0.4f }, { VcaSustain, 1.0f }, { VcaRelease, 0.25f },
                    { PolyState, Keys::legato },
                    { ReverbState, 1.0f }, { ReverbMix, 0.18f }, { ReverbSize, 0.5f }, { OutputGain, 0.2f } }),
        { { 1, DetuneSpread, 0.6f } }, { "Spread" } });

    //==============================================================================
    // Pad
    patches.push_back ({ "Warm Analog Pad", "Pad", { "Poly", "Chords" }, { "Warm", "Evolving" },
        "Two slightly detuned sawtooths over a soft triangle, a slow filter swell that breathes, and a large room.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f8 }, { Osc1Amp, 0.8f },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f8 }, { Osc2Detune, 0.1f }, { Osc2Amp, 0.8f },
                    { Osc3State, on }, { Osc3Waveform, Wave::tri }, { Osc3Range, Feet::f16 }, { Osc3Amp, 0.4f },
                    { FilterFrequency, 800.0f }, { FilterEmphasis, 0.15f }, { FilterContour, 18.0f },
                    { FilterAttack, 1.2f }, { FilterDecay, 2.5f }, { FilterSustain, 0.6f }, { FilterRelease, 2.0f },
                    { sub (FilterFrequency, XMod::LfoRate), 8.0f }, { sub (FilterFrequency, XMod::LfoDepth), 0.05f },
                    { VcaAttack, 0.8f }, { VcaDecay, 1.0f }, { VcaSustain, 0.9f }, { VcaRelease, 2.2f },
                    { PolyState, Keys::poly }, { Polyphony, 8.0f }, { PanSpread, 0.5f }, { PanMode, 1.0f },
                    { ReverbState, 1.0f }, { ReverbMix, 0.3f }, { ReverbSize, 0.7f }, { ReverbDecay, 0.7f },
                    { OutputGain, 0.4f } }),
        { { 1, FilterFrequency, 3000.0f }, { 2, VcaAttack, 3.0f } }, { "Brightness", "Swell" } });

    patches.push_back ({ "Glass Choir", "Pad", { "Poly", "Chords" }, { "Airy", "Bright" },
        "A wide pulse and a triangle an octave up with a breath of pink noise, resonant and shimmering in a big hall.",
        playable ({ { Osc1Waveform, Wave::rectWide }, { Osc1Range, Feet::f8 }, { Osc1Amp, 0.7f },
                    { Osc2State, on }, { Osc2Waveform, Wave::tri }, { Osc2Range, Feet::f4 }, { Osc2Detune, 0.06f }, { Osc2Amp, 0.6f },
                    { PinkNoiseState, 1.0f }, { NoiseAmp, 0.05f },
                    { FilterFrequency, 2000.0f }, { FilterEmphasis, 0.35f }, { FilterContour, 12.0f },
                    { FilterAttack, 1.0f }, { FilterDecay, 3.0f }, { FilterSustain, 0.7f }, { FilterRelease, 3.0f },
                    { VcaAttack, 1.2f }, { VcaDecay, 1.0f }, { VcaSustain, 0.9f }, { VcaRelease, 3.0f },
                    { PolyState, Keys::poly }, { Polyphony, 10.0f }, { PanSpread, 0.7f }, { PanMode, 1.0f },
                    { ReverbState, 1.0f }, { ReverbMix, 0.4f }, { ReverbSize, 0.9f }, { ReverbDecay, 0.8f },
                    { OutputGain, 0.4f } }),
        { { 1, NoiseAmp, 0.3f } }, { "Air" } });

    patches.push_back ({ "Dark Drone", "Pad", { "Poly", "Drone" }, { "Dark", "Evolving" },
        "Three low sawtooths beating slowly against each other under a resonant filter that drifts over many beats.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f16 }, { Osc1Amp, 0.7f },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f16 }, { Osc2Detune, -0.15f }, { Osc2Amp, 0.7f },
                    { Osc3State, on }, { Osc3Waveform, Wave::saw }, { Osc3Range, Feet::f32 }, { Osc3Amp, 0.5f },
                    { FilterFrequency, 330.0f }, { FilterEmphasis, 0.4f }, { FilterContour, 12.0f },
                    { FilterAttack, 2.0f }, { FilterDecay, 4.0f }, { FilterSustain, 0.5f }, { FilterRelease, 4.0f },
                    { sub (FilterFrequency, XMod::LfoRate), 16.0f }, { sub (FilterFrequency, XMod::LfoDepth), 0.1f },
                    { VcaAttack, 2.5f }, { VcaDecay, 1.0f }, { VcaSustain, 1.0f }, { VcaRelease, 4.0f },
                    { PolyState, Keys::poly }, { Polyphony, 8.0f }, { Vintage, 0.5f },
                    { ReverbState, 1.0f }, { ReverbMix, 0.35f }, { ReverbSize, 0.8f }, { ReverbDecay, 0.75f },
                    { OutputGain, 0.4f } }),
        { { 1, FilterFrequency, 1800.0f } }, { "Open" } });

    patches.push_back ({ "Vintage Strings", "Pad", { "Poly", "Ensemble" }, { "Warm", "Vintage" },
        "An ensemble of sawtooths with a gentle attack, soft top end, drift and a light room; Macro 1 slows the bowing.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f8 }, { Osc1Amp, 0.8f },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f4 }, { Osc2Detune, 0.07f }, { Osc2Amp, 0.5f },
                    { FilterFrequency, 1800.0f }, { FilterEmphasis, 0.1f }, { FilterContour, 6.0f },
                    { FilterAttack, 0.5f }, { FilterDecay, 1.0f }, { FilterSustain, 0.8f }, { FilterRelease, 1.0f },
                    { VcaAttack, 0.45f }, { VcaDecay, 1.0f }, { VcaSustain, 0.95f }, { VcaRelease, 1.2f },
                    { PolyState, Keys::poly }, { Polyphony, 12.0f }, { PanSpread, 0.4f }, { PanMode, 1.0f }, { Vintage, 0.4f },
                    { ReverbState, 1.0f }, { ReverbMix, 0.25f }, { ReverbSize, 0.6f },
                    { OutputGain, 0.4f } }),
        { { 1, VcaAttack, 3.0f } }, { "Bow Speed" } });

    //==============================================================================
    // Keys
    patches.push_back ({ "Soft Electric Piano", "Keys", { "Poly", "Chords" }, { "Mellow", "Percussive" },
        "A triangle with a faint square overtone, a quick dull bell of filter and a long natural decay; velocity plays the tone.",
        playable ({ { Osc1Waveform, Wave::tri }, { Osc1Range, Feet::f8 },
                    { Osc2State, on }, { Osc2Waveform, Wave::square }, { Osc2Range, Feet::f4 }, { Osc2Amp, 0.2f },
                    { FilterFrequency, 1500.0f }, { FilterEmphasis, 0.05f }, { FilterContour, 20.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.8f }, { FilterSustain, 0.2f }, { FilterRelease, 0.4f },
                    { VcaAttack, 0.002f }, { VcaDecay, 2.5f }, { VcaSustain, 0.0f }, { VcaRelease, 0.4f },
                    { PolyState, Keys::poly }, { Polyphony, 12.0f },
                    { GainVelAmount, 0.6f }, { VCFVelAmount, 0.4f }, { VelocityDestination, 1.0f },
                    { ReverbState, 1.0f }, { ReverbMix, 0.12f }, { ReverbSize, 0.4f }, { OutputGain, 0.3f } }),
        { { 1, Osc2Amp, 0.6f } }, { "Bell" } });

    patches.push_back ({ "Drawbar Organ", "Keys", { "Poly", "Chords" }, { "Bright", "Sustained" },
        "Three triangles at 16, 8 and 4 feet with an instant gate, like pulled drawbars; the mod wheel adds vibrato.",
        playable ({ { Osc1Waveform, Wave::tri }, { Osc1Range, Feet::f8 }, { Osc1Amp, 0.7f },
                    { Osc2State, on }, { Osc2Waveform, Wave::tri }, { Osc2Range, Feet::f4 }, { Osc2Amp, 0.5f },
                    { Osc3State, on }, { Osc3Waveform, Wave::tri }, { Osc3Range, Feet::f16 }, { Osc3Amp, 0.6f },
                    { FilterFrequency, 6000.0f },
                    { VcaAttack, 0.004f }, { VcaDecay, 0.1f }, { VcaSustain, 1.0f }, { VcaRelease, 0.04f },
                    { PolyState, Keys::poly }, { Polyphony, 12.0f },
                    { OscModState, on }, { OscModMix, 1.0f }, { ModMixRight, 1.0f }, { GlobalLfoRate, 0.3f }, { OscModAmount, 0.08f },
                    { ReverbState, 1.0f }, { ReverbMix, 0.15f }, { ReverbSize, 0.5f },
                    { OutputGain, 0.4f } }),
        { { 1, Osc2Amp, 1.0f } }, { "Upper Drawbar" } });

    patches.push_back ({ "Funky Clav", "Keys", { "Poly", "Percussive" }, { "Bright", "Nasal" },
        "A narrow pulse with a resonant, fast filter snap and a short decay for funky comping; velocity opens it up.",
        playable ({ { Osc1Waveform, Wave::rectNarrow }, { Osc1Range, Feet::f8 },
                    { FilterFrequency, 1200.0f }, { FilterEmphasis, 0.4f }, { FilterContour, 36.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.2f }, { FilterSustain, 0.1f }, { FilterRelease, 0.05f },
                    { KeyboardFilterControl2State, on },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.6f }, { VcaSustain, 0.15f }, { VcaRelease, 0.05f },
                    { PolyState, Keys::poly }, { Polyphony, 8.0f },
                    { VCFVelAmount, 0.5f }, { GainVelAmount, 0.3f }, { VelocityDestination, 1.0f } }),
        { { 1, FilterEmphasis, 0.8f } }, { "Quack" } });

    //==============================================================================
    // Brass
    patches.push_back ({ "Analog Brass", "Brass", { "Poly", "Section" }, { "Bright", "Warm" },
        "Two sawtooths with the filter blooming on each note, the classic synth brass section; velocity adds bite.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f8 }, { Osc1Amp, 0.8f },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f8 }, { Osc2Detune, 0.06f }, { Osc2Amp, 0.8f },
                    { FilterFrequency, 450.0f }, { FilterEmphasis, 0.1f }, { FilterContour, 36.0f },
                    { FilterAttack, 0.08f }, { FilterDecay, 0.5f }, { FilterSustain, 0.55f }, { FilterRelease, 0.3f },
                    { VcaAttack, 0.03f }, { VcaDecay, 0.3f }, { VcaSustain, 0.85f }, { VcaRelease, 0.25f },
                    { PolyState, Keys::poly }, { Polyphony, 8.0f },
                    { ContourVelAmount, 0.4f }, { VelocityDestination, 2.0f },
                    { ReverbState, 1.0f }, { ReverbMix, 0.15f }, { ReverbSize, 0.5f }, { OutputGain, 0.45f } }),
        { { 1, FilterAttack, 0.4f } }, { "Swell" } });

    patches.push_back ({ "Brass Stab", "Brass", { "Poly", "Stab" }, { "Punchy", "Bright" },
        "Short, loud brass hits with a fast filter spike, made for off-beat stabs.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f8 }, { Osc1Amp, 0.8f },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f8 }, { Osc2Detune, -0.08f }, { Osc2Amp, 0.8f },
                    { Osc3State, on }, { Osc3Waveform, Wave::square }, { Osc3Range, Feet::f16 }, { Osc3Amp, 0.3f },
                    { FilterFrequency, 600.0f }, { FilterEmphasis, 0.2f }, { FilterContour, 48.0f },
                    { FilterAttack, 0.005f }, { FilterDecay, 0.2f }, { FilterSustain, 0.2f }, { FilterRelease, 0.15f },
                    { VcaAttack, 0.002f }, { VcaDecay, 0.35f }, { VcaSustain, 0.5f }, { VcaRelease, 0.15f },
                    { PolyState, Keys::poly }, { Polyphony, 8.0f },
                    { ReverbState, 1.0f }, { ReverbMix, 0.2f }, { ReverbSize, 0.45f }, { OutputGain, 0.4f } }),
        { { 1, FilterContour, 80.0f } }, { "Bite" } });

    patches.push_back ({ "Soft Horns", "Brass", { "Poly", "Section" }, { "Mellow", "Soft" },
        "A sawtooth and a square with a slow, gentle filter rise: distant french horns.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f8 }, { Osc1Amp, 0.8f },
                    { Osc2State, on }, { Osc2Waveform, Wave::square }, { Osc2Range, Feet::f8 }, { Osc2Detune, 0.04f }, { Osc2Amp, 0.6f },
                    { FilterFrequency, 600.0f }, { FilterEmphasis, 0.0f }, { FilterContour, 18.0f },
                    { FilterAttack, 0.25f }, { FilterDecay, 0.8f }, { FilterSustain, 0.6f }, { FilterRelease, 0.5f },
                    { VcaAttack, 0.15f }, { VcaDecay, 0.5f }, { VcaSustain, 0.9f }, { VcaRelease, 0.5f },
                    { PolyState, Keys::poly }, { Polyphony, 8.0f },
                    { ReverbState, 1.0f }, { ReverbMix, 0.22f }, { ReverbSize, 0.65f }, { OutputGain, 0.35f } }),
        {}, {} });

    //==============================================================================
    // Pluck
    patches.push_back ({ "Crystal Pluck", "Pluck", { "Poly", "Percussive" }, { "Bright", "Glassy" },
        "A wide pulse with a sparkling overtone, a resonant filter ping and a ping-pong echo.",
        playable ({ { Osc1Waveform, Wave::rectWide }, { Osc1Range, Feet::f8 },
                    { Osc2State, on }, { Osc2Waveform, Wave::tri }, { Osc2Range, Feet::f2 }, { Osc2Amp, 0.3f },
                    { FilterFrequency, 400.0f }, { FilterEmphasis, 0.45f }, { FilterContour, 60.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.25f }, { FilterSustain, 0.0f }, { FilterRelease, 0.25f },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.6f }, { VcaSustain, 0.0f }, { VcaRelease, 0.4f },
                    { PolyState, Keys::poly }, { Polyphony, 12.0f },
                    { DelayState, 1.0f }, { DelayMode, on }, { DelayAmount, 0.25f }, { DelayFeedback, 0.4f },
                    { DelayTimeL, 0.75f }, { DelayTimeR, 0.5f },
                    { ReverbState, 1.0f }, { ReverbMix, 0.15f }, { ReverbSize, 0.5f } }),
        { { 1, FilterDecay, 1.0f } }, { "Decay" } });

    patches.push_back ({ "Nylon Pluck", "Pluck", { "Poly", "Percussive" }, { "Soft", "Woody" },
        "A triangle with a little sawtooth, a short dull filter pluck and a natural decay, like a nylon string.",
        playable ({ { Osc1Waveform, Wave::tri }, { Osc1Range, Feet::f8 },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f8 }, { Osc2Detune, 0.03f }, { Osc2Amp, 0.3f },
                    { FilterFrequency, 600.0f }, { FilterEmphasis, 0.1f }, { FilterContour, 40.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.15f }, { FilterSustain, 0.0f }, { FilterRelease, 0.2f },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.9f }, { VcaSustain, 0.0f }, { VcaRelease, 0.3f },
                    { PolyState, Keys::poly }, { Polyphony, 8.0f }, { GainVelAmount, 0.5f },
                    { ReverbState, 1.0f }, { ReverbMix, 0.12f }, { ReverbSize, 0.35f } }),
        {}, {} });

    patches.push_back ({ "Muted Pluck", "Pluck", { "Poly", "Percussive" }, { "Dark", "Short" },
        "A muffled, very short sawtooth thump for rhythmic parts.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f8 },
                    { FilterFrequency, 250.0f }, { FilterEmphasis, 0.2f }, { FilterContour, 30.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.08f }, { FilterSustain, 0.0f }, { FilterRelease, 0.08f },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.25f }, { VcaSustain, 0.0f }, { VcaRelease, 0.1f },
                    { PolyState, Keys::poly }, { Polyphony, 8.0f }, { OutputGain, 0.6f } }),
        { { 1, FilterFrequency, 1500.0f } }, { "Tone" } });

    //==============================================================================
    // Arpeggio
    patches.push_back ({ "Sequence Pulse", "Arpeggio", { "Poly", "Sequence" }, { "Resonant", "Rhythmic" },
        "A pulse over a sub sawtooth with a resonant filter blip and a dotted echo for arpeggiated patterns.",
        playable ({ { Osc1Waveform, Wave::square }, { Osc1Range, Feet::f8 }, { Osc1PWM, 0.4f },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f16 }, { Osc2Amp, 0.5f },
                    { FilterFrequency, 650.0f }, { FilterEmphasis, 0.5f }, { FilterContour, 45.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.15f }, { FilterSustain, 0.05f }, { FilterRelease, 0.1f },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.3f }, { VcaSustain, 0.3f }, { VcaRelease, 0.12f },
                    { PolyState, Keys::poly }, { Polyphony, 8.0f },
                    { DelayState, 1.0f }, { DelaySync, on }, { DelayAmount, 0.25f }, { DelayFeedback, 0.35f },
                    { DelayTimeL, 0.75f }, { DelayTimeR, 0.75f } }),
        { { 1, FilterFrequency, 2500.0f } }, { "Cutoff" } });

    patches.push_back ({ "Bouncing Arp", "Arpeggio", { "Poly", "Sequence" }, { "Bright", "Moving" },
        "Sawtooths an octave apart with a filter that wanders every few beats and a crossover echo.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f8 },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f4 }, { Osc2Detune, 0.05f }, { Osc2Amp, 0.5f },
                    { FilterFrequency, 900.0f }, { FilterEmphasis, 0.55f }, { FilterContour, 40.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.22f }, { FilterSustain, 0.1f }, { FilterRelease, 0.15f },
                    { sub (FilterFrequency, XMod::LfoRate), 4.0f }, { sub (FilterFrequency, XMod::LfoDepth), 0.1f },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.35f }, { VcaSustain, 0.2f }, { VcaRelease, 0.15f },
                    { PolyState, Keys::poly }, { Polyphony, 8.0f },
                    { DelayState, 1.0f }, { DelayMode, on }, { DelayAmount, 0.22f }, { DelayFeedback, 0.3f },
                    { DelayTimeL, 0.5f }, { DelayTimeR, 0.75f }, { OutputGain, 0.45f } }),
        { { 1, sub (FilterFrequency, XMod::LfoDepth), 0.4f } }, { "Wander" } });

    patches.push_back ({ "Glassy Arp", "Arpeggio", { "Poly", "Sequence" }, { "Glassy", "Airy" },
        "A high triangle with a narrow pulse below it, short and clear, with a long synced echo and some hall.",
        playable ({ { Osc1Waveform, Wave::tri }, { Osc1Range, Feet::f4 },
                    { Osc2State, on }, { Osc2Waveform, Wave::rectNarrow }, { Osc2Range, Feet::f8 }, { Osc2Amp, 0.35f },
                    { FilterFrequency, 3000.0f }, { FilterEmphasis, 0.2f },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.4f }, { VcaSustain, 0.2f }, { VcaRelease, 0.3f },
                    { PolyState, Keys::poly }, { Polyphony, 10.0f },
                    { DelayState, 1.0f }, { DelaySync, on }, { DelayAmount, 0.3f }, { DelayFeedback, 0.45f },
                    { DelayTimeL, 0.5f }, { DelayTimeR, 0.75f },
                    { ReverbState, 1.0f }, { ReverbMix, 0.25f }, { ReverbSize, 0.7f } }),
        {}, {} });

    //==============================================================================
    // Effects
    patches.push_back ({ "Wind Sweep", "Effects", { "Poly", "Texture" }, { "Noisy", "Evolving" },
        "Pink noise alone through a screaming filter that sweeps slowly, in a very large space: wind and surf.",
        playable ({ { Osc1State, off }, { PinkNoiseState, 1.0f }, { NoiseAmp, 0.35f },
                    { FilterFrequency, 700.0f }, { FilterEmphasis, 0.85f }, { FilterContour, 0.0f },
                    { sub (FilterFrequency, XMod::LfoRate), 16.0f }, { sub (FilterFrequency, XMod::LfoDepth), 0.3f },
                    { VcaAttack, 1.5f }, { VcaDecay, 1.0f }, { VcaSustain, 1.0f }, { VcaRelease, 3.0f },
                    { PolyState, Keys::poly }, { Polyphony, 4.0f },
                    { ReverbState, 1.0f }, { ReverbMix, 0.45f }, { ReverbSize, 0.95f }, { ReverbDecay, 0.85f },
                    { OutputGain, 0.3f } }),
        { { 1, FilterEmphasis, 1.0f } }, { "Whistle" } });

    patches.push_back ({ "Laser Zap", "Effects", { "Mono", "Percussive" }, { "Aggressive", "Bright" },
        "A sawtooth through a near self-oscillating filter whose contour drops in a flash, echoed across the stereo field.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f4 },
                    { FilterFrequency, 200.0f }, { FilterEmphasis, 0.9f }, { FilterContour, 96.0f },
                    { FilterAttack, 0.001f }, { FilterDecay, 0.15f }, { FilterSustain, 0.0f }, { FilterRelease, 0.1f },
                    { VcaAttack, 0.001f }, { VcaDecay, 0.3f }, { VcaSustain, 0.0f }, { VcaRelease, 0.1f },
                    { PolyState, Keys::mono },
                    { DelayState, 1.0f }, { DelayMode, on }, { DelayAmount, 0.3f }, { DelayFeedback, 0.45f },
                    { DelayTimeL, 0.25f }, { DelayTimeR, 0.375f }, { OutputGain, 0.6f } }),
        { { 1, FilterDecay, 0.6f } }, { "Zap Length" } });

    patches.push_back ({ "Feedback Growl", "Effects", { "Mono", "Drive" }, { "Aggressive", "Distorted" },
        "Two low oscillators with the output fed back into the mixer for a gritty, unstable growl.",
        playable ({ { Osc1Waveform, Wave::saw }, { Osc1Range, Feet::f16 },
                    { Osc2State, on }, { Osc2Waveform, Wave::square }, { Osc2Range, Feet::f16 }, { Osc2Detune, 0.2f }, { Osc2Amp, 0.7f },
                    { ExternalInputState, on }, { ExternalInputAmp, 2.0f },
                    { FilterFrequency, 750.0f }, { FilterEmphasis, 0.4f }, { FilterContour, 30.0f },
                    { FilterAttack, 0.01f }, { FilterDecay, 0.5f }, { FilterSustain, 0.4f }, { FilterRelease, 0.2f },
                    { VcaAttack, 0.005f }, { VcaDecay, 0.4f }, { VcaSustain, 0.9f }, { VcaRelease, 0.15f },
                    { PolyState, Keys::mono }, { Vintage, 0.6f }, { OutputGain, 0.5f } }),
        { { 1, ExternalInputAmp, 8.0f } }, { "Feedback" } });

    patches.push_back ({ "Siren Motion", "Effects", { "Poly", "Texture" }, { "Moving", "Bright" },
        "A steady triangle against a sawtooth whose pitch swoops up and down every two beats, like a far-off siren.",
        playable ({ { Osc1Waveform, Wave::tri }, { Osc1Range, Feet::f8 }, { Osc1Amp, 0.6f },
                    { Osc2State, on }, { Osc2Waveform, Wave::saw }, { Osc2Range, Feet::f8 }, { Osc2Amp, 0.6f },
                    { sub (Osc2Detune, XMod::LfoRate), 2.0f }, { sub (Osc2Detune, XMod::LfoDepth), 0.5f },
                    { FilterFrequency, 2200.0f }, { FilterEmphasis, 0.3f },
                    { VcaAttack, 0.2f }, { VcaDecay, 0.5f }, { VcaSustain, 1.0f }, { VcaRelease, 0.8f },
                    { PolyState, Keys::poly }, { Polyphony, 6.0f },
                    { ReverbState, 1.0f }, { ReverbMix, 0.3f }, { ReverbSize, 0.75f }, { OutputGain, 0.45f } }),
        { { 1, sub (Osc2Detune, XMod::LfoDepth), 1.0f } }, { "Depth" } });

    return patches;
}

bool holds (juce::RangedAudioParameter& parameter, float wanted)
{
    const auto range = parameter.getNormalisableRange();
    const auto got = parameter.convertFrom0to1 (parameter.getValue());
    const auto tolerance = 1.0e-4f * std::max (1.0f, std::abs (wanted)) + (range.interval > 0.0f ? range.interval * 0.01f : 0.0f);
    return std::abs (got - wanted) <= tolerance;
}
} // namespace

const std::vector<PatchDefinition>& getPatches()
{
    static const auto patches = buildPatches();
    return patches;
}

juce::Result applyPatch (KRVAudioProcessor& processor, const PatchDefinition& patch)
{
    auto& tree = processor.getValueTreeState();

    for (auto* parameter : static_cast<juce::AudioProcessor&> (processor).getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());

    auto& macros = processor.getMacroManager();
    juce::ValueTree mappings (vantik::MacroManager::StateNodes::MacroStateNode);

    for (auto& id : macros.getMacroIDs())
        mappings.appendChild (juce::ValueTree (id), nullptr);

    macros.restoreMappings (mappings.createCopy());

    for (const auto& setting : patch.settings)
    {
        auto* parameter = tree.getParameter (setting.id);

        if (parameter == nullptr)
            return juce::Result::fail (patch.name + ": no parameter " + setting.id);

        const auto range = parameter->getNormalisableRange();

        if (! (setting.value >= range.start && setting.value <= range.end))
            return juce::Result::fail (patch.name + ": " + setting.id + " = " + juce::String (setting.value) + " is outside its range");

        parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.value));

        if (! holds (*parameter, setting.value))
            return juce::Result::fail (patch.name + ": " + setting.id + " cannot hold " + juce::String (setting.value));
    }

    // With the three-stage envelopes ("EnvType" 0) loading a patch sets both release times to their
    // shortest; the file says what will play.
    if (tree.getParameter (EnvType)->getValue() == 0.0f)
        for (auto* id : { &VcaRelease, &FilterRelease })
            tree.getParameter (*id)->setValueNotifyingHost (0.008f);

    for (const auto& mapping : patch.mappings)
    {
        auto* destination = tree.getParameter (mapping.id);

        if (destination == nullptr || ! juce::isPositiveAndNotGreaterThan (mapping.macro - 1, 3))
            return juce::Result::fail (patch.name + ": bad macro mapping to " + mapping.id);

        const auto range = destination->getNormalisableRange();

        if (! (mapping.target >= range.start && mapping.target <= range.end))
            return juce::Result::fail (patch.name + ": macro target of " + mapping.id + " is outside its range");

        const auto amount = destination->convertTo0to1 (mapping.target) - destination->getValue();

        if (std::abs (amount) < 1.0e-3f)
            return juce::Result::fail (patch.name + ": macro mapping to " + mapping.id + " moves nothing");

        juce::ValueTree entry (vantik::MacroProcessorParameter::mappingType);
        entry.setProperty (vantik::MacroProcessorParameter::idProperty, mapping.id, nullptr);
        entry.setProperty (vantik::MacroProcessorParameter::amountProperty, (double) amount, nullptr);
        mappings.getChild (mapping.macro - 1).appendChild (entry, nullptr);
    }

    macros.restoreMappings (mappings);
    return juce::Result::ok();
}

juce::ValueTree makeSaveRequest (const PatchDefinition& patch, int alpha)
{
    juce::ValueTree request ("SaveRequest");
    request.setProperty ("name", patch.name, nullptr);
    request.setProperty ("author", author, nullptr);
    request.setProperty ("collection", collection, nullptr);
    request.setProperty ("notes", patch.notes, nullptr);
    request.setProperty ("category", patch.category, nullptr);

    for (int i = 0; i < juce::jmin (10, patch.types.size()); ++i)
        request.setProperty ("types" + juce::String (i), patch.types[i], nullptr);

    for (int i = 0; i < juce::jmin (10, patch.timbres.size()); ++i)
        request.setProperty ("timbres" + juce::String (i), patch.timbres[i], nullptr);

    request.setProperty ("alpha", juce::String (alpha), nullptr);

    for (int i = 0; i < juce::jmin (4, patch.macroLabels.size()); ++i)
        request.setProperty ("macro_label" + juce::String (i + 1), patch.macroLabels[i], nullptr);

    return request;
}

juce::Result writeLibrary (KRVAudioProcessor& processor, const juce::File& folder)
{
    auto* manager = processor.getPatchManager();
    const auto& patches = getPatches();

    for (int i = 0; i < (int) patches.size(); ++i)
    {
        const auto& patch = patches[(size_t) i];

        if (auto r = applyPatch (processor, patch); r.failed())
            return r;

        const auto target = folder.getChildFile (patch.category);

        if (auto r = manager->savePatch (makeSaveRequest (patch, i), target.getFullPathName()); r.failed())
            return juce::Result::fail (patch.name + ": " + r.getErrorMessage());
    }

    return juce::Result::ok();
}
} // namespace FactoryLibrary
