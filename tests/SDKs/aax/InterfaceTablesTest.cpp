// Slot order of the plug-in side tables not covered with their objects: parameters, parameter
// values, taper and display delegates, page tables, packet handlers and feature information.

#include "AaxTestSupport.h"

#include "AAX_CPacketDispatcher.h"
#include "AAX_VCollection.h"
#include "AAX_VPageTable.h"
#include "AAX_IFeatureInfo.h"
#include "AAX_IDescriptionHost.h"
#include "AAX_IPropertyMap.h"

#include <memory>

using namespace standin;

namespace
{
using Taper = AAX_CLinearTaperDelegate<float, 0>;
using Display = AAX_CNumberDisplayDelegate<float, 3u, 0u>;

/** Logs each parameter operation without touching its arguments. */
class ParameterProbe : public AAX_CParameter<float>
{
public:
    // Every method the slot test calls is overridden below, so the base class only supplies
    // construction and the name returned by reference from Name and ShortenedName.
    ParameterProbe() : AAX_CParameter<float> ("Probe", AAX_CString ("Probe"), 0.0f, Taper(), Display(), true) {}

// Each override appends its own name through this macro; the two overloads of GetValueString and
// of GetStringFromNormalizedValue log distinct labels, so the test can tell which one of each pair
// sits in a slot.
#define LOG(name) log.push_back (#name)
    // Returning nullptr keeps the test from owning anything created by the call.
    AAX_IParameterValue* CloneValue() const override { LOG (CloneValue); return nullptr; }
    AAX_CParamID Identifier() const override { LOG (Identifier); return "Probe"; }
    void SetName (const AAX_CString&) override { LOG (SetName); }
    // The base name is returned because the override must hand back a reference that outlives the
    // call; ShortenedName below does the same.
    const AAX_CString& Name() const override { LOG (Name); return AAX_CParameter<float>::Name(); }
    void AddShortenedName (const AAX_CString&) override { LOG (AddShortenedName); }
    const AAX_CString& ShortenedName (int32_t) const override { LOG (ShortenedName); return AAX_CParameter<float>::Name(); }
    void ClearShortenedNames() override { LOG (ClearShortenedNames); }
    bool Automatable() const override { LOG (Automatable); return true; }
    void SetAutomationDelegate (AAX_IAutomationDelegate*) override { LOG (SetAutomationDelegate); }
    void Touch() override { LOG (Touch); }
    void Release() override { LOG (Release); }
    void SetNormalizedValue (double) override { LOG (SetNormalizedValue); }
    double GetNormalizedValue() const override { LOG (GetNormalizedValue); return 0.0; }
    void SetNormalizedDefaultValue (double) override { LOG (SetNormalizedDefaultValue); }
    double GetNormalizedDefaultValue() const override { LOG (GetNormalizedDefaultValue); return 0.0; }
    void SetToDefaultValue() override { LOG (SetToDefaultValue); }
    void SetNumberOfSteps (uint32_t) override { LOG (SetNumberOfSteps); }
    uint32_t GetNumberOfSteps() const override { LOG (GetNumberOfSteps); return 0; }
    uint32_t GetStepValue() const override { LOG (GetStepValue); return 0; }
    double GetNormalizedValueFromStep (uint32_t) const override { LOG (GetNormalizedValueFromStep); return 0.0; }
    uint32_t GetStepValueFromNormalizedValue (double) const override { LOG (GetStepValueFromNormalizedValue); return 0; }
    void SetStepValue (uint32_t) override { LOG (SetStepValue); }
    bool GetValueString (AAX_CString*) const override { LOG (GetValueString); return false; }
    bool GetValueString (int32_t, AAX_CString*) const override { LOG (GetValueStringOfLength); return false; }
    bool GetNormalizedValueFromBool (bool, double*) const override { LOG (GetNormalizedValueFromBool); return false; }
    bool GetNormalizedValueFromInt32 (int32_t, double*) const override { LOG (GetNormalizedValueFromInt32); return false; }
    bool GetNormalizedValueFromFloat (float, double*) const override { LOG (GetNormalizedValueFromFloat); return false; }
    bool GetNormalizedValueFromDouble (double, double*) const override { LOG (GetNormalizedValueFromDouble); return false; }
    bool GetNormalizedValueFromString (const AAX_CString&, double*) const override { LOG (GetNormalizedValueFromString); return false; }
    bool GetBoolFromNormalizedValue (double, bool*) const override { LOG (GetBoolFromNormalizedValue); return false; }
    bool GetInt32FromNormalizedValue (double, int32_t*) const override { LOG (GetInt32FromNormalizedValue); return false; }
    bool GetFloatFromNormalizedValue (double, float*) const override { LOG (GetFloatFromNormalizedValue); return false; }
    bool GetDoubleFromNormalizedValue (double, double*) const override { LOG (GetDoubleFromNormalizedValue); return false; }
    bool GetStringFromNormalizedValue (double, AAX_CString&) const override { LOG (GetStringFromNormalizedValue); return false; }
    bool GetStringFromNormalizedValue (double, int32_t, AAX_CString&) const override { LOG (GetStringFromNormalizedValueOfLength); return false; }
    bool SetValueFromString (const AAX_CString&) override { LOG (SetValueFromString); return false; }
    bool GetValueAsBool (bool*) const override { LOG (GetValueAsBool); return false; }
    bool GetValueAsInt32 (int32_t*) const override { LOG (GetValueAsInt32); return false; }
    bool GetValueAsFloat (float*) const override { LOG (GetValueAsFloat); return false; }
    bool GetValueAsDouble (double*) const override { LOG (GetValueAsDouble); return false; }
    bool GetValueAsString (AAX_IString*) const override { LOG (GetValueAsString); return false; }
    bool SetValueWithBool (bool) override { LOG (SetValueWithBool); return false; }
    bool SetValueWithInt32 (int32_t) override { LOG (SetValueWithInt32); return false; }
    bool SetValueWithFloat (float) override { LOG (SetValueWithFloat); return false; }
    bool SetValueWithDouble (double) override { LOG (SetValueWithDouble); return false; }
    bool SetValueWithString (const AAX_IString&) override { LOG (SetValueWithString); return false; }
    void SetType (AAX_EParameterType) override { LOG (SetType); }
    AAX_EParameterType GetType() const override { LOG (GetType); return AAX_eParameterType_Continuous; }
    void SetOrientation (AAX_EParameterOrientation) override { LOG (SetOrientation); }
    AAX_EParameterOrientation GetOrientation() const override { LOG (GetOrientation); return 0; }
    void SetTaperDelegate (AAX_ITaperDelegateBase&, bool) override { LOG (SetTaperDelegate); }
    void SetDisplayDelegate (AAX_IDisplayDelegateBase&) override { LOG (SetDisplayDelegate); }
    void UpdateNormalizedValue (double) override { LOG (UpdateNormalizedValue); }
#undef LOG

    // Mutable so the const overrides can record themselves as well.
    mutable std::vector<std::string> log;
};
} // namespace

// Calls each slot of the parameter interface in turn and checks that exactly one override ran and
// that it is the one expected at that position, which pins the declaration order of the interface.
TEST (InterfaceTables, ParameterSlots)
{
    // Entry i names the method expected in slot i + 2; the first entry sits two slots into the
    // table, hence the offset in the loop.
    const std::vector<std::string> expected {
        "CloneValue", "Identifier", "SetName", "Name", "AddShortenedName", "ShortenedName", "ClearShortenedNames", "Automatable",
        "SetAutomationDelegate", "Touch", "Release", "SetNormalizedValue", "GetNormalizedValue", "SetNormalizedDefaultValue",
        "GetNormalizedDefaultValue", "SetToDefaultValue", "SetNumberOfSteps", "GetNumberOfSteps", "GetStepValue",
        "GetNormalizedValueFromStep", "GetStepValueFromNormalizedValue", "SetStepValue", "GetValueString", "GetValueStringOfLength",
        "GetNormalizedValueFromBool", "GetNormalizedValueFromInt32", "GetNormalizedValueFromFloat", "GetNormalizedValueFromDouble",
        "GetNormalizedValueFromString", "GetBoolFromNormalizedValue", "GetInt32FromNormalizedValue", "GetFloatFromNormalizedValue",
        "GetDoubleFromNormalizedValue", "GetStringFromNormalizedValue", "GetStringFromNormalizedValueOfLength", "SetValueFromString",
        "GetValueAsBool", "GetValueAsInt32", "GetValueAsFloat", "GetValueAsDouble", "GetValueAsString", "SetValueWithBool",
        "SetValueWithInt32", "SetValueWithFloat", "SetValueWithDouble", "SetValueWithString", "SetType", "GetType",
        "SetOrientation", "GetOrientation", "SetTaperDelegate", "SetDisplayDelegate", "UpdateNormalizedValue" };
    ParameterProbe probe;
    // Calling through the interface pointer reads the slot table as the interface declares it.
    AAX_IParameter* table = &probe;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // Cleared on every pass so the size check catches a slot whose method logged nothing or
        // called another logged method.
        probe.log.clear();
        // Every override ignores its arguments, so the zeros passed, null pointers and references
        // included, are never read.
        callSlotWithZeros (table, i + 2);
        // ASSERT ends the test at the first slot that misbehaves, with the index streamed into the
        // message; the EXPECT below names the slot number.
        ASSERT_EQ (probe.log.size(), 1u) << i;
        EXPECT_EQ (probe.log[0], expected[i]) << "slot " << i + 2;
    }
}

// Slot 2 clones, slot 3 gives the identifier and slots 4 to 8 read the value as bool, int32,
// float, double and string; for a float value only the float read is expected to succeed, and only
// its output is checked.
TEST (InterfaceTables, ParameterValueSlots)
{
    AAX_CParameterValue<float> value ("Gain", 0.25f);
    AAX_IParameterValue* table = &value;
    // The clone is owned by the caller, so it is held in a unique_ptr; its identifier shows that
    // slot 2 copied the value.
    std::unique_ptr<AAX_IParameterValue> clone (callSlot<AAX_IParameterValue*> (table, 2));
    EXPECT_STREQ (clone->Identifier(), "Gain");
    EXPECT_STREQ ((callSlot<AAX_CParamID> (table, 3)), "Gain");
    float f = 0.0f;
    bool b = true;
    EXPECT_FALSE ((callSlot<bool, AAX_IParameterValue, bool*> (table, 4, &b)));
    EXPECT_FALSE ((callSlot<bool, AAX_IParameterValue, int32_t*> (table, 5, nullptr)));
    EXPECT_TRUE ((callSlot<bool, AAX_IParameterValue, float*> (table, 6, &f)));
    // The float slot wrote the stored 0.25.
    EXPECT_EQ (f, 0.25f);
    EXPECT_FALSE ((callSlot<bool, AAX_IParameterValue, double*> (table, 7, nullptr)));
    EXPECT_FALSE ((callSlot<bool, AAX_IParameterValue, AAX_IString*> (table, 8, nullptr)));
}

// Taper slots are 2 clone, 3 maximum, 4 minimum, 5 constrain, 6 normalized to real and 7 real to
// normalized, checked here on a 2 to 4 range.
TEST (InterfaceTables, TaperAndDisplaySlots)
{
    Taper taper (2.0f, 4.0f);
    AAX_ITaperDelegate<float>* taperTable = &taper;
    std::unique_ptr<AAX_ITaperDelegate<float>> clone (callSlot<AAX_ITaperDelegate<float>*> (taperTable, 2));
    EXPECT_EQ (clone->GetMaximumValue(), 4.0f);
    EXPECT_EQ ((callSlot<float> (taperTable, 3)), 4.0f);
    EXPECT_EQ ((callSlot<float> (taperTable, 4)), 2.0f);
    // 9.0 lies above the range and is clamped to the maximum 4.0.
    EXPECT_EQ ((callSlot<float, AAX_ITaperDelegate<float>, float> (taperTable, 5, 9.0f)), 4.0f);
    // Normalized 0.5 maps to 2 + 0.5 * (4 - 2) = 3.0.
    EXPECT_EQ ((callSlot<float, AAX_ITaperDelegate<float>, double> (taperTable, 6, 0.5)), 3.0f);
    // Real 3.0 maps back to (3 - 2) / (4 - 2) = 0.5.
    EXPECT_EQ ((callSlot<double, AAX_ITaperDelegate<float>, float> (taperTable, 7, 3.0f)), 0.5);

    // Display slots are 2 clone, 3 value to string, 4 value to string of a maximum length and 5
    // string to value.
    Display display;
    AAX_IDisplayDelegate<float>* displayTable = &display;
    std::unique_ptr<AAX_IDisplayDelegate<float>> displayClone (callSlot<AAX_IDisplayDelegate<float>*> (displayTable, 2));
    EXPECT_NE (displayClone, nullptr);
    AAX_CString text;
    EXPECT_TRUE ((callSlot<bool, AAX_IDisplayDelegate<float>, float, AAX_CString*> (displayTable, 3, 0.25f, &text)));
    EXPECT_STREQ (text.Get(), "0.250");
    // With a length limit of 4 the three-decimal text 0.250 is cut to 0.25.
    EXPECT_TRUE ((callSlot<bool, AAX_IDisplayDelegate<float>, float, int32_t, AAX_CString*> (displayTable, 4, 0.25f, 4, &text)));
    EXPECT_STREQ (text.Get(), "0.25");
    float value = 0.0f;
    const AAX_CString input ("0.5");
    // The slot takes the string by reference, which the call passes as its address.
    EXPECT_TRUE ((callSlot<bool, AAX_IDisplayDelegate<float>, const AAX_CString*, float*> (displayTable, 5, &input, &value)));
    EXPECT_EQ (value, 0.5f);
}

// The wrapper forwards each slot to the host page table, which logs the method it received; each
// call is followed by a check of the last log entry, pinning slots 2 to 18 in order. Only the
// result of Clear is checked; the other results are ignored.
TEST (InterfaceTables, PageTableWrapperSlots)
{
    CallLog log;
    HostPageTable host (log);
    AAX_VPageTable wrapper (host.unknown());
    AAX_IPageTable* table = &wrapper;
    // Starts at 0 so that the 1 read afterwards shows the host's answer came back through the
    // wrapper.
    AAX_CBoolean empty = 0;
    int32_t number = 0;
    AAX_CString text;
    EXPECT_EQ ((callSlot<AAX_Result> (table, 2)), AAX_SUCCESS);
    EXPECT_EQ (log.last(), "PageTable.Clear");
    callSlot<AAX_Result, AAX_IPageTable, AAX_CBoolean*> (table, 3, &empty);
    EXPECT_EQ (log.last(), "PageTable.Empty");
    EXPECT_EQ (empty, 1);
    callSlot<AAX_Result, AAX_IPageTable, int32_t*> (table, 4, &number);
    EXPECT_EQ (log.last(), "PageTable.GetNumPages");
    callSlot<AAX_Result, AAX_IPageTable, int32_t> (table, 5, 0);
    EXPECT_EQ (log.last(), "PageTable.InsertPage");
    callSlot<AAX_Result, AAX_IPageTable, int32_t> (table, 6, 5);
    EXPECT_EQ (log.last(), "PageTable.RemovePage");
    callSlot<AAX_Result, AAX_IPageTable, int32_t, int32_t*> (table, 7, 0, &number);
    EXPECT_EQ (log.last(), "PageTable.GetNumMappedParameterIDs");
    callSlot<AAX_Result, AAX_IPageTable, int32_t, int32_t> (table, 8, 0, 0);
    EXPECT_EQ (log.last(), "PageTable.ClearMappedParameter");
    callSlot<AAX_Result, AAX_IPageTable, int32_t, int32_t, AAX_IString*> (table, 9, 0, 0, &text);
    EXPECT_EQ (log.last(), "PageTable.GetMappedParameterID");
    callSlot<AAX_Result, AAX_IPageTable, AAX_CParamID, int32_t, int32_t> (table, 10, "Gain", 0, 0);
    EXPECT_EQ (log.last(), "PageTable.MapParameterID");
    callSlot<AAX_Result, AAX_IPageTable, int32_t*> (table, 11, &number);
    EXPECT_EQ (log.last(), "PageTable.GetNumParametersWithNameVariations");
    callSlot<AAX_Result, AAX_IPageTable, int32_t, AAX_IString*> (table, 12, 0, &text);
    EXPECT_EQ (log.last(), "PageTable.GetNameVariationParameterIDAtIndex");
    callSlot<AAX_Result, AAX_IPageTable, AAX_CParamID, int32_t*> (table, 13, "Gain", &number);
    EXPECT_EQ (log.last(), "PageTable.GetNumNameVariationsForParameter");
    callSlot<AAX_Result, AAX_IPageTable, AAX_CParamID, int32_t, AAX_IString*, int32_t*> (table, 14, "Gain", 0, &text, &number);
    EXPECT_EQ (log.last(), "PageTable.GetParameterNameVariationAtIndex");
    callSlot<AAX_Result, AAX_IPageTable, AAX_CParamID, int32_t, AAX_IString*> (table, 15, "Gain", 4, &text);
    EXPECT_EQ (log.last(), "PageTable.GetParameterNameVariationOfLength");
    callSlot<AAX_Result> (table, 16);
    EXPECT_EQ (log.last(), "PageTable.ClearParameterNameVariations");
    callSlot<AAX_Result, AAX_IPageTable, AAX_CParamID> (table, 17, "Gain");
    EXPECT_EQ (log.last(), "PageTable.ClearNameVariationsForParameter");
    // A one-character variation, matching the length 1 passed with it.
    const AAX_CString variation ("G");
    callSlot<AAX_Result, AAX_IPageTable, AAX_CParamID, const AAX_IString*, int32_t> (table, 18, "Gain", &variation, 1);
    EXPECT_EQ (log.last(), "PageTable.SetParameterNameVariation");
}

namespace
{
// Counts its calls and returns a fixed nonzero result, so a test can see that the result of a call
// travels back unchanged.
struct Worker
{
    AAX_Result fill (AAX_CParamID, AAX_CPacket&) { ++calls; return -20700; }
    int calls = 0;
};
} // namespace

// Slot 2 clones the handler and slot 3 calls it; the original and the clone point at the same
// worker, so both calls reach it.
TEST (InterfaceTables, PacketHandlerSlots)
{
    Worker worker;
    AAX_CPacketHandler<Worker> handler (&worker, &Worker::fill);
    AAX_IPacketHandler* table = &handler;
    std::unique_ptr<AAX_IPacketHandler> clone (callSlot<AAX_IPacketHandler*> (table, 2));
    AAX_CPacket packet (1);
    EXPECT_EQ ((callSlot<AAX_Result, AAX_IPacketHandler, AAX_CParamID, AAX_CPacket*> (table, 3, "x", &packet)), -20700);
    EXPECT_EQ (clone->Call ("x", packet), -20700);
    // One call came through slot 3 and one through the clone.
    EXPECT_EQ (worker.calls, 2);
}

// The description host comes from a collection wrapping the host context; its slot 2 returns
// feature information for a feature ID, whose own slots are 2 support level, 3 property map and 4
// feature ID.
TEST (InterfaceTables, FeatureInfoAndDescriptionHostSlots)
{
    HostContext context;
    AAX_VCollection collection (context.unknown());
    AAX_IDescriptionHost* host = collection.DescriptionHost();
    ASSERT_NE (host, nullptr);
    // The returned feature information is owned by the caller.
    std::unique_ptr<const AAX_IFeatureInfo> feature (
        callSlot<const AAX_IFeatureInfo*, AAX_IDescriptionHost, const AAX_Feature_UID*> (host, 2, &AAXATTR_ClientFeature_StemFormat));
    ASSERT_NE (feature, nullptr);
    // callSlot takes a non-const object pointer, so constness is cast away only to reach the
    // table.
    auto* table = const_cast<AAX_IFeatureInfo*> (feature.get());
    AAX_ESupportLevel level = 0;
    EXPECT_EQ ((callSlot<AAX_Result, AAX_IFeatureInfo, AAX_ESupportLevel*> (table, 2, &level)), AAX_SUCCESS);
    // The level written is the one the host context reports, passed back through the feature
    // information.
    EXPECT_EQ (level, 1);
    // The property map is also owned by the caller and is only checked for being non-null.
    std::unique_ptr<const AAX_IPropertyMap> properties (callSlot<const AAX_IPropertyMap*> (table, 3));
    EXPECT_NE (properties, nullptr);
    // Slot 4 returns a pointer to the feature ID, which is compared by value with the one asked
    // for.
    EXPECT_EQ (*(callSlot<const AAX_Feature_UID*> (table, 4)), AAXATTR_ClientFeature_StemFormat);
}
