#pragma once

// A long browser job (a rescan, a legacy conversion, a collection rename) on a worker thread of its
// own, behind a modal progress alert. launchThread starts the job, raises the alert and starts a
// 100 ms timer that shows the job's progress; when the job ends, or the user dismisses the alert,
// the timer closes the alert and calls threadComplete on the message thread.
//
// A job is never cut: stopping asks it to end (it checks shouldStop between files) and waits up
// to the stop timeout; a job still busy after that is left to finish, and threadComplete comes once
// it has. So a completion always sees the job's finished work, never a half-written file.
// Threads: the job writes its progress (atomic) and reads its stop request on the worker thread;
// everything else runs on the message thread.

#include "VKJuce_JobProgress.h"
#include "VKJuce_UPB_AlertManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

class VKJuce_UniversalPatchManager;

class VKJuce_AlertWithThread : public juce::Thread,
                               private juce::Timer,
                               public VKJuce_JobProgress
{
public:
    /** The third and fifth arguments are accepted for callers that pass them and not used. */
    VKJuce_AlertWithThread (const juce::String& title, bool progressBar, bool, int stopTimeoutMs, const juce::String&,
                            VKJuce_UPB_AlertManager& alerts);

    /** Stops a running job: asks it to end and waits until it has (a job is never cut). Classes
        whose job uses their own members call stopJobAndWait in their destructor. */
    ~VKJuce_AlertWithThread() override;

    /** Starts the job on the worker thread (normal priority; the argument is not used), raises the
        progress alert and starts the progress timer. Does nothing while the task is active (a stopped job may still be finishing). */
    void launchThread (int priority = 5);

    /** Called once on the message thread after the job has ended. stoppedWhileRunning is true
        when the job was asked to stop (the alert was dismissed or the task stopped) before it ended. */
    virtual void threadComplete (bool stoppedWhileRunning);

    /** True from launchThread until threadComplete has been called. */
    bool isTaskActive() const noexcept { return active; }

    /** The text shown as the alert's message; any thread. */
    void setStatusText (const juce::String& text);

    //==============================================================================
    // What the job sees of its worker (VKJuce_JobProgress).
    bool shouldStop() const override { return threadShouldExit(); }
    void setProgress (double proportion) override { progress.store (proportion); }

    double getProgress() const noexcept { return progress.load(); }

    /** The progress alert while the task runs, else null. */
    VKJuce_UPB_Alert* getAlert() const noexcept { return alert.getComponent(); }

    /** Milliseconds the message thread waits for a job asked to stop before leaving it to finish. */
    const int stopTimeoutMs;

protected:
    /** Asks the job to end and waits until it has. */
    void stopJobAndWait();

    VKJuce_UPB_AlertManager& alerts;

private:
    void timerCallback() override;
    bool alertDismissed() const;
    void closeAlert();
    void finish (bool stoppedWhileRunning);

    std::atomic<double> progress { 0.0 };
    /** The value the progress bar shows: a message-thread copy of the progress, taken every tick. */
    double shownProgress = 0.0;
    juce::Component::SafePointer<VKJuce_UPB_Alert> alert;
    juce::String title;
    juce::String statusText;
    juce::CriticalSection statusLock;
    bool withProgressBar = true;
    bool active = false;
    /** The job was asked to stop and has not ended yet: the timer waits for it. */
    bool waitingForStoppedJob = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VKJuce_AlertWithThread)
};

/** The browser's three tasks: a job run on the worker thread and a completion run on the message
    thread after it ended (also after an early stop). */
namespace ThreadTasks
{
// The worker calls run() through the object's virtual table, which each destructor resets on its
// way down: every class made from this one stops the job in its own destructor, so the job has
// ended before any part of the object goes.
class JobTask : public VKJuce_AlertWithThread
{
public:
    using VKJuce_AlertWithThread::VKJuce_AlertWithThread;
    ~JobTask() override { stopJobAndWait(); }

    void run() override
    {
        if (job)
            job();
    }

    void threadComplete (bool) override
    {
        if (completion)
            completion();
    }

    /** Set only while no job runs. */
    std::function<void()> job;
    std::function<void()> completion;
};

/** "REFRESHING...": rescans the patch folders. */
class RefreshPatchesClass final : public JobTask
{
public:
    using JobTask::JobTask;
    ~RefreshPatchesClass() override { stopJobAndWait(); }

    /** Rescans the manager's patch folders (as they are now) on the worker. The library changes
        only when the whole scan is handed over to the message thread; a stopped scan changes
        nothing. `completion` follows. Nothing happens while the task is active. */
    void startRescan (VKJuce_UniversalPatchManager& manager);
};

/** "CONVERTING...": converts legacy programs. */
class ScanLegacyPatchesClass final : public JobTask
{
public:
    using JobTask::JobTask;
    ~ScanLegacyPatchesClass() override { stopJobAndWait(); }

    /** Converts the legacy programs of the last scan into patch files in the folder, then rescans;
        `completion` follows. Without a folder an alert says so and nothing starts. False when
        nothing started (no folder, or the task is active). */
    bool startConversion (VKJuce_UniversalPatchManager& manager, const juce::String& folder);

    /** Expires with the task, so that an answer to a question about it that comes later is ignored. */
    std::shared_ptr<int> lifetime = std::make_shared<int> (0);
};
/** "RENAMING...": renames a collection in its patch files. */
class RenameCollectionTask final : public JobTask
{
public:
    using JobTask::JobTask;
    ~RenameCollectionTask() override { stopJobAndWait(); }
};
} // namespace ThreadTasks
