#pragma once

// The "IMPORT/EXPORT COLLECTION" panel of the directories page: lists the collections of the
// metadata library, writes the patches of one collection into a collection file, reads a collection
// file back into the user directory, and moves a collection's patch files to the trash. Every
// problem ends in an alert raised through the browser's alert manager. Files chosen through the
// editor's file-chooser seam; trash through its desktop-actions seam. Message thread only.
//
// Imports treat the collection file as outside input: each patch is written under its name made
// into one legal file name directly inside the user directory, an existing file is never replaced
// (it is skipped and counted as a duplicate), and a name that comes twice in one file counts as a
// duplicate the second time. A patch whose tree holds a name that is not a valid XML name, or
// whose file the library's scan would refuse, is invalid and not written; every written file is
// read back and kept only when it holds exactly the patch that was checked.
//
// Threads: the file is read and checked on the message thread (bounded: at most
// CollectionFile::maxPatches patches); the patches are then written by the "IMPORTING..." task's
// worker, which works on the collection tree and copies taken before it starts, and touches
// nothing else. The patches it wrote join the library (and its file) when it has ended, also
// after a stop and when the editor has closed meanwhile: on the message thread, or in the
// destructor of the library's owner when that goes first (it stops the job and waits for the file
// at hand). The completion callback follows on the message thread while the panel lives.

#include "CollectionFile.h"
#include "VKJuce_AlertWithThread.h"
#include "VKJuce_UPB_AlertManager.h"
#include "VKJuce_UPB_ListHeader.h"
#include "VKJuce_UPB_MDL_Manager.h"
#include "VK_Shared_Lib/gui/seams/VK_FileChooserPresenter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <set>

namespace ThreadTasks
{
/** "IMPORTING...": writes the patches of a collection file into the user directory. */
class ImportCollectionTask final : public JobTask
{
public:
    using JobTask::JobTask;
};
} // namespace ThreadTasks

class VKJuce_UPB_ImpExp_Collection : public juce::Component
{
public:
    /** The warnings the panel shows. */
    enum WarningMessage
    {
        differentInstrument = 0,
        corruptedFile = 1,
        noUserDirectory = 2,
        collectionExists = 3,
        noCollectionSelected = 4,
        /** The file holds more than CollectionFile::maxPatches patches; `first` is their number. */
        tooManyPatches = 5
    };

    /** One import: what the worker works on, taken on the message thread before it starts, and
        the counts it reaches, read on the message thread after it ended. */
    struct ImportJob
    {
        /** The collection as read from the file; only the worker reads it once the job started. */
        juce::ValueTree collection;
        juce::File userDirectory;
        /** The patch names the library knew when the import started. */
        std::set<juce::String> libraryNames;

        int imported = 0, invalid = 0, duplicates = 0;
        /** The job saw a stop request before its last patch. */
        bool stopped = false;
        /** A library node ("Patch") for each patch written, in the order written. */
        juce::Array<juce::ValueTree> importedNodes;
    };

    /** What happened to one patch of an import. */
    enum class PatchOutcome { imported, invalid, duplicate };

    /** Writes the job's patches one after another, counting each; a stop request is honoured
        between patches (progress may be null). Any thread; touches only the job and the files. */
    static void runImport (ImportJob& job, VKJuce_JobProgress* progress);

    /** Checks one patch of a collection and writes it as a new file in the folder. namesSoFar
        holds the names imported before it from the same file and gains this one when it is
        written; libraryNode (when given) then receives the file's library node, as a scan of
        the folder would make it. */
    static PatchOutcome importPatch (const juce::ValueTree& patch, const juce::File& folder,
                                     const std::set<juce::String>& libraryNames, std::set<juce::String>& namesSoFar,
                                     juce::ValueTree* libraryNode = nullptr);

    /** The list of collections: one row per child of the collection tree, drawn as a browser list row. */
    class ExportListBox : public juce::ListBox,
                          public juce::ListBoxModel,
                          public juce::AsyncUpdater
    {
    public:
        ExportListBox (juce::ValueTree& collections, std::function<void (juce::String)> onClick);
        ~ExportListBox() override;

        void mouseDown (const juce::MouseEvent&) override;
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;
        void handleAsyncUpdate() override;

        /** 2 x int (35 x the browser font scale), at least 1. */
        static int rowHeightForFontScale();

    private:
        juce::ValueTree& collections;
        std::function<void (juce::String)> clickCallback;
    };

    VKJuce_UPB_ImpExp_Collection (VKJuce_UPB_MDL_Manager* library, juce::String libraryFilePath,
                                  juce::Array<juce::File>& directories, VKJuce_UPB_AlertManager& alerts);
    ~VKJuce_UPB_ImpExp_Collection() override;

    /** Rebuilds the collection list from the live library (each collection once, in order of first appearance). */
    void populateList();
    /** Asks where to write the selected collection; fromCollectionMenu: the browser chose the
        collection itself, so no row needs to be selected. */
    void exportCollection (bool fromCollectionMenu);
    /** Asks for a collection file and imports its patches into the user directory. */
    void importCollection();
    /** Gathers the existing patch files of the selected collection, in the library file's order. */
    void scanAndStoreCollection();
    /** Writes the gathered patch files into the collection file; patch files that can no longer be
        read are left out and the user is told. */
    void writeExportFile (juce::File file);
    /** Gathers the selected collection and writes it into the file (what an export does with the chosen file). */
    void exportTo (const juce::File& target);
    /** Imports a collection file (what importCollection does with the chosen file): checks it,
        then starts the import task, whose handover adds the patches written to the library and
        whose completion calls importCompletionCallback. Nothing happens while an import runs. */
    void importFromFile (const juce::File& file);
    /** Asks, then moves the patch files of the selected collection to the trash. */
    void deleteCollection();
    void showErrorMessage (WarningMessage code, juce::String first, juce::String second);

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The layout as fractions of the panel's size: the header's height, the space under the list,
        the top of the bottom strip, and the y and height of the three buttons. The product browser
        scales them with its extend ratio. */
    float headerFraction = 0.1f, listBottomMargin = 0.1f, footerTop = 0.9f, buttonY = 0.915f, buttonHeight = 0.07f;

    /** The file an export writes for a chooser result: its folder, its name up to the last dot, the extension. */
    static juce::File exportTargetFor (const juce::File& chosen);

    /** Called after every import that passed its checks: (imported, invalid, duplicates). */
    std::function<void (int imported, int invalid, int duplicates)> importCompletionCallback;

    VKJuce_UPB_AlertManager& alertManager;
    VKJuce_UPB_MDL_Manager* library = nullptr;
    juce::String libraryFilePath;
    /** One child per collection; the child's type is the collection's name. */
    juce::ValueTree collectionList { "expVT" };
    juce::String exportFileName;
    juce::String selectedCollection;
    juce::Array<juce::File> exportFileList;
    const juce::Identifier collectionType { CollectionFile::rootType };
    const juce::String fileExtension;
    juce::Array<juce::File>& directories;
    int importedCount = 0;

    std::unique_ptr<vantik::gui::FileChooserPresenter::Handle> exportChooser, importChooser;

    /** The initial file of the export chooser for a collection: on the desktop, named after the
        collection as a legal file name (the desktop itself when nothing of the name is left). */
    static juce::File exportStartFor (const juce::String& collection);

    ExportListBox listBox;
    VKJuce_UPB_ListHeader header { "IMPORT/EXPORT COLLECTION" };
    VKJuce_UPB_ListHeader footer { "" };
    juce::TextButton exportButton { "Export" }, importButton { "Import" }, deleteButton { "Delete" };

    /** Writes the patches of an import; destroyed first, so a running job ends before anything else goes. */
    ThreadTasks::ImportCollectionTask importTask { "IMPORTING...", true, false, 3000, {}, alertManager };

private:
    void moveCollectionToTrash();

    JUCE_DECLARE_NON_COPYABLE (VKJuce_UPB_ImpExp_Collection)
};
