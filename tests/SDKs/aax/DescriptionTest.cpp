// Description objects: collection, effect and component descriptors, property maps, feature info.

#include "AaxTestSupport.h"

#include "AAX_VCollection.h"
#include "AAX_VComponentDescriptor.h"
#include "AAX_VEffectDescriptor.h"
#include "AAX_VPropertyMap.h"
#include "AAX_IFeatureInfo.h"

#include <memory>

using namespace standin;

namespace
{
// Fixture whose inherited context plays the host; each test reaches host objects through it and
// reads its call log, trace list and assert list to see what the library did.
class Descriptions : public aaxtest::HostedTest
{
protected:
    /** A property map made by the context's factory, owned by the test. */
    std::unique_ptr<AAX_VPropertyMap> newMap() { return std::unique_ptr<AAX_VPropertyMap> (AAX_VPropertyMap::Create (context.unknown())); }
    // Host-side maps are kept in creation order, so index 0 is the first map made in the test;
    // at() throws if fewer maps exist, failing the test instead of reading past the end.
    HostPropertyMap& hostMap (size_t index = 0) { return *context.propertyMaps.at (index); }

    // Only its address is used, as the value stored for the process procedure properties.
    static void processProc (void* const[], const void*) {}
};
} // namespace

TEST_F (Descriptions, PointerPropertiesAreCachedWithoutVersionThree)
{
    // The host's new maps will not answer the version 3 interface, so the wrapper must work with
    // version 2 only.
    context.leaveOutOnNew (Kind::propertyMap, IID_IAAXPropertyMapV3);
    auto map = newMap();
    int marker = 0;
    EXPECT_EQ (map->AddPointerProperty (AAX_eProperty_NativeProcessProc, &marker), AAX_SUCCESS);
    const void* out = nullptr;
    EXPECT_TRUE (map->GetPointerProperty (AAX_eProperty_NativeProcessProc, &out));
    EXPECT_EQ (out, &marker);
    // A null output pointer makes the read return false rather than write anywhere.
    EXPECT_FALSE (map->GetPointerProperty (AAX_eProperty_NativeProcessProc, nullptr));
    // Property 50 is refused here while the two named properties on the lines around it are
    // accepted, so only certain pointer properties are kept without version 3.
    EXPECT_EQ (map->AddPointerProperty (50, &marker), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (map->AddPointerProperty (AAX_eProperty_TIDLLFileName, "module.dll"), AAX_SUCCESS);
    EXPECT_TRUE (hostMap().pointers.empty());

    // Removal goes to the host and succeeds, yet the pointer is still read back on the next lines,
    // so removing does not clear the wrapper's own copy.
    EXPECT_EQ (map->RemoveProperty (AAX_eProperty_NativeProcessProc), AAX_SUCCESS);
    EXPECT_TRUE (map->GetPointerProperty (AAX_eProperty_NativeProcessProc, &out));
    EXPECT_EQ (out, &marker);
    // The inner cast picks the version 2 base of the host object, giving the same address the
    // wrapper holds; a plain cast to IACFUnknown could be ambiguous with several bases.
    EXPECT_EQ (map->GetIUnknown(), static_cast<IACFUnknown*> (static_cast<AAX_IACFPropertyMap_V2*> (&hostMap())));
}

TEST_F (Descriptions, PointerPropertiesGoToVersionThree)
{
    auto map = newMap();
    int marker = 0;
    // With version 3 offered, property 50 is accepted and lands in the host map's pointer table.
    EXPECT_EQ (map->AddPointerProperty (50, &marker), AAX_SUCCESS);
    EXPECT_EQ (hostMap().pointers.at (50), &marker);
    EXPECT_EQ (map->GetIUnknown(), static_cast<IACFUnknown*> (static_cast<AAX_IACFPropertyMap_V3*> (&hostMap())));
}

TEST_F (Descriptions, StemFormatCheckNeedsADescriptionHost)
{
    // The map finds a description host on the context; without one, new stem formats are refused.
    context.leaveOut (IID_IAAXDescriptionHostV1);
    context.leaveOutOnNew (Kind::propertyMap, IID_IAAXDescriptionHostV1);
    auto map = newMap();
    ASSERT_NE (map, nullptr);
    // Clearing the log here means any entry seen below comes from the stem format calls alone.
    context.callLog.clear();
    EXPECT_EQ (map->AddProperty (AAX_eProperty_InputStemFormat, 0xD0000), AAX_ERROR_PROPERTY_UNDEFINED);
    EXPECT_EQ (map->AddProperty (AAX_eProperty_OutputStemFormat, static_cast<AAX_CPropertyValue> (0xE0000)), AAX_ERROR_PROPERTY_UNDEFINED);
    // The refusals happen before any host call, so the log stays empty.
    EXPECT_TRUE (context.callLog.calls.empty());

    // Other property IDs carrying the same kind of values are not checked; each pair must reach
    // the host.
    const std::vector<std::pair<AAX_EProperty, uint32_t>> reaching { { 51, 0xCFFFFu }, { 51, 0xFFFF0000u }, { 52, 0xFF9C0000u }, { 53, 0xD0000u } };
    for (const auto& c : reaching)
        EXPECT_EQ (map->AddProperty (c.first, static_cast<AAX_CPropertyValue> (c.second)), AAX_SUCCESS) << c.first << " " << c.second;
    // One host AddProperty call per pair: four pairs give a count of 4.
    EXPECT_EQ (context.callLog.count ("PropertyMap.AddProperty"), 4u);

    context.callLog.clear();
    // A separate context that keeps its description host; the value refused above is accepted
    // there.
    HostContext withHost;
    std::unique_ptr<AAX_VPropertyMap> hosted (AAX_VPropertyMap::Create (withHost.unknown()));
    EXPECT_EQ (hosted->AddProperty (AAX_eProperty_InputStemFormat, 0xD0000), AAX_SUCCESS);
}

TEST_F (Descriptions, PropertyMapWithoutHostObjects)
{
    // With no host object at all, creation yields null instead of a wrapper.
    EXPECT_EQ (AAX_VPropertyMap::Create (nullptr), nullptr);
    context.leaveOut (IID_IACFComponentFactory);
    // Without the component factory the host map cannot be made, so the helper returns null too.
    EXPECT_EQ (newMap(), nullptr);
    // Acquire with null still yields a wrapper, one holding no host object; every call below falls
    // back without touching a host.
    std::unique_ptr<AAX_VPropertyMap> empty (AAX_VPropertyMap::Acquire (nullptr));
    AAX_CPropertyValue value = 0;
    EXPECT_FALSE (empty->GetProperty (13, &value));
    EXPECT_EQ (empty->AddProperty (13, 1), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ (empty->RemoveProperty (13), AAX_ERROR_NULL_OBJECT);
    // The ID array calls give UNIMPLEMENTED and false rather than NULL_OBJECT, unlike plain add
    // and remove.
    EXPECT_EQ (empty->AddPropertyWithIDArray (13, nullptr, 0), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_FALSE (empty->GetPropertyWithIDArray (13, nullptr, nullptr));
    EXPECT_EQ (empty->GetIUnknown(), nullptr);
}

TEST_F (Descriptions, IdentifierArraysNeedVersionTwo)
{
    auto map = newMap();
    // One product triad; the FourCC values pack four characters into one 32-bit number.
    const AAX_SPlugInIdentifierTriad ids[] = { { AAX_FourCC ('V', 'n', 't', 'k'), AAX_FourCC ('K', 'r', 'v', '2'), 1 } };
    EXPECT_EQ (map->AddPropertyWithIDArray (60, ids, 1), AAX_SUCCESS);
    const AAX_SPlugInIdentifierTriad* out = nullptr;
    uint32_t count = 0;
    // The default host map offers version 2, so the array is stored and read back with its count,
    // 1.
    EXPECT_TRUE (map->GetPropertyWithIDArray (60, &out, &count));
    EXPECT_EQ (count, 1u);
    EXPECT_EQ (out[0].mProductID, AAX_FourCC ('K', 'r', 'v', '2'));
}

TEST_F (Descriptions, DuplicateCopiesTheRangeTenTo401)
{
    AAX_VComponentDescriptor component (context.unknown());
    auto source = newMap();
    int marker = 0;
    // Each property gets twice its ID as value, so 401 stores 802.
    for (AAX_EProperty p : { 9, 10, 200, 401, 402 })
        source->AddProperty (p, p * 2);
    source->AddPointerProperty (AAX_eProperty_NativeBackgroundProc, &marker);
    AAX_IPropertyMap* copy = component.DuplicatePropertyMap (source.get());
    ASSERT_NE (copy, nullptr);
    // Looks up the host map behind the copy so its contents can be compared directly.
    HostPropertyMap* hostCopy = context.findPropertyMap (copy->GetIUnknown());
    ASSERT_NE (hostCopy, nullptr);
    EXPECT_EQ (hostCopy->values, (std::map<AAX_EProperty, AAX_CPropertyValue> { { 10, 20 }, { 200, 400 }, { 401, 802 } }));
    // Pointer properties are copied as well, outside the numeric range.
    EXPECT_EQ (hostCopy->pointers.at (AAX_eProperty_NativeBackgroundProc), &marker);
}

TEST_F (Descriptions, AddProcessProcWritesIdentifiersAndTerminator)
{
    // Components made from now on lack version 3, so process procedures are registered one by one
    // through the older calls.
    context.leaveOutOnNew (Kind::component, IID_IAAXComponentDescriptorV3);
    AAX_VComponentDescriptor older (context.unknown());
    AAX_IPropertyMap* map = older.NewPropertyMap();
    map->AddProperty (AAX_eProperty_PlugInID_Native, 1);
    map->AddPointerProperty (AAX_eProperty_NativeProcessProc, reinterpret_cast<const void*> (&processProc));

    AAX_CSelector one[1] = { 55 };
    // A single slot cannot hold both a selector and the trailing 0, so the call reports overflow
    // and the buffer keeps its 55.
    EXPECT_EQ (older.AddProcessProc (map, one, 1), AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW);
    EXPECT_EQ (one[0], 55u);
    AAX_CSelector two[2] = { 55, 55 };
    // Two slots hold one selector and the terminator; the earlier failing call had still
    // registered, so this one receives 101.
    EXPECT_EQ (older.AddProcessProc (map, two, 2), AAX_SUCCESS);
    EXPECT_EQ (two[0], 101u); // the first registration took 100
    EXPECT_EQ (two[1], 0u);
    // A null buffer with zero length is allowed: registration still happens and nothing is written
    // back.
    EXPECT_EQ (older.AddProcessProc (map, nullptr, 0), AAX_SUCCESS);
    // One registration from each of the three calls, including the one that overflowed.
    EXPECT_EQ (context.components[0]->registrations.size(), 3u);
}

TEST_F (Descriptions, AddProcessProcUsesVersionThreeWhenOffered)
{
    AAX_VComponentDescriptor component (context.unknown());
    AAX_IPropertyMap* map = component.NewPropertyMap();
    AAX_CSelector ids[2] = { 9, 9 };
    context.callLog.clear();
    // With version 3 the whole request goes to the host in one call carrying the buffer length,
    // seen as the single log entry.
    EXPECT_EQ (component.AddProcessProc (map, ids, 2), AAX_SUCCESS);
    EXPECT_EQ (context.callLog.entriesStartingWith ("Component.AddProcess"), (std::vector<std::string> { "Component.AddProcessProc(2)" }));
    EXPECT_EQ (ids[0], 100u);
}

TEST_F (Descriptions, NativeRegistrationGetsAMapWithoutBufferLength)
{
    // Without version 3 the native and TI parts are registered separately from one map.
    context.leaveOutOnNew (Kind::component, IID_IAAXComponentDescriptorV3);
    AAX_VComponentDescriptor component (context.unknown());
    AAX_IPropertyMap* map = component.NewPropertyMap();
    map->AddProperty (AAX_eProperty_PlugInID_Native, 1);
    map->AddProperty (AAX_eProperty_PlugInID_TI, 2);
    map->AddProperty (AAX_eProperty_AudioBufferLength, 64);
    map->AddPointerProperty (AAX_eProperty_NativeProcessProc, reinterpret_cast<const void*> (&processProc));
    map->AddPointerProperty (AAX_eProperty_TIDLLFileName, "dsp.dll");
    map->AddPointerProperty (AAX_eProperty_TIProcessProc, "Process");

    // Three slots for two selectors and the terminator.
    AAX_CSelector ids[3] = {};
    EXPECT_EQ (component.AddProcessProc (map, ids, 3), AAX_SUCCESS);
    const auto& registrations = context.components[0]->registrations;
    ASSERT_EQ (registrations.size(), 2u);
    HostPropertyMap* nativeMap = context.findPropertyMap (registrations[0].properties);
    ASSERT_NE (nativeMap, nullptr);
    // The native registration gets a copy of the map with the buffer length removed, while the
    // other values such as the native ID stay.
    EXPECT_EQ (nativeMap->values.count (AAX_eProperty_AudioBufferLength), 0u);
    EXPECT_EQ (nativeMap->values.at (AAX_eProperty_PlugInID_Native), 1);
    // The TI registration uses the caller's map itself, carrying the TI procedure name.
    EXPECT_EQ (registrations[1].properties, map->GetIUnknown());
    EXPECT_EQ (registrations[1].tiName, "Process");
    HostPropertyMap* callerMap = context.findPropertyMap (map->GetIUnknown());
    // The caller's map still holds 64, so removal touched only the copy.
    EXPECT_EQ (callerMap->values.at (AAX_eProperty_AudioBufferLength), 64);
    EXPECT_EQ (ids[0], 100u);
    EXPECT_EQ (ids[1], 101u);
    // Selectors are handed out in order, 100 then 101, with 0 written after the last.
    EXPECT_EQ (ids[2], 0u);
    // Every procedure value was present, so nothing was traced.
    EXPECT_TRUE (traces().empty());
}

TEST_F (Descriptions, MissingProceduresAreTracedAndFailuresStopTheTIRegistration)
{
    context.leaveOutOnNew (Kind::component, IID_IAAXComponentDescriptorV3);
    AAX_VComponentDescriptor component (context.unknown());
    AAX_IPropertyMap* map = component.NewPropertyMap();
    map->AddProperty (AAX_eProperty_PlugInID_Native, 1);
    map->AddProperty (AAX_eProperty_PlugInID_TI, 2);
    AAX_CSelector ids[3] = {};
    // IDs without procedures still give success; each absent value is traced instead.
    EXPECT_EQ (component.AddProcessProc (map, ids, 3), AAX_SUCCESS);
    // Three traces in a fixed order: native procedure, TI library name, TI procedure name, all at
    // the same priority.
    ASSERT_EQ (traces().size(), 3u);
    EXPECT_EQ (traces()[0].priority, 0x08000000);
    EXPECT_EQ (traces()[0].message, "AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for AAX_eProperty_NativeProcessProc");
    EXPECT_EQ (traces()[1].message, "AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for AAX_eProperty_TIDLLFileName");
    EXPECT_EQ (traces()[2].message, "AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for AAX_eProperty_TIProcessProc");

    // The host's native registration now returns this error code.
    context.components[0]->fail ("AddProcessProc_Native", -20610);
    context.callLog.clear();
    AAX_CSelector untouched[3] = { 7, 7, 7 };
    // The error is passed straight back, the TI registration is skipped, and no selector is
    // written.
    EXPECT_EQ (component.AddProcessProc (map, untouched, 3), -20610);
    EXPECT_EQ (context.callLog.count ("Component.AddProcessProc_TI"), 0u);
    EXPECT_EQ (untouched[0], 7u);
}

TEST_F (Descriptions, NothingToRegisterWritesOnlyTheTerminator)
{
    context.leaveOutOnNew (Kind::component, IID_IAAXComponentDescriptorV3);
    AAX_VComponentDescriptor component (context.unknown());
    AAX_IPropertyMap* map = component.NewPropertyMap();
    AAX_CSelector ids[2] = { 5, 5 };
    // Nothing could be registered, so only the terminator 0 is written and the second slot keeps
    // its 5.
    EXPECT_EQ (component.AddProcessProc (map, ids, 2), AAX_SUCCESS);
    EXPECT_EQ (ids[0], 0u);
    EXPECT_EQ (ids[1], 5u);
    // A null map is refused before anything else.
    EXPECT_EQ (component.AddProcessProc (nullptr, ids, 2), AAX_ERROR_NULL_OBJECT);
}

TEST_F (Descriptions, BufferLengthCopyThatCannotBeCleanedIsReported)
{
    context.leaveOutOnNew (Kind::component, IID_IAAXComponentDescriptorV3);
    // Every map created from now on fails RemoveProperty, including the copy made for the native
    // registration.
    context.failOnNew (Kind::propertyMap, "RemoveProperty", -20620);
    AAX_VComponentDescriptor component (context.unknown());
    AAX_IPropertyMap* map = component.NewPropertyMap();
    map->AddProperty (AAX_eProperty_PlugInID_Native, 1);
    map->AddProperty (AAX_eProperty_AudioBufferLength, 64);
    map->AddPointerProperty (AAX_eProperty_NativeProcessProc, reinterpret_cast<const void*> (&processProc));
    // Failing to strip the buffer length from the copy is not returned to the caller.
    EXPECT_EQ (component.AddProcessProc (map, nullptr, 0), AAX_SUCCESS);
    // Instead one assert is recorded, naming the failed condition, with the descriptor's source
    // file and flags 1.
    ASSERT_EQ (asserts().size(), 1u);
    EXPECT_EQ (asserts()[0].note, "AAX_SUCCESS == removeNativeAudioBufferLengthResult");
    EXPECT_NE (asserts()[0].file.find ("AAX_VComponentDescriptor"), std::string::npos);
    EXPECT_EQ (asserts()[0].flags, 1);
    // Registration still goes ahead with the copy rather than the caller's map.
    EXPECT_NE (context.components[0]->registrations[0].properties, map->GetIUnknown()); // the copy is used anyway
}

TEST_F (Descriptions, CollectionForwardsAndOwnsItsObjects)
{
    {
        AAX_VCollection collection (context.unknown());
        // A null effect is refused without reaching the host.
        EXPECT_EQ (collection.AddEffect ("x", nullptr), AAX_ERROR_NULL_OBJECT);
        EXPECT_EQ (context.callLog.count ("Collection.AddEffect"), 0u);
        EXPECT_NE (collection.DescriptionHost(), nullptr);
        EXPECT_NE (collection.HostDefinition(), nullptr);

        AAX_IEffectDescriptor* effect = collection.NewDescriptor();
        // A null component is forwarded as is and recorded by the host as a null entry.
        EXPECT_EQ (effect->AddComponent (nullptr), AAX_SUCCESS);
        EXPECT_EQ (context.effects[0]->components, (std::vector<IACFUnknown*> { nullptr }));
        EXPECT_EQ (effect->AddName ("Korvalinde2"), AAX_SUCCESS);
        EXPECT_EQ (effect->AddControlMIDINode (1, 0, "node", 1), AAX_SUCCESS);
        EXPECT_EQ (collection.AddEffect ("com.Vantik.Korvalinde2", effect), AAX_SUCCESS);
        // The collection passes the host's own effect object, seen through its effect interface,
        // not the wrapper.
        EXPECT_EQ (context.collections[0]->effects[0].second, static_cast<IACFUnknown*> (static_cast<AAX_IACFEffectDescriptor*> (context.effects[0].get())));
        AAX_IPropertyMap* map = collection.NewPropertyMap();
        EXPECT_EQ (collection.SetProperties (map), AAX_SUCCESS);
        // A null map is forwarded too, logged as null.
        EXPECT_EQ (collection.SetProperties (nullptr), AAX_SUCCESS);
        EXPECT_EQ (context.callLog.entriesStartingWith ("Collection.SetProperties"),
                   (std::vector<std::string> { "Collection.SetProperties(map)", "Collection.SetProperties(null)" }));
    }
    std::string which;
    EXPECT_TRUE (context.allReleased (&which, 3)) << which; // the started host services hold V1 to V3
}

TEST_F (Descriptions, MissingHostVersionsGiveFallbacksWithoutCalls)
{
    // New effects lack version 2 and new components lack version 2, so calls needing those
    // versions report UNIMPLEMENTED.
    context.leaveOutOnNew (Kind::effect, IID_IAAXEffectDescriptorV2);
    context.leaveOutOnNew (Kind::component, IID_IAAXComponentDescriptorV2);
    AAX_VEffectDescriptor effect (context.unknown());
    EXPECT_EQ (effect.AddControlMIDINode (1, 0, "n", 1), AAX_ERROR_UNIMPLEMENTED);
    AAX_VComponentDescriptor component (context.unknown());
    EXPECT_EQ (component.AddTemporaryData (1, 4), AAX_ERROR_UNIMPLEMENTED);

    // The context now refuses to make collections, leaving the wrapper with no host object.
    context.refuseToCreate (Kind::collection);
    AAX_VCollection collection (context.unknown());
    EXPECT_EQ (collection.GetIUnknown(), nullptr);
    // Setters on a collection without a host object report NULL_OBJECT.
    EXPECT_EQ (collection.SetManufacturerName ("Vantik"), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ (collection.SetPackageVersion (1), AAX_ERROR_NULL_OBJECT);

    // A collection built with no context has no description host.
    AAX_VCollection none (nullptr);
    EXPECT_EQ (none.DescriptionHost(), nullptr);
    // It still hands out a descriptor, but one with no host object: its calls give NULL_OBJECT or
    // null.
    AAX_IEffectDescriptor* orphan = none.NewDescriptor();
    EXPECT_EQ (orphan->AddName ("x"), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ (orphan->NewPropertyMap(), nullptr);
}

TEST_F (Descriptions, FactoryReportingSuccessWithoutAFactoryThrows)
{
    // Asking for the factory reports success but yields a null pointer.
    context.succeedWithNull (IID_IACFComponentFactory);
    // The constructors throw the ACF result instead of going on with a null factory.
    EXPECT_THROW (AAX_VCollection collection (context.unknown()), ACFRESULT);
    EXPECT_THROW (AAX_VEffectDescriptor effect (context.unknown()), ACFRESULT);
    // The reference count back at 0 shows nothing taken before the throw is left held.
    EXPECT_EQ (context.refCount(), 0);
}

TEST_F (Descriptions, FeatureInfoAndItsProperties)
{
    AAX_VCollection collection (context.unknown());
    // Seeds the host feature's own map so the read through the wrapper has a known value, 7
    // holding 3.
    context.stemFormatFeature.properties.AddProperty (7, 3);
    const AAX_IFeatureInfo* feature = collection.DescriptionHost()->AcquireFeatureProperties (AAXATTR_ClientFeature_StemFormat);
    ASSERT_NE (feature, nullptr);
    EXPECT_EQ (feature->ID(), AAXATTR_ClientFeature_StemFormat);
    AAX_ESupportLevel level = 0;
    // The level comes back through the reference parameter, here 1.
    EXPECT_EQ (feature->SupportLevel (level), AAX_SUCCESS);
    EXPECT_EQ (level, 1);
    const AAX_IPropertyMap* properties = feature->AcquireProperties();
    ASSERT_NE (properties, nullptr);
    AAX_CPropertyValue value = 0;
    EXPECT_TRUE (properties->GetProperty (7, &value));
    EXPECT_EQ (value, 3);
    delete properties;
    delete feature;
    EXPECT_EQ (context.stemFormatFeature.refCount(), 0);
    EXPECT_EQ (context.stemFormatFeature.properties.refCount(), 0);

    // An ID the host does not know as a feature gives null.
    EXPECT_EQ (collection.DescriptionHost()->AcquireFeatureProperties (IID_IACFUnknown), nullptr);
    context.stemFormatFeature.fail ("AcquireProperties", -20630);
    const AAX_IFeatureInfo* again = collection.DescriptionHost()->AcquireFeatureProperties (AAXATTR_ClientFeature_StemFormat);
    // When the host fails to hand out the feature's properties, the wrapper returns null.
    EXPECT_EQ (again->AcquireProperties(), nullptr);
    delete again;
}

// The host's description tables, in the host's order.
TEST_F (Descriptions, HostTableOrder)
{
    // The host descriptor is made directly, with no wrapper in between.
    HostComponentDescriptor component (context.callLog);
    const std::vector<std::string> componentTable {
        "Clear", "AddReservedField", "AddAudioIn", "AddAudioOut", "AddAudioBufferLength", "AddSampleRate", "AddClock",
        "AddSideChainIn", "AddDataInPort", "AddAuxOutputStem", "AddPrivateData", "AddDmaInstance", "AddMIDINode",
        "AddProcessProc_Native", "AddProcessProc_TI", "AddMeters", "AddTemporaryData", "AddProcessProc" };
    for (size_t i = 0; i < componentTable.size(); ++i)
    {
        context.callLog.clear();
        // Calls table slot i + 3 with zeroed arguments; the log's last entry names the operation
        // that slot reached, so a reordered table shows as a wrong name at index i.
        callSlotWithZeros (static_cast<AAX_IACFComponentDescriptor_V3*> (&component), i + 3);
        EXPECT_EQ (context.callLog.last(), "Component." + componentTable[i]) << i;
    }

    HostEffectDescriptor effect (context.callLog);
    const std::vector<std::string> effectTable { "AddComponent", "AddName", "AddCategory", "AddCategoryBypassParameter", "AddProcPtr",
                                                 "SetProperties", "AddResourceInfo", "AddMeterDescription", "AddControlMIDINode" };
    for (size_t i = 0; i < effectTable.size(); ++i)
    {
        context.callLog.clear();
        // Same check over the effect descriptor's version 2 table.
        callSlotWithZeros (static_cast<AAX_IACFEffectDescriptor_V2*> (&effect), i + 3);
        EXPECT_EQ (context.callLog.last(), "Effect." + effectTable[i]) << i;
    }

    HostPropertyMap map (context.callLog);
    const std::vector<std::string> mapTable { "GetProperty", "AddProperty", "RemoveProperty", "AddPropertyWithIDArray",
                                              "GetPropertyWithIDArray", "GetPointerProperty", "AddPointerProperty" };
    for (size_t i = 0; i < mapTable.size(); ++i)
    {
        context.callLog.clear();
        // Same check over the property map's version 3 table.
        callSlotWithZeros (static_cast<AAX_IACFPropertyMap_V3*> (&map), i + 3);
        EXPECT_EQ (context.callLog.last(), "PropertyMap." + mapTable[i]) << i;
    }

    HostCollection collection (context.callLog);
    const std::vector<std::string> collectionTable { "Reserved1", "Reserved2", "Reserved3", "Reserved4", "AddEffect",
                                                     "SetManufacturerName", "AddPackageName", "SetPackageVersion", "SetProperties" };
    for (size_t i = 0; i < collectionTable.size(); ++i)
    {
        context.callLog.clear();
        // Same check over the collection table, whose first four entries are reserved.
        callSlotWithZeros (static_cast<AAX_IACFCollection*> (&collection), i + 3);
        EXPECT_EQ (context.callLog.last(), "Collection." + collectionTable[i]) << i;
    }
}

// The plug-in side tables of the description objects, reaching the host operation of each slot.
TEST_F (Descriptions, WrapperTableOrder)
{
    // The wrapper's slot order differs from the host's, so each slot is paired with the host
    // operation it must reach.
    AAX_VComponentDescriptor component (context.unknown());
    const std::vector<std::pair<size_t, std::string>> componentSlots {
        { 2, "Clear" }, { 3, "AddAudioIn" }, { 4, "AddAudioOut" }, { 5, "AddAudioBufferLength" }, { 6, "AddSampleRate" },
        { 7, "AddClock" }, { 8, "AddSideChainIn" }, { 9, "AddDataInPort" }, { 10, "AddAuxOutputStem" }, { 11, "AddPrivateData" },
        { 12, "AddTemporaryData" }, { 13, "AddDmaInstance" }, { 14, "AddMeters" }, { 15, "AddMIDINode" }, { 16, "AddReservedField" },
        { 19, "AddProcessProc_Native" }, { 20, "AddProcessProc_TI" }, { 21, "AddProcessProc" } };
    for (const auto& slot : componentSlots)
    {
        context.callLog.clear();
        // Slots 17 and 18 are answered by the wrapper itself and make no host call, so they are
        // left out here.
        callSlotWithZeros (static_cast<AAX_IComponentDescriptor*> (&component), slot.first);
        EXPECT_EQ (context.callLog.last(), "Component." + slot.second) << slot.first;
    }

    auto map = newMap();
    const std::vector<std::pair<size_t, std::string>> mapSlots {
        { 2, "GetProperty" }, { 3, "GetPointerProperty" }, { 4, "AddProperty" }, { 5, "AddPointerProperty" },
        { 6, "AddPointerProperty" }, { 7, "RemoveProperty" }, { 8, "AddPropertyWithIDArray" }, { 9, "GetPropertyWithIDArray" } };
    for (const auto& slot : mapSlots)
    {
        context.callLog.clear();
        callSlotWithZeros (static_cast<AAX_IPropertyMap*> (map.get()), slot.first);
        EXPECT_EQ (context.callLog.last(), "PropertyMap." + slot.second) << slot.first;
    }

    AAX_VCollection collection (context.unknown());
    // Effect slots 2 and 8 create objects locally, so only forwarding slots are listed.
    AAX_IEffectDescriptor* effect = collection.NewDescriptor();
    const std::vector<std::pair<size_t, std::string>> effectSlots {
        { 3, "AddComponent" }, { 4, "AddName" }, { 5, "AddCategory" }, { 6, "AddCategoryBypassParameter" }, { 7, "AddProcPtr" },
        { 9, "SetProperties" }, { 10, "AddResourceInfo" }, { 11, "AddMeterDescription" }, { 12, "AddControlMIDINode" } };
    for (const auto& slot : effectSlots)
    {
        context.callLog.clear();
        callSlotWithZeros (effect, slot.first);
        EXPECT_EQ (context.callLog.last(), "Effect." + slot.second) << slot.first;
    }
    const std::vector<std::pair<size_t, std::string>> collectionSlots {
        { 4, "SetManufacturerName" }, { 5, "AddPackageName" }, { 6, "SetPackageVersion" }, { 8, "SetProperties" } };
    for (const auto& slot : collectionSlots)
    {
        context.callLog.clear();
        callSlotWithZeros (static_cast<AAX_ICollection*> (&collection), slot.first);
        EXPECT_EQ (context.callLog.last(), "Collection." + slot.second) << slot.first;
    }
}

// The slots of the description tables that the library answers itself: the objects they make or
// give and where those come from.
TEST_F (Descriptions, LocalSlotsOfTheWrapperTables)
{
    AAX_VCollection collection (context.unknown());
    AAX_ICollection* collectionTable = &collection;
    // Slot 2 makes a descriptor, and with it one host effect.
    auto* effect = callSlot<AAX_IEffectDescriptor*> (collectionTable, 2); // NewDescriptor
    ASSERT_NE (effect, nullptr);
    EXPECT_EQ (context.effects.size(), 1u);
    // Slot 3 takes the ID and descriptor and forwards to the host's AddEffect.
    EXPECT_EQ ((callSlot<AAX_Result, AAX_ICollection, const char*, AAX_IEffectDescriptor*> (collectionTable, 3, "id", effect)), AAX_SUCCESS);
    EXPECT_EQ (context.callLog.last(), "Collection.AddEffect");
    const size_t mapsBefore = context.propertyMaps.size();
    // Slot 7 makes a property map; the host's map count grows by one.
    EXPECT_NE ((callSlot<AAX_IPropertyMap*> (collectionTable, 7)), nullptr); // NewPropertyMap
    EXPECT_EQ (context.propertyMaps.size(), mapsBefore + 1);
    // Slots 9 and 10 give the same description host, one as const.
    AAX_IDescriptionHost* host = callSlot<AAX_IDescriptionHost*> (collectionTable, 9);
    EXPECT_NE (host, nullptr);
    EXPECT_EQ ((callSlot<const AAX_IDescriptionHost*> (collectionTable, 10)), host);
    // Slot 11 gives the host definition, which is the context itself.
    EXPECT_EQ ((callSlot<IACFDefinition*> (collectionTable, 11)), static_cast<IACFDefinition*> (&context));

    // Slot 2 of the effect makes a component descriptor, with one host component.
    auto* component = callSlot<AAX_IComponentDescriptor*> (effect, 2); // NewComponentDescriptor
    ASSERT_NE (component, nullptr);
    EXPECT_EQ (context.components.size(), 1u);
    auto* effectMap = callSlot<AAX_IPropertyMap*> (effect, 8); // NewPropertyMap
    ASSERT_NE (effectMap, nullptr);
    EXPECT_EQ (context.propertyMaps.size(), mapsBefore + 2);

    // A value in the copied range, 10 to 401, so a duplicate carries it and a new map does not.
    effectMap->AddProperty (13, 1);
    // (the map is passed to both slots, so a table with the two swapped fails here rather than crashing)
    auto* empty = callSlot<AAX_IPropertyMap*, AAX_IComponentDescriptor, AAX_IPropertyMap*> (component, 17, effectMap); // NewPropertyMap
    ASSERT_NE (empty, nullptr);
    auto* copy = callSlot<AAX_IPropertyMap*, AAX_IComponentDescriptor, AAX_IPropertyMap*> (component, 18, effectMap); // DuplicatePropertyMap
    ASSERT_NE (copy, nullptr);
    AAX_CPropertyValue value = 0;
    EXPECT_FALSE (empty->GetProperty (13, &value));
    // The duplicate has 13 holding 1, while the fresh map above lacks it.
    EXPECT_TRUE (copy->GetProperty (13, &value));
    EXPECT_EQ (value, 1);

    auto map = newMap();
    // Slot 10 of the map gives the host object of the newest map, seen through version 3.
    EXPECT_EQ ((callSlot<IACFUnknown*> (static_cast<AAX_IPropertyMap*> (map.get()), 10)), // GetIUnknown
               static_cast<IACFUnknown*> (static_cast<AAX_IACFPropertyMap_V3*> (context.propertyMaps.back().get())));
}
