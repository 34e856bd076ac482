#include "VKJuce_UPB_LibraryTasks.h"

#include "VKJuce_UPB_MDL_Manager.h"
#include "VKJuce_UniversalPatchManager.h"
#include "VK_Shared_Lib/gui/seams/VK_DesktopActions.h"

#include <memory>

namespace ThreadTasks
{
//==============================================================================
namespace
{
/** Gives a library job of the manager to the task: its work on the worker, with the task's
    progress (shared, so that the work may outlive the task), its finish as the task's handover,
    and the manager's library as its owner (the manager's end ends the job first). */
void assign (JobTask& task, VKJuce_UniversalPatchManager& manager, VKJuce_UniversalPatchManager::LibraryJob libraryJob)
{
    task.job = [work = std::move (libraryJob.work), progress = task.jobProgress()]
    {
        if (work)
            work (progress.get());
    };
    task.handover = std::move (libraryJob.finish);
    task.owner = manager.mdlManager.libraryJobs;
}
} // namespace

void RefreshPatchesClass::startRescan (VKJuce_UniversalPatchManager& manager)
{
    if (isTaskActive())
        return;

    assign (*this, manager, manager.prepareRescan());
    launchThread (5);
}

//==============================================================================
bool ScanLegacyPatchesClass::startConversion (VKJuce_UniversalPatchManager& manager, const juce::String& folder)
{
    if (isTaskActive())
        return false;

    if (folder.trim().isEmpty())
    {
        alerts.createAndShowAlert ([] (int) {}, "WARNING", VKJuce_UPB_LibraryTasks::noSaveLocationMessage, "OK", {}, {},
                                   false, false);
        return false;
    }

    assign (*this, manager, manager.prepareLegacyConversion (folder));
    launchThread (5);
    return true;
}
} // namespace ThreadTasks

//==============================================================================
namespace VKJuce_UPB_LibraryTasks
{
juce::String fileNamesText (const juce::Array<juce::File>& files)
{
    constexpr int maxNames = 11;
    juce::String text;

    for (int i = 0; i < files.size(); ++i)
    {
        if (i == maxNames)
        {
            text << "...";
            break;
        }

        text << files.getReference (i).getFileNameWithoutExtension() << ", ";
    }

    return text;
}

bool launchLegacyPatchesDialogue (VKJuce_UniversalPatchManager& manager, VKJuce_UPB_AlertManager& alerts,
                                  ThreadTasks::ScanLegacyPatchesClass& legacyTask, std::function<juce::String()> saveLocation)
{
    const auto count = manager.mdlManager.legacyFiles.size();

    if (count == 0)
        return false;

    std::weak_ptr<int> task = legacyTask.lifetime;
    alerts.createAndShowAlert ([task, &legacyTask, &manager, saveLocation = std::move (saveLocation)] (int answer)
    {
        // The library panel (and with it the task) may have closed while the question was open.
        if (answer != 0 || task.expired())
            return;

        legacyTask.startConversion (manager, saveLocation != nullptr ? saveLocation() : juce::String());
    },
    "WARNING",
    juce::String (count) + " legacy patches/banks detected.\n Would you like to convert them to be compatible with this "
                           "instrument?\n(These will be saved into your default save location).",
    "Yes", "No", {}, false, false);

    return true;
}

void launchInvalidPatchesDialogue (VKJuce_UPB_MDL_Manager& library, VKJuce_UPB_AlertManager& alerts)
{
    if (! library.duplicateFiles.isEmpty())
    {
        alerts.createAndShowAlert ([] (int) {}, "WARNING",
                                   juce::String (library.duplicateFiles.size())
                                       + " duplicate patch(es) detected.\nOnly one version of these patches will be available.\n\n"
                                       + fileNamesText (library.duplicateFiles),
                                   "OK", {}, {}, false, false);
    }

    if (! library.invalidFiles.isEmpty())
    {
        alerts.createAndShowAlert ([files = library.invalidFiles] (int answer)
        {
            if (answer != 0)
                return;

            // A file that cannot be moved stays and shows up again in the next scan's report.
            for (const auto& file : files)
                if (file.existsAsFile())
                    vantik::gui::DesktopActions::current().moveToTrash (file);
        },
        "WARNING",
        juce::String (library.invalidFiles.size()) + " invalid patch(es) detected.\nWould you like to move these files to trash?\n\n"
            + fileNamesText (library.invalidFiles),
        "Yes", "No", {}, false, false);
    }
}
} // namespace VKJuce_UPB_LibraryTasks
