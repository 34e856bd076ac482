#pragma once

// A long browser job (a rescan, a legacy conversion, a collection rename) on a worker thread of its
// own, behind a modal progress alert. launchThread starts the job, raises the alert and starts a
// 100 ms timer that shows the job's progress; when the job ends the alert closes and
// threadComplete runs on the message thread. Dismissing the alert asks the job to stop.
//
// A job is never cut, and it may outlive its task: the worker holds the job (and whatever the job
// captured) through shared ownership, not the task. Destroying a task asks its job to stop and
// waits for it at most the stop timeout; a job still busy after that finishes its current file on
// its own. Whatever became of the task, once the job has ended its `handover` runs on the message
// thread (it gives the job's result to the object that owns the data, which it must reach through
// a guard of its own); threadComplete and `completion` follow only while the task lives.
// A job never outlives its owner (the library its result goes to, see VKJuce_JobOwner): the
// owner's end asks it to stop, joins its worker and runs the handover on the owner's thread. No
// worker is ever detached; one still running when the process exits is asked to stop and joined.
// Threads: the job runs on the worker and reaches its progress and stop request through
// jobProgress(); the handover runs on the message thread or where the owner ends its jobs;
// everything else runs on the message thread.

#include "VKJuce_JobOwner.h"
#include "VKJuce_JobProgress.h"
#include "VKJuce_UPB_AlertManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

class VKJuce_UniversalPatchManager;

class VKJuce_AlertWithThread : private juce::Timer,
                               public VKJuce_JobProgress
{
public:
    /** The third and fifth arguments are accepted for callers that pass them and not used. */
    VKJuce_AlertWithThread (const juce::String& title, bool progressBar, bool, int stopTimeoutMs, const juce::String&,
                            VKJuce_UPB_AlertManager& alerts);

    /** Asks a running job to stop and waits for it at most the stop timeout; a job still busy then
        is left to finish on its own (its handover still follows, its completion does not). */
    ~VKJuce_AlertWithThread() override;

    /** Starts the job on a worker thread (normal priority; the argument is not used), raises the
        progress alert and starts the progress timer. Does nothing while the task is active (a
        stopped job may still be finishing) or when it has no job. */
    void launchThread (int priority = 5);

    /** Called once on the message thread after the job has ended and its handover has run.
        stoppedWhileRunning is true when the job was asked to stop before it ended. */
    virtual void threadComplete (bool stoppedWhileRunning);

    /** True from launchThread until threadComplete has been called. */
    bool isTaskActive() const noexcept { return active; }

    /** True while the worker runs the job. */
    bool isThreadRunning() const noexcept;

    /** Asks the running job to stop; it sees it at its next check. */
    void signalThreadShouldExit();
    bool threadShouldExit() const;

    /** The text shown as the alert's message; any thread. */
    void setStatusText (const juce::String& text);

    //==============================================================================
    /** What a job sees of its worker: its progress and its stop request. A job captures this
        rather than the task, since it may outlive the task; a stopped task's stays stopped. */
    std::shared_ptr<VKJuce_JobProgress> jobProgress() const;

    // The same, through the task (only while it lives).
    bool shouldStop() const override;
    void setProgress (double proportion) override;

    double getProgress() const noexcept;

    /** The progress alert while the task runs, else null. */
    VKJuce_UPB_Alert* getAlert() const noexcept { return alert.getComponent(); }

    /** Milliseconds a destructor waits for a job asked to stop before leaving it to finish. */
    const int stopTimeoutMs;

    /** Jobs of any task whose worker has not been joined yet or whose handover is still to come.
        Tests wait for this to reach 0 before they end. */
    static int getNumUnfinishedJobs() noexcept;

protected:
    /** What launchThread runs: the job (worker thread) and its handover (message thread, after the
        job, whether or not the task still exists; or the owner's thread when the owner ends the job
        first). An empty job launches nothing. Without an owner, the job ends with its task, or
        when the process exits. */
    struct Work
    {
        std::function<void()> job;
        std::function<void()> handover;
        std::shared_ptr<VKJuce_JobOwner> owner;
    };
    virtual Work takeWork() = 0;

    /** Asks the job to stop and waits for it at most the stop timeout (see the destructor). */
    void stopJobAndWait();

    VKJuce_UPB_AlertManager& alerts;

private:
    class Control;
    struct Run;
    class Workers;
    static Workers& workers();

    void timerCallback() override;
    bool alertDismissed() const;
    void closeAlert();
    /** The job has ended and its handover has run (message thread). */
    void jobEnded (bool stoppedWhileRunning);

    std::shared_ptr<Control> control;
    std::shared_ptr<Run> run;
    /** The value the progress bar shows: a message-thread copy of the progress, taken every tick. */
    double shownProgress = 0.0;
    juce::Component::SafePointer<VKJuce_UPB_Alert> alert;
    juce::String title;
    juce::String statusText;
    juce::CriticalSection statusLock;
    bool withProgressBar = true;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VKJuce_AlertWithThread)
};

/** The browser's three tasks: a job run on the worker thread, a handover run on the message thread
    after it ended (also after an early stop, also when the task has gone), and a completion run on
    the message thread after that while the task lives. */
namespace ThreadTasks
{
class JobTask : public VKJuce_AlertWithThread
{
public:
    using VKJuce_AlertWithThread::VKJuce_AlertWithThread;
    ~JobTask() override { stopJobAndWait(); }

    void threadComplete (bool) override
    {
        if (completion)
            completion();
    }

    /** Set only while no job runs. The job and the handover may outlive the task: they capture
        what they need by value or shared ownership (the progress through jobProgress()), never
        the task or an editor part. The handover reaches the library through its owner's guard
        (VKJuce_JobOwner::whileAlive), and the job is added to that owner. */
    std::function<void()> job;
    std::function<void()> handover;
    std::shared_ptr<VKJuce_JobOwner> owner;
    /** May use the editor: runs only while the task lives. */
    std::function<void()> completion;

protected:
    Work takeWork() override { return { job, handover, owner }; }
};

/** "REFRESHING...": rescans the patch folders. */
class RefreshPatchesClass final : public JobTask
{
public:
    using JobTask::JobTask;

    /** Rescans the manager's patch folders (as they are now) on the worker. The library changes
        only when the whole scan is handed over to the message thread, which happens even when the
        task has gone meanwhile (while the manager lives); a stopped scan changes nothing.
        `completion` follows. Nothing happens while the task is active. */
    void startRescan (VKJuce_UniversalPatchManager& manager);
};

/** "CONVERTING...": converts legacy programs. */
class ScanLegacyPatchesClass final : public JobTask
{
public:
    using JobTask::JobTask;

    /** Converts the legacy programs of the last scan into patch files in the folder, then rescans;
        the manager takes the result on the message thread, also when the task has gone meanwhile;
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
};
} // namespace ThreadTasks
