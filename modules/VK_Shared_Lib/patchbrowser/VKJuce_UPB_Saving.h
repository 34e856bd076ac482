#pragma once

// The save page of the patch browser: the name, author, notes and macro labels of the next save in
// text fields, its tags in four tag lists (each with a field for a new tag), and the directory of
// the next save. Everything entered is collected at once in `pendingMetadata` (type "IVT"), which
// the browser's Save hands to the patch manager; the dialog itself writes no patch file. It fills
// itself from the patch selected in the library, and keeps `pendingMetadata` in the "IVT_State"
// child of "GUIProperties" while the editor is closed. Message thread.

#include "TextBar.h"
#include "TransformablePopup.h"
#include "VKJuce_UPB_AlertManager.h"
#include "VKJuce_UPB_EditList.h"
#include "VKJuce_UPB_ListHeader.h"
#include "VKJuce_UPB_MDL_Manager.h"
#include "VKJuce_UniversalPatchManager.h"
#include "VK_Shared_Lib/gui/seams/VK_FileChooserPresenter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** A white triangle button (the suggestion buttons point it down). */
class TriangleButton : public juce::ShapeButton
{
public:
    TriangleButton();

    /** Gives the button the triangle pointing up or down, drawn in `triangleBox`. */
    void setPointingDown (bool down);

    bool pointsDown = false;
    juce::Rectangle<float> triangleBox { 10.0f, 25.0f, 45.0f, 20.0f };
};

class VKJuce_UPB_Saving : public juce::Component,
                          public juce::ValueTree::Listener,
                          public VKJuce_UniversalPatchManager::Listener,
                          public juce::TextEditor::Listener,
                          public VKJuce_UPB_MDL_Manager::Listener
{
public:
    /** A field for a new tag and its add button (a child of the dialog, not of the field). */
    class AddNewComp : public TextBar
    {
    public:
        AddNewComp() : TextBar (false) {}
        juce::ImageButton addButton;
    };

    /** A suggestion button: a down-pointing triangle with the menu of texts other patches use. */
    class AutoFillComponent : public TriangleButton
    {
    public:
        std::vector<juce::String> suggestions;
        TransformablePopup popup { 30.0f, 0 };
    };

    /** The line between the tag lists and the metadata column. */
    class WhiteBorder : public juce::Component
    {
    public:
        WhiteBorder() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override;
    };

    /** Tab order: the four add fields (skipping their buttons), then name, author, notes and the
        four macro labels; it stops at both ends. */
    class VK_FocusTraverser : public juce::ComponentTraverser
    {
    public:
        explicit VK_FocusTraverser (VKJuce_UPB_Saving& o) : owner (o) {}
        juce::Component* getDefaultComponent (juce::Component* parent) override;
        juce::Component* getNextComponent (juce::Component* current) override;
        juce::Component* getPreviousComponent (juce::Component* current) override;
        std::vector<juce::Component*> getAllComponents (juce::Component* parent) override;
        void setCompList();

        VKJuce_UPB_Saving& owner;
        std::vector<juce::Component*> components;

    private:
        /** True when the component is one of the add fields, whose buttons Tab skips. */
        bool skipsNext (int index) const;
    };

    /** The directory list is not used by the dialog. */
    VKJuce_UPB_Saving (juce::Array<juce::File>& directories, std::shared_ptr<juce::ValueTree>& guiProperties,
                       VKJuce_UniversalPatchManager& manager, VKJuce_UPB_AlertManager& alerts);
    ~VKJuce_UPB_Saving() override;

    /** The "IVT_State" the browser starts with: "Untitled", collection "Init", "Macro 1".."Macro 4",
        every other field empty. */
    static juce::ValueTree createDefaultPendingState();

    //==============================================================================
    /** Fills the dialog from a library "Patch" node (nothing for the patch "Init"). */
    void patchSelected (juce::ValueTree& patchNode);
    /** Empties the seven text fields (and so their pending values); tags stay. */
    void clearTextBoxes();
    /** Refills the four tag lists from the library and selects the chosen tags again. */
    void setSaveMenuVTs();
    /** The same after a collection was renamed: a next save meant for the old collection goes to the
        new one, which the collection list then shows chosen. */
    void collectionRenamed (const juce::String& oldName, const juce::String& newName);
    void refreshListboxes();
    /** Asks for the directory of the next save. */
    void chooseDirectory();
    void showInvalidLocationWarning();

    //==============================================================================
    void lookAndFeelChanged() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void patchChanged (VKJuce_UniversalPatchManager*) override {}
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void nodeSelected (juce::ValueTree& node) override;
    void nodeRemoved (juce::ValueTree&) override;

    //==============================================================================
    std::function<void (juce::String)> onSaveDirectoryChosen;
    VKJuce_UPB_AlertManager& alertManager;
    VKJuce_UniversalPatchManager& patchManager;
    VKJuce_UPB_MDL_Manager* library;
    std::shared_ptr<juce::ValueTree>& guiProperties;
    juce::ValueTree pendingMetadata { "IVT" };

    VKJuce_UPB_EditList collectionList, categoryList, typesList, timbresList;
    VKJuce_UPB_ListHeader collectionHeader { "Collection" }, categoryHeader { "Category" },
                          typesHeader { "Types" }, timbresHeader { "Timbres" };
    VKJuce_UPB_ListHeader metadataHeader { "Metadata" };
    TextBar nameBar { false }, authorBar { false }, notesBar { false },
            macroBar1 { false }, macroBar2 { false }, macroBar3 { false }, macroBar4 { false };
    VKJuce_UPB_ListHeader nameHeader { "Name" }, authorHeader { "Author" }, notesHeader { "Notes" },
                          macroHeader1 { "Macro 1" }, macroHeader2 { "Macro 2" }, macroHeader3 { "Macro 3" }, macroHeader4 { "Macro 4" };
    AutoFillComponent authorFill, macroFill1, macroFill2, macroFill3, macroFill4;
    AddNewComp collectionAdd, categoryAdd, typesAdd, timbresAdd;
    juce::File saveDirectory;
    std::unique_ptr<vantik::gui::FileChooserPresenter::Handle> directoryChooser;
    juce::ImageButton refreshButton, folderButton;
    WhiteBorder border;

private:
    void initTextBar (TextBar& bar, juce::String placeholder, std::function<void()> onChange);
    void initAddNewComp (AddNewComp& field, VKJuce_UPB_EditList& list, juce::String placeholder);
    void initAutoFillComponent (AutoFillComponent& button, TextBar& bar, const juce::Identifier& key);
    void setListboxState (bool multi, juce::String key, VKJuce_UPB_EditList& list, const juce::ValueTree& state);
    void listboxVTChanged (juce::ValueTree& rowTree, const juce::Identifier& property);

    /** The add rule of a field: a valid new tag joins its list, selected. */
    void addNewTag (AddNewComp& field, VKJuce_UPB_EditList& list);
    /** The suggestion menu of a text field. */
    void showSuggestions (AutoFillComponent& button, TextBar& bar, const juce::Identifier& key);
    void writeTags (VKJuce_UPB_EditList& list, const juce::String& key, const juce::String& tag);

    std::vector<TextBar*> textBars() { return { &nameBar, &authorBar, &notesBar, &macroBar1, &macroBar2, &macroBar3, &macroBar4 }; }
    std::vector<AddNewComp*> addFields() { return { &collectionAdd, &categoryAdd, &typesAdd, &timbresAdd }; }
    std::vector<VKJuce_UPB_EditList*> lists() { return { &collectionList, &categoryList, &typesList, &timbresList }; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VKJuce_UPB_Saving)
};
