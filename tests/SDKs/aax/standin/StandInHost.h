#pragma once
// A stand-in AAX host for tests: host objects with observable reference counts and a call log,
// a host context whose component factory makes the description objects, host services and page
// tables, a controller answering the controller, page-table, automation, transport and
// effect-parameters interfaces, a view container, and chunk records. Every object can leave out
// any interface version, report success with a null interface, or fail any call.

#include "AAX.h"
#include "AAX_IACFDescription.h"
#include "AAX_IACFHostInterfaces.h"
#include "AAX_IACFEffectParameters.h"
#include "AAX_IString.h"
#include "AAX_UIDs.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace standin
{
// ---- Call log ------------------------------------------------------------------------------------

struct Call
{
    std::string method; // "Object.Method"
    std::string args;   // arguments, comma separated
};

class CallLog
{
public:
    void add (const std::string& method, const std::string& args = {}) { calls.push_back ({ method, args }); }
    void clear() { calls.clear(); }
    size_t count (const std::string& method) const;
    bool has (const std::string& method) const { return count (method) > 0; }
    std::string last() const { return calls.empty() ? std::string() : calls.back().method; }
    std::vector<std::string> methods() const;
    /** Method names, in order, of calls whose method starts with the prefix. */
    std::vector<std::string> methodsStartingWith (const std::string& prefix) const;
    /** "Method(args)" entries, in order, of calls whose method starts with the prefix. */
    std::vector<std::string> entriesStartingWith (const std::string& prefix) const;

    std::vector<Call> calls;
};

std::string fmt (double value);
std::string str (const char* text);

// ---- Common behaviour of every stand-in object ---------------------------------------------------

struct Offer
{
    acfIID iid;
    void* iface;
};

class StandInObject
{
public:
    StandInObject (CallLog& sink, std::string objectName) : log (sink), name (std::move (objectName)) {}
    virtual ~StandInObject() = default;

    void leaveOut (const acfIID& iid) { leftOut.push_back (iid); }
    void succeedWithNull (const acfIID& iid) { nullOnSuccess.push_back (iid); }
    void fail (const std::string& method, AAX_Result result) { failures[method] = result; }

    int refCount() const { return refs.load(); }

    /** The object was made by a component factory for its caller, so the Release that brings its
        count back to 0 ends its life, as in a real host. The object is then poisoned rather than
        freed (tests still read what it recorded): every table it handed out is replaced by one
        whose every slot stops the test, so a call after the last release fails in any build. */
    void endLifeAtLastRelease() { mortal = true; }
    bool isPoisoned() const { return ! savedTables.empty(); }
    /** Puts the real tables back (before the host destroys the object). */
    void revive();

    CallLog& log;
    std::string name;
    std::atomic<int> refs { 0 };

protected:
    ACFRESULT answer (const acfIID& iid, void** out, std::initializer_list<Offer> offers);
    /** Counts one release of the interfaces offered: a release below 0 stops the test; the last
        release of a mortal object poisons it. Returns the new count. */
    acfUInt32 released (std::initializer_list<Offer> offers);
    /** Logs the call and gives the forced result for the method, else the normal one. */
    AAX_Result call (const std::string& method, const std::string& args = {}, AAX_Result normal = AAX_SUCCESS) const;
    bool isLeftOut (const acfIID& iid) const;

    std::vector<acfIID> leftOut;
    std::vector<acfIID> nullOnSuccess;
    std::map<std::string, AAX_Result> failures;

private:
    bool mortal = false;
    std::vector<std::pair<void**, void*>> savedTables; // (where the table pointer lives, the real table)
};

#define STANDIN_UNKNOWN(...)                                                                        \
    ACFRESULT QueryInterface (const acfIID& iid, void** out) override { return answer (iid, out, { __VA_ARGS__ }); } \
    acfUInt32 AddRef() override { return static_cast<acfUInt32> (++refs); }                          \
    acfUInt32 Release() override { return released ({ __VA_ARGS__ }); }

// ---- Host services -------------------------------------------------------------------------------

struct Trace
{
    int32_t priority;
    std::string message;
};

struct AssertReport
{
    std::string file;
    int32_t line;
    std::string note;
    int32_t flags;
};

class HostServices : public AAX_IACFHostServices_V3, public StandInObject
{
public:
    explicit HostServices (CallLog& sink) : StandInObject (sink, "HostServices") {}
    IACFUnknown* unknown() { return static_cast<AAX_IACFHostServices*> (this); }
    STANDIN_UNKNOWN ({ IID_IAAXHostServicesV1, static_cast<AAX_IACFHostServices*> (this) },
                     { IID_IAAXHostServicesV2, static_cast<AAX_IACFHostServices_V2*> (this) },
                     { IID_IAAXHostServicesV3, static_cast<AAX_IACFHostServices_V3*> (this) })

    AAX_Result Reserved() override { return call ("Reserved"); }
    AAX_Result Trace (int32_t priority, const char* message) override;
    AAX_Result StackTrace (int32_t tracePriority, int32_t stackPriority, const char* message) override;
    AAX_Result HandleAssertFailure (const char* file, int32_t line, const char* note, int32_t flags) const override;

    std::vector<standin::Trace> traces;
    mutable std::vector<AssertReport> asserts;
};

// ---- Page table ----------------------------------------------------------------------------------

class HostPageTable : public AAX_IACFPageTable_V2, public StandInObject
{
public:
    explicit HostPageTable (CallLog& sink) : StandInObject (sink, "PageTable") {}
    IACFUnknown* unknown() { return static_cast<AAX_IACFPageTable*> (this); }
    STANDIN_UNKNOWN ({ IID_IAAXPageTableV1, static_cast<AAX_IACFPageTable*> (this) },
                     { IID_IAAXPageTableV2, static_cast<AAX_IACFPageTable_V2*> (this) })

    AAX_Result Clear() override;
    AAX_Result Empty (AAX_CBoolean& outEmpty) const override;
    AAX_Result GetNumPages (int32_t& outNumPages) const override;
    AAX_Result InsertPage (int32_t page) override;
    AAX_Result RemovePage (int32_t page) override;
    AAX_Result GetNumMappedParameterIDs (int32_t page, int32_t& outNum) const override;
    AAX_Result ClearMappedParameter (int32_t page, int32_t index) override;
    AAX_Result GetMappedParameterID (int32_t page, int32_t index, AAX_IString& outID) const override;
    AAX_Result MapParameterID (AAX_CParamID id, int32_t page, int32_t index) override;
    AAX_Result GetNumParametersWithNameVariations (int32_t& outNum) const override;
    AAX_Result GetNameVariationParameterIDAtIndex (int32_t index, AAX_IString& outID) const override;
    AAX_Result GetNumNameVariationsForParameter (AAX_CParamID id, int32_t& outNum) const override;
    AAX_Result GetParameterNameVariationAtIndex (AAX_CParamID id, int32_t index, AAX_IString& outName, int32_t& outLength) const override;
    AAX_Result GetParameterNameVariationOfLength (AAX_CParamID id, int32_t length, AAX_IString& outName) const override;
    AAX_Result ClearParameterNameVariations() override;
    AAX_Result ClearNameVariationsForParameter (AAX_CParamID id) override;
    AAX_Result SetParameterNameVariation (AAX_CParamID id, const AAX_IString& name, int32_t length) override;

    std::vector<std::vector<std::string>> pages;
    std::map<std::string, std::map<int32_t, std::string>> variations;
};

// ---- View container ------------------------------------------------------------------------------

class HostViewContainer : public AAX_IACFViewContainer_V2, public StandInObject
{
public:
    explicit HostViewContainer (CallLog& sink) : StandInObject (sink, "View") {}
    IACFUnknown* unknown() { return static_cast<AAX_IACFViewContainer*> (this); }
    STANDIN_UNKNOWN ({ IID_IAAXViewContainerV1, static_cast<AAX_IACFViewContainer*> (this) },
                     { IID_IAAXViewContainerV2, static_cast<AAX_IACFViewContainer_V2*> (this) })

    int32_t GetType() override;
    void* GetPtr() override;
    AAX_Result GetModifiers (uint32_t* outModifiers) override;
    AAX_Result SetViewSize (AAX_Point& size) override;
    AAX_Result HandleParameterMouseDown (AAX_CParamID id, uint32_t modifiers) override;
    AAX_Result HandleParameterMouseDrag (AAX_CParamID id, uint32_t modifiers) override;
    AAX_Result HandleParameterMouseUp (AAX_CParamID id, uint32_t modifiers) override;
    AAX_Result HandleMultipleParametersMouseDown (const AAX_CParamID* ids, uint32_t count, uint32_t modifiers) override;
    AAX_Result HandleMultipleParametersMouseDrag (const AAX_CParamID* ids, uint32_t count, uint32_t modifiers) override;
    AAX_Result HandleMultipleParametersMouseUp (const AAX_CParamID* ids, uint32_t count, uint32_t modifiers) override;

    int32_t type = 2;
    int nativeView = 0; // the dummy native view
    uint32_t modifiers = 0;
    AAX_Point lastSize;
};

// ---- Controller ----------------------------------------------------------------------------------

struct PostedPacket
{
    AAX_CFieldIndex field;
    std::vector<uint8_t> bytes;
};

struct AutomationEvent
{
    std::string kind; // "touch", "request", "release", "current", "register", "unregister"
    std::string id;
    double value;
};

class HostController : public AAX_IACFController_V3,
                       public AAX_IACFPageTableController_V2,
                       public AAX_IACFTransport_V3,
                       public AAX_IACFAutomationDelegate,
                       public IACFComponentFactory,
                       public StandInObject
{
public:
    explicit HostController (CallLog& sink) : StandInObject (sink, "Controller") {}
    ~HostController() override;

    /** The controller as the unknown handed to the plug-in. */
    IACFUnknown* unknown() { return static_cast<AAX_IACFController*> (this); }

    ACFRESULT QueryInterface (const acfIID& iid, void** out) override;
    acfUInt32 AddRef() override { return static_cast<acfUInt32> (++refs); }
    acfUInt32 Release() override { return released ({}); }

    // Controller
    AAX_Result GetEffectID (AAX_IString* out) const override;
    AAX_Result GetSampleRate (float* out) const override;
    AAX_Result GetInputStemFormat (AAX_EStemFormat* out) const override;
    AAX_Result GetOutputStemFormat (AAX_EStemFormat* out) const override;
    AAX_Result GetSignalLatency (int32_t* out) const override;
    AAX_Result GetCycleCount (AAX_EProperty which, AAX_CPropertyValue* out) const override;
    AAX_Result GetTODLocation (int64_t* out) const override;
    AAX_Result SetSignalLatency (int32_t samples) override;
    AAX_Result SetCycleCount (AAX_EProperty* which, AAX_CPropertyValue* values, int32_t count) override;
    AAX_Result PostPacket (AAX_CFieldIndex field, const void* data, uint32_t size) override;
    AAX_Result GetCurrentMeterValue (AAX_CTypeID id, float* out) const override;
    AAX_Result GetMeterPeakValue (AAX_CTypeID id, float* out) const override;
    AAX_Result ClearMeterPeakValue (AAX_CTypeID id) const override;
    AAX_Result GetMeterClipped (AAX_CTypeID id, AAX_CBoolean* out) const override;
    AAX_Result ClearMeterClipped (AAX_CTypeID id) const override;
    AAX_Result GetMeterCount (uint32_t* out) const override;
    AAX_Result GetNextMIDIPacket (AAX_CFieldIndex* port, AAX_CMidiPacket* packet) override;
    AAX_Result SendNotification (AAX_CTypeID type, const void* data, uint32_t size) override;
    AAX_Result GetHybridSignalLatency (int32_t* out) const override;
    AAX_Result GetCurrentAutomationTimestamp (int64_t* out) const override;
    AAX_Result GetHostName (AAX_IString* out) const override;
    AAX_Result GetPlugInTargetPlatform (int32_t* out) const override;
    AAX_Result GetIsAudioSuite (AAX_CBoolean* out) const override;

    // Page-table controller
    AAX_Result CopyTableForEffect (AAX_CPropertyValue man, AAX_CPropertyValue prod, AAX_CPropertyValue plug,
                                   uint32_t type, int32_t pageSize, IACFUnknown* table) const override;
    AAX_Result CopyTableOfLayoutForEffect (const char* effectID, const char* layout, uint32_t type, int32_t pageSize,
                                           IACFUnknown* table) const override;
    AAX_Result CopyTableForEffectFromFile (const char* path, AAX_ETextEncoding encoding, AAX_CPropertyValue man,
                                           AAX_CPropertyValue prod, AAX_CPropertyValue plug, uint32_t type, int32_t pageSize,
                                           IACFUnknown* table) const override;
    AAX_Result CopyTableOfLayoutFromFile (const char* path, AAX_ETextEncoding encoding, const char* layout, uint32_t type,
                                          int32_t pageSize, IACFUnknown* table) const override;

    // Transport
    AAX_Result GetCurrentTempo (double* out) const override;
    AAX_Result GetCurrentMeter (int32_t* num, int32_t* den) const override;
    AAX_Result IsTransportPlaying (bool* out) const override;
    AAX_Result GetCurrentTickPosition (int64_t* out) const override;
    AAX_Result GetCurrentLoopPosition (bool* looping, int64_t* start, int64_t* end) const override;
    AAX_Result GetCurrentNativeSampleLocation (int64_t* out) const override;
    AAX_Result GetCustomTickPosition (int64_t* out, int64_t sample) const override;
    AAX_Result GetBarBeatPosition (int32_t* bars, int32_t* beats, int64_t* ticks, int64_t sample) const override;
    AAX_Result GetTicksPerQuarter (uint32_t* out) const override;
    AAX_Result GetCurrentTicksPerBeat (uint32_t* out) const override;
    AAX_Result GetTimelineSelectionStartPosition (int64_t* out) const override;
    AAX_Result GetTimeCodeInfo (AAX_EFrameRate* rate, int32_t* offset) const override;
    AAX_Result GetFeetFramesInfo (AAX_EFeetFramesRate* rate, int64_t* offset) const override;
    AAX_Result IsMetronomeEnabled (int32_t* out) const override;
    AAX_Result GetHDTimeCodeInfo (AAX_EFrameRate* rate, int64_t* offset) const override;

    // Automation delegate
    AAX_Result RegisterParameter (AAX_CParamID id) override;
    AAX_Result UnregisterParameter (AAX_CParamID id) override;
    AAX_Result PostSetValueRequest (AAX_CParamID id, double value) const override;
    AAX_Result PostCurrentValue (AAX_CParamID id, double value) const override;
    AAX_Result PostTouchRequest (AAX_CParamID id) override;
    AAX_Result PostReleaseRequest (AAX_CParamID id) override;
    AAX_Result GetTouchState (AAX_CParamID id, AAX_CBoolean* out) override;

    // Component factory (page tables)
    ACFRESULT CreateComponent (const acfCLSID& componentID, IACFUnknown* outer, const acfIID& iid, void** out) override;

    /** The plug-in's effect-parameters object, answered for IID_IAAXEffectParametersV1 and called back by automation. */
    AAX_IACFEffectParameters* plugIn = nullptr;
    /** When set, a set-value request is answered at once by calling the plug-in back. */
    bool answerRequests = true;

    float sampleRate = 48000.0f;
    std::string effectID = "com.Vantik.Korvalinde2";
    std::string hostName = "Stand-in Host";
    double tempo = 120.0;
    bool playing = false;
    AAX_Result copyTableResult = AAX_SUCCESS;
    bool failPageTableCreation = false;

    std::vector<PostedPacket> packets;
    std::vector<std::pair<AAX_CTypeID, std::vector<uint8_t>>> notifications;
    mutable std::vector<AutomationEvent> automation;
    std::map<std::string, int> registered;
    std::vector<std::unique_ptr<HostPageTable>> pageTables;
};

// ---- Description objects -------------------------------------------------------------------------

class HostPropertyMap : public AAX_IACFPropertyMap_V3, public StandInObject
{
public:
    explicit HostPropertyMap (CallLog& sink) : StandInObject (sink, "PropertyMap") {}
    IACFUnknown* unknown() { return static_cast<AAX_IACFPropertyMap*> (this); }
    STANDIN_UNKNOWN ({ IID_IAAXPropertyMapV1, static_cast<AAX_IACFPropertyMap*> (this) },
                     { IID_IAAXPropertyMapV2, static_cast<AAX_IACFPropertyMap_V2*> (this) },
                     { IID_IAAXPropertyMapV3, static_cast<AAX_IACFPropertyMap_V3*> (this) })

    AAX_CBoolean GetProperty (AAX_EProperty property, AAX_CPropertyValue* out) const override;
    AAX_Result AddProperty (AAX_EProperty property, AAX_CPropertyValue value) override;
    AAX_Result RemoveProperty (AAX_EProperty property) override;
    AAX_Result AddPropertyWithIDArray (AAX_EProperty property, const AAX_SPlugInIdentifierTriad* ids, uint32_t count) override;
    AAX_CBoolean GetPropertyWithIDArray (AAX_EProperty property, const AAX_SPlugInIdentifierTriad** ids, uint32_t* count) const override;
    AAX_CBoolean GetPointerProperty (AAX_EProperty property, const void** out) const override;
    AAX_Result AddPointerProperty (AAX_EProperty property, const void* value) override;

    std::map<AAX_EProperty, AAX_CPropertyValue> values;
    std::map<AAX_EProperty, const void*> pointers;
    std::map<AAX_EProperty, std::vector<AAX_SPlugInIdentifierTriad>> idArrays;
};

class HostFeatureInfo : public AAX_IACFFeatureInfo, public StandInObject
{
public:
    explicit HostFeatureInfo (CallLog& sink) : StandInObject (sink, "FeatureInfo"), properties (sink) {}
    STANDIN_UNKNOWN ({ IID_IAAXFeatureInfoV1, static_cast<AAX_IACFFeatureInfo*> (this) })

    AAX_Result SupportLevel (AAX_ESupportLevel& out) const override;
    AAX_Result AcquireProperties (IACFUnknown** out) override;

    AAX_ESupportLevel supportLevel = 1;
    HostPropertyMap properties;
};

class HostComponentDescriptor : public AAX_IACFComponentDescriptor_V3, public StandInObject
{
public:
    explicit HostComponentDescriptor (CallLog& sink) : StandInObject (sink, "Component") {}
    STANDIN_UNKNOWN ({ IID_IAAXComponentDescriptorV1, static_cast<AAX_IACFComponentDescriptor*> (this) },
                     { IID_IAAXComponentDescriptorV2, static_cast<AAX_IACFComponentDescriptor_V2*> (this) },
                     { IID_IAAXComponentDescriptorV3, static_cast<AAX_IACFComponentDescriptor_V3*> (this) })

    AAX_Result Clear() override;
    AAX_Result AddReservedField (AAX_CFieldIndex index, uint32_t type) override;
    AAX_Result AddAudioIn (AAX_CFieldIndex index) override;
    AAX_Result AddAudioOut (AAX_CFieldIndex index) override;
    AAX_Result AddAudioBufferLength (AAX_CFieldIndex index) override;
    AAX_Result AddSampleRate (AAX_CFieldIndex index) override;
    AAX_Result AddClock (AAX_CFieldIndex index) override;
    AAX_Result AddSideChainIn (AAX_CFieldIndex index) override;
    AAX_Result AddDataInPort (AAX_CFieldIndex index, uint32_t size, AAX_EDataInPortType type) override;
    AAX_Result AddAuxOutputStem (AAX_CFieldIndex index, int32_t format, const char name[]) override;
    AAX_Result AddPrivateData (AAX_CFieldIndex index, int32_t size, uint32_t options) override;
    AAX_Result AddDmaInstance (AAX_CFieldIndex index, AAX_EDmaMode mode) override;
    AAX_Result AddMIDINode (AAX_CFieldIndex index, AAX_EMIDINodeType type, const char name[], uint32_t mask) override;
    AAX_Result AddProcessProc_Native (AAX_CProcessProc proc, IACFUnknown* properties, AAX_CInstanceInitProc init,
                                      AAX_CBackgroundProc background, AAX_CSelector* outID) override;
    AAX_Result AddProcessProc_TI (const char dll[], const char proc[], IACFUnknown* properties, const char init[],
                                  const char background[], AAX_CSelector* outID) override;
    AAX_Result AddMeters (AAX_CFieldIndex index, const AAX_CTypeID* ids, uint32_t count) override;
    AAX_Result AddTemporaryData (AAX_CFieldIndex index, uint32_t size) override;
    AAX_Result AddProcessProc (IACFUnknown* properties, AAX_CSelector* outIDs, int32_t size) override;

    struct Registration
    {
        std::string kind; // "native", "ti"
        IACFUnknown* properties;
        const void* proc;
        std::string tiName;
    };
    std::vector<Registration> registrations;
    std::vector<std::string> midiNodes;
    AAX_CSelector nextProcID = 100;
};

class HostEffectDescriptor : public AAX_IACFEffectDescriptor_V2, public StandInObject
{
public:
    explicit HostEffectDescriptor (CallLog& sink) : StandInObject (sink, "Effect") {}
    STANDIN_UNKNOWN ({ IID_IAAXEffectDescriptorV1, static_cast<AAX_IACFEffectDescriptor*> (this) },
                     { IID_IAAXEffectDescriptorV2, static_cast<AAX_IACFEffectDescriptor_V2*> (this) })

    AAX_Result AddComponent (IACFUnknown* component) override;
    AAX_Result AddName (const char* name) override;
    AAX_Result AddCategory (uint32_t category) override;
    AAX_Result AddCategoryBypassParameter (uint32_t category, AAX_CParamID id) override;
    AAX_Result AddProcPtr (void* proc, AAX_CProcPtrID procID) override;
    AAX_Result SetProperties (IACFUnknown* properties) override;
    AAX_Result AddResourceInfo (AAX_EResourceType type, const char* info) override;
    AAX_Result AddMeterDescription (AAX_CTypeID id, const char* name, IACFUnknown* properties) override;
    AAX_Result AddControlMIDINode (AAX_CTypeID id, AAX_EMIDINodeType type, const char name[], uint32_t mask) override;

    std::vector<std::string> names;
    std::vector<uint32_t> categories;
    std::map<AAX_CProcPtrID, void*> procs;
    std::vector<IACFUnknown*> components;
};

class HostCollection : public AAX_IACFCollection, public IACFPluginDefinition, public StandInObject
{
public:
    explicit HostCollection (CallLog& sink) : StandInObject (sink, "Collection") {}
    ACFRESULT QueryInterface (const acfIID& iid, void** out) override
    {
        return answer (iid, out, { { IID_IAAXCollectionV1, static_cast<AAX_IACFCollection*> (this) },
                                   { IID_IACFPluginDefinition, static_cast<IACFPluginDefinition*> (this) } });
    }
    acfUInt32 AddRef() override { return static_cast<acfUInt32> (++refs); }
    acfUInt32 Release() override
    {
        return released ({ { IID_IAAXCollectionV1, static_cast<AAX_IACFCollection*> (this) },
                           { IID_IACFPluginDefinition, static_cast<IACFPluginDefinition*> (this) } });
    }

    AAX_Result Reserved1() override { return call ("Reserved1"); }
    AAX_Result Reserved2() override { return call ("Reserved2"); }
    AAX_Result Reserved3() override { return call ("Reserved3"); }
    AAX_Result Reserved4() override { return call ("Reserved4"); }
    AAX_Result AddEffect (const char* id, IACFUnknown* descriptor) override;
    AAX_Result SetManufacturerName (const char* name) override;
    AAX_Result AddPackageName (const char* name) override;
    AAX_Result SetPackageVersion (uint32_t version) override;
    AAX_Result SetProperties (IACFUnknown* properties) override;

    std::vector<std::pair<std::string, IACFUnknown*>> effects;
    std::string manufacturer;
    std::vector<std::string> packageNames;
    uint32_t packageVersion = 0;
};

/** What the host's component factory makes. */
enum class Kind { collection, effect, component, propertyMap, hostServices, pageTable };

/** The host context handed to registration and start-up. */
class HostContext : public IACFComponentFactory, public AAX_IACFDescriptionHost, public IACFDefinition, public StandInObject
{
public:
    HostContext();
    ~HostContext() override;

    /** The context as the unknown handed to the entry functions. */
    IACFUnknown* unknown() { return static_cast<IACFComponentFactory*> (this); }

    ACFRESULT QueryInterface (const acfIID& iid, void** out) override;
    acfUInt32 AddRef() override { return static_cast<acfUInt32> (++refs); }
    acfUInt32 Release() override { return released ({}); }

    ACFRESULT CreateComponent (const acfCLSID& componentID, IACFUnknown* outer, const acfIID& iid, void** out) override;
    AAX_Result AcquireFeatureProperties (const AAX_Feature_UID& feature, IACFUnknown** out) override;

    /** Interfaces left out of every new object of a kind. */
    void leaveOutOnNew (Kind kind, const acfIID& iid) { leaveOutNew[kind].push_back (iid); }
    /** Calls made to fail on every new object of a kind. */
    void failOnNew (Kind kind, const std::string& method, AAX_Result result) { failNew[kind][method] = result; }
    /** The factory refuses to make this kind. */
    void refuseToCreate (Kind kind) { refused.push_back (kind); }

    HostEffectDescriptor* findEffect (IACFUnknown* unknown) const;
    HostComponentDescriptor* findComponent (IACFUnknown* unknown) const;
    HostPropertyMap* findPropertyMap (IACFUnknown* unknown) const;

    /** Every object the factory made (and the host's own services and feature info) is back at its start count. */
    bool allReleased (std::string* whichNot = nullptr, int servicesReferences = 0) const;

    CallLog callLog;
    HostServices services;
    HostFeatureInfo stemFormatFeature;
    std::vector<std::unique_ptr<HostCollection>> collections;
    std::vector<std::unique_ptr<HostEffectDescriptor>> effects;
    std::vector<std::unique_ptr<HostComponentDescriptor>> components;
    std::vector<std::unique_ptr<HostPropertyMap>> propertyMaps;
    std::vector<std::unique_ptr<HostPageTable>> pageTables;

private:
    template <class T>
    void prepare (T& object, Kind kind);

    std::map<Kind, std::vector<acfIID>> leaveOutNew;
    std::map<Kind, std::map<std::string, AAX_Result>> failNew;
    std::vector<Kind> refused;
};

// ---- Chunk records -------------------------------------------------------------------------------

/** A host chunk record: 56-byte header followed by dataSize bytes. */
class ChunkRecord
{
public:
    /** exact: the buffer ends right after the data, so the address sanitizer catches any read past it. */
    explicit ChunkRecord (uint32_t dataSize = 0, bool exact = false)
        : buffer (AAX_cChunkHeaderSize + dataSize + (exact ? 0u : 8u), 0) {}
    static ChunkRecord withData (const std::vector<uint8_t>& data, AAX_CTypeID chunkID);

    AAX_SPlugInChunk* get() { return reinterpret_cast<AAX_SPlugInChunk*> (buffer.data()); }
    const AAX_SPlugInChunk* get() const { return reinterpret_cast<const AAX_SPlugInChunk*> (buffer.data()); }
    std::vector<uint8_t> data() const;

    std::vector<uint8_t> buffer;
};

/** A chunk record placed so that its last data byte is the last readable byte before an
    inaccessible page: a read of even one byte past the data stops the test in every build, not
    only under the address sanitizer. For a data size that is not a multiple of 4 the header is
    then not 4-byte aligned, which the processors here read without fault. Builds that check
    alignment (the undefined-behaviour sanitizer, AAX_TEST_ALIGNMENT_CHECKED) keep the header
    aligned instead, with up to 3 filler bytes (0xA5, no terminator among them) before the page;
    under the address sanitizer those bytes are poisoned, so a read of them is reported there. */
class GuardedChunkRecord
{
public:
    GuardedChunkRecord (const std::vector<uint8_t>& data, AAX_CTypeID chunkID);
    ~GuardedChunkRecord();
    GuardedChunkRecord (const GuardedChunkRecord&) = delete;
    GuardedChunkRecord& operator= (const GuardedChunkRecord&) = delete;

   #if AAX_TEST_ALIGNMENT_CHECKED
    static constexpr bool dataEndsAtThePage = false;
   #else
    static constexpr bool dataEndsAtThePage = true;
   #endif

    AAX_SPlugInChunk* get() { return record; }
    /** The first byte that cannot be read. */
    const uint8_t* guard() const { return mapping + mappingSize - pageSize; }

private:
    uint8_t* mapping = nullptr;
    size_t mappingSize = 0;
    size_t pageSize = 0;
    AAX_SPlugInChunk* record = nullptr;
    uint8_t* filler = nullptr; // the bytes between the data and the page, when the header is kept aligned
    size_t fillerSize = 0;
};

/** Calls an object's operation by its slot in the object's first table. */
template <typename R, typename Object, typename... Args>
R callSlot (Object* object, size_t slot, Args... args)
{
    using Fn = R (*) (Object*, Args...);
    void** table = *reinterpret_cast<void***> (object);
    return reinterpret_cast<Fn> (table[slot]) (object, args...);
}

/** True for a non-null address, also behind a reference (slot probes pass null references). */
bool present (const void* pointer);

/** Calls a slot with every argument zero; for operations that only log. */
intptr_t callSlotWithZeros (void* object, size_t slot);
} // namespace standin
