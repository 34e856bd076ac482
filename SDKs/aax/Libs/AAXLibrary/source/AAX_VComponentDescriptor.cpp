/*
 * Wraps the host's component descriptor, through which a plug-in declares its algorithm's context
 * fields and process procedures. Construction takes a host reference, creates the version 1
 * descriptor and queries versions 2 and 3 from it. Most calls go to version 1, while
 * AddTemporaryData needs version 2. AddProcessProc hands the whole property map to version 3 when
 * it is present and otherwise splits it into native and TI registrations itself. Property maps
 * made here are owned by the descriptor and deleted with it.
 */
#include "AAX_VComponentDescriptor.h"
#include "AAX_VPropertyMap.h"
#include "AAX_CHostServices.h"
#include "AAX_ACFQuery.h"
#include "AAX_UIDs.h"

#include <vector>

AAX_VComponentDescriptor::AAX_VComponentDescriptor (IACFUnknown* pUnkHost)
    : mUnkHost (pUnkHost)
{
    // Without a host no interface is made, and every forwarding method returns an error code.
    if (mUnkHost == nullptr)
        return;

    mUnkHost->AddRef();
    try
    {
        mIACFComponentDescriptor = AAX::CreateHostComponent<AAX_IACFComponentDescriptor> (mUnkHost, AAXCompID_AAXComponentDescriptor, IID_IAAXComponentDescriptorV1);
    }
    catch (...)
    {
        // Only the host reference is held at this point, and the throw skips the destructor, so it
        // is released here.
        AAX::ReleaseHostInterface (mUnkHost);
        throw;
    }
    // Versions 2 and 3 are optional: a host that lacks them leaves the pointers null, which later
    // selects the fallback paths.
    if (mIACFComponentDescriptor != nullptr)
    {
        mIACFComponentDescriptorV2 = AAX::QueryHostInterface<AAX_IACFComponentDescriptor_V2> (mIACFComponentDescriptor, IID_IAAXComponentDescriptorV2);
        mIACFComponentDescriptorV3 = AAX::QueryHostInterface<AAX_IACFComponentDescriptor_V3> (mIACFComponentDescriptor, IID_IAAXComponentDescriptorV3);
    }
}

AAX_VComponentDescriptor::~AAX_VComponentDescriptor()
{
    for (auto* map : mPropertyMaps)
        delete map;
    mPropertyMaps.clear();
    // Interfaces are released in the reverse order of acquisition, with the host reference last.
    AAX::ReleaseHostInterface (mIACFComponentDescriptorV3);
    AAX::ReleaseHostInterface (mIACFComponentDescriptorV2);
    AAX::ReleaseHostInterface (mIACFComponentDescriptor);
    AAX::ReleaseHostInterface (mUnkHost);
}

// The set is built once, on the first call, and lists the seven pointer properties that the manual
// path of AddProcessProc reads: three native procedures and four TI names.
const std::set<AAX_EProperty>& AAX_VComponentDescriptor::PointerPropertiesUsedByAddProcessProc()
{
    static const std::set<AAX_EProperty> properties {
        AAX_eProperty_NativeProcessProc, AAX_eProperty_NativeInstanceInitProc, AAX_eProperty_NativeBackgroundProc,
        AAX_eProperty_TIDLLFileName, AAX_eProperty_TIProcessProc, AAX_eProperty_TIInstanceInitProc, AAX_eProperty_TIBackgroundProc
    };
    return properties;
}

IACFUnknown* AAX_VComponentDescriptor::GetIUnknown() const { return mIACFComponentDescriptor; }

// Forwards to version 1, or returns AAX_ERROR_NULL_OBJECT when it was never created; the macro is
// the whole body of each method below.
#define AAX_FORWARD_V1(call) return mIACFComponentDescriptor != nullptr ? mIACFComponentDescriptor->call : AAX_ERROR_NULL_OBJECT

AAX_Result AAX_VComponentDescriptor::Clear() { AAX_FORWARD_V1 (Clear()); }
AAX_Result AAX_VComponentDescriptor::AddAudioIn (AAX_CFieldIndex i) { AAX_FORWARD_V1 (AddAudioIn (i)); }
AAX_Result AAX_VComponentDescriptor::AddAudioOut (AAX_CFieldIndex i) { AAX_FORWARD_V1 (AddAudioOut (i)); }
AAX_Result AAX_VComponentDescriptor::AddAudioBufferLength (AAX_CFieldIndex i) { AAX_FORWARD_V1 (AddAudioBufferLength (i)); }
AAX_Result AAX_VComponentDescriptor::AddSampleRate (AAX_CFieldIndex i) { AAX_FORWARD_V1 (AddSampleRate (i)); }
AAX_Result AAX_VComponentDescriptor::AddClock (AAX_CFieldIndex i) { AAX_FORWARD_V1 (AddClock (i)); }
AAX_Result AAX_VComponentDescriptor::AddSideChainIn (AAX_CFieldIndex i) { AAX_FORWARD_V1 (AddSideChainIn (i)); }
AAX_Result AAX_VComponentDescriptor::AddDataInPort (AAX_CFieldIndex i, uint32_t size, AAX_EDataInPortType type) { AAX_FORWARD_V1 (AddDataInPort (i, size, type)); }
AAX_Result AAX_VComponentDescriptor::AddAuxOutputStem (AAX_CFieldIndex i, int32_t format, const char name[]) { AAX_FORWARD_V1 (AddAuxOutputStem (i, format, name)); }
AAX_Result AAX_VComponentDescriptor::AddPrivateData (AAX_CFieldIndex i, int32_t size, uint32_t options) { AAX_FORWARD_V1 (AddPrivateData (i, size, options)); }
AAX_Result AAX_VComponentDescriptor::AddDmaInstance (AAX_CFieldIndex i, AAX_EDmaMode mode) { AAX_FORWARD_V1 (AddDmaInstance (i, mode)); }
AAX_Result AAX_VComponentDescriptor::AddMeters (AAX_CFieldIndex i, const AAX_CTypeID* ids, uint32_t count) { AAX_FORWARD_V1 (AddMeters (i, ids, count)); }
AAX_Result AAX_VComponentDescriptor::AddMIDINode (AAX_CFieldIndex i, AAX_EMIDINodeType type, const char name[], uint32_t mask) { AAX_FORWARD_V1 (AddMIDINode (i, type, name, mask)); }
AAX_Result AAX_VComponentDescriptor::AddReservedField (AAX_CFieldIndex i, uint32_t type) { AAX_FORWARD_V1 (AddReservedField (i, type)); }

AAX_Result AAX_VComponentDescriptor::AddTemporaryData (AAX_CFieldIndex i, uint32_t size)
{
    // Unlike the version 1 calls, a missing version 2 interface reports AAX_ERROR_UNIMPLEMENTED
    // rather than a null object.
    return mIACFComponentDescriptorV2 != nullptr ? mIACFComponentDescriptorV2->AddTemporaryData (i, size) : AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_VComponentDescriptor::AddProcessProc_Native (AAX_CProcessProc proc, AAX_IPropertyMap* properties, AAX_CInstanceInitProc init,
                                                            AAX_CBackgroundProc background, AAX_CSelector* outProcID)
{
    // The host receives the map's own host component, or null when no map is given.
    AAX_FORWARD_V1 (AddProcessProc_Native (proc, properties != nullptr ? properties->GetIUnknown() : nullptr, init, background, outProcID));
}

AAX_Result AAX_VComponentDescriptor::AddProcessProc_TI (const char dll[], const char proc[], AAX_IPropertyMap* properties,
                                                        const char init[], const char background[], AAX_CSelector* outProcID)
{
    AAX_FORWARD_V1 (AddProcessProc_TI (dll, proc, properties != nullptr ? properties->GetIUnknown() : nullptr, init, background, outProcID));
}

AAX_IPropertyMap* AAX_VComponentDescriptor::NewPropertyMap()
{
    // Null when no map could be created; a map that is made is kept and deleted with the
    // descriptor, so callers must not delete it.
    AAX_VPropertyMap* map = AAX_VPropertyMap::Create (mUnkHost);
    if (map != nullptr)
        mPropertyMaps.insert (map);
    return map;
}

AAX_IPropertyMap* AAX_VComponentDescriptor::DuplicatePropertyMap (AAX_IPropertyMap* inPropertyMap)
{
    // A null source yields a new, empty map, which this descriptor still owns.
    AAX_IPropertyMap* copy = NewPropertyMap();
    if (copy == nullptr || inPropertyMap == nullptr)
        return copy;

    // Every property from the minimum to the maximum is probed; the value form is tried before the
    // pointer form, and a property absent in both forms is skipped.
    for (AAX_EProperty property = AAX_eProperty_MinProp; property <= AAX_eProperty_MaxProp; ++property)
    {
        AAX_CPropertyValue value = 0;
        const void* pointer = nullptr;
        if (inPropertyMap->GetProperty (property, &value))
            copy->AddProperty (property, value);
        else if (inPropertyMap->GetPointerProperty (property, &pointer))
            copy->AddPointerProperty (property, pointer);
    }
    return copy;
}

namespace
{
// An absent pointer property comes back as null, which the callers below treat as a missing
// procedure or name.
const void* PointerProperty (const AAX_IPropertyMap& map, AAX_EProperty property)
{
    const void* pointer = nullptr;
    if (! map.GetPointerProperty (property, &pointer))
        return nullptr;
    return pointer;
}

// Only value properties count; a property set as a pointer reads as absent here.
bool HasProperty (const AAX_IPropertyMap& map, AAX_EProperty property)
{
    AAX_CPropertyValue value = 0;
    return map.GetProperty (property, &value) != 0;
}

// Procedure addresses are stored as untyped const pointers, so they are cast back to the function
// type that the host call expects.
template <typename Proc>
Proc AsProc (const void* pointer)
{
    return reinterpret_cast<Proc> (const_cast<void*> (pointer));
}
} // namespace

AAX_Result AAX_VComponentDescriptor::AddProcessProc (AAX_IPropertyMap* inProperties, AAX_CSelector* outProcIDs, int32_t inProcIDsSize)
{
    // A host with version 3 takes the whole map, splits it itself and fills outProcIDs directly.
    if (mIACFComponentDescriptorV3 != nullptr)
        return mIACFComponentDescriptorV3->AddProcessProc (inProperties != nullptr ? inProperties->GetIUnknown() : nullptr,
                                                           outProcIDs, inProcIDsSize);

    // The manual path below needs both a map and the version 1 interface.
    if (inProperties == nullptr || mIACFComponentDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    // AudioSuite IDs are registered through the native call as well.
    const bool native = HasProperty (*inProperties, AAX_eProperty_PlugInID_Native)
                     || HasProperty (*inProperties, AAX_eProperty_PlugInID_AudioSuite);
    const bool ti = HasProperty (*inProperties, AAX_eProperty_PlugInID_TI);

    std::vector<AAX_CSelector> procIDs;
    AAX_Result result = AAX_SUCCESS;

    // Native is registered before TI, so with both present the native procedure ID comes first in
    // outProcIDs.
    if (native)
    {
        const void* processProc = PointerProperty (*inProperties, AAX_eProperty_NativeProcessProc);
        const void* initProc = PointerProperty (*inProperties, AAX_eProperty_NativeInstanceInitProc);
        const void* backgroundProc = PointerProperty (*inProperties, AAX_eProperty_NativeBackgroundProc);
        // A missing procedure is only traced; registration still goes ahead with a null pointer,
        // and the host's answer decides the result.
        if (processProc == nullptr)
            AAX_CHostServices::Trace (AAX_eTracePriorityHost_Critical,
                                      "AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for AAX_eProperty_NativeProcessProc");

        AAX_IPropertyMap* nativeProperties = inProperties;
        if (HasProperty (*inProperties, AAX_eProperty_AudioBufferLength))
        {
            // The native registration must not see the buffer length: it goes with a copy that lacks it.
            AAX_IPropertyMap* copy = DuplicatePropertyMap (inProperties);
            // If the copy could not be made, the original map, buffer length included, is used.
            if (copy != nullptr && copy->GetIUnknown() != nullptr)
            {
                AAX_CPropertyValue bufferLength = 0;
                const AAX_CBoolean gotPropertySuccess = copy->GetProperty (AAX_eProperty_AudioBufferLength, &bufferLength);
                // The copy was made from a map that has the property, so failing to read it back
                // is reported as an assertion, and the original map stays in use.
                if (0 == gotPropertySuccess)
                {
                    AAX_REPORT_ASSERT ("0 != gotPropertySuccess");
                }
                else
                {
                    const AAX_Result removeNativeAudioBufferLengthResult = copy->RemoveProperty (AAX_eProperty_AudioBufferLength);
                    if (AAX_SUCCESS != removeNativeAudioBufferLengthResult)
                        AAX_REPORT_ASSERT ("AAX_SUCCESS == removeNativeAudioBufferLengthResult");
                    // The copy is owned by mPropertyMaps, so it lives until the descriptor is
                    // destroyed.
                    nativeProperties = copy;
                }
            }
        }

        AAX_CSelector procID = 0;
        result = AddProcessProc_Native (AsProc<AAX_CProcessProc> (processProc), nativeProperties,
                                        AsProc<AAX_CInstanceInitProc> (initProc), AsProc<AAX_CBackgroundProc> (backgroundProc), &procID);
        if (result == AAX_SUCCESS)
            procIDs.push_back (procID);
    }

    // TI is attempted only when the native registration succeeded or was not attempted.
    if (ti && result == AAX_SUCCESS)
    {
        const auto* dllName = static_cast<const char*> (PointerProperty (*inProperties, AAX_eProperty_TIDLLFileName));
        const auto* processProc = static_cast<const char*> (PointerProperty (*inProperties, AAX_eProperty_TIProcessProc));
        const auto* initProc = static_cast<const char*> (PointerProperty (*inProperties, AAX_eProperty_TIInstanceInitProc));
        const auto* backgroundProc = static_cast<const char*> (PointerProperty (*inProperties, AAX_eProperty_TIBackgroundProc));
        if (dllName == nullptr)
            AAX_CHostServices::Trace (AAX_eTracePriorityHost_Critical,
                                      "AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for AAX_eProperty_TIDLLFileName");
        if (processProc == nullptr)
            AAX_CHostServices::Trace (AAX_eTracePriorityHost_Critical,
                                      "AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for AAX_eProperty_TIProcessProc");

        AAX_CSelector procID = 0;
        // The TI call gets the original map, with the buffer length still in it.
        result = AddProcessProc_TI (dllName, processProc, inProperties, initProc, backgroundProc, &procID);
        if (result == AAX_SUCCESS)
            procIDs.push_back (procID);
    }

    // IDs are written only when every registration succeeded.
    if (outProcIDs != nullptr && result == AAX_SUCCESS)
    {
        const auto count = static_cast<int32_t> (procIDs.size());
        // There must be room for a 0 after the IDs. Native plus TI gives a count of 2, so
        // inProcIDsSize must be at least 3 and the buffer ends as {native, TI, 0}. With neither
        // present, only the 0 is written.
        if (count < inProcIDsSize)
        {
            for (int32_t i = 0; i < count; ++i)
                outProcIDs[i] = procIDs[static_cast<size_t> (i)];
            outProcIDs[count] = 0;
        }
        else
        {
            // Nothing is written to outProcIDs, and the procedures stay registered with the host
            // even though their IDs are not returned.
            result = AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW;
        }
    }
    return result;
}
