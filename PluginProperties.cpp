/*
 * Keeps the user's global settings in a properties file. readPropertiesFile loads the stored tree,
 * applyStoredSettings copies its known values over the defaults from createDefaultSettings, and
 * readFolderList recovers the browser folders. buildProperties assembles settings, folders,
 * browser trees and controller data into one tree, and writePropertiesFile saves it while holding
 * an exclusive lock on a sibling lock file. A file that cannot be read is first copied aside as
 * ".damaged", and only if no such copy exists yet.
 */
#include "PluginProperties.h"
#include "VK_Shared_Lib/parameters/VK_MidiCCManager.h"
#include "VK_Shared_Lib/patchbrowser/VK_GzipHandler.h"
#include "synth/ParameterIDs.h"

#include <cmath>
#include <locale>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace PluginProperties
{
namespace
{
    namespace SN = Constants::StateNodes;
    const juce::Identifier propsType { "props" };
    const juce::Identifier directoryListType { "GlobalDirectoryList" };

    // For a file named "props.dat", the lock file is ".props.dat.lock" in the same folder. Locking
    // a separate file keeps the lock apart from however the properties file is rewritten.
    juce::File lockFileFor (const juce::File& file)
    {
        return file.getSiblingFile ("." + file.getFileName() + ".lock");
    }

    /** An exclusive advisory lock on a file, held for the object's life. */
    struct FileLock
    {
        explicit FileLock (const juce::File& lockFile)
        {
            // Creating the parent folder lets O_CREAT succeed on first use.
            lockFile.getParentDirectory().createDirectory();
            fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);

            // flock blocks until the lock is held and is retried only when interrupted. If open
            // fails or flock fails another way, the write goes ahead without a lock.
            if (fd >= 0)
                while (::flock (fd, LOCK_EX) != 0 && errno == EINTR) {}
        }

        ~FileLock()
        {
            if (fd >= 0)
            {
                ::flock (fd, LOCK_UN);
                ::close (fd);
            }
        }

        // The value -1 means no descriptor was opened, so the destructor does nothing.
        int fd = -1;
    };
}

// These keys also decide which stored values are accepted, because applyStoredSettings skips any
// name missing here.
juce::ValueTree createDefaultSettings()
{
    juce::ValueTree settings (SN::UserStateNode);
    settings.setProperty ("width", 1335, nullptr);
    settings.setProperty ("height", 905, nullptr);
    settings.setProperty (SN::EditorSkin, 2, nullptr);
    settings.setProperty (SN::ExtendMode, true, nullptr);
    settings.setProperty (SN::BrowserVisibility, false, nullptr);
    settings.setProperty (SN::TailOffOnTransportStop, true, nullptr);
    settings.setProperty (SN::SubBlockProcessingSize, 2, nullptr);
    settings.setProperty (SN::UPBFontSize, 1, nullptr);
    settings.setProperty (vantik::MidiCCManager::StateNodes::ModWheelSensitivity, 1, nullptr);
    settings.setProperty (SN::MacroAmountModifier, 1, nullptr);
    settings.setProperty (SN::SteppedVCOTuneModifier, 0, nullptr);
    settings.setProperty (SN::ParameterDisplayTimerLength, 2, nullptr);
    settings.setProperty (SN::ActiveMIDIChannel, 0, nullptr);
    return settings;
}

// Returns an invalid tree both when the file is missing and when it cannot be read.
juce::ValueTree readPropertiesFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    auto props = VK_GzipHandler::getValueTreeFromFile (file);

    if (! props.isValid())
    {
        // Keep what the user had before anything overwrites it.
        const auto damaged = file.getSiblingFile (file.getFileName() + ".damaged");
        // Only the first damaged copy is kept, so a later failure never overwrites an earlier
        // backup.
        if (! damaged.exists())
            file.copyFileTo (damaged);
    }

    return props;
}

void applyStoredSettings (juce::ValueTree& settings, const juce::ValueTree& props)
{
    const auto stored = props.getChildWithName (SN::UserStateNode);

    if (! stored.isValid())
        return;

    // Choice indexes the editor uses as they are (a font scale, a background): a damaged file must
    // not give a browser without text or an editor without background. The others are checked
    // where they are used.
    struct Choices
    {
        const juce::Identifier& name;
        int lowest, highest;
    };
    const Choices checkedChoices[] { { SN::EditorSkin, 0, 2 }, { SN::UPBFontSize, 0, 5 } };

    for (int i = 0; i < stored.getNumProperties(); ++i)
    {
        const auto name = stored.getPropertyName (i);
        // Stored names that the defaults do not define are dropped.
        if (! settings.hasProperty (name))
            continue;

        auto value = stored[name];

        for (const auto& choice : checkedChoices)
            if (name == choice.name)
                value = storedChoice (value, choice.lowest, choice.highest, settings[name]);

        settings.setProperty (name, value, nullptr);
    }
}

// Numbers and bools convert directly; true gives 1. A string must hold exactly one number. With
// the range 0 to 5, "7" gives 5, "2.9" gives 2 after clamping and truncation, and "abc" gives the
// fallback.
juce::var storedChoice (const juce::var& stored, int lowest, int highest, const juce::var& fallback)
{
    std::optional<double> number;

    if (stored.isInt() || stored.isInt64() || stored.isDouble() || stored.isBool())
    {
        number = (double) stored;
    }
    else if (stored.isString())
    {
        // One number in the C locale and nothing else ("nan", "inf" and "2 x" are none).
        std::istringstream in (stored.toString().trim().toStdString());
        // The classic locale makes "1.5" parse with a dot whatever the user's locale is.
        in.imbue (std::locale::classic());
        double read = 0.0;
        in >> read;
        // Requiring end of input after trailing whitespace rejects text such as "2 x".
        if (! in.fail() && (in >> std::ws).eof())
            number = read;
    }

    if (! number.has_value() || ! std::isfinite (*number))
        return fallback;

    return (int) juce::jlimit ((double) lowest, (double) highest, *number);
}

juce::Array<juce::File> readFolderList (const juce::ValueTree& props, const juce::Array<juce::File>& defaultFolders)
{
    // If either level is missing, the whole default list is used.
    const auto list = props.getChildWithName (UPBPropsID).getChildWithName (directoryListType);

    if (! list.isValid())
        return defaultFolders;

    juce::Array<juce::File> folders;

    for (int i = 0; i < list.getNumProperties(); ++i)
    {
        const auto path = list.getProperty ("Dir" + juce::String (i)).toString();
        // A relative or empty path becomes a default File rather than being skipped, so the
        // indexes stay aligned with Dir0, Dir1 and so on.
        folders.add (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
    }

    return folders;
}

juce::ValueTree buildProperties (const juce::ValueTree& settings,
                                 const juce::Array<juce::File>& folders,
                                 const juce::Array<juce::ValueTree>& browserTrees,
                                 const juce::ValueTree& controllerTree)
{
    juce::ValueTree props (propsType);

    auto user = settings.createCopy();
    // Browser visibility is always saved as false, so a reload starts with the browser hidden.
    user.setProperty (SN::BrowserVisibility, false, nullptr);
    props.appendChild (user, nullptr);

    juce::ValueTree upb (UPBPropsID);
    juce::ValueTree list (directoryListType);
    // The Dir0, Dir1 naming matches what readFolderList reads back.
    for (int i = 0; i < folders.size(); ++i)
        list.setProperty ("Dir" + juce::String (i), folders[i].getFullPathName(), nullptr);
    upb.appendChild (list, nullptr);

    // Invalid browser trees are skipped. The valid ones are copied, so later edits to them do not
    // change the built tree.
    for (const auto& t : browserTrees)
        if (t.isValid())
            upb.appendChild (t.createCopy(), nullptr);

    props.appendChild (upb, nullptr);

    if (controllerTree.isValid())
        props.appendChild (controllerTree.createCopy(), nullptr);

    return props;
}

bool writePropertiesFile (const juce::ValueTree& props, const juce::File& file)
{
    // The lock is held until return, covering the comparison, the backup and the write.
    const FileLock lock (lockFileFor (file));

    // Hosts save their state often: a save that would change nothing leaves the file alone.
    if (VK_GzipHandler::fileHolds (props, file))
        return true;

    // A damaged file that was never read by this process is kept aside too.
    if (file.existsAsFile() && ! VK_GzipHandler::getValueTreeFromFile (file).isValid())
    {
        const auto damaged = file.getSiblingFile (file.getFileName() + ".damaged");
        if (! damaged.exists())
            file.copyFileTo (damaged);
    }

    // Returns the result of the write, while an unchanged file above counts as success.
    return VK_GzipHandler::writeValueTreeToFile (props, file);
}
} // namespace PluginProperties
