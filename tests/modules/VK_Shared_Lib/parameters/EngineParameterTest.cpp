// Engine parameters and change queues (VK_Parameter, VK_AudioProcessorBase): ramps, delivery by thread, macro offsets.
#include "VK_Shared_Lib/parameters/VK_AudioProcessorBase.h"
#include "VK_Shared_Lib/parameters/VK_AudioThread.h"
#include "support/AllocationProbe.h"
#include "support/ParameterFixture.h"

#include <gtest/gtest.h>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace vantik;

namespace
{
/** A module with one engine parameter of each kind following "f", and a static one following "i". */
struct Module : AudioProcessorBase
{
    explicit Module (juce::AudioProcessorValueTreeState& tree) : AudioProcessorBase (tree, 48000.0f, nullptr)
    {
        initialiseParameter (queued, [this] (float v) { queuedValues.push_back (v); callbackThreads.push_back (std::this_thread::get_id()); ++queuedCount; }, "f");
        initialiseParameter (plain, [this] (float v) { plainValues.push_back (v); }, "f");
        initialiseParameter (stat, [this] (float v) { staticValues.push_back (v); callbackThreads.push_back (std::this_thread::get_id()); }, "i");
    }

    void clearRecords()
    {
        queuedValues.clear();
        plainValues.clear();
        staticValues.clear();
        callbackThreads.clear();
        queuedCount = 0;
    }

    RampedQueueableParameter queued;
    RampedParameter plain;
    StaticParameter stat;
    std::vector<float> queuedValues, plainValues, staticValues;
    std::vector<std::thread::id> callbackThreads;
    std::atomic<int> queuedCount { 0 };
};

struct EngineParameters : ::testing::Test
{
    void SetUp() override
    {
        AudioThread::shared().forget();
        module.setSampleRate (48000.0f);
        module.updateParameters (32); // deliver the values found at attach
        module.clearRecords();
    }

    void TearDown() override { AudioThread::shared().forget(); }

    krvtest::TreeHolder holder { krvtest::smallLayout() };
    Module module { holder.tree };
};

std::vector<float> ramp (float from, float to, int steps)
{
    std::vector<float> v;
    for (int i = 1; i <= steps; ++i)
        v.push_back (i == steps ? to : from + (to - from) * (float) i / (float) steps);
    return v;
}
} // namespace

TEST_F (EngineParameters, MessageThreadChangeRampsOverFourDrainSteps)
{
    holder.set ("f", 1.0f);

    // First drain: step 1 from the first queue, step 2 from its re-push onto the second.
    module.processParameterChangeQueue (32);
    EXPECT_EQ (module.queuedValues, std::vector<float> ({ 0.25f, 0.5f }));
    module.processParameterChangeQueue (32);
    module.processParameterChangeQueue (32);
    EXPECT_EQ (module.queuedValues, ramp (0.0f, 1.0f, 4));

    module.processParameterChangeQueue (32); // nothing left queued
    EXPECT_EQ (module.queuedValues.size(), 4u);

    // Ticked directly, the queueable kind delivers every time; the plain ramped kind ramps once and then stays quiet.
    module.clearRecords();
    for (int i = 0; i < 6; ++i)
        module.updateParameters (32);
    EXPECT_EQ (module.plainValues, ramp (0.0f, 1.0f, 4));
    EXPECT_EQ (module.queuedValues, std::vector<float> (6, 1.0f));
}

TEST_F (EngineParameters, NewTargetDuringARampRestartsFromTheValueReached)
{
    holder.set ("f", 1.0f);
    module.plain.tick (0);
    module.plain.tick (0); // at 0.5
    holder.set ("f", 0.0f);
    module.plainValues.clear();
    for (int i = 0; i < 5; ++i)
        module.plain.tick (0);
    EXPECT_EQ (module.plainValues, ramp (0.5f, 0.0f, 4));

    // Setting the value it already ramps to starts no new ramp.
    holder.set ("f", 1.0f);
    module.plain.tick (0);
    module.plain.tick (0);
    module.plain.getValue(); // 0.75
    module.plain.targetValue = 1.0f;
    module.plain.hasNewValue = true;
    EXPECT_FLOAT_EQ (module.plain.getValue(), 1.0f);
    EXPECT_EQ (module.plain.rampStepsLeft, 0);
}

TEST_F (EngineParameters, StaticParameterDeliversOnceWithoutRamp)
{
    Module fresh (holder.tree);
    fresh.stat.tick (0);
    fresh.stat.tick (0);
    EXPECT_EQ (fresh.staticValues, std::vector<float> ({ 0.0f })); // once after attach, no change needed

    holder.set ("i", 1.0f);
    fresh.processParameterChangeQueue (32);
    fresh.processParameterChangeQueue (32);
    EXPECT_EQ (fresh.staticValues, std::vector<float> ({ 0.0f, 9.0f }));
}

TEST_F (EngineParameters, MacroOffsetIsClampedBeforeDenormalising)
{
    module.plain.macroOffset = 0.3f;
    holder.set ("f", 0.9f);
    EXPECT_FLOAT_EQ (module.plain.targetValue.load(), 1.0f);

    module.plain.macroOffset = -0.3f;
    holder.set ("f", 0.1f);
    EXPECT_FLOAT_EQ (module.plain.targetValue.load(), 0.0f);
}

TEST_F (EngineParameters, LockedHostParameterChangesNothing)
{
    auto* flags = ProcessorParameterBase::of (holder.tree.getParameter ("f"));
    ASSERT_NE (flags, nullptr);
    flags->locked = true;

    holder.set ("f", 1.0f);
    module.processParameterChangeQueue (32);
    module.updateParameters (32);
    EXPECT_TRUE (module.queuedValues.empty() || module.queuedValues.back() == 0.0f);
    EXPECT_TRUE (module.plainValues.empty());
    EXPECT_EQ (module.plain.targetValue.load(), 0.0f);

    flags->locked = false;
}

TEST_F (EngineParameters, RampLengthFollowsTheSampleRate)
{
    const std::pair<float, int> cases[] { { 44100.0f, 4 }, { 48000.0f, 4 }, { 88200.0f, 8 }, { 96000.0f, 9 }, { 176400.0f, 17 }, { 192000.0f, 19 } };

    for (auto [rate, steps] : cases)
    {
        module.setSampleRate (rate);
        EXPECT_EQ (module.queued.rampLength, steps) << rate;
        EXPECT_EQ (module.plain.rampLength, steps) << rate;
        EXPECT_EQ (module.stat.rampLength, 0) << rate;
    }
}

TEST_F (EngineParameters, KillRampLandsOnTheTarget)
{
    holder.set ("f", 1.0f);
    module.plain.tick (0);
    module.plain.killRamp();
    EXPECT_FLOAT_EQ (module.plain.getValue(), 1.0f);
}

//==============================================================================
// Threads: the callback runs only on the audio thread, whoever changes the value.

TEST_F (EngineParameters, MessageThreadChangeReachesTheAudioThreadThroughItsQueue)
{
    std::atomic<bool> stop { false };
    std::thread::id audioId;

    std::thread audio ([&] {
        AudioThread::shared().markCurrent();
        audioId = std::this_thread::get_id();
        while (! stop)
        {
            module.processParameterChangeQueue (32);
            std::this_thread::yield();
        }
    });

    holder.set ("f", 1.0f); // on the message thread (this one)
    const auto deadline = juce::Time::getMillisecondCounter() + 10000; // generous: a loaded machine may starve the thread
    while (juce::Time::getMillisecondCounter() < deadline && module.queuedCount < 4)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    stop = true;
    audio.join();

    EXPECT_EQ (module.queuedValues, ramp (0.0f, 1.0f, 4));
    for (auto id : module.callbackThreads)
        EXPECT_EQ (id, audioId);
}

TEST_F (EngineParameters, HostThreadChangeIsQueuedNotApplied)
{
    std::thread host ([&] { holder.set ("f", 1.0f); holder.set ("i", 1.0f); });
    host.join();

    EXPECT_TRUE (module.callbackThreads.empty()); // nothing ran on the host thread

    AudioThread::shared().markCurrent(); // this thread renders from now on
    module.processParameterChangeQueue (32);
    EXPECT_EQ (module.queuedValues, std::vector<float> ({ 0.25f, 0.5f }));
    EXPECT_EQ (module.staticValues, std::vector<float> ({ 9.0f }));
}

TEST_F (EngineParameters, AudioThreadChangeIsAppliedAtOnce)
{
    std::thread audio ([&] {
        AudioThread::shared().markCurrent();
        holder.set ("f", 1.0f);
        holder.set ("i", 1.0f);
    });
    audio.join();

    EXPECT_EQ (module.queuedValues, std::vector<float> ({ 0.25f }));
    EXPECT_EQ (module.staticValues, std::vector<float> ({ 9.0f }));
}

TEST_F (EngineParameters, ConcurrentHostAndMessageChangesAreNeitherLostNorDuplicated)
{
    // Two non-audio producers push while the audio thread drains; the last value always arrives.
    std::atomic<bool> stop { false };
    std::thread audio ([&] {
        AudioThread::shared().markCurrent();
        while (! stop)
            module.processParameterChangeQueue (32);
    });

    std::thread host ([&] {
        for (int i = 0; i < 2000; ++i)
            holder.tree.getParameter ("i")->setValueNotifyingHost ((float) (i % 10) / 9.0f);
    });

    for (int i = 0; i < 2000; ++i)
        holder.set ("f", (float) (i % 7) / 6.0f);

    host.join();
    holder.set ("f", 0.5f);
    holder.tree.getParameter ("i")->setValueNotifyingHost (1.0f);
    juce::Thread::sleep (50);
    stop = true;
    audio.join();

    AudioThread::shared().markCurrent();
    for (int i = 0; i < 8; ++i)
        module.processParameterChangeQueue (32);

    ASSERT_FALSE (module.queuedValues.empty());
    EXPECT_FLOAT_EQ (module.queuedValues.back(), 0.5f);
    ASSERT_FALSE (module.staticValues.empty());
    EXPECT_FLOAT_EQ (module.staticValues.back(), 9.0f);
}

//==============================================================================
namespace
{
struct Counted : Parameter
{
    void parameterValueChanged (int, float) override {}
    void tick (float) override { if (log != nullptr) log->push_back (index); }
    int index = 0;
    std::vector<int>* log = nullptr;
};

/** Counted parameters 0 .. n - 1 that tick into one log. */
std::vector<std::unique_ptr<Counted>> makeCounted (int n, std::vector<int>& log)
{
    std::vector<std::unique_ptr<Counted>> params;
    for (int i = 0; i < n; ++i)
    {
        params.push_back (std::make_unique<Counted>());
        params.back()->index = i;
        params.back()->log = &log;
    }
    return params;
}
} // namespace

TEST (ParameterChangeQueue, HoldsAllItsMembersAtOnceInPushOrderAcrossTheWrap)
{
    // Member counts on either side of the ring's growth steps.
    for (const int members : { 1, 31, 32, 33, 431 })
    {
        SCOPED_TRACE (members);
        ParameterChangeQueue queue;
        for (int i = 0; i < members; ++i)
            queue.addMember();
        EXPECT_EQ (queue.getNumMembers(), members);
        EXPECT_GE (queue.getCapacity(), members);
        EXPECT_LT (queue.getCapacity(), members + 32); // sized to its members, not to a fixed maximum

        std::vector<int> log;
        auto params = makeCounted (queue.getCapacity() + 1, log);
        EXPECT_EQ (queue.drain (32), 0); // empty queue ticks nothing

        // Move the indices near the end of the ring so the next pushes wrap.
        for (int i = 0; i < queue.getCapacity() - 1; ++i)
            queue.push (*params[(size_t) i]);
        queue.drain (32);
        log.clear();

        for (int i = 0; i < queue.getCapacity(); ++i)
            EXPECT_TRUE (queue.push (*params[(size_t) i]));
        const int full = queue.getCapacity();
        EXPECT_FALSE (queue.push (*params[(size_t) full])); // full: dropped...
        EXPECT_FALSE (params[(size_t) full]->isQueued.load()); // ...and not marked as queued

        EXPECT_EQ (queue.drain (32), full);
        ASSERT_EQ ((int) log.size(), full);
        for (int i = 0; i < (int) log.size(); ++i)
            ASSERT_EQ (log[(size_t) i], i);

        EXPECT_TRUE (queue.push (*params[0])); // room again after the drain
    }
}

TEST (ParameterChangeQueue, GrowingKeepsWhatWaitsInOrder)
{
    // A module may queue a parameter while it still wires others (a switch's first value): the
    // ring grows under it without losing or reordering what waits, also when it had wrapped.
    ParameterChangeQueue queue;
    std::vector<int> log;
    auto params = makeCounted (100, log);
    for (int i = 0; i < 20; ++i)
        queue.addMember();
    for (int i = 0; i < 15; ++i)
        queue.push (*params[(size_t) i]);
    queue.drain (32);
    log.clear();

    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE (queue.push (*params[(size_t) i])); // wraps round the ring of 32
    for (int i = 20; i < 100; ++i)
        queue.addMember();
    for (int i = 20; i < 100; ++i)
        ASSERT_TRUE (queue.push (*params[(size_t) i]));

    EXPECT_FALSE (queue.isEmpty());
    EXPECT_EQ (queue.drain (32), 100);
    ASSERT_EQ (log.size(), 100u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (log[(size_t) i], i);
    EXPECT_TRUE (queue.isEmpty());
}

TEST (ParameterChangeQueue, AParameterIsQueuedOnlyOnce)
{
    ParameterChangeQueue queue;
    queue.addMember();
    std::vector<int> log;
    Counted p;
    p.log = &log;

    EXPECT_TRUE (queue.push (p));
    EXPECT_FALSE (queue.push (p));
    EXPECT_FALSE (queue.pushShared (p));
    EXPECT_EQ (queue.drain (32), 1);
    EXPECT_EQ (log.size(), 1u);
    EXPECT_TRUE (queue.push (p)); // free to queue again once ticked
}

TEST (ParameterChangeQueue, ASharedCountIsZeroExactlyWhileNothingWaitsInAnyOfItsQueues)
{
    // Queues that count their entries in one shared count (a voice's modules do, for its dormancy
    // check): what waits at the time of joining counts at once, a refused push counts nothing, and
    // a drain uncounts what it took.
    std::array<ParameterChangeQueue, 3> queues;
    for (auto& q : queues)
        q.addMember();
    std::vector<int> log;
    auto params = makeCounted (5, log);

    std::atomic<int> shared { 0 };
    ASSERT_TRUE (queues[0].push (*params[0]));
    for (auto& q : queues)
        q.countWaitingIn (shared);
    EXPECT_EQ (shared.load(), 1);

    const auto waitingInAll = [&] { return queues[0].getNumReady() + queues[1].getNumReady() + queues[2].getNumReady(); };
    EXPECT_TRUE (queues[1].pushShared (*params[1]));
    EXPECT_TRUE (queues[2].push (*params[2]));
    EXPECT_FALSE (queues[0].push (*params[0])); // waits already: not counted twice
    EXPECT_EQ (shared.load(), waitingInAll());
    EXPECT_EQ (shared.load(), 3);

    for (auto& q : queues)
    {
        q.drain (32);
        EXPECT_EQ (shared.load(), waitingInAll());
    }
    EXPECT_EQ (shared.load(), 0);

    // Two producers push while a drainer drains: an entry the drainer can see is always counted,
    // and once all is drained the count is back at 0.
    for (auto& p : params)
        p->log = nullptr;
    std::atomic<bool> stop { false };
    std::atomic<int> undercounted { 0 };
    std::thread drainer ([&] {
        while (! stop.load())
        {
            const int visible = waitingInAll();
            if (shared.load() < visible)
                undercounted.fetch_add (1);
            for (auto& q : queues)
                q.drain (32);
        }
    });
    std::vector<std::thread> producers;
    for (int t = 0; t < 2; ++t)
        producers.emplace_back ([&, t] {
            for (int i = 0; i < 20000; ++i)
                queues[(size_t) (1 + t)].pushShared (*params[(size_t) (1 + t)]);
        });
    for (auto& t : producers)
        t.join();
    stop.store (true);
    drainer.join();
    for (auto& q : queues)
        q.drain (32);

    EXPECT_EQ (undercounted.load(), 0);
    EXPECT_EQ (shared.load(), 0);
}

TEST (ParameterChangeQueue, ATickThatQueuesItsParameterAgainFindsRoomWithTheRingFull)
{
    // Drained in place: each entry gives back its slot before its parameter ticks, so parameters
    // that queue themselves again from their tick (a ramp going on) all fit, even with the ring
    // full, and wait in the order they ticked; each ticks once per drain.
    struct Requeuing : Counted
    {
        void tick (float n) override
        {
            Counted::tick (n);
            if (again)
                EXPECT_TRUE (queue->push (*this)) << index;
        }
        ParameterChangeQueue* queue = nullptr;
        bool again = false;
    };

    for (const int members : { 1, 32, 33, 431 })
    {
        SCOPED_TRACE (members);
        ParameterChangeQueue queue;
        for (int i = 0; i < members; ++i)
            queue.addMember();
        const int capacity = queue.getCapacity();

        std::vector<int> log;
        std::vector<std::unique_ptr<Requeuing>> params;
        for (int i = 0; i < capacity; ++i)
        {
            params.push_back (std::make_unique<Requeuing>());
            params.back()->index = i;
            params.back()->log = &log;
            params.back()->queue = &queue;
        }

        // Move the ring's indices past its middle, so that the drains below run across its end.
        for (int i = 0; i < capacity / 2 + 1; ++i)
            ASSERT_TRUE (queue.push (*params[(size_t) i]));
        queue.drain (32);
        log.clear();

        for (auto& p : params)
        {
            p->again = true;
            ASSERT_TRUE (queue.push (*p));
        }

        for (int round = 0; round < 3; ++round)
        {
            EXPECT_EQ (queue.drain (32), capacity);
            ASSERT_EQ ((int) log.size(), capacity);
            for (int i = 0; i < capacity; ++i)
                ASSERT_EQ (log[(size_t) i], i);
            log.clear();
            EXPECT_EQ (queue.getNumReady(), capacity); // every one waits again
        }
    }
}

TEST (ParameterChangeQueue, HoldsOneRingAndNoSecondArray)
{
    // Every module of every voice has two queues sized to its members: the queue keeps only its
    // ring of parameter pointers.
    if (! krvtest::AllocationProbe::isActive())
        GTEST_SKIP() << "allocations are not counted in this build";

    krvtest::AllocationProbe probe;
    {
        ParameterChangeQueue queue;
        for (int i = 0; i < 431; ++i)
            queue.addMember();
        EXPECT_EQ (probe.count() - probe.releases(), 1);
    }
}

// Every voice holds some five hundred followers, an instance some eight thousand: each takes one
// pointer to its module's queues (which know the audio thread), reads its identifier from its host
// parameter, and its flags share one word with a ramped kind's macro offset.
TEST (EngineParameterLayout, FollowersOfEveryKindTakeSeventyTwoBytes)
{
    EXPECT_LE (sizeof (StaticParameter), 72u);
    EXPECT_LE (sizeof (RampedParameter), 72u);
    EXPECT_LE (sizeof (RampedQueueableParameter), 72u);
}

// A module follows the audio thread of the processor whose tree it follows. The parameters keep no
// pointer to it of their own: they reach it through their module's queues.
TEST (EngineParameterThreads, ChangesAreJudgedByTheAudioThreadOfTheModulesOwnProcessor)
{
    struct OwnThreadHolder : krvtest::TreeHolder, AudioThreadOwner
    {
        OwnThreadHolder() : krvtest::TreeHolder (krvtest::smallLayout()) {}
    };

    OwnThreadHolder owner;
    Module module { owner.tree };
    module.setSampleRate (48000.0f);
    for (int i = 0; i < 8; ++i)
        module.processParameterChangeQueue (32);
    module.clearRecords();
    ASSERT_FALSE (module.hasQueuedChanges());

    bool queuedOffItsThread = false, queuedOnItsThread = true;
    std::vector<float> offItsThread, onItsThread;
    std::thread audio ([&] {
        // Another processor's audio thread is not this module's: the change waits in the queue.
        AudioThread::shared().markCurrent();
        owner.set ("i", 1.0f);
        queuedOffItsThread = module.hasQueuedChanges();
        offItsThread = module.staticValues;
        AudioThread::shared().forget();

        // On the owner's own audio thread a change is applied at once.
        owner.getAudioThread().markCurrent();
        module.processParameterChangeQueue (32);
        module.clearRecords();
        owner.set ("i", 0.0f);
        queuedOnItsThread = module.hasQueuedChanges();
        onItsThread = module.staticValues;
        owner.getAudioThread().forget();
    });
    audio.join();

    EXPECT_TRUE (queuedOffItsThread);
    EXPECT_TRUE (offItsThread.empty());
    EXPECT_FALSE (queuedOnItsThread);
    EXPECT_EQ (onItsThread, std::vector<float> ({ 0.0f }));
}

// The ramp length is the same whether the rate is set before or after the parameter attaches, and
// every parameter of a module pushes into the module's own two queues.
TEST_F (EngineParameters, RampsAndQueuesComeFromTheModuleWhateverTheOrderOfWiring)
{
    Module second { holder.tree };
    for (auto* m : { &module, &second })
    {
        for (auto* p : m->getParameters())
            EXPECT_NE (p->queues, nullptr);
        EXPECT_EQ (m->queued.rampLength, 4) << "attached at the module's 48 kHz";
        EXPECT_EQ (m->stat.rampLength, 0);
    }
    EXPECT_NE (module.queued.queues, second.queued.queues);

    second.setSampleRate (96000.0f);
    EXPECT_EQ (second.queued.rampLength, 9);
    EXPECT_EQ (module.queued.rampLength, 4) << "each module's rate is its own";

    for (int i = 0; i < 8; ++i) // what attaching queued, ramps included
        for (auto* m : { &module, &second })
            m->processParameterChangeQueue (1);
    ASSERT_FALSE (module.hasQueuedChanges());
    ASSERT_FALSE (second.hasQueuedChanges());

    holder.set ("f", 1.0f); // off the audio thread: into each module's first queue
    EXPECT_TRUE (module.hasQueuedChanges());
    EXPECT_TRUE (second.hasQueuedChanges());
    second.processParameterChangeQueue (1);
    EXPECT_TRUE (module.hasQueuedChanges()) << "draining one module leaves the other's queue";
}

TEST_F (EngineParameters, CallbacksOfAnySizeDeliverAndAnEmptyOneIsNeverCalled)
{
    // A parameter's callback holds a pointer-sized callable in place and a larger one (here one that
    // keeps a shared count, like the MIDI mappers' callbacks that keep a std::function) on the heap;
    // an empty std::function or null function pointer leaves it empty, so ticking the parameter
    // calls nothing (it would throw from inside the audio thread otherwise).
    auto keep = std::make_shared<std::vector<float>>();
    std::vector<float> small;
    StaticParameter bySize[3];
    module.initialiseParameter (bySize[0], [&small] (float v) { small.push_back (v); }, "i");
    module.initialiseParameter (bySize[1], [keep, offset = 1.0f] (float v) { keep->push_back (v + offset); }, "i");
    module.initialiseParameter (bySize[2], std::function<void (float)> ([keep] (float v) { keep->push_back (-v); }), "i");
    EXPECT_EQ (keep.use_count(), 3);

    StaticParameter empty[2];
    module.initialiseParameter (empty[0], std::function<void (float)> {}, "i");
    module.initialiseParameter (empty[1], static_cast<void (*) (float)> (nullptr), "i");
    EXPECT_FALSE (empty[0].valueCallback);
    EXPECT_FALSE (empty[1].valueCallback);

    holder.set ("i", 1.0f);
    EXPECT_NO_THROW (module.updateParameters (32));
    const float v = bySize[0].getValue();
    EXPECT_EQ (small, std::vector<float> ({ v }));
    EXPECT_EQ (*keep, std::vector<float> ({ v + 1.0f, -v }));

    // Moved on, a callback goes with its callable; the one it left is empty, and each callable is
    // let go once.
    ValueCallback moved = std::move (bySize[1].valueCallback);
    EXPECT_FALSE (bySize[1].valueCallback);
    moved (2.0f);
    EXPECT_EQ (keep->back(), 3.0f);
    moved = nullptr;
    bySize[2].valueCallback = nullptr;
    EXPECT_EQ (keep.use_count(), 1);
}
