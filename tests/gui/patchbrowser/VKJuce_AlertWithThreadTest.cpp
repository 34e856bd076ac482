// The worker-thread alert: a job runs on its own thread behind a progress alert; when it ends (or
// the alert is dismissed) the alert closes and the completion runs on the message thread. A job
// asked to stop is never cut: one still busy after the stop timeout is left to finish, also when
// its task is destroyed, which then blocks the message thread no longer than the stop timeout.

#include "VK_Shared_Lib/patchbrowser/VKJuce_AlertWithThread.h"
#include "harness/GuiHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using namespace krvgui;

namespace
{
/** A task that records how it completed. */
class RecordingTask : public ThreadTasks::JobTask
{
public:
    RecordingTask (VKJuce_UPB_AlertManager& a, int stopTimeout = 3000)
        : JobTask ("REFRESHING...", true, false, stopTimeout, {}, a)
    {
    }

    ~RecordingTask() override { stopJobAndWait(); }

    void threadComplete (bool stopped) override
    {
        completedOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        stoppedWhileRunning = stopped;
        ++completions;
        JobTask::threadComplete (stopped);
    }

    int completions = 0;
    bool stoppedWhileRunning = false;
    bool completedOnMessageThread = false;
};

class AlertWithThread : public ::testing::Test
{
protected:
    juce::Component parent;
    VKJuce_UPB_AlertManager alerts { &parent };
    std::atomic<int> jobRuns { 0 };
    std::atomic<bool> jobOnMessageThread { false };
};
} // namespace

TEST_F (AlertWithThread, AJobThatEndsAtOnceClosesItsAlertAndCompletesOnTheMessageThreadAndCanRunAgain)
{
    RecordingTask task (alerts);
    task.job = [this]
    {
        jobOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        ++jobRuns;
    };

    for (int launch = 1; launch <= 2; ++launch)
    {
        SCOPED_TRACE (launch);
        task.launchThread (5);
        ASSERT_EQ (alerts.alerts.size(), 1u);
        auto* alert = alerts.alerts.back().get();
        EXPECT_EQ (task.getAlert(), alert);
        EXPECT_EQ (alert->titleText, "REFRESHING...");
        EXPECT_TRUE (alert->showProgressBar);
        ASSERT_NE (alert->progressBar, nullptr);
        EXPECT_EQ (alert->progressBar->getParentComponent(), alert);
        EXPECT_FALSE (alert->button1.isVisible() || alert->button2.isVisible() || alert->button3.isVisible());

        ASSERT_TRUE (pumpUntil ([&] { return task.completions == launch; }, 10000));
        EXPECT_EQ (jobRuns, launch);
        EXPECT_FALSE (jobOnMessageThread);
        EXPECT_TRUE (task.completedOnMessageThread);
        EXPECT_FALSE (task.stoppedWhileRunning);
        EXPECT_FALSE (task.isTaskActive());
        EXPECT_EQ (task.getAlert(), nullptr);
        EXPECT_TRUE (alerts.alerts.empty());
    }
}

TEST_F (AlertWithThread, TheAlertShowsTheStatusWhileTheJobRuns)
{
    juce::WaitableEvent release;
    RecordingTask task (alerts);
    task.job = [&] { task.setProgress (0.5); release.wait(); task.setProgress (1.0); };

    task.launchThread (5);
    task.setStatusText ("12 of 24");
    ASSERT_TRUE (pumpUntil ([&] { return task.getAlert() != nullptr && task.getAlert()->messageText == "12 of 24"; }, 10000));
    EXPECT_EQ (task.getProgress(), 0.5);
    EXPECT_TRUE (task.isTaskActive());
    EXPECT_EQ (task.completions, 0);

    release.signal();
    ASSERT_TRUE (pumpUntil ([&] { return task.completions == 1; }, 10000));
    EXPECT_EQ (task.getProgress(), 1.0);
}

TEST_F (AlertWithThread, DismissingTheAlertStopsTheJobAndTheCompletionStillRuns)
{
    std::atomic<bool> sawStop { false };
    bool completionRan = false;
    RecordingTask task (alerts);
    task.job = [&]
    {
        while (! task.shouldStop())
            juce::Thread::sleep (1);
        sawStop = true;
    };
    task.completion = [&] { completionRan = true; };

    task.launchThread (5);
    ASSERT_TRUE (pumpUntil ([&] { return task.getAlert() != nullptr && task.getAlert()->isCurrentlyModal(); }, 10000));
    task.getAlert()->closeAlert();

    ASSERT_TRUE (pumpUntil ([&] { return task.completions == 1; }, 10000));
    EXPECT_TRUE (sawStop);
    EXPECT_TRUE (completionRan);
    EXPECT_TRUE (task.stoppedWhileRunning);
}

TEST_F (AlertWithThread, AnotherTasksAlertRaisedOverTheAlertDoesNotStopTheJob)
{
    // Two editors of a project each run a job (a rename in one, a refresh in the other): the second
    // alert comes up over the first, which is still shown and modal beneath it, not dismissed.
    juce::Component otherParent;
    VKJuce_UPB_AlertManager otherAlerts { &otherParent };
    juce::WaitableEvent releaseFirst, releaseSecond;
    RecordingTask first (alerts), second (otherAlerts);
    first.job = [&] { releaseFirst.wait(); };
    second.job = [&] { releaseSecond.wait(); };

    first.launchThread (5);
    ASSERT_TRUE (pumpUntil ([&] { return first.getAlert() != nullptr && first.getAlert()->isCurrentlyModal(); }, 10000));
    second.launchThread (5);
    ASSERT_TRUE (pumpUntil ([&] { return second.getAlert() != nullptr && second.getAlert()->isCurrentlyModal(); }, 10000));

    // The first alert's next tick, while the other alert is the foremost.
    first.setStatusText ("still at work");
    ASSERT_TRUE (pumpUntil ([&] { return first.shouldStop() || (first.getAlert() != nullptr && first.getAlert()->messageText == "still at work"); }, 10000));
    EXPECT_FALSE (first.shouldStop());
    EXPECT_NE (first.getAlert(), nullptr);

    releaseSecond.signal();
    ASSERT_TRUE (pumpUntil ([&] { return second.completions == 1; }, 10000));
    EXPECT_FALSE (second.stoppedWhileRunning);
    EXPECT_FALSE (first.shouldStop());

    releaseFirst.signal();
    ASSERT_TRUE (pumpUntil ([&] { return first.completions == 1; }, 10000));
    EXPECT_FALSE (first.stoppedWhileRunning);
}

TEST_F (AlertWithThread, AJobStillBusyAfterTheStopTimeoutIsLeftToFinishBeforeTheCompletion)
{
    juce::WaitableEvent release;
    std::atomic<bool> finishedWriting { false };
    bool finishedWhenCompleted = false;

    RecordingTask task (alerts, 20);
    task.job = [&]
    {
        while (! task.shouldStop())
            juce::Thread::sleep (1);
        release.wait(); // a file still being written when the stop came
        finishedWriting = true;
    };
    task.completion = [&] { finishedWhenCompleted = finishedWriting; };

    task.launchThread (5);
    ASSERT_TRUE (pumpUntil ([&] { return task.getAlert() != nullptr && task.getAlert()->isCurrentlyModal(); }, 10000));
    task.getAlert()->closeAlert();

    // The alert goes; the job cannot end before it is released, so nothing may complete before then.
    ASSERT_TRUE (pumpUntil ([&] { return alerts.alerts.empty() && task.getAlert() == nullptr; }, 10000));
    ASSERT_TRUE (krvtest::drainMessages());
    EXPECT_EQ (task.completions, 0);
    EXPECT_TRUE (task.isThreadRunning());
    EXPECT_TRUE (task.isTaskActive());

    release.signal();
    ASSERT_TRUE (pumpUntil ([&] { return task.completions == 1; }, 10000));
    EXPECT_TRUE (finishedWhenCompleted);
    EXPECT_TRUE (task.stoppedWhileRunning);
}

TEST_F (AlertWithThread, DestroyingATaskAsksItsJobToStopAndWaitsForIt)
{
    std::atomic<bool> ended { false };
    {
        RecordingTask task (alerts);
        task.job = [&]
        {
            while (! task.shouldStop())
                juce::Thread::sleep (1);
            ended = true;
        };
        task.launchThread (5);
        ASSERT_TRUE (pumpUntil ([&] { return task.isThreadRunning(); }, 10000));
    }
    EXPECT_TRUE (ended);
    EXPECT_TRUE (pumpUntil ([&] { return alerts.alerts.empty(); }, 10000));
}

TEST_F (AlertWithThread, DestroyingATaskWhoseJobIgnoresTheStopBlocksNoLongerThanTheStopTimeout)
{
    // The job stands for one that is busy with a file for 5 s and does not look at the stop
    // request meanwhile. It holds only what it captured; the task goes while it runs.
    struct Shared
    {
        std::atomic<bool> ended { false };
        std::atomic<bool> endedBeforeHandover { false };
        int handovers = 0;
        bool handoverOnMessageThread = false;
    };
    auto shared = std::make_shared<Shared>();
    bool completed = false;

    auto task = std::make_unique<RecordingTask> (alerts);
    task->job = [shared, progress = task->jobProgress()]
    {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds (5))
        {
            progress->setProgress (0.5);
            juce::Thread::sleep (5);
        }
        shared->ended = true;
    };
    task->handover = [shared]
    {
        shared->endedBeforeHandover = shared->ended.load();
        shared->handoverOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        ++shared->handovers;
    };
    task->completion = [&completed] { completed = true; };

    task->launchThread (5);
    ASSERT_TRUE (pumpUntil ([&] { return task->getProgress() == 0.5; }, 10000));

    const auto start = std::chrono::steady_clock::now();
    task.reset();
    const auto blockedMs = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
    RecordProperty ("destructorBlockedMs", (int) blockedMs);

    EXPECT_LT (blockedMs, 4500) << "the stop timeout is 3000 ms";
    EXPECT_GE (blockedMs, 2900) << "the job is given the stop timeout";
    EXPECT_FALSE (shared->ended.load());
    EXPECT_TRUE (pumpUntil ([&] { return alerts.alerts.empty(); }, 10000));

    // The job finishes on its own; its handover follows on the message thread, the completion (which
    // belongs to the task) never.
    ASSERT_TRUE (pumpUntil ([&] { return VKJuce_AlertWithThread::getNumUnfinishedJobs() == 0; }, 20000));
    EXPECT_TRUE (shared->ended.load());
    EXPECT_EQ (shared->handovers, 1);
    EXPECT_TRUE (shared->endedBeforeHandover.load());
    EXPECT_TRUE (shared->handoverOnMessageThread);
    EXPECT_FALSE (completed);
}

TEST_F (AlertWithThread, TheHandoverRunsBeforeTheCompletionAfterEveryJob)
{
    RecordingTask task (alerts);
    juce::StringArray order;
    task.job = [] {};
    task.handover = [&order] { order.add ("handover"); };
    task.completion = [&order] { order.add ("completion"); };

    for (int launch = 1; launch <= 2; ++launch)
    {
        task.launchThread (5);
        ASSERT_TRUE (pumpUntil ([&] { return task.completions == launch; }, 10000));
    }
    EXPECT_EQ (order, juce::StringArray ({ "handover", "completion", "handover", "completion" }));
    EXPECT_EQ (VKJuce_AlertWithThread::getNumUnfinishedJobs(), 0);
}
