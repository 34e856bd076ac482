// Reference-counted objects, interface queries, result names and exceptions.

#include "AaxTestSupport.h"

#include "AAX_Exception.h"
#include "AAX_UIDs.h"
#include "CACFUnknown.h"

#include <array>
#include <cstring>
#include <string>

using namespace standin;

// Table-driven check of AsStringResult. Named library codes give their names. -20029 inside the
// library range and -20047 just past it give the fallback text. -20600 through -21000 read as
// "plug-in defined error", both ends included. -20599 and -21001 on either side fall back again,
// as do the positive code 1 and -20051.
TEST (AcfResults, NamesFollowTheCodeTable)
{
    const std::vector<std::pair<AAX_Result, std::string>> cases {
        { 0, "AAX_SUCCESS" },
        { -20001, "AAX_ERROR_INVALID_PARAMETER_ID" },
        { -20004, "AAX_ERROR_NULL_OBJECT" },
        { -20009, "AAX_ERROR_UNIMPLEMENTED" },
        { -20026, "AAX_ERROR_MALFORMED_CHUNK" },
        { -20028, "AAX_RESULT_NEW_PACKET_POSTED" },
        { -20029, "<unknown error code>" },
        { -20030, "AAX_ERROR_PLUGIN_NULL_PARAMETER" },
        { -20033, "AAX_ERROR_SIGNED_INT_OVERFLOW" },
        { -20039, "AAX_ERROR_PROPERTY_UNDEFINED" },
        { -20042, "AAX_ERROR_UNKNOWN_EXCEPTION" },
        { -20046, "AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW" },
        { -20047, "<unknown error code>" },
        { -20051, "<unknown error code>" },
        { -20599, "<unknown error code>" },
        { -20600, "plug-in defined error" },
        { -20800, "plug-in defined error" },
        { -21000, "plug-in defined error" },
        { -21001, "<unknown error code>" },
        { 1, "<unknown error code>" },
    };
    // Streaming the code into the failure message names the failing case, since every case runs
    // through this one assertion.
    for (const auto& c : cases)
        EXPECT_EQ (AAX::AsStringResult (c.first), c.second) << c.first;
}

TEST (AcfResults, ConstantsCarryTheirCodes)
{
    EXPECT_EQ (AAX_ERROR_NOT_INITIALIZED, -20011);
    EXPECT_EQ (AAX_ERROR_INVALID_FIELD_INDEX, -20025);
    EXPECT_EQ (AAX_ERROR_NO_COMPONENTS, -20034);
    EXPECT_EQ (AAX_ERROR_INVALID_INTERNAL_DATA, -20045);
    // Walks the whole library range upward from -20046 to -20001 and skips only -20029, which has
    // no name.
    for (AAX_Result code = -20046; code <= -20001; ++code)
    {
        if (code == -20029)
            continue;
        // rfind with position 0 can only match at the start, so it returns 0 exactly when the name
        // begins with "AAX_"; otherwise it returns npos.
        EXPECT_EQ (AAX::AsStringResult (code).rfind ("AAX_", 0), 0u) << code;
    }
}

// Every library code, -20001 down to -20046 with -20029 left out, against its constant and its name.
TEST (AcfResults, EveryLibraryCodeHasItsConstantAndName)
{
// The macro pairs each constant with its own spelling through preprocessor stringizing, so the
// name compared is exactly the identifier written in the list.
#define CODE(name) std::pair<AAX_Result, std::string> { name, #name }
    // Entries must stay in descending code order starting at -20001, because the loop below
    // derives each expected code from the entry's position alone.
    const std::vector<std::pair<AAX_Result, std::string>> inOrder {
        CODE (AAX_ERROR_INVALID_PARAMETER_ID), CODE (AAX_ERROR_INVALID_STRING_CONVERSION), CODE (AAX_ERROR_INVALID_METER_INDEX),
        CODE (AAX_ERROR_NULL_OBJECT), CODE (AAX_ERROR_OLDER_VERSION), CODE (AAX_ERROR_INVALID_CHUNK_INDEX),
        CODE (AAX_ERROR_INVALID_CHUNK_ID), CODE (AAX_ERROR_INCORRECT_CHUNK_SIZE), CODE (AAX_ERROR_UNIMPLEMENTED),
        CODE (AAX_ERROR_INVALID_PARAMETER_INDEX), CODE (AAX_ERROR_NOT_INITIALIZED), CODE (AAX_ERROR_ACF_ERROR),
        CODE (AAX_ERROR_INVALID_METER_TYPE), CODE (AAX_ERROR_CONTEXT_ALREADY_HAS_METERS), CODE (AAX_ERROR_NULL_COMPONENT),
        CODE (AAX_ERROR_PORT_ID_OUT_OF_RANGE), CODE (AAX_ERROR_FIELD_TYPE_DOES_NOT_SUPPORT_DIRECT_ACCESS),
        CODE (AAX_ERROR_DIRECT_ACCESS_OUT_OF_BOUNDS), CODE (AAX_ERROR_FIFO_FULL), CODE (AAX_ERROR_INITIALIZING_PACKET_STREAM_THREAD),
        CODE (AAX_ERROR_POST_PACKET_FAILED), CODE (AAX_RESULT_PACKET_STREAM_NOT_EMPTY), CODE (AAX_RESULT_ADD_FIELD_UNSUPPORTED_FIELD_TYPE),
        CODE (AAX_ERROR_MIXER_THREAD_FALLING_BEHIND), CODE (AAX_ERROR_INVALID_FIELD_INDEX), CODE (AAX_ERROR_MALFORMED_CHUNK),
        CODE (AAX_ERROR_TOD_BEHIND), CODE (AAX_RESULT_NEW_PACKET_POSTED),
        // -20029 has no name
        CODE (AAX_ERROR_PLUGIN_NULL_PARAMETER), CODE (AAX_ERROR_NOTIFICATION_FAILED), CODE (AAX_ERROR_INVALID_VIEW_SIZE),
        CODE (AAX_ERROR_SIGNED_INT_OVERFLOW), CODE (AAX_ERROR_NO_COMPONENTS), CODE (AAX_ERROR_DUPLICATE_EFFECT_ID),
        CODE (AAX_ERROR_DUPLICATE_TYPE_ID), CODE (AAX_ERROR_EMPTY_EFFECT_NAME), CODE (AAX_ERROR_UNKNOWN_PLUGIN),
        CODE (AAX_ERROR_PROPERTY_UNDEFINED), CODE (AAX_ERROR_INVALID_PATH), CODE (AAX_ERROR_UNKNOWN_ID),
        CODE (AAX_ERROR_UNKNOWN_EXCEPTION), CODE (AAX_ERROR_INVALID_ARGUMENT), CODE (AAX_ERROR_NULL_ARGUMENT),
        CODE (AAX_ERROR_INVALID_INTERNAL_DATA), CODE (AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW),
    };
#undef CODE
    // 45 is the 46 codes from -20001 to -20046 minus the unnamed -20029. A dropped or extra entry
    // would shift every later comparison, so the count is asserted first.
    ASSERT_EQ (inOrder.size(), 45u);
    AAX_Result code = -20001;
    for (const auto& [constant, name] : inOrder)
    {
        EXPECT_EQ (constant, code) << name;
        EXPECT_EQ (AAX::AsStringResult (code), name) << code;
        // FormatResult appends the numeric code in parentheses, e.g. -20004 gives
        // "AAX_ERROR_NULL_OBJECT (-20004)".
        EXPECT_EQ (AAX::Exception::ResultError::FormatResult (code), name + " (" + std::to_string (code) + ")");
        // Steps down by one code per entry, but by two right after -20028, so the 28th entry is
        // -20028 and the 29th is -20030, skipping the gap.
        code -= (code == -20028) ? 2 : 1;
    }
    EXPECT_EQ (AAX_SUCCESS, 0);
    EXPECT_EQ (AAX::AsStringResult (-20029), "<unknown error code>");
}

TEST (AcfExceptions, FormatAndWhatStrings)
{
    EXPECT_EQ (AAX::Exception::ResultError::FormatResult (0), "AAX_SUCCESS (0)");
    EXPECT_EQ (AAX::Exception::ResultError::FormatResult (-20004), "AAX_ERROR_NULL_OBJECT (-20004)");
    // A code with no name still formats, using the fallback text followed by its number.
    EXPECT_EQ (AAX::Exception::ResultError::FormatResult (-20051), "<unknown error code> (-20051)");

    // A ResultError built from a code gives the formatted text from both What and Desc, and the
    // raw code from Result.
    const AAX::Exception::ResultError error (-20042);
    EXPECT_EQ (error.What(), "AAX_ERROR_UNKNOWN_EXCEPTION (-20042)");
    EXPECT_EQ (error.Desc(), error.What());
    EXPECT_EQ (error.Result(), -20042);

    // CreateWhat appends " func:" and " line:" parts only for non-empty arguments, always in that
    // order after the description.
    EXPECT_EQ (AAX::Exception::Any::CreateWhat ("d", "", ""), "d");
    EXPECT_EQ (AAX::Exception::Any::CreateWhat ("d", "f", ""), "d func:f");
    EXPECT_EQ (AAX::Exception::Any::CreateWhat ("d", "", "12"), "d line:12");
    EXPECT_EQ (AAX::Exception::Any::CreateWhat ("d", "f", "12"), "d func:f line:12");
}

// The active-object count rises at construction, before any AddRef. So a new object is live with a
// reference count of zero, and the first AddRef returns 1.
TEST (AcfObjects, CountStartsAtZeroAndTheLastReleaseFrees)
{
    const auto before = CACFUnknown::GetActiveObjectCount();
    auto* effect = new TestEffectParameters();
    EXPECT_EQ (CACFUnknown::GetActiveObjectCount(), before + 1);
    EXPECT_EQ (effect->AddRef(), 1u);
    EXPECT_EQ (effect->AddRef(), 2u);
    EXPECT_EQ (effect->Release(), 1u);
    // The live count is read before the final Release, so the drop by exactly one proves that this
    // release destroyed the object.
    const int live = liveTestEffects();
    EXPECT_EQ (effect->Release(), 0u);
    EXPECT_EQ (liveTestEffects(), live - 1);
    EXPECT_EQ (CACFUnknown::GetActiveObjectCount(), before);
}

// For both an effect and a GUI object, a query for the base unknown identifier returns the private
// unknown, not the queried pointer. An unsupported identifier returns ACF_E_NOINTERFACE.
TEST (AcfObjects, UnknownQueryGivesThePrivateUnknown)
{
    auto* effect = new TestEffectParameters();
    auto* gui = new TestEffectGUI();
    const std::vector<std::pair<IACFUnknown*, CACFUnknown*>> objects {
        { static_cast<AAX_IACFEffectParameters*> (effect), effect },
        { static_cast<AAX_IACFEffectGUI*> (gui), gui } };

    for (const auto& object : objects)
    {
        void* out = reinterpret_cast<void*> (1);
        ASSERT_EQ (object.first->QueryInterface (IID_IACFUnknown, &out), ACF_OK);
        EXPECT_EQ (out, object.second->GetPrivateUnknown());
        EXPECT_NE (out, static_cast<void*> (object.first));

        void* none = reinterpret_cast<void*> (1);
        EXPECT_EQ (object.first->QueryInterface (IID_IAAXTransportV1, &none), ACF_E_NOINTERFACE);
        EXPECT_EQ (none, nullptr);

        // The private unknown's reference was the first: its release frees the object.
        EXPECT_EQ (static_cast<IACFUnknown*> (out)->Release(), 0u);
    }
}

// Each of the four parameter interface versions answers with the same pointer, and each successful
// query adds one reference. Starting from zero, the count after the loop equals the number of
// versions.
TEST (AcfObjects, EveryEffectParametersVersionYieldsTheObjectItself)
{
    auto* effect = new TestEffectParameters();
    IACFUnknown* unknown = static_cast<AAX_IACFEffectParameters*> (effect);
    const acfIID versions[] = { IID_IAAXEffectParametersV1, IID_IAAXEffectParametersV2, IID_IAAXEffectParametersV3, IID_IAAXEffectParametersV4 };
    acfUInt32 expectedCount = 0;
    for (const auto& iid : versions)
    {
        void* out = nullptr;
        ASSERT_EQ (unknown->QueryInterface (iid, &out), ACF_OK);
        EXPECT_EQ (out, static_cast<void*> (unknown));
        // After k successful queries the count is k, so the probing AddRef returns k+1; e.g. on
        // the third pass it returns 4. The Release that follows undoes only the probe.
        EXPECT_EQ (effect->AddRef(), ++expectedCount + 1);
        effect->Release();
    }
    void* gui = nullptr;
    EXPECT_EQ (unknown->QueryInterface (IID_IAAXEffectGUIV1, &gui), ACF_E_NOINTERFACE);
    // Releases the four references the queries added, expecting 3, 2, 1, 0; the last release frees
    // the object.
    for (acfUInt32 i = expectedCount; i > 0; --i)
        EXPECT_EQ (effect->Release(), i - 1);
}

TEST (AcfObjects, GuiAnswersOnlyItsOwnInterface)
{
    auto* gui = new TestEffectGUI();
    IACFUnknown* unknown = static_cast<AAX_IACFEffectGUI*> (gui);
    void* out = nullptr;
    ASSERT_EQ (unknown->QueryInterface (IID_IAAXEffectGUIV1, &out), ACF_OK);
    EXPECT_EQ (out, static_cast<void*> (unknown));
    void* other = nullptr;
    EXPECT_EQ (unknown->QueryInterface (IID_IAAXEffectParametersV1, &other), ACF_E_NOINTERFACE);
    EXPECT_EQ (other, nullptr);
    // The successful query's reference was the only one on the new object, so releasing it returns
    // 0 and frees the object.
    EXPECT_EQ (gui->Release(), 0u);
}

// The private unknown's table: QueryInterface, AddRef, Release; the base's own table follows the destructor.
TEST (AcfObjects, SlotOrderOfTheUnknowns)
{
    auto* effect = new TestEffectParameters();
    IACFUnknown* priv = effect->GetPrivateUnknown();
    // The new object's count is zero, so AddRef through slot 1 returns 1. QueryInterface through
    // slot 0 then adds a second reference.
    EXPECT_EQ ((callSlot<acfUInt32> (priv, 1)), 1u);                 // AddRef
    void* out = nullptr;
    EXPECT_EQ ((callSlot<ACFRESULT, IACFUnknown, const acfIID&, void**> (priv, 0, IID_IAAXEffectParametersV2, &out)), ACF_OK);
    // Returns 1 rather than 0 because the slot-0 query above still holds a reference.
    EXPECT_EQ ((callSlot<acfUInt32> (priv, 2)), 1u);                 // Release

    // The destructor takes slots 0 and 1 of the base table. InitializeInstance is therefore slot
    // 2, InternalQueryInterface slot 5, InternalAddRef slot 6 and InternalRelease slot 7.
    CACFUnknown* base = effect;
    // After the destructor's two entries: InitializeInstance, FinalRelease, ReclaimMemory,
    // InternalQueryInterface, InternalAddRef, InternalRelease.
    EXPECT_EQ ((callSlot<ACFRESULT, CACFUnknown, IACFUnknown*> (base, 2, nullptr)), ACF_OK);
    // One reference is left from the private-table calls; InternalAddRef raises it to 2.
    EXPECT_EQ ((callSlot<acfUInt32> (base, 6)), 2u);
    void* unknown = nullptr;
    // The internal query for the base identifier hands out the private unknown and adds a
    // reference, making 3. This is why three InternalRelease calls follow, the last one freeing
    // the object.
    EXPECT_EQ ((callSlot<ACFRESULT, CACFUnknown, const acfIID&, void**> (base, 5, IID_IACFUnknown, &unknown)), ACF_OK);
    EXPECT_EQ (unknown, static_cast<void*> (priv));
    EXPECT_EQ ((callSlot<acfUInt32> (base, 7)), 2u);
    EXPECT_EQ ((callSlot<acfUInt32> (base, 7)), 1u);
    const int live = liveTestEffects();
    EXPECT_EQ ((callSlot<acfUInt32> (base, 7)), 0u);
    EXPECT_EQ (liveTestEffects(), live - 1);
}

// An identifier is 16 bytes: a 4-byte and two 2-byte integers in the processor's byte order, then
// 8 bytes as listed. Equality compares all 16, so flipping one bit in the last byte already makes
// two identifiers differ.
TEST (AcfIdentifiers, SixteenBytesInNativeOrderComparedWhole)
{
    static_assert (sizeof (acfUID) == 16, "identifiers are 16 bytes");
    uint8_t bytes[16];
    // Copies the raw bytes so that each field can be compared against integers laid out in native
    // order rather than against a fixed byte sequence.
    std::memcpy (bytes, &IID_IAAXEffectParametersV1, sizeof (bytes)); // 964E333D-334C-533F-C2C7-3834C3C23E3E
    const uint32_t data1 = 0x964E333Du;
    const uint16_t data2 = 0x334C;
    const uint16_t data3 = 0x533F;
    EXPECT_EQ (std::memcmp (bytes, &data1, 4), 0);
    EXPECT_EQ (std::memcmp (bytes + 4, &data2, 2), 0);
    EXPECT_EQ (std::memcmp (bytes + 6, &data3, 2), 0);
    const uint8_t tail[8] = { 0xC2, 0xC7, 0x38, 0x34, 0xC3, 0xC2, 0x3E, 0x3E };
    EXPECT_EQ (std::memcmp (bytes + 8, tail, 8), 0);

    acfUID changed = IID_IAAXEffectParametersV1;
    EXPECT_TRUE (changed == IID_IAAXEffectParametersV1);
    // Only the lowest bit of the final byte changes, so a comparison that skipped any part of the
    // tail would still report equality.
    changed.Data4[7] ^= 1;
    EXPECT_FALSE (changed == IID_IAAXEffectParametersV1);
    EXPECT_FALSE (IID_IAAXEffectParametersV1 == IID_IAAXEffectParametersV2);
    EXPECT_EQ (IID_IACFUnknown.Data4[0], 0xC0);
    EXPECT_EQ (IID_IACFUnknown.Data4[7], 0x46);
    EXPECT_EQ (AAXCompID_HostServices.Data1, 0x88882C2Du);
    EXPECT_EQ (IID_IAAXTransportV3.Data3, 0x1FB4);
}

namespace
{
/** The 16 bytes of an identifier written in the usual form: three integers in hexadecimal, in
    the processor's byte order, then eight bytes in order. */
std::array<uint8_t, 16> identifierBytes (const std::string& text)
{
    // Parses a fixed-width substring as base 16. Offsets follow the 8-4-4-4-12 text layout, whose
    // hyphens sit at 8, 13, 18 and 23.
    auto hex = [&] (size_t from, size_t digits) { return std::stoull (text.substr (from, digits), nullptr, 16); };
    const auto data1 = static_cast<uint32_t> (hex (0, 8));
    const auto data2 = static_cast<uint16_t> (hex (9, 4));
    const auto data3 = static_cast<uint16_t> (hex (14, 4));
    std::array<uint8_t, 16> bytes {};
    std::memcpy (bytes.data(), &data1, 4);
    std::memcpy (bytes.data() + 4, &data2, 2);
    std::memcpy (bytes.data() + 6, &data3, 2);
    // The fourth group's two bytes start at 19 and 21. The hyphen at 23 is skipped, and the last
    // group's six bytes run from 24 in steps of two.
    const size_t tail[8] = { 19, 21, 24, 26, 28, 30, 32, 34 };
    for (size_t i = 0; i < 8; ++i)
        bytes[8 + i] = static_cast<uint8_t> (hex (tail[i], 2));
    return bytes;
}
} // namespace

// Every identifier the library asks for or answers, byte for byte.
TEST (AcfIdentifiers, EveryIdentifierHasItsBytes)
{
    struct Identifier
    {
        const char* name;
        // Holding a reference compares the library's own constant storage, not a copy made when
        // the table is built.
        const acfUID& value;
        const char* text;
    };
    const std::vector<Identifier> identifiers {
        { "IID_IACFUnknown", IID_IACFUnknown, "00000000-0000-0000-C000-000000000046" },
        { "IID_IACFDefinition", IID_IACFDefinition, "E51741F1-7FCF-11D6-AAC3-00306542A024" },
        { "IID_IACFPluginDefinition", IID_IACFPluginDefinition, "00EEF015-7FD0-11D6-8485-00306542A024" },
        { "IID_IACFComponentFactory", IID_IACFComponentFactory, "382B6A96-7FD0-11D6-BCFE-00306542A024" },
        { "AAXCompID_HostServices", AAXCompID_HostServices, "88882C2D-EBBC-42EF-C0AB-8981B0BD0CCA" },
        { "IID_IAAXHostServicesV1", IID_IAAXHostServicesV1, "96D42C2D-EBBC-41EF-B0AB-9991A0ED0CCA" },
        { "IID_IAAXHostServicesV2", IID_IAAXHostServicesV2, "A207EE9E-B442-11E4-A71E-12E3F512A338" },
        { "IID_IAAXHostServicesV3", IID_IAAXHostServicesV3, "12BEA399-9A4F-4353-8098-3916FA71898D" },
        { "AAXCompID_AAXCollection", AAXCompID_AAXCollection, "89882C2D-77BC-42EF-707B-7981B7BD0CCA" },
        { "IID_IAAXCollectionV1", IID_IAAXCollectionV1, "96D42C2D-EBBC-41DF-B1AB-9991A2EE0CCA" },
        { "AAXCompID_AAXEffectDescriptor", AAXCompID_AAXEffectDescriptor, "89872C2D-75BC-423F-401B-F9A1BAAD0CCA" },
        { "IID_IAAXEffectDescriptorV1", IID_IAAXEffectDescriptorV1, "96D42C2D-EBBC-41EF-D1CB-499442E40FDA" },
        { "IID_IAAXEffectDescriptorV2", IID_IAAXEffectDescriptorV2, "41ECCC52-416B-4072-84BD-40B05210A74C" },
        { "AAXCompID_AAXComponentDescriptor", AAXCompID_AAXComponentDescriptor, "94872C3D-95BC-413D-D0DB-D9B12AAD0CCA" },
        { "IID_IAAXComponentDescriptorV1", IID_IAAXComponentDescriptorV1, "96E42C2D-E2BC-51EF-61C7-48994AEB0CDA" },
        { "IID_IAAXComponentDescriptorV2", IID_IAAXComponentDescriptorV2, "1895259E-AAA9-4F0F-A985-149837B76F89" },
        { "IID_IAAXComponentDescriptorV3", IID_IAAXComponentDescriptorV3, "979CFCD4-2BCB-43AE-9CD0-2D0ECD2ADCD5" },
        { "AAXCompID_AAXPropertyMap", AAXCompID_AAXPropertyMap, "A587AD3D-D53C-4ADC-D0DD-D9D12DDDDCDA" },
        { "IID_IAAXPropertyMapV1", IID_IAAXPropertyMapV1, "96EE2C2D-EECC-5EFF-E2D7-E849E3E2EEEE" },
        { "IID_IAAXPropertyMapV2", IID_IAAXPropertyMapV2, "7177DF80-7C9C-11E2-B92A-0800200C9A66" },
        { "IID_IAAXPropertyMapV3", IID_IAAXPropertyMapV3, "6D4AB208-D34B-4368-B4F1-58BC243F45C9" },
        { "IID_IAAXAutomationDelegateV1", IID_IAAXAutomationDelegateV1, "9D5E3D3D-42DC-5EFA-2217-EEE2E8E53E2E" },
        { "IID_IAAXControllerV1", IID_IAAXControllerV1, "9D5E3E3D-52DC-5EFB-2018-DE1DE2E63F4E" },
        { "IID_IAAXControllerV2", IID_IAAXControllerV2, "4C59AA0E-D7C0-4205-8B6C-32468D42D202" },
        { "IID_IAAXControllerV3", IID_IAAXControllerV3, "DD6F168C-DA86-44F8-B864-D6CD221926E7" },
        { "IID_IAAXPageTableController", IID_IAAXPageTableController, "2E9D35FB-BACC-4B2C-B5D7-C6E851F569BD" },
        { "IID_IAAXPageTableControllerV2", IID_IAAXPageTableControllerV2, "06C6B83E-9D87-4938-8A38-F8E45B10A24A" },
        { "IID_IAAXViewContainerV1", IID_IAAXViewContainerV1, "22DA0BBC-D550-4D5E-8CC6-734483B8837F" },
        { "IID_IAAXViewContainerV2", IID_IAAXViewContainerV2, "9143A0BE-7A79-4D02-AE25-AADBA76A50B2" },
        { "IID_IAAXTransportV1", IID_IAAXTransportV1, "5CEE4EF4-6337-4359-B63B-FE58DC36543A" },
        { "IID_IAAXTransportV2", IID_IAAXTransportV2, "203CBD9F-982C-4FE6-A827-07480257AEC3" },
        { "IID_IAAXTransportV3", IID_IAAXTransportV3, "AF79E815-ECFE-1FB4-8A2E-24AB0EC08EF0" },
        { "AAXCompID_PageTable", AAXCompID_PageTable, "DBC22879-A24E-4AC6-9721-938B72D8E81B" },
        { "IID_IAAXPageTableV1", IID_IAAXPageTableV1, "33C9E5BE-1CE3-4085-91A7-09D6F8EE4B64" },
        { "IID_IAAXPageTableV2", IID_IAAXPageTableV2, "D0F25D1B-9C5B-4D2E-8F1F-45BC934732F7" },
        { "IID_IAAXDescriptionHostV1", IID_IAAXDescriptionHostV1, "E5BC71DF-4C1F-4CC4-814A-5A7DD0E70EF5" },
        { "IID_IAAXFeatureInfoV1", IID_IAAXFeatureInfoV1, "24545609-A7C4-44D4-ABB8-CF13EA9D0BDF" },
        { "IID_IAAXEffectParametersV1", IID_IAAXEffectParametersV1, "964E333D-334C-533F-C2C7-3834C3C23E3E" },
        { "IID_IAAXEffectParametersV2", IID_IAAXEffectParametersV2, "F1F47D06-308F-4CC5-9C7C-50A83F8AB813" },
        { "IID_IAAXEffectParametersV3", IID_IAAXEffectParametersV3, "D2540E9D-9163-42BB-A6FD-81E10EA32498" },
        { "IID_IAAXEffectParametersV4", IID_IAAXEffectParametersV4, "2E485536-31A3-4697-9C16-E59BF6B28A41" },
        { "IID_IAAXEffectGUIV1", IID_IAAXEffectGUIV1, "964E323D-424C-5E1A-2227-282423222E1E" },
        { "AAXATTR_ClientFeature_StemFormat", AAXATTR_ClientFeature_StemFormat, "729DD3E6-D3DC-484C-9169-F064A012601D" },
    };
    // The count guards against an entry dropped from the table, which the per-entry loop alone
    // would not notice.
    ASSERT_EQ (identifiers.size(), 43u);
    for (const auto& id : identifiers)
    {
        // 36 characters are 32 hexadecimal digits plus four hyphens. A shorter text would shift
        // every fixed offset used by identifierBytes.
        ASSERT_EQ (std::strlen (id.text), 36u) << id.name;
        const auto expected = identifierBytes (id.text);
        EXPECT_EQ (std::memcmp (&id.value, expected.data(), 16), 0) << id.name << " is not " << id.text;
    }
    // Compares every pair once (j > i), so any two identifiers sharing the same 16 bytes fail and
    // are named in the message.
    for (size_t i = 0; i < identifiers.size(); ++i)
        for (size_t j = i + 1; j < identifiers.size(); ++j)
            EXPECT_FALSE (identifiers[i].value == identifiers[j].value) << identifiers[i].name << " and " << identifiers[j].name;
}
