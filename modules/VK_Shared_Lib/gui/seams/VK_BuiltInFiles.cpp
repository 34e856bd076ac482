/*
 * Serves built-in file bytes through one function pointer shared by the whole process, and decodes
 * them to images through the framework's image cache. The default object only forwards to whatever
 * source is installed at the time of each request.
 */
#include "VK_BuiltInFiles.h"

#include <atomic>

namespace vantik::gui
{
namespace
{
// Null until setSource is called; being atomic, each lookup loads whichever source was stored
// last.
std::atomic<BuiltInFiles::Source> installedSource { nullptr };

class InstalledBuiltInFiles final : public BuiltInFiles
{
public:
    const void* getData (const juce::String& fileName, int& size) override
    {
        // Zeroed first, so callers get size 0 when no source is installed.
        size = 0;
        if (auto source = installedSource.load())
            return source (fileName, size);
        return nullptr;
    }
};
} // namespace

juce::Image BuiltInFiles::getImage (const juce::String& fileName)
{
    int size = 0;
    if (auto* data = getData (fileName, size); data != nullptr && size > 0)
        return juce::ImageCache::getFromMemory (data, size);
    return {};
}

void BuiltInFiles::setSource (Source source) noexcept
{
    installedSource.store (source);
}

BuiltInFiles& BuiltInFiles::getDefault()
{
    static InstalledBuiltInFiles files;
    return files;
}
} // namespace vantik::gui
