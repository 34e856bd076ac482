/*
 * Keeps the jobs of one library under jobsLock, with a count of those not yet handed over that
 * drives the mark beside the library file, and a separate aliveLock that guards the flag
 * whileAlive checks. Once endJobs has swapped the list out, add refuses new jobs; endJobs then
 * ends each job still alive and closes the guard last.
 */
#include "VKJuce_JobOwner.h"
#include "VKJuce_UnfinishedMarks.h"

#include <algorithm>

void VKJuce_JobOwner::setLibraryFile (const juce::File& file)
{
    const std::lock_guard<std::mutex> lock (jobsLock);
    libraryFile = file;
}

bool VKJuce_JobOwner::add (const std::shared_ptr<Job>& job)
{
    const std::lock_guard<std::mutex> lock (jobsLock);

    if (! accepting)
        return false;

    // Counted and marked before the job starts, so the mark covers the whole run; handedOver
    // lowers the count again.
    ++unfinished;
    VKJuce_UnfinishedMarks::jobStarted (libraryFile);

    // Jobs that have ended and gone make room for the new one.
    jobs.erase (std::remove_if (jobs.begin(), jobs.end(), [] (const std::weak_ptr<Job>& j) { return j.expired(); }), jobs.end());
    jobs.push_back (job);
    return true;
}

void VKJuce_JobOwner::handedOver()
{
    const std::lock_guard<std::mutex> lock (jobsLock);

    // A surplus call leaves the count at zero rather than taking it below.
    if (unfinished > 0)
    {
        --unfinished;
        VKJuce_UnfinishedMarks::jobHandedOver (libraryFile);
    }
}

void VKJuce_JobOwner::libraryWriteFailed()
{
    const std::lock_guard<std::mutex> lock (jobsLock);

    if (unfinished > 0)
        VKJuce_UnfinishedMarks::keep (libraryFile);
}

std::function<void()> VKJuce_JobOwner::whileAlive (std::function<void()> fn)
{
    return [owner = shared_from_this(), fn = std::move (fn)]
    {
        // Holding aliveLock while fn runs makes endJobs wait for a handover already under way
        // before it clears alive.
        const std::lock_guard<std::mutex> lock (owner->aliveLock);

        if (owner->alive && fn)
            fn();
    };
}

void VKJuce_JobOwner::endJobs()
{
    std::vector<std::weak_ptr<Job>> ending;

    {
        const std::lock_guard<std::mutex> lock (jobsLock);
        accepting = false;
        // The list is taken out under the lock but ended outside it: end() runs handovers that
        // call handedOver, which takes jobsLock, and std::mutex is not recursive.
        ending.swap (jobs);
    }

    // Each job's handover runs inside end(), with the owner still whole.
    for (const auto& j : ending)
        if (auto job = j.lock())
            job->end();

    const std::lock_guard<std::mutex> lock (aliveLock);
    alive = false;
}
