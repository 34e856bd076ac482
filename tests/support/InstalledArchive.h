#pragma once

// Installs a resource archive where the image handler looks for it (the test root's factory content
// folder) and opens the shared handler on it; removes it again on destruction.

#include "Paths.h"
#include "gui/ImageHandler.h"

namespace krvtest
{
struct InstalledArchive
{
    explicit InstalledArchive (const juce::File& archive)
    {
        target.getParentDirectory().createDirectory();
        target.deleteRecursively();
        if (archive.isDirectory())
            target.createDirectory();
        else if (archive.existsAsFile())
            archive.copyFileTo (target);
        ImageHandler::reopenShared();
    }

    ~InstalledArchive()
    {
        target.deleteRecursively();
        ImageHandler::reopenShared();
    }

    const juce::File target = Paths::getResourceArchiveFile();
};
} // namespace krvtest
