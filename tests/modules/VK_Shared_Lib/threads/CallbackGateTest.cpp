// The instance's callback gate and its timers and updates: what runs on the message thread, and
// that a host thread closing the gate or destroying them leaves nothing running behind.
#include "VK_Shared_Lib/threads/VK_CallbackGate.h"
#include "VK_Shared_Lib/threads/VK_GatedParameterState.h"
#include "support/BareProcessor.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{
using vantik::CallbackGate;
using vantik::GatedTimer;
using vantik::GatedUpdater;

/** Pumps the message loop while a host thread runs fn; true when it finished in time. */
bool runOnHostThread (const std::function<void()>& fn)
{
    std::atomic<bool> done { false };
    std::thread host ([&] { fn(); done = true; });
    const bool finished = krvtest::pumpUntil ([&] { return done.load(); }, 20000);
    host.join();
    return finished;
}

TEST (CallbackGate, AHostThreadClosingItWaitsForTheRunningCallbackAndNoneRunsAfter)
{
    auto gate = std::make_shared<CallbackGate>();
    std::atomic<bool> closing { false }, finished { false }, finishedBeforeClose { false };
    std::atomic<int> runs { 0 };

    CallbackGate::post (gate, [&]
    {
        ++runs;
        while (! closing.load())
            std::this_thread::yield();
        // The host thread is closing now; this callback still works on what it guards.
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        finished = true;
    });

    ASSERT_TRUE (runOnHostThread ([&]
    {
        while (runs.load() == 0)
            std::this_thread::yield();
        closing = true;
        gate->close();
        finishedBeforeClose = finished.load();
    }));

    EXPECT_TRUE (finishedBeforeClose.load());
    EXPECT_FALSE (gate->isOpen());

    CallbackGate::post (gate, [&] { ++runs; });
    EXPECT_TRUE (krvtest::drainMessages());
    EXPECT_EQ (runs.load(), 1);
}

TEST (CallbackGate, TimersUpdatesAndPostedCallsRunOnTheMessageThreadOnlyWhileItIsOpen)
{
    auto gate = std::make_shared<CallbackGate>();
    std::atomic<int> ticks { 0 }, updates { 0 }, calls { 0 };
    std::atomic<bool> offTheMessageThread { false };
    const auto onMessageThread = [&] { offTheMessageThread = offTheMessageThread || ! juce::MessageManager::existsAndIsCurrentThread(); };

    GatedTimer timer ([&] { onMessageThread(); ++ticks; }, gate);
    GatedUpdater updater ([&] { onMessageThread(); ++updates; }, gate);

    // Started, triggered and posted from a host thread: three triggers make one update.
    ASSERT_TRUE (runOnHostThread ([&]
    {
        timer.startTimer (1);
        updater.triggerAsyncUpdate();
        updater.triggerAsyncUpdate();
        updater.triggerAsyncUpdate();
        CallbackGate::post (gate, [&] { onMessageThread(); ++calls; });
    }));
    ASSERT_TRUE (krvtest::pumpUntil ([&] { return ticks.load() >= 3 && updates.load() > 0 && calls.load() > 0; }));
    EXPECT_TRUE (krvtest::drainMessages());
    EXPECT_EQ (updates.load(), 1);
    EXPECT_EQ (calls.load(), 1);
    EXPECT_FALSE (offTheMessageThread.load());

    // A cancelled update does not run; one handled now runs at once.
    updater.triggerAsyncUpdate();
    updater.cancelPendingUpdate();
    EXPECT_TRUE (krvtest::drainMessages());
    EXPECT_EQ (updates.load(), 1);
    updater.triggerAsyncUpdate();
    updater.handleUpdateNowIfNeeded();
    EXPECT_EQ (updates.load(), 2);
    EXPECT_FALSE (updater.isUpdatePending());

    // Closed on a host thread: nothing runs any more, though the timer is still started.
    ASSERT_TRUE (runOnHostThread ([&]
    {
        gate->close();
        updater.triggerAsyncUpdate();
        CallbackGate::post (gate, [&] { ++calls; });
    }));
    const int ticksAtClose = ticks.load();
    std::atomic<int> referenceTicks { 0 };
    GatedTimer reference ([&] { ++referenceTicks; });
    reference.startTimer (1);
    ASSERT_TRUE (krvtest::pumpUntil ([&] { return referenceTicks.load() >= 5; }));
    EXPECT_TRUE (krvtest::drainMessages());
    EXPECT_EQ (ticks.load(), ticksAtClose);
    EXPECT_EQ (updates.load(), 2);
    EXPECT_EQ (calls.load(), 1);
}

TEST (CallbackGate, WhileAnOwnerIsBuiltOnAHostThreadItsCallbacksWaitAndTicksAreSkipped)
{
    // The owner's constructor runs on a host thread while the message thread could already run what
    // its members started: nothing runs until the owner opens the gate, and nothing is lost.
    auto gate = std::make_shared<CallbackGate> (false);
    std::atomic<int> ticks { 0 }, updates { 0 }, calls { 0 };
    GatedTimer timer ([&] { ++ticks; }, gate);
    GatedUpdater updater ([&] { ++updates; }, gate);

    ASSERT_TRUE (runOnHostThread ([&]
    {
        timer.startTimer (1);
        updater.triggerAsyncUpdate();
        CallbackGate::post (gate, [&] { ++calls; });
    }));

    std::atomic<int> referenceTicks { 0 };
    GatedTimer reference ([&] { ++referenceTicks; });
    reference.startTimer (1);
    ASSERT_TRUE (krvtest::pumpUntil ([&] { return referenceTicks.load() >= 10; }));
    EXPECT_EQ (ticks.load() + updates.load() + calls.load(), 0);
    EXPECT_TRUE (updater.isUpdatePending());

    ASSERT_TRUE (runOnHostThread ([&] { gate->open(); }));
    ASSERT_TRUE (krvtest::pumpUntil ([&] { return ticks.load() > 0 && updates.load() > 0 && calls.load() > 0; }));
    EXPECT_TRUE (krvtest::drainMessages());
    EXPECT_EQ (updates.load(), 1);
    EXPECT_EQ (calls.load(), 1);

    // A closed gate does not open again.
    gate->close();
    gate->open();
    EXPECT_FALSE (gate->isOpen());
}

TEST (CallbackGate, TimersAndUpdatesDestroyedOnAHostThreadWhileTheyFireLeaveNothingBehind)
{
    // The JUCE timer thread may have picked a timer, and an update message may be on its way, when
    // a host thread destroys them; the sanitizer builds report a use after free or a race otherwise.
    for (int round = 0; round < 200; ++round)
    {
        auto counter = std::make_unique<std::atomic<int>> (0);
        auto* count = counter.get();
        auto timer = std::make_unique<GatedTimer> ([count] { ++*count; });
        auto updater = std::make_unique<GatedUpdater> ([count] { ++*count; });
        timer->startTimer (1);

        ASSERT_TRUE (runOnHostThread ([&]
        {
            for (int i = 0; i < round % 7; ++i)
            {
                updater->triggerAsyncUpdate();
                std::this_thread::yield();
            }
            timer.reset();
            updater.reset();
            counter.reset();
        }));
    }
    EXPECT_TRUE (krvtest::drainMessages());
}

TEST (CallbackGate, ATimerMayDestroyItselfInItsOwnCallback)
{
    std::unique_ptr<GatedTimer> timer;
    std::atomic<int> ticks { 0 };
    timer = std::make_unique<GatedTimer> ([&] { ++ticks; timer.reset(); });
    timer->startTimer (1);
    ASSERT_TRUE (krvtest::pumpUntil ([&] { return timer == nullptr; }));
    EXPECT_TRUE (krvtest::drainMessages());
    EXPECT_EQ (ticks.load(), 1);
}

//==============================================================================
struct TwoParameterProcessor : krvtest::BareProcessor
{
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        return { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "a", 1 }, "A", 0.0f, 1.0f, 0.5f),
                 std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "b", 1 }, "B", 0.0f, 1.0f, 0.5f) };
    }

    std::shared_ptr<CallbackGate> gate = std::make_shared<CallbackGate>();
    juce::UndoManager undo;
    vantik::GatedParameterState state { *this, &undo, "parameter_data", layout(), gate };
};

float stored (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    return (float) state.state.getChildWithProperty ("id", id).getProperty ("value", -1.0f);
}

TEST (GatedParameterState, ValuesReachTheTreeUndoablyOnlyWhileTheGateIsOpen)
{
    TwoParameterProcessor p;
    auto* a = p.state.getParameter ("a");

    // A change from a host thread reaches the tree on the message thread, as one undoable step.
    p.undo.beginNewTransaction();
    ASSERT_TRUE (runOnHostThread ([&] { a->setValueNotifyingHost (0.25f); }));
    ASSERT_TRUE (krvtest::pumpUntil ([&] { return stored (p.state, "a") == 0.25f; }));
    p.undo.beginNewTransaction();
    EXPECT_TRUE (p.undo.undo());
    EXPECT_FLOAT_EQ (a->getValue(), 0.5f);

    // With the gate closed nothing more is written.
    p.gate->close();
    p.state.getParameter ("b")->setValueNotifyingHost (0.75f);
    std::atomic<int> referenceTicks { 0 };
    GatedTimer reference ([&] { ++referenceTicks; });
    reference.startTimer (vantik::GatedParameterState::flushIntervalMs);
    ASSERT_TRUE (krvtest::pumpUntil ([&] { return referenceTicks.load() >= vantik::GatedParameterState::idleLooksPerFlush + 2; }, 5000));
    EXPECT_EQ (stored (p.state, "b"), 0.5f);
}

/** A timer of the test's, fired on the message thread. */
struct Marker final : juce::Timer
{
    void timerCallback() override
    {
        fired = true;
        stopTimer();
    }
    std::atomic<bool> fired { false };
};

/** A parameter whose default value the framework's constructor asks for while it adds it: there it
    holds the building thread until the message thread has called a timer that falls due well after
    the framework's own flush timer, or for at most a second and a half. */
struct HeldWhileAdded final : juce::AudioParameterFloat
{
    HeldWhileAdded (Marker& m) : juce::AudioParameterFloat (juce::ParameterID { "b", 1 }, "B", 0.0f, 1.0f, 0.5f), marker (m) {}

    float getDefaultValue() const override
    {
        if (! asked.exchange (true))
        {
            marker.startTimer (300);
            const auto end = juce::Time::getMillisecondCounter() + 1500;
            while (! marker.fired.load() && juce::Time::getMillisecondCounter() < end)
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            markerRanWhileAdding = marker.fired.load();
        }
        return 0.5f; // normalised, as the framework asks for it
    }

    Marker& marker;
    mutable std::atomic<bool> asked { false };
    mutable std::atomic<bool> markerRanWhileAdding { false };
};

TEST (GatedParameterState, BuiltOnAHostThreadTheFrameworksOwnTimerNeverRunsIntoItsConstructor)
{
    // The framework's constructor starts its flush timer first and then adds the parameters; on a
    // host thread that takes longer than the timer's 100 ms, its flush would read the parameter table
    // the host thread is still filling. The message thread calls timers in the order they fall due:
    // one that falls due after the framework's must not run while the parameters are being added.
    Marker marker;
    krvtest::BareProcessor processor;
    auto gate = std::make_shared<CallbackGate>();
    std::unique_ptr<vantik::GatedParameterState> state;
    HeldWhileAdded* held = nullptr;

    ASSERT_TRUE (runOnHostThread ([&]
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "a", 1 }, "A", 0.0f, 1.0f, 0.5f));
        auto b = std::make_unique<HeldWhileAdded> (marker);
        held = b.get();
        layout.add (std::move (b));
        state = std::make_unique<vantik::GatedParameterState> (processor, nullptr, "parameter_data", std::move (layout), gate);
    }));

    ASSERT_TRUE (held->asked.load());
    EXPECT_FALSE (held->markerRanWhileAdding.load());

    // Built, the state lets the message thread go on: the test's timer runs, and the state's own
    // flush writes the values.
    EXPECT_TRUE (krvtest::pumpUntil ([&] { return marker.fired.load(); }, 20000));
    EXPECT_TRUE (krvtest::pumpUntil ([&] { return stored (*state, "b") == 0.5f; }, 20000));

    gate->close();
    state.reset();
}
} // namespace
