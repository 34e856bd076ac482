// Parameter objects, their delegates and the parameter manager.

#include "AaxTestSupport.h"

#include "AAX_CParameterManager.h"
#include "AAX_VAutomationDelegate.h"

#include <memory>

using namespace standin;

namespace
{
// Fixture for the tests that read the recorded assertion reports through asserts().
class Parameters : public aaxtest::HostedTest {};

using Taper = AAX_CLinearTaperDelegate<float, 0>;
using Display = AAX_CNumberDisplayDelegate<float, 3u, 0u>;

// Builds a float parameter with a linear taper and a three-decimal display; the name is always
// Gain whatever the identifier, and the caller owns the result.
std::unique_ptr<AAX_CParameter<float>> parameter (const char* id = "Gain", float def = 0.5f, Taper taper = Taper (0.0f, 1.0f))
{
    return std::make_unique<AAX_CParameter<float>> (id, AAX_CString ("Gain"), def, taper, Display(), true);
}

/** The automation side of the stand-in controller, attached directly to one parameter. */
struct Automated
{
    // Members are built in declaration order, so the controller gets the log and the delegate gets
    // the built controller. With answerRequests off, the controller does not answer requests, so a
    // value request leaves the parameter unchanged.
    Automated() : controller (log), automation (controller.unknown()) { controller.answerRequests = false; }
    CallLog log;
    HostController controller;
    AAX_VAutomationDelegate automation;
};
} // namespace

// Normalized values outside 0 to 1 clamp to the ends of the range. A zero-width range constrains
// everything to its one value and maps any real value to normalized 0.5. A range given high to low
// still constrains to -1 to 1, maps normalized 0 to the first bound 1 and normalized 1 to the
// second bound -1, and maps real 0 to 0.5.
TEST (LinearTaper, ConstrainsAndMapsInEitherOrder)
{
    const Taper taper (0.0f, 1.0f);
    EXPECT_EQ (taper.NormalizedToReal (1.7), 1.0f);
    EXPECT_EQ (taper.NormalizedToReal (-3.0), 0.0f);
    EXPECT_DOUBLE_EQ (taper.RealToNormalized (0.25f), 0.25);

    const Taper flat (10.0f, 10.0f);
    EXPECT_EQ (flat.ConstrainRealValue (-4.0f), 10.0f);
    EXPECT_EQ (flat.NormalizedToReal (0.9), 10.0f);
    EXPECT_EQ (flat.RealToNormalized (3.0f), 0.5);

    const Taper reversed (1.0f, -1.0f);
    EXPECT_EQ (reversed.ConstrainRealValue (5.0f), 1.0f);
    EXPECT_EQ (reversed.ConstrainRealValue (-5.0f), -1.0f);
    EXPECT_EQ (reversed.NormalizedToReal (0.0), 1.0f);
    EXPECT_EQ (reversed.NormalizedToReal (1.0), -1.0f);
    EXPECT_DOUBLE_EQ (reversed.RealToNormalized (0.0f), 0.5);

    // Clone copies both bounds.
    std::unique_ptr<AAX_ITaperDelegate<float>> clone (Taper (2.0f, 4.0f).Clone());
    EXPECT_EQ (clone->GetMinimumValue(), 2.0f);
    EXPECT_EQ (clone->GetMaximumValue(), 4.0f);
}

// Values are written with three decimals and cut to the given length: 0.250 becomes 0.25 at length
// 4 and 0 at lengths 2 and 1, and a length of 0 or less gives empty text. Parsing skips leading
// blanks and ignores trailing text; when nothing parses, the call returns false and writes 0.
TEST (NumberDisplay, ThreeDecimalsAndLengthLimits)
{
    const Display display;
    AAX_CString text;
    const std::vector<std::pair<int32_t, std::string>> cases { { 100, "0.250" }, { 4, "0.25" }, { 2, "0" }, { 1, "0" }, { 0, "" }, { -1, "" } };
    EXPECT_TRUE (display.ValueToString (0.25f, &text));
    EXPECT_STREQ (text.Get(), "0.250");
    for (const auto& c : cases)
    {
        EXPECT_TRUE (display.ValueToString (0.25f, c.first, &text));
        EXPECT_EQ (std::string (text.Get()), c.second) << c.first;
    }
    float value = 7.0f;
    EXPECT_FALSE (display.StringToValue (AAX_CString ("none"), &value));
    EXPECT_EQ (value, 0.0f);
    EXPECT_TRUE (display.StringToValue (AAX_CString (" 0.75 dB"), &value));
    EXPECT_EQ (value, 0.75f);
}

// ShortenedName returns the longest of the full and shortened names that fits the length, and the
// shortest when none fits: with names of 12, 4 and 8 characters, length 10 gives the 8-character
// name and length 3 gives the 4-character one. A negative length gives the full name.
TEST (Abbreviations, LongestThatFitsElseShortest)
{
    auto p = parameter();
    p->SetName (AAX_CString ("Twelve chars"));
    p->AddShortenedName (AAX_CString ("Four"));
    p->AddShortenedName (AAX_CString ("EightChr"));
    EXPECT_STREQ (p->ShortenedName (10).Get(), "EightChr");
    EXPECT_STREQ (p->ShortenedName (3).Get(), "Four");
    EXPECT_STREQ (p->ShortenedName (12).Get(), "Twelve chars");
    EXPECT_STREQ (p->ShortenedName (-1).Get(), "Twelve chars");
    // A second 4-character name is added; at length 5 the one added later is returned.
    p->AddShortenedName (AAX_CString ("4chr"));
    EXPECT_STREQ (p->ShortenedName (5).Get(), "4chr");
    // After clearing, only the full name remains, so it is returned even at length 3.
    p->ClearShortenedNames();
    EXPECT_STREQ (p->ShortenedName (3).Get(), "Twelve chars");
}

// Without an automation delegate the value is set directly and clamped to 0 to 1; the default is
// clamped the same way, so 2.0 becomes 1.0 and SetToDefaultValue then sets 1.0.
TEST (FloatParameter, ValuesAreConstrainedWithoutAutomation)
{
    auto p = parameter();
    EXPECT_DOUBLE_EQ (p->GetNormalizedValue(), 0.5);
    p->SetNormalizedValue (1.7);
    EXPECT_DOUBLE_EQ (p->GetNormalizedValue(), 1.0);
    p->SetNormalizedValue (-3.0);
    EXPECT_DOUBLE_EQ (p->GetNormalizedValue(), 0.0);
    // On the 0 to 1 taper the real value 0.25 is also the normalized value.
    EXPECT_TRUE (p->SetValueWithFloat (0.25f));
    float f = 0.0f;
    EXPECT_TRUE (p->GetValueAsFloat (&f));
    EXPECT_EQ (f, 0.25f);
    p->SetNormalizedDefaultValue (2.0);
    EXPECT_DOUBLE_EQ (p->GetNormalizedDefaultValue(), 1.0);
    p->SetToDefaultValue();
    EXPECT_DOUBLE_EQ (p->GetNormalizedValue(), 1.0);
}

// A float parameter accepts and returns only float values: the bool, int32 and double calls return
// false, leave their outputs as they were and do not change the value 0.5. Float conversions
// succeed and clamp, so normalized 2.0 gives 1.0. Strings go through the display delegate, and an
// unparsable string leaves the value alone.
TEST (FloatParameter, OnlyTheFloatTypeIsHandled)
{
    auto p = parameter();
    bool b = true;
    int32_t i = 7;
    double d = 7.0;
    EXPECT_FALSE (p->GetValueAsBool (&b));
    EXPECT_FALSE (p->GetValueAsInt32 (&i));
    EXPECT_FALSE (p->GetValueAsDouble (&d));
    EXPECT_TRUE (b);
    EXPECT_EQ (i, 7);
    EXPECT_FALSE (p->SetValueWithBool (false));
    EXPECT_FALSE (p->SetValueWithInt32 (0));
    EXPECT_FALSE (p->SetValueWithDouble (0.0));
    EXPECT_DOUBLE_EQ (p->GetNormalizedValue(), 0.5);
    EXPECT_FALSE (p->GetNormalizedValueFromBool (true, &d));
    EXPECT_FALSE (p->GetNormalizedValueFromInt32 (1, &d));
    EXPECT_FALSE (p->GetNormalizedValueFromDouble (1.0, &d));
    EXPECT_FALSE (p->GetBoolFromNormalizedValue (1.0, &b));
    EXPECT_FALSE (p->GetInt32FromNormalizedValue (1.0, &i));
    EXPECT_FALSE (p->GetDoubleFromNormalizedValue (1.0, &d));
    EXPECT_EQ (d, 7.0);

    EXPECT_TRUE (p->GetNormalizedValueFromFloat (0.75f, &d));
    EXPECT_DOUBLE_EQ (d, 0.75);
    float f = 0.0f;
    EXPECT_TRUE (p->GetFloatFromNormalizedValue (2.0, &f));
    EXPECT_EQ (f, 1.0f);

    AAX_CString text;
    EXPECT_FALSE (p->GetValueAsString (nullptr));
    EXPECT_TRUE (p->GetValueAsString (&text));
    EXPECT_STREQ (text.Get(), "0.500");
    EXPECT_TRUE (p->SetValueWithString (AAX_CString ("0.125")));
    EXPECT_DOUBLE_EQ (p->GetNormalizedValue(), 0.125);
    EXPECT_FALSE (p->SetValueWithString (AAX_CString ("x")));
    EXPECT_DOUBLE_EQ (p->GetNormalizedValue(), 0.125);

    // CloneValue takes a snapshot holding the identifier and the float value 0.125; the snapshot
    // also refuses a double read.
    std::unique_ptr<AAX_IParameterValue> value (p->CloneValue());
    EXPECT_STREQ (value->Identifier(), "Gain");
    EXPECT_TRUE (value->GetValueAsFloat (&f));
    EXPECT_EQ (f, 0.125f);
    EXPECT_FALSE (value->GetValueAsDouble (&d));
    std::unique_ptr<AAX_IParameterValue> copy (value->Clone());
    EXPECT_STREQ (copy->Identifier(), "Gain");
}

TEST (FloatParameter, StringFromNormalizedValueReportsOutOfRange)
{
    auto p = parameter ("Gain", 0.5f, Taper (0.0f, 1.0f));
    AAX_CString text;
    // The full text has three decimals; with a length of 3 below it, 0.500 is cut to 0.5.
    EXPECT_TRUE (p->GetStringFromNormalizedValue (0.5, text));
    EXPECT_STREQ (text.Get(), "0.500");
    EXPECT_TRUE (p->GetStringFromNormalizedValue (0.5, 3, text));
    EXPECT_STREQ (text.Get(), "0.5");

    auto reversed = parameter ("Rev", 0.0f, Taper (1.0f, -1.0f));
    EXPECT_FALSE (reversed->GetStringFromNormalizedValue (0.25, text)); // -1..1 given as 1..-1: minimum 1 > real
    // The text is still written, with the real value 1 + 0.25 * (-1 - 1) = 0.5, even though the
    // call reports false.
    EXPECT_STREQ (text.Get(), "0.500");
    double normalized = 0.0;
    // Float rounding of 0.4 makes the result only near 0.4, and a lone minus sign does not parse.
    EXPECT_TRUE (p->GetNormalizedValueFromString (AAX_CString ("0.4"), &normalized));
    EXPECT_NEAR (normalized, 0.4, 1e-7);
    EXPECT_FALSE (p->GetNormalizedValueFromString (AAX_CString ("-"), &normalized));
}

// The default is 128 steps, numbered 0 to 127: normalized 0.5 is step 64, step 127 is 1.0, and
// steps or normalized values out of range clamp to the ends. With a single step, every step gives
// 0.0 and every normalized value gives step 0, and setting step 0 is expected to leave the value
// at 1.0.
TEST (FloatParameter, Steps)
{
    auto p = parameter();
    EXPECT_EQ (p->GetNumberOfSteps(), 128u);
    EXPECT_EQ (p->GetStepValueFromNormalizedValue (0.5), 64u);
    EXPECT_EQ (p->GetNormalizedValueFromStep (127), 1.0);
    EXPECT_EQ (p->GetNormalizedValueFromStep (200), 1.0);
    EXPECT_EQ (p->GetStepValueFromNormalizedValue (7.0), 127u);
    EXPECT_EQ (p->GetStepValueFromNormalizedValue (-1.0), 0u);
    EXPECT_EQ (p->GetStepValue(), 64u);
    p->SetStepValue (127);
    EXPECT_DOUBLE_EQ (p->GetNormalizedValue(), 1.0);

    p->SetNumberOfSteps (1);
    EXPECT_EQ (p->GetNormalizedValueFromStep (5), 0.0);
    EXPECT_EQ (p->GetStepValueFromNormalizedValue (0.7), 0u);
    p->SetStepValue (0);
    EXPECT_DOUBLE_EQ (p->GetNormalizedValue(), 1.0);
}

// A step count of 0 is refused: the count stays 128 and one assertion is recorded with the failed
// condition as its note.
TEST_F (Parameters, ZeroStepsIsReportedAndIgnored)
{
    auto p = parameter();
    p->SetNumberOfSteps (0);
    EXPECT_EQ (p->GetNumberOfSteps(), 128u);
    ASSERT_EQ (asserts().size(), 1u);
    EXPECT_EQ (asserts()[0].note, "0 < numSteps");
    EXPECT_EQ (asserts()[0].flags, 1);
}

// An identifier of 31 characters is kept as it is, with no report; a 40-character one is cut to
// its first 31 with one report, and a value cloned from it carries the cut identifier without a
// second report.
TEST_F (Parameters, LongIdentifiersAreReportedAndCut)
{
    const std::string thirtyOne (31, 'a');
    auto fits = parameter (thirtyOne.c_str());
    EXPECT_EQ (std::string (fits->Identifier()), thirtyOne);
    EXPECT_TRUE (asserts().empty());

    const std::string forty = std::string (31, 'b') + "123456789";
    auto cut = parameter (forty.c_str());
    EXPECT_EQ (std::string (cut->Identifier()), std::string (31, 'b'));
    ASSERT_EQ (asserts().size(), 1u);
    EXPECT_EQ (asserts()[0].note, "len < eParemeterDefaultMaxIdentifierSize");
    std::unique_ptr<AAX_IParameterValue> value (cut->CloneValue());
    EXPECT_EQ (std::string (value->Identifier()), std::string (31, 'b'));
    EXPECT_EQ (asserts().size(), 1u);
}

// Setting the delegate registers Gain with the controller. SetNormalizedValue then only sends
// touch, set-value and release requests, with the value passed through float, and the value stays
// 0.5 because the controller does not answer. UpdateNormalizedValue sets the value and posts it;
// 0.3 and double(0.3f) count as the same value, so repeating either posts nothing. Destroying the
// parameter unregisters it.
TEST (FloatParameter, RequestsGoToTheHostWhenAutomated)
{
    Automated host;
    auto p = parameter();
    p->SetAutomationDelegate (&host.automation);
    EXPECT_EQ (host.controller.registered["Gain"], 1);
    host.log.clear();

    p->SetNormalizedValue (0.3);
    EXPECT_DOUBLE_EQ (p->GetNormalizedValue(), 0.5);
    EXPECT_EQ (host.log.entriesStartingWith ("Controller.Post"),
               (std::vector<std::string> { "Controller.PostTouchRequest(Gain)", "Controller.PostSetValueRequest(Gain," + fmt (double (0.3f)) + ")",
                                           "Controller.PostReleaseRequest(Gain)" }));
    host.log.clear();
    p->UpdateNormalizedValue (0.3);
    EXPECT_NEAR (p->GetNormalizedValue(), 0.3, 1e-7);
    EXPECT_EQ (host.log.entriesStartingWith ("Controller.Post"), (std::vector<std::string> { "Controller.PostCurrentValue(Gain,0.29999999999999999)" }));

    host.log.clear();
    p->UpdateNormalizedValue (0.3);
    p->UpdateNormalizedValue (double (0.3f));
    EXPECT_TRUE (host.log.entriesStartingWith ("Controller.Post").empty());

    p->Touch();
    p->Release();
    EXPECT_EQ (host.log.methodsStartingWith ("Controller.Post"),
               (std::vector<std::string> { "Controller.PostTouchRequest", "Controller.PostReleaseRequest" }));

    p.reset();
    EXPECT_EQ (host.controller.registered["Gain"], 0);
}

// Moving to a second delegate unregisters from the first and registers with the second; a null
// delegate unregisters, after which values are set directly.
TEST (FloatParameter, ChangingTheAutomationDelegateMovesTheRegistration)
{
    Automated first;
    Automated second;
    auto p = parameter();
    p->SetAutomationDelegate (&first.automation);
    p->SetAutomationDelegate (&second.automation);
    EXPECT_EQ (first.controller.registered["Gain"], 0);
    EXPECT_EQ (second.controller.registered["Gain"], 1);
    p->SetAutomationDelegate (nullptr);
    EXPECT_EQ (second.controller.registered["Gain"], 0);
    p->SetNormalizedValue (0.75);
    EXPECT_DOUBLE_EQ (p->GetNormalizedValue(), 0.75);
}

TEST (FloatParameter, DelegateReplacement)
{
    Automated host;
    // Starts at normalized 0.5 on a 0 to 1 taper.
    auto p = parameter ("Gain", 0.5f, Taper (0.0f, 1.0f));
    p->SetAutomationDelegate (&host.automation);
    host.log.clear();

    // Without keeping the real value: the normalized value stays, the real value moves, posted once.
    Taper wide (0.0f, 2.0f);
    // The normalized 0.5 stays, so the real value becomes 0.5 * 2 = 1.0.
    p->SetTaperDelegate (wide, false);
    float f = 0.0f;
    p->GetValueAsFloat (&f);
    EXPECT_EQ (f, 1.0f);
    EXPECT_EQ (host.log.count ("Controller.PostCurrentValue"), 1u);

    // The same real value again still posts once, because the new taper always announces itself.
    host.log.clear();
    Taper same (0.0f, 2.0f);
    p->SetTaperDelegate (same, false);
    EXPECT_EQ (host.log.count ("Controller.PostCurrentValue"), 1u);

    // Keeping the real value asks the host for the matching normalized value.
    host.log.clear();
    Taper narrow (0.0f, 4.0f);
    // The real value 1.0 is kept: on 0 to 4 it is normalized 1.0 / 4 = 0.25, sent as a set-value
    // request.
    p->SetTaperDelegate (narrow, true);
    EXPECT_EQ (host.log.entriesStartingWith ("Controller.PostSetValueRequest"),
               (std::vector<std::string> { "Controller.PostSetValueRequest(Gain,0.25)" }));

    host.log.clear();
    Display display;
    // A new display delegate also posts the current value once.
    p->SetDisplayDelegate (display);
    EXPECT_EQ (host.log.count ("Controller.PostCurrentValue"), 1u);
}

// A null parameter is ignored, so A and B get indices 0 and 1. Unknown or null identifiers give
// index -1 and a null parameter, out-of-range indices give null, and lookup by identifier is
// case-sensitive.
TEST (ParameterManager, RegistryByOrderAndIdentifier)
{
    AAX_CParameterManager manager;
    manager.AddParameter (nullptr);
    manager.AddParameter (parameter ("A").release());
    manager.AddParameter (parameter ("B").release());
    EXPECT_EQ (manager.NumParameters(), 2);
    EXPECT_EQ (manager.GetParameterIndex ("B"), 1);
    EXPECT_EQ (manager.GetParameterIndex ("C"), -1);
    EXPECT_EQ (manager.GetParameterIndex (nullptr), -1);
    EXPECT_EQ (manager.GetParameter (-1), nullptr);
    EXPECT_EQ (manager.GetParameter (2), nullptr);
    EXPECT_STREQ (manager.GetParameter (0)->Identifier(), "A");
    EXPECT_NE (manager.GetParameterByID ("B"), nullptr);
    EXPECT_EQ (manager.GetParameterByID ("b"), nullptr);
    EXPECT_EQ (manager.GetParameterByID (nullptr), nullptr);
    manager.RemoveAllParameters();
    EXPECT_EQ (manager.NumParameters(), 0);
    EXPECT_EQ (manager.GetParameterByID ("A"), nullptr);
}

namespace
{
// Raises the shared counter when built and lowers it when destroyed, so a test can see which
// instances were deleted.
class CountedParameter : public AAX_CParameter<float>
{
public:
    CountedParameter (const char* id, int& live)
        : AAX_CParameter<float> (id, AAX_CString (id), 0.0f, Taper(), Display(), true), live (live) { ++live; }
    ~CountedParameter() override { --live; }
    int& live;
};
} // namespace

// The second Gain is refused and deleted at once, leaving one live parameter and one registration;
// destroying the manager deletes the remaining parameter and unregisters it.
TEST (ParameterManager, DuplicateIdentifierIsRefusedWithoutLeaking)
{
    Automated host;
    int live = 0;
    {
        AAX_CParameterManager manager;
        manager.Initialize (&host.automation);
        manager.AddParameter (new CountedParameter ("Gain", live));
        manager.AddParameter (new CountedParameter ("Gain", live));
        EXPECT_EQ (manager.NumParameters(), 1);
        EXPECT_EQ (live, 1);
        EXPECT_EQ (host.controller.registered["Gain"], 1);
    }
    EXPECT_EQ (live, 0);
    EXPECT_EQ (host.controller.registered["Gain"], 0);
}

// Initialize gives the delegate only to parameters added after it, so Before is never registered.
TEST (ParameterManager, InitializeAffectsOnlyLaterParameters)
{
    Automated host;
    AAX_CParameterManager manager;
    manager.AddParameter (parameter ("Before").release());
    manager.Initialize (&host.automation);
    manager.AddParameter (parameter ("After").release());
    EXPECT_EQ (host.controller.registered.count ("Before"), 0u);
    EXPECT_EQ (host.controller.registered["After"], 1);
}
