#pragma once

// The patch browser: one component that holds every part of the browser and wires them together.
// Along the top the four macro knobs with their labels and the patch information; in the middle
// the library panel, with the save page and the directories page lying over it while they are open
// (they are opaque); along the foot the bottom bar. A logo, the border lines and the in-browser
// alerts complete it.
//
// Written once for every instrument: the five parameters are the concrete part classes, so an
// instrument brings its own library panel, bottom bar, information panel, directories page and
// save page (see KRV_PatchBrowser). The patch data, the metadata library, the directory list and
// the GUI state tree "GUIProperties" belong to the patch manager and outlive the browser, which the
// editor builds and destroys with itself; the browser only refers to them. The first browser of a
// plug-in instance creates the GUI state tree, every later one carries on where it stopped.
//
// What the buttons and menus do lives in `actions`: the browser connects every trigger of its parts
// to a slot there, and the browser's own actions (VKJuce_UPB_BrowserActions) fill the slots at
// construction; whoever assembles the browser may replace any of them. An empty slot does nothing.
// A double-click on a patch clicks Close, and Close hides the browser (the editor replaces the
// Close action).
//
// Message thread only. The one worker the browser owns is the collection-rename task; the audition
// note goes into the patch manager's keyboard state, which the audio thread reads under its own lock.

#include "UPB_StyleSheet.h"
#include "VKJuce_AlertWithThread.h"
#include "VKJuce_UPB_BrowserActions.h"
#include "VKJuce_UPB_AlertManager.h"
#include "VKJuce_UPB_GUIState.h"
#include "VKJuce_UPB_Identifiers.h"
#include "VKJuce_UPB_LookAndFeel.h"
#include "VKJuce_UPB_MacroSection.h"
#include "VKJuce_UPB_MDL_Manager.h"
#include "VKJuce_UniversalPatchManager.h"
#include "VK_Shared_Lib/gui/seams/VK_BuiltInFiles.h"
#include "VK_Shared_Lib/gui/seams/VK_FileChooserPresenter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

template <class Library, class BottomBar, class PatchInfo, class AddCollectionMenu, class SavingMenu>
class VKJuce_UniversalPatchBrowser : public juce::Component,
                                     public VKJuce_UniversalPatchManager::Listener
{
public:
    /** The two lines that separate the header strip, the middle panel and the bottom bar. It lies
        over the whole browser and lets every click through. */
    class BrowserBorder : public juce::Component
    {
    public:
        BrowserBorder() { setInterceptsMouseClicks (false, false); }

        void paint (juce::Graphics& g) override
        {
            const auto h = (float) getHeight();
            drawLines (g, 0.2f * h, 0.9f * h);
        }

    protected:
        /** Two lines of thickness 2 across the full width, in the browser's outline colour. */
        void drawLines (juce::Graphics& g, float firstY, float secondY)
        {
            auto& lf = getLookAndFeel();
            g.setColour (lf.isColourSpecified (juce::ListBox::outlineColourId) ? lf.findColour (juce::ListBox::outlineColourId)
                                                                               : juce::Colours::black);
            const auto w = (float) getWidth();
            g.drawLine (0.0f, firstY, w, firstY, 2.0f);
            g.drawLine (0.0f, secondY, w, secondY, 2.0f);
        }
    };

    /** What the browser does when its parts are used. Each trigger of a part calls its slot; an
        empty slot does nothing. The operations below (doQuickSave ... setFontSize) call theirs. */
    struct Actions
    {
        /** The refresh buttons of the library and of the save page: rescan the patch folders. */
        std::function<void()> refresh;
        /** A double-click on a patch row (the program-change view is off). */
        std::function<void()> patchDoubleClicked;
        /** The favourite or alpha mark of a patch-list node changed. */
        std::function<void (bool, juce::ValueTree&)> favouriteChanged;
        std::function<void (int, juce::ValueTree&)> alphaChanged;
        /** "Rename" confirmed on a collection: new name, then old name. */
        std::function<void (juce::Identifier, juce::Identifier)> renameCollection;
        /** The bottom bar. audition runs on every state change of the Audition button. */
        std::function<void()> previous, next, random, audition, auditionNoteChanged, save, clearBoxes, close,
                              toggleProgramChange;
        /** The folder buttons of the library and of the save page, and the directories page's close button. */
        std::function<void()> openDirectoriesMenu, closeDirectoriesMenu;
        /** The save page chose a new save folder (its full path). */
        std::function<void (juce::String)> saveLocationChosen;
        /** A collection import ended: imported, invalid, duplicate patches. */
        std::function<void (int, int, int)> importFinished;
        /** "Export" on a collection. */
        std::function<void (juce::String)> exportCollection;

        /** The operations other parts of the editor call on the browser. */
        std::function<void()> quickSave, saveAs, showSaveMenu, loadInitPatch;
        std::function<void (juce::String)> saveActions;
        std::function<void (bool)> showLoadMenu;
        std::function<void (float)> setFontSize;
        std::function<void (bool, juce::ValueTree&)> setPatchFavState;
        std::function<void (int, juce::ValueTree&)> setPatchAlphaState;
        std::function<void (int, int, int)> showImportAlert;
    };

    /** The browser takes ownership of the style sheet (through its look-and-feel). */
    VKJuce_UniversalPatchBrowser (VKJuce_UniversalPatchManager& manager, std::unique_ptr<UPB_StyleSheet> styleSheet)
        : lookAndFeel (std::move (styleSheet)),
          alertManager (this),
          patchManager (manager),
          metadataLibrary (&manager.mdlManager),
          directories (manager.patchFolders),
          guiProperties (VKJuce_UPB_GUIState::getOrCreate (manager)),
          macroSection (metadataLibrary),
          patchInfo (metadataLibrary),
          library (directories, manager, guiProperties, alertManager),
          savingMenu (directories, guiProperties, manager, alertManager),
          addCollectionMenu (directories, manager.defaultPatchFolders, guiProperties, metadataLibrary,
                             metadataLibrary->libraryFilePath, alertManager),
          logo ("vkLogo"),
          renameCollectionTask ("RENAMING...", true, false, 3000, {}, alertManager)
    {
        initialise();
    }

    ~VKJuce_UniversalPatchBrowser() override
    {
        setLookAndFeel (nullptr);
        patchManager.removeListener (this);
    }

    //==============================================================================
    /** A new GUI state tree with its defaults, for the patch manager's folders. */
    std::shared_ptr<juce::ValueTree> generateDefaultGUIProperties()
    {
        return VKJuce_UPB_GUIState::generateDefaultGUIProperties (patchManager.patchFolders);
    }

    /** The editor's current scale transform, given on every resize. The popup menus of the
        browser's parts take item heights of 50 units at that scale and the browser font scale. */
    void setPopupTransform (const juce::AffineTransform& t)
    {
        popupTransform = t;
        browserActions->applyPopupTransform();
    }

    /** The item height of the browser's popups: the y of the point (50, 50) under the popup
        transform, times the browser font scale. */
    float popupItemHeight() const { return UPB_StyleSheet::popupItemHeight (popupTransform); }

    //==============================================================================
    // Operations of the save and load pages, called by the patch strip, the editor root and the
    // browser's own Save action.
    void doQuickSave() { run (actions.quickSave); }
    void doSaveAs() { run (actions.saveAs); }
    void saveActions (juce::String directory) { run (actions.saveActions, directory); }
    void showSaveMenu() { run (actions.showSaveMenu); }
    void showLoadMenu (bool closeDirectoriesMenu) { run (actions.showLoadMenu, closeDirectoriesMenu); }
    virtual void loadInitPatch() { run (actions.loadInitPatch); }
    void setFontSize (float scale) { run (actions.setFontSize, scale); }
    void setPatchFavState (bool favourite, juce::ValueTree& node) { run (actions.setPatchFavState, favourite, node); }
    void setPatchAlphaState (int alpha, juce::ValueTree& node) { run (actions.setPatchAlphaState, alpha, node); }
    void showImportAlert (int imported, int invalid, int duplicate) { run (actions.showImportAlert, imported, invalid, duplicate); }

    //==============================================================================
    void paint (juce::Graphics& g) override
    {
        g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
        g.fillRect (getLocalBounds().expanded (1));
    }

    void resized() override
    {
        const auto w = (float) getWidth(), h = (float) getHeight();
        const auto at = [] (float v) { return (int) v; };

        macroSection.setBounds (at (0.15f * w), 0, at (0.35f * w), at (0.2f * h));
        patchInfo.setBounds (at (0.5f * w), 0, at (0.5f * w), at (0.2f * h));
        for (juce::Component* middle : { (juce::Component*) &library, (juce::Component*) &savingMenu,
                                         (juce::Component*) &addCollectionMenu })
            middle->setBounds (0, at (0.2f * h), getWidth(), at (0.7f * h));
        bottomBar.setBounds (0, at (0.9f * h), getWidth(), at (0.1f * h));
        logo.setBounds (at (0.025f * w), at (0.05f * h), at (0.1f * w), at (0.1f * h));
        border.setBounds (getLocalBounds());

        layOutAlerts();
    }

    //==============================================================================
    // The fields, in construction order. The product browser and the browser operations use them directly.
    juce::AffineTransform popupTransform;
    VKJuce_UPB_LookAndFeel lookAndFeel;
    VKJuce_UPB_AlertManager alertManager;
    VKJuce_UniversalPatchManager& patchManager;
    VKJuce_UPB_MDL_Manager* metadataLibrary = nullptr;
    juce::Array<juce::File>& directories;
    std::shared_ptr<juce::ValueTree> guiProperties;
    VKJuce_UPB_MacroSection macroSection;
    PatchInfo patchInfo;
    Library library;
    SavingMenu savingMenu;
    BottomBar bottomBar;
    AddCollectionMenu addCollectionMenu;
    juce::ImageComponent logo;
    /** The "Save Patch" dialog of the last save, kept while it is open. */
    std::unique_ptr<vantik::gui::FileChooserPresenter::Handle> fileChooser;
    /** Called right after the patch manager saved a patch; does nothing unless replaced. */
    std::function<void()> onPatchSaved;
    ThreadTasks::RenameCollectionTask renameCollectionTask;
    BrowserBorder border;
    Actions actions;
    /** What fills `actions`; built over the parts above. */
    std::unique_ptr<VKJuce_UPB_BrowserActions> browserActions;

    /** The built-in image the logo shows. */
    static constexpr const char* logoImageName = "VK-logo-white-orange-dot.png";

protected:
    /** Every open alert covers the whole browser. */
    void layOutAlerts()
    {
        if (auto* parent = alertManager.parent)
            for (auto& alert : alertManager.alerts)
                alert->setBounds (0, 0, parent->getWidth(), parent->getHeight());
    }

private:
    template <typename Function, typename... Args>
    static void run (const Function& f, Args&&... args)
    {
        if (f)
            f (std::forward<Args> (args)...);
    }

    bool guiFlag (const juce::Identifier& key) const { return (bool) guiProperties->getProperty (key); }

    void initialise()
    {
        setLookAndFeel (&lookAndFeel);
        setOpaque (true);
        onPatchSaved = [] {};

        addAndMakeVisible (patchInfo);
        patchInfo.setOpaque (true);

        if (! patchManager.isListening (this))
            patchManager.addListener (this, false);

        addAndMakeVisible (library);
        library.saveMenu = &savingMenu;
        library.collectionMenu = &addCollectionMenu;
        library.patchInfo = &patchInfo;
        library.refreshButton.onClick = [this] { run (actions.refresh); };
        library.patchList.onDoubleClick = [this] { run (actions.patchDoubleClicked); };

        library.patchList.updatePaintedPatchRow (metadataLibrary->currentNode[nameID].toString());

        library.onFavouriteChanged = [this] (bool favourite, juce::ValueTree& node) { run (actions.favouriteChanged, favourite, node); };
        library.onAlphaChanged = [this] (int alpha, juce::ValueTree& node) { run (actions.alphaChanged, alpha, node); };
        library.collectionList.onRename = [this] (juce::Identifier newName, juce::Identifier oldName)
        {
            run (actions.renameCollection, newName, oldName);
        };

        addAndMakeVisible (bottomBar);
        bottomBar.setOpaque (true);
        if (guiFlag (VKJuce_UPB_GUIState::saveMenuVisible))
            bottomBar.showSaveMenuBar();
        else if (guiFlag (VKJuce_UPB_GUIState::addCollectionVisible))
            bottomBar.showAddColMenuBar();
        else
            bottomBar.showLoadMenuBar();

        bottomBar.prevButton.onClick = [this] { run (actions.previous); };
        bottomBar.nextButton.onClick = [this] { run (actions.next); };
        bottomBar.randomButton.onClick = [this] { run (actions.random); };
        bottomBar.auditionButton.onStateChange = [this] { run (actions.audition); };
        bottomBar.noteSlider.setValue (patchManager.auditionNote, juce::sendNotificationAsync);
        bottomBar.noteSlider.onValueChange = [this] { run (actions.auditionNoteChanged); };
        bottomBar.saveButton.onClick = [this] { run (actions.save); };
        bottomBar.clearBoxesButton.onClick = [this] { run (actions.clearBoxes); };
        bottomBar.closeButton.onClick = [this] { run (actions.close); };

        addAndMakeVisible (savingMenu);
        savingMenu.setOpaque (true);
        savingMenu.setVisible (guiFlag (VKJuce_UPB_GUIState::saveMenuVisible));
        savingMenu.refreshButton.onClick = [this] { run (actions.refresh); };
        savingMenu.folderButton.onClick = [this] { run (actions.openDirectoriesMenu); };
        savingMenu.onSaveDirectoryChosen = [this] (juce::String path) { run (actions.saveLocationChosen, path); };

        addAndMakeVisible (macroSection);
        macroSection.setOpaque (true);
        for (int n = 1; n <= 4; ++n)
            macroSection.getEntry (n).label.setText (guiProperties->getProperty ("macro_label" + juce::String (n)).toString(),
                                                     juce::dontSendNotification);

        addAndMakeVisible (addCollectionMenu);
        addCollectionMenu.setOpaque (true);
        addCollectionMenu.setVisible (guiFlag (VKJuce_UPB_GUIState::addCollectionVisible)
                                      && ! guiFlag (VKJuce_UPB_GUIState::saveMenuVisible));
        addCollectionMenu.saveMenu = &savingMenu;

        library.folderButton.onClick = [this] { run (actions.openDirectoriesMenu); };
        addCollectionMenu.closeButton.onClick = [this] { run (actions.closeDirectoriesMenu); };
        addCollectionMenu.collectionPanel.importCompletionCallback = [this] (int imported, int invalid, int duplicate)
        {
            run (actions.importFinished, imported, invalid, duplicate);
        };
        library.collectionList.onExport = [this] (juce::String name) { run (actions.exportCollection, name); };
        bottomBar.progChangeButton.onClick = [this] { run (actions.toggleProgramChange); };

        addAndMakeVisible (logo);
        logo.setImage (vantik::gui::BuiltInFiles::current().getImage (logoImageName));

        addAndMakeVisible (border);

        attachMacroKnobs();
        showLibrarySelection();

        browserActions = VKJuce_UPB_BrowserActions::createFor (*this);
        actions.patchDoubleClicked = [this] { bottomBar.closeButton.triggerClick(); };
        actions.close = [this] { setVisible (false); };
    }

    /** Knob n turns the host parameter "macro" + n; a tree without that parameter leaves the knob unbound. */
    void attachMacroKnobs()
    {
        auto& parameters = patchManager.getParameterTree();
        for (int n = 1; n <= 4; ++n)
        {
            auto& entry = macroSection.getEntry (n);
            const auto id = "macro" + juce::String (n);
            entry.attachment.reset();
            if (auto* parameter = parameters.getParameter (id))
                entry.attachment = std::make_unique<vantik::gui::SliderAttachment> (parameter, entry.knob, parameters.undoManager, false, true);
        }
    }

    /** The library's mark follows the loaded patch, and the parts show the marked node. */
    void showLibrarySelection()
    {
        const auto currentName = patchManager.currentMetadata[nameID].toString();

        juce::ValueTree marked;
        for (const auto& node : metadataLibrary->mdLib)
            if ((bool) node[selectedID])
                marked = node;

        // Marking the node again when it already is would leave an empty step in the undo history.
        if (! marked.isValid() || marked[nameID].toString() != currentName)
            metadataLibrary->selectPatch (currentName, false);

        juce::ValueTree selected;
        for (const auto& node : metadataLibrary->mdLib)
            if ((bool) node[selectedID])
                selected = node;

        metadataLibrary->currentNode = selected;
        library.patchList.nodeSelected (selected);
        if ((bool) selected[selectedID])
        {
            savingMenu.patchSelected (selected);
            macroSection.setLabels (selected);
            patchInfo.setDisplay (selected);
        }
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VKJuce_UniversalPatchBrowser)
};
