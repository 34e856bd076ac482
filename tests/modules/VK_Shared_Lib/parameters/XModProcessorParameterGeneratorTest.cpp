// The modulatable host parameters and their fourteen sub-parameters (XModProcessorParameterGenerator).
#include "VK_Shared_Lib/parameters/VK_XModProcessorParameterGenerator.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vantik;
using Generator = XModProcessorParameterGenerator;

namespace
{
// Fixture for the generator tests. Each test gets a fresh clock and a generator built on it, and
// params is made once from createFloat: a base "Osc1Amp" over 0..1 with default 0.5 and no label
// or text functions. Later tests change tempo and sync on this same clock to steer the time texts.
struct GeneratorFixture : ::testing::Test
{
    ryn::mppi::TimeUnit clock;
    Generator generator { clock };
    Generator::ParameterList params = generator.createFloat ("Osc1Amp", "Osc1 Amp", { 0.0f, 1.0f }, 0.5f, {}, nullptr, nullptr);

    // Finds a sub-parameter by linear search for the ID "Osc1Amp" plus the suffix. An unknown
    // suffix records a test failure and returns the base entry, so the caller still gets a valid
    // reference and the test can carry on.
    juce::RangedAudioParameter& sub (const char* suffix)
    {
        for (auto& p : params)
            if (p->getParameterID() == juce::String ("Osc1Amp") + suffix)
                return *p;
        ADD_FAILURE() << "no sub-parameter " << suffix;
        return *params.front();
    }

    // Takes a value in the parameter's own units, normalises it through the parameter's range and
    // asks for its text. This exercises the range mapping and the text function together.
    juce::String textOf (const char* suffix, float value)
    {
        auto& p = sub (suffix);
        return p.getText (p.convertTo0to1 (value), 0);
    }

    // The reverse path of textOf: text to a normalised value, then back through the range to the
    // parameter's own units.
    float valueOf (const char* suffix, const juce::String& text)
    {
        auto& p = sub (suffix);
        return p.convertFrom0to1 (p.getValueForText (text));
    }

    // The first entry of the list is the base. The cast to the generator's base type reaches its
    // ID lists, shape names, clock pointer and time helpers.
    Generator::ParameterBase& base() { return *dynamic_cast<Generator::ParameterBase*> (params.front().get()); }

    // Sets the host tempo before turning sync on, so the synced texts and readers see the wanted
    // tempo.
    void sync (double hostBpm)
    {
        clock.set_host_bpm ((float) hostBpm);
        clock.set_is_synced (true);
    }
};
} // namespace

TEST_F (GeneratorFixture, MakesTheBaseAndFourteenNamedSubParametersInOrder)
{
    // Expected order: the base, then seven LFO and seven envelope sub-parameters. subNames[i - 1]
    // belongs to ids[i], because the base has no sub-name.
    const char* ids[] = { "Osc1Amp", "Osc1AmpLfoRate", "Osc1AmpLfoDepth", "Osc1AmpLfoShape", "Osc1AmpLfoSnH", "Osc1AmpLfoSmooth",
                          "Osc1AmpLfoResync", "Osc1AmpLfoFadeIn", "Osc1AmpEnvAttack", "Osc1AmpEnvDecay", "Osc1AmpEnvSusTime",
                          "Osc1AmpEnvSusLvl", "Osc1AmpEnvRelease", "Osc1AmpEnvAmp", "Osc1AmpEnvVelo" };
    const char* subNames[] = { "LFO Rate", "LFO Amount", "LFO Shape", "LFO Sample Hold", "LFO Smoothing", "LFO Resync", "LFO Fade In",
                               "Env Attack", "Env Decay", "Env Slope Time", "Env Slope Start", "Env Release", "Env Amp", "Env Velo" };

    ASSERT_EQ (params.size(), 15u);
    EXPECT_EQ (params[0]->getName (100), "Osc1 Amp");
    // The base made by createFloat is a plain float parameter: neither the timebase kind nor a
    // modulator.
    EXPECT_NE (dynamic_cast<ProcessorParameterFloat*> (params[0].get()), nullptr);
    EXPECT_EQ (dynamic_cast<TimebaseProcessorParameterFloat*> (params[0].get()), nullptr);
    EXPECT_EQ (dynamic_cast<ModulatorParameterBase*> (params[0].get()), nullptr);

    for (size_t i = 0; i < 15; ++i)
    {
        EXPECT_EQ (params[i]->getParameterID(), ids[i]);
        EXPECT_TRUE (params[i]->getLabel().isEmpty());
        EXPECT_EQ (params[i]->getCategory(), juce::AudioProcessorParameter::genericParameter);

        if (i == 0)
            continue;

        auto* mod = dynamic_cast<ModulatorParameterBase*> (params[i].get());
        ASSERT_NE (mod, nullptr) << ids[i];
        EXPECT_EQ (mod->parentName, "Osc1 Amp");
        EXPECT_EQ (mod->modulatorName, subNames[i - 1]);
        EXPECT_EQ (params[i]->getName (100), juce::String ("Osc1 Amp ") + subNames[i - 1]);
        // Sub-parameters are not of the generator's base type, so only the base carries the ID
        // lists and the clock.
        EXPECT_EQ (dynamic_cast<Generator::ParameterBase*> (params[i].get()), nullptr);
        // Index 3, the LFO shape, is the only integer modulator among the fourteen.
        EXPECT_EQ (dynamic_cast<ModulatorParameterInt*> (params[i].get()) != nullptr, i == 3) << ids[i];
        EXPECT_NE (dynamic_cast<ProcessorParameterBase*> (params[i].get()), nullptr);
    }

    auto& b = base();
    EXPECT_EQ (b.paramID, "Osc1Amp");
    EXPECT_EQ (b.paramName, "Osc1 Amp");
    EXPECT_EQ (b.lfoParamIDs, juce::StringArray ({ ids[1], ids[2], ids[3], ids[4], ids[5], ids[6], ids[7] }));
    EXPECT_EQ (b.envParamIDs, juce::StringArray ({ ids[8], ids[9], ids[10], ids[11], ids[12], ids[13], ids[14] }));
    EXPECT_EQ (b.lfoShapeNames.size(), 10);
    EXPECT_EQ (b.timeUnit, &clock);
    EXPECT_EQ (b.maxBeats, 256);
}

TEST_F (GeneratorFixture, BaseKeepsItsOwnRangeDefaultAndTexts)
{
    auto p = generator.createFloat ("GlobalTune", "Tune", { -12.0f, 12.0f, 0.01f }, 0.0f, "st",
                                    [] (float v, int) { return juce::String (v, 1) + " st"; }, nullptr);
    auto& tune = *p.front();
    EXPECT_EQ (tune.getLabel(), "st");
    // The default 0 on -12..12 lies at the middle, so its normalised value is 0.5. Normalised 0.75
    // is +6, which the given text function prints as "6.0 st".
    EXPECT_FLOAT_EQ (tune.getDefaultValue(), 0.5f);
    EXPECT_EQ (tune.getText (0.75f, 0), "6.0 st");
    // No parse function was passed (nullptr), yet "-3" is still expected to read back as -3 in the
    // parameter's own units.
    EXPECT_NEAR (tune.convertFrom0to1 (tune.getValueForText ("-3")), -3.0f, 1e-6f);

    // The timebase variant builds the same fifteen entries. Its base is both a timebase float and
    // the generator's base type.
    auto timebase = generator.createTimebaseFloat ("DelayTimeL", "Delay L", { 0.0f, 2.0f }, 1.0f, {}, nullptr, nullptr);
    ASSERT_EQ (timebase.size(), 15u);
    EXPECT_NE (dynamic_cast<TimebaseProcessorParameterFloat*> (timebase[0].get()), nullptr);
    EXPECT_NE (dynamic_cast<Generator::ParameterBase*> (timebase[0].get()), nullptr);
    EXPECT_EQ (timebase[14]->getParameterID(), "DelayTimeLEnvVelo");
}

TEST_F (GeneratorFixture, RangesAndDefaultsOfTheSubParameters)
{
    struct RangeCase
    {
        const char* suffix;
        float start, end, defaultValue;
    };

    const RangeCase cases[] = {
        { "LfoRate", 1.0f / 64.0f, 256.0f, 1.0f }, { "LfoDepth", 0.0f, 1.0f, 0.0f },    { "LfoShape", 0.0f, 9.0f, 0.0f },
        { "LfoSnH", 0.0f, 1.0f, 0.0f },            { "LfoSmooth", 0.0f, 1.0f, 0.0f },   { "LfoResync", 0.0f, 1.0f, 0.0f },
        { "LfoFadeIn", 0.0f, 256.0f, 0.0f },       { "EnvAttack", 0.0f, 256.0f, 0.0f }, { "EnvDecay", 0.0f, 256.0f, 0.0f },
        { "EnvSusTime", 0.0f, 256.0f, 0.0f },      { "EnvSusLvl", -1.0f, 1.0f, 0.0f },  { "EnvRelease", 0.0f, 256.0f, 0.0f },
        { "EnvAmp", -1.0f, 1.0f, 0.0f },           { "EnvVelo", -1.0f, 1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        auto& p = sub (c.suffix);
        const auto& r = p.getNormalisableRange();
        EXPECT_EQ (r.start, c.start) << c.suffix;
        EXPECT_EQ (r.end, c.end) << c.suffix;
        EXPECT_NEAR (p.convertFrom0to1 (p.getDefaultValue()), c.defaultValue, 1e-6f) << c.suffix;
        EXPECT_NEAR (p.convertFrom0to1 (0.0f), c.start, 1e-6f) << c.suffix;
        // The top of the knob must hit the end exactly, not just within a tolerance, so EXPECT_EQ
        // is used here unlike the other checks.
        EXPECT_EQ (p.convertFrom0to1 (1.0f), c.end) << c.suffix << ": the top of the knob is exactly the end";
    }

    auto& rate = sub ("LfoRate");
    // Normalised 0.5 gives 2, the geometric middle of 1/64 (2^-6) and 256 (2^8). The default rate
    // of 1 sits 6 of those 14 doublings above the start, hence 6/14.
    EXPECT_NEAR (rate.convertFrom0to1 (0.5f), 2.0f, 1e-5f);
    EXPECT_NEAR (rate.getDefaultValue(), 6.0f / 14.0f, 1e-6f);

    auto& fade = sub ("LfoFadeIn");
    // At half travel the fade-in expects 256*63/4095 ≈ 3.94 and the attack 256*255/65535 ≈ 0.996.
    // Both are far below the linear midpoint of 128, so most of the knob's travel covers short
    // times.
    EXPECT_NEAR (fade.convertFrom0to1 (0.5f), 256.0f * (64.0f - 1.0f) / 4095.0f, 1e-4f);
    auto& attack = sub ("EnvAttack");
    EXPECT_NEAR (attack.convertFrom0to1 (0.5f), 256.0f * 255.0f / 65535.0f, 1e-4f);
    EXPECT_NEAR (attack.convertTo0to1 (256.0f * 255.0f / 65535.0f), 0.5f, 1e-6f);
    auto& slope = sub ("EnvSusLvl");
    // The slope level is linear over -1..1: a quarter of the travel is -1 + 0.25*2 = -0.5.
    EXPECT_FLOAT_EQ (slope.convertFrom0to1 (0.25f), -0.5f);
    // Ten steps cover the ten shapes indexed 0 to 9.
    EXPECT_EQ (sub ("LfoShape").getNumSteps(), 10);
}

TEST_F (GeneratorFixture, TimeTextsFollowTheClock)
{
    struct TextCase
    {
        bool synced;
        double hostBpm;
        float beats;
        const char* text;
    };

    // Synced texts are beats with mixed fractions and do not move with tempo (77, 133 and 90 bpm
    // give plain fractions). Unsynced cases expect half a second per beat whether the host runs at
    // 90 or 120 bpm.
    const TextCase cases[] = {
        { true, 120.0, 1.0f, "1 Beats" },       { true, 77.0, 0.25f, "1/4 Beats" },   { true, 133.0, 1.5f, "1 1/2 Beats" },
        { true, 120.0, 0.0f, "0 Beats" },       { true, 120.0, 256.0f, "256 Beats" }, { true, 90.0, 0.1875f, "3/16 Beats" },
        { false, 90.0, 1.0f, "0.50000 S" },     { false, 90.0, 2.0f, "1.00001 S" },   { false, 90.0, 0.0f, "0.00010 S" },
        { false, 120.0, 256.0f, "128.001 S" },
    };

    auto& b = base();

    for (const auto& c : cases)
    {
        clock.set_host_bpm ((float) c.hostBpm);
        clock.set_is_synced (c.synced);
        EXPECT_EQ (b.getXModTimebaseParamString (c.beats, 3), c.text) << c.beats;
    }

    // Through the host parameters, at their own value.
    sync (120.0);
    EXPECT_EQ (textOf ("LfoRate", 1.0f), "1 Beats");
    EXPECT_EQ (textOf ("EnvRelease", 1.5f), "1 1/2 Beats");
    EXPECT_EQ (textOf ("LfoFadeIn", 0.25f), "1/4 Beats");
    clock.set_is_synced (false);
    // The same unsynced text through a host parameter: one beat on the attack prints as the direct
    // call did at 90 bpm.
    EXPECT_EQ (textOf ("EnvAttack", 1.0f), "0.50000 S");
}

TEST_F (GeneratorFixture, TimeReaderTakesBeatsSecondsAndMilliseconds)
{
    struct ReadCase
    {
        bool synced;
        const char* text;
        float beats;
    };

    // Worked readings at 120 bpm, where a beat is half a second. Synced, "500ms", "250 MS" and
    // "0.5s" give 1, 0.5 and 1 beats; "1 1/2" and "3 4" read as fractions; "9999" stops at 256;
    // unreadable text gives 0; "-1" stays negative. Unsynced, a bare "0.5" counts as seconds,
    // giving 1 beat.
    const ReadCase cases[] = {
        { true, "1/2", 0.5f },      { true, "500ms", 1.0f },     { true, "250 MS", 0.5f }, { true, "0.5s", 1.0f },
        { true, "abc", 0.0f },      { true, "1 1/2", 1.5f },     { true, "0", 1.0f / 64 }, { true, "1/0", 1.0f },
        { true, "-1", -1.0f },      { true, "-2 s", -2.0f },     { true, "9999", 256.0f }, { true, "3 4", 0.75f },
        { false, "0.5", 1.0f },     { false, "500ms", 256.0f },  { false, "-1", -1.0f },   { false, "x", 0.0f },
        { false, "0.50000 S", 1.0f }, { false, "0", 1.0f / 64 },
    };

    auto& b = base();

    for (const auto& c : cases)
    {
        // Tempo and sync are set on every round so no case inherits the previous one's clock.
        clock.set_host_bpm (120.0f);
        clock.set_is_synced (c.synced);
        EXPECT_NEAR (b.getXModTimebaseParamValueFromString (c.text), c.beats, 1e-6f) << c.text << (c.synced ? " synced" : "");
    }

    // Invalid or negative readings land on the start of the parameter's range.
    sync (120.0);
    EXPECT_EQ (sub ("EnvAttack").getValueForText ("-3"), 0.0f);
    // LfoRate's normalised 0 is its range start of 1/64, not the 0 beats the reader returned for
    // "abc".
    EXPECT_NEAR (sub ("LfoRate").getValueForText ("abc"), 0.0f, 1e-6f);
}

// A synced time text that a parameter printed itself reads back as the same value, at any tempo;
// the displayed word Beats is not mistaken for a time in seconds.
TEST_F (GeneratorFixture, SyncedTimeTextsReadBackAsTheirOwnValue)
{
    sync (120.0);
    EXPECT_NEAR (valueOf ("LfoRate", "1/2 Beats"), 0.5f, 1e-6f);
    EXPECT_NEAR (valueOf ("EnvDecay", "1 1/2 Beats"), 1.5f, 1e-5f);
    EXPECT_NEAR (valueOf ("EnvDecay", "2 beats"), 2.0f, 1e-5f);
    EXPECT_NEAR (valueOf ("LfoFadeIn", "0 Beats"), 0.0f, 1e-6f);
    // At 120 bpm one second is two beats, so a seconds suffix still wins over the beat reading.
    EXPECT_NEAR (valueOf ("EnvDecay", "1 s"), 2.0f, 1e-5f) << "seconds still read as seconds";

    struct ListCase
    {
        const char* suffix;
        const std::vector<float>* values;
    };

    // EnvAttack and EnvSusTime share the envelope notch list; rate and fade-in each have their
    // own.
    const ListCase lists[] = {
        { "LfoRate", &TimebaseProcessorParameterFloat::XLfoPeriodNotchList },
        { "LfoFadeIn", &TimebaseProcessorParameterFloat::XLfoDelayNotchList },
        { "EnvAttack", &TimebaseProcessorParameterFloat::XAdsrEnvNotchList },
        { "EnvSusTime", &TimebaseProcessorParameterFloat::XAdsrEnvNotchList },
    };

    // Three tempos, one of them fractional, show that synced text and read-back do not depend on
    // tempo.
    for (double hostBpm : { 120.0, 93.7, 171.0 })
    {
        sync (hostBpm);

        for (const auto& l : lists)
        {
            auto& p = sub (l.suffix);

            for (auto v : *l.values)
            {
                const auto normalised = p.convertTo0to1 (v);
                const auto text = p.getText (normalised, 0);
                ASSERT_TRUE (text.endsWith (" Beats")) << text;
                const auto back = p.getValueForText (text);
                // Printing the read-back value must reproduce the exact text. The value check
                // below then allows a tolerance scaled by the notch, e.g. 0.0256 at 256 beats.
                EXPECT_EQ (p.getText (back, 0), text) << l.suffix << " " << v;

                // The envelope list's 1/92 has no beat text of its own: it shows as its nearest, 1/96.
                if (text == "1/96 Beats" && std::abs (v - 1.0f / 96.0f) > 1e-6f)
                    continue;

                EXPECT_NEAR (p.convertFrom0to1 (back), p.convertFrom0to1 (normalised), 1e-4f * std::max (1.0f, v))
                    << l.suffix << " " << text;
            }
        }
    }
}

TEST_F (GeneratorFixture, PercentageTextsAndReader)
{
    struct PercentCase
    {
        float value;
        const char* text;
    };

    // Two decimals at most, with trailing zeros dropped. 0.00005 is 0.005 %, which is expected to
    // show as 0.01 %, and 1/3 as 33.33 %.
    const PercentCase cases[] = {
        { 0.5f, "50 %" }, { 1.0f / 3.0f, "33.33 %" }, { -1.0f, "-100 %" }, { 0.00005f, "0.01 %" }, { 0.0f, "0 %" }, { 0.123456f, "12.35 %" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Generator::ParameterBase::getPercentageString (c.value), c.text) << c.value;

    EXPECT_EQ (textOf ("EnvAmp", -1.0f), "-100 %");
    EXPECT_EQ (textOf ("LfoDepth", 0.5f), "50 %");
    // A bare number without "%" still reads as a percentage: "25" gives 0.25.
    EXPECT_NEAR (valueOf ("LfoDepth", "25"), 0.25f, 1e-6f);
    EXPECT_NEAR (valueOf ("EnvVelo", "-40 %"), -0.4f, 1e-6f);
    EXPECT_NEAR (valueOf ("EnvSusLvl", "50 %"), 0.5f, 1e-6f);
}

TEST_F (GeneratorFixture, ResyncAndShapeTexts)
{
    // Only the top value 1 prints "Off"; anything below it prints as a percentage.
    EXPECT_EQ (textOf ("LfoResync", 1.0f), "Off");
    EXPECT_EQ (textOf ("LfoResync", 0.99f), "99 %");

    const char* names[] = { "Sine", "Triangle", "Square", "Ramp Up", "Cos Up", "Ramp Down", "Cos Down", "Random", "Red Noise", "Brown Noise" };
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (textOf ("LfoShape", (float) i), names[i]);

    // The reader takes the shape index as a digit. A shape name such as "Random" is not looked up
    // and reads as 0.
    EXPECT_EQ (valueOf ("LfoShape", "3"), 3.0f);
    EXPECT_EQ (valueOf ("LfoShape", "Random"), 0.0f);
}
