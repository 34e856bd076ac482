// Version-checked wrappers of the host's interfaces, and the host-services access point.

#include "AaxTestSupport.h"

#include "AAX_CHostServices.h"
#include "AAX_VAutomationDelegate.h"
#include "AAX_VController.h"
#include "AAX_VHostServices.h"
#include "AAX_VPageTable.h"
#include "AAX_VTransport.h"
#include "AAX_VViewContainer.h"

#include <cwchar>
#include <memory>

using namespace standin;

namespace
{
/** The last call to the controller other than its factory. */
std::string lastControllerCall (const CallLog& log)
{
    // The scan walks the whole log and keeps the last method whose name starts with "Controller."
    // (rfind at position 0 is a prefix test), skipping CreateComponent. A wrapper may use the
    // factory while serving a call, and that must not hide the operation under test.
    std::string last;
    for (const auto& call : log.calls)
        if (call.method.rfind ("Controller.", 0) == 0 && call.method != "Controller.CreateComponent")
            last = call.method;
    return last;
}
} // namespace

TEST (HostWrappers, WrappersOnNullGiveTheirFallbacks)
{
    // With a null host, each wrapper call returns either the null-object code or the unimplemented
    // code and leaves its out-value untouched, with the one exception of the timestamp.
    AAX_VController controller (nullptr);
    float rate = 3.0f;
    EXPECT_EQ (controller.GetSampleRate (&rate), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ (rate, 3.0f);
    AAX_CString name ("x");
    EXPECT_EQ (controller.GetHostName (&name), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_STREQ (name.Get(), "x");
    EXPECT_EQ (controller.SendNotification (1), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (controller.GetIsAudioSuite (nullptr), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (controller.CreateTableCopyForEffect (1, 2, 3, 4, 5), nullptr);
    EXPECT_EQ (controller.CreateTableCopyForLayoutFromFile ("p", 0, "l", 1, 2), nullptr);
    int64_t timestamp = 99;
    EXPECT_EQ (controller.GetCurrentAutomationTimestamp (&timestamp), AAX_ERROR_UNIMPLEMENTED);
    // The timestamp is the only out-value written on this path: it is set to 0 although the call
    // is unimplemented.
    EXPECT_EQ (timestamp, 0);

    AAX_VViewContainer view (nullptr);
    EXPECT_EQ (view.GetType(), 0);
    EXPECT_EQ (view.GetPtr(), nullptr);
    AAX_Point size;
    // SetViewSize on a null view reports success, unlike every other call here.
    EXPECT_EQ (view.SetViewSize (size), AAX_SUCCESS);
    uint32_t modifiers = 5;
    EXPECT_EQ (view.GetModifiers (&modifiers), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (modifiers, 5u);
    EXPECT_EQ (view.HandleParameterMouseDown ("Gain", 0), AAX_ERROR_UNIMPLEMENTED);

    AAX_VTransport transport (nullptr);
    double tempo = 0.0;
    EXPECT_EQ (transport.GetCurrentTempo (&tempo), AAX_ERROR_NULL_OBJECT);
    int32_t metronome = 0;
    EXPECT_EQ (transport.IsMetronomeEnabled (&metronome), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (transport.GetHDTimeCodeInfo (nullptr, nullptr), AAX_ERROR_UNIMPLEMENTED);

    AAX_VAutomationDelegate automation (nullptr);
    EXPECT_EQ (automation.PostTouchRequest ("Gain"), AAX_ERROR_NULL_OBJECT);

    AAX_VPageTable table (nullptr);
    int32_t pages = 0;
    EXPECT_EQ (table.GetNumPages (pages), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (table.ClearParameterNameVariations(), AAX_ERROR_UNIMPLEMENTED);

    AAX_VHostServices services (nullptr);
    EXPECT_EQ (services.Trace (1, "x"), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ (services.StackTrace (1, 2, "x"), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (services.HandleAssertFailure ("f", 1, "n", 1), AAX_ERROR_NULL_OBJECT);
}

// When the host offers only version 1, calls that need versions 2 or 3 return unimplemented
// without reaching the host at all, which the empty log shows.
TEST (HostWrappers, ControllerOfferingOnlyVersionOne)
{
    CallLog log;
    HostController host (log);
    host.leaveOut (IID_IAAXControllerV2);
    host.leaveOut (IID_IAAXControllerV3);
    {
        AAX_VController controller (host.unknown());
        float rate = 0.0f;
        EXPECT_EQ (controller.GetSampleRate (&rate), AAX_SUCCESS);
        EXPECT_EQ (rate, 48000.0f);
        log.clear();
        EXPECT_EQ (controller.SendNotification (7, "abc", 3), AAX_ERROR_UNIMPLEMENTED);
        EXPECT_EQ (controller.GetHostName (nullptr), AAX_ERROR_UNIMPLEMENTED);
        EXPECT_EQ (controller.GetPlugInTargetPlatform (nullptr), AAX_ERROR_UNIMPLEMENTED);
        EXPECT_TRUE (log.calls.empty());
        // The wrapper holds host references for its whole life and gives them all back when it
        // goes out of scope.
        EXPECT_GT (host.refCount(), 0);
    }
    EXPECT_EQ (host.refCount(), 0);
}

TEST (HostWrappers, NotificationWithTypeOnlyReachesTheHostWithoutData)
{
    CallLog log;
    HostController host (log);
    AAX_VController controller (host.unknown());
    // When only a type is given, the host receives null data and a size of 0.
    EXPECT_EQ (controller.SendNotification (AAX_FourCC ('t', 'e', 's', 't')), AAX_SUCCESS);
    EXPECT_EQ (log.entriesStartingWith ("Controller.SendNotification"),
               (std::vector<std::string> { "Controller.SendNotification(" + std::to_string (AAX_FourCC ('t', 'e', 's', 't')) + ",null,0)" }));
    int64_t timestamp = 0;
    EXPECT_EQ (controller.GetCurrentAutomationTimestamp (&timestamp), AAX_SUCCESS);
    // 77 is simply the value the host controller hands back, passed through unchanged.
    EXPECT_EQ (timestamp, 77);
}

// Failures injected into the host come back from both wrappers unchanged, and nothing replaces
// them with a fallback.
TEST (HostWrappers, HostResultsPassThroughUnchanged)
{
    CallLog log;
    HostController host (log);
    host.fail ("GetSampleRate", -20777);
    AAX_VController controller (host.unknown());
    float rate = 0.0f;
    EXPECT_EQ (controller.GetSampleRate (&rate), -20777);
    AAX_VTransport transport (host.unknown());
    host.fail ("GetCurrentTempo", -20601);
    double tempo = 0.0;
    EXPECT_EQ (transport.GetCurrentTempo (&tempo), -20601);
}

TEST (HostWrappers, PageTableCopies)
{
    CallLog log;
    HostController host (log);
    AAX_VController controller (host.unknown());

    std::unique_ptr<AAX_IPageTable> copy (controller.CreateTableCopyForEffect (AAX_FourCC ('V', 'n', 't', 'k'), AAX_FourCC ('K', 'r', 'v', '2'), 1, 2, 8));
    ASSERT_NE (copy, nullptr);
    ASSERT_EQ (host.pageTables.size(), 1u);
    // The new host table has two references because the wrapper holds the table through both of
    // its interface versions.
    EXPECT_EQ (host.pageTables[0]->refCount(), 2); // the wrapper holds V1 and V2
    int32_t pages = 0;
    EXPECT_EQ (copy->GetNumPages (pages), AAX_SUCCESS);
    EXPECT_EQ (pages, 1);
    AAX_CString mapped;
    EXPECT_EQ (copy->GetMappedParameterID (0, 0, mapped), AAX_SUCCESS);
    EXPECT_STREQ (mapped.Get(), "Gain");
    // Resetting the unique_ptr deletes the wrapper, which releases both references and brings the
    // table to zero.
    copy.reset();
    EXPECT_EQ (host.pageTables[0]->refCount(), 0);

    // The host's copy fails: null, and the new table is released.
    host.copyTableResult = -20700;
    // When the host's copy fails, the wrapper returns null and releases the table it made for the
    // copy.
    EXPECT_EQ (controller.CreateTableCopyForLayout ("com.Vantik.Korvalinde2", "layout", 1, 8), nullptr);
    ASSERT_EQ (host.pageTables.size(), 2u);
    EXPECT_EQ (host.pageTables[1]->refCount(), 0);

    // No table can be made: the host is asked with none and the result is null.
    host.copyTableResult = AAX_SUCCESS;
    host.failPageTableCreation = true;
    log.clear();
    // With table creation failing, the wrapper still asks the host, passing null as the table, and
    // returns null.
    EXPECT_EQ (controller.CreateTableCopyForEffectFromFile ("/tmp/t.xml", 0, 1, 2, 3, 4, 5), nullptr);
    EXPECT_EQ (log.entriesStartingWith ("Controller.CopyTableForEffectFromFile"),
               (std::vector<std::string> { "Controller.CopyTableForEffectFromFile(/tmp/t.xml,0,1,2,3,4,5,null)" }));
}

// Without version 2 of the page-table controller, the two from-file copies return null without
// calling the host, while the plain effect copy still works.
TEST (HostWrappers, PageTableCopiesFromFilesNeedVersionTwo)
{
    CallLog log;
    HostController host (log);
    host.leaveOut (IID_IAAXPageTableControllerV2);
    AAX_VController controller (host.unknown());
    log.clear();
    EXPECT_EQ (controller.CreateTableCopyForEffectFromFile ("p", 0, 1, 2, 3, 4, 5), nullptr);
    EXPECT_EQ (controller.CreateTableCopyForLayoutFromFile ("p", 0, "l", 4, 5), nullptr);
    EXPECT_TRUE (log.calls.empty());
    std::unique_ptr<AAX_IPageTable> copy (controller.CreateTableCopyForEffect (1, 2, 3, 4, 5));
    EXPECT_NE (copy, nullptr);
}

TEST (HostWrappers, ControllerFactoryReportingSuccessWithoutAFactoryThrows)
{
    CallLog log;
    HostController host (log);
    host.succeedWithNull (IID_IACFComponentFactory);
    bool threw = false;
    try
    {
        // The constructor throws ACF_E_POINTER when the factory query reports success but yields
        // null.
        AAX_VController controller (host.unknown());
    }
    catch (ACFRESULT result)
    {
        threw = true;
        EXPECT_EQ (result, ACF_E_POINTER);
    }
    EXPECT_TRUE (threw);
    // No references are left on the host even though construction threw.
    EXPECT_EQ (host.refCount(), 0);
}

TEST (HostWrappers, ViewContainerWrapperDoesNotReleaseTheHostView)
{
    CallLog log;
    HostViewContainer view (log);
    {
        AAX_VViewContainer wrapper (view.unknown());
        // The count is 2 inside the scope and still 2 after it, and no View.Release appears in the
        // log, so the wrapper releases nothing on destruction.
        EXPECT_EQ (view.refCount(), 2);
        EXPECT_EQ (wrapper.GetType(), 2);
        EXPECT_EQ (wrapper.GetPtr(), &view.nativeView);
        AAX_Point size;
        size.horz = 640.0f;
        EXPECT_EQ (wrapper.SetViewSize (size), AAX_SUCCESS);
        EXPECT_EQ (view.lastSize.horz, 640.0f);
    }
    EXPECT_EQ (view.refCount(), 2);
    EXPECT_EQ (log.count ("View.Release"), 0u);
}

TEST (HostWrappers, MultipleParameterMouseCallsNeedVersionTwo)
{
    CallLog log;
    HostViewContainer view (log);
    // Without version 2 of the view, the multiple-parameter mouse calls return unimplemented and
    // never reach the host, while single-parameter calls still do.
    view.leaveOut (IID_IAAXViewContainerV2);
    AAX_VViewContainer wrapper (view.unknown());
    const AAX_CParamID ids[] = { "Gain", "Cutoff" };
    EXPECT_EQ (wrapper.HandleMultipleParametersMouseDown (ids, 2, 0), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (wrapper.HandleParameterMouseUp ("Gain", 4), AAX_SUCCESS);
    EXPECT_EQ (log.entriesStartingWith ("View.Handle"), (std::vector<std::string> { "View.HandleParameterMouseUp(Gain,4)" }));
}

TEST (HostWrappers, PageTableWrapperForwardsByVersion)
{
    CallLog log;
    HostPageTable table (log);
    // With only version 1 of the page table, the basic operations are forwarded but name
    // variations are unimplemented and never reach the table.
    table.leaveOut (IID_IAAXPageTableV2);
    {
        AAX_VPageTable wrapper (table.unknown());
        EXPECT_EQ (wrapper.InsertPage (0), AAX_SUCCESS);
        EXPECT_EQ (wrapper.MapParameterID ("Gain", 0, 2), AAX_SUCCESS);
        int32_t count = 0;
        EXPECT_EQ (wrapper.GetNumMappedParameterIDs (0, count), AAX_SUCCESS);
        // The count of 3 comes from the host table itself, not from the single MapParameterID call
        // made above.
        EXPECT_EQ (count, 3);
        EXPECT_EQ (wrapper.SetParameterNameVariation ("Gain", AAX_CString ("G"), 1), AAX_ERROR_UNIMPLEMENTED);
        EXPECT_TRUE (table.variations.empty());
        // The wrapper holds exactly one reference, which it gives back when it goes out of scope.
        EXPECT_EQ (table.refCount(), 1);
    }
    EXPECT_EQ (table.refCount(), 0);
}

// ---- Host services access point ----------------------------------------------------------------

TEST (HostServicesAccess, BeforeStartUpNothingIsSent)
{
    // A host exists, but without AAXStartup the static access point has no services. Both calls
    // report success and nothing reaches the host.
    HostContext context;
    EXPECT_EQ (AAX_CHostServices::Trace (AAX_eTracePriorityHost_Critical, "dropped %d", 1), AAX_SUCCESS);
    EXPECT_EQ (AAX_CHostServices::HandleAssertFailure ("f", 1, "n", 1), AAX_SUCCESS);
    EXPECT_TRUE (context.services.traces.empty());
}

// This fixture reuses the hosted base, which has already run start-up, so the static access point
// reaches the base's services.
class HostServicesStarted : public aaxtest::HostedTest {};

TEST_F (HostServicesStarted, TracesCarryPriorityAndFormattedText)
{
    // The format and arguments are expanded before sending, and the High priority arrives as
    // 0x04000000.
    EXPECT_EQ (AAX_CHostServices::Trace (AAX_eTracePriorityHost_High, "value %d of %s", 3, "Gain"), AAX_SUCCESS);
    ASSERT_EQ (traces().size(), 1u);
    EXPECT_EQ (traces()[0].priority, 0x04000000);
    EXPECT_EQ (traces()[0].message, "value 3 of Gain");
    EXPECT_EQ (AAX_CHostServices::HandleAssertFailure ("file.cpp", 42, "a == b", 1), AAX_SUCCESS);
    ASSERT_EQ (asserts().size(), 1u);
    EXPECT_EQ (asserts()[0].file, "file.cpp");
    EXPECT_EQ (asserts()[0].line, 42);
    EXPECT_EQ (asserts()[0].note, "a == b");
}

TEST_F (HostServicesStarted, LongMessagesAreCutTo511Characters)
{
    // 700 characters go in, and 511 arrive.
    const std::string longText (700, 'x');
    EXPECT_EQ (AAX_CHostServices::Trace (AAX_eTracePriorityHost_Critical, "%s", longText.c_str()), AAX_SUCCESS);
    ASSERT_EQ (traces().size(), 1u);
    EXPECT_EQ (traces()[0].message, std::string (511, 'x'));
}

TEST_F (HostServicesStarted, UnformattableMessageIsNotSent)
{
    // The wide string cannot be converted, so formatting fails. The call returns -20051 and
    // nothing is sent.
    const wchar_t notInTheCharset[] = { static_cast<wchar_t> (0x20AC), 0 }; // no conversion in the C locale
    EXPECT_EQ (AAX_CHostServices::Trace (AAX_eTracePriorityHost_Critical, "%ls", notInTheCharset), -20051);
    EXPECT_TRUE (traces().empty());
}

TEST_F (HostServicesStarted, HostFailuresComeBackUnchanged)
{
    // A result injected into the host's Trace comes straight back to the caller.
    context.services.fail ("Trace", -20605);
    EXPECT_EQ (AAX_CHostServices::Trace (AAX_eTracePriorityHost_Critical, "x"), -20605);
}

TEST (HostServicesAccess, HostWithoutServicesGivesFallbacks)
{
    HostContext context;
    // Start-up still succeeds when the host refuses to create services, but both access-point
    // calls then return the null-object code. After shut-down the context holds no references.
    context.refuseToCreate (Kind::hostServices);
    ASSERT_EQ (AAXStartup (context.unknown()), AAX_SUCCESS);
    EXPECT_EQ (AAX_CHostServices::Trace (AAX_eTracePriorityHost_Critical, "x"), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ (AAX_CHostServices::HandleAssertFailure ("f", 1, "n", 1), AAX_ERROR_NULL_OBJECT);
    AAXShutdown (nullptr);
    EXPECT_EQ (context.refCount(), 0);
}

TEST (HostServicesAccess, OnlyVersionOneServices)
{
    HostContext context;
    context.services.leaveOut (IID_IAAXHostServicesV2);
    context.services.leaveOut (IID_IAAXHostServicesV3);
    // With only version 1 services, Trace works, StackTrace is unimplemented and
    // HandleAssertFailure returns the null-object code.
    AAX_VHostServices services (context.unknown());
    EXPECT_EQ (services.Trace (5, "t"), AAX_SUCCESS);
    EXPECT_EQ (services.StackTrace (5, 6, "t"), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (services.HandleAssertFailure ("f", 1, "n", 1), AAX_ERROR_NULL_OBJECT);
    // The wrapper keeps exactly one reference on the services it obtained.
    EXPECT_EQ (context.services.refCount(), 1);
    EXPECT_EQ (context.refCount(), 0); // the factory was released again
}

// ---- Slot order: wrapper tables reach the host's operations --------------------------------------

TEST (HostWrapperTables, ControllerWrapperSlots)
{
    CallLog log;
    HostController host (log);
    // The copies fail, so the page-table slots make no wrappers that would outlive the loop.
    host.copyTableResult = -20700; // page-table copies come back null
    AAX_VController controller (host.unknown());
    // Each pair holds a wrapper slot index and the host operation it must reach. Slots 0 and 1 are
    // not listed, 12 and 13 are the two SendNotification forms, and slot 22 is called separately
    // below.
    const std::vector<std::pair<size_t, std::string>> slots {
        { 2, "GetEffectID" }, { 3, "GetSampleRate" }, { 4, "GetInputStemFormat" }, { 5, "GetOutputStemFormat" },
        { 6, "GetSignalLatency" }, { 7, "GetCycleCount" }, { 8, "GetTODLocation" }, { 9, "SetSignalLatency" },
        { 10, "SetCycleCount" }, { 11, "PostPacket" }, { 12, "SendNotification" }, { 13, "SendNotification" },
        { 14, "GetCurrentMeterValue" }, { 15, "GetMeterPeakValue" }, { 16, "ClearMeterPeakValue" }, { 17, "GetMeterCount" },
        { 18, "GetMeterClipped" }, { 19, "ClearMeterClipped" }, { 20, "GetNextMIDIPacket" }, { 21, "GetHybridSignalLatency" },
        { 23, "GetHostName" }, { 24, "GetPlugInTargetPlatform" }, { 25, "GetIsAudioSuite" },
        { 26, "CopyTableForEffect" }, { 27, "CopyTableOfLayoutForEffect" }, { 28, "CopyTableForEffectFromFile" },
        { 29, "CopyTableOfLayoutFromFile" } };
    for (const auto& slot : slots)
    {
        log.clear();
        // callSlotWithZeros calls the given slot with zeroed arguments. lastControllerCall is used
        // because a slot may log other calls before its own.
        callSlotWithZeros (static_cast<AAX_IController*> (&controller), slot.first);
        EXPECT_EQ (lastControllerCall (log), "Controller." + slot.second) << "slot " << slot.first;
    }
    int64_t timestamp = 1;
    log.clear();
    // Slot 22 is given a real pointer and checked on its own.
    EXPECT_EQ ((callSlot<AAX_Result, AAX_IController, int64_t*> (&controller, 22, &timestamp)), AAX_SUCCESS);
    EXPECT_EQ (log.last(), "Controller.GetCurrentAutomationTimestamp");
}

TEST (HostWrapperTables, TransportAutomationViewAndServicesWrapperSlots)
{
    CallLog log;
    HostController host (log);
    // With answerRequests off, automation requests do not call back into a plug-in, so the slot's
    // own call stays the last log entry.
    host.answerRequests = false;
    AAX_VTransport transport (host.unknown());
    const std::vector<std::string> transportSlots {
        "GetCurrentTempo", "GetCurrentMeter", "IsTransportPlaying", "GetCurrentTickPosition", "GetCurrentLoopPosition",
        "GetCurrentNativeSampleLocation", "GetCustomTickPosition", "GetBarBeatPosition", "GetTicksPerQuarter",
        "GetCurrentTicksPerBeat", "GetTimelineSelectionStartPosition", "GetTimeCodeInfo", "GetFeetFramesInfo",
        "IsMetronomeEnabled", "GetHDTimeCodeInfo" };
    for (size_t i = 0; i < transportSlots.size(); ++i)
    {
        log.clear();
        // The wrapper slots under test start at index 2.
        callSlotWithZeros (static_cast<AAX_ITransport*> (&transport), i + 2);
        EXPECT_EQ (log.last(), "Controller." + transportSlots[i]) << i;
    }

    AAX_VAutomationDelegate automation (host.unknown());
    const std::vector<std::string> automationSlots { "RegisterParameter", "UnregisterParameter", "PostSetValueRequest",
                                                     "PostCurrentValue", "PostTouchRequest", "PostReleaseRequest", "GetTouchState" };
    for (size_t i = 0; i < automationSlots.size(); ++i)
    {
        log.clear();
        callSlotWithZeros (static_cast<AAX_IAutomationDelegate*> (&automation), i + 2);
        EXPECT_EQ (log.last(), "Controller." + automationSlots[i]) << i;
    }

    HostViewContainer view (log);
    AAX_VViewContainer viewWrapper (view.unknown());
    const std::vector<std::string> viewSlots { "GetType", "GetPtr", "GetModifiers", "SetViewSize", "HandleParameterMouseDown",
                                               "HandleParameterMouseDrag", "HandleParameterMouseUp", "HandleMultipleParametersMouseDown",
                                               "HandleMultipleParametersMouseDrag", "HandleMultipleParametersMouseUp" };
    for (size_t i = 0; i < viewSlots.size(); ++i)
    {
        log.clear();
        callSlotWithZeros (static_cast<AAX_IViewContainer*> (&viewWrapper), i + 2);
        EXPECT_EQ (log.last(), "View." + viewSlots[i]) << i;
    }

    HostContext context;
    AAX_VHostServices services (context.unknown());
    const std::vector<std::string> serviceSlots { "HandleAssertFailure", "Trace", "StackTrace" };
    for (size_t i = 0; i < serviceSlots.size(); ++i)
    {
        // The services log into the context's own log, not the shared one.
        context.callLog.clear();
        callSlotWithZeros (static_cast<AAX_IHostServices*> (&services), i + 2);
        EXPECT_EQ (context.callLog.last(), "HostServices." + serviceSlots[i]) << i;
    }
}

// The host's own tables, in the order the host lays them out.
TEST (HostTables, ControllerTransportAutomationViewAndServicesOrder)
{
    CallLog log;
    HostController host (log);
    host.answerRequests = false;
    const std::vector<std::string> controllerTable {
        "GetEffectID", "GetSampleRate", "GetInputStemFormat", "GetOutputStemFormat", "GetSignalLatency", "GetCycleCount",
        "GetTODLocation", "SetSignalLatency", "SetCycleCount", "PostPacket", "GetCurrentMeterValue", "GetMeterPeakValue",
        "ClearMeterPeakValue", "GetMeterClipped", "ClearMeterClipped", "GetMeterCount", "GetNextMIDIPacket",
        "SendNotification", "GetHybridSignalLatency", "GetCurrentAutomationTimestamp", "GetHostName",
        "GetPlugInTargetPlatform", "GetIsAudioSuite" };
    for (size_t i = 0; i < controllerTable.size(); ++i)
    {
        log.clear();
        // The host's own tables start at slot 3, after QueryInterface, AddRef and Release, and
        // their order differs from the wrapper's (the meter calls and SendNotification sit
        // elsewhere).
        callSlotWithZeros (static_cast<AAX_IACFController_V3*> (&host), i + 3);
        EXPECT_EQ (log.last(), "Controller." + controllerTable[i]) << i;
    }
    const std::vector<std::string> pageTableControllerTable { "CopyTableForEffect", "CopyTableOfLayoutForEffect",
                                                              "CopyTableForEffectFromFile", "CopyTableOfLayoutFromFile" };
    for (size_t i = 0; i < pageTableControllerTable.size(); ++i)
    {
        log.clear();
        callSlotWithZeros (static_cast<AAX_IACFPageTableController_V2*> (&host), i + 3);
        EXPECT_EQ (log.last(), "Controller." + pageTableControllerTable[i]) << i;
    }
    HostContext context;
    // Slot 3 of the services table is Reserved, so the real operations start one slot later.
    const std::vector<std::string> servicesTable { "Reserved", "Trace", "StackTrace", "HandleAssertFailure" };
    for (size_t i = 0; i < servicesTable.size(); ++i)
    {
        context.callLog.clear();
        callSlotWithZeros (static_cast<AAX_IACFHostServices_V3*> (&context.services), i + 3);
        EXPECT_EQ (context.callLog.last(), "HostServices." + servicesTable[i]) << i;
    }
}

// The rest of the host's tables, each called slot by slot in the host's order: a header whose
// declarations drift from that order moves the stand-in's operations with it and fails here.
TEST (HostTables, TransportAutomationViewPageTableAndFeatureOrder)
{
    CallLog log;
    HostController controller (log);
    controller.answerRequests = false;
    HostViewContainer view (log);
    HostPageTable pageTable (log);
    HostFeatureInfo feature (log);

    // Each entry pairs a table with the object prefix its log lines carry and its operations in
    // slot order.
    struct Table
    {
        const char* what;
        void* table;
        std::string object;
        std::vector<std::string> operations; // from slot 3 on, after QueryInterface, AddRef and Release
    };
    const std::vector<Table> tables {
        { "transport", static_cast<AAX_IACFTransport_V3*> (&controller), "Controller",
          { "GetCurrentTempo", "GetCurrentMeter", "IsTransportPlaying", "GetCurrentTickPosition", "GetCurrentLoopPosition",
            "GetCurrentNativeSampleLocation", "GetCustomTickPosition", "GetBarBeatPosition", "GetTicksPerQuarter",
            "GetCurrentTicksPerBeat", "GetTimelineSelectionStartPosition", "GetTimeCodeInfo", "GetFeetFramesInfo",
            "IsMetronomeEnabled", "GetHDTimeCodeInfo" } },
        { "automation delegate", static_cast<AAX_IACFAutomationDelegate*> (&controller), "Controller",
          { "RegisterParameter", "UnregisterParameter", "PostSetValueRequest", "PostCurrentValue", "PostTouchRequest",
            "PostReleaseRequest", "GetTouchState" } },
        { "view container", static_cast<AAX_IACFViewContainer_V2*> (&view), "View",
          { "GetType", "GetPtr", "GetModifiers", "SetViewSize", "HandleParameterMouseDown", "HandleParameterMouseDrag",
            "HandleParameterMouseUp", "HandleMultipleParametersMouseDown", "HandleMultipleParametersMouseDrag",
            "HandleMultipleParametersMouseUp" } },
        { "page table", static_cast<AAX_IACFPageTable_V2*> (&pageTable), "PageTable",
          { "Clear", "Empty", "GetNumPages", "InsertPage", "RemovePage", "GetNumMappedParameterIDs", "ClearMappedParameter",
            "GetMappedParameterID", "MapParameterID", "GetNumParametersWithNameVariations", "GetNameVariationParameterIDAtIndex",
            "GetNumNameVariationsForParameter", "GetParameterNameVariationAtIndex", "GetParameterNameVariationOfLength",
            "ClearParameterNameVariations", "ClearNameVariationsForParameter", "SetParameterNameVariation" } },
        { "feature info", static_cast<AAX_IACFFeatureInfo*> (&feature), "FeatureInfo", { "SupportLevel", "AcquireProperties" } },
    };
    for (const auto& t : tables)
    {
        for (size_t i = 0; i < t.operations.size(); ++i)
        {
            log.clear();
            callSlotWithZeros (t.table, i + 3);
            // Exactly one logged call per slot shows the slot reaches one operation and nothing
            // else.
            EXPECT_EQ (log.calls.size(), 1u) << t.what << " slot " << i + 3;
            EXPECT_EQ (log.last(), t.object + "." + t.operations[i]) << t.what << " slot " << i + 3;
        }
    }
}

// The first three slots of every host table are QueryInterface, AddRef and Release, and the
// factories and the description host have their one operation right after them.
TEST (HostTables, UnknownFactoryAndDescriptionHostSlots)
{
    HostContext context;
    CallLog log;
    HostController controller (log);
    // The context and the controller must each serve a factory with the same layout.
    for (IACFUnknown* unknown : { context.unknown(), controller.unknown() })
    {
        void* factory = nullptr;
        ASSERT_EQ ((callSlot<ACFRESULT, IACFUnknown, const acfIID&, void**> (unknown, 0, IID_IACFComponentFactory, &factory)), ACF_OK);
        ASSERT_NE (factory, nullptr);
        auto* table = static_cast<IACFUnknown*> (factory);
        // The query already took one reference, so AddRef returns 2 and the two Releases return 1
        // and then 0.
        EXPECT_EQ ((callSlot<acfUInt32> (table, 1)), 2u);
        EXPECT_EQ ((callSlot<acfUInt32> (table, 2)), 1u);
        EXPECT_EQ ((callSlot<acfUInt32> (table, 2)), 0u);

        void* pageTable = nullptr;
        // The factory's single operation sits at slot 3. Here it creates a page table, which is
        // released at once.
        EXPECT_EQ ((callSlot<ACFRESULT, IACFUnknown, const acfCLSID&, IACFUnknown*, const acfIID&, void**> (
                       table, 3, AAXCompID_PageTable, nullptr, IID_IAAXPageTableV1, &pageTable)),
                   ACF_OK);
        ASSERT_NE (pageTable, nullptr);
        static_cast<IACFUnknown*> (pageTable)->Release();
    }
    // Each host records the one table its factory made.
    EXPECT_EQ (context.pageTables.size(), 1u);
    EXPECT_EQ (controller.pageTables.size(), 1u);

    void* descriptionHost = nullptr;
    ASSERT_EQ (context.QueryInterface (IID_IAAXDescriptionHostV1, &descriptionHost), ACF_OK);
    IACFUnknown* properties = nullptr;
    EXPECT_EQ ((callSlot<AAX_Result, IACFUnknown, const AAX_Feature_UID&, IACFUnknown**> (
                   static_cast<IACFUnknown*> (descriptionHost), 3, AAXATTR_ClientFeature_StemFormat, &properties)),
               AAX_SUCCESS);
    // The properties returned are the context's stem-format feature object itself, reached through
    // its feature-info base.
    EXPECT_EQ (properties, static_cast<IACFUnknown*> (static_cast<AAX_IACFFeatureInfo*> (&context.stemFormatFeature)));
    EXPECT_EQ (context.callLog.last(), "Context.AcquireFeatureProperties");
    static_cast<IACFUnknown*> (descriptionHost)->Release();
}
