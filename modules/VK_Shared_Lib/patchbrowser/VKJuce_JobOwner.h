#pragma once

// The library jobs that run on workers for one metadata library (VKJuce_UPB_MDL_Manager), and the
// guard through which their results reach it. The worker mechanism (VKJuce_AlertWithThread) adds
// each job it starts for the library; the library's owner ends them all before it goes
// (VKJuce_UniversalPatchManager's destructor, else the library's own): each job is asked to stop,
// waited for until its worker thread has ended (it finishes the file at hand first), and its result
// is handed over there and then, so that the library and its file take in whatever the job did,
// and no code of a job runs once its owner has gone.
// A job that never hands over (the process exited while it ran, with its instance never destroyed)
// leaves a mark beside the library file, so that the next library to read that file knows it may
// not agree with the patch files and rebuilds it from them.
// Threads: any. Ending the jobs blocks the calling thread for the file a job has in hand.

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class VKJuce_JobOwner : public std::enable_shared_from_this<VKJuce_JobOwner>
{
public:
    /** A running job, as its owner sees it. */
    class Job
    {
    public:
        virtual ~Job() = default;

        /** Asks the job to stop, waits until its worker thread has ended, then runs its handover
            unless that has run already (one running elsewhere is waited for). */
        virtual void end() = 0;
    };

    /** The file that exists while a job added has not handed its result over (none by default).
        Set before the first job is added. */
    void setUnfinishedMark (const juce::File& file);

    /** Adds a job about to start (creating the unfinished mark if it is the only one). False once
        endJobs has begun: the job must not start then. */
    bool add (const std::shared_ptr<Job>& job);

    /** A job added has handed its result over, or ended without doing anything: once no job is
        left unfinished, the unfinished mark goes. */
    void handedOver();

    /** fn wrapped to run only until endJobs has ended the jobs; endJobs waits for one that is
        running. For the handover of a job's result to the library. */
    std::function<void()> whileAlive (std::function<void()> fn);

    /** Ends every job added (see Job::end), then closes the guard: what whileAlive wrapped does
        nothing from here on. No job starts after this has begun; calling it again does nothing. */
    void endJobs();

private:
    std::mutex jobsLock;
    std::vector<std::weak_ptr<Job>> jobs;
    bool accepting = true;
    juce::File unfinishedMark;
    int unfinished = 0;

    std::mutex aliveLock;
    bool alive = true;
};
