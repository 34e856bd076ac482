#include "VKJuce_AlertWithThread.h"

VKJuce_AlertWithThread::VKJuce_AlertWithThread (const juce::String& t, bool progressBar, bool, int stopTimeout,
                                                const juce::String&, VKJuce_UPB_AlertManager& a)
    : juce::Thread ("VKJuce_AlertWithThread"),
      stopTimeoutMs (stopTimeout),
      alerts (a),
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

void VKJuce_AlertWithThread::stopJobAndWait()
{
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void VKJuce_AlertWithThread::launchThread (int)
{
    if (active || isThreadRunning())
        return;

    progress.store (0.0);
    shownProgress = 0.0;
    waitingForStoppedJob = false;
    active = true;
    startThread();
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
    if (waitingForStoppedJob)
    {
        if (! isThreadRunning())
            finish (true);
        return;
    }

    const bool running = isThreadRunning();
    shownProgress = progress.load();

    if (running && ! alertDismissed())
    {
        if (auto* a = alert.getComponent())
        {
            const juce::ScopedLock sl (statusLock);
            a->messageText = statusText;
            a->repaint();
        }
        return;
    }

    if (running)
    {
        signalThreadShouldExit();
        waitForThreadToExit (stopTimeoutMs);
    }
    closeAlert();

    if (isThreadRunning())
    {
        // Still busy after the timeout: left to finish; the timer calls threadComplete once it has.
        waitingForStoppedJob = true;
        return;
    }
    finish (running);
}

void VKJuce_AlertWithThread::finish (bool stoppedWhileRunning)
{
    stopTimer();
    waitingForStoppedJob = false;
    active = false;
    threadComplete (stoppedWhileRunning);
}
