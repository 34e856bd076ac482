// The worker-thread alert: a job runs on its own thread behind a progress alert; when it ends (or
// the alert is dismissed) the alert closes and the completion runs on the message thread. A job
// asked to stop is never cut: one still busy after the stop timeout is left to finish.

#include "VK_Shared_Lib/patchbrowser/VKJuce_AlertWithThread.h"
#include "harness/GuiHarness.h"

#include <gtest/gtest.h>

#include <atomic>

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
