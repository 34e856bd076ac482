#include "VKJuce_UnfinishedMarks.h"
#include "VK_GzipHandler.h"

#include <map>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool sameFile (int descriptor, const juce::File& file)
{
    struct stat open, named;
    return ::fstat (descriptor, &open) == 0 && ::stat (file.getFullPathName().toRawUTF8(), &named) == 0
           && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

/** Opens the file and takes its lock without waiting: the descriptor, or -1 when the file cannot be
    opened or another open description (of any process, this one included) holds the lock. Never
    waits for a writer either, should a named pipe have taken the file's place. */
int lockWithoutWaiting (const juce::File& file, int flags)
{
    const int descriptor = ::open (file.getFullPathName().toRawUTF8(), flags | O_CLOEXEC | O_NONBLOCK, 0644);

    if (descriptor < 0)
        return -1;

    if (::flock (descriptor, LOCK_EX | LOCK_NB) != 0)
    {
        ::close (descriptor);
        return -1;
    }

    return descriptor;
}

/** This process's marks, by library file. */
class OwnMarks
{
public:
    static OwnMarks& get()
    {
        // Made by the first library or job of the process, so it goes after the workers, which are
        // joined when the process ends or the plug-in is unloaded (handovers run before that, with
        // their instances); going, it lets the marks go.
        static OwnMarks marks;
        return marks;
    }

    ~OwnMarks()
    {
        // The files stay: a job not handed over, or a kept mark, is cut off from here on.
        for (auto& [path, entry] : entries)
            if (entry.descriptor >= 0)
                ::close (std::exchange (entry.descriptor, -1));
    }

    void jobStarted (const juce::File& library)
    {
        const std::lock_guard<std::mutex> l (lock);
        auto& entry = entries[library.getFullPathName()];

        if (entry.jobs++ == 0 && entry.descriptor < 0)
            make (library, entry);
    }

    void jobHandedOver (const juce::File& library)
    {
        const std::lock_guard<std::mutex> l (lock);
        const auto found = entries.find (library.getFullPathName());

        if (found == entries.end() || found->second.jobs == 0)
            return;

        auto& entry = found->second;

        if (--entry.jobs == 0 && ! entry.kept)
            remove (found);
    }

    void keep (const juce::File& library)
    {
        const std::lock_guard<std::mutex> l (lock);
        const auto found = entries.find (library.getFullPathName());

        if (found != entries.end() && found->second.jobs > 0)
            found->second.kept = true;
    }

    bool isKept (const juce::File& library)
    {
        const std::lock_guard<std::mutex> l (lock);
        const auto found = entries.find (library.getFullPathName());
        return found != entries.end() && found->second.kept;
    }

    void rebuilt (const juce::File& library)
    {
        const std::lock_guard<std::mutex> l (lock);
        const auto found = entries.find (library.getFullPathName());

        if (found == entries.end())
            return;

        found->second.kept = false;

        if (found->second.jobs == 0)
            remove (found);
    }

private:
    struct Entry
    {
        int jobs = 0;
        bool kept = false;
        int descriptor = -1;
        juce::File mark;
    };

    using Entries = std::map<juce::String, Entry>;

    void make (const juce::File& library, Entry& entry)
    {
        const auto stem = VKJuce_UnfinishedMarks::markPrefix (library) + "." + juce::String (::getpid());

        // Always a new file: one of that name left by an ended process of the same number is a
        // job cut off, not this process's. A starting library may take a new file for a dead
        // process's mark before it is locked here (and remove it): another name is taken then.
        for (int attempt = 0; attempt < 16; ++attempt)
        {
            const auto mark = library.getSiblingFile (attempt == 0 ? stem : stem + "-" + juce::String (attempt));
            const int descriptor = lockWithoutWaiting (mark, O_RDWR | O_CREAT | O_EXCL);

            if (descriptor < 0)
                continue;

            if (! sameFile (descriptor, mark))
            {
                ::close (descriptor);
                continue;
            }

            const auto pid = juce::String (::getpid()) + "\n";
            [[maybe_unused]] const auto written = ::write (descriptor, pid.toRawUTF8(), pid.getNumBytesAsUTF8());
            entry.descriptor = descriptor;
            entry.mark = mark;
            return;
        }
    }

    void remove (Entries::iterator found)
    {
        auto& entry = found->second;

        // Removed while locked, so no starting library takes it for a dead process's mark between.
        if (entry.descriptor >= 0)
        {
            entry.mark.deleteFile();
            ::close (entry.descriptor);
        }

        entries.erase (found);
    }

    std::mutex lock;
    Entries entries;
};
} // namespace

//==============================================================================
void VKJuce_UnfinishedMarks::jobStarted (const juce::File& library)
{
    if (library != juce::File())
        OwnMarks::get().jobStarted (library);
}

void VKJuce_UnfinishedMarks::jobHandedOver (const juce::File& library)
{
    if (library != juce::File())
        OwnMarks::get().jobHandedOver (library);
}

void VKJuce_UnfinishedMarks::keep (const juce::File& library)
{
    if (library != juce::File())
        OwnMarks::get().keep (library);
}

juce::String VKJuce_UnfinishedMarks::markPrefix (const juce::File& library)
{
    return library.getFileName() + ".unfinished";
}

juce::Array<juce::File> VKJuce_UnfinishedMarks::find (const juce::File& library)
{
    juce::Array<juce::File> marks;

    if (library == juce::File())
        return marks;

    const auto prefix = markPrefix (library);

    for (const auto& entry : juce::RangedDirectoryIterator (library.getParentDirectory(), false, prefix + "*",
                                                            juce::File::findFiles | juce::File::ignoreHiddenFiles))
    {
        // "<prefix>" itself (an earlier version's) or "<prefix>.<anything>"; not "<prefix>x", nor
        // a named pipe or a device of such a name, which no process makes a mark of.
        const auto name = entry.getFile().getFileName();

        if ((name == prefix || name.startsWith (prefix + ".")) && VK_GzipHandler::isRegularFile (entry.getFile()))
            marks.add (entry.getFile());
    }

    marks.sort();
    return marks;
}

VKJuce_UnfinishedMarks::CutOff VKJuce_UnfinishedMarks::findCutOff (const juce::File& library)
{
    CutOff cutOff;
    cutOff.library = library;

    if (library == juce::File())
        return cutOff;

    for (const auto& mark : find (library))
    {
        // Held by a live process (this one included): that job will hand over.
        const int descriptor = lockWithoutWaiting (mark, O_RDONLY);

        if (descriptor < 0)
            continue;

        if (! sameFile (descriptor, mark)) // removed or made anew meanwhile: not the file looked at
        {
            ::close (descriptor);
            continue;
        }

        cutOff.marks.push_back ({ mark, descriptor });
    }

    cutOff.ownKept = OwnMarks::get().isKept (library);
    return cutOff;
}

//==============================================================================
VKJuce_UnfinishedMarks::CutOff::CutOff (CutOff&& other) noexcept
    : library (std::move (other.library)),
      marks (std::move (other.marks)),
      ownKept (other.ownKept)
{
    other.marks.clear();
}

VKJuce_UnfinishedMarks::CutOff::~CutOff()
{
    // Not rebuilt: the marks are let go, not removed, and stay for the next library.
    for (auto& mark : marks)
        ::close (mark.descriptor);
}

void VKJuce_UnfinishedMarks::CutOff::rebuilt()
{
    // Each removed while still locked, so no process can have made it its own meanwhile.
    for (auto& mark : marks)
    {
        mark.file.deleteFile();
        ::close (std::exchange (mark.descriptor, -1));
    }

    marks.clear();

    if (ownKept)
        OwnMarks::get().rebuilt (library);

    ownKept = false;
}
