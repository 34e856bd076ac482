#pragma once

// The marks that tell a starting library whether its file may not agree with the patch files.
//
// A library job (rescan, legacy conversion, collection rename or import) changes patch files first
// and the library file only when it hands its result over. While any job of a process has not
// handed over for a library file, that process keeps a mark of its own beside the file
// ("<library>.unfinished.<pid>") and holds an advisory lock on it (flock). The process removes the
// mark when its last job has handed over; when the process ends first (it quit, or was killed, with
// a job running) the kernel lets go of the lock and the file stays behind. A library being made
// looks at every mark beside its file: one that no live process holds tells that a job was cut off,
// and the library is then rebuilt from the patch files; a mark some live process holds (this one
// included) belongs to a job still running, whose handover will bring its result in, and is left
// alone. After a rebuild written to the library file, the marks that caused it are removed, and
// only those.
//
// A handover whose library write fails leaves the file behind the patch files: the process keeps
// its mark then (see keep), until it ends, or until a rebuild in this process has written the file.
// A mark an earlier version left ("<library>.unfinished", held by nobody) counts as cut off.
//
// Threads: any; the process's own marks are guarded by one lock.

#include <juce_core/juce_core.h>

#include <vector>

class VKJuce_UnfinishedMarks
{
public:
    /** A job of this process for the library file is about to start: the first one makes and locks
        the process's mark. */
    static void jobStarted (const juce::File& library);

    /** A job started has handed its result over (or ended without one): when it was the process's
        last and no handover failed to write, the mark goes. */
    static void jobHandedOver (const juce::File& library);

    /** A library write failed while a job was unfinished: the process's mark stays, whatever its
        jobs do, so the file is rebuilt later. */
    static void keep (const juce::File& library);

    /** The marks beside the library file now, whoever made them. */
    static juce::Array<juce::File> find (const juce::File& library);

    /** The marks a library being made must act on: those no live process holds, locked (so no
        other process takes them for its own) until removed or this goes; and whether this process
        keeps its own mark after a failed write. */
    class CutOff
    {
    public:
        CutOff() = default;
        CutOff (CutOff&&) noexcept;
        ~CutOff();

        /** True when a job was cut off, or a handover failed to write, so the library file may not
            agree with the patch files. */
        bool needsRebuild() const noexcept { return ! marks.empty() || ownKept; }

        /** After a rebuild that wrote the library file: removes the marks found cut off, and lets
            this process's kept mark go (it stays while a job of the process is unfinished). */
        void rebuilt();

    private:
        friend class VKJuce_UnfinishedMarks;

        struct Mark
        {
            juce::File file;
            int descriptor = -1;
        };

        juce::File library;
        std::vector<Mark> marks;
        bool ownKept = false;

        CutOff& operator= (CutOff&&) = delete;
        JUCE_DECLARE_NON_COPYABLE (CutOff)
    };

    /** Looks at the marks beside the library file (none for an empty file name). */
    static CutOff findCutOff (const juce::File& library);

    /** The name every mark of the library file starts with. */
    static juce::String markPrefix (const juce::File& library);
};
