#pragma once

// What the editor asks of the desktop: moving a file to the trash, showing a file in the file
// manager and opening a web address. Tests install a recorder. Message thread.
//
// On Linux the default launches xdg-open with an argument vector, never through a shell, so a
// path or address is only ever one argument, whatever characters it holds.

#include "VK_Seam.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vantik::gui
{
class DesktopActions
{
public:
    virtual ~DesktopActions() = default;

    /** Moves the file or folder to the user's trash; false when it could not. */
    virtual bool moveToTrash (const juce::File& file) = 0;
    /** Shows the file in the file manager (a file: its folder; a folder: the folder itself). */
    virtual bool revealToUser (const juce::File& file) = 0;
    /** Opens a web (http, https) or mail address in the user's browser or mail program; other addresses are refused. */
    virtual bool openUrl (const juce::URL& url) = 0;

    static DesktopActions& getDefault();
    static DesktopActions& current() { return Seam<DesktopActions>::get(); }
};

/** The production desktop actions. The launcher starts a program from an argument vector; the
    default one runs it as a child process. */
class SystemDesktopActions : public DesktopActions
{
public:
    using Launcher = std::function<bool (const juce::StringArray& arguments)>;

    SystemDesktopActions();
    explicit SystemDesktopActions (Launcher launcher);
    ~SystemDesktopActions() override;

    bool moveToTrash (const juce::File& file) override;
    bool revealToUser (const juce::File& file) override;
    bool openUrl (const juce::URL& url) override;

    /** The argument vectors the actions launch (Linux). */
    static juce::StringArray revealArguments (const juce::File& file);
    static juce::StringArray openUrlArguments (const juce::URL& url);

private:
    bool launchChild (const juce::StringArray& arguments);

    Launcher launcher;
    juce::OwnedArray<juce::ChildProcess> children; ///< kept until they end, so they are reaped

    JUCE_DECLARE_NON_COPYABLE (SystemDesktopActions)
};
} // namespace vantik::gui
