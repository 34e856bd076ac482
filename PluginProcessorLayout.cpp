// The host parameter layout: 105 base parameters in twelve groups, 36 of them modulatable with
// their 14 sub-parameters each, 609 host parameters in all.

#include "PluginProcessor.h"
#include "Helpers.h"
#include "ScalingFunctions.h"
#include "synth/ParameterIDs.h"
#include "VK_Shared_Lib/parameters/VK_ProcessorParameterBool.h"
#include "VK_Shared_Lib/parameters/VK_ProcessorParameterFloat.h"
#include "VK_Shared_Lib/parameters/VK_ProcessorParameterGroup.h"
#include "VK_Shared_Lib/parameters/VK_ProcessorParameterInt.h"

#include <algorithm>
#include <map>

namespace
{
using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;
using Mapping = float (*) (float, float, float);
using IntToText = std::function<juce::String (int, int)>;
using BoolToText = std::function<juce::String (bool, int)>;
using FloatToText = std::function<juce::String (float, int)>;
using TextToFloat = std::function<float (const juce::String&)>;

// Category passed to every Float parameter built directly in this file. The modulatable parameters
// come from the generator and do not take it.
constexpr auto generic = juce::AudioProcessorParameter::genericParameter;

/** A continuous range with the plain linear mapping. */
juce::NormalisableRange<float> plainRange (float start, float end, float interval = 0.0f)
{
    // Skew 1 with no symmetric skew keeps the mapping linear. An interval of 0 leaves the value
    // continuous; 0.01, as Osc1 Detune passes, snaps it to hundredths.
    return { start, end, interval, 1.0f, false };
}

/** A continuous range whose mapping is a denormalise/normalise pair. */
juce::NormalisableRange<float> mappedRange (float start, float end, Mapping denormalise, Mapping normalise)
{
    // Each function gets the range start, the range end and a value. The first maps 0..1 into the
    // range and the second maps the range back to 0..1.
    return { start, end, denormalise, normalise };
}

//==============================================================================
// Choice labels. Texts typed back are read by the integer class's own reader (the leading integer).

/** Looks a value up in a list whose last entry also stands for every value beyond it (negative values included). */
IntToText labelList (juce::StringArray labels)
{
    // The labels are captured by value, so the returned function does not depend on the list it
    // was built from.
    return [labels] (int value, int)
    {
        // Casting to unsigned turns a negative value into a huge number, so std::min clamps it to
        // the last index. With the six waveform labels, last is 5, 3 gives "Square", and both 9
        // and -1 give "Rect N".
        const auto last = (unsigned) labels.size() - 1;
        return labels[(int) std::min ((unsigned) value, last)];
    };
}

/** The first label for 0, the second for any other value. */
IntToText twoLabels (juce::String zero, juce::String other)
{
    // Only 0 maps to the first label. For PinkNoiseState, 1 shows "Pink", and so would 7.
    return [zero, other] (int value, int) { return value == 0 ? zero : other; };
}

/** Labels for the values 0 to n - 1, the empty text for any other value. */
IntToText labelsOrEmpty (juce::StringArray labels)
{
    // Values from 0 to size - 1 get a label. With the nine velocity destinations, 9 or -1 shows as
    // empty text rather than repeating the last label.
    return [labels] (int value, int) { return juce::isPositiveAndBelow (value, labels.size()) ? labels[value] : juce::String(); };
}

// The integer argument is ignored, as in the integer helpers above. Only the boolean state picks
// the text.
BoolToText switchLabels (juce::String off, juce::String on)
{
    return [off, on] (bool value, int) { return value ? on : off; };
}

// These wrap the ScalingFunctions converters once, and every parameter below that shows a
// percentage, decibels or an envelope time gets its own copy.
const FloatToText percentText = ScalingFunctions::getPercentageString;
const TextToFloat percentParse = ScalingFunctions::getPercentageValueFromString;
const FloatToText decibelText = ScalingFunctions::decibelStringFromValue;
const TextToFloat decibelParse = ScalingFunctions::valueFromDecibelString;
const FloatToText envText = ScalingFunctions::envStringFromValue;
const TextToFloat envParse = ScalingFunctions::envValueFromString;

//==============================================================================
/** Collects the parameters as they are made and hands them to their groups in the layout's order. */
class LayoutBuilder
{
public:
    // Takes ownership and returns a reference, so the caller can set flags such as automatable or
    // loadsFromPatch after adding. The reference stays valid because moving the unique_ptr into
    // the map does not move the object.
    template <typename ParameterType>
    ParameterType& add (std::unique_ptr<ParameterType> parameter)
    {
        // The reference and the ID are read before the move, because parameter is null afterwards.
        auto& ref = *parameter;
        const auto id = parameter->getParameterID();
        // An ID may appear only once across both maps. A second parameter with the same ID would
        // otherwise replace the first without notice.
        jassert (plain.count (id) == 0 && bundles.count (id) == 0);
        plain[id] = std::move (parameter);
        return ref;
    }

    // A bundle is stored under the ID of its first parameter. That ID must equal the ID later
    // passed to makeGroup, or the bundle is never placed.
    void addBundle (ParameterList bundle)
    {
        // An empty bundle has no front() to take an ID from.
        jassert (! bundle.empty());
        const auto id = bundle.front()->getParameterID();
        jassert (plain.count (id) == 0 && bundles.count (id) == 0);
        bundles[id] = std::move (bundle);
    }

    /** A group of the plain members in the order given, then each modulatable member followed by its sub-parameters. */
    std::unique_ptr<vantik::ProcessorParameterGroup> makeGroup (const juce::String& groupID, const juce::String& name,
                                                                std::initializer_list<juce::String> plainIDs,
                                                                std::initializer_list<juce::String> modulatableIDs)
    {
        auto group = std::make_unique<vantik::ProcessorParameterGroup> (groupID, name, " ");

        // A missing ID returns a null pointer, which the if skips after the assertion in take. The
        // group then simply lacks that member.
        for (const auto& id : plainIDs)
            if (auto parameter = take (plain, id))
                group->addChild (std::move (parameter));

        // A missing bundle comes back as an empty list, so the inner loop adds nothing.
        for (const auto& id : modulatableIDs)
        {
            auto bundle = take (bundles, id);

            for (auto& parameter : bundle)
                group->addChild (std::move (parameter));
        }

        return group;
    }

    // Each take removes its entry, so this is true only once every parameter made has been placed
    // in some group.
    bool isEmpty() const { return plain.empty() && bundles.empty(); }

private:
    // Serves both maps. On a miss it returns a default-constructed mapped_type: a null pointer or
    // an empty list. Because found entries are erased, naming an ID in two groups asserts on the
    // second use.
    template <typename Map>
    static typename Map::mapped_type take (Map& map, const juce::String& id)
    {
        auto found = map.find (id);

        if (found == map.end())
        {
            jassertfalse; // every member of a group is made exactly once
            return {};
        }

        // The item is moved out before the erase, because erasing destroys the map entry.
        auto item = std::move (found->second);
        map.erase (found);
        return item;
    }

    // Both maps are keyed by parameter ID. Their iteration order is never used, since makeGroup
    // decides the order.
    std::map<juce::String, std::unique_ptr<juce::RangedAudioParameter>> plain;
    std::map<juce::String, ParameterList> bundles;
};
} // namespace

//==============================================================================
ParameterList KRVAudioProcessor::getLfoRateParameter (const juce::String& parameterID, const juce::String& name)
{
    // The text lambdas keep this pointer. They therefore read the sync switch and the tempo at
    // each call, not when the layout is built.
    auto* processor = this;

    // The range runs from 0.015625 (1/64) to 256, with the default at the lower end. Both mapping
    // functions are the "Inv" pair from ScalingFunctions.
    return xModParameterGenerator.createTimebaseFloat (
        parameterID, name,
        mappedRange (0.015625f, 256.0f, ScalingFunctions::denormaliseLfoRateInBeatsInv, ScalingFunctions::normaliseLfoRateInBeatsInv),
        0.015625f, {},
        [processor] (float beats, int)
        {
            // The shown text depends on the live sync state and on the BPM held by
            // globalLfoTimeUnit.
            return ScalingFunctions::lfoRateStringFromValue (beats, processor->isGlobalLfoSynced(),
                                                             processor->globalLfoTimeUnit.getBpm());
        },
        [processor] (const juce::String& text)
        { return ScalingFunctions::lfoRateValueFromString (text, processor->isGlobalLfoSynced()); });
}

// Same pattern as the LFO rate, with a range from 0.03125 (1/32) to 2 and a default of 1.
ParameterList KRVAudioProcessor::getDelayTimeParameter (const juce::String& parameterID, const juce::String& name)
{
    auto* processor = this;

    return xModParameterGenerator.createTimebaseFloat (
        parameterID, name,
        mappedRange (0.03125f, 2.0f, ScalingFunctions::denormaliseDelayTime, ScalingFunctions::normaliseDelayTime),
        1.0f, {},
        [processor] (float beats, int)
        {
            // Parsing receives the delayTimeUnit object itself, while formatting receives only its
            // BPM.
            return ScalingFunctions::delayTimeStringFromValue (beats, processor->isDelaySynced(),
                                                               processor->delayTimeUnit.getBpm());
        },
        [processor] (const juce::String& text)
        { return ScalingFunctions::delayTimeValueFromString (text, processor->isDelaySynced(), processor->delayTimeUnit); });
}

// Works in two phases. First every parameter is made and handed to b in any order. Then makeGroup
// pulls them out in display order. Because the groups choose the order, a parameter can be created
// in one place and listed elsewhere.
juce::AudioProcessorValueTreeState::ParameterLayout KRVAudioProcessor::getParameters()
{
    using namespace ParameterIDs;
    using Int = vantik::ProcessorParameterInt;
    using Bool = vantik::ProcessorParameterBool;
    using Float = vantik::ProcessorParameterFloat;
    namespace HS = Helpers::Scaling;

    // The builder owns every parameter until makeGroup moves it into a group. Anything never
    // grouped is destroyed with b when this method returns.
    LayoutBuilder b;
    // The generator makes each modulatable parameter together with its sub-parameters as one list.
    auto& gen = xModParameterGenerator;

    // Both oscillator label lists hold six entries, matching the 0..5 range of the waveform
    // parameters. Osc 3 differs only in the names for values 1 and 2.
    const auto waveformLabels = labelList ({ "Tri", "Tri-Saw", "Saw", "Square", "Rect W", "Rect N" });
    const auto osc3WaveformLabels = labelList ({ "Tri", "Saw Down", "Saw Up", "Square", "Rect W", "Rect N" });
    // The range default of 3 shows as "8".
    const auto rangeLabels = labelList ({ "Lo", "32", "16", "8", "4", "2" });
    const auto offOn = switchLabels ("Off", "On");

    // Osc 1
    b.add (std::make_unique<Int> (Osc1Waveform, "Osc1 Waveform", 0, 5, 2, "", waveformLabels, nullptr));
    // Osc1 Detune is a plain, non-automatable float snapped to 0.01 steps. Osc2 and Osc3 detune
    // are modulatable bundles instead.
    b.add (std::make_unique<Float> (Osc1Detune, "Osc1 Detune", plainRange (-8.0f, 8.0f, 0.01f), 0.0f, "", generic)).automatable = false;
    b.add (std::make_unique<Int> (Osc1Range, "Osc1 Range", 0, 5, 3, "", rangeLabels, nullptr));
    // Osc 1 starts on, while Osc 2 and Osc 3 start off.
    b.add (std::make_unique<Bool> (Osc1State, "Osc1 State", true));
    // The amplitude runs from 0 to 1 through the soft volume mapping, with a default of 1, and is
    // shown and typed as decibels.
    b.addBundle (gen.createFloat (Osc1Amp, "Osc1 Amp", mappedRange (0.0f, 1.0f, HS::denormaliseVolumeSoft, HS::normaliseVolumeSoft),
                                  1.0f, "", decibelText, decibelParse));
    // The pulse width runs from -1 to 1 linearly and is shown as a percentage.
    b.addBundle (gen.createFloat (Osc1PWM, "Osc1 Pulse Width", plainRange (-1.0f, 1.0f), 0.0f, "", percentText, percentParse));

    // Osc 2
    b.add (std::make_unique<Int> (Osc2Waveform, "Osc2 Waveform", 0, 5, 2, "", waveformLabels, nullptr));
    b.add (std::make_unique<Int> (Osc2Range, "Osc2 Range", 0, 5, 3, "", rangeLabels, nullptr));
    b.add (std::make_unique<Bool> (Osc2State, "Osc2 State", false));
    // Unlike Osc1 Detune, this detune has no snapping interval and goes through the linear helper
    // pair.
    b.addBundle (gen.createFloat (Osc2Detune, "Osc2 Detune", mappedRange (-8.0f, 8.0f, HS::denormaliseLinear, HS::normaliseLinear),
                                  0.0f, "", ScalingFunctions::oscDetuneStringFromValue, ScalingFunctions::oscDetuneValueFromString));
    b.addBundle (gen.createFloat (Osc2Amp, "Osc2 Amp", mappedRange (0.0f, 1.0f, HS::denormaliseVolumeSoft, HS::normaliseVolumeSoft),
                                  1.0f, "", decibelText, decibelParse));

    // Osc 3
    b.add (std::make_unique<Int> (Osc3Waveform, "Osc3 Waveform", 0, 5, 2, "", osc3WaveformLabels, nullptr));
    b.add (std::make_unique<Int> (Osc3Range, "Osc3 Range", 0, 5, 3, "", rangeLabels, nullptr));
    b.add (std::make_unique<Bool> (Osc3State, "Osc3 State", false));
    b.add (std::make_unique<Bool> (Osc3ControlState, "Osc3 Control State", true));
    b.addBundle (gen.createFloat (Osc3Detune, "Osc3 Detune", mappedRange (-8.0f, 8.0f, HS::denormaliseLinear, HS::normaliseLinear),
                                  0.0f, "", ScalingFunctions::oscDetuneStringFromValue, ScalingFunctions::oscDetuneValueFromString));
    b.addBundle (gen.createFloat (Osc3Amp, "Osc3 Amp", mappedRange (0.0f, 1.0f, HS::denormaliseVolumeSoft, HS::normaliseVolumeSoft),
                                  1.0f, "", decibelText, decibelParse));

    // Noise Osc
    b.add (std::make_unique<Bool> (NoiseState, "Noise State", true));
    // A two-value Int with labels rather than a Bool. 0 shows "White" and anything else shows
    // "Pink".
    b.add (std::make_unique<Int> (PinkNoiseState, "Pink Noise State", 0, 1, 0, "", twoLabels ("White", "Pink"), nullptr));
    b.add (std::make_unique<Bool> (OscModState, "Osc Mod State", false));
    b.addBundle (gen.createFloat (NoiseAmp, "Noise Amp", mappedRange (0.0f, 1.0f, HS::denormaliseVolumeSoft, HS::normaliseVolumeSoft),
                                  0.0f, "", decibelText, decibelParse));

    // Global
    b.add (std::make_unique<Int> (DecayMode, "Decay Mode", 0, 1, 0, "", twoLabels ("Unlinked", "Linked"), nullptr));
    // The host sees this ID under the name "Feedback State", and ExternalInputAmp below as
    // "Feedback".
    b.add (std::make_unique<Bool> (ExternalInputState, "Feedback State", false));
    b.add (std::make_unique<Bool> (LegatoPortamento, "LegatoPortamento", false));
    // For pitch bend, mod wheel and MIDI hold, loadsFromPatch is set to false through the
    // reference returned by add.
    b.add (std::make_unique<Float> (PitchBend, "Pitch Bend", mappedRange (-1.0f, 1.0f, HS::denormaliseLinear, HS::normaliseLinear),
                                    0.0f, "", generic)).loadsFromPatch = false;
    // No label function is given, so the integer class shows the number itself, from 2 to 48 with
    // a default of 2.
    b.add (std::make_unique<Int> (PitchBendRange, "Pitch Bend Range", 2, 48, 2, "", nullptr, nullptr));
    b.add (std::make_unique<Float> (ModWheel, "Mod Wheel", mappedRange (0.0f, 1.0f, HS::denormaliseLinear, HS::normaliseLinear),
                                    0.0f, "", generic)).loadsFromPatch = false;
    // The two mod mix source selectors each choose between two labelled options.
    b.add (std::make_unique<Int> (ModMixLeft, "Osc3/Filter EG", 0, 1, 0, "", twoLabels ("Osc3", "Filter EG"), nullptr));
    b.add (std::make_unique<Int> (ModMixRight, "Noise/LFO", 0, 1, 0, "", twoLabels ("Noise", "LFO"), nullptr));
    b.add (std::make_unique<Int> (GlobalLfoWave, "LFO Shape", 0, 1, 0, "", twoLabels ("Triangle", "Square"), nullptr));
    b.add (std::make_unique<Bool> (MidiHold, "MIDI Hold", false)).loadsFromPatch = false;
    b.add (std::make_unique<Int> (EnvType, "Envelope Type", 0, 1, 0, "", twoLabels ("ADS", "ADSR"), nullptr));
    // Vintage is plain rather than modulatable, running from 0 to 1 and shown as a percentage.
    b.add (std::make_unique<Float> (Vintage, "Vintage", plainRange (0.0f, 1.0f), 0.0f, "", generic, percentText, percentParse));
    // The three sync switches show "Off" and "On" through the shared boolean labels.
    b.add (std::make_unique<Bool> (XModSync, "XMod Sync", false, "", offOn, nullptr));
    b.add (std::make_unique<Bool> (DelaySync, "Delay Sync", false, "", offOn, nullptr));
    b.add (std::make_unique<Bool> (GlobalLfoSync, "LFO Sync", false, "", offOn, nullptr));
    b.addBundle (gen.createFloat (OscModMix, "Mod Mix", mappedRange (0.0f, 1.0f, HS::denormaliseLinear, HS::normaliseLinear), 0.0f, "",
                                  ScalingFunctions::modMixStringFromValue, ScalingFunctions::valueFromModMixString));
    b.addBundle (gen.createFloat (OscModAmount, "Mod Amount", mappedRange (0.0f, 1.0f, HS::denormaliseLinear, HS::normaliseLinear),
                                  0.0f, "", percentText, percentParse));
    b.addBundle (gen.createFloat (Glide, "Glide", mappedRange (0.0f, 1.0f, HS::denormaliseGlideAmount, HS::normaliseGlideAmount), 0.0f,
                                  "", ScalingFunctions::glideStringFromValue, ScalingFunctions::glideValueFromString));
    // Feedback runs from 0 to 16 through the external volume mapping, defaults to 0, and is shown
    // in decibels.
    b.addBundle (gen.createFloat (ExternalInputAmp, "Feedback", mappedRange (0.0f, 16.0f, HS::denormaliseVolumeExt, HS::normaliseVolumeExt),
                                  0.0f, "", decibelText, decibelParse));
    // Global tune spans -12 to 12 linearly, with its own text converters.
    b.addBundle (gen.createFloat (GlobalTune, "Global Tune", mappedRange (-12.0f, 12.0f, HS::denormaliseLinear, HS::normaliseLinear),
                                  0.0f, "", ScalingFunctions::globalDetuneStringFromValue, ScalingFunctions::globalDetuneValueFromString));
    // This bundle's front carries the GlobalLfoRate ID, which is the key makeGroup looks up.
    b.addBundle (getLfoRateParameter (GlobalLfoRate, "LFO Rate"));

    // Filter
    b.add (std::make_unique<Bool> (KeyboardFilterControl1State, "Keyboard Filter Control1 State", true));
    b.add (std::make_unique<Bool> (KeyboardFilterControl2State, "Keyboard Filter Control2 State", false));
    b.add (std::make_unique<Bool> (FilterModState, "Filter Mod State", false));
    b.add (std::make_unique<Int> (FilterType, "Filter Type", 0, 1, 0, "", twoLabels ("Original", "Modern"), nullptr));
    // The cutoff defaults to the top of its range, 28672. No text functions are given, so the
    // value is shown with the " Hz" suffix.
    b.addBundle (gen.createFloat (FilterFrequency, "Filter Frequency",
                                  mappedRange (14.0f, 28672.0f, HS::denormaliseFilterCutoff, HS::normaliseFilterCutoff), 28672.0f, " Hz",
                                  nullptr, nullptr));
    b.addBundle (gen.createFloat (FilterEmphasis, "Filter Emphasis", mappedRange (0.0f, 1.0f, HS::denormaliseLinear, HS::normaliseLinear),
                                  0.0f, "", percentText, percentParse));
    // The contour spans 0 to 120, labelled " ST", with a linear mapping.
    b.addBundle (gen.createFloat (FilterContour, "Filter Contour", mappedRange (0.0f, 120.0f, HS::denormaliseLinear, HS::normaliseLinear),
                                  0.0f, " ST", nullptr, nullptr));
    // Attack bottoms out at 0.001, while decay and release bottom out at 0.008. Each defaults to
    // its minimum and shares the time-base mapping.
    b.addBundle (gen.createFloat (FilterAttack, "Filter Attack", mappedRange (0.001f, 12.0f, HS::denormaliseTimeBase, HS::normaliseTimeBase),
                                  0.001f, "", envText, envParse));
    b.addBundle (gen.createFloat (FilterDecay, "Filter Decay", mappedRange (0.008f, 48.0f, HS::denormaliseTimeBase, HS::normaliseTimeBase),
                                  0.008f, "", envText, envParse));
    // Sustain uses the soft volume mapping, defaults to 1, and is shown in decibels, like the
    // oscillator amplitudes.
    b.addBundle (gen.createFloat (FilterSustain, "Filter Sustain",
                                  mappedRange (0.0f, 1.0f, HS::denormaliseVolumeSoft, HS::normaliseVolumeSoft), 1.0f, "", decibelText,
                                  decibelParse));
    b.addBundle (gen.createFloat (FilterRelease, "Filter Release",
                                  mappedRange (0.008f, 48.0f, HS::denormaliseTimeBase, HS::normaliseTimeBase), 0.008f, "", envText,
                                  envParse));

    // VCA
    b.addBundle (gen.createFloat (VcaAttack, "VCA Attack", mappedRange (0.001f, 12.0f, HS::denormaliseTimeBase, HS::normaliseTimeBase),
                                  0.001f, "", envText, envParse));
    b.addBundle (gen.createFloat (VcaDecay, "VCA Decay", mappedRange (0.008f, 48.0f, HS::denormaliseTimeBase, HS::normaliseTimeBase),
                                  0.008f, "", envText, envParse));
    b.addBundle (gen.createFloat (VcaSustain, "VCA Sustain", mappedRange (0.0f, 1.0f, HS::denormaliseVolumeSoft, HS::normaliseVolumeSoft),
                                  1.0f, "", decibelText, decibelParse));
    b.addBundle (gen.createFloat (VcaRelease, "VCA Release", mappedRange (0.008f, 48.0f, HS::denormaliseTimeBase, HS::normaliseTimeBase),
                                  0.008f, "", envText, envParse));

    // Voicing
    b.add (std::make_unique<Int> (PolyState, "Keyboard Mode", 0, 2, 1, "", labelList ({ "Poly", "Legato", "Mono" }), nullptr));
    b.add (std::make_unique<Bool> (UnisonState, "Unison", false));
    // Polyphony runs from 1 to 16 with a default of 8, and shows the plain number.
    b.add (std::make_unique<Int> (Polyphony, "Polyphony", 1, 16, 8, "", nullptr, nullptr));
    b.add (std::make_unique<Int> (PanMode, "Pan Spread Mode", 0, 1, 0, "", twoLabels ("Centred", "Random"), nullptr));
    // Pan Spread is plain, while Detune Spread on the next line is a modulatable bundle.
    b.add (std::make_unique<Float> (PanSpread, "Pan Spread", plainRange (0.0f, 1.0f), 0.0f, "", generic, percentText, percentParse));
    b.addBundle (gen.createFloat (DetuneSpread, "Detune Spread", plainRange (0.0f, 1.0f), 0.0f, "", percentText, percentParse));

    // Output
    b.addBundle (gen.createFloat (OutputGain, "Output Gain", mappedRange (0.0f, 1.0f, HS::denormaliseVolume, HS::normaliseVolume), 0.5f,
                                  "", decibelText, decibelParse));
    // Output pan uses the signed mapping over -1 to 1 and is shown as a percentage.
    b.addBundle (gen.createFloat (OutputPan, "Output Pan", mappedRange (-1.0f, 1.0f, HS::denormaliseSigned, HS::normaliseSigned), 0.0f,
                                  "", percentText, percentParse));

    // Effects
    b.add (std::make_unique<Int> (ReverbState, "Reverb State", 0, 1, 0, "", twoLabels ("Off", "On"), nullptr));
    b.add (std::make_unique<Int> (DelayState, "Delay State", 0, 1, 0, "", twoLabels ("Off", "On"), nullptr));
    b.add (std::make_unique<Bool> (DelayLink, "Delay Link", false));
    b.add (std::make_unique<Bool> (DelayMode, "Delay Mode", false, "", switchLabels ("Normal", "Crossover"), nullptr));
    // Reverb size and pre-delay are plain floats. The parameters from damping on are modulatable.
    b.add (std::make_unique<Float> (ReverbSize, "Reverb Size", plainRange (0.0f, 1.0f), 0.3f, "", generic, percentText, percentParse));
    b.add (std::make_unique<Float> (ReverbPreDelay, "Reverb PreDelay", plainRange (0.0f, 1.0f), 0.0f, "", generic,
                                    ScalingFunctions::preDelayStringFromValue, ScalingFunctions::preDelayValueFromString));
    b.addBundle (gen.createFloat (ReverbDamping, "Reverb Damping", plainRange (-1.0f, 1.0f), 0.0f, "", percentText, percentParse));
    b.addBundle (gen.createFloat (ReverbDecay, "Reverb Decay", plainRange (0.0f, 1.0f), 0.5f, "", percentText, percentParse));
    // Reverb Mix takes its mapping from ScalingFunctions rather than Helpers::Scaling, and is
    // shown as a percentage.
    b.addBundle (gen.createFloat (ReverbMix, "Reverb Mix",
                                  mappedRange (0.0f, 1.0f, ScalingFunctions::denormaliseVolume, ScalingFunctions::normaliseVolume), 0.0f,
                                  "", percentText, percentParse));
    b.addBundle (gen.createFloat (ReverbModDepth, "Reverb Mod Depth", plainRange (0.0f, 1.0f), 0.3f, "", percentText, percentParse));
    // Mod frequency runs linearly from 0.5 to 5 with a default of 1, labelled " Hz".
    b.addBundle (gen.createFloat (ReverbModFreq, "Reverb Mod Freq", plainRange (0.5f, 5.0f), 1.0f, " Hz", nullptr, nullptr));
    // Delay Amount uses the same volume mapping as Reverb Mix but is shown in decibels.
    b.addBundle (gen.createFloat (DelayAmount, "Delay Amount",
                                  mappedRange (0.0f, 1.0f, ScalingFunctions::denormaliseVolume, ScalingFunctions::normaliseVolume), 0.0f,
                                  "", decibelText, decibelParse));
    b.addBundle (gen.createFloat (DelayFeedback, "Delay Feedback", plainRange (0.0f, 1.0f), 0.3f, "", percentText, percentParse));
    // Both delay times share the helper, and each bundle is keyed by its own ID.
    b.addBundle (getDelayTimeParameter (DelayTimeL, "Delay Time L"));
    b.addBundle (getDelayTimeParameter (DelayTimeR, "Delay Time R"));

    // Velocity/Aftertouch
    b.add (std::make_unique<Int> (VelocityDestination, "Velocity Destination", 0, 8, 0, "",
                                  labelsOrEmpty ({ "Gain", "Cutoff", "Contour", "Emphasis", "Feedback", "Macro 1", "Macro 2", "Macro 3",
                                                   "Macro 4" }),
                                  nullptr));
    // Ten destinations, 0 to 9, with one label each. Any other value shows empty text.
    b.add (std::make_unique<Int> (AftertouchDestination, "Aftertouch Destination", 0, 9, 0, "",
                                  labelsOrEmpty ({ "Gain", "Cutoff", "Emphasis", "Feedback", "Mod Amount", "LFO Rate", "Macro 1", "Macro 2",
                                                   "Macro 3", "Macro 4" }),
                                  nullptr));

    // Pointers to the ID strings let one loop build all nineteen amount parameters. Each one is a
    // plain 0..1 float shown as a percentage.
    const std::pair<const juce::String*, const char*> amounts[] {
        { &GainVelAmount, "Gain Velocity" },         { &GainATAmount, "Gain Aftertouch" },
        { &ContourVelAmount, "Contour Velocity" },   { &VCFVelAmount, "Cutoff Velocity" },
        { &VCFATAmount, "Cutoff Aftertouch" },       { &EmphasisVelAmount, "Emphasis Velocity" },
        { &EmphasisATAmount, "Emphasis Aftertouch" }, { &FeedbackVelAmount, "Feedback Velocity" },
        { &FeedbackATAmount, "Feedback Aftertouch" }, { &Macro1VelAmount, "Macro1 Velocity" },
        { &Macro1ATAmount, "Macro1 Aftertouch" },     { &Macro2VelAmount, "Macro2 Velocity" },
        { &Macro2ATAmount, "Macro2 Aftertouch" },     { &Macro3VelAmount, "Macro3 Velocity" },
        { &Macro3ATAmount, "Macro3 Aftertouch" },     { &Macro4VelAmount, "Macro4 Velocity" },
        { &Macro4ATAmount, "Macro4 Aftertouch" },     { &ModAmtATAmount, "Mod Amount Aftertouch" },
        { &LfoRateATAmount, "LFO Rate Aftertouch" },
    };

    for (const auto& [id, name] : amounts)
        b.add (std::make_unique<Float> (*id, name, plainRange (0.0f, 1.0f), 0.0f, "", generic, percentText, percentParse));

    // Macros
    const std::pair<const juce::String*, const char*> macros[] {
        { &Macro1, "Macro 1" }, { &Macro2, "Macro 2" }, { &Macro3, "Macro 3" }, { &Macro4, "Macro 4" }
    };

    // Each macro parameter is given the processor's undoManager, unlike every other parameter
    // here.
    for (const auto& [id, name] : macros)
        b.add (std::make_unique<vantik::MacroProcessorParameter> (*id, name, plainRange (0.0f, 1.0f), 0.0f, &undoManager));

    //==============================================================================
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Each group lists its plain members first, then its modulatable ones with their
    // sub-parameters. For example, Osc2 Amp comes before Osc2 Detune even though it was created
    // after it.
    layout.add (b.makeGroup ("Osc1Group", "Osc 1", { Osc1Waveform, Osc1Detune, Osc1Range, Osc1State }, { Osc1Amp, Osc1PWM }));
    layout.add (b.makeGroup ("Osc2Group", "Osc 2", { Osc2Waveform, Osc2Range, Osc2State }, { Osc2Amp, Osc2Detune }));
    layout.add (b.makeGroup ("Osc3Group", "Osc 3", { Osc3Waveform, Osc3Range, Osc3State, Osc3ControlState }, { Osc3Amp, Osc3Detune }));
    layout.add (b.makeGroup ("NoiseGroup", "Noise Osc", { NoiseState, PinkNoiseState, OscModState }, { NoiseAmp }));
    layout.add (b.makeGroup ("GlobalGroup", "Global",
                             { DecayMode, ExternalInputState, LegatoPortamento, PitchBend, PitchBendRange, ModWheel, ModMixLeft,
                               ModMixRight, GlobalLfoWave, MidiHold, EnvType, Vintage, XModSync, DelaySync, GlobalLfoSync },
                             { OscModMix, OscModAmount, Glide, ExternalInputAmp, GlobalTune, GlobalLfoRate }));
    layout.add (b.makeGroup ("FilterGroup", "Filter",
                             { KeyboardFilterControl1State, KeyboardFilterControl2State, FilterModState, FilterType },
                             { FilterFrequency, FilterEmphasis, FilterContour, FilterAttack, FilterDecay, FilterSustain, FilterRelease }));
    // The VCA group has no plain members, only the four envelope bundles.
    layout.add (b.makeGroup ("VcaGroup", "VCA", {}, { VcaAttack, VcaDecay, VcaSustain, VcaRelease }));
    layout.add (b.makeGroup ("VoicingGroup", "Voicing", { PolyState, UnisonState, Polyphony, PanMode, PanSpread }, { DetuneSpread }));
    layout.add (b.makeGroup ("OutputGroup", "Output", {}, { OutputGain, OutputPan }));
    layout.add (b.makeGroup ("FXGroup", "Effects",
                             { ReverbState, DelayState, DelayLink, DelayMode, ReverbSize, ReverbPreDelay },
                             { ReverbDamping, ReverbDecay, ReverbMix, ReverbModDepth, ReverbModFreq, DelayAmount, DelayFeedback, DelayTimeL,
                               DelayTimeR }));
    // Every amount ID from the table above must appear here. One left out would remain in b and
    // trip the check below.
    layout.add (b.makeGroup ("MidiGroup", "Velocity/Aftertouch",
                             { VelocityDestination, AftertouchDestination, GainVelAmount, GainATAmount, ContourVelAmount, VCFVelAmount,
                               VCFATAmount, EmphasisVelAmount, EmphasisATAmount, FeedbackVelAmount, FeedbackATAmount, Macro1VelAmount,
                               Macro1ATAmount, Macro2VelAmount, Macro2ATAmount, Macro3VelAmount, Macro3ATAmount, Macro4VelAmount,
                               Macro4ATAmount, ModAmtATAmount, LfoRateATAmount },
                             {}));
    layout.add (b.makeGroup ("MacroGroup", "Macros", { Macro1, Macro2, Macro3, Macro4 }, {}));

    // This check runs only in debug builds. In a release build, an ungrouped parameter is
    // destroyed with b and never reaches the host.
    jassert (b.isEmpty()); // every parameter made belongs to a group
    return layout;
}
