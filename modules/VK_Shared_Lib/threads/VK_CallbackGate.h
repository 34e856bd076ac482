#pragma once

// The message-thread callbacks of one plug-in instance: the timers, coalesced updates and posted
// calls of the processor and of everything it owns, all behind one gate the processor's destructor
// closes first. Hosts create, restore and destroy instances on threads of their own while the
// message thread (under LV2, JUCE's own inside the plug-in) runs these callbacks; juce::Timer and
// juce::AsyncUpdater cannot be stopped or destroyed safely off the message thread while it runs
// them (the timer thread calls a timer it picked after releasing its lock; an update message calls
// its owner after checking its flag), so the members use these instead. Any thread may start, stop,
// trigger and destroy them; their callbacks run on the message thread.

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace vantik
{
/** Drops the last reference to object on the message thread: at once when this is the message
    thread, or when there is no message loop any more to race with; otherwise a posted message holds
    it until the message thread runs. For JUCE objects that post or time on their own. */
template <typename Object>
void releaseOnMessageThread (std::shared_ptr<Object> object)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (object == nullptr || mm == nullptr || mm->isThisTheMessageThread())
        return;

    struct Release : juce::MessageManager::MessageBase
    {
        explicit Release (std::shared_ptr<Object> o) : held (std::move (o)) {}
        void messageCallback() override { held.reset(); }
        std::shared_ptr<Object> held;
    };

    // A message that cannot be posted is deleted here, with the reference.
    (new Release (std::move (object)))->post();
}

/** An object of the owner's that is built with it and let go on the message thread
    (releaseOnMessageThread), for example a juce::UndoManager, whose change messages run there. */
template <typename Object>
class ReleasedOnMessageThread
{
public:
    template <typename... Args>
    explicit ReleasedOnMessageThread (Args&&... args) : object (std::make_shared<Object> (std::forward<Args> (args)...)) {}
    ~ReleasedOnMessageThread() { releaseOnMessageThread (std::move (object)); }

    Object& operator*() const noexcept { return *object; }
    Object* get() const noexcept { return object.get(); }

private:
    std::shared_ptr<Object> object;

    JUCE_DECLARE_NON_COPYABLE (ReleasedOnMessageThread)
};

/** One owner's gate: a callback runs only while the gate is open, and holds it while it runs.

    An owner that hands its gate to members while it is still being built (on a host thread, while
    the message thread may already run their timers) opens it when it is complete: until then timer
    ticks are skipped and updates and posted calls wait, without blocking the message thread.
    close() waits for a callback that runs at that moment on another thread (only for that one:
    never for the message thread to reach anything), and no callback runs after it. A callback
    therefore never waits for a lock that a thread closing the gate may hold: callbacks take only
    the owner's own locks, which the owner's destructor does not hold. The message thread may close
    the gate from inside a callback. */
class CallbackGate
{
public:
    /** A gate that is open at once, or (openAtOnce false) from open() on. */
    explicit CallbackGate (bool openAtOnce = true) : state (openAtOnce ? State::open : State::notYetOpen) {}

    enum class Outcome { ran, notYetOpen, closed };

    /** Runs fn if the gate is open, holding the gate while it runs. */
    template <typename Fn>
    Outcome run (Fn&& fn)
    {
        const std::lock_guard<std::recursive_mutex> lock (mutex);

        if (const auto now = state.load(); now != State::open)
            return now == State::notYetOpen ? Outcome::notYetOpen : Outcome::closed;

        fn();
        return Outcome::ran;
    }

    /** Opens a gate made closed until its owner is complete; does nothing once closed. Any thread. */
    void open();

    /** Closes the gate for good; returns once no callback runs any more. Any thread. */
    void close();

    bool isOpen() const noexcept { return state.load() == State::open; }

    /** Posts fn to the message thread, where it runs once the gate is open and never after it
        closed. Any thread but the audio thread (it allocates). False when there is no message loop
        to post to. */
    static bool post (const std::shared_ptr<CallbackGate>& gate, std::function<void()> fn);

    /** How long a callback that found the gate not yet open waits before it tries again. */
    static constexpr int retryMs = 5;

private:
    enum class State { notYetOpen, open, closed };

    std::recursive_mutex mutex;
    std::atomic<State> state;
};

/** A timer whose callback runs on the message thread through a gate (ticks before it opens are
    skipped). Start, stop and destroy it on any thread: the destructor waits for its own running callback, and the JUCE timer inside is
    released on the message thread. Without a gate of the owner's it uses one of its own. */
class GatedTimer
{
public:
    explicit GatedTimer (std::function<void()> callback, std::shared_ptr<CallbackGate> gate = {});
    ~GatedTimer();

    /** From now on the callback runs through this gate (the owner's). */
    void setGate (std::shared_ptr<CallbackGate> gate);

    void startTimer (int intervalMs);
    void startTimerHz (int hz);
    void stopTimer();
    bool isTimerRunning() const noexcept;
    int getTimerInterval() const noexcept;

private:
    struct Core;
    std::shared_ptr<Core> core;

    JUCE_DECLARE_NON_COPYABLE (GatedTimer)
};

/** A coalesced update: any number of triggers before the message thread runs it make one call
    there, through a gate. Trigger, cancel and destroy it on any thread but the audio thread (a
    trigger posts a message); the destructor waits for its own running callback and later
    messages find nothing to call. Without a gate of the owner's it uses one of its own. */
class GatedUpdater
{
public:
    explicit GatedUpdater (std::function<void()> callback, std::shared_ptr<CallbackGate> gate = {});
    ~GatedUpdater();

    /** From now on the callback runs through this gate (the owner's). */
    void setGate (std::shared_ptr<CallbackGate> gate);

    void triggerAsyncUpdate();
    void cancelPendingUpdate() noexcept;
    /** Message thread: runs a pending update now (through the gate). */
    void handleUpdateNowIfNeeded();
    bool isUpdatePending() const noexcept;

private:
    struct Core;
    std::shared_ptr<Core> core;

    JUCE_DECLARE_NON_COPYABLE (GatedUpdater)
};
} // namespace vantik
