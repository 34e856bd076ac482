// Parameter packets and the dispatcher's mutex.

#include "AaxTestSupport.h"

#include "AAX_CMutex.h"
#include "AAX_CPacketDispatcher.h"
#include "AAX_VController.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace standin;

namespace
{
/** A dispatcher on the stand-in controller, with handlers of our own. */
struct DispatcherOnHost
{
    // Members are built in declaration order, so log, controller and wrapper all exist before the
    // body runs; Initialize is called only then, with the wrapper as the controller.
    DispatcherOnHost() : controller (log), wrapper (controller.unknown()) { dispatcher.Initialize (&wrapper, nullptr); }

    // Records the identifier and writes a 4-byte count of calls so far, so each posted packet
    // holds its position in the run; returning handlerResult lets a test make every handler fail.
    AAX_Result fill (AAX_CParamID id, AAX_CPacket& packet)
    {
        calls.push_back (id);
        const int32_t value = static_cast<int32_t> (calls.size());
        // Asking GetPtr for sizeof(value) bytes sizes the packet to 4, which the first test reads
        // back.
        std::memcpy (packet.GetPtr (sizeof (value)), &value, sizeof (value));
        return handlerResult;
    }

    /** Marks another packet from inside a dispatch, as a handler may. */
    AAX_Result fillAndMarkOther (AAX_CParamID id, AAX_CPacket& packet)
    {
        // Called while Dispatch is running, so the dispatcher must accept SetDirty from inside its
        // own dispatch.
        dispatcher.SetDirty ("other");
        return fill (id, packet);
    }

    AAX_Result fillPacketOnly (AAX_CPacket& packet)
    {
        calls.push_back ("packet-only");
        // Two bytes, so a posted packet of size 2 shows that this handler filled it.
        const int16_t value = 7;
        std::memcpy (packet.GetPtr (sizeof (value)), &value, sizeof (value));
        return AAX_SUCCESS;
    }

    // The handler is a local that ends when add returns, so later dispatches can only work through
    // what RegisterPacket kept of it.
    void add (const char* id, AAX_CFieldIndex field)
    {
        const AAX_CPacketHandler<DispatcherOnHost> handler (this, &DispatcherOnHost::fill);
        // ASSERT is allowed here because add returns void.
        ASSERT_EQ (dispatcher.RegisterPacket (id, field, &handler), AAX_SUCCESS);
    }

    CallLog log;
    HostController controller;
    AAX_VController wrapper;
    AAX_CPacketDispatcher dispatcher;
    std::vector<std::string> calls;
    AAX_Result handlerResult = AAX_SUCCESS;
};
} // namespace

// Packets are registered as b, a, c but filled as a, b, c; every newly registered packet is posted
// on the first Dispatch, and once posted none is dirty, so a second Dispatch does nothing.
TEST (PacketDispatcher, FirstDispatchPostsEveryPacketInIdentifierOrder)
{
    DispatcherOnHost host;
    host.add ("b", 1);
    host.add ("a", 0);
    host.add ("c", 2);
    EXPECT_EQ (host.dispatcher.Dispatch(), AAX_SUCCESS);
    EXPECT_EQ (host.calls, (std::vector<std::string> { "a", "b", "c" }));
    ASSERT_EQ (host.controller.packets.size(), 3u);
    // The first posted packet is the one for a, registered at field 0 and holding the 4-byte count
    // from fill.
    EXPECT_EQ (host.controller.packets[0].field, 0);
    EXPECT_EQ (host.controller.packets[0].bytes.size(), 4u);

    host.calls.clear();
    host.controller.packets.clear();
    EXPECT_EQ (host.dispatcher.Dispatch(), AAX_SUCCESS);
    EXPECT_TRUE (host.calls.empty());
    EXPECT_TRUE (host.controller.packets.empty());
}

// x and y share field 3. After the first Dispatch has cleared both, marking both dirty still fills
// and posts once, through x, the first by identifier.
TEST (PacketDispatcher, SharedFieldIsPostedOncePerDispatch)
{
    DispatcherOnHost host;
    host.add ("x", 3);
    host.add ("y", 3);
    host.dispatcher.Dispatch();
    host.controller.packets.clear();
    host.calls.clear();

    host.dispatcher.SetDirty ("x");
    host.dispatcher.SetDirty ("y");
    host.dispatcher.Dispatch();
    EXPECT_EQ (host.calls, (std::vector<std::string> { "x" }));
    ASSERT_EQ (host.controller.packets.size(), 1u);
    EXPECT_EQ (host.controller.packets[0].field, 3);
}

// Marking an identifier that was never registered still reports success and marks nothing, so the
// next Dispatch posts nothing.
TEST (PacketDispatcher, UnknownIdentifiersAndNoDirtyPackets)
{
    DispatcherOnHost host;
    host.add ("x", 0);
    host.dispatcher.Dispatch();
    host.controller.packets.clear();
    EXPECT_EQ (host.dispatcher.SetDirty ("never"), AAX_SUCCESS);
    EXPECT_EQ (host.dispatcher.Dispatch(), AAX_SUCCESS);
    EXPECT_TRUE (host.controller.packets.empty());
}

// A failing handler does not fail Dispatch; the packet is neither posted nor kept dirty, so the
// next Dispatch does not call the handler again.
TEST (PacketDispatcher, FailingHandlerLeavesThePacketCleanAndUnposted)
{
    DispatcherOnHost host;
    host.handlerResult = AAX_ERROR_NULL_OBJECT;
    host.add ("x", 0);
    EXPECT_EQ (host.dispatcher.Dispatch(), AAX_SUCCESS);
    EXPECT_TRUE (host.controller.packets.empty());
    host.calls.clear();
    host.dispatcher.Dispatch();
    EXPECT_TRUE (host.calls.empty()); // clean: not tried again until it changes
}

// A failed post is returned from Dispatch and leaves the packet dirty; once posting works again,
// the next Dispatch posts it.
TEST (PacketDispatcher, FailedPostStaysDirtyAndIsPostedAgain)
{
    DispatcherOnHost host;
    host.add ("x", 0);
    host.controller.fail ("PostPacket", AAX_ERROR_POST_PACKET_FAILED);
    EXPECT_EQ (host.dispatcher.Dispatch(), AAX_ERROR_POST_PACKET_FAILED);
    EXPECT_TRUE (host.controller.packets.empty());

    // Setting the failure result to success lets posts through again.
    host.controller.fail ("PostPacket", AAX_SUCCESS);
    EXPECT_EQ (host.dispatcher.Dispatch(), AAX_SUCCESS);
    EXPECT_EQ (host.controller.packets.size(), 1u);
}

// This handler takes only the packet. A field index of -1 is refused, so n stays unknown and
// marking it does nothing, leaving p as the only packet filled and posted, with its 2 bytes.
TEST (PacketDispatcher, HandlersAndRegistration)
{
    DispatcherOnHost host;
    const AAX_CPacketHandler<DispatcherOnHost> packetOnly (&host, &DispatcherOnHost::fillPacketOnly);
    EXPECT_EQ (host.dispatcher.RegisterPacket ("p", 0, &packetOnly), AAX_SUCCESS);
    EXPECT_EQ (host.dispatcher.RegisterPacket ("n", -1, &packetOnly), AAX_ERROR_INVALID_FIELD_INDEX);
    EXPECT_EQ (host.dispatcher.SetDirty ("n"), AAX_SUCCESS);
    host.dispatcher.Dispatch();
    EXPECT_EQ (host.calls, (std::vector<std::string> { "packet-only" }));
    ASSERT_EQ (host.controller.packets.size(), 1u);
    EXPECT_EQ (host.controller.packets[0].bytes.size(), 2u);

    // A handler built with a null callback reports a null object error when called, while a clone
    // of a working handler calls through just as the original does.
    const AAX_CPacketHandler<DispatcherOnHost> empty (&host, static_cast<AAX_CPacketHandler<DispatcherOnHost>::Callback> (nullptr));
    AAX_CPacket packet (0);
    EXPECT_EQ (empty.Call ("x", packet), AAX_ERROR_NULL_OBJECT);
    std::unique_ptr<AAX_IPacketHandler> clone (packetOnly.Clone());
    EXPECT_EQ (clone->Call ("x", packet), AAX_SUCCESS);
}

// The first handler marks other while it is being dispatched; first sorts before other, so the
// mark is seen in the same Dispatch and both are filled and posted, giving 2 packets.
TEST (PacketDispatcher, HandlerMayReenterTheDispatcher)
{
    DispatcherOnHost host;
    const AAX_CPacketHandler<DispatcherOnHost> reentering (&host, &DispatcherOnHost::fillAndMarkOther);
    ASSERT_EQ (host.dispatcher.RegisterPacket ("first", 0, &reentering), AAX_SUCCESS);
    host.add ("other", 1);
    host.dispatcher.Dispatch(); // "first" sorts before "other": the mark is made and then served
    host.calls.clear();
    host.controller.packets.clear();
    host.dispatcher.SetDirty ("first");
    EXPECT_EQ (host.dispatcher.Dispatch(), AAX_SUCCESS);
    EXPECT_EQ (host.calls, (std::vector<std::string> { "first", "other" }));
    EXPECT_EQ (host.controller.packets.size(), 2u);

    // The dispatcher's mutex is free again afterwards: another thread can mark packets.
    std::thread other ([&] { host.dispatcher.SetDirty ("first"); });
    // The join would not return if Dispatch had left the mutex held, because the other thread's
    // SetDirty waits for it.
    other.join();
}

// Packet data starts with 8 bytes and Get(n) resizes it to exactly n: growing to 16 keeps the 12
// bytes written and zero-fills bytes 12 to 15, and Get(2) shrinks it to 2.
TEST (PacketDispatcher, PacketBuffersResizeExactly)
{
    AAX_CPacket::SPacketData data;
    EXPECT_EQ (data.Size(), 8u);
    std::memset (data.Get (12), 0xAB, 12);
    EXPECT_EQ (data.Size(), 12u);
    const auto* bytes = static_cast<const uint8_t*> (data.Get (16));
    EXPECT_EQ (bytes[11], 0xAB);
    EXPECT_EQ (bytes[12], 0);
    data.Get (2);
    EXPECT_EQ (data.Size(), 2u);
}

// One parameter, Gain, at 0.5; with packet registration in the effect turned off, only the two
// packets registered here exist. Registering without a handler makes a single-value packet, so
// GenerateCoefficients posts the real value of Gain at field 5, while Missing has no parameter and
// posts nothing.
TEST (PacketDispatcher, SingleValuePacketsCarryTheRealValue)
{
    aaxtest::EffectOnHost host ({ { "Gain", "Gain", 0.5f } }, false);
    host.effect->registerPackets = false;
    host.effect->Initialize (host.controller.unknown());
    AAX_CPacketDispatcher& dispatcher = host.effect->dispatcher();
    ASSERT_EQ (dispatcher.RegisterPacket ("Gain", 5), AAX_SUCCESS);
    ASSERT_EQ (dispatcher.RegisterPacket ("Missing", 6), AAX_SUCCESS);
    EXPECT_EQ (host.effect->GenerateCoefficients(), AAX_SUCCESS);
    ASSERT_EQ (host.controller.packets.size(), 1u);
    EXPECT_EQ (host.controller.packets[0].field, 5);
    float value = 0.0f;
    std::memcpy (&value, host.controller.packets[0].bytes.data(), sizeof (value));
    EXPECT_EQ (value, 0.5f);

    AAX_CPacket packet (9);
    // For a missing parameter the call reports a null object error and leaves the packet with size
    // 0.
    EXPECT_EQ (dispatcher.GenerateSingleValuePacket ("Missing", packet), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ (packet.GetSize(), 0u);
}

// Lock returns true when it takes the mutex and false when the calling thread already owns it;
// ownership is not counted, and Unlock from a thread that does not own the mutex does nothing.
TEST (Mutex, OwnerCannotLockTwiceAndOthersCannotUnlock)
{
    AAX_CMutex mutex;
    EXPECT_TRUE (mutex.Lock());
    EXPECT_FALSE (mutex.Lock());
    mutex.Unlock();

    // Ownership is not counted: after one unlock another thread gets it at once.
    std::atomic<bool> gotIt { false };
    std::thread other ([&] {
        gotIt = mutex.Lock();
        mutex.Unlock();
    });
    other.join();
    EXPECT_TRUE (gotIt.load());

    EXPECT_TRUE (mutex.Lock());
    std::thread stranger ([&] { mutex.Unlock(); }); // not the owner: nothing happens
    stranger.join();
    // This thread still owns the mutex, so a second Lock returns false.
    EXPECT_FALSE (mutex.Lock());
    mutex.Unlock();
}

// An inner guard whose Lock fails releases nothing when its scope ends, so the mutex stays held
// until the outer guard ends, and the other thread's Lock waits until then.
TEST (Mutex, NestedGuardsReleaseAtTheOutermost)
{
    AAX_CMutex mutex;
    std::atomic<bool> locked { false };
    std::thread other;
    {
        AAX_StLock_Guard outer (mutex);
        {
            AAX_StLock_Guard inner (mutex); // its Lock fails: it releases nothing
        }
        other = std::thread ([&] {
            locked = mutex.Lock();
            mutex.Unlock();
        });
        // The pause gives the other thread time to try its Lock before the check.
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        EXPECT_FALSE (locked.load()); // still held by the outer guard
    }
    other.join();
    EXPECT_TRUE (locked.load());
}

// A writer thread keeps marking the 16 packets while this thread dispatches 2000 times. The first
// Dispatch posts all 16 registered packets, so at least 16 posts are expected whatever the
// interleaving.
TEST (PacketDispatcher, ConcurrentSetDirtyAndDispatch)
{
    DispatcherOnHost host;
    for (int i = 0; i < 16; ++i)
        host.add (("p" + std::to_string (i)).c_str(), i);
    std::atomic<bool> stop { false };
    std::thread writer ([&] {
        int n = 0;
        while (! stop)
            host.dispatcher.SetDirty (("p" + std::to_string (n++ % 16)).c_str());
    });
    for (int i = 0; i < 2000; ++i)
        host.dispatcher.Dispatch();
    stop = true;
    writer.join();
    EXPECT_GE (host.controller.packets.size(), 16u);
}
