#pragma once

// Opens the editor's file dialogs. The component that asks keeps the returned handle until it
// opens the next dialog or is destroyed (closing the dialog with it); tests install a presenter
// that answers at once with a chosen file or a cancel. Message thread.

#include "VK_Seam.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vantik::gui
{
class FileChooserPresenter
{
public:
    /** What to ask for: the framework's chooser arguments and flags. */
    struct Request
    {
        juce::String title;
        juce::File initialFileOrDirectory;
        juce::String filePatterns;
        int flags = 0; ///< juce::FileBrowserComponent::FileChooserFlags
    };

    /** The chosen files; empty when the dialog was cancelled. */
    using Callback = std::function<void (const juce::Array<juce::File>&)>;

    /** Keeps an open dialog alive; destroying it closes the dialog. */
    struct Handle
    {
        virtual ~Handle() = default;
    };

    virtual ~FileChooserPresenter() = default;

    /** Opens the dialog; the callback runs on the message thread when it closes (maybe before this
        returns). The result may be null when nothing needs keeping. */
    virtual std::unique_ptr<Handle> launch (const Request& request, Callback callback) = 0;

    /** The production presenter: the native asynchronous file chooser. */
    static FileChooserPresenter& getDefault();

    /** Opens a dialog through the presenter in use. */
    static std::unique_ptr<Handle> open (const Request& request, Callback callback)
    {
        return Seam<FileChooserPresenter>::get().launch (request, std::move (callback));
    }
};
} // namespace vantik::gui
