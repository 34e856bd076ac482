#pragma once

// The directories page of the patch browser: which folders the library scans (factory, user and
// any number of extra directories), with add, remove, reset and save-location buttons, and the
// collection import/export panel beside it. The page edits the browser's directory list in place;
// the browser rescans when the page closes with a changed list. Folders are chosen through the
// editor's file-chooser seam and shown through its desktop-actions seam (never through a shell).
// Message thread only.

#include "TransformablePopup.h"
#include "VKJuce_UPB_AlertManager.h"
#include "VKJuce_UPB_ImpExp_Collection.h"
#include "VKJuce_UPB_ListHeader.h"
#include "VKJuce_UPB_MDL_Manager.h"
#include "VK_Shared_Lib/gui/seams/VK_FileChooserPresenter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VKJuce_UPB_Saving;

/** The list of directories: "Factory Directory", "User Directory", then numbered extra directories. */
class AddCollectionListBox : public juce::ListBox,
                             public juce::ListBoxModel,
                             public juce::AsyncUpdater
{
public:
    AddCollectionListBox (VKJuce_UPB_AlertManager& alerts, juce::Array<juce::File>& directories);
    ~AddCollectionListBox() override;

    /** Removes the selected directory; the factory and user slots keep their places with an empty path. */
    void deleteSelection();

    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    /** A right-click or Command-click opens the row's menu: "Remove" (extra directories only),
        "Show Folder", "No. of Files". */
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void handleAsyncUpdate() override;

    /** The text of a row (without the selection mark). */
    juce::String rowText (int row) const;
    /** Patch files ("*.xml") in the folder and all its subfolders. */
    static int countPatchFiles (const juce::File& folder);

    VKJuce_UPB_AlertManager& alertManager;
    juce::Array<juce::File>& directories;
    TransformablePopup popup { 30.0f, 0 };
};

class VKJuce_UPB_AddCollectionMenu : public juce::Component
{
public:
    VKJuce_UPB_AddCollectionMenu (juce::Array<juce::File>& directories, juce::Array<juce::File>& defaultDirectories,
                                  std::shared_ptr<juce::ValueTree>& guiProperties, VKJuce_UPB_MDL_Manager* library,
                                  juce::String libraryFilePath, VKJuce_UPB_AlertManager& alerts);
    ~VKJuce_UPB_AddCollectionMenu() override;

    /** Takes the snapshot the browser compares the list with when the page closes. */
    void setOpened();
    /** Appends a directory; one already listed (whatever the case) is ignored silently, one inside
        a listed directory is refused with a warning. */
    void addDirectory (juce::File directory);
    /** Puts a directory in place of the selected row, or at the end with nothing selected; one
        already listed or inside a listed directory is refused with a warning. */
    void insertDirectory (juce::File directory);
    /** The add button: asks for a folder, then adds (extra row selected) or inserts it. */
    void chooseDirectoryToAdd();
    /** The RESET button: asks, then puts the default factory and user directories back. */
    void resetDirectories();

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The text of the duplicate-directory warning. */
    static const juce::String directoryExistsMessage;

    std::shared_ptr<juce::ValueTree>& guiProperties;
    juce::Array<juce::File>& directories;
    juce::Array<juce::File>& defaultDirectories;
    juce::Array<juce::File> openingSnapshot;
    VKJuce_UPB_AlertManager& alertManager;
    VKJuce_UPB_MDL_Manager* library = nullptr;

    AddCollectionListBox listBox;
    juce::Label saveLocationLabel;
    juce::ImageButton saveLocationButton, closeButton, addButton, removeButton;
    juce::TextButton resetButton { "RESET" };
    VKJuce_UPB_ListHeader header { "DIRECTORIES TO USE" };
    VKJuce_UPB_ListHeader footer { "" };
    std::unique_ptr<vantik::gui::FileChooserPresenter::Handle> addDirectoryChooser;
    juce::File lastAddedDirectory;

    /** A white vertical line along the right edge, between the directories and the collections. */
    struct WhiteBorder : juce::Component
    {
        WhiteBorder() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override;
    } whiteBorder;

    VKJuce_UPB_ImpExp_Collection collectionPanel;
    /** Set by the browser; the save-location button asks it for the save directory. */
    VKJuce_UPB_Saving* saveMenu = nullptr;

private:
    bool isListedOrInside (const juce::File& directory, bool sameCounts) const;
    void showDirectoryExistsWarning();

    JUCE_DECLARE_NON_COPYABLE (VKJuce_UPB_AddCollectionMenu)
};
