// The host parameter classes (ProcessorParameterBool, Float, Int): values, texts, parsing.
#include "VK_Shared_Lib/parameters/VK_ProcessorParameterBool.h"
#include "VK_Shared_Lib/parameters/VK_ProcessorParameterFloat.h"
#include "VK_Shared_Lib/parameters/VK_ProcessorParameterInt.h"

#include <gtest/gtest.h>

using namespace vantik;

namespace
{
struct IntRecorder : ProcessorParameterInt
{
    using ProcessorParameterInt::ProcessorParameterInt;
    void valueChanged (int v) override { changes.push_back (v); }
    std::vector<int> changes;
};

struct FloatRecorder : ProcessorParameterFloat
{
    using ProcessorParameterFloat::ProcessorParameterFloat;
    void valueChanged (float v) override { changes.push_back (v); }
    std::vector<float> changes;
};
} // namespace

// A stored value of 0.49 reads back as 0 and 0.5 as 1, so exactly half already counts as on;
// getText splits at the same point.
TEST (ProcessorParameterBool, StoresHalfAndAboveAsOn)
{
    ProcessorParameterBool p ("b", "B", false);
    p.setValue (0.49f);
    EXPECT_EQ (p.getValue(), 0.0f);
    p.setValue (0.5f);
    EXPECT_EQ (p.getValue(), 1.0f);
    EXPECT_EQ (p.getText (0.5f, 0), "On");
    EXPECT_EQ (p.getText (0.2f, 0), "Off");
    EXPECT_EQ (p.getNumSteps(), 2);
    EXPECT_TRUE (p.isBoolean());
}

TEST (ProcessorParameterBool, DefaultParserReadsWordsAndNumbers)
{
    ProcessorParameterBool p ("b", "B", true);
    // Words match regardless of case. Whole numbers other than zero, "2" and " -3" with its
    // leading space, read as on, while "0.9", unreadable text and the empty string all read as
    // off.
    const std::pair<const char*, float> cases[] {
        { "yes", 1.0f }, { "YES", 1.0f }, { "On", 1.0f }, { "true", 1.0f },
        { "FaLsE", 0.0f }, { "off", 0.0f }, { "no", 0.0f },
        { "2", 1.0f }, { " -3", 1.0f }, { "0.9", 0.0f }, { "abc", 0.0f }, { "", 0.0f },
    };

    for (auto& [text, expected] : cases)
        EXPECT_EQ (p.getValueForText (text), expected) << text;
}

TEST (ProcessorParameterFloat, DefaultTextFollowsTheInterval)
{
    // An interval of 0.01 gives two decimals, so -0.25 prints in full. A length limit of 3 cuts
    // the text to "-0.".
    ProcessorParameterFloat cents ("d", "D", { -8.0f, 8.0f, 0.01f }, 0.0f);
    EXPECT_EQ (cents.getText (cents.convertTo0to1 (-0.25f), 0), "-0.25");
    EXPECT_EQ (cents.getText (cents.convertTo0to1 (-0.25f), 3), "-0.");

    ProcessorParameterFloat whole ("w", "W", { 0.0f, 100.0f, 1.0f }, 0.0f);
    EXPECT_EQ (whole.getText (whole.convertTo0to1 (42.0f), 0), "42");

    // With no interval the text takes seven decimals, the same count decimalPlacesForInterval
    // returns for 0.
    ProcessorParameterFloat free ("c", "C", { 0.0f, 1.0f }, 0.0f);
    EXPECT_EQ (free.getText (0.5f, 0), "0.5000000");

    // Decimal places follow the interval: 0.5 gives 1, 0.001 gives 3, and 2 gives none.
    EXPECT_EQ (ProcessorParameterFloat::decimalPlacesForInterval (0.5f), 1);
    EXPECT_EQ (ProcessorParameterFloat::decimalPlacesForInterval (0.001f), 3);
    EXPECT_EQ (ProcessorParameterFloat::decimalPlacesForInterval (2.0f), 0);
    EXPECT_EQ (ProcessorParameterFloat::decimalPlacesForInterval (0.0f), 7);
}

TEST (ProcessorParameterFloat, TextGoesThroughTheRange)
{
    ProcessorParameterFloat p ("f", "F", { -8.0f, 8.0f, 0.01f }, 0.0f);
    // "4" on the range -8..8 normalises to (4 + 8) / 16 = 0.75. Text beyond the range clamps to 0
    // or 1.
    EXPECT_FLOAT_EQ (p.getValueForText ("4"), 0.75f);
    EXPECT_EQ (p.getValueForText ("100"), 1.0f);
    EXPECT_EQ (p.getValueForText ("-100"), 0.0f);
    // Text with no number reads as 0, the middle of this range, which is 0.5 normalised.
    EXPECT_EQ (p.getValueForText ("no number"), 0.5f); // reads 0
    EXPECT_EQ (p.getNumSteps(), 2147483647);
}

TEST (ProcessorParameterFloat, LockedParameterKeepsItsValue)
{
    FloatRecorder p ("f", "F", { 0.0f, 1.0f }, 0.25f);
    // While locked, setValue leaves the stored 0.25 untouched and calls no valueChanged. Once
    // unlocked, the same call stores 0.9 and reports exactly one change.
    p.locked = true;
    p.setValue (0.9f);
    EXPECT_FLOAT_EQ (p.getValue(), 0.25f);
    EXPECT_TRUE (p.changes.empty());

    p.locked = false;
    p.setValue (0.9f);
    EXPECT_FLOAT_EQ (p.getValue(), 0.9f);
    ASSERT_EQ (p.changes.size(), 1u);
    EXPECT_FLOAT_EQ (p.changes[0], 0.9f);
}

TEST (ProcessorParameterInt, RangeStepsAndRounding)
{
    // The range 0..9 counts both ends, so it has 10 steps.
    IntRecorder p ("i", "I", 0, 9, 0);
    EXPECT_EQ (p.getNumSteps(), 10);
    EXPECT_TRUE (p.isDiscrete());

    p.setValue (0.5f); // 4.5 rounds to the even neighbour
    EXPECT_EQ (p.get(), 4);
    // valueChanged gets the rounded int, once per setValue.
    ASSERT_EQ (p.changes.size(), 1u);
    EXPECT_EQ (p.changes[0], 4);

    // A default of 16 at the top of 1..16 normalises to 1.0, and a new parameter starts at its
    // default.
    ProcessorParameterInt voices ("v", "V", 1, 16, 16);
    EXPECT_EQ (voices.getDefaultValue(), 1.0f);
    EXPECT_EQ (voices.getValue(), 1.0f);

    EXPECT_EQ (p.getText (1.0f, 1), "9"); // the length limit is ignored
    ProcessorParameterInt wide ("w", "W", -100, 100, 0);
    // Normalised 0 on -100..100 gives "-100". "50 dB" reads its leading 50, which normalises to
    // (50 + 100) / 200 = 0.75.
    EXPECT_EQ (wide.getText (0.0f, 2), "-100");
    EXPECT_FLOAT_EQ (wide.getValueForText ("50 dB"), 0.75f);
}

TEST (TimebaseProcessorParameterFloat, SnapListsAndTexts)
{
    using T = TimebaseProcessorParameterFloat;
    // These counts and the one pinned entry make any edit to a snap list fail here until the test
    // is updated.
    EXPECT_EQ (T::DelayTimeNotchList.size(), 16u);
    EXPECT_EQ (T::LfoFreqNotchList.size(), 24u);
    EXPECT_EQ (T::XLfoPeriodNotchList.size(), 31u);
    EXPECT_EQ (T::XLfoDelayNotchList.size(), 27u);
    EXPECT_EQ (T::XAdsrEnvNotchList.size(), 36u);
    EXPECT_FLOAT_EQ (T::XAdsrEnvNotchList[4], 1.0f / 92.0f);

    for (auto* list : { &T::DelayTimeNotchList, &T::LfoFreqNotchList, &T::XLfoPeriodNotchList, &T::XLfoDelayNotchList, &T::XAdsrEnvNotchList })
        EXPECT_TRUE (std::is_sorted (list->begin(), list->end()));

    // The map is looked up by float key, so 1.0f / 6 must equal the stored key exactly.
    EXPECT_EQ (T::TimeToStringMap.size(), 23u);
    EXPECT_EQ (T::TimeToStringMap.at (1.0f / 6), "1/6");
    EXPECT_EQ (T::TimeToStringMap.at (1.5f), "1 1/2");
}
