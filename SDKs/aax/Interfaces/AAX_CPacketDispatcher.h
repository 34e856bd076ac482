#pragma once
// Parameter packets for the host's audio engine: per parameter identifier, which packet (field)
// to fill and which handler fills it. Packets are marked dirty when a parameter changes and are
// filled and posted when the host asks for new coefficients.

#include "AAX.h"
#include "AAX_CMutex.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class AAX_IController;
class AAX_IEffectParameters;

class AAX_CPacket
{
public:
    class SPacketData
    {
    public:
        SPacketData() : mData (8, 0) {}
        /** Makes the buffer exactly size bytes long (new bytes zero) and returns its first byte. */
        void* Get (size_t size)
        {
            if (size > 0)
                mData.resize (size, 0);
            return mData.data();
        }
        const void* Get() const { return mData.data(); }
        size_t Size() const { return mData.size(); }

    private:
        std::vector<uint8_t> mData;
    };

    explicit AAX_CPacket (AAX_CFieldIndex inFieldIndex) : mID (inFieldIndex) {}

    AAX_CFieldIndex GetID() const noexcept { return mID; }
    bool IsDirty() const noexcept { return mDirty; }
    void SetDirty (bool dirty) noexcept { mDirty = dirty; }
    uint32_t GetSize() const noexcept { return mDataSize; }
    const void* GetData() const { return mPacketData.Get(); }

    /** Sets the data size and gives a buffer of exactly that many bytes to fill. */
    void* GetPtr (uint32_t size)
    {
        mDataSize = size;
        return mPacketData.Get (size);
    }

private:
    AAX_CFieldIndex mID;
    bool mDirty = true;
    uint32_t mDataSize = 0;
    SPacketData mPacketData;
};

class AAX_IPacketHandler
{
public:
    virtual ~AAX_IPacketHandler() = default;
    virtual AAX_IPacketHandler* Clone() const = 0;
    virtual AAX_Result Call (AAX_CParamID inParamID, AAX_CPacket& ioPacket) const = 0;
};

template <class TWorker>
class AAX_CPacketHandler : public AAX_IPacketHandler
{
public:
    typedef AAX_Result (TWorker::*CallbackWithID) (AAX_CParamID, AAX_CPacket&);
    typedef AAX_Result (TWorker::*Callback) (AAX_CPacket&);

    AAX_CPacketHandler (TWorker* worker, CallbackWithID callback) : mWorker (worker), mCallbackWithID (callback) {}
    AAX_CPacketHandler (TWorker* worker, Callback callback) : mWorker (worker), mCallback (callback) {}

    AAX_IPacketHandler* Clone() const override { return new AAX_CPacketHandler (*this); }

    AAX_Result Call (AAX_CParamID inParamID, AAX_CPacket& ioPacket) const override
    {
        if (mCallbackWithID != nullptr)
            return (mWorker->*mCallbackWithID) (inParamID, ioPacket);
        if (mCallback != nullptr)
            return (mWorker->*mCallback) (ioPacket);
        return AAX_ERROR_NULL_OBJECT;
    }

private:
    TWorker* mWorker;
    CallbackWithID mCallbackWithID = nullptr;
    Callback mCallback = nullptr;
};

class AAX_CPacketDispatcher
{
public:
    AAX_CPacketDispatcher() = default;
    ~AAX_CPacketDispatcher();

    AAX_CPacketDispatcher (const AAX_CPacketDispatcher&) = delete;
    AAX_CPacketDispatcher& operator= (const AAX_CPacketDispatcher&) = delete;

    void Initialize (AAX_IController* iPlugIn, AAX_IEffectParameters* iEffectParameters);

    /** Registers a handler (a copy is kept) for the packet of a field. A negative field index is refused. */
    AAX_Result RegisterPacket (AAX_CParamID paramID, AAX_CFieldIndex portID, const AAX_IPacketHandler* inHandler);

    /** Registers GenerateSingleValuePacket as the handler. */
    AAX_Result RegisterPacket (AAX_CParamID paramID, AAX_CFieldIndex portID);

    AAX_Result SetDirty (AAX_CParamID paramID, bool dirty = true);
    AAX_Result Dispatch();
    AAX_Result GenerateSingleValuePacket (AAX_CParamID paramID, AAX_CPacket& ioPacket);

private:
    typedef std::pair<AAX_CPacket*, AAX_IPacketHandler*> PacketEntry;

    std::map<AAX_CFieldIndex, AAX_CPacket*> mPacketsHolder;
    std::multimap<std::string, PacketEntry> mPacketsHandlers;
    AAX_IController* mPlugIn = nullptr;
    AAX_IEffectParameters* mEffectParameters = nullptr;
    AAX_CMutex mLockGuard;
};
