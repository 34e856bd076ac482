#pragma once

#include "VKJuce_JobProgress.h"
#include "VKJuce_UPB_MDL_Manager.h"
#include "VKJuce_UPB_ProgChangeReciever.h"
#include "VK_MacroMappingStore.h"
#include "VK_Shared_Lib/threads/VK_CallbackGate.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** Everything the patch browser keeps for one plug-in instance, and the loading and saving of
    patches: the metadata library, the program-change slots with their receiver, the browser's
    stored settings (the children of "UPB_Props" in the properties file), its unsaved GUI state,
    the audition keyboard, the patch folders and the current patch.

    Listeners hear prePatchChange synchronously on the restoring thread before any parameter
    changes, and patchChanged afterwards, always asynchronously on the message thread. */
class VKJuce_UniversalPatchManager : public VKJuce_UPB_MDL_Manager::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void prePatchChange (VKJuce_UniversalPatchManager*) {}
        virtual void patchChanged (VKJuce_UniversalPatchManager*) {}
        virtual void patchOverwritten (VKJuce_UniversalPatchManager*) {}
    };

    /** Reads the browser's settings from the properties file (defaults for whatever it lacks),
        then fills the library from the library file, or by scanning the patch folders when that
        file is missing, damaged or not a library (the scan rewrites it). */
    VKJuce_UniversalPatchManager (juce::AudioProcessorValueTreeState& parameterTree,
                                  juce::Array<juce::File> patchFolders,
                                  juce::Array<juce::File> defaultPatchFolders,
                                  juce::File propertiesFile,
                                  juce::File libraryFile);

    /** A patch manager without folders or files: default settings, an empty library, no disk access. */
    explicit VKJuce_UniversalPatchManager (juce::AudioProcessorValueTreeState& parameterTree);

    ~VKJuce_UniversalPatchManager() override;

    //==============================================================================
    /** Adding a listener that is already there does nothing; a listener may remove itself at any time.

        prePatchChange reaches a listener on the thread that restores, which may be a host's thread
        while the message thread builds or tears down the listener: register it only once everything
        prePatchChange uses exists, and only where no class derived from it is still to be built.
        A listener that has no use for prePatchChange registers with hearsPrePatchChange false: it
        then hears only patchChanged and patchOverwritten, on the message thread, and may register
        in a base class's constructor (the editor's browser pages do). */
    void addListener (Listener* l, bool hearsPrePatchChange = true)
    {
        if (! hearsPrePatchChange)
            messageThreadOnly.addIfNotAlreadyThere (l); // before it can be reached
        listeners.add (l);
    }
    void removeListener (Listener* l)
    {
        listeners.remove (l);
        messageThreadOnly.removeFirstMatchingValue (l);
    }
    bool isListening (Listener* l) const { return listeners.contains (l); }

    /** The owner's callback gate: patchChanged and the program-change timer run through it from now
        on (until then through gates of their own). */
    void useCallbackGate (std::shared_ptr<vantik::CallbackGate> gate);

    /** The macros whose mappings patches carry; set by the owner once they exist. */
    void setMacroManager (vantik::MacroMappingStore* macros) noexcept { macroManager = macros; }

    //==============================================================================
    /** The factory collections in the order the browser shows them. */
    virtual juce::StringArray getFactoryCollectionOrder();

    /** Applies a patch ("patch") or plug-in state ("STATE"): listeners hear prePatchChange, the
        "parameter_data" and "macro_data" children are restored (not while the undo manager
        undoes or redoes), the tree becomes the current patch and patchChanged follows. */
    virtual void restoreState (juce::ValueTree& state);

    /** The two halves of restoreState, for a restore that starts on a host thread: the first
        (listeners hear prePatchChange, the parameters are set) runs on the restoring thread, the
        second (macro mappings, the current patch, patchChanged) on the message thread. */
    void restoreStateParameters (const juce::ValueTree& state);
    void finishStateRestore (const juce::ValueTree& state);

    /** Saves the current sound as a new patch file in the folder, named after the request's
        "name". The file name is the name made legal; names that leave no file name, or would
        leave the folder, are refused, as is a file name already taken by a patch of another
        name. On success the file joins the library and is selected
        (so it loads straight back); a failure changes nothing and says why. */
    virtual juce::Result savePatch (juce::ValueTree request, const juce::String& folder);

    /** Rewrites the metadata and macro names of the patch file at the request's "path" into the
        folder under the request's "name"; parameters and mappings stay as in the file. The
        current patch and the library are not touched. */
    virtual juce::Result overwritePatch (juce::ValueTree request, const juce::String& folder);

    /** The parameter tree's state, "PARAM" children with "id" and "value", every value normalised
        to 0..1, as flushing the tree would give it. Any thread: read from the parameters, the tree
        itself is neither read nor written. */
    virtual juce::ValueTree getParameterDataFromTreeState();

    /** The library selected a node: its patch file is loaded. */
    void nodeSelected (juce::ValueTree& node) override;

    /** Converts legacy program files into patches; nothing in the general patch manager. Runs
        the whole of prepareLegacyConversion's job on the calling thread (the message thread). */
    virtual void convertLegacyPatches (VKJuce_JobProgress* job, const juce::String& folder);

    //==============================================================================
    /** A library job in two halves, for a worker: `work` runs on the worker on copies taken when
        the job was prepared and touches nothing of this manager; `finish` then hands the result
        to the manager on the message thread, or in the manager's destructor when the manager
        goes first (see endLibraryJobs: the work is stopped and waited for then), and does nothing
        after that. A job whose work was stopped still finishes: whatever files it wrote whole
        join the library. Prepared on the message thread; the task that runs it adds it to
        mdlManager.libraryJobs. */
    struct LibraryJob
    {
        std::function<void (VKJuce_JobProgress*)> work;
        std::function<void()> finish;
    };

    /** A rescan of the patch folders as they are now: the completed scan becomes the library and
        its file; a stopped scan changes nothing. */
    LibraryJob prepareRescan();

    /** The conversion of the legacy files of the last scan into the folder, then a rescan; its
        counts are kept for the browser. Empty in the general patch manager. */
    virtual LibraryJob prepareLegacyConversion (const juce::String& folder);

    /** fn wrapped to run only while this manager lives; the manager's destruction waits for one
        that is running. For what a job hands back from a worker (see LibraryJob): the guard of
        the library's jobs (mdlManager.libraryJobs), which the task adds the job to. */
    std::function<void()> whileAlive (std::function<void()> fn) const;

    /** Sets the library's file pattern. */
    virtual void setMdlWildCard();

    /** Sets every "PARAM" of a "parameter_data" tree on its host parameter. The values are
        normalised; non-finite ones are skipped, others clamped to 0..1. Locked parameters and
        those that do not load from patches keep their values. Nothing while undoing or redoing. */
    virtual void restoreParameters (juce::ValueTree parameterData);

    /** Loads the patch file at a full path. A missing file, a folder, or a file that is not a
        patch changes nothing at all and gives the reason. */
    virtual juce::Result handlePatchLoad (const juce::String& path);

    /** Replaces the content of the current patch by a copy of the tree and notifies (patchChanged). */
    void setCurrentPatch (const juce::ValueTree& tree);

    juce::ValueTree getCurrentPatch() const { return currentPatch; }

    /** The parameter tree the manager was built with (the browser binds its macro knobs to it). */
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameterTree; }

    //==============================================================================
    /** A new empty patch: "metadata" with the nine fields and their template values, an empty
        "parameter_data" and "macro_data". */
    static juce::ValueTree createPatchTemplate();

    /** A copy of "macro_data" fit for the macros: mappings with an amount that is not a finite
        number are dropped, the others clamped to -1..1. Patch files and host states are outside
        input; every restore of macro mappings goes through this. */
    static juce::ValueTree sanitisedMacroData (const juce::ValueTree& macroData);

    /** Merges a save request into the patch's "metadata": tag slots "types0".."types9" and
        "timbres0".."timbres9" become the comma-terminated "types" and "timbres" (the request is
        changed for that, so callers pass a copy), then every non-empty request property but
        "path" is set as text. An empty value never clears a field. */
    static void parseUserInputtedMetadata (juce::ValueTree& patch, juce::ValueTree request);

    //==============================================================================
    // The browser's stored settings, kept live and written into the properties file by the owner.
    juce::ValueTree progChangeSlots { "ProgChangeSlots" };
    juce::ValueTree andOrStates { "AndOrStates" };
    juce::ValueTree qsConfimationState { "QsConfimationState" };
    juce::ValueTree progChangeOverwriteState { "ProgChangeOverwriteState" };
    juce::ValueTree patchSortState { "PatchSortState" };

    juce::UndoManager* undoManager = nullptr;
    VKJuce_UPB_MDL_Manager mdlManager;
    /** The browser's GUI state, created by the browser and kept here so that it outlives the editor. */
    std::shared_ptr<juce::ValueTree> guiProperties;
    juce::File propertiesFile;
    juce::MidiKeyboardState auditionKeyboardState;
    int auditionNote = 60;
    VKJuce_UPB_ProgChangeReciever progChangeReceiver;

    juce::Array<juce::File> patchFolders;
    juce::Array<juce::File> defaultPatchFolders;
    juce::Array<juce::File> scannedFiles;

    juce::ValueTree currentPatch;
    juce::ValueTree currentMetadata;
    juce::String currentPatchPath;

    /** True for a legacy program file; empty here, set by the instrument's patch manager. */
    std::function<bool (const juce::File&)> isLegacyFile;

    /** Number of program-change slots. */
    static constexpr int numProgramSlots = 128;

protected:
    /** Called while a patch is put together for saving or overwriting, after its metadata and
        macro mappings are in and before the macro names are set: adds instrument data. */
    virtual void addInstrumentDataToPatch (juce::ValueTree&) {}

    bool isUndoingOrRedoing() const;

    /** Ends the library's jobs: each is asked to stop and waited for until its worker has ended
        (it finishes the file in hand), and its result is handed to this manager here, on the
        calling thread; from then on what whileAlive wrapped does nothing. The destructor of the
        most derived manager calls it first, so a job's result never meets a manager that is
        partly gone, and no job outlives its manager; calling it again does nothing. */
    void endLibraryJobs();

    juce::AudioProcessorValueTreeState& parameterTree;
    vantik::MacroMappingStore* macroManager = nullptr;
    /** Locked: prePatchChange may be sent on a host thread while patchChanged goes out on the message thread. */
    juce::ListenerList<Listener, juce::Array<Listener*, juce::CriticalSection>> listeners;
    /** The listeners that hear only the message thread's calls (locked inside the listeners' lock
        while prePatchChange goes out, never the other way round). */
    juce::Array<Listener*, juce::CriticalSection> messageThreadOnly;

    /** Delivers patchChanged to every listener (message thread). */
    void deliverPatchChanged();
    vantik::GatedUpdater patchChangedUpdate { [this] { deliverPatchChanged(); } };

private:
    void loadBrowserSettings();
    void selectFromProgramChange (const juce::String& patchName);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VKJuce_UniversalPatchManager)
};
