#include "VKJuce_AlertWithThread.h"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
std::atomic<int> unfinishedJobs { 0 };
}

/** The progress and the stop request of a task's jobs, shared with every job it launches. */
class VKJuce_AlertWithThread::Control final : public VKJuce_JobProgress
{
public:
    bool shouldStop() const override { return stop.load(); }
    void setProgress (double proportion) override { progress.store (proportion); }

    std::atomic<bool> stop { false };
    std::atomic<double> progress { 0.0 };
};

/** One launch: its worker thread, its job and its handover. Kept by the list of workers until the
    thread has been joined, by the task while it waits for the job, by the job's owner (weakly) and
    by the message that hands it over. */
struct VKJuce_AlertWithThread::Run final : public VKJuce_JobOwner::Job
{
    ~Run() override
    {
        // Every run's thread is joined before the list of workers lets go of the run; should one
        // not be, dropping it must not end the process, as std::thread's destructor would.
        if (thread.joinable())
            thread.detach();
    }

    /** The owner goes (any thread but the worker): the job is asked to stop, its worker joined and
        the handover run here, unless the message thread has done so. */
    void end() override
    {
        control->stop.store (true);
        joinWorker();
        handOver();
    }

    /** Waits until the worker thread has ended (at once when it has) and takes it off the list of workers. */
    void joinWorker();

    /** Runs the handover once, on whichever thread asks first; a second caller waits for it to end. */
    void handOver()
    {
        const std::lock_guard<std::mutex> lock (handoverLock);

        if (handedOver)
            return;

        handedOver = true;
        auto h = std::move (handover);
        handover = nullptr;

        if (h)
            h();

        if (auto o = owner.lock())
            o->handedOver();

        --unfinishedJobs;
    }

    /** Message thread, once the job has ended: the worker is joined, the handover runs unless the
        owner ran it, then the task hears of the end if it lives. */
    void deliver()
    {
        if (delivered || running.load())
            return;

        delivered = true;
        joinWorker();
        handOver();

        if (task != nullptr)
            task->jobEnded (stoppedWhileRunning);
    }

    std::shared_ptr<Control> control;
    std::function<void()> job, handover;
    /** The owner the job was added to (told when the handover has run). */
    std::weak_ptr<VKJuce_JobOwner> owner;
    juce::WaitableEvent ended { true };
    std::atomic<bool> running { true };
    /** Written by the worker before it clears `running`. */
    bool stoppedWhileRunning = false;

    std::mutex threadLock;
    std::thread thread;

    std::mutex handoverLock;
    bool handedOver = false;

    // Message thread only.
    bool delivered = false;
    /** The task while it lives; its destructor clears this. */
    VKJuce_AlertWithThread* task = nullptr;
};

/** Every worker thread started and not joined yet. The plug-in's code must not run once its library
    may be unloaded: a job's owner joins its workers before it goes, and when the process exits (or
    the library is unloaded) with workers still running, they are asked to stop and joined before
    the statics they may use are destroyed. */
class VKJuce_AlertWithThread::Workers
{
public:
    /** False once the workers have ended for good: the run must not start. */
    bool add (const std::shared_ptr<Run>& run)
    {
        const std::lock_guard<std::mutex> l (lock);

        if (closed)
            return false;

        runs.push_back (run);
        return true;
    }

    void remove (const Run* run)
    {
        const std::lock_guard<std::mutex> l (lock);
        runs.erase (std::remove_if (runs.begin(), runs.end(), [run] (const auto& r) { return r.get() == run; }), runs.end());
    }

    /** The worker's last step: posts the run's delivery to the message thread, unless the workers
        are ending for good (the framework may be going down with the process). */
    void postDelivery (std::shared_ptr<Run> run)
    {
        const std::lock_guard<std::mutex> l (lock);

        if (! closed)
            juce::MessageManager::callAsync ([r = std::move (run)] { r->deliver(); });
    }

    /** Asks every worker still running to stop and waits until each has ended. */
    void endAll()
    {
        std::vector<std::shared_ptr<Run>> ending;

        {
            const std::lock_guard<std::mutex> l (lock);
            closed = true;
            ending.swap (runs);
        }

        for (const auto& r : ending)
        {
            r->control->stop.store (true);
            const std::lock_guard<std::mutex> l (r->threadLock);

            if (r->thread.joinable())
                r->thread.join();
        }
    }

private:
    std::mutex lock;
    std::vector<std::shared_ptr<Run>> runs;
    bool closed = false;
};

VKJuce_AlertWithThread::Workers& VKJuce_AlertWithThread::workers()
{
    // The list is never destroyed: a message a worker posted may reach it after the statics have gone.
    static auto* const list = new Workers();

    // Made at the first launch, so destroyed before every static that existed by then (JUCE's
    // among them): ends the workers still running when the process exits or the library is unloaded.
    struct EndAtExit
    {
        ~EndAtExit() { list->endAll(); }
    };
    static const EndAtExit endAtExit;

    return *list;
}

void VKJuce_AlertWithThread::Run::joinWorker()
{
    {
        const std::lock_guard<std::mutex> lock (threadLock);

        if (thread.joinable())
            thread.join();
    }

    workers().remove (this);
}

//==============================================================================
VKJuce_AlertWithThread::VKJuce_AlertWithThread (const juce::String& t, bool progressBar, bool, int stopTimeout,
                                                const juce::String&, VKJuce_UPB_AlertManager& a)
    : stopTimeoutMs (stopTimeout),
      alerts (a),
      control (std::make_shared<Control>()),
      title (t),
      withProgressBar (progressBar)
{
}

VKJuce_AlertWithThread::~VKJuce_AlertWithThread()
{
    stopTimer();
    stopJobAndWait();
    closeAlert();
}

int VKJuce_AlertWithThread::getNumUnfinishedJobs() noexcept
{
    return unfinishedJobs.load();
}

bool VKJuce_AlertWithThread::isThreadRunning() const noexcept
{
    return run != nullptr && run->running.load();
}

void VKJuce_AlertWithThread::signalThreadShouldExit()
{
    control->stop.store (true);
}

bool VKJuce_AlertWithThread::threadShouldExit() const
{
    return control->shouldStop();
}

bool VKJuce_AlertWithThread::shouldStop() const
{
    return control->shouldStop();
}

void VKJuce_AlertWithThread::setProgress (double proportion)
{
    control->setProgress (proportion);
}

std::shared_ptr<VKJuce_JobProgress> VKJuce_AlertWithThread::jobProgress() const
{
    return control;
}

double VKJuce_AlertWithThread::getProgress() const noexcept
{
    return control->progress.load();
}

void VKJuce_AlertWithThread::stopJobAndWait()
{
    // The task stops for good: a job that is still at work after the wait keeps the stop request
    // and its own data, and hands its result over without the task.
    control->stop.store (true);

    if (run == nullptr)
        return;

    run->ended.wait (stopTimeoutMs);
    run->task = nullptr;
    run = nullptr;
}

void VKJuce_AlertWithThread::launchThread (int)
{
    if (active || isThreadRunning())
        return;

    auto work = takeWork();

    control->stop.store (false);
    control->progress.store (0.0);
    shownProgress = 0.0;
    active = true;

    run = std::make_shared<Run>();
    run->control = control;
    run->job = std::move (work.job);
    run->handover = std::move (work.handover);
    run->task = this;
    ++unfinishedJobs;

    // A thread of its own that owns nothing but what it captured, so it may outlive the task; it is
    // joined, not detached: by the message thread when it has ended, by the job's owner when that
    // goes first (see VKJuce_JobOwner), or when the process exits. A job whose owner has already
    // ended its jobs does not start.
    const bool added = work.owner != nullptr && work.owner->add (run);
    bool started = (work.owner == nullptr || added) && workers().add (run);

    if (added)
        run->owner = work.owner;

    if (started)
    {
        const std::lock_guard<std::mutex> lock (run->threadLock);

        try
        {
            run->thread = std::thread ([r = run]() mutable
            {
                juce::Thread::setCurrentThreadName ("VKJuce_AlertWithThread");

                if (r->job)
                    r->job();

                r->job = nullptr; // what the job captured goes here, on the worker
                r->stoppedWhileRunning = r->control->shouldStop();
                r->running.store (false);
                r->ended.signal();
                workers().postDelivery (std::move (r)); // the worker keeps nothing of the run
            });
        }
        catch (const std::system_error&)
        {
            started = false;
        }
    }

    if (! started)
    {
        run->job = nullptr;
        run->running.store (false);
        run->ended.signal();
        workers().remove (run.get());
    }

    startTimer (100);

    alerts.createAndShowAlert ([] (int) {}, title, {}, {}, {}, {}, true, false);
    alert = alerts.alerts.back().get();

    if (withProgressBar)
    {
        alert->showProgressBar = true;
        alert->progressBar = std::make_unique<juce::ProgressBar> (shownProgress);
        alert->progressBar->setVisible (true);
        alert->addAndMakeVisible (*alert->progressBar);
        alert->resized();
    }

    const juce::ScopedLock sl (statusLock);
    alert->messageText = statusText;
}

void VKJuce_AlertWithThread::threadComplete (bool) {}

void VKJuce_AlertWithThread::setStatusText (const juce::String& text)
{
    const juce::ScopedLock sl (statusLock);
    statusText = text;
}

bool VKJuce_AlertWithThread::alertDismissed() const
{
    auto* a = alert.getComponent();
    // An alert becomes modal on the message-loop turn after it is raised; before that it is not yet
    // shown. Another alert raised over it (another editor's job) leaves it modal beneath that one.
    return a == nullptr || a->isFinished || (a->isVisible() && ! a->isCurrentlyModal (false));
}

void VKJuce_AlertWithThread::closeAlert()
{
    if (auto* a = alert.getComponent(); a != nullptr && ! a->isFinished)
        a->closeAlert(); // destroys it
    alert = nullptr;
}

void VKJuce_AlertWithThread::timerCallback()
{
    shownProgress = control->progress.load();

    if (run == nullptr)
    {
        stopTimer();
        return;
    }

    if (! run->running.load())
    {
        // Normally the worker's own message has done this already.
        auto r = run;
        r->deliver();
        return;
    }

    if (alertDismissed())
    {
        // Dismissed while the job runs: the job is asked to stop and the alert goes; the
        // completion comes when the job has ended.
        control->stop.store (true);
        closeAlert();
        return;
    }

    if (auto* a = alert.getComponent())
    {
        const juce::ScopedLock sl (statusLock);
        a->messageText = statusText;
        a->repaint();
    }
}

void VKJuce_AlertWithThread::jobEnded (bool stoppedWhileRunning)
{
    stopTimer();
    closeAlert();
    run = nullptr;
    active = false;
    threadComplete (stoppedWhileRunning);
}
