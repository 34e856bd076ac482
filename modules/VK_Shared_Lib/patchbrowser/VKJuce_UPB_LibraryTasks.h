#pragma once

// What the library panel runs after a rescan of the patch folders and after a legacy conversion:
// the offer to convert the legacy programs that a scan found, and the reports of duplicate and
// invalid patch files. The two jobs themselves are ThreadTasks::RefreshPatchesClass and
// ThreadTasks::ScanLegacyPatchesClass (VKJuce_AlertWithThread.h). Message thread only.

#include "VKJuce_AlertWithThread.h"

#include <functional>

class VKJuce_UPB_MDL_Manager;

namespace VKJuce_UPB_LibraryTasks
{
    /** The progress alerts' titles and how long a stop request is waited for. */
    inline const juce::String refreshTitle { "REFRESHING..." };
    inline const juce::String legacyTitle { "CONVERTING..." };
    constexpr int stopTimeoutMs = 3000;

    /** Shown instead of converting when no save location is set. */
    inline const juce::String noSaveLocationMessage {
        "No save location is set, so the legacy patches were not converted.\n"
        "Choose a save location in the save menu, then rescan the patch folders to convert them."
    };

    /** The file names (without extension) of a report, each followed by ", "; after eleven names a
        longer list ends with "..." instead. */
    juce::String fileNamesText (const juce::Array<juce::File>& files);

    /** Offers to convert the legacy programs of the last scan: "Yes" starts the conversion into the
        folder that saveLocation gives at that moment. False, and nothing shown, when the scan found none. */
    bool launchLegacyPatchesDialogue (VKJuce_UniversalPatchManager& manager, VKJuce_UPB_AlertManager& alerts,
                                      ThreadTasks::ScanLegacyPatchesClass& legacyTask,
                                      std::function<juce::String()> saveLocation);

    /** Reports the duplicate patch files of the last scan ("OK"), then its invalid ones, which
        "Yes" moves to the trash: exactly the files listed, those that still exist. */
    void launchInvalidPatchesDialogue (VKJuce_UPB_MDL_Manager& library, VKJuce_UPB_AlertManager& alerts);
}
