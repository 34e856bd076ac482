// The effect-parameters base driven through the stand-in controller.

#include "AaxTestSupport.h"

#include "AAX_ITransport.h"
#include "AAX_IController.h"

#include <cmath>
#include <cstring>

using namespace standin;
using aaxtest::EffectOnHost;

namespace
{
// The fixture adds no state. Each test builds its own EffectOnHost, because the parameter list and
// whether to initialise differ from test to test.
class EffectParameters : public aaxtest::HostedTest {};

// The helper copies out the string's characters, so EXPECT_EQ compares text rather than pointers.
std::string text (const AAX_CString& s) { return s.Get(); }
} // namespace

TEST_F (EffectParameters, InitialiseRegistersParametersAndFiltersTheBypass)
{
    EffectOnHost host;
    ASSERT_EQ (host.initResult, AAX_SUCCESS);
    // The default host has three parameters: MasterBypassID, Gain and Cutoff. Initialize registers
    // each of them with the controller exactly once.
    EXPECT_EQ (host.controller.registered["Gain"], 1);
    EXPECT_EQ (host.controller.registered["MasterBypassID"], 1);

    AAX_CString bypass;
    EXPECT_EQ (host.effect->GetMasterBypassParameter (&bypass), AAX_SUCCESS);
    EXPECT_EQ (text (bypass), "MasterBypassID");
    // After initialisation the bypass ID is the only entry in the filtered set.
    EXPECT_EQ (host.effect->filtered(), (std::set<std::string> { "MasterBypassID" }));
    EXPECT_NE (host.effect->Controller(), nullptr);
    EXPECT_NE (host.effect->Transport(), nullptr);

    double tempo = 0.0;
    EXPECT_EQ (host.effect->Transport()->GetCurrentTempo (&tempo), AAX_SUCCESS);
    // The tempo is the value the host transport reports. An empty asserts() means no assertion
    // fired during setup.
    EXPECT_EQ (tempo, 120.0);
    EXPECT_TRUE (asserts().empty());
}

TEST_F (EffectParameters, WithoutBypassTheFilterHoldsTheEmptyText)
{
    // With only Gain present, GetMasterBypassParameter overwrites "x" with empty text. That empty
    // text then becomes the single entry of the filtered set.
    EffectOnHost host ({ { "Gain", "Gain", 0.5f } });
    AAX_CString bypass ("x");
    host.effect->GetMasterBypassParameter (&bypass);
    EXPECT_EQ (text (bypass), "");
    EXPECT_EQ (host.effect->filtered(), (std::set<std::string> { "" }));
}

TEST_F (EffectParameters, FailingEffectInitReturnsItsCodeAndSkipsTheRest)
{
    // Passing false leaves the effect uninitialised, so the test can set effectInitResult before
    // calling Initialize.
    EffectOnHost host ({ { "MasterBypassID", "Master Bypass", 0.0f } }, false);
    host.effect->effectInitResult = -20700;
    // The EffectInit code, here -20700, comes back unchanged. Filtering is skipped, but the
    // controller was already taken before EffectInit ran.
    EXPECT_EQ (host.effect->Initialize (host.controller.unknown()), -20700);
    EXPECT_TRUE (host.effect->filtered().empty());
    EXPECT_NE (host.effect->Controller(), nullptr);
}

TEST_F (EffectParameters, UninitialiseUnregistersAndReleasesTheHost)
{
    EffectOnHost host;
    const int start = 0;
    EXPECT_GT (host.controller.refCount(), start);
    host.effect->Uninitialize();
    // Uninitialize releases every host reference, so the controller's count returns to 0. It also
    // unregisters Gain and leaves no parameters.
    EXPECT_EQ (host.controller.refCount(), start);
    EXPECT_EQ (host.controller.registered["Gain"], 0);
    int32_t count = -1;
    host.effect->GetNumberOfParameters (&count);
    EXPECT_EQ (count, 0);
    EXPECT_EQ (host.effect->Controller(), nullptr);
    // A second Uninitialize on an emptied effect still succeeds.
    EXPECT_EQ (host.effect->Uninitialize(), AAX_SUCCESS);
}

TEST_F (EffectParameters, UnknownIdentifiersGiveTheParameterIdError)
{
    EffectOnHost host;
    AAX_CBoolean automatable = 7;
    // Unknown IDs reset the output before failing: automatable 7 becomes 0, index 5 becomes -1,
    // "stale" becomes empty and the parameter pointer becomes null. A null ID counts as unknown.
    EXPECT_EQ (host.effect->GetParameterIsAutomatable ("Nope", &automatable), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ (automatable, 0);
    int32_t steps = 0;
    EXPECT_EQ (host.effect->GetParameterNumberOfSteps ("Nope", &steps), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ (host.effect->GetParameterNumberOfSteps (nullptr, &steps), AAX_ERROR_INVALID_PARAMETER_ID);

    int32_t index = 5;
    EXPECT_EQ (host.effect->GetParameterIndex ("Nope", &index), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ (index, -1);

    AAX_CString id ("stale");
    // With three parameters, valid indices are 0 to 2, so both 3 and -1 are rejected.
    EXPECT_EQ (host.effect->GetParameterIDFromIndex (3, &id), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ (text (id), "");
    EXPECT_EQ (host.effect->GetParameterIDFromIndex (-1, &id), AAX_ERROR_INVALID_PARAMETER_ID);

    AAX_IParameter* parameter = reinterpret_cast<AAX_IParameter*> (1);
    EXPECT_EQ (host.effect->GetParameter ("Nope", &parameter), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ (parameter, nullptr);

    AAX_CString name ("stale");
    // For an unknown ID, GetParameterName returns success with empty text rather than the ID
    // error.
    EXPECT_EQ (host.effect->GetParameterName ("Nope", &name), AAX_SUCCESS);
    EXPECT_EQ (text (name), "");

    double value = 0.0;
    EXPECT_EQ (host.effect->GetParameterNormalizedValue ("Nope", &value), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ (host.effect->SetParameterNormalizedValue ("Nope", 0.1), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ (host.effect->SetParameterNormalizedRelative ("Nope", 0.1), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ (host.effect->UpdateParameterNormalizedRelative ("Nope", 0.1), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ (host.effect->UpdateParameterNormalizedValue ("Nope", 0.1, 0), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ (host.effect->TouchParameter ("Nope"), AAX_ERROR_INVALID_PARAMETER_ID);
    // UpdateParameterTouch also answers success for an unknown ID.
    EXPECT_EQ (host.effect->UpdateParameterTouch ("Nope", 1), AAX_SUCCESS);
}

TEST_F (EffectParameters, QueriesOfAKnownParameter)
{
    EffectOnHost host;
    int32_t count = 0;
    host.effect->GetNumberOfParameters (&count);
    // Indices follow registration order: bypass 0, Gain 1, Cutoff 2.
    EXPECT_EQ (count, 3);

    int32_t index = -1;
    EXPECT_EQ (host.effect->GetParameterIndex ("Cutoff", &index), AAX_SUCCESS);
    EXPECT_EQ (index, 2);
    AAX_CString id;
    EXPECT_EQ (host.effect->GetParameterIDFromIndex (1, &id), AAX_SUCCESS);
    EXPECT_EQ (text (id), "Gain");

    int32_t steps = 0;
    EXPECT_EQ (host.effect->GetParameterNumberOfSteps ("Gain", &steps), AAX_SUCCESS);
    EXPECT_EQ (steps, 128);
    AAX_CBoolean automatable = 0;
    host.effect->GetParameterIsAutomatable ("Gain", &automatable);
    EXPECT_EQ (automatable, 1);

    double def = 0.0;
    EXPECT_EQ (host.effect->GetParameterDefaultNormalizedValue ("Cutoff", &def), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ (def, 0.25);
    // Setting the default changes what the getter reports, from 0.25 to 0.75, but the default and
    // current values are tracked separately.
    EXPECT_EQ (host.effect->SetParameterDefaultNormalizedValue ("Cutoff", 0.75), AAX_SUCCESS);
    host.effect->GetParameterDefaultNormalizedValue ("Cutoff", &def);
    EXPECT_DOUBLE_EQ (def, 0.75);

    AAX_EParameterType type = AAX_eParameterType_Discrete;
    host.effect->GetParameterType ("Gain", &type);
    EXPECT_EQ (type, AAX_eParameterType_Continuous);

    int32_t info = 9;
    // Value info is not implemented, yet the output is still zeroed from 9 to 0.
    EXPECT_EQ (host.effect->GetParameterValueInfo ("Gain", 0, &info), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (info, 0);

    AAX_CString valueText;
    // Gain holds 0.5, which is shown with three decimals as "0.500".
    EXPECT_EQ (host.effect->GetParameterValueString ("Gain", &valueText, 4), AAX_SUCCESS);
    EXPECT_EQ (text (valueText), "0.500");
    EXPECT_EQ (host.effect->GetParameterStringFromValue ("Gain", 0.25, &valueText, 4), AAX_SUCCESS);
    EXPECT_EQ (text (valueText), "0.25");
    double fromText = 0.0;
    EXPECT_EQ (host.effect->GetParameterValueFromString ("Gain", &fromText, AAX_CString ("0.125")), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ (fromText, 0.125);
    // A string that does not parse fails with AAX_ERROR_INVALID_STRING_CONVERSION and leaves
    // fromText at its previous 0.125.
    EXPECT_EQ (host.effect->GetParameterValueFromString ("Gain", &fromText, AAX_CString ("loud")), AAX_ERROR_INVALID_STRING_CONVERSION);
    EXPECT_DOUBLE_EQ (fromText, 0.125);
    EXPECT_EQ (host.effect->GetParameterStringFromValue ("Gain", 2.0, &valueText, 8), AAX_SUCCESS); // constrained to 1
    EXPECT_EQ (text (valueText), "1.000");
}

TEST_F (EffectParameters, NegativeStepCountIsAnOverflow)
{
    EffectOnHost host;
    AAX_IParameter* gain = nullptr;
    host.effect->GetParameter ("Gain", &gain);
    // 0x80000000 is one more than INT32_MAX (2147483647), so the step count no longer fits the
    // signed result.
    gain->SetNumberOfSteps (0x80000000u);
    int32_t steps = 5;
    // The getter reports the overflow error and leaves steps at 5.
    EXPECT_EQ (host.effect->GetParameterNumberOfSteps ("Gain", &steps), AAX_ERROR_SIGNED_INT_OVERFLOW);
    EXPECT_EQ (steps, 5);
}

TEST_F (EffectParameters, SetGoesThroughTheHostAndComesBackAsUpdate)
{
    EffectOnHost host;
    host.controller.log.clear();
    host.controller.automation.clear();
    // A set travels as a request to the host: touch, set request, current value, then release. The
    // host answers the set request by calling back the update, which stores 0.75 and counts one
    // change.
    EXPECT_EQ (host.effect->SetParameterNormalizedValue ("Gain", 0.75), AAX_SUCCESS);
    EXPECT_EQ (host.controller.log.methodsStartingWith ("Controller.Post"),
               (std::vector<std::string> { "Controller.PostTouchRequest", "Controller.PostSetValueRequest",
                                           "Controller.PostCurrentValue", "Controller.PostReleaseRequest" }));
    EXPECT_DOUBLE_EQ (host.value ("Gain"), 0.75);
    EXPECT_EQ (host.effect->changes(), 1);

    // With answerRequests off, the host never calls back, so the stored value keeps 0.75.
    host.controller.answerRequests = false;
    host.effect->SetParameterNormalizedValue ("Gain", 0.25);
    EXPECT_DOUBLE_EQ (host.value ("Gain"), 0.75); // the host has not confirmed
}

TEST_F (EffectParameters, RelativeChangesAreLimitedToTheRange)
{
    EffectOnHost host;
    // Gain starts at 0.9.
    host.effect->UpdateParameterNormalizedValue ("Gain", 0.9, 0);
    // Adding 0.3 gives 1.2, which is clamped to 1.0. Then 1.0 minus 2.0 gives -1.0, which is
    // clamped to 0.0.
    EXPECT_EQ (host.effect->SetParameterNormalizedRelative ("Gain", 0.3), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ (host.value ("Gain"), 1.0);
    EXPECT_EQ (host.effect->SetParameterNormalizedRelative ("Gain", -2.0), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ (host.value ("Gain"), 0.0);
    // From 0.0, adding 0.5 gives 0.5; then 0.5 plus 0.75 gives 1.25, which is clamped to 1.0.
    EXPECT_EQ (host.effect->UpdateParameterNormalizedRelative ("Gain", 0.5), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ (host.value ("Gain"), 0.5);
    EXPECT_EQ (host.effect->UpdateParameterNormalizedRelative ("Gain", 0.75), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ (host.value ("Gain"), 1.0);
}

TEST_F (EffectParameters, ChangeCountFollowsStoredFloats)
{
    EffectOnHost host;
    host.effect->UpdateParameterNormalizedValue ("Gain", 0.5, 0);
    // start is read after 0.5 is already stored, so the two repeats of 0.5 add nothing and only
    // 0.25 counts.
    const int32_t start = host.effect->changes();
    host.effect->UpdateParameterNormalizedValue ("Gain", 0.5, 0);
    host.effect->UpdateParameterNormalizedValue ("Gain", 0.5, 0);
    host.effect->UpdateParameterNormalizedValue ("Gain", 0.25, 0);
    EXPECT_EQ (host.effect->changes(), start + 1);

    host.effect->UpdateParameterNormalizedValue ("Gain", 0.5, 0);
    const int32_t again = host.effect->changes();
    // 0.5 is exact in float, so its repeats are recognised. 0.3 is rounded when stored, so the
    // second 0.3 still differs from the stored value and counts. That gives two changes after
    // again.
    host.effect->UpdateParameterNormalizedValue ("Gain", 0.3, 0);
    host.effect->UpdateParameterNormalizedValue ("Gain", 0.3, 0); // 0.3 is not a float
    EXPECT_EQ (host.effect->changes(), again + 2);

    int32_t reported = -1;
    EXPECT_EQ (host.effect->GetNumberOfChanges (&reported), AAX_SUCCESS);
    EXPECT_EQ (reported, host.effect->changes());
}

TEST_F (EffectParameters, NameOfLengthPicksTheLongestFittingVariant)
{
    // The newline-separated name supplies three variants: "Frequency", "Freq" and "Fq".
    EffectOnHost host ({ { "Freq", "Frequency\nFreq\nFq", 0.5f } });
    // Each case gives the longest variant that fits the limit: 5 and 4 give "Freq", 2 gives "Fq",
    // 9 and 40 give "Frequency". When nothing fits, the text is cut to the limit: 1 gives "F" and
    // 0 gives empty text.
    const std::vector<std::pair<int32_t, std::string>> cases { { 5, "Freq" }, { 4, "Freq" }, { 2, "Fq" }, { 1, "F" }, { 0, "" }, { 9, "Frequency" }, { 40, "Frequency" } };
    for (const auto& c : cases)
    {
        AAX_CString name ("stale");
        EXPECT_EQ (host.effect->GetParameterNameOfLength ("Freq", &name, c.first), AAX_SUCCESS);
        EXPECT_EQ (text (name), c.second) << c.first;
    }
    // A null output string fails with the string-conversion error. An unknown ID succeeds with
    // empty text, as GetParameterName does.
    EXPECT_EQ (host.effect->GetParameterNameOfLength ("Freq", nullptr, 3), AAX_ERROR_INVALID_STRING_CONVERSION);
    AAX_CString unknown ("stale");
    EXPECT_EQ (host.effect->GetParameterNameOfLength ("Nope", &unknown, 3), AAX_SUCCESS);
    EXPECT_EQ (text (unknown), "");
}

TEST_F (EffectParameters, NameOfLengthUsesAbbreviations)
{
    EffectOnHost host ({ { "Cutoff", "Filter Cutoff", 0.5f } });
    AAX_IParameter* cutoff = nullptr;
    host.effect->GetParameter ("Cutoff", &cutoff);
    // The shortened names join "Filter Cutoff" as candidate variants.
    cutoff->AddShortenedName (AAX_CString ("Cutoff"));
    cutoff->AddShortenedName (AAX_CString ("Cut"));
    AAX_CString name;
    // At 8 characters the 13-character full name does not fit, so the 6-character "Cutoff" is
    // chosen.
    host.effect->GetParameterNameOfLength ("Cutoff", &name, 8);
    EXPECT_EQ (text (name), "Cutoff");
    // At 2 characters no candidate fits, so the text is cut down to "Cu".
    host.effect->GetParameterNameOfLength ("Cutoff", &name, 2);
    EXPECT_EQ (text (name), "Cu");
}

TEST_F (EffectParameters, PreviewNotificationSetsThePreviewParameter)
{
    EffectOnHost host ({ { "PreviewID", "Preview", 0.0f }, { "Gain", "Gain", 0.5f } });
    const int32_t on = 1;
    const int32_t off = 0;
    // The preview state arrives as an int32_t payload of 1 or 0.
    EXPECT_EQ (host.effect->NotificationReceived (cPreviewStateNotification, &on, sizeof (on)), AAX_SUCCESS);
    // A float parameter does not take a bool: the value stays, nothing breaks.
    EXPECT_DOUBLE_EQ (host.value ("PreviewID"), 0.0);
    EXPECT_EQ (host.effect->NotificationReceived (cPreviewStateNotification, &off, sizeof (off)), AAX_SUCCESS);
    // A missing or short payload is not read.
    EXPECT_EQ (host.effect->NotificationReceived (cPreviewStateNotification, nullptr, 4), AAX_SUCCESS);
    const uint8_t shortPayload = 1;
    // A 1-byte payload is shorter than an int32_t, so it is ignored just like the null one. An
    // unknown notification type also returns success.
    EXPECT_EQ (host.effect->NotificationReceived (cPreviewStateNotification, &shortPayload, 1), AAX_SUCCESS);
    EXPECT_EQ (host.effect->NotificationReceived (AAX_FourCC ('x', 'x', 'x', 'x'), nullptr, 0), AAX_SUCCESS);
}

namespace
{
/** A preview parameter that takes a bool, to see the notification arrive. */
class BoolPreview : public AAX_CParameter<float>
{
public:
    // The parameter takes the PreviewID identifier, so the preview notification finds it. It keeps
    // a float value with default 0.
    BoolPreview() : AAX_CParameter<float> ("PreviewID", AAX_CString ("Preview"), 0.0f, AAX_CLinearTaperDelegate<float, 0>(), AAX_CNumberDisplayDelegate<float, 3u, 0u>(), true) {}
    // The override records each bool it receives and reports acceptance, so the test can see
    // exactly which notifications reached it.
    bool SetValueWithBool (bool value) override
    {
        received.push_back (value);
        return true;
    }
    std::vector<bool> received;
};
} // namespace

TEST_F (EffectParameters, PreviewNotificationReachesABoolPreview)
{
    // The host starts with no parameters, so the preview added straight to the manager is its only
    // parameter.
    EffectOnHost host (std::vector<ParameterDef> {});
    auto* preview = new BoolPreview();
    host.effect->manager().AddParameter (preview);
    const int32_t on = 1;
    const int32_t off = 0;
    host.effect->NotificationReceived (cPreviewStateNotification, &on, sizeof (on));
    host.effect->NotificationReceived (cPreviewStateNotification, &off, sizeof (off));
    host.effect->NotificationReceived (cPreviewStateNotification, nullptr, 4);
    // Only the two payloads carrying a full int32_t are delivered, as true then false. The null
    // payload never reaches the parameter.
    EXPECT_EQ (preview->received, (std::vector<bool> { true, false }));
}

TEST_F (EffectParameters, OptionalFeaturesAnswerUnimplemented)
{
    EffectOnHost host;
    float values[2] = {};
    uint32_t a = 9;
    float f = 9.0f;
    // The unimplemented calls leave their outputs alone, so a keeps 9.
    EXPECT_EQ (host.effect->GetCurveData (0, values, 2, values), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (host.effect->GetCurveDataMeterIds (0, &a, &a), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (a, 9u);
    EXPECT_EQ (host.effect->GetCurveDataDisplayRange (0, &f, &f, &f, &f), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (host.effect->RenderAudio_Hybrid (nullptr), AAX_ERROR_UNIMPLEMENTED);
    uint32_t written = 9;
    // GetCustomData succeeds but writes nothing, reporting 0 bytes.
    EXPECT_EQ (host.effect->GetCustomData (0, 4, values, &written), AAX_SUCCESS);
    EXPECT_EQ (written, 0u);
    EXPECT_EQ (host.effect->TimerWakeup(), AAX_SUCCESS);
    EXPECT_EQ (host.effect->DoMIDITransfers(), AAX_SUCCESS);
    uint8_t field[6] = { 1, 2, 3, 4, 5, 6 };
    // ResetFieldData zeroes only the given 4 bytes: field[3] becomes 0, while field[4] keeps 5.
    EXPECT_EQ (host.effect->ResetFieldData (0, field, 4), AAX_SUCCESS);
    EXPECT_EQ (field[3], 0);
    EXPECT_EQ (field[4], 5);
}

TEST_F (EffectParameters, PageTableUpdateNeedsAHostPageTable)
{
    EffectOnHost host;
    CallLog log;
    HostPageTable table (log);
    // When the table answers the page-table query, the call returns AAX_ERROR_UNIMPLEMENTED.
    // Afterwards the effect holds no reference on the table.
    EXPECT_EQ (host.effect->UpdatePageTable (1, 8, host.controller.unknown(), table.unknown()), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (table.refCount(), 0);
    table.leaveOut (IID_IAAXPageTableV1);
    // Once the table no longer offers that interface, or no table is passed, the call simply
    // succeeds.
    EXPECT_EQ (host.effect->UpdatePageTable (1, 8, nullptr, table.unknown()), AAX_SUCCESS);
    EXPECT_EQ (host.effect->UpdatePageTable (1, 8, nullptr, nullptr), AAX_SUCCESS);
}

TEST_F (EffectParameters, CoefficientsPostEveryPacketOnceThenOnlyChangedOnes)
{
    EffectOnHost host;
    // The first call posts one packet per field, three in all. An immediate second call posts none
    // because nothing has changed.
    EXPECT_EQ (host.effect->GenerateCoefficients(), AAX_SUCCESS);
    ASSERT_EQ (host.controller.packets.size(), 3u);
    host.controller.packets.clear();
    EXPECT_EQ (host.effect->GenerateCoefficients(), AAX_SUCCESS);
    EXPECT_TRUE (host.controller.packets.empty());

    host.effect->SetParameterNormalizedValue ("Cutoff", 0.5);
    host.effect->GenerateCoefficients();
    ASSERT_EQ (host.controller.packets.size(), 1u);
    // Only Cutoff changed, so a single packet is posted, on field 2.
    EXPECT_EQ (host.controller.packets[0].field, 2);
    float posted = 0.0f;
    ASSERT_EQ (host.controller.packets[0].bytes.size(), sizeof (float));
    // The packet is a byte buffer, so the float is copied out with memcpy rather than read through
    // a cast pointer.
    std::memcpy (&posted, host.controller.packets[0].bytes.data(), sizeof (float));
    EXPECT_EQ (posted, 0.5f);
}

// ---- The host calls through the table: each slot must reach the operation listed for it ----------

namespace
{
/** Logs the name of every host-facing operation, without touching its arguments. */
class SlotProbe : public AAX_CEffectParameters
{
public:
// Each generated override records its name and returns success without reading arguments. PROBE_C
// matches the const members of the interface, which is why log is mutable.
#define PROBE(name, sig) AAX_Result name sig override { log.push_back (#name); return AAX_SUCCESS; }
#define PROBE_C(name, sig) AAX_Result name sig const override { log.push_back (#name); return AAX_SUCCESS; }
    PROBE (Initialize, (IACFUnknown*))
    PROBE (Uninitialize, ())
    PROBE (NotificationReceived, (AAX_CTypeID, const void*, uint32_t))
    PROBE_C (GetNumberOfParameters, (int32_t*))
    PROBE_C (GetMasterBypassParameter, (AAX_IString*))
    PROBE_C (GetParameterIsAutomatable, (AAX_CParamID, AAX_CBoolean*))
    PROBE_C (GetParameterNumberOfSteps, (AAX_CParamID, int32_t*))
    PROBE_C (GetParameterName, (AAX_CParamID, AAX_IString*))
    PROBE_C (GetParameterNameOfLength, (AAX_CParamID, AAX_IString*, int32_t))
    PROBE_C (GetParameterDefaultNormalizedValue, (AAX_CParamID, double*))
    PROBE (SetParameterDefaultNormalizedValue, (AAX_CParamID, double))
    PROBE_C (GetParameterType, (AAX_CParamID, AAX_EParameterType*))
    PROBE_C (GetParameterOrientation, (AAX_CParamID, AAX_EParameterOrientation*))
    PROBE (GetParameter, (AAX_CParamID, AAX_IParameter**))
    PROBE_C (GetParameterIndex, (AAX_CParamID, int32_t*))
    PROBE_C (GetParameterIDFromIndex, (int32_t, AAX_IString*))
    PROBE_C (GetParameterValueInfo, (AAX_CParamID, int32_t, int32_t*))
    PROBE_C (GetParameterValueFromString, (AAX_CParamID, double*, const AAX_IString&))
    PROBE_C (GetParameterStringFromValue, (AAX_CParamID, double, AAX_IString*, int32_t))
    PROBE_C (GetParameterValueString, (AAX_CParamID, AAX_IString*, int32_t))
    PROBE_C (GetParameterNormalizedValue, (AAX_CParamID, double*))
    PROBE (SetParameterNormalizedValue, (AAX_CParamID, double))
    PROBE (SetParameterNormalizedRelative, (AAX_CParamID, double))
    PROBE (TouchParameter, (AAX_CParamID))
    PROBE (ReleaseParameter, (AAX_CParamID))
    PROBE (UpdateParameterTouch, (AAX_CParamID, AAX_CBoolean))
    PROBE (UpdateParameterNormalizedValue, (AAX_CParamID, double, AAX_EUpdateSource))
    PROBE (UpdateParameterNormalizedRelative, (AAX_CParamID, double))
    PROBE (GenerateCoefficients, ())
    PROBE_C (ResetFieldData, (AAX_CFieldIndex, void*, uint32_t))
    PROBE_C (GetNumberOfChunks, (int32_t*))
    PROBE_C (GetChunkIDFromIndex, (int32_t, AAX_CTypeID*))
    PROBE (GetChunkSize, (AAX_CTypeID, uint32_t*))
    PROBE (GetChunk, (AAX_CTypeID, AAX_SPlugInChunk*))
    PROBE (SetChunk, (AAX_CTypeID, const AAX_SPlugInChunk*))
    PROBE (CompareActiveChunk, (const AAX_SPlugInChunk*, AAX_CBoolean*))
    PROBE_C (GetNumberOfChanges, (int32_t*))
    PROBE (TimerWakeup, ())
    PROBE_C (GetCurveData, (AAX_ECurveType, const float*, uint32_t, float*))
    PROBE_C (GetCustomData, (AAX_CTypeID, uint32_t, void*, uint32_t*))
    PROBE (SetCustomData, (AAX_CTypeID, uint32_t, const void*))
    PROBE (DoMIDITransfers, ())
    PROBE (RenderAudio_Hybrid, (AAX_SHybridRenderInfo*))
    PROBE (UpdateMIDINodes, (AAX_CFieldIndex, AAX_CMidiPacket&))
    PROBE (UpdateControlMIDINodes, (AAX_CTypeID, AAX_CMidiPacket&))
    PROBE_C (GetCurveDataMeterIds, (AAX_ECurveType, uint32_t*, uint32_t*))
    PROBE_C (GetCurveDataDisplayRange, (AAX_ECurveType, float*, float*, float*, float*))
    PROBE_C (UpdatePageTable, (uint32_t, int32_t, IACFUnknown*, IACFUnknown*))
    PROBE (EffectInit, ())
    PROBE_C (UpdatePageTable, (uint32_t, int32_t, AAX_IPageTable&))
#undef PROBE
#undef PROBE_C
    ACFRESULT InternalQueryInterface (const acfIID& iid, void** out) override
    {
        // The override logs its name and then forwards to the base, so the slot-51 query still
        // answers ACF_OK with a real interface.
        log.push_back ("InternalQueryInterface");
        return AAX_CEffectParameters::InternalQueryInterface (iid, out);
    }

    mutable std::vector<std::string> log;
};
} // namespace

TEST (EffectParametersTable, EverySlotReachesItsOperation)
{
    const std::vector<std::string> expected {
        "Initialize", "Uninitialize", "NotificationReceived", "GetNumberOfParameters", "GetMasterBypassParameter",
        "GetParameterIsAutomatable", "GetParameterNumberOfSteps", "GetParameterName", "GetParameterNameOfLength",
        "GetParameterDefaultNormalizedValue", "SetParameterDefaultNormalizedValue", "GetParameterType", "GetParameterOrientation",
        "GetParameter", "GetParameterIndex", "GetParameterIDFromIndex", "GetParameterValueInfo", "GetParameterValueFromString",
        "GetParameterStringFromValue", "GetParameterValueString", "GetParameterNormalizedValue", "SetParameterNormalizedValue",
        "SetParameterNormalizedRelative", "TouchParameter", "ReleaseParameter", "UpdateParameterTouch",
        "UpdateParameterNormalizedValue", "UpdateParameterNormalizedRelative", "GenerateCoefficients", "ResetFieldData",
        "GetNumberOfChunks", "GetChunkIDFromIndex", "GetChunkSize", "GetChunk", "SetChunk", "CompareActiveChunk",
        "GetNumberOfChanges", "TimerWakeup", "GetCurveData", "GetCustomData", "SetCustomData", "DoMIDITransfers",
        "RenderAudio_Hybrid", "UpdateMIDINodes", "UpdateControlMIDINodes", "GetCurveDataMeterIds", "GetCurveDataDisplayRange",
        "UpdatePageTable" };
    // The 48 names cover slots 3 to 50 in order, so name i sits in slot i + 3.
    ASSERT_EQ (expected.size(), 48u); // 51 host slots after QueryInterface, AddRef and Release

    auto* probe = new SlotProbe();
    AAX_IACFEffectParameters* table = probe;
    EXPECT_EQ ((callSlot<acfUInt32> (table, 1)), 1u); // AddRef
    for (size_t i = 0; i < expected.size(); ++i)
    {
        probe->log.clear();
        callSlotWithZeros (table, i + 3);
        ASSERT_EQ (probe->log.size(), 1u) << "slot " << i + 3;
        EXPECT_EQ (probe->log[0], expected[i]) << "slot " << i + 3;
    }

    // Plug-in side: InternalQueryInterface, the destructor (2), EffectInit, the page-table UpdatePageTable.
    probe->log.clear();
    void* out = nullptr;
    // Slot 51 is InternalQueryInterface. Slots 52 and 53 are the destructor and are never called
    // here.
    EXPECT_EQ ((callSlot<ACFRESULT, AAX_IACFEffectParameters, const acfIID&, void**> (table, 51, IID_IAAXEffectParametersV3, &out)), ACF_OK);
    EXPECT_EQ (probe->log, (std::vector<std::string> { "InternalQueryInterface" }));
    probe->log.clear();
    // Slot 54 is EffectInit and slot 55 is the UpdatePageTable overload taking a page-table
    // reference.
    callSlotWithZeros (table, 54);
    callSlotWithZeros (table, 55);
    EXPECT_EQ (probe->log, (std::vector<std::string> { "EffectInit", "UpdatePageTable" }));

    // Slot 0 is QueryInterface, slot 2 Release.
    void* unknown = nullptr;
    EXPECT_EQ ((callSlot<ACFRESULT, AAX_IACFEffectParameters, const acfIID&, void**> (table, 0, IID_IACFUnknown, &unknown)), ACF_OK);
    // Three references are held here: slot 1 and the successful queries at slots 51 and 0. The
    // releases therefore return 2, 1 and 0, and the last one destroys the probe.
    EXPECT_EQ ((callSlot<acfUInt32> (table, 2)), 2u);
    EXPECT_EQ ((callSlot<acfUInt32> (table, 2)), 1u);
    EXPECT_EQ ((callSlot<acfUInt32> (table, 2)), 0u);
}

TEST (EffectParametersTable, RealObjectAnswersThroughSlots)
{
    EffectOnHost host;
    AAX_IACFEffectParameters* table = host.effect;
    int32_t count = 0;
    // With the slot = index + 3 rule, slot 6 is GetNumberOfParameters, 23
    // GetParameterNormalizedValue, 24 SetParameterNormalizedValue and 33 GetNumberOfChunks.
    EXPECT_EQ ((callSlot<AAX_Result, AAX_IACFEffectParameters, int32_t*> (table, 6, &count)), AAX_SUCCESS);
    EXPECT_EQ (count, 3);
    double value = 0.0;
    EXPECT_EQ ((callSlot<AAX_Result, AAX_IACFEffectParameters, AAX_CParamID, double*> (table, 23, "Cutoff", &value)), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ (value, 0.25);
    // A set through slot 24 takes the same host round trip as a direct call, so Cutoff reads back
    // 0.5.
    EXPECT_EQ ((callSlot<AAX_Result, AAX_IACFEffectParameters, AAX_CParamID, double> (table, 24, "Cutoff", 0.5)), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ (host.value ("Cutoff"), 0.5);
    int32_t chunks = 0;
    EXPECT_EQ ((callSlot<AAX_Result, AAX_IACFEffectParameters, int32_t*> (table, 33, &chunks)), AAX_SUCCESS);
    EXPECT_EQ (chunks, 1);
}
