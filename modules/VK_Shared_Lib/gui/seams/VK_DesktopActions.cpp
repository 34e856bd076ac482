#include "VK_DesktopActions.h"

#if JUCE_LINUX || JUCE_BSD
 #include <sys/stat.h>
#endif

namespace vantik::gui
{
DesktopActions& DesktopActions::getDefault()
{
    static SystemDesktopActions actions;
    return actions;
}

SystemDesktopActions::SystemDesktopActions()
    : launcher ([this] (const juce::StringArray& args) { return launchChild (args); })
{
}

SystemDesktopActions::SystemDesktopActions (Launcher l) : launcher (std::move (l)) {}

SystemDesktopActions::~SystemDesktopActions() = default;

bool SystemDesktopActions::moveToTrash (const juce::File& file)
{
    if (! file.exists())
        return false;

   #if JUCE_LINUX || JUCE_BSD
    // The framework moves files only into a trash that exists; a user who never deleted anything
    // has none yet. Create it as the desktop's file managers do (private to the user).
    const juce::File oldTrash ("~/.Trash"), trash ("~/.local/share/Trash");
    if (! oldTrash.isDirectory() && ! trash.getChildFile ("files").isDirectory())
    {
        if (! trash.getChildFile ("files").createDirectory() || ! trash.getChildFile ("info").createDirectory())
            return false;
        ::chmod (trash.getFullPathName().toRawUTF8(), 0700);
    }
   #endif

    return file.moveToTrash() && ! file.exists();
}

juce::StringArray SystemDesktopActions::revealArguments (const juce::File& file)
{
    const auto folder = file.isDirectory() ? file : file.getParentDirectory();
    return { "xdg-open", folder.getFullPathName() };
}

juce::StringArray SystemDesktopActions::openUrlArguments (const juce::URL& url)
{
    return { "xdg-open", url.toString (true) };
}

bool SystemDesktopActions::revealToUser (const juce::File& file)
{
   #if JUCE_LINUX || JUCE_BSD
    return file.exists() && launcher (revealArguments (file));
   #else
    file.revealToUser();
    return true;
   #endif
}

bool SystemDesktopActions::openUrl (const juce::URL& url)
{
    // Only web and mail addresses: anything else (a bare word, something that looks like a
    // command-line option, a local file) is not handed to the desktop.
    const auto text = url.toString (true);
    if (! (text.startsWithIgnoreCase ("https://") || text.startsWithIgnoreCase ("http://")
           || text.startsWithIgnoreCase ("mailto:")))
        return false;

   #if JUCE_LINUX || JUCE_BSD
    return launcher (openUrlArguments (url));
   #else
    return url.launchInDefaultBrowser();
   #endif
}

bool SystemDesktopActions::launchChild (const juce::StringArray& arguments)
{
    // Forget children that have ended (asking reaps them).
    for (int i = children.size(); --i >= 0;)
        if (! children.getUnchecked (i)->isRunning())
            children.remove (i);

    auto child = std::make_unique<juce::ChildProcess>();
    if (! child->start (arguments, 0))
        return false;

    children.add (child.release());
    return true;
}
} // namespace vantik::gui
