// The library's text type and the string interface the host calls through.

#include "AAX_CString.h"
#include "StandInHost.h"

#include <gtest/gtest.h>

using standin::callSlot;

// A null pointer builds an empty string: Length is 0 and Get still returns a non-null pointer to
// empty text.
TEST (AaxString, NullAndEmpty)
{
    const AAX_CString fromNull (static_cast<const char*> (nullptr));
    EXPECT_EQ (fromNull.Length(), 0u);
    ASSERT_NE (fromNull.Get(), nullptr);
    EXPECT_STREQ (fromNull.Get(), "");
    EXPECT_EQ (fromNull.MaxLength(), 4294967294u);
}

TEST (AaxString, EraseAndSubString)
{
    AAX_CString text ("abcdef");
    // Erase(2, 2) removes "cd" from "abcdef"; the call below asks for 10 characters where only 4
    // remain and stops at the end, leaving "ab".
    text.Erase (2, 2);
    EXPECT_STREQ (text.Get(), "abef");
    AAX_CString other ("abcdef");
    other.Erase (2, 10);
    EXPECT_STREQ (other.Get(), "ab");

    AAX_CString target ("old");
    // SubString replaces the target's old text. A length that runs past the end takes the rest of
    // the source, so (0, 10) on "abc" gives "abc".
    AAX_CString ("abc").SubString (0, 10, &target);
    EXPECT_STREQ (target.Get(), "abc");
    AAX_CString ("abcdef").SubString (0, 2, &target);
    EXPECT_STREQ (target.Get(), "ab");
}

TEST (AaxString, ToDouble)
{
    // Each case holds the text, the expected value and the expected success. Leading blanks and
    // tabs are skipped and trailing junk is ignored, so "  12.5xyz" gives 12.5. A failed parse
    // still writes 0.0 over the 99.0 the loop starts with.
    const std::vector<std::tuple<const char*, double, bool>> cases {
        { "  12.5xyz", 12.5, true }, { "abc", 0.0, false }, { "", 0.0, false }, { "-3e2", -300.0, true },
        { "0.250", 0.25, true }, { "\t7", 7.0, true }, { "+1.5", 1.5, true } };
    for (const auto& c : cases)
    {
        double value = 99.0;
        EXPECT_EQ (AAX_CString (std::get<0> (c)).ToDouble (&value), std::get<2> (c)) << std::get<0> (c);
        EXPECT_DOUBLE_EQ (value, std::get<1> (c)) << std::get<0> (c);
    }
}

TEST (AaxString, AppendNumber)
{
    // Each case holds the starting text, the number, the digits after the point and the expected
    // text. 0.666 with one digit rounds to "0.7", zero digits prints no point ("-2"), and -0.0625
    // with two digits gives "-0.06".
    const std::vector<std::tuple<const char*, double, int32_t, const char*>> cases {
        { "x", 2.0, 0, "x2" }, { "", 0.666, 1, "0.7" }, { "", 0.5, 3, "0.500" }, { "", -2.0, 0, "-2" },
        { "v=", 0.25, 3, "v=0.250" }, { "", 1234567.0, 1, "1234567.0" }, { "", -0.0625, 2, "-0.06" } };
    for (const auto& c : cases)
    {
        AAX_CString text (std::get<0> (c));
        text.AppendNumber (std::get<1> (c), std::get<2> (c));
        EXPECT_STREQ (text.Get(), std::get<3> (c));
    }
}

TEST (AaxString, ComparisonCopiesAndAssignment)
{
    AAX_CString a ("abc");
    AAX_CString b (a);
    // The copy has its own storage: writing b[0] leaves a as "abc".
    b[0] = 'x';
    EXPECT_STREQ (a.Get(), "abc");
    EXPECT_TRUE (a != b);
    EXPECT_TRUE (a == AAX_CString ("abc"));
    EXPECT_FALSE (a != "abc");
    // The assignments go through the interface reference, so they use the interface's operators
    // for another string and for raw text.
    AAX_IString& asInterface = b;
    asInterface = static_cast<const AAX_IString&> (a);
    EXPECT_STREQ (b.Get(), "abc");
    asInterface = "zz";
    EXPECT_STREQ (b.Get(), "zz");
}

// The host fills plug-in strings through these slots: destructor (2), Length, MaxLength, Get, Set,
// assignment from a string interface, assignment from bytes.
TEST (AaxString, SlotOrderOfTheStringInterface)
{
    AAX_CString text ("hello");
    AAX_IString* iface = &text;
    EXPECT_EQ ((callSlot<uint32_t> (iface, 2)), 5u);
    EXPECT_EQ ((callSlot<uint32_t> (iface, 3)), 4294967294u);
    EXPECT_STREQ ((callSlot<const char*> (iface, 4)), "hello");
    callSlot<void, AAX_IString, const char*> (iface, 5, "set");
    EXPECT_STREQ (text.Get(), "set");
    const AAX_CString other ("other");
    callSlot<AAX_IString*, AAX_IString, const AAX_IString*> (iface, 6, &other);
    EXPECT_STREQ (text.Get(), "other");
    callSlot<AAX_IString*, AAX_IString, const char*> (iface, 7, "bytes");
    EXPECT_STREQ (text.Get(), "bytes");
}
