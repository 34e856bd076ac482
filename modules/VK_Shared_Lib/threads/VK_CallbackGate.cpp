/*
 * Implements the gate and the two gated callback holders. A gate's state only moves forward, from
 * not yet open to open to closed, and run() and close() share one recursive mutex, so closing
 * waits for a callback that is running at that moment. GatedTimer and GatedUpdater keep their
 * callback and gate in a shared Core that timers and messages also hold. Their destructors clear
 * the callback under the Core's mutex, so a later tick or message finds nothing to call. Posted
 * calls and updates that find the gate not yet open try again every retryMs.
 */
#include "VK_CallbackGate.h"

namespace vantik
{
//==============================================================================
void CallbackGate::open()
{
    // The exchange succeeds only from notYetOpen, so a closed gate stays closed and an open one is
    // left as it is.
    auto expected = State::notYetOpen;
    state.compare_exchange_strong (expected, State::open);
}

void CallbackGate::close()
{
    // run() holds this mutex while fn runs, so close() waits for a callback on another thread; the
    // mutex is recursive so the message thread can close the gate from inside a callback.
    const std::lock_guard<std::recursive_mutex> lock (mutex);
    state.store (State::closed);
}

namespace
{
    /** Runs a posted call through the gate; while the gate has not opened yet, tries again shortly. */
    void deliverPosted (const std::shared_ptr<CallbackGate>& gate, const std::function<void()>& fn)
    {
        // A closed gate drops the call for good; only notYetOpen schedules another attempt.
        if (gate->run (fn) == CallbackGate::Outcome::notYetOpen)
            juce::Timer::callAfterDelay (CallbackGate::retryMs, [gate, fn] { deliverPosted (gate, fn); });
    }
} // namespace

bool CallbackGate::post (const std::shared_ptr<CallbackGate>& gate, std::function<void()> fn)
{
    // The lambda holds the gate by shared pointer, so the gate outlives its owner until the
    // message has run.
    return juce::MessageManager::callAsync ([gate, fn = std::move (fn)] { deliverPosted (gate, fn); });
}

//==============================================================================
struct GatedTimer::Core : juce::Timer,
                          std::enable_shared_from_this<GatedTimer::Core>
{
    void timerCallback() override
    {
        // Kept while the callback runs, which may destroy the GatedTimer; the lock is held while it
        // runs, so that a destructor on another thread waits for it.
        const auto self = shared_from_this();
        const std::lock_guard<std::recursive_mutex> lock (mutex);
        const auto fn = callback; // a copy: the callback may destroy its own timer
        // Copied under the lock too, since the callback may call setGate and replace it.
        const auto through = gate;

        if (fn != nullptr && through != nullptr)
            through->run (fn);
    }

    std::recursive_mutex mutex;
    std::function<void()> callback;
    std::shared_ptr<CallbackGate> gate;
};

GatedTimer::GatedTimer (std::function<void()> callback, std::shared_ptr<CallbackGate> gate)
    : core (std::make_shared<Core>())
{
    core->callback = std::move (callback);
    // Without an owner's gate the timer gets its own, which is open at once.
    core->gate = gate != nullptr ? std::move (gate) : std::make_shared<CallbackGate>();
}

GatedTimer::~GatedTimer()
{
    {
        const std::lock_guard<std::recursive_mutex> lock (core->mutex);
        // Taking the lock waits for a tick running on another thread; ticks after this find a null
        // callback and skip.
        core->callback = nullptr;
    }

    // The timer thread may have picked this timer already: the JUCE timer goes on the message thread.
    core->stopTimer();
    releaseOnMessageThread (std::move (core));
}

void GatedTimer::setGate (std::shared_ptr<CallbackGate> gate)
{
    // A null gate is ignored and the current one is kept.
    if (gate == nullptr)
        return;

    const std::lock_guard<std::recursive_mutex> lock (core->mutex);
    core->gate = std::move (gate);
}

void GatedTimer::startTimer (int intervalMs) { core->startTimer (intervalMs); }
void GatedTimer::startTimerHz (int hz) { core->startTimerHz (hz); }
void GatedTimer::stopTimer() { core->stopTimer(); }
bool GatedTimer::isTimerRunning() const noexcept { return core->isTimerRunning(); }
int GatedTimer::getTimerInterval() const noexcept { return core->getTimerInterval(); }

//==============================================================================
struct GatedUpdater::Core
{
    CallbackGate::Outcome run()
    {
        const std::lock_guard<std::recursive_mutex> lock (mutex);
        const auto fn = callback;
        const auto through = gate;

        // Reported as closed so that deliver does not schedule a retry for a destroyed updater.
        if (fn == nullptr || through == nullptr)
            return CallbackGate::Outcome::closed;

        return through->run (fn);
    }

    /** Message thread: runs a pending update; one that finds the gate not yet open waits and tries again. */
    static void deliver (const std::shared_ptr<Core>& core)
    {
        // Pending is cleared before the callback runs, so a trigger during the callback posts a
        // fresh message.
        if (! core->pending.exchange (false))
            return;

        // Retries only if no trigger set pending meanwhile, since such a trigger has already
        // posted its own delivery; setting it again lets later triggers coalesce into this retry.
        if (core->run() == CallbackGate::Outcome::notYetOpen && ! core->pending.exchange (true))
            juce::Timer::callAfterDelay (CallbackGate::retryMs, [core] { deliver (core); });
    }

    std::atomic<bool> pending { false };
    std::recursive_mutex mutex;
    std::function<void()> callback;
    std::shared_ptr<CallbackGate> gate;
};

GatedUpdater::GatedUpdater (std::function<void()> callback, std::shared_ptr<CallbackGate> gate)
    : core (std::make_shared<Core>())
{
    core->callback = std::move (callback);
    core->gate = gate != nullptr ? std::move (gate) : std::make_shared<CallbackGate>();
}

GatedUpdater::~GatedUpdater()
{
    // Cleared first, so any delivery still queued returns at once.
    core->pending.store (false);
    const std::lock_guard<std::recursive_mutex> lock (core->mutex);
    core->callback = nullptr;
}

void GatedUpdater::setGate (std::shared_ptr<CallbackGate> gate)
{
    if (gate == nullptr)
        return;

    const std::lock_guard<std::recursive_mutex> lock (core->mutex);
    core->gate = std::move (gate);
}

void GatedUpdater::triggerAsyncUpdate()
{
    // A delivery is already on its way, so further triggers fold into it.
    if (core->pending.exchange (true))
        return;

    struct Delivery : juce::MessageManager::MessageBase
    {
        explicit Delivery (std::shared_ptr<Core> c) : target (std::move (c)) {}

        void messageCallback() override { Core::deliver (target); }

        std::shared_ptr<Core> target;
    };

    // When there is no message loop to post to, pending is cleared so that a later trigger tries
    // again.
    if (! (new Delivery (core))->post())
        core->pending.store (false);
}

void GatedUpdater::cancelPendingUpdate() noexcept
{
    // The queued message still arrives but finds nothing pending.
    core->pending.store (false);
}

void GatedUpdater::handleUpdateNowIfNeeded()
{
    Core::deliver (core);
}

bool GatedUpdater::isUpdatePending() const noexcept
{
    return core->pending.load();
}
} // namespace vantik
