#include "VKJuce_AlertWithThread.h"

#include <system_error>
#include <thread>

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

/** One launch: held by the worker until the job has ended and by the message that hands it over. */
struct VKJuce_AlertWithThread::Run
{
    /** Message thread: runs the handover once the job has ended, then tells the task if it lives. */
    void deliver()
    {
        if (delivered || running.load())
            return;

        delivered = true;
        auto h = std::move (handover);
        handover = nullptr;

        if (h)
            h();

        if (task != nullptr)
            task->jobEnded (stoppedWhileRunning);

        --unfinishedJobs;
    }

    std::function<void()> job, handover;
    juce::WaitableEvent ended { true };
    std::atomic<bool> running { true };
    /** Written by the worker before it clears `running`. */
    bool stoppedWhileRunning = false;

    // Message thread only.
    bool delivered = false;
    /** The task while it lives; its destructor clears this. */
    VKJuce_AlertWithThread* task = nullptr;
};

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
    run->job = std::move (work.job);
    run->handover = std::move (work.handover);
    run->task = this;
    ++unfinishedJobs;

    // A plain detached thread: it owns nothing but what it captured, so it may outlive the task.
    // (The framework's self-deleting thread may delete itself while the launching thread still
    // unlocks it, when the job ends at once.)
    bool started = true;

    try
    {
        std::thread ([r = run, c = control]
        {
            juce::Thread::setCurrentThreadName ("VKJuce_AlertWithThread");

            if (r->job)
                r->job();

            r->job = nullptr; // what the job captured goes here, on the worker
            r->stoppedWhileRunning = c->shouldStop();
            r->running.store (false);
            r->ended.signal();
            juce::MessageManager::callAsync ([r] { r->deliver(); });
        }).detach();
    }
    catch (const std::system_error&)
    {
        started = false;
    }

    if (! started)
    {
        run->job = nullptr;
        run->running.store (false);
        run->ended.signal();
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
    // An alert becomes modal on the message-loop turn after it is raised; before that it is not yet shown.
    return a == nullptr || a->isFinished || (a->isVisible() && ! a->isCurrentlyModal());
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
