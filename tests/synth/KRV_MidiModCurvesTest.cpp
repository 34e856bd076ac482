// The macro response curves (KRV_MidiModCurves) and the curve tree.
#include "synth/KRV_MacroParameter.h"
#include "synth/KRV_MidiModCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// One check: curve number k evaluated at input x must give expected; the rows with k of -1 and -7
// expect 0 for a negative curve number.
struct CurvePoint { int k; double x; double expected; };

// End points of all 26 curves and interior points that show each curve's shape.
const CurvePoint curvePoints[] = {
    { 0, 0, 0 },   { 0, 1, 1 },   { 0, 0.3, 0.3 },
    { 1, 0, 0 },   { 1, 1, 1 },   { 1, 0.5, 0.75 },
    { 2, 0, 0 },   { 2, 1, 1 },   { 2, 0.5, 0.9375 },
    { 3, 0, 0 },   { 3, 1, 1 },   { 3, 0.5, 0.25 },
    { 4, 0, 0 },   { 4, 1, 1 },   { 4, 0.5, 0.0625 },
    { 5, 0, 0 },   { 5, 1, 1 },   { 5, 0.5, 0.5 },      { 5, 0.25, 0.15625 },
    { 6, 0, 0 },   { 6, 1, 1 },   { 6, 0.5, 0.5 },      { 6, 0.375, 0 },
    { 7, 0, 0 },   { 7, 1, 1 },   { 7, 0.125, 0.5 },    { 7, 0.25, 1 },
    { 8, 0, 0 },   { 8, 1, 1 },   { 8, 0.875, 0.5 },    { 8, 0.5, 0 },
    { 9, 0, 0 },   { 9, 1, 1 },   { 9, 0.5, 0.5 },      { 9, 0.74, 0.5 },
    { 10, 0, 0 },  { 10, 1, 1 },  { 10, 0.5, 0.5 },     { 10, 0.1, 0.0625 },
    { 11, 0, 0 },  { 11, 1, 0.9375 },                   { 11, 0.5, 0.46875 },
    { 12, 0, 0 },  { 12, 1, 8.0 / 12.0 },               { 12, 0.5, 4.0 / 12.0 }, { 12, 11.0 / 128.0, 11.0 / 12.0 }, { 12, 0.1, 0 },
    { 13, 0, -1 }, { 13, 1, 1 },  { 13, 0.5, 0 },       { 13, 0.75, 0.5 },
    { 14, 0, -1 }, { 14, 1, 1 },  { 14, 0.5, 0 },       { 14, 0.75, 0.75 },      { 14, 0.25, -0.75 },
    { 15, 0, -1 }, { 15, 1, 1 },  { 15, 0.75, 0.9375 },
    { 16, 0, -1 }, { 16, 1, 1 },  { 16, 0.75, 0.25 },   { 16, 0.25, -0.25 },
    { 17, 0, -1 }, { 17, 1, 1 },  { 17, 0.75, 0.0625 },
    { 18, 0, -1 }, { 18, 1, 1 },  { 18, 0.75, 0.5 },    { 18, 0.25, -0.5 },
    { 19, 0, -1 }, { 19, 1, 1 },  { 19, 0.5, 0 },       { 19, 0.75, 0.5 },
    { 20, 0, -1 }, { 20, 1, 1 },  { 20, 0.5625, 0.5 },
    { 21, 0, -1 }, { 21, 1, 1 },  { 21, 0.9375, 0.5 },
    { 22, 0, -1 }, { 22, 1, 1 },  { 22, 0.5, 0 },
    { 23, 0, -1 }, { 23, 1, 1 },  { 23, 0.5, 0 },
    { 24, 0, -1 }, { 24, 1, 0.875 },                    { 24, 0.5, -0.0625 },
    { 25, 0, -1 }, { 25, 1, 1.0 / 3.0 },                { 25, 0.5, -1.0 / 3.0 },
    { -1, 0.5, 0 }, { -7, 1, 0 },
};
} // namespace

// Each table row is checked to within 1e-12, and a failing row names its curve and input, so one
// wrong shape does not hide the others.
TEST (ResponseCurves, EndPointsAndInteriorPoints)
{
    for (const auto& p : curvePoints)
        EXPECT_NEAR (KRV_MidiModCurves::evaluate (p.k, p.x), p.expected, 1e-12) << "curve " << p.k << " at " << p.x;
}

// Samples every curve numbered 0 to numCurves − 1 at 1001 evenly spaced inputs, 0, 0.001 up to 1;
// ASSERT ends the test at the first out-of-range output instead of reporting thousands.
TEST (ResponseCurves, EveryCurveStaysWithinPlusMinusOne)
{
    for (int k = 0; k < KRV_MidiModCurves::numCurves; ++k)
        for (int i = 0; i <= 1000; ++i)
        {
            const auto c = KRV_MidiModCurves::evaluate (k, i / 1000.0);
            ASSERT_TRUE (c >= -1.0 && c <= 1.0) << "curve " << k << " at " << i / 1000.0;
        }
}

// readCurveNumber must turn any stored var into a curve number: per these rows, values above 25
// become 26, negatives become -1, fractions truncate toward zero (4.9 to 4, -0.5 to 0), NaN and
// infinity give 0 while 1e300 gives 26, numeric strings parse and other strings give 0, a void var
// gives 0 and true gives 1.
TEST (ResponseCurves, StoredCurveNumbersAreReadSafely)
{
    struct Case { juce::var stored; int read; };
    const Case cases[] = {
        { 3, 3 }, { 25, 25 }, { 26, 26 }, { 1000, 26 }, { -1, -1 }, { -1000, -1 },
        { (juce::int64) 1 << 40, 26 }, { 4.9, 4 }, { -0.5, 0 },
        { std::numeric_limits<double>::quiet_NaN(), 0 }, { std::numeric_limits<double>::infinity(), 0 }, { 1e300, 26 },
        { "7", 7 }, { "x", 0 }, { "-99999999999999999999999", -1 }, { juce::var(), 0 }, { true, 1 },
    };

    // Printing the stored var names the failing row.
    for (const auto& c : cases)
        EXPECT_EQ (KRV_MidiModCurves::readCurveNumber (c.stored), c.read) << c.stored.toString();
}

// shapedOffset gives amount × curve(min(sum, 1)): sum 0.5 on curve 3 reads 0.25 from the table
// above, times 0.4 is 0.1; sum 0 on curve 13 reads -1, giving -0.4; sum 1 on curve 24 reads 0.875,
// times -1 is -0.875.
TEST (ResponseCurves, OffsetIsTheAmountTimesTheCurveOfTheClampedSum)
{
    struct Case { float sum, amount; int curve; float expected; };
    const Case cases[] = {
        { 0.5f, 0.4f, 0, 0.2f },
        { 0.5f, 0.4f, 3, 0.1f },
        { 0.5f, 0.4f, 13, 0.0f },
        { 0.0f, 0.4f, 13, -0.4f },
        { 0.5f, -0.5f, 0, -0.25f },
        { 1.5f, 0.4f, 0, 0.4f },   // the sum is clamped to 1
        { 0.5f, 0.0f, 3, 0.0f },   // no curve lookup for a zero amount
        { 0.5f, 0.4f, -1, 0.0f },  // a negative curve gives no offset
        { 1.0f, -1.0f, 24, -0.875f },
    };

    // EXPECT_FLOAT_EQ compares within four units in the last place, as the expected values are
    // float literals.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (KRV_MacroParameter::shapedOffset (c.sum, c.amount, c.curve), c.expected)
            << c.sum << " " << c.amount << " " << c.curve;
}
