/*
 * Maps parameter identifiers to host packets. Each registration binds an identifier to the packet
 * for one field, shared by every identifier registered on that field, and to a cloned handler that
 * fills it. SetDirty marks an identifier's packets, and Dispatch runs the handler of each dirty
 * packet and posts the bytes through the controller given to Initialize. The dispatcher owns all
 * packets and handler clones and deletes them on destruction, and every method that touches the
 * maps holds mLockGuard.
 */
#include "AAX_CPacketDispatcher.h"
#include "AAX_IController.h"
#include "AAX_IEffectParameters.h"
#include "AAX_IParameter.h"

#include <cstring>

AAX_CPacketDispatcher::~AAX_CPacketDispatcher()
{
    AAX_StLock_Guard guard (mLockGuard);
    for (auto& entry : mPacketsHandlers)
        delete entry.second.second;
    mPacketsHandlers.clear();
    for (auto& packet : mPacketsHolder)
        delete packet.second;
    mPacketsHolder.clear();
}

void AAX_CPacketDispatcher::Initialize (AAX_IController* iPlugIn, AAX_IEffectParameters* iEffectParameters)
{
    mPlugIn = iPlugIn;
    mEffectParameters = iEffectParameters;
}

AAX_Result AAX_CPacketDispatcher::RegisterPacket (AAX_CParamID paramID, AAX_CFieldIndex portID, const AAX_IPacketHandler* inHandler)
{
    if (paramID == nullptr || inHandler == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    if (portID < 0)
        return AAX_ERROR_INVALID_FIELD_INDEX; // a field the host cannot have: refused, nothing is stored

    AAX_StLock_Guard guard (mLockGuard);
    // operator[] inserts a null slot on the first use of a port, so one packet is made per field
    // and reused by later registrations on it.
    AAX_CPacket*& packet = mPacketsHolder[portID];
    if (packet == nullptr)
        packet = new AAX_CPacket (portID);
    // The handler is cloned so that the caller's object, as in the overload below, may be a
    // temporary.
    mPacketsHandlers.emplace (std::string (paramID), PacketEntry (packet, inHandler->Clone()));
    return AAX_SUCCESS;
}

AAX_Result AAX_CPacketDispatcher::RegisterPacket (AAX_CParamID paramID, AAX_CFieldIndex portID)
{
    // The default handler writes the parameter's current value; it lives only for this call, which
    // works because RegisterPacket stores a clone.
    const AAX_CPacketHandler<AAX_CPacketDispatcher> handler (this, &AAX_CPacketDispatcher::GenerateSingleValuePacket);
    return RegisterPacket (paramID, portID, &handler);
}

AAX_Result AAX_CPacketDispatcher::SetDirty (AAX_CParamID paramID, bool dirty)
{
    if (paramID == nullptr)
        return AAX_SUCCESS;

    AAX_StLock_Guard guard (mLockGuard);
    // An identifier with no registration gives an empty range and still returns AAX_SUCCESS.
    const auto range = mPacketsHandlers.equal_range (paramID);
    for (auto it = range.first; it != range.second; ++it)
        it->second.first->SetDirty (dirty);
    return AAX_SUCCESS;
}

AAX_Result AAX_CPacketDispatcher::Dispatch()
{
    AAX_StLock_Guard guard (mLockGuard);

    AAX_Result result = AAX_SUCCESS;
    for (auto& entry : mPacketsHandlers)
    {
        AAX_CPacket& packet = *entry.second.first;
        // Entries that share a packet see the flag cleared by the first of them to run, so a
        // shared packet is built and posted once per dispatch, by the first entry in map order.
        if (! packet.IsDirty())
            continue;

        bool posted = true;
        // If the handler fails, posted stays true, so the packet is cleared below without being
        // sent.
        if (entry.second.second->Call (entry.first.c_str(), packet) == AAX_SUCCESS)
        {
            result = mPlugIn != nullptr ? mPlugIn->PostPacket (packet.GetID(), packet.GetData(), packet.GetSize())
                                        : AAX_ERROR_NULL_OBJECT;
            posted = (result == AAX_SUCCESS);
        }
        // A packet whose post failed stays dirty, so the change goes out again at the next dispatch.
        packet.SetDirty (! posted);
    }
    // Only the last post attempted decides the returned code; with nothing dirty it is
    // AAX_SUCCESS.
    return result;
}

AAX_Result AAX_CPacketDispatcher::GenerateSingleValuePacket (AAX_CParamID paramID, AAX_CPacket& ioPacket)
{
    AAX_IParameter* parameter = nullptr;
    if (mEffectParameters == nullptr || mEffectParameters->GetParameter (paramID, &parameter) != AAX_SUCCESS || parameter == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    bool boolValue = false;
    float floatValue = 0.0f;
    int32_t intValue = 0;
    double doubleValue = 0.0;
    // Probes the types in a fixed order (bool, float, int32, double) and writes the first one the
    // parameter accepts; a bool goes out as a 4-byte int32, 1 or 0.
    if (parameter->GetValueAsBool (&boolValue))
    {
        const int32_t flag = boolValue ? 1 : 0;
        std::memcpy (ioPacket.GetPtr (sizeof (flag)), &flag, sizeof (flag));
    }
    else if (parameter->GetValueAsFloat (&floatValue))
    {
        std::memcpy (ioPacket.GetPtr (sizeof (floatValue)), &floatValue, sizeof (floatValue));
    }
    else if (parameter->GetValueAsInt32 (&intValue))
    {
        std::memcpy (ioPacket.GetPtr (sizeof (intValue)), &intValue, sizeof (intValue));
    }
    else if (parameter->GetValueAsDouble (&doubleValue))
    {
        std::memcpy (ioPacket.GetPtr (sizeof (doubleValue)), &doubleValue, sizeof (doubleValue));
    }
    else
    {
        // A parameter that yields none of the four types fails, so Dispatch posts nothing for it.
        return AAX_ERROR_NULL_OBJECT;
    }
    return AAX_SUCCESS;
}
