#pragma once

/** What a long patch-library job (a rescan, a conversion) needs of the worker it runs on: a
    progress value for the alert that shows it, and the user's request to stop. The browser's
    worker alert implements it; a job given none runs to its end without reporting. */
class VKJuce_JobProgress
{
public:
    virtual ~VKJuce_JobProgress() = default;

    /** True once the job should end; polled once per file. */
    virtual bool shouldStop() const = 0;

    /** Progress from 0 to 1; may be called from the worker thread. */
    virtual void setProgress (double proportion) = 0;
};
