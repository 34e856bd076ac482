/*
 * Wraps the host's controller, giving a plug-in one object for effect, meter, MIDI, latency and
 * page-table queries across several host interface versions. The constructor queries three
 * controller versions, two page-table controller versions and a component factory from one host
 * object, and the destructor releases them. Each forwarding method calls the lowest interface
 * version that declares it. A missing version 1 interface yields AAX_ERROR_NULL_OBJECT, while a
 * missing later version yields AAX_ERROR_UNIMPLEMENTED. Page-table copies take three steps: the
 * factory creates an empty host table, a page-table controller fills it, and FinishTableCopy wraps
 * the result in an AAX_VPageTable.
 */
#include "AAX_VController.h"
#include "AAX_VPageTable.h"
#include "AAX_ACFQuery.h"
#include "AAX_UIDs.h"

AAX_VController::AAX_VController (IACFUnknown* pUnknown)
{
    // With a null host object nothing is queried and the constructor returns at once.
    if (pUnknown == nullptr)
        return;

    mIController = AAX::QueryHostInterface<AAX_IACFController> (pUnknown, IID_IAAXControllerV1);
    mIControllerV2 = AAX::QueryHostInterface<AAX_IACFController_V2> (pUnknown, IID_IAAXControllerV2);
    mIControllerV3 = AAX::QueryHostInterface<AAX_IACFController_V3> (pUnknown, IID_IAAXControllerV3);
    mIPageTableController = AAX::QueryHostInterface<AAX_IACFPageTableController> (pUnknown, IID_IAAXPageTableController);
    mIPageTableControllerV2 = AAX::QueryHostInterface<AAX_IACFPageTableController_V2> (pUnknown, IID_IAAXPageTableControllerV2);
    // QueryComponentFactory may throw. A constructor that throws never runs its destructor, so the
    // catch releases the five interfaces already acquired, in reverse order, and then rethrows.
    try
    {
        mComponentFactory = AAX::QueryComponentFactory (pUnknown);
    }
    catch (...)
    {
        AAX::ReleaseHostInterface (mIPageTableControllerV2);
        AAX::ReleaseHostInterface (mIPageTableController);
        AAX::ReleaseHostInterface (mIControllerV3);
        AAX::ReleaseHostInterface (mIControllerV2);
        AAX::ReleaseHostInterface (mIController);
        throw;
    }
}

AAX_VController::~AAX_VController()
{
    // Releases the factory first and then the interfaces in the reverse of the order they were
    // queried.
    AAX::ReleaseHostInterface (mComponentFactory);
    AAX::ReleaseHostInterface (mIPageTableControllerV2);
    AAX::ReleaseHostInterface (mIPageTableController);
    AAX::ReleaseHostInterface (mIControllerV3);
    AAX::ReleaseHostInterface (mIControllerV2);
    AAX::ReleaseHostInterface (mIController);
}

// The version 1 forwarders report AAX_ERROR_NULL_OBJECT when that interface is absent, so callers
// can tell a missing base controller from an unsupported newer feature.
AAX_Result AAX_VController::GetEffectID (AAX_IString* out) const { return mIController ? mIController->GetEffectID (out) : AAX_ERROR_NULL_OBJECT; }
AAX_Result AAX_VController::GetSampleRate (float* out) const { return mIController ? mIController->GetSampleRate (out) : AAX_ERROR_NULL_OBJECT; }
AAX_Result AAX_VController::GetInputStemFormat (AAX_EStemFormat* out) const { return mIController ? mIController->GetInputStemFormat (out) : AAX_ERROR_NULL_OBJECT; }
AAX_Result AAX_VController::GetOutputStemFormat (AAX_EStemFormat* out) const { return mIController ? mIController->GetOutputStemFormat (out) : AAX_ERROR_NULL_OBJECT; }
AAX_Result AAX_VController::GetSignalLatency (int32_t* out) const { return mIController ? mIController->GetSignalLatency (out) : AAX_ERROR_NULL_OBJECT; }
AAX_Result AAX_VController::GetCycleCount (AAX_EProperty which, AAX_CPropertyValue* out) const { return mIController ? mIController->GetCycleCount (which, out) : AAX_ERROR_NULL_OBJECT; }
AAX_Result AAX_VController::GetTODLocation (int64_t* out) const { return mIController ? mIController->GetTODLocation (out) : AAX_ERROR_NULL_OBJECT; }
AAX_Result AAX_VController::SetSignalLatency (int32_t samples) { return mIController ? mIController->SetSignalLatency (samples) : AAX_ERROR_NULL_OBJECT; }

AAX_Result AAX_VController::SetCycleCount (AAX_EProperty* which, AAX_CPropertyValue* values, int32_t num)
{
    return mIController ? mIController->SetCycleCount (which, values, num) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VController::PostPacket (AAX_CFieldIndex field, const void* data, uint32_t size)
{
    return mIController ? mIController->PostPacket (field, data, size) : AAX_ERROR_NULL_OBJECT;
}

// Notifications exist only on the version 2 controller, so an older host gets
// AAX_ERROR_UNIMPLEMENTED.
AAX_Result AAX_VController::SendNotification (AAX_CTypeID type, const void* data, uint32_t size)
{
    return mIControllerV2 ? mIControllerV2->SendNotification (type, data, size) : AAX_ERROR_UNIMPLEMENTED;
}

// The overload without a payload forwards a null data pointer and a size of 0.
AAX_Result AAX_VController::SendNotification (AAX_CTypeID type)
{
    return mIControllerV2 ? mIControllerV2->SendNotification (type, nullptr, 0) : AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_VController::GetCurrentMeterValue (AAX_CTypeID id, float* out) const { return mIController ? mIController->GetCurrentMeterValue (id, out) : AAX_ERROR_NULL_OBJECT; }
AAX_Result AAX_VController::GetMeterPeakValue (AAX_CTypeID id, float* out) const { return mIController ? mIController->GetMeterPeakValue (id, out) : AAX_ERROR_NULL_OBJECT; }
AAX_Result AAX_VController::ClearMeterPeakValue (AAX_CTypeID id) const { return mIController ? mIController->ClearMeterPeakValue (id) : AAX_ERROR_NULL_OBJECT; }
AAX_Result AAX_VController::GetMeterCount (uint32_t* out) const { return mIController ? mIController->GetMeterCount (out) : AAX_ERROR_NULL_OBJECT; }
AAX_Result AAX_VController::GetMeterClipped (AAX_CTypeID id, AAX_CBoolean* out) const { return mIController ? mIController->GetMeterClipped (id, out) : AAX_ERROR_NULL_OBJECT; }
AAX_Result AAX_VController::ClearMeterClipped (AAX_CTypeID id) const { return mIController ? mIController->ClearMeterClipped (id) : AAX_ERROR_NULL_OBJECT; }
AAX_Result AAX_VController::GetNextMIDIPacket (AAX_CFieldIndex* port, AAX_CMidiPacket* packet) { return mIController ? mIController->GetNextMIDIPacket (port, packet) : AAX_ERROR_NULL_OBJECT; }
AAX_Result AAX_VController::GetHybridSignalLatency (int32_t* out) const { return mIControllerV2 ? mIControllerV2->GetHybridSignalLatency (out) : AAX_ERROR_UNIMPLEMENTED; }

// The output is zeroed before forwarding, so a caller sees 0 when version 2 is missing and the
// call returns AAX_ERROR_UNIMPLEMENTED.
AAX_Result AAX_VController::GetCurrentAutomationTimestamp (int64_t* outTimestamp) const
{
    *outTimestamp = 0;
    return mIControllerV2 ? mIControllerV2->GetCurrentAutomationTimestamp (outTimestamp) : AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_VController::GetHostName (AAX_IString* out) const { return mIControllerV2 ? mIControllerV2->GetHostName (out) : AAX_ERROR_UNIMPLEMENTED; }
AAX_Result AAX_VController::GetPlugInTargetPlatform (int32_t* out) const { return mIControllerV3 ? mIControllerV3->GetPlugInTargetPlatform (out) : AAX_ERROR_UNIMPLEMENTED; }
AAX_Result AAX_VController::GetIsAudioSuite (AAX_CBoolean* out) const { return mIControllerV3 ? mIControllerV3->GetIsAudioSuite (out) : AAX_ERROR_UNIMPLEMENTED; }

// Asks the factory for a page-table component under the version 2 page-table IID. On any result
// other than ACF_OK it releases whatever was written to table and returns null. On success the
// caller holds the one reference returned.
IACFUnknown* AAX_VController::CreateEmptyHostPageTable() const
{
    if (mComponentFactory == nullptr)
        return nullptr;

    void* table = nullptr;
    if (mComponentFactory->CreateComponent (AAXCompID_PageTable, nullptr, IID_IAAXPageTableV2, &table) != ACF_OK)
    {
        if (table != nullptr)
            static_cast<IACFUnknown*> (table)->Release();
        return nullptr;
    }
    return static_cast<IACFUnknown*> (table);
}

// A null table gives null. A successful copy produces a new AAX_VPageTable, which queries its own
// interfaces from table. The local reference is dropped in both cases, so a failed copy frees the
// host table and returns null.
AAX_IPageTable* AAX_VController::FinishTableCopy (AAX_Result copyResult, IACFUnknown* table) const
{
    if (table == nullptr)
        return nullptr;

    AAX_IPageTable* wrapper = nullptr;
    if (copyResult == AAX_SUCCESS)
        wrapper = new AAX_VPageTable (table);
    table->Release(); // the wrapper keeps its own references
    return wrapper;
}

// Needs the version 1 page-table controller. The caller receives the wrapper created by
// FinishTableCopy, which this object does not keep.
AAX_IPageTable* AAX_VController::CreateTableCopyForEffect (AAX_CPropertyValue man, AAX_CPropertyValue prod, AAX_CPropertyValue plug,
                                                           uint32_t type, int32_t pageSize) const
{
    if (mIPageTableController == nullptr)
        return nullptr;
    IACFUnknown* table = CreateEmptyHostPageTable();
    const AAX_Result result = mIPageTableController->CopyTableForEffect (man, prod, plug, type, pageSize, table);
    return FinishTableCopy (result, table);
}

AAX_IPageTable* AAX_VController::CreateTableCopyForLayout (const char* effectID, const char* layoutName, uint32_t type, int32_t pageSize) const
{
    if (mIPageTableController == nullptr)
        return nullptr;
    IACFUnknown* table = CreateEmptyHostPageTable();
    const AAX_Result result = mIPageTableController->CopyTableOfLayoutForEffect (effectID, layoutName, type, pageSize, table);
    return FinishTableCopy (result, table);
}

// The file-based copies need the version 2 page-table controller. Without it they return null
// before any table is created.
AAX_IPageTable* AAX_VController::CreateTableCopyForEffectFromFile (const char* path, AAX_ETextEncoding encoding, AAX_CPropertyValue man,
                                                                   AAX_CPropertyValue prod, AAX_CPropertyValue plug, uint32_t type,
                                                                   int32_t pageSize) const
{
    if (mIPageTableControllerV2 == nullptr)
        return nullptr;
    IACFUnknown* table = CreateEmptyHostPageTable();
    const AAX_Result result = mIPageTableControllerV2->CopyTableForEffectFromFile (path, encoding, man, prod, plug, type, pageSize, table);
    return FinishTableCopy (result, table);
}

AAX_IPageTable* AAX_VController::CreateTableCopyForLayoutFromFile (const char* path, AAX_ETextEncoding encoding, const char* layoutName,
                                                                   uint32_t type, int32_t pageSize) const
{
    if (mIPageTableControllerV2 == nullptr)
        return nullptr;
    IACFUnknown* table = CreateEmptyHostPageTable();
    const AAX_Result result = mIPageTableControllerV2->CopyTableOfLayoutFromFile (path, encoding, layoutName, type, pageSize, table);
    return FinishTableCopy (result, table);
}
