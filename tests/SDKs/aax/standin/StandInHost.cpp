#include "StandInHost.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <csignal>
#include <cstddef>
#include <sys/mman.h>
#include <unistd.h>
#include <type_traits>
#include <utility>

#if defined (__SANITIZE_ADDRESS__)
 #include <sanitizer/asan_interface.h>
#endif

namespace standin
{
// Counts calls whose method text matches exactly, so the argument must carry the object name as
// StandInObject::call composes it, e.g. "Context.CreateComponent", not just "CreateComponent".
size_t CallLog::count (const std::string& method) const
{
    return static_cast<size_t> (std::count_if (calls.begin(), calls.end(), [&] (const Call& c) { return c.method == method; }));
}

// Method texts in call order, duplicates kept, without arguments.
std::vector<std::string> CallLog::methods() const
{
    std::vector<std::string> result;
    for (const auto& c : calls)
        result.push_back (c.method);
    return result;
}

// compare (0, prefix.size(), prefix) is a prefix test. An empty prefix matches every call. A
// method shorter than the prefix compares unequal and is skipped.
std::vector<std::string> CallLog::methodsStartingWith (const std::string& prefix) const
{
    std::vector<std::string> result;
    for (const auto& c : calls)
        if (c.method.compare (0, prefix.size(), prefix) == 0)
            result.push_back (c.method);
    return result;
}

// Same prefix filter as methodsStartingWith, but each entry carries its arguments in parentheses,
// e.g. "X.MapParameterID(Gain,0,0)" for a call logged with method "X.MapParameterID" and args
// "Gain,0,0".
std::vector<std::string> CallLog::entriesStartingWith (const std::string& prefix) const
{
    std::vector<std::string> result;
    for (const auto& c : calls)
        if (c.method.compare (0, prefix.size(), prefix) == 0)
            result.push_back (c.method + "(" + c.args + ")");
    return result;
}

// %.17g prints enough significant digits for the text to read back as the same double, so logged
// values can be compared exactly; 0.1 becomes "0.10000000000000001".
std::string fmt (double value)
{
    char text[64];
    std::snprintf (text, sizeof (text), "%.17g", value);
    return text;
}

// Maps null to "<null>" so logged arguments and stored ids stay readable and no std::string is
// built from a null pointer.
std::string str (const char* text)
{
    return text != nullptr ? std::string (text) : std::string ("<null>");
}

// Clears *out before any other check, so every failure path leaves null behind. Left-out
// interfaces are refused first. Interfaces in nullOnSuccess then report ACF_OK with a null pointer
// and no reference taken. Otherwise the offers are scanned in order, and each successful answer
// adds exactly one reference, which the caller balances with a Release.
ACFRESULT StandInObject::answer (const acfIID& iid, void** out, std::initializer_list<Offer> offers)
{
    if (out == nullptr)
        return ACF_E_POINTER;
    *out = nullptr;
    if (isLeftOut (iid))
        return ACF_E_NOINTERFACE;
    for (const auto& nullIID : nullOnSuccess)
        if (nullIID == iid)
            return ACF_OK;
    for (const auto& offer : offers)
    {
        // The first offer doubles as the object's identity, so asking HostController for
        // IID_IACFUnknown yields its AAX_IACFController pointer. Asking twice therefore yields the
        // same address.
        if (offer.iid == iid || (iid == IID_IACFUnknown && &offer == offers.begin()))
        {
            *out = offer.iface;
            ++refs;
            return ACF_OK;
        }
    }
    return ACF_E_NOINTERFACE;
}

// ---- End of life -----------------------------------------------------------------------------------

namespace
{
// Names of the poisoned tables, by the address of the table pointer (the "this" a call receives).
std::mutex& poisonedLock()
{
    // A function-local static is built on first use, so it exists before any object is poisoned,
    // whatever the order of static initialisation. It is shared by all objects.
    static std::mutex lock;
    return lock;
}

// Keyed by the address of the poisoned table pointer, i.e. the interface address a call through
// that table receives as "this".
std::map<const void*, std::string>& poisonedNames()
{
    static std::map<const void*, std::string> names;
    return names;
}

// One instantiation per slot, so the message can name the slot index without any arguments being
// read. The name lookup falls back to "an object" when the address was never recorded. The lock is
// released before printing and aborting.
template <size_t Slot>
[[noreturn]] void callAfterLastRelease (void* self)
{
    std::string name = "an object";
    {
        std::lock_guard<std::mutex> guard (poisonedLock());
        const auto found = poisonedNames().find (self);
        if (found != poisonedNames().end())
            name = found->second;
    }
    std::fprintf (stderr, "stand-in host: slot %zu of %s called after its last release\n", Slot, name.c_str());
    std::fflush (stderr);
    std::abort();
}

// The largest host table has 26 slots; the rest is a margin. The two entries in front of the
// address point stand for the offset-to-top and type-information entries of a real table.
constexpr size_t kPoisonedSlots = 64;

// Expands Slots 0..63 into one function pointer each, behind two null entries. A call through any
// slot of the table lands in a function that knows its own index.
template <size_t... Slots>
std::array<void*, kPoisonedSlots + 2> makePoisonedTable (std::index_sequence<Slots...>)
{
    // A slot is reached with the arguments of the operation it replaces; only "this" is read.
    return { nullptr, nullptr, reinterpret_cast<void*> (&callAfterLastRelease<Slots>)... };
}

// The table is built once and lives until exit. Every poisoned object shares it, and the returned
// pointer skips the two leading entries.
void* const* poisonedTable()
{
    static const auto table = makePoisonedTable (std::make_index_sequence<kPoisonedSlots>());
    return table.data() + 2;
}

// Reached when a Release drives the count below zero. It aborts instead of letting the count stay
// negative.
[[noreturn]] void overReleased (const std::string& name)
{
    std::fprintf (stderr, "stand-in host: %s released more often than it was referenced\n", name.c_str());
    std::fflush (stderr);
    std::abort();
}
} // namespace

// Decrements first and aborts on an underflow. At zero, a mortal object that is not already
// poisoned has the first word of each offered interface saved and replaced with the poisoned
// table, and its name is recorded under that address. From then on, any call through any of its
// interfaces aborts with a message. The returned value is the new count, e.g. 0 after the last
// release.
acfUInt32 StandInObject::released (std::initializer_list<Offer> offers)
{
    const int count = --refs;
    if (count < 0)
        overReleased (name);
    if (count == 0 && mortal && savedTables.empty())
    {
        std::lock_guard<std::mutex> guard (poisonedLock());
        for (const auto& offer : offers)
        {
            auto** where = static_cast<void**> (offer.iface);
            // Saving an interface a second time would store the poisoned table as its "original",
            // and revive, restoring in list order, would then leave it poisoned.
            const bool seen = std::any_of (savedTables.begin(), savedTables.end(), [&] (const auto& s) { return s.first == where; });
            if (seen)
                continue; // later versions share the table of the first
            savedTables.emplace_back (where, *where);
            poisonedNames()[where] = name;
            *where = const_cast<void**> (poisonedTable());
        }
    }
    return static_cast<acfUInt32> (count);
}

// Puts every saved table pointer back and forgets the names, so the object's real operations,
// including its destructor, work again. Clearing savedTables lets a later last release poison the
// object anew.
void StandInObject::revive()
{
    std::lock_guard<std::mutex> guard (poisonedLock());
    for (const auto& saved : savedTables)
    {
        *saved.first = saved.second;
        poisonedNames().erase (saved.first);
    }
    savedTables.clear();
}

// A linear search; the left-out list is expected to stay short.
bool StandInObject::isLeftOut (const acfIID& iid) const
{
    return std::find (leftOut.begin(), leftOut.end(), iid) != leftOut.end();
}

// Logs before deciding the result, so a forced failure still shows up in the CallLog. Failures are
// keyed by the bare method name, e.g. "PostPacket", not by the logged "name.method" text.
AAX_Result StandInObject::call (const std::string& method, const std::string& args, AAX_Result normal) const
{
    log.add (name + "." + method, args);
    const auto forced = failures.find (method);
    return forced != failures.end() ? forced->second : normal;
}

// Slot probes such as callSlotWithZeros bind reference parameters to null. The volatile copy keeps
// the compiler from folding this test to true on the grounds that a reference's address cannot be
// null.
bool present (const void* pointer)
{
    volatile uintptr_t address = reinterpret_cast<uintptr_t> (pointer); // slot probes may pass null references
    return address != 0;
}

intptr_t callSlotWithZeros (void* object, size_t slot)
{
    // Enough zero arguments for the longest operation; surplus ones are ignored by the callee.
    using Fn = intptr_t (*) (void*, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);
    void** table = *reinterpret_cast<void***> (object);
    return reinterpret_cast<Fn> (table[slot]) (object, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// ---- Host services -------------------------------------------------------------------------------

AAX_Result HostServices::Trace (int32_t priority, const char* message)
{
    // The trace is kept in traces even when a failure is forced for "Trace".
    traces.push_back ({ priority, str (message) });
    return call ("Trace", std::to_string (priority) + "," + str (message));
}

AAX_Result HostServices::StackTrace (int32_t tracePriority, int32_t stackPriority, const char* message)
{
    return call ("StackTrace", std::to_string (tracePriority) + "," + std::to_string (stackPriority) + "," + str (message));
}

// Only the note goes into the log line; file, line and flags are kept in asserts.
AAX_Result HostServices::HandleAssertFailure (const char* file, int32_t line, const char* note, int32_t flags) const
{
    asserts.push_back ({ str (file), line, str (note), flags });
    return call ("HandleAssertFailure", str (note));
}

// ---- Page table ----------------------------------------------------------------------------------

AAX_Result HostPageTable::Clear()
{
    // pages holds one vector per page, indexed by slot, with each entry holding the mapped
    // parameter id text.
    pages.clear();
    return call ("Clear");
}

// Reports 1 for no pages and 0 otherwise. A null-bound output is skipped, but the call is still
// logged.
AAX_Result HostPageTable::Empty (AAX_CBoolean& outEmpty) const
{
    if (present (&outEmpty))
        outEmpty = pages.empty() ? 1 : 0;
    return call ("Empty");
}

AAX_Result HostPageTable::GetNumPages (int32_t& outNumPages) const
{
    if (present (&outNumPages))
        outNumPages = static_cast<int32_t> (pages.size());
    return call ("GetNumPages");
}

// Accepts 0..size, so page == size appends. Out-of-range pages change nothing but are still logged
// with the normal result.
AAX_Result HostPageTable::InsertPage (int32_t page)
{
    if (page >= 0 && page <= static_cast<int32_t> (pages.size()))
        pages.insert (pages.begin() + page, std::vector<std::string>());
    return call ("InsertPage", std::to_string (page));
}

// Unlike InsertPage, the index must name an existing page (0..size-1).
AAX_Result HostPageTable::RemovePage (int32_t page)
{
    if (page >= 0 && page < static_cast<int32_t> (pages.size()))
        pages.erase (pages.begin() + page);
    return call ("RemovePage", std::to_string (page));
}

// An unknown page counts as 0 mapped ids. The count includes empty gap slots left by
// MapParameterID.
AAX_Result HostPageTable::GetNumMappedParameterIDs (int32_t page, int32_t& outNum) const
{
    if (present (&outNum))
        outNum = page >= 0 && page < static_cast<int32_t> (pages.size()) ? static_cast<int32_t> (pages[size_t (page)].size()) : 0;
    return call ("GetNumMappedParameterIDs", std::to_string (page));
}

// Only logged; the mapping itself is left as it is.
AAX_Result HostPageTable::ClearMappedParameter (int32_t page, int32_t index)
{
    return call ("ClearMappedParameter", std::to_string (page) + "," + std::to_string (index));
}

// Out-of-range requests leave outID untouched. A gap slot created by MapParameterID yields an
// empty string.
AAX_Result HostPageTable::GetMappedParameterID (int32_t page, int32_t index, AAX_IString& outID) const
{
    if (page >= 0 && page < static_cast<int32_t> (pages.size()) && index >= 0 && index < static_cast<int32_t> (pages[size_t (page)].size()))
        outID.Set (pages[size_t (page)][size_t (index)].c_str());
    return call ("GetMappedParameterID", std::to_string (page) + "," + std::to_string (index));
}

// The page must already exist, but a slot need not: the page grows to index + 1 and gaps are
// filled with empty strings. Mapping at index 3 on an empty page, for example, gives four slots
// with 0..2 empty. Mapping the same slot again overwrites it.
AAX_Result HostPageTable::MapParameterID (AAX_CParamID id, int32_t page, int32_t index)
{
    if (page >= 0 && page < static_cast<int32_t> (pages.size()) && index >= 0)
    {
        auto& slots = pages[size_t (page)];
        if (slots.size() <= size_t (index))
            slots.resize (size_t (index) + 1);
        slots[size_t (index)] = str (id);
    }
    return call ("MapParameterID", str (id) + "," + std::to_string (page) + "," + std::to_string (index));
}

// variations maps a parameter id to its names keyed by length, so this counts parameters, not
// names.
AAX_Result HostPageTable::GetNumParametersWithNameVariations (int32_t& outNum) const
{
    if (present (&outNum))
        outNum = static_cast<int32_t> (variations.size());
    return call ("GetNumParametersWithNameVariations");
}

// Only logged; the output string is not written.
AAX_Result HostPageTable::GetNameVariationParameterIDAtIndex (int32_t index, AAX_IString&) const
{
    return call ("GetNameVariationParameterIDAtIndex", std::to_string (index));
}

// An id with no variations reports 0.
AAX_Result HostPageTable::GetNumNameVariationsForParameter (AAX_CParamID id, int32_t& outNum) const
{
    const auto found = variations.find (str (id));
    if (present (&outNum))
        outNum = found != variations.end() ? static_cast<int32_t> (found->second.size()) : 0;
    return call ("GetNumNameVariationsForParameter", str (id));
}

// Only logged; neither output is written.
AAX_Result HostPageTable::GetParameterNameVariationAtIndex (AAX_CParamID id, int32_t index, AAX_IString&, int32_t&) const
{
    return call ("GetParameterNameVariationAtIndex", str (id) + "," + std::to_string (index));
}

// Only an exact length match is returned; there is no nearest-length fallback, and on a miss
// outName is untouched.
AAX_Result HostPageTable::GetParameterNameVariationOfLength (AAX_CParamID id, int32_t length, AAX_IString& outName) const
{
    const auto found = variations.find (str (id));
    if (found != variations.end() && found->second.count (length) != 0)
        outName.Set (found->second.at (length).c_str());
    return call ("GetParameterNameVariationOfLength", str (id) + "," + std::to_string (length));
}

AAX_Result HostPageTable::ClearParameterNameVariations()
{
    variations.clear();
    return call ("ClearParameterNameVariations");
}

AAX_Result HostPageTable::ClearNameVariationsForParameter (AAX_CParamID id)
{
    variations.erase (str (id));
    return call ("ClearNameVariationsForParameter", str (id));
}

// A null-bound name is stored as "<null>". The same id and length pair overwrites the earlier
// name.
AAX_Result HostPageTable::SetParameterNameVariation (AAX_CParamID id, const AAX_IString& name, int32_t length)
{
    const std::string text = present (&name) ? str (name.Get()) : str (nullptr);
    variations[str (id)][length] = text;
    return call ("SetParameterNameVariation", str (id) + "," + text + "," + std::to_string (length));
}

// ---- View container ------------------------------------------------------------------------------

int32_t HostViewContainer::GetType()
{
    // The result of call is discarded because this returns the type itself, so a forced failure
    // has no effect here.
    call ("GetType");
    return type;
}

// Hands out the address of the nativeView member, which stays valid as long as this object does.
void* HostViewContainer::GetPtr()
{
    call ("GetPtr");
    return &nativeView;
}

// A null output is skipped; the configured modifiers are reported otherwise.
AAX_Result HostViewContainer::GetModifiers (uint32_t* out)
{
    if (out != nullptr)
        *out = modifiers;
    return call ("GetModifiers");
}

// Keeps only the most recent size requested.
AAX_Result HostViewContainer::SetViewSize (AAX_Point& size)
{
    if (present (&size))
        lastSize = size;
    return call ("SetViewSize");
}

// The mouse handlers only log the id and modifiers.
AAX_Result HostViewContainer::HandleParameterMouseDown (AAX_CParamID id, uint32_t m) { return call ("HandleParameterMouseDown", str (id) + "," + std::to_string (m)); }
AAX_Result HostViewContainer::HandleParameterMouseDrag (AAX_CParamID id, uint32_t m) { return call ("HandleParameterMouseDrag", str (id) + "," + std::to_string (m)); }
AAX_Result HostViewContainer::HandleParameterMouseUp (AAX_CParamID id, uint32_t m) { return call ("HandleParameterMouseUp", str (id) + "," + std::to_string (m)); }
// The id arrays are not read; only their count is logged.
AAX_Result HostViewContainer::HandleMultipleParametersMouseDown (const AAX_CParamID*, uint32_t n, uint32_t m) { return call ("HandleMultipleParametersMouseDown", std::to_string (n) + "," + std::to_string (m)); }
AAX_Result HostViewContainer::HandleMultipleParametersMouseDrag (const AAX_CParamID*, uint32_t n, uint32_t m) { return call ("HandleMultipleParametersMouseDrag", std::to_string (n) + "," + std::to_string (m)); }
AAX_Result HostViewContainer::HandleMultipleParametersMouseUp (const AAX_CParamID*, uint32_t n, uint32_t m) { return call ("HandleMultipleParametersMouseUp", std::to_string (n) + "," + std::to_string (m)); }

// ---- Controller ----------------------------------------------------------------------------------

HostController::~HostController()
{
    // Page tables created here may have been poisoned at their last release. Reviving them before
    // the unique_ptrs free them lets destruction run through their real tables.
    for (auto& table : pageTables)
        table->revive();
}

// The effect-parameters interface is forwarded to the plug-in, so the reference it adds is the
// plug-in's own. When that interface is left out, or out is null, the request falls through to
// answer, which refuses it. Every other interface is answered from the offers below, with the V1
// controller as the identity.
ACFRESULT HostController::QueryInterface (const acfIID& iid, void** out)
{
    if (out != nullptr && iid == IID_IAAXEffectParametersV1 && ! isLeftOut (iid))
    {
        *out = nullptr;
        return plugIn != nullptr ? plugIn->QueryInterface (iid, out) : ACF_E_NOINTERFACE;
    }
    return answer (iid, out, { { IID_IAAXControllerV1, static_cast<AAX_IACFController*> (this) },
                               { IID_IAAXControllerV2, static_cast<AAX_IACFController_V2*> (this) },
                               { IID_IAAXControllerV3, static_cast<AAX_IACFController_V3*> (this) },
                               { IID_IAAXPageTableController, static_cast<AAX_IACFPageTableController*> (this) },
                               { IID_IAAXPageTableControllerV2, static_cast<AAX_IACFPageTableController_V2*> (this) },
                               { IID_IAAXTransportV1, static_cast<AAX_IACFTransport*> (this) },
                               { IID_IAAXTransportV2, static_cast<AAX_IACFTransport_V2*> (this) },
                               { IID_IAAXTransportV3, static_cast<AAX_IACFTransport_V3*> (this) },
                               { IID_IAAXAutomationDelegateV1, static_cast<AAX_IACFAutomationDelegate*> (this) },
                               { IID_IACFComponentFactory, static_cast<IACFComponentFactory*> (this) } });
}

// Shared by the getters below: a null output pointer is skipped, and the call is still logged.
template <typename T>
static void put (T* out, T value)
{
    if (out != nullptr)
        *out = value;
}

AAX_Result HostController::GetEffectID (AAX_IString* out) const
{
    if (out != nullptr)
        out->Set (effectID.c_str());
    return call ("GetEffectID");
}

// Most getters report the configured value or zero and log without arguments.
AAX_Result HostController::GetSampleRate (float* out) const { put (out, sampleRate); return call ("GetSampleRate"); }
AAX_Result HostController::GetInputStemFormat (AAX_EStemFormat* out) const { put<AAX_EStemFormat> (out, 0); return call ("GetInputStemFormat"); }
AAX_Result HostController::GetOutputStemFormat (AAX_EStemFormat* out) const { put<AAX_EStemFormat> (out, 0); return call ("GetOutputStemFormat"); }
AAX_Result HostController::GetSignalLatency (int32_t* out) const { put<int32_t> (out, 0); return call ("GetSignalLatency"); }
AAX_Result HostController::GetCycleCount (AAX_EProperty which, AAX_CPropertyValue* out) const { put<AAX_CPropertyValue> (out, 0); return call ("GetCycleCount", std::to_string (which)); }
AAX_Result HostController::GetTODLocation (int64_t* out) const { put<int64_t> (out, 0); return call ("GetTODLocation"); }
AAX_Result HostController::SetSignalLatency (int32_t samples) { return call ("SetSignalLatency", std::to_string (samples)); }
AAX_Result HostController::SetCycleCount (AAX_EProperty*, AAX_CPropertyValue*, int32_t count) { return call ("SetCycleCount", std::to_string (count)); }

// The packet is stored only when the call succeeds, so a forced failure leaves packets unchanged.
// Null data is stored as an empty payload whatever size was passed.
AAX_Result HostController::PostPacket (AAX_CFieldIndex field, const void* data, uint32_t size)
{
    const AAX_Result result = call ("PostPacket", std::to_string (field) + "," + std::to_string (size));
    if (result == AAX_SUCCESS)
    {
        const auto* bytes = static_cast<const uint8_t*> (data);
        packets.push_back ({ field, bytes != nullptr ? std::vector<uint8_t> (bytes, bytes + size) : std::vector<uint8_t>() });
    }
    return result;
}

AAX_Result HostController::GetCurrentMeterValue (AAX_CTypeID id, float* out) const { put (out, 0.0f); return call ("GetCurrentMeterValue", std::to_string (id)); }
AAX_Result HostController::GetMeterPeakValue (AAX_CTypeID id, float* out) const { put (out, 0.0f); return call ("GetMeterPeakValue", std::to_string (id)); }
AAX_Result HostController::ClearMeterPeakValue (AAX_CTypeID id) const { return call ("ClearMeterPeakValue", std::to_string (id)); }
AAX_Result HostController::GetMeterClipped (AAX_CTypeID id, AAX_CBoolean* out) const { put<AAX_CBoolean> (out, 0); return call ("GetMeterClipped", std::to_string (id)); }
AAX_Result HostController::ClearMeterClipped (AAX_CTypeID id) const { return call ("ClearMeterClipped", std::to_string (id)); }
AAX_Result HostController::GetMeterCount (uint32_t* out) const { put<uint32_t> (out, 0); return call ("GetMeterCount"); }
AAX_Result HostController::GetNextMIDIPacket (AAX_CFieldIndex*, AAX_CMidiPacket*) { return call ("GetNextMIDIPacket"); }

// Unlike PostPacket, the notification is recorded before the result is known, so it is kept even
// under a forced failure.
AAX_Result HostController::SendNotification (AAX_CTypeID type, const void* data, uint32_t size)
{
    const auto* bytes = static_cast<const uint8_t*> (data);
    notifications.push_back ({ type, bytes != nullptr ? std::vector<uint8_t> (bytes, bytes + size) : std::vector<uint8_t>() });
    return call ("SendNotification", std::to_string (type) + "," + (data == nullptr ? "null" : "data") + "," + std::to_string (size));
}

AAX_Result HostController::GetHybridSignalLatency (int32_t* out) const { put<int32_t> (out, 0); return call ("GetHybridSignalLatency"); }
AAX_Result HostController::GetCurrentAutomationTimestamp (int64_t* out) const { put<int64_t> (out, 77); return call ("GetCurrentAutomationTimestamp"); }

AAX_Result HostController::GetHostName (AAX_IString* out) const
{
    if (out != nullptr)
        out->Set (hostName.c_str());
    return call ("GetHostName");
}

AAX_Result HostController::GetPlugInTargetPlatform (int32_t* out) const { put<int32_t> (out, 0); return call ("GetPlugInTargetPlatform"); }
AAX_Result HostController::GetIsAudioSuite (AAX_CBoolean* out) const { put<AAX_CBoolean> (out, 0); return call ("GetIsAudioSuite"); }

// On success, fills the table the plug-in supplied through its page table interface: page 0 is
// inserted first because MapParameterID ignores pages that do not exist, then "Gain" is mapped to
// slot 0. The Release balances the reference QueryInterface added. On a failed result, or a table
// without that interface, the table is left unchanged and the result is passed through.
static AAX_Result fillCopiedTable (IACFUnknown* table, AAX_Result result)
{
    void* pageTable = nullptr;
    if (result == AAX_SUCCESS && table != nullptr && table->QueryInterface (IID_IAAXPageTableV1, &pageTable) == ACF_OK && pageTable != nullptr)
    {
        auto* pt = static_cast<AAX_IACFPageTable*> (pageTable);
        pt->InsertPage (0);
        pt->MapParameterID ("Gain", 0, 0);
        pt->Release();
    }
    return result;
}

// copyTableResult serves as the normal result, and a failure forced for this method overrides it.
// Either way fillCopiedTable only writes into the table on AAX_SUCCESS.
AAX_Result HostController::CopyTableForEffect (AAX_CPropertyValue man, AAX_CPropertyValue prod, AAX_CPropertyValue plug, uint32_t type,
                                               int32_t pageSize, IACFUnknown* table) const
{
    const AAX_Result result = call ("CopyTableForEffect", std::to_string (man) + "," + std::to_string (prod) + "," + std::to_string (plug) + ","
                                                              + std::to_string (type) + "," + std::to_string (pageSize) + "," + (table ? "table" : "null"),
                                    copyTableResult);
    return fillCopiedTable (table, result);
}

AAX_Result HostController::CopyTableOfLayoutForEffect (const char* effectID, const char* layout, uint32_t type, int32_t pageSize, IACFUnknown* table) const
{
    const AAX_Result result = call ("CopyTableOfLayoutForEffect", str (effectID) + "," + str (layout) + "," + std::to_string (type) + ","
                                                                      + std::to_string (pageSize) + "," + (table ? "table" : "null"),
                                    copyTableResult);
    return fillCopiedTable (table, result);
}

AAX_Result HostController::CopyTableForEffectFromFile (const char* path, AAX_ETextEncoding encoding, AAX_CPropertyValue man, AAX_CPropertyValue prod,
                                                       AAX_CPropertyValue plug, uint32_t type, int32_t pageSize, IACFUnknown* table) const
{
    const AAX_Result result = call ("CopyTableForEffectFromFile", str (path) + "," + std::to_string (encoding) + "," + std::to_string (man) + ","
                                                                      + std::to_string (prod) + "," + std::to_string (plug) + "," + std::to_string (type)
                                                                      + "," + std::to_string (pageSize) + "," + (table ? "table" : "null"),
                                    copyTableResult);
    return fillCopiedTable (table, result);
}

AAX_Result HostController::CopyTableOfLayoutFromFile (const char* path, AAX_ETextEncoding encoding, const char* layout, uint32_t type, int32_t pageSize,
                                                      IACFUnknown* table) const
{
    const AAX_Result result = call ("CopyTableOfLayoutFromFile", str (path) + "," + std::to_string (encoding) + "," + str (layout) + ","
                                                                     + std::to_string (type) + "," + std::to_string (pageSize) + "," + (table ? "table" : "null"),
                                    copyTableResult);
    return fillCopiedTable (table, result);
}

// Tempo and play state come from configured fields; positions report zero.
AAX_Result HostController::GetCurrentTempo (double* out) const { put (out, tempo); return call ("GetCurrentTempo"); }

// The meter is always reported as 4/4.
AAX_Result HostController::GetCurrentMeter (int32_t* num, int32_t* den) const
{
    put<int32_t> (num, 4);
    put<int32_t> (den, 4);
    return call ("GetCurrentMeter");
}

AAX_Result HostController::IsTransportPlaying (bool* out) const { put (out, playing); return call ("IsTransportPlaying"); }
AAX_Result HostController::GetCurrentTickPosition (int64_t* out) const { put<int64_t> (out, 0); return call ("GetCurrentTickPosition"); }
AAX_Result HostController::GetCurrentLoopPosition (bool* looping, int64_t*, int64_t*) const { put (looping, false); return call ("GetCurrentLoopPosition"); }
AAX_Result HostController::GetCurrentNativeSampleLocation (int64_t* out) const { put<int64_t> (out, 0); return call ("GetCurrentNativeSampleLocation"); }
AAX_Result HostController::GetCustomTickPosition (int64_t* out, int64_t sample) const { put<int64_t> (out, 0); return call ("GetCustomTickPosition", std::to_string (sample)); }
AAX_Result HostController::GetBarBeatPosition (int32_t*, int32_t*, int64_t*, int64_t sample) const { return call ("GetBarBeatPosition", std::to_string (sample)); }
// Ticks per quarter and ticks per beat report the same count, consistent with the quarter-note
// beat of the 4/4 meter above.
AAX_Result HostController::GetTicksPerQuarter (uint32_t* out) const { put<uint32_t> (out, 960000); return call ("GetTicksPerQuarter"); }
AAX_Result HostController::GetCurrentTicksPerBeat (uint32_t* out) const { put<uint32_t> (out, 960000); return call ("GetCurrentTicksPerBeat"); }
AAX_Result HostController::GetTimelineSelectionStartPosition (int64_t* out) const { put<int64_t> (out, 0); return call ("GetTimelineSelectionStartPosition"); }
AAX_Result HostController::GetTimeCodeInfo (AAX_EFrameRate*, int32_t*) const { return call ("GetTimeCodeInfo"); }
AAX_Result HostController::GetFeetFramesInfo (AAX_EFeetFramesRate*, int64_t*) const { return call ("GetFeetFramesInfo"); }
AAX_Result HostController::IsMetronomeEnabled (int32_t* out) const { put<int32_t> (out, 0); return call ("IsMetronomeEnabled"); }
AAX_Result HostController::GetHDTimeCodeInfo (AAX_EFrameRate*, int64_t*) const { return call ("GetHDTimeCodeInfo"); }

// registered counts per id, so a balanced register and unregister pair brings the count back to
// zero. automation keeps the order of all register, request, touch and release events.
AAX_Result HostController::RegisterParameter (AAX_CParamID id)
{
    ++registered[str (id)];
    automation.push_back ({ "register", str (id), 0.0 });
    return call ("RegisterParameter", str (id));
}

AAX_Result HostController::UnregisterParameter (AAX_CParamID id)
{
    // An unregister without a prior register leaves the count at -1 rather than erasing the entry.
    --registered[str (id)];
    automation.push_back ({ "unregister", str (id), 0.0 });
    return call ("UnregisterParameter", str (id));
}

// When answerRequests is set and the call succeeds, the request is echoed back into the plug-in as
// a normalized value update, the way a host would confirm it. Under a forced failure only the log
// and automation entries remain.
AAX_Result HostController::PostSetValueRequest (AAX_CParamID id, double value) const
{
    automation.push_back ({ "request", str (id), value });
    const AAX_Result result = call ("PostSetValueRequest", str (id) + "," + fmt (value));
    if (answerRequests && plugIn != nullptr && result == AAX_SUCCESS)
        plugIn->UpdateParameterNormalizedValue (id, value, 0);
    return result;
}

AAX_Result HostController::PostCurrentValue (AAX_CParamID id, double value) const
{
    automation.push_back ({ "current", str (id), value });
    return call ("PostCurrentValue", str (id) + "," + fmt (value));
}

AAX_Result HostController::PostTouchRequest (AAX_CParamID id)
{
    automation.push_back ({ "touch", str (id), 0.0 });
    return call ("PostTouchRequest", str (id));
}

AAX_Result HostController::PostReleaseRequest (AAX_CParamID id)
{
    automation.push_back ({ "release", str (id), 0.0 });
    return call ("PostReleaseRequest", str (id));
}

AAX_Result HostController::GetTouchState (AAX_CParamID id, AAX_CBoolean* out)
{
    put<AAX_CBoolean> (out, 0);
    return call ("GetTouchState", str (id));
}

// Logs before any check, so refused creations still appear. Only page tables are made, and
// failPageTableCreation refuses them. The new table shares this controller's log and is poisoned
// at its last release. The caller's reference comes from its QueryInterface; if that fails, the
// table stays in pageTables with no references.
ACFRESULT HostController::CreateComponent (const acfCLSID& componentID, IACFUnknown*, const acfIID& iid, void** out)
{
    call ("CreateComponent");
    if (out == nullptr)
        return ACF_E_POINTER;
    *out = nullptr;
    if (! (componentID == AAXCompID_PageTable) || failPageTableCreation)
        return ACF_E_NOINTERFACE;
    pageTables.push_back (std::make_unique<HostPageTable> (log));
    pageTables.back()->endLifeAtLastRelease();
    return pageTables.back()->QueryInterface (iid, out);
}

// ---- Description objects -------------------------------------------------------------------------

AAX_CBoolean HostPropertyMap::GetProperty (AAX_EProperty property, AAX_CPropertyValue* out) const
{
    call ("GetProperty", std::to_string (property));
    const auto found = values.find (property);
    if (found == values.end())
        return 0;
    put (out, found->second);
    return 1;
}

// Stores only on success; adding the same property again overwrites its value.
AAX_Result HostPropertyMap::AddProperty (AAX_EProperty property, AAX_CPropertyValue value)
{
    const AAX_Result result = call ("AddProperty", std::to_string (property) + "," + std::to_string (value));
    if (result == AAX_SUCCESS)
        values[property] = value;
    return result;
}

// Removes both the plain and the pointer value of the property; ID arrays are kept.
AAX_Result HostPropertyMap::RemoveProperty (AAX_EProperty property)
{
    const AAX_Result result = call ("RemoveProperty", std::to_string (property));
    if (result == AAX_SUCCESS)
    {
        values.erase (property);
        pointers.erase (property);
    }
    return result;
}

// Copies the triads, so the caller's array may go away afterwards. Null ids store nothing but are
// still logged, and a count of 0 stores an empty array.
AAX_Result HostPropertyMap::AddPropertyWithIDArray (AAX_EProperty property, const AAX_SPlugInIdentifierTriad* ids, uint32_t count)
{
    if (ids != nullptr)
        idArrays[property].assign (ids, ids + count);
    return call ("AddPropertyWithIDArray", std::to_string (property) + "," + std::to_string (count));
}

// The returned pointer refers into the stored vector and is replaced by the next
// AddPropertyWithIDArray for the same property.
AAX_CBoolean HostPropertyMap::GetPropertyWithIDArray (AAX_EProperty property, const AAX_SPlugInIdentifierTriad** ids, uint32_t* count) const
{
    call ("GetPropertyWithIDArray", std::to_string (property));
    const auto found = idArrays.find (property);
    if (found == idArrays.end())
        return 0;
    put (ids, static_cast<const AAX_SPlugInIdentifierTriad*> (found->second.data()));
    put (count, static_cast<uint32_t> (found->second.size()));
    return 1;
}

AAX_CBoolean HostPropertyMap::GetPointerProperty (AAX_EProperty property, const void** out) const
{
    call ("GetPointerProperty", std::to_string (property));
    const auto found = pointers.find (property);
    if (found == pointers.end())
        return 0;
    put (out, found->second);
    return 1;
}

// Stored before the result is known and never dereferenced here.
AAX_Result HostPropertyMap::AddPointerProperty (AAX_EProperty property, const void* value)
{
    pointers[property] = value;
    return call ("AddPointerProperty", std::to_string (property));
}

AAX_Result HostFeatureInfo::SupportLevel (AAX_ESupportLevel& out) const
{
    if (present (&out))
        out = supportLevel;
    return call ("SupportLevel");
}

// Hands out the embedded properties map without adding a reference to it. On a failed result the
// output is null.
AAX_Result HostFeatureInfo::AcquireProperties (IACFUnknown** out)
{
    const AAX_Result result = call ("AcquireProperties");
    if (out != nullptr)
        *out = result == AAX_SUCCESS ? static_cast<AAX_IACFPropertyMap*> (&properties) : nullptr;
    return result;
}

AAX_Result HostComponentDescriptor::Clear() { return call ("Clear"); }
AAX_Result HostComponentDescriptor::AddReservedField (AAX_CFieldIndex i, uint32_t t) { return call ("AddReservedField", std::to_string (i) + "," + std::to_string (t)); }
AAX_Result HostComponentDescriptor::AddAudioIn (AAX_CFieldIndex i) { return call ("AddAudioIn", std::to_string (i)); }
AAX_Result HostComponentDescriptor::AddAudioOut (AAX_CFieldIndex i) { return call ("AddAudioOut", std::to_string (i)); }
AAX_Result HostComponentDescriptor::AddAudioBufferLength (AAX_CFieldIndex i) { return call ("AddAudioBufferLength", std::to_string (i)); }
AAX_Result HostComponentDescriptor::AddSampleRate (AAX_CFieldIndex i) { return call ("AddSampleRate", std::to_string (i)); }
AAX_Result HostComponentDescriptor::AddClock (AAX_CFieldIndex i) { return call ("AddClock", std::to_string (i)); }
AAX_Result HostComponentDescriptor::AddSideChainIn (AAX_CFieldIndex i) { return call ("AddSideChainIn", std::to_string (i)); }
AAX_Result HostComponentDescriptor::AddDataInPort (AAX_CFieldIndex i, uint32_t s, AAX_EDataInPortType t) { return call ("AddDataInPort", std::to_string (i) + "," + std::to_string (s) + "," + std::to_string (t)); }
AAX_Result HostComponentDescriptor::AddAuxOutputStem (AAX_CFieldIndex i, int32_t f, const char n[]) { return call ("AddAuxOutputStem", std::to_string (i) + "," + std::to_string (f) + "," + str (n)); }
AAX_Result HostComponentDescriptor::AddPrivateData (AAX_CFieldIndex i, int32_t s, uint32_t o) { return call ("AddPrivateData", std::to_string (i) + "," + std::to_string (s) + "," + std::to_string (o)); }
AAX_Result HostComponentDescriptor::AddDmaInstance (AAX_CFieldIndex i, AAX_EDmaMode m) { return call ("AddDmaInstance", std::to_string (i) + "," + std::to_string (m)); }

// The node name is kept even when a failure is forced.
AAX_Result HostComponentDescriptor::AddMIDINode (AAX_CFieldIndex i, AAX_EMIDINodeType t, const char n[], uint32_t m)
{
    midiNodes.push_back (str (n));
    return call ("AddMIDINode", std::to_string (i) + "," + std::to_string (t) + "," + str (n) + "," + std::to_string (m));
}

// The three AddProcessProc variants draw their selectors from the same nextProcID counter, so each
// successful registration on this descriptor gets the next number. A native registration keeps the
// process function's address.
AAX_Result HostComponentDescriptor::AddProcessProc_Native (AAX_CProcessProc proc, IACFUnknown* properties, AAX_CInstanceInitProc,
                                                           AAX_CBackgroundProc, AAX_CSelector* outID)
{
    const AAX_Result result = call ("AddProcessProc_Native");
    if (result == AAX_SUCCESS)
    {
        registrations.push_back ({ "native", properties, reinterpret_cast<const void*> (proc), {} });
        put (outID, nextProcID++);
    }
    return result;
}

// A TI registration keeps the process function's name instead of an address.
AAX_Result HostComponentDescriptor::AddProcessProc_TI (const char dll[], const char proc[], IACFUnknown* properties, const char[], const char[],
                                                       AAX_CSelector* outID)
{
    const AAX_Result result = call ("AddProcessProc_TI", str (dll) + "," + str (proc));
    if (result == AAX_SUCCESS)
    {
        registrations.push_back ({ "ti", properties, nullptr, str (proc) });
        put (outID, nextProcID++);
    }
    return result;
}

AAX_Result HostComponentDescriptor::AddMeters (AAX_CFieldIndex i, const AAX_CTypeID*, uint32_t n) { return call ("AddMeters", std::to_string (i) + "," + std::to_string (n)); }
AAX_Result HostComponentDescriptor::AddTemporaryData (AAX_CFieldIndex i, uint32_t s) { return call ("AddTemporaryData", std::to_string (i) + "," + std::to_string (s)); }

// Writes a new selector followed by 0 into the first two entries, and only when size is above 1; a
// smaller array is left untouched.
AAX_Result HostComponentDescriptor::AddProcessProc (IACFUnknown*, AAX_CSelector* outIDs, int32_t size)
{
    const AAX_Result result = call ("AddProcessProc", std::to_string (size));
    if (result == AAX_SUCCESS && outIDs != nullptr && size > 1)
    {
        outIDs[0] = nextProcID++;
        outIDs[1] = 0;
    }
    return result;
}

// Null components are kept too, so their count matches the number of calls.
AAX_Result HostEffectDescriptor::AddComponent (IACFUnknown* component)
{
    components.push_back (component);
    return call ("AddComponent", component != nullptr ? "component" : "null");
}

AAX_Result HostEffectDescriptor::AddName (const char* name)
{
    names.push_back (str (name));
    return call ("AddName", str (name));
}

AAX_Result HostEffectDescriptor::AddCategory (uint32_t category)
{
    categories.push_back (category);
    return call ("AddCategory", std::to_string (category));
}

AAX_Result HostEffectDescriptor::AddCategoryBypassParameter (uint32_t category, AAX_CParamID id) { return call ("AddCategoryBypassParameter", std::to_string (category) + "," + str (id)); }

// Keyed by procID, so registering the same id again replaces the earlier pointer.
AAX_Result HostEffectDescriptor::AddProcPtr (void* proc, AAX_CProcPtrID procID)
{
    procs[procID] = proc;
    return call ("AddProcPtr", std::to_string (procID));
}

AAX_Result HostEffectDescriptor::SetProperties (IACFUnknown* properties) { return call ("SetProperties", properties ? "map" : "null"); }
AAX_Result HostEffectDescriptor::AddResourceInfo (AAX_EResourceType type, const char* info) { return call ("AddResourceInfo", std::to_string (type) + "," + str (info)); }
AAX_Result HostEffectDescriptor::AddMeterDescription (AAX_CTypeID id, const char* name, IACFUnknown* properties) { return call ("AddMeterDescription", std::to_string (id) + "," + str (name) + "," + (properties ? "map" : "null")); }
AAX_Result HostEffectDescriptor::AddControlMIDINode (AAX_CTypeID id, AAX_EMIDINodeType type, const char name[], uint32_t mask) { return call ("AddControlMIDINode", std::to_string (id) + "," + std::to_string (type) + "," + str (name) + "," + std::to_string (mask)); }

AAX_Result HostCollection::AddEffect (const char* id, IACFUnknown* descriptor)
{
    effects.push_back ({ str (id), descriptor });
    return call ("AddEffect", str (id));
}

AAX_Result HostCollection::SetManufacturerName (const char* name)
{
    manufacturer = str (name);
    return call ("SetManufacturerName", str (name));
}

AAX_Result HostCollection::AddPackageName (const char* name)
{
    packageNames.push_back (str (name));
    return call ("AddPackageName", str (name));
}

AAX_Result HostCollection::SetPackageVersion (uint32_t version)
{
    packageVersion = version;
    return call ("SetPackageVersion", std::to_string (version));
}

AAX_Result HostCollection::SetProperties (IACFUnknown* properties) { return call ("SetProperties", properties ? "map" : "null"); }

// ---- Host context --------------------------------------------------------------------------------

HostContext::HostContext()
    : StandInObject (callLog, "Context"),
      services (callLog),
      stemFormatFeature (callLog)
{
}

// Objects created here may have been poisoned at their last release, so each is revived before its
// unique_ptr frees it. Host services and the feature object are members and never set to end at
// their last release here.
HostContext::~HostContext()
{
    for (auto& o : collections) o->revive();
    for (auto& o : effects) o->revive();
    for (auto& o : components) o->revive();
    for (auto& o : propertyMaps) o->revive();
    for (auto& o : pageTables) o->revive();
}

// Only the context's own three interfaces are offered here; the component factory is the identity.
ACFRESULT HostContext::QueryInterface (const acfIID& iid, void** out)
{
    return answer (iid, out, { { IID_IACFComponentFactory, static_cast<IACFComponentFactory*> (this) },
                               { IID_IAAXDescriptionHostV1, static_cast<AAX_IACFDescriptionHost*> (this) },
                               { IID_IACFDefinition, static_cast<IACFDefinition*> (this) } });
}

// Applies the left-out interfaces and forced failures configured for a kind before the new object
// answers its first QueryInterface, so even the creating request honours them.
template <class T>
void HostContext::prepare (T& object, Kind kind)
{
    for (const auto& iid : leaveOutNew[kind])
        object.leaveOut (iid);
    for (const auto& failure : failNew[kind])
        object.fail (failure.first, failure.second);
}

// Each description object is created fresh per request, while host services is a single member
// handed out again each time. Unknown class ids are refused without a log entry. A refused kind
// logs the request but creates nothing.
ACFRESULT HostContext::CreateComponent (const acfCLSID& componentID, IACFUnknown*, const acfIID& iid, void** out)
{
    if (out == nullptr)
        return ACF_E_POINTER;
    *out = nullptr;

    auto isRefused = [this] (Kind kind) { return std::find (refused.begin(), refused.end(), kind) != refused.end(); };
    // Steps for each created kind: log, refuse if configured, create the object with the shared
    // log, mark it to end at its last release, prepare it, then take the caller's reference
    // through QueryInterface.
    auto make = [&] (auto& list, Kind kind) -> ACFRESULT {
        call ("CreateComponent");
        if (isRefused (kind))
            return ACF_E_NOINTERFACE;
        using Object = typename std::decay_t<decltype (list)>::value_type::element_type;
        list.push_back (std::make_unique<Object> (callLog));
        list.back()->endLifeAtLastRelease();
        prepare (*list.back(), kind);
        return list.back()->QueryInterface (iid, out);
    };

    if (componentID == AAXCompID_AAXCollection)
        return make (collections, Kind::collection);
    if (componentID == AAXCompID_AAXEffectDescriptor)
        return make (effects, Kind::effect);
    if (componentID == AAXCompID_AAXComponentDescriptor)
        return make (components, Kind::component);
    if (componentID == AAXCompID_AAXPropertyMap)
        return make (propertyMaps, Kind::propertyMap);
    if (componentID == AAXCompID_PageTable)
        return make (pageTables, Kind::pageTable);
    if (componentID == AAXCompID_HostServices)
    {
        call ("CreateComponent");
        if (isRefused (Kind::hostServices))
            return ACF_E_NOINTERFACE;
        return services.QueryInterface (iid, out);
    }
    return ACF_E_NOINTERFACE;
}

// Logs first, then rejects a null output. A forced failure takes precedence over an unknown
// feature. Only the stem format feature is known here.
AAX_Result HostContext::AcquireFeatureProperties (const AAX_Feature_UID& feature, IACFUnknown** out)
{
    const AAX_Result result = call ("AcquireFeatureProperties");
    if (out == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    *out = nullptr;
    if (result != AAX_SUCCESS || ! (feature == AAXATTR_ClientFeature_StemFormat))
        return result != AAX_SUCCESS ? result : AAX_ERROR_UNKNOWN_ID;
    *out = static_cast<AAX_IACFFeatureInfo*> (&stemFormatFeature); // handed out without a reference, by this host's convention
    return AAX_SUCCESS;
}

// Matches by the IACFUnknown address reached through the descriptor interface, so a pointer to any
// other interface of the same object does not match. The two finders below work the same way.
HostEffectDescriptor* HostContext::findEffect (IACFUnknown* unknown) const
{
    for (const auto& effect : effects)
        if (static_cast<IACFUnknown*> (static_cast<AAX_IACFEffectDescriptor*> (effect.get())) == unknown)
            return effect.get();
    return nullptr;
}

HostComponentDescriptor* HostContext::findComponent (IACFUnknown* unknown) const
{
    for (const auto& component : components)
        if (static_cast<IACFUnknown*> (static_cast<AAX_IACFComponentDescriptor*> (component.get())) == unknown)
            return component.get();
    return nullptr;
}

HostPropertyMap* HostContext::findPropertyMap (IACFUnknown* unknown) const
{
    for (const auto& map : propertyMaps)
        if (static_cast<IACFUnknown*> (static_cast<AAX_IACFPropertyMap*> (map.get())) == unknown)
            return map.get();
    return nullptr;
}

// Checks the created objects in a fixed order and stops at the first mismatch, writing e.g.
// "Context holds 1 references" into whichNot when given. Host services may hold servicesReferences
// references; every other object must hold none.
bool HostContext::allReleased (std::string* whichNot, int servicesReferences) const
{
    auto check = [&] (const StandInObject& object, int expected) {
        if (object.refCount() == expected)
            return true;
        if (whichNot != nullptr)
            *whichNot = object.name + " holds " + std::to_string (object.refCount()) + " references";
        return false;
    };
    for (const auto& o : collections) if (! check (*o, 0)) return false;
    for (const auto& o : effects) if (! check (*o, 0)) return false;
    for (const auto& o : components) if (! check (*o, 0)) return false;
    for (const auto& o : propertyMaps) if (! check (*o, 0)) return false;
    for (const auto& o : pageTables) if (! check (*o, 0)) return false;
    return check (services, servicesReferences) && check (stemFormatFeature, 0) && check (*this, 0);
}

// ---- Chunk records -------------------------------------------------------------------------------

ChunkRecord ChunkRecord::withData (const std::vector<uint8_t>& data, AAX_CTypeID chunkID)
{
    // The header fields are set after construction, then the bytes are copied into fData. An empty
    // vector gives a record with size 0 and no copy.
    ChunkRecord record (static_cast<uint32_t> (data.size()), true);
    record.get()->fSize = static_cast<int32_t> (data.size());
    record.get()->fChunkID = chunkID;
    if (! data.empty())
        std::memcpy (record.get()->fData, data.data(), data.size());
    return record;
}

std::vector<uint8_t> ChunkRecord::data() const
{
    // A negative size yields an empty vector, so a corrupted header cannot produce a huge or
    // reversed range.
    const int32_t size = get()->fSize;
    const uint8_t* begin = get()->fData;
    return std::vector<uint8_t> (begin, begin + (size > 0 ? size : 0));
}
namespace
{
// While a guarded record exists, a fault on its guard page names the cause before the fault is
// handed to whoever handled such faults before (the address sanitizer, or the default: the end).
std::atomic<const uint8_t*> guardedPage { nullptr };
// Only the most recently constructed guarded record is watched; an older record's guard page still
// faults, but without the message.
std::atomic<size_t> guardedPageSize { 0 };
// The handler that was in place when watchGuardPages first ran, reinstated after a fault.
struct sigaction faultHandlerBefore;

// write is used instead of stdio because only async-signal-safe calls belong in a signal handler.
// Once the previous handler is back, this one stays removed, so later guard-page faults get no
// message.
void onFault (int, siginfo_t* info, void*)
{
    const auto* address = static_cast<const uint8_t*> (info->si_addr);
    const uint8_t* page = guardedPage.load();
    if (page != nullptr && address >= page && address < page + guardedPageSize.load())
    {
        static const char message[] = "stand-in host: chunk record read past its data\n";
        [[maybe_unused]] const auto written = write (2, message, sizeof (message) - 1);
    }
    sigaction (SIGSEGV, &faultHandlerBefore, nullptr); // the faulting read runs again under it
}

// The static initialiser runs the lambda once per process, even with concurrent first calls, and
// saves the previous handler on the way.
void watchGuardPages()
{
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_sigaction = onFault;
        action.sa_flags = SA_SIGINFO;
        sigemptyset (&action.sa_mask);
        return sigaction (SIGSEGV, &action, &faultHandlerBefore) == 0;
    }();
    (void) installed;
}
} // namespace

// Lays the record out so its last byte, or the last alignment filler byte, ends right where the
// inaccessible page begins. A read one byte past the end then faults instead of reading stray
// memory.
GuardedChunkRecord::GuardedChunkRecord (const std::vector<uint8_t>& data, AAX_CTypeID chunkID)
{
    watchGuardPages();
    pageSize = static_cast<size_t> (sysconf (_SC_PAGESIZE));
   #if AAX_TEST_ALIGNMENT_CHECKED
    // Rounds up to a multiple of 4; 5 data bytes become 8, leaving 3 filler bytes before the guard
    // page.
    const size_t padded = (data.size() + 3u) & ~size_t (3u);
   #else
    const size_t padded = data.size();
   #endif
    const size_t used = AAX_cChunkHeaderSize + padded;
    // Rounds the used bytes up to whole pages and adds one guard page. With 4096-byte pages and
    // used ≤ 4096, the mapping is 8192 bytes, and the second page is made inaccessible.
    mappingSize = (used + pageSize - 1) / pageSize * pageSize + pageSize;
    void* base = mmap (nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        throw std::runtime_error ("GuardedChunkRecord: mmap failed");
    mapping = static_cast<uint8_t*> (base);
    if (mprotect (mapping + mappingSize - pageSize, pageSize, PROT_NONE) != 0)
    {
        munmap (mapping, mappingSize);
        throw std::runtime_error ("GuardedChunkRecord: mprotect failed");
    }
    // Counts back from the guard page, so the record usually starts mid-page and unaligned.
    uint8_t* start = mapping + mappingSize - pageSize - used;
    std::memset (start, 0, AAX_cChunkHeaderSize);
    // Filler bytes beyond the data get a recognisable pattern instead of zeros.
    std::memset (start + AAX_cChunkHeaderSize, 0xA5, padded);
    if (! data.empty())
        std::memcpy (start + AAX_cChunkHeaderSize, data.data(), data.size());
   #if defined (__SANITIZE_ADDRESS__)
    // Under the address sanitizer, the filler bytes are poisoned, so a read into them is reported
    // even though it stays inside mapped memory.
    filler = start + AAX_cChunkHeaderSize + data.size();
    fillerSize = padded - data.size();
    ASAN_POISON_MEMORY_REGION (filler, fillerSize);
   #endif
    record = reinterpret_cast<AAX_SPlugInChunk*> (start);
    // Written bytewise: the header is not aligned for every data size.
    const auto size = static_cast<int32_t> (data.size());
    // fSize holds the unpadded data length, not the padded one.
    std::memcpy (start + offsetof (AAX_SPlugInChunk, fSize), &size, sizeof (size));
    std::memcpy (start + offsetof (AAX_SPlugInChunk, fChunkID), &chunkID, sizeof (chunkID));
    // The size is published before the page, so a fault handler that sees the new page also reads
    // the matching size.
    guardedPageSize = pageSize;
    guardedPage = guard();
}

// The filler is unpoisoned before unmapping so the sanitizer's shadow does not keep marking memory
// that may be mapped again. The watch is cleared only if it still names this record's guard page,
// so a newer record stays watched.
GuardedChunkRecord::~GuardedChunkRecord()
{
   #if defined (__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION (filler, fillerSize);
   #endif
    if (guardedPage.load() == guard())
        guardedPage = nullptr;
    munmap (mapping, mappingSize);
}
} // namespace standin
