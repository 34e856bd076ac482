/*
 * Supplies the default presenter. It builds a juce::FileChooser inside the returned handle, opens
 * it asynchronously, and passes the chosen files to the caller's callback.
 */
#include "VK_FileChooserPresenter.h"

namespace vantik::gui
{
namespace
{
struct NativeChooserHandle final : FileChooserPresenter::Handle
{
    explicit NativeChooserHandle (const FileChooserPresenter::Request& r)
        : chooser (r.title, r.initialFileOrDirectory, r.filePatterns)
    {
    }

    juce::FileChooser chooser;
};

struct NativeFileChooserPresenter final : FileChooserPresenter
{
    std::unique_ptr<Handle> launch (const Request& request, Callback callback) override
    {
        auto handle = std::make_unique<NativeChooserHandle> (request);
        // The chooser lives only as long as the handle. The callback is moved into the lambda, and
        // a null callback is skipped.
        handle->chooser.launchAsync (request.flags, [cb = std::move (callback)] (const juce::FileChooser& fc) {
            if (cb != nullptr)
                cb (fc.getResults());
        });
        return handle;
    }
};
} // namespace

FileChooserPresenter& FileChooserPresenter::getDefault()
{
    static NativeFileChooserPresenter presenter;
    return presenter;
}
} // namespace vantik::gui
