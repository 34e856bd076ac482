/*
 * Edits the list of patch folders the browser shows, working directly on the caller's array: rows
 * 0 and 1 are the factory and user folders, later rows are extra ones. The list box draws that
 * array and offers a per-row context menu, while the menu around it adds, replaces, removes and
 * resets folders in the same array. Each edit ends in triggerAsyncUpdate, which later resizes the
 * rows and refreshes the list on the message thread. New folders are checked so that none is
 * listed twice or inside a listed folder.
 */
#include "VKJuce_UPB_AddCollectionMenu.h"

#include "UPB_StyleSheet.h"
#include "VKJuce_UPB_LookAndFeel.h"
#include "VKJuce_UPB_Saving.h"
#include "VK_Shared_Lib/gui/seams/VK_BuiltInFiles.h"
#include "VK_Shared_Lib/gui/seams/VK_DesktopActions.h"

namespace
{
const juce::Identifier lastDirectorySavedID { "lastDirectorySaved" };

/** A browser icon button: white, light grey under the mouse, the accent while pressed. */
void initIconButton (juce::ImageButton& button, const juce::String& imageName)
{
    const auto image = vantik::gui::BuiltInFiles::current().getImage (imageName);
    // The button keeps its laid-out size and scales the image to it with proportions kept; one
    // image serves the normal, mouse-over and pressed states, each at full opacity with its own
    // overlay colour.
    button.setImages (false, true, true, image, 1.0f, juce::Colours::red, image, 1.0f, juce::Colours::green, image, 1.0f,
                      juce::Colours::blue);
}
} // namespace

//==============================================================================
AddCollectionListBox::AddCollectionListBox (VKJuce_UPB_AlertManager& alerts, juce::Array<juce::File>& dirs)
    : juce::ListBox ({}, nullptr), alertManager (alerts), directories (dirs)
{
    // The list box is its own model, so its rows come straight from the shared directory array.
    setModel (this);
    setMultipleSelectionEnabled (false);
    // Twice 35 times the style's font multiplier, at least 1: at 1.0 a row is 70 pixels, and at
    // 0.01 the product truncates to 0 and 1 is used.
    setRowHeight (juce::jmax (1, 2 * (int) (35.0f * UPB_StyleSheet::fontSizeMultiplier)));
    // The first refresh happens in handleAsyncUpdate, after construction, on the message thread.
    triggerAsyncUpdate();
}

AddCollectionListBox::~AddCollectionListBox()
{
    // A pending refresh is cancelled so none runs during destruction; the model is cleared because
    // it is this object.
    cancelPendingUpdate();
    setModel (nullptr);
}

void AddCollectionListBox::mouseDown (const juce::MouseEvent&)
{
    // Presses on rows go to the rows: this is the list's empty area.
    deselectAllRows();
}

void AddCollectionListBox::resized()
{
    juce::ListBox::resized();
    // The scroll bar is 0.75 percent of the width, so an 800-pixel list gets a 6-pixel bar.
    getViewport()->setScrollBarThickness ((int) ((float) getWidth() * 0.0075f));
}

int AddCollectionListBox::getNumRows()
{
    return juce::jmax (0, directories.size());
}

juce::String AddCollectionListBox::rowText (int row) const
{
    // Rows 0 and 1 have fixed labels; from row 2 on the number is the row less one, so row 2 reads
    // Extra Directory 1.
    const auto path = directories[row].getFullPathName();
    if (row == 0)
        return "Factory Directory   |  " + path;
    if (row == 1)
        return "User Directory       |  " + path;
    return "Extra Directory " + juce::String (row - 1) + "   |  " + path;
}

void AddCollectionListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // The list may ask for a row a removal has just taken away, before the asynchronous refresh
    // catches up; such a row draws nothing.
    if (! juce::isPositiveAndBelow (row, directories.size()))
        return;

    auto text = rowText (row);
    if (rowIsSelected)
        text += "   [EDIT]";

    // Rows are drawn only under the browser's look and feel; under any other they stay blank.
    if (auto* lnf = dynamic_cast<VKJuce_UPB_LookAndFeel*> (&getLookAndFeel()))
        lnf->drawListboxRow (row, g, width, height, text, rowIsSelected);
}

int AddCollectionListBox::countPatchFiles (const juce::File& folder)
{
    // A missing folder or a plain file counts 0; otherwise every .xml file in the folder and its
    // subfolders counts, whatever it holds.
    if (! folder.isDirectory())
        return 0;
    // A link that leads back up the tree is followed once, never round and round.
    return folder.findChildFiles (juce::File::findFiles, true, "*.xml", juce::File::FollowSymlinks::noCycles).size();
}

void AddCollectionListBox::listBoxItemClicked (int, const juce::MouseEvent& e)
{
    // Only a right-click or a command-click opens the menu.
    if (! (e.mods.isRightButtonDown() || e.mods.isCommandDown()))
        return;

    // The menu acts on the selected row, not on the row argument; with nothing selected no menu
    // opens.
    const auto row = getSelectedRow();
    if (row < 0)
        return;

    // Copied, so the menu items still refer to this folder after the array changes.
    const auto directory = directories[row];
    popup.menu.clear();

    // The factory and user rows have no Remove item.
    if (row >= 2)
        popup.menu.addItem ("Remove", [this] { deleteSelection(); });

    popup.menu.addItem ("Show Folder", [directory] {
        // An empty slot, left by a reset or removal, or a folder that has gone is not revealed.
        if (directory != juce::File() && directory.exists())
            vantik::gui::DesktopActions::current().revealToUser (directory);
    });

    popup.menu.addItem ("No. of Files", [this, directory] {
        // The count is taken when the item is chosen, walking the whole tree on the message thread
        // before the alert appears.
        alertManager.createAndShowAlert ({}, "Compatible Files Found", juce::String (countPatchFiles (directory)), "OK", {}, {},
                                         false, false);
    });

    // Each item runs its own action, so the result callback has nothing to do.
    popup.showPopupMenu ([] (int) {}, this);
}

void AddCollectionListBox::deleteSelection()
{
    const auto row = getSelectedRow();
    if (! juce::isPositiveAndBelow (row, directories.size()))
        return;

    directories.remove (row);
    // Rows 0 and 1 are never dropped: an empty File takes their place, so extra folders stay from
    // row 2 on and keep their labels.
    if (row == 0 || row == 1)
        directories.insert (row, juce::File());

    triggerAsyncUpdate();
}

void AddCollectionListBox::handleAsyncUpdate()
{
    // Recomputed in case the font multiplier has changed; scrolling steps 20 pixels across and one
    // row down.
    setRowHeight (juce::jmax (1, 2 * (int) (35.0f * UPB_StyleSheet::fontSizeMultiplier)));
    getViewport()->setSingleStepSizes (20, getRowHeight());
    updateContent();
    updateContent();
    repaint();
}

//==============================================================================
const juce::String VKJuce_UPB_AddCollectionMenu::directoryExistsMessage {
    "This directory already exists in the list or as a subfolder in a existing directory\n"
    "Cannot add it to the Directory list again."
};

void VKJuce_UPB_AddCollectionMenu::WhiteBorder::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    // Only the rightmost 2 pixels are painted; the rest of the component stays transparent.
    g.fillRect (getWidth() - 2, 0, 2, getHeight());
}

VKJuce_UPB_AddCollectionMenu::VKJuce_UPB_AddCollectionMenu (juce::Array<juce::File>& dirs, juce::Array<juce::File>& defaults,
                                                            std::shared_ptr<juce::ValueTree>& gui, VKJuce_UPB_MDL_Manager* mdl,
                                                            juce::String libraryFilePath, VKJuce_UPB_AlertManager& alerts)
    : guiProperties (gui),
      directories (dirs),
      defaultDirectories (defaults),
      alertManager (alerts),
      library (mdl),
      listBox (alerts, dirs),
      collectionPanel (mdl, std::move (libraryFilePath), dirs, alerts)
{
    // Without a gui tree or the property, the label shows only its prefix.
    const auto saved = guiProperties != nullptr ? (*guiProperties)[lastDirectorySavedID].toString() : juce::String();
    saveLocationLabel.setText ("Save Location: " + saved, juce::dontSendNotification);

    initIconButton (saveLocationButton, "folder_icon.png");
    initIconButton (closeButton, "exit_icon.png");
    initIconButton (addButton, "plus_icon.PNG");
    initIconButton (removeButton, "minus_icon.png");

    for (auto* c : std::initializer_list<juce::Component*> { &header, &footer, &listBox, &saveLocationLabel, &saveLocationButton,
                                                             &closeButton, &addButton, &removeButton, &resetButton,
                                                             &whiteBorder, &collectionPanel })
        addAndMakeVisible (c);

    addButton.onClick = [this] { chooseDirectoryToAdd(); };
    removeButton.onClick = [this] { listBox.deleteSelection(); };
    resetButton.onClick = [this] { resetDirectories(); };
    // This button does nothing until saveMenu is set.
    saveLocationButton.onClick = [this] {
        if (saveMenu != nullptr)
            saveMenu->chooseDirectory();
    };
}

VKJuce_UPB_AddCollectionMenu::~VKJuce_UPB_AddCollectionMenu() = default;

void VKJuce_UPB_AddCollectionMenu::setOpened()
{
    // A copy of the shared list as it was on opening; later edits change directories only.
    openingSnapshot = directories;
}

bool VKJuce_UPB_AddCollectionMenu::isListedOrInside (const juce::File& directory, bool sameCounts) const
{
    // sameCounts decides whether an equal path, compared ignoring case, is a hit; a folder inside
    // any non-empty listed folder always is. With /a listed, /a/b is a hit either way, and /a only
    // when sameCounts is true.
    for (const auto& listed : directories)
    {
        if (sameCounts && listed.getFullPathName().equalsIgnoreCase (directory.getFullPathName()))
            return true;
        if (listed != juce::File() && directory.isAChildOf (listed))
            return true;
    }
    return false;
}

void VKJuce_UPB_AddCollectionMenu::showDirectoryExistsWarning()
{
    alertManager.createAndShowAlert ({}, "WARNING", directoryExistsMessage, "OK", {}, {}, false, false);
}

void VKJuce_UPB_AddCollectionMenu::addDirectory (juce::File directory)
{
    // A folder already listed (ignoring case) is silently ignored; one inside a listed folder gets
    // a warning.
    for (const auto& listed : directories)
        if (listed.getFullPathName().equalsIgnoreCase (directory.getFullPathName()))
            return;

    if (isListedOrInside (directory, false))
    {
        showDirectoryExistsWarning();
        return;
    }

    lastAddedDirectory = directory;
    directories.add (directory);
    listBox.triggerAsyncUpdate();
}

void VKJuce_UPB_AddCollectionMenu::insertDirectory (juce::File directory)
{
    // Unlike addDirectory, an equal path warns here too, since the folder would otherwise end up
    // listed twice.
    if (isListedOrInside (directory, true))
    {
        showDirectoryExistsWarning();
        return;
    }

    lastAddedDirectory = directory;
    // The folder replaces the selected row in place, so a factory or user folder keeps its row and
    // label; with nothing selected it is appended.
    const auto row = listBox.getSelectedRow();
    if (juce::isPositiveAndBelow (row, directories.size()))
    {
        directories.remove (row);
        directories.insert (row, directory);
    }
    else
    {
        directories.add (directory);
    }
    listBox.triggerAsyncUpdate();
}

void VKJuce_UPB_AddCollectionMenu::chooseDirectoryToAdd()
{
    vantik::gui::FileChooserPresenter::Request request;
    request.title = "Select a directory to add to the browser";
    request.initialFileOrDirectory = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories
                    | juce::FileBrowserComponent::warnAboutOverwriting;

    // Any earlier chooser is released before the new one is opened.
    addDirectoryChooser.reset();
    addDirectoryChooser = vantik::gui::FileChooserPresenter::open (request, [this] (const juce::Array<juce::File>& result) {
        // An empty result, or a folder without a file name, adds nothing.
        if (result.isEmpty() || result.getFirst().getFileName().isEmpty())
            return;

        // With an extra row selected the folder is appended; with the factory or user row
        // selected, or none, it replaces that row or is appended through insertDirectory.
        if (listBox.getSelectedRow() >= 2)
            addDirectory (result.getFirst());
        else
            insertDirectory (result.getFirst());
    });
}

void VKJuce_UPB_AddCollectionMenu::resetDirectories()
{
    alertManager.createAndShowAlert (
        [this] (int button) {
            // Only answer 0 resets; the alert's buttons are Yes then No.
            if (button != 0)
                return;

            // Padding a shorter list to two entries lets the defaults land in rows 0 and 1; a
            // missing default leaves an empty slot, and extra folders from row 2 on are kept.
            while (directories.size() < 2)
                directories.add (juce::File());
            directories.set (0, defaultDirectories.size() > 0 ? defaultDirectories[0] : juce::File());
            directories.set (1, defaultDirectories.size() > 1 ? defaultDirectories[1] : juce::File());
            listBox.triggerAsyncUpdate();
        },
        "WARNING", "This will reset the Factory and User Directory back to their default locations.\nDo you want to continue?",
        "Yes", "No", {}, false, false);
}

void VKJuce_UPB_AddCollectionMenu::paint (juce::Graphics& g)
{
    g.setColour (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRect (getLocalBounds().expanded (1));
}

void VKJuce_UPB_AddCollectionMenu::resized()
{
    header.setBoundsRelative (0.0f, 0.0f, 0.7f, 0.1f);
    closeButton.setBoundsRelative (0.01f, 0.025f, 0.05f, 0.05f);
    addButton.setBoundsRelative (0.15f, 0.025f, 0.05f, 0.05f);
    removeButton.setBoundsRelative (0.2f, 0.025f, 0.05f, 0.05f);
    resetButton.setBoundsRelative (0.45f, 0.025f, 0.05f, 0.05f);
    // The list takes 70 percent of the width between the header and footer bands of 10 percent
    // each; at 1000 by 600 it is 700 by 480 at y 60.
    listBox.setBounds (0, (int) (0.1 * getHeight()), (int) (0.7 * getWidth()), (int) (0.8 * getHeight()));
    collectionPanel.setBoundsRelative (0.7f, 0.0f, 0.3f, 1.0f);
    // The border spans the left 70 percent, so its 2-pixel strip runs down the edge next to the
    // collection panel.
    whiteBorder.setBoundsRelative (0.0f, 0.0f, 0.7f, 1.0f);
    footer.setBoundsRelative (0.0f, 0.9f, 0.7f, 0.1f);
    saveLocationButton.setBoundsRelative (0.01f, 0.92f, 0.05f, 0.06f);
    saveLocationLabel.setBoundsRelative (0.065f, 0.91f, 0.625f, 0.08f);
}
