#pragma once

// The library jobs that run on workers for one metadata library (VKJuce_UPB_MDL_Manager), and the
// guard through which their results reach it. The worker mechanism (VKJuce_AlertWithThread) adds
// each job it starts for the library; the library's owner ends them all before it goes
// (VKJuce_UniversalPatchManager's destructor, else the library's own): each job is asked to stop,
// waited for until its worker thread has ended (it finishes the file at hand first), and its result
// is handed over there and then, so that the library and its file take in whatever the job did,
// and no code of a job runs once its owner has gone.
// While a job has not handed over, the process keeps a mark beside the library file
// (VKJuce_UnfinishedMarks); one left by a process that ended first (it exited while a job ran, with
// its instance never destroyed) tells the next library to read that file that it may not agree
// with the patch files, and it is rebuilt from them.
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

    /** The library file the jobs' results go to (none by default): the process marks it while a
        job added has not handed its result over (see VKJuce_UnfinishedMarks). Set before the first
        job is added. */
    void setLibraryFile (const juce::File& file);

    /** Adds a job about to start (the process marks the library file while it is unfinished).
        False once endJobs has begun: the job must not start then. */
    bool add (const std::shared_ptr<Job>& job);

    /** A job added has handed its result over, or ended without doing anything. */
    void handedOver();

    /** The library file could not be written. While a job is unfinished (a handover writes the file
        before it counts as handed over) the file now lags behind the patch files, and the process
        keeps its mark, so that the library is rebuilt from them. */
    void libraryWriteFailed();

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
    juce::File libraryFile;
    int unfinished = 0;

    std::mutex aliveLock;
    bool alive = true;
};
