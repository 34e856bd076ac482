// Reference-counted objects, interface queries, result names and exceptions.

#include "AaxTestSupport.h"

#include "AAX_Exception.h"
#include "AAX_UIDs.h"
#include "CACFUnknown.h"

#include <cstring>

using namespace standin;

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
    for (const auto& c : cases)
        EXPECT_EQ (AAX::AsStringResult (c.first), c.second) << c.first;
}

TEST (AcfResults, ConstantsCarryTheirCodes)
{
    EXPECT_EQ (AAX_ERROR_NOT_INITIALIZED, -20011);
    EXPECT_EQ (AAX_ERROR_INVALID_FIELD_INDEX, -20025);
    EXPECT_EQ (AAX_ERROR_NO_COMPONENTS, -20034);
    EXPECT_EQ (AAX_ERROR_INVALID_INTERNAL_DATA, -20045);
    for (AAX_Result code = -20046; code <= -20001; ++code)
    {
        if (code == -20029)
            continue;
        EXPECT_EQ (AAX::AsStringResult (code).rfind ("AAX_", 0), 0u) << code;
    }
}

TEST (AcfExceptions, FormatAndWhatStrings)
{
    EXPECT_EQ (AAX::Exception::ResultError::FormatResult (0), "AAX_SUCCESS (0)");
    EXPECT_EQ (AAX::Exception::ResultError::FormatResult (-20004), "AAX_ERROR_NULL_OBJECT (-20004)");
    EXPECT_EQ (AAX::Exception::ResultError::FormatResult (-20051), "<unknown error code> (-20051)");

    const AAX::Exception::ResultError error (-20042);
    EXPECT_EQ (error.What(), "AAX_ERROR_UNKNOWN_EXCEPTION (-20042)");
    EXPECT_EQ (error.Desc(), error.What());
    EXPECT_EQ (error.Result(), -20042);

    EXPECT_EQ (AAX::Exception::Any::CreateWhat ("d", "", ""), "d");
    EXPECT_EQ (AAX::Exception::Any::CreateWhat ("d", "f", ""), "d func:f");
    EXPECT_EQ (AAX::Exception::Any::CreateWhat ("d", "", "12"), "d line:12");
    EXPECT_EQ (AAX::Exception::Any::CreateWhat ("d", "f", "12"), "d func:f line:12");
}

TEST (AcfObjects, CountStartsAtZeroAndTheLastReleaseFrees)
{
    const auto before = CACFUnknown::GetActiveObjectCount();
    auto* effect = new TestEffectParameters();
    EXPECT_EQ (CACFUnknown::GetActiveObjectCount(), before + 1);
    EXPECT_EQ (effect->AddRef(), 1u);
    EXPECT_EQ (effect->AddRef(), 2u);
    EXPECT_EQ (effect->Release(), 1u);
    const int live = liveTestEffects();
    EXPECT_EQ (effect->Release(), 0u);
    EXPECT_EQ (liveTestEffects(), live - 1);
    EXPECT_EQ (CACFUnknown::GetActiveObjectCount(), before);
}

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
        EXPECT_EQ (effect->AddRef(), ++expectedCount + 1);
        effect->Release();
    }
    void* gui = nullptr;
    EXPECT_EQ (unknown->QueryInterface (IID_IAAXEffectGUIV1, &gui), ACF_E_NOINTERFACE);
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
    EXPECT_EQ (gui->Release(), 0u);
}

// The private unknown's table: QueryInterface, AddRef, Release; the base's own table follows the destructor.
TEST (AcfObjects, SlotOrderOfTheUnknowns)
{
    auto* effect = new TestEffectParameters();
    IACFUnknown* priv = effect->GetPrivateUnknown();
    EXPECT_EQ ((callSlot<acfUInt32> (priv, 1)), 1u);                 // AddRef
    void* out = nullptr;
    EXPECT_EQ ((callSlot<ACFRESULT, IACFUnknown, const acfIID&, void**> (priv, 0, IID_IAAXEffectParametersV2, &out)), ACF_OK);
    EXPECT_EQ ((callSlot<acfUInt32> (priv, 2)), 1u);                 // Release

    CACFUnknown* base = effect;
    // After the destructor's two entries: InitializeInstance, FinalRelease, ReclaimMemory,
    // InternalQueryInterface, InternalAddRef, InternalRelease.
    EXPECT_EQ ((callSlot<ACFRESULT, CACFUnknown, IACFUnknown*> (base, 2, nullptr)), ACF_OK);
    EXPECT_EQ ((callSlot<acfUInt32> (base, 6)), 2u);
    void* unknown = nullptr;
    EXPECT_EQ ((callSlot<ACFRESULT, CACFUnknown, const acfIID&, void**> (base, 5, IID_IACFUnknown, &unknown)), ACF_OK);
    EXPECT_EQ (unknown, static_cast<void*> (priv));
    EXPECT_EQ ((callSlot<acfUInt32> (base, 7)), 2u);
    EXPECT_EQ ((callSlot<acfUInt32> (base, 7)), 1u);
    const int live = liveTestEffects();
    EXPECT_EQ ((callSlot<acfUInt32> (base, 7)), 0u);
    EXPECT_EQ (liveTestEffects(), live - 1);
}

TEST (AcfIdentifiers, SixteenBytesInNativeOrderComparedWhole)
{
    static_assert (sizeof (acfUID) == 16, "identifiers are 16 bytes");
    uint8_t bytes[16];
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
    changed.Data4[7] ^= 1;
    EXPECT_FALSE (changed == IID_IAAXEffectParametersV1);
    EXPECT_FALSE (IID_IAAXEffectParametersV1 == IID_IAAXEffectParametersV2);
    EXPECT_EQ (IID_IACFUnknown.Data4[0], 0xC0);
    EXPECT_EQ (IID_IACFUnknown.Data4[7], 0x46);
    EXPECT_EQ (AAXCompID_HostServices.Data1, 0x88882C2Du);
    EXPECT_EQ (IID_IAAXTransportV3.Data3, 0x1FB4);
}
