/*
 * Builds the patch browser's save panel: four tag columns (collection, category, types, timbres),
 * each with a field and a plus button for new tags, and text bars for name, author, notes and four
 * macro labels. All of these feed one pending metadata tree that describes the patch to be saved.
 * Tag choices reach that tree through the lists' value-tree property callbacks, and text reaches
 * it through each bar's change handler; picking a patch in the library overwrites the bars, the
 * tree and the list selections. The constructor restores the pending metadata and the last save
 * directory from the GUI properties tree, and the destructor writes the metadata back.
 */
#include "VKJuce_UPB_Saving.h"

#include "VK_Shared_Lib/gui/seams/VK_BuiltInFiles.h"
#include "VKJuce_UPB_ListColours.h"
#include "VKJuce_UPB_LookAndFeel.h"

namespace
{
// Child of the GUI properties tree that the constructor restores the pending metadata from and the
// destructor writes it back into.
const juce::Identifier ivtStateID { "IVT_State" };
// Property of the GUI properties tree that holds the last chosen save directory as a full path.
const juce::Identifier lastDirectorySavedID { "lastDirectorySaved" };
const juce::Identifier notesKey { "notes" };
// Patches of this collection are offered as suggestions even when they live in the factory folder.
const juce::String userCollection { "User" };

// Passed to the four edit lists as they are built, one per column.
const juce::Identifier editCollectionType { "Edit_Col_VT" };
const juce::Identifier editCategoryType { "Edit_Cat_VT" };
const juce::Identifier editTypesType { "Edit_Type_VT" };
const juce::Identifier editTimbresType { "Edit_Timbre_VT" };

/** Red, green and blue overlays are keys that the browser look-and-feel turns into its own colours. */
void setKeyedImages (juce::ImageButton& button, const juce::Image& image)
{
    // The normal, over and down images are the same picture at full opacity; only the overlay key
    // differs. The picture is rescaled with the button, keeping its proportions.
    button.setImages (false, true, true,
                      image, 1.0f, juce::Colours::red,
                      image, 1.0f, juce::Colours::green,
                      image, 1.0f, juce::Colours::blue);
}

// With down, the vertices are top-left, bottom-middle and top-right, so the apex points down. For
// example, box (0, 0, 10, 8) gives (0, 0), (5, 8), (10, 0); otherwise the apex sits at (5, 0).
juce::Path triangle (juce::Rectangle<float> box, bool down)
{
    juce::Path p;
    const auto x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();
    if (down)
        p.addTriangle (x, y, x + w / 2, y + h, x + w, y);
    else
        p.addTriangle (x, y + h, x + w / 2, y, x + w, y + h);
    return p;
}
} // namespace

//==============================================================================
TriangleButton::TriangleButton() : juce::ShapeButton ("Triangle", juce::Colours::white, juce::Colours::white, juce::Colours::white)
{
    // Starts pointing up; the auto-fill buttons are turned down by initAutoFillComponent.
    setPointingDown (false);
}

void TriangleButton::setPointingDown (bool down)
{
    // The shape is rebuilt from triangleBox and the button is resized to fit it with its
    // proportions kept and no drop shadow.
    pointsDown = down;
    setShape (triangle (triangleBox, down), true, true, false);
}

void VKJuce_UPB_Saving::WhiteBorder::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    // A 2-pixel line centred 2 pixels in from the right edge, spanning the full height; it
    // separates the timbres column from the metadata area.
    g.drawLine ((float) getWidth() - 2.0f, 0.0f, (float) getWidth() - 2.0f, (float) getHeight(), 2.0f);
}

//==============================================================================
void VKJuce_UPB_Saving::VK_FocusTraverser::setCompList()
{
    // Tab order: each add field followed by its plus button, then name, author, notes and the four
    // macro bars, 15 entries in all. skipsNext relies on these positions.
    components = { &owner.collectionAdd, &owner.collectionAdd.addButton, &owner.categoryAdd, &owner.categoryAdd.addButton,
                   &owner.typesAdd, &owner.typesAdd.addButton, &owner.timbresAdd, &owner.timbresAdd.addButton,
                   &owner.nameBar, &owner.authorBar, &owner.notesBar,
                   &owner.macroBar1, &owner.macroBar2, &owner.macroBar3, &owner.macroBar4 };
}

bool VKJuce_UPB_Saving::VK_FocusTraverser::skipsNext (int index) const
{
    // Only the four add fields (indices 0, 2, 4, 6) are TextBars below 7, so Tab from a field
    // jumps over its plus button to the next field, and from timbresAdd (6) to nameBar (8).
    return index >= 0 && index < 7 && dynamic_cast<TextBar*> (components[(size_t) index]) != nullptr;
}

juce::Component* VKJuce_UPB_Saving::VK_FocusTraverser::getDefaultComponent (juce::Component*)
{
    // Starting focus is whatever already has it, so entering the traverser does not move focus.
    return juce::Component::getCurrentlyFocusedComponent();
}

juce::Component* VKJuce_UPB_Saving::VK_FocusTraverser::getNextComponent (juce::Component* current)
{
    const auto it = std::find (components.begin(), components.end(), current);
    // A component not in the list gets -1, so moving forward from it lands on index 0,
    // collectionAdd.
    const int i = it == components.end() ? -1 : (int) std::distance (components.begin(), it);
    const int next = i + (skipsNext (i) ? 2 : 1);
    // No wrap-around: moving forward from macroBar4 (index 14) gives 15, which is out of range, so
    // focus stays put.
    if (next < 0 || next >= (int) components.size() || components[(size_t) next] == nullptr)
        return current;
    return components[(size_t) next];
}

juce::Component* VKJuce_UPB_Saving::VK_FocusTraverser::getPreviousComponent (juce::Component* current)
{
    const auto it = std::find (components.begin(), components.end(), current);
    const int i = it == components.end() ? -1 : (int) std::distance (components.begin(), it);
    // Backwards steps two only from an add field, so collectionAdd's predecessor is -2 and focus
    // stays. nameBar (8) steps back to timbresAdd's plus button (7).
    const int prev = i - (skipsNext (i) ? 2 : 1);
    if (prev < 0 || prev >= (int) components.size() || components[(size_t) prev] == nullptr)
        return current;
    return components[(size_t) prev];
}

std::vector<juce::Component*> VKJuce_UPB_Saving::VK_FocusTraverser::getAllComponents (juce::Component*)
{
    return components;
}

//==============================================================================
juce::ValueTree VKJuce_UPB_Saving::createDefaultPendingState()
{
    // Defaults: name "Untitled", collection Init, macro labels "Macro 1" to "Macro 4", and empty
    // author, category and ten types and ten timbres slots. The slot keys are the id's text plus a
    // digit, for example types slots 0 to 9.
    juce::ValueTree state (ivtStateID);
    state.setProperty (nameID, "Untitled", nullptr);
    state.setProperty (collectionID, InitID.toString(), nullptr);
    for (int i = 0; i < 4; ++i)
        state.setProperty (macroLabelID[i], "Macro " + juce::String (i + 1), nullptr);
    state.setProperty (authorID, juce::String(), nullptr);
    state.setProperty (categoryID, juce::String(), nullptr);
    for (int i = 0; i < 10; ++i)
    {
        state.setProperty (typesID.toString() + juce::String (i), juce::String(), nullptr);
        state.setProperty (timbresID.toString() + juce::String (i), juce::String(), nullptr);
    }
    return state;
}

VKJuce_UPB_Saving::VKJuce_UPB_Saving (juce::Array<juce::File>&, std::shared_ptr<juce::ValueTree>& gui,
                                      VKJuce_UniversalPatchManager& manager, VKJuce_UPB_AlertManager& alerts)
    : alertManager (alerts),
      patchManager (manager),
      library (&manager.mdlManager),
      guiProperties (gui),
      collectionList (editCollectionType, manager, &manager.mdlManager),
      categoryList (editCategoryType, manager, &manager.mdlManager),
      typesList (editTypesType, manager, &manager.mdlManager),
      timbresList (editTimbresType, manager, &manager.mdlManager)
{
    // Registering only once keeps the library from calling this panel twice per event.
    if (! library->listeners.contains (this))
        library->listeners.add (this);

    const std::pair<VKJuce_UPB_ListHeader*, VKJuce_UPB_EditList*> columns[] = {
        { &collectionHeader, &collectionList }, { &categoryHeader, &categoryList },
        { &typesHeader, &typesList }, { &timbresHeader, &timbresList }
    };
    // Types and timbres allow several tags, toggled by clicking; collection and category hold one.
    // Every list tree is listened to so that selection changes reach the pending metadata through
    // valueTreePropertyChanged.
    for (auto [header, list] : columns)
    {
        addAndMakeVisible (*header);
        addAndMakeVisible (*list);
        const bool multi = list == &typesList || list == &timbresList;
        list->multiTag = multi;
        list->setMultipleSelectionEnabled (multi);
        list->setClickingTogglesRowSelection (multi);
        list->listTree.addListener (this);
    }
    collectionList.listPosition = -1;
    timbresList.listPosition = 1;
    addAndMakeVisible (metadataHeader);

    // A missing, empty or relative stored path leaves saveDirectory as it was.
    if (guiProperties != nullptr)
        if (const auto path = (*guiProperties)[lastDirectorySavedID].toString(); juce::File::isAbsolutePath (path))
            saveDirectory = juce::File (path);

    initAddNewComp (collectionAdd, collectionList, "Add Collection Tag");
    initAddNewComp (categoryAdd, categoryList, "Add Category Tag");
    initAddNewComp (typesAdd, typesList, "Add Type Tag");
    initAddNewComp (timbresAdd, timbresList, "Add Timbre Tag");

    const std::tuple<TextBar*, const char*, juce::Identifier> bars[] = {
        { &nameBar, "Add Patch Name", nameID }, { &authorBar, "Add Author", authorID }, { &notesBar, "Add Notes", notesKey },
        { &macroBar1, "Add Macro", macroLabel1ID }, { &macroBar2, "Add Macro", macroLabel2ID },
        { &macroBar3, "Add Macro", macroLabel3ID }, { &macroBar4, "Add Macro", macroLabel4ID }
    };
    for (auto [bar, placeholder, key] : bars)
    {
        // The bar and key are copied into the capture, since structured bindings cannot be
        // captured directly in C++17. Each text change writes the bar's text into pendingMetadata
        // under its key; notes go under "notes".
        initTextBar (*bar, placeholder, [this, bar = bar, key = key]
        {
            bar->refreshAfterTextChange();
            pendingMetadata.setProperty (key, bar->getText(), nullptr);
        });
    }

    for (auto* header : { &nameHeader, &authorHeader, &notesHeader, &macroHeader1, &macroHeader2, &macroHeader3, &macroHeader4 })
        addAndMakeVisible (*header);

    initAutoFillComponent (authorFill, authorBar, authorID);
    initAutoFillComponent (macroFill1, macroBar1, macroLabel1ID);
    initAutoFillComponent (macroFill2, macroBar2, macroLabel2ID);
    initAutoFillComponent (macroFill3, macroBar3, macroLabel3ID);
    initAutoFillComponent (macroFill4, macroBar4, macroLabel4ID);

    addAndMakeVisible (refreshButton);
    setKeyedImages (refreshButton, vantik::gui::BuiltInFiles::current().getImage ("refresh_icon.PNG"));
    addAndMakeVisible (folderButton);
    setKeyedImages (folderButton, vantik::gui::BuiltInFiles::current().getImage ("folder_icon.png"));
    addAndMakeVisible (border);

    // The state is invalid when there are no GUI properties or no "IVT_State" child. Reading from
    // it then yields empty texts, and the lists fall back to their first row.
    const auto state = guiProperties != nullptr ? guiProperties->getChildWithName (ivtStateID) : juce::ValueTree();

    // The lists must be built from the library before selections are restored, since rows are
    // found by name.
    setSaveMenuVTs();
    if (state.isValid())
        pendingMetadata.copyPropertiesAndChildrenFrom (state, nullptr);

    for (auto* list : lists())
        list->sortData();

    setListboxState (false, collectionID.toString(), collectionList, state);
    setListboxState (false, categoryID.toString(), categoryList, state);
    setListboxState (true, typesID.toString(), typesList, state);
    setListboxState (true, timbresID.toString(), timbresList, state);

    refreshListboxes();

    // Sending the change notification lets each bar's handler write its text into pendingMetadata
    // as well.
    nameBar.setText (state[nameID].toString(), true);
    authorBar.setText (state[authorID].toString(), true);
    notesBar.setText (state[notesKey].toString(), true);
    macroBar1.setText (state[macroLabel1ID].toString(), true);
    macroBar2.setText (state[macroLabel2ID].toString(), true);
    macroBar3.setText (state[macroLabel3ID].toString(), true);
    macroBar4.setText (state[macroLabel4ID].toString(), true);

    // The patch manager is joined only once, as with the library above.
    if (! patchManager.isListening (this))
        patchManager.addListener (this, false);
}

VKJuce_UPB_Saving::~VKJuce_UPB_Saving()
{
    library->listeners.remove (this);

    // Only an existing "IVT_State" child is updated; none is created here, so nothing is saved
    // without one.
    if (guiProperties != nullptr)
        if (auto state = guiProperties->getChildWithName (ivtStateID); state.isValid())
            state.copyPropertiesAndChildrenFrom (pendingMetadata, nullptr);

    patchManager.removeListener (this);
    for (auto* list : lists())
        list->listTree.removeListener (this);
    for (auto* field : addFields())
        field->removeListener (this);
}

//==============================================================================
void VKJuce_UPB_Saving::initTextBar (TextBar& bar, juce::String placeholder, std::function<void()> onChange)
{
    addAndMakeVisible (bar);
    bar.setName ("textbar");
    // The placeholder is shown with a leading space.
    bar.placeholderText = " " + placeholder;
    bar.onTextChange = std::move (onChange);
}

void VKJuce_UPB_Saving::initAddNewComp (AddNewComp& field, VKJuce_UPB_EditList& list, juce::String placeholder)
{
    // An add field's own text is not metadata, so its change handler only refreshes the bar.
    initTextBar (field, placeholder, [&field] { field.refreshAfterTextChange(); });
    // Listening to the field routes its Return key to the plus button in
    // textEditorReturnKeyPressed.
    field.addListener (this);
    addAndMakeVisible (field.addButton);
    setKeyedImages (field.addButton, vantik::gui::BuiltInFiles::current().getImage ("plus_icon.PNG"));
    field.addButton.onClick = [this, &field, &list] { addNewTag (field, list); };
}

void VKJuce_UPB_Saving::initAutoFillComponent (AutoFillComponent& button, TextBar& bar, const juce::Identifier& key)
{
    addAndMakeVisible (button);
    button.setPointingDown (true);
    // The key is captured by value. The button and bar are members, so the references live as long
    // as this panel.
    button.onClick = [this, &button, &bar, key] { showSuggestions (button, bar, key); };
}

//==============================================================================
void VKJuce_UPB_Saving::addNewTag (AddNewComp& field, VKJuce_UPB_EditList& list)
{
    const auto text = field.getText();
    // Text containing a comma, or only whitespace, is refused with a warning whose answer is
    // ignored.
    if (text.containsChar (',') || text.trim().isEmpty())
    {
        alertManager.createAndShowAlert ([] (int) {}, "WARNING", "Invalid text, please use valid characters.", "OK", {}, {}, false, false);
        return;
    }

    // The tag is the text exactly as typed (surrounding spaces included).
    if (! list.listTree.getChildWithName (text).isValid())
    {
        juce::ValueTree row { juce::Identifier (text) };
        list.listTree.appendChild (row, nullptr);
        // Sorting comes before the index lookup, so the new row is chosen at its sorted position.
        // On the message thread, pending list updates are flushed first so the rows match the
        // tree.
        list.sortData();
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            list.handleUpdateNowIfNeeded();
        list.setToValue (list.listTree.indexOf (row), false);
        field.setText ({}, true);
    }

    // Backwards in this panel's tab order, which from a plus button is its own text field.
    field.addButton.moveKeyboardFocusToSibling (false);
}

void VKJuce_UPB_Saving::showSuggestions (AutoFillComponent& button, TextBar& bar, const juce::Identifier& key)
{
    button.suggestions.clear();
    button.popup.menu.clear();

    // The factory folder is the first default patch folder; with none, no patch counts as factory.
    const auto factory = patchManager.defaultPatchFolders.isEmpty() ? juce::File() : patchManager.defaultPatchFolders.getFirst();
    for (const auto& node : library->mdLib)
    {
        if (! node.hasType (MdlChildID))
            continue;

        const auto path = node[pathID].toString();
        const bool inFactory = factory != juce::File() && juce::File::isAbsolutePath (path) && juce::File (path).isAChildOf (factory);
        // Factory patches are skipped unless they belong to the "User" collection.
        if (node[collectionID].toString() != userCollection && inFactory)
            continue;

        const auto value = node[key].toString();
        // Distinct non-empty values in library order; for example, authors "Ann", "Bo", "Ann" give
        // the two items "Ann" and "Bo".
        if (value.isNotEmpty() && std::find (button.suggestions.begin(), button.suggestions.end(), value) == button.suggestions.end())
            button.suggestions.push_back (value);
    }

    for (size_t i = 0; i < button.suggestions.size(); ++i)
        button.popup.menu.addItem ((int) i + 1, button.suggestions[i], true, false);

    juce::Component::SafePointer<VKJuce_UPB_Saving> safeThis (this);
    button.popup.showPopupMenu ([safeThis, &button, &bar] (int id)
    {
        // The panel may have been destroyed while the menu was open, and dismissal or an
        // out-of-range ID picks nothing.
        if (safeThis == nullptr || id <= 0 || (size_t) id > button.suggestions.size())
            return;
        if (const auto& text = button.suggestions[(size_t) id - 1]; text.isNotEmpty())
            bar.setText (text, true);
    }, this);
}

//==============================================================================
void VKJuce_UPB_Saving::setListboxState (bool multi, juce::String key, VKJuce_UPB_EditList& list, const juce::ValueTree& state)
{
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        list.handleUpdateNowIfNeeded();

    list.deselectAllRows();
    // Both the list's own selection and each row's selectedID flag are cleared before the new
    // choice. The rows are chosen from state, not from pendingMetadata.
    for (auto row : list.listTree)
        row.setProperty (selectedID, false, nullptr);

    const auto rowOf = [&list] (const juce::String& text) { return list.listTree.indexOf (list.listTree.getChildWithName (text)); };

    if (multi)
    {
        bool seen = false;
        // Reads up to ten slots, key plus 0 to 9. For example, types0 "Bass", types1 empty and
        // types2 "Lead" select the Bass and Lead rows; a tag not in the list is skipped.
        for (int j = 0; j < 10; ++j)
        {
            const auto text = state[juce::Identifier (key + juce::String (j))].toString();
            if (text.isEmpty())
                continue;
            seen = true;
            if (const auto row = rowOf (text); row >= 0)
                list.setToValue (row, false);
        }
        // Only when all ten slots are empty does the first row get selected.
        if (! seen)
            list.setToValue (0, false);
    }
    else
    {
        const auto text = state[juce::Identifier (key)].toString();
        // Empty or Init falls back to the first row. A name that is not in the list selects
        // nothing, with no fallback.
        if (text.isNotEmpty() && text != InitID.toString())
        {
            if (const auto row = rowOf (text); row >= 0)
                list.setToValue (row, true);
        }
        else
            list.setToValue (0, true);
    }

    if (list.getNumSelectedRows() > 0)
        list.scrollToEnsureRowIsOnscreen (list.getLastRowSelected());
}

void VKJuce_UPB_Saving::writeTags (VKJuce_UPB_EditList& list, const juce::String& key, const juce::String& tag)
{
    for (int n = 0; n < 10; ++n)
        pendingMetadata.setProperty (juce::Identifier (key + juce::String (n)), juce::String(), nullptr);

    if (tag == VKJuce_UPB_EditList::noTagID.toString())
        return;

    // Selected rows are written in list order into consecutive slots from 0; any beyond the tenth
    // are dropped.
    int n = 0;
    for (const auto& row : list.listTree)
    {
        if (n >= 10)
            break;
        if ((bool) row[selectedID])
            pendingMetadata.setProperty (juce::Identifier (key + juce::String (n++)), row.getType().toString(), nullptr);
    }
}

void VKJuce_UPB_Saving::listboxVTChanged (juce::ValueTree& rowTree, const juce::Identifier& property)
{
    // Only the choice of tags feeds the pending metadata (not the lists' sort keys).
    if (property != selectedID)
        return;

    // True when the property parses as a non-zero integer or converts to true.
    const auto value = rowTree[property].toString().getIntValue() != 0 || (bool) rowTree[property];
    const auto tag = rowTree.getType().toString();
    const auto listType = rowTree.getParent().getType();
    const bool noTag = tag == VKJuce_UPB_EditList::noTagID.toString();

    // Collection and category change only when a row becomes selected; their deselection is
    // ignored. The no-tag row stands for Init in the collection and for an empty category.
    if (listType == collectionList.listTree.getType() && value)
        pendingMetadata.setProperty (collectionID, noTag ? InitID.toString() : tag, nullptr);
    else if (listType == categoryList.listTree.getType() && value)
        pendingMetadata.setProperty (categoryID, noTag ? juce::String() : tag, nullptr);
    else if (listType == typesList.listTree.getType())
        writeTags (typesList, typesID.toString(), tag);
    else if (listType == timbresList.listTree.getType())
        writeTags (timbresList, timbresID.toString(), tag);
}

//==============================================================================
void VKJuce_UPB_Saving::patchSelected (juce::ValueTree& patchNode)
{
    for (auto* list : lists())
        list->deselectAllRows();

    // Clearing the bars with notification also empties the matching pending metadata through their
    // handlers.
    clearTextBoxes();

    // For the Init patch the panel stays cleared.
    if (patchNode[nameID].toString() == InitID.toString())
        return;

    nameBar.setText (patchNode[nameID].toString(), true);
    authorBar.setText (patchNode[authorID].toString(), true);
    notesBar.setText (patchNode[notesKey].toString(), true);
    macroBar1.setText (patchNode[macroLabel1ID].toString(), true);
    macroBar2.setText (patchNode[macroLabel2ID].toString(), true);
    macroBar3.setText (patchNode[macroLabel3ID].toString(), true);
    macroBar4.setText (patchNode[macroLabel4ID].toString(), true);

    for (const auto& key : { nameID, pathID, authorID, collectionID, categoryID, favID })
        pendingMetadata.setProperty (key, patchNode[key].toString(), nullptr);

    // An alpha value that is missing or negative is dropped from the pending metadata rather than
    // copied.
    if (! patchNode.hasProperty (alphaID) || (int) patchNode[alphaID] < 0)
        pendingMetadata.removeProperty (alphaID, nullptr);
    else
        pendingMetadata.setProperty (alphaID, patchNode[alphaID].toString(), nullptr);

    for (int i = 0; i < 10; ++i)
    {
        const juce::Identifier types (typesID.toString() + juce::String (i)), timbres (timbresID.toString() + juce::String (i));
        pendingMetadata.setProperty (types, patchNode[types].toString(), nullptr);
        pendingMetadata.setProperty (timbres, patchNode[timbres].toString(), nullptr);
    }
    for (const auto& key : macroLabelID)
        pendingMetadata.setProperty (key, patchNode[key].toString(), nullptr);

    // The tags are shown without feeding them back into the pending metadata.
    const auto show = [] (VKJuce_UPB_EditList& list, const juce::String& text, bool add)
    {
        if (text.isEmpty())
            return;
        if (const auto row = list.listTree.indexOf (list.listTree.getChildWithName (text)); row >= 0)
        {
            list.updateContent();
            list.suppressRowSelected = true;
            // Multi-tag lists keep rows already selected; single-tag lists replace their
            // selection. The row is scrolled into view.
            list.selectRow (row, false, ! add);
            list.suppressRowSelected = false;
        }
    };

    show (collectionList, pendingMetadata[collectionID].toString(), false);
    show (categoryList, pendingMetadata[categoryID].toString(), false);
    // Empty slots are skipped by the show lambda.
    for (int k = 0; k < typesList.getNumRows(); ++k)
        show (typesList, pendingMetadata[juce::Identifier (typesID.toString() + juce::String (k))].toString(), true);
    for (int k = 0; k < timbresList.getNumRows(); ++k)
        show (timbresList, pendingMetadata[juce::Identifier (timbresID.toString() + juce::String (k))].toString(), true);
}

void VKJuce_UPB_Saving::clearTextBoxes()
{
    for (auto* bar : textBars())
        bar->setText ({}, true);
}

void VKJuce_UPB_Saving::setSaveMenuVTs()
{
    // Rebuilds each list's rows from the library's values for its key; the flag marks the
    // multi-tag lists.
    collectionList.setDataList (library->mdLib, collectionID.toString(), false);
    categoryList.setDataList (library->mdLib, categoryID.toString(), false);
    typesList.setDataList (library->mdLib, typesID.toString(), true);
    timbresList.setDataList (library->mdLib, timbresID.toString(), true);

    for (auto* list : lists())
        list->updatePaintedRows();
}

void VKJuce_UPB_Saving::collectionRenamed (const juce::String& oldName, const juce::String& newName)
{
    // Checked before the lists are rebuilt, while the pending collection still matches the old
    // name.
    const bool meantForTheOldOne = pendingMetadata[collectionID].toString() == oldName;
    setSaveMenuVTs();

    if (! meantForTheOldOne)
        return;

    // The old name is no longer in the list, so the rebuilt list found nothing to choose again and
    // would fall back to "NO TAG" (and the pending collection with it) on its next update.
    collectionList.cancelPendingUpdate();
    collectionList.selectedTags = { newName };
    collectionList.updatePaintedRows();
    pendingMetadata.setProperty (collectionID, newName, nullptr);
}

void VKJuce_UPB_Saving::refreshListboxes()
{
    // Each list updates asynchronously, so its rows change after this returns.
    for (auto* list : lists())
        list->triggerAsyncUpdate();
}

void VKJuce_UPB_Saving::chooseDirectory()
{
    vantik::gui::FileChooserPresenter::Request request;
    request.title = "Select a directory to save your patch...";
    request.initialFileOrDirectory = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    // A directory chooser opens (the framework's choosers need the open mode named).
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories
                  | juce::FileBrowserComponent::warnAboutOverwriting;

    juce::Component::SafePointer<VKJuce_UPB_Saving> safeThis (this);
    // Any chooser still open is dropped before a new one opens.
    directoryChooser.reset();
    directoryChooser = vantik::gui::FileChooserPresenter::open (request, [safeThis] (const juce::Array<juce::File>& chosen)
    {
        // A cancelled chooser returns nothing, and an entry without a file name is ignored.
        if (safeThis == nullptr || chosen.isEmpty() || chosen.getFirst().getFileName().isEmpty())
            return;

        safeThis->saveDirectory = chosen.getFirst();
        const auto path = safeThis->saveDirectory.getFullPathName();
        // Stored so the next panel restores it in its constructor.
        if (safeThis->guiProperties != nullptr)
            safeThis->guiProperties->setProperty (lastDirectorySavedID, path, nullptr);
        if (safeThis->onSaveDirectoryChosen != nullptr)
            safeThis->onSaveDirectoryChosen (path);
    });
}

void VKJuce_UPB_Saving::showInvalidLocationWarning()
{
    alertManager.createAndShowAlert ([] (int) {}, "WARNING", "Invalid save location!", "OK", {}, {}, false, false);
}

//==============================================================================
void VKJuce_UPB_Saving::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Every tree listened to here is one of the four list trees.
    listboxVTChanged (tree, property);
}

void VKJuce_UPB_Saving::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    // Return in an add field acts like its plus button and goes through addNewTag.
    for (auto* field : addFields())
        if (&editor == field)
            field->addButton.triggerClick();
}

void VKJuce_UPB_Saving::nodeSelected (juce::ValueTree& node)
{
    // Deselection notifications are ignored; only a newly selected patch fills the panel.
    if ((bool) node[selectedID])
        patchSelected (node);
}

void VKJuce_UPB_Saving::nodeRemoved (juce::ValueTree&)
{
    // A removed patch may take tags away, so the lists are rebuilt from the library and the bars
    // are cleared.
    setSaveMenuVTs();
    clearTextBoxes();
}

void VKJuce_UPB_Saving::lookAndFeelChanged()
{
    auto* lf = dynamic_cast<VKJuce_UPB_LookAndFeel*> (&getLookAndFeel());
    // Without the browser's look-and-feel and its style sheet, fonts stay as they are.
    if (lf == nullptr || lf->styleSheet == nullptr)
        return;

    const auto font = lf->styleSheet->getCustomFont();
    for (auto* bar : textBars())
        bar->applyFontToAllText (font, true);
    for (auto* field : addFields())
        field->applyFontToAllText (font, true);
}

std::unique_ptr<juce::ComponentTraverser> VKJuce_UPB_Saving::createKeyboardFocusTraverser()
{
    auto traverser = std::make_unique<VK_FocusTraverser> (*this);
    // The list must be filled before use. An empty list makes every move return the current
    // component.
    traverser->setCompList();
    return traverser;
}

//==============================================================================
void VKJuce_UPB_Saving::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto c = getLookAndFeel().isColourSpecified (juce::ResizableWindow::backgroundColourId)
                       ? getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId)
                       : juce::Colours::black;
    g.setColour (c);
    // Filled one pixel past every edge.
    g.fillRect (-1, -1, getWidth() + 2, getHeight() + 2);

    g.setColour (VKJuce_UPB_ListColours::darkened (c));
    const auto band = 0.1f * h;
    // Darker bands: the add-field strip from 89% to 100% of the height under the four columns (74%
    // of the width), and the whole metadata column to their right.
    g.fillRect (juce::Rectangle<float> (0.0f, 8.9f * band, 0.74f * w, 1.1f * band));
    g.fillRect (juce::Rectangle<float> (0.74f * w, 0.0f, 0.26f * w, h));
}

void VKJuce_UPB_Saving::resized()
{
    const auto W = getWidth(), H = getHeight();
    // Each tag column is 18.5% of the width, headers and add fields 10% of the height, and lists
    // 80%. For example, 1000 by 500 gives cw 185, hh 50 and lh 400, so the four columns end at x
    // 740.
    const auto cw = (int) (0.2 * 0.925 * W), hh = (int) (0.1 * H), lh = (int) (H - 0.2 * H);

    VKJuce_UPB_ListHeader* headers[] = { &collectionHeader, &categoryHeader, &typesHeader, &timbresHeader };
    VKJuce_UPB_EditList* columnLists[] = { &collectionList, &categoryList, &typesList, &timbresList };
    AddNewComp* fields[] = { &collectionAdd, &categoryAdd, &typesAdd, &timbresAdd };

    for (int k = 0; k < 4; ++k)
    {
        // Headers are chained by their right edges; lists start at multiples of cw, which may
        // differ by rounding.
        const auto x = k == 0 ? 0 : headers[k - 1]->getRight();
        headers[k]->setBounds (x, 0, cw, hh);
        columnLists[k]->setBounds (k * cw, hh, cw, lh);
        // The plus button sits at 80% across its column; for column 1 in the example, x = 185 *
        // 1.8 = 333.
        fields[k]->addButton.setBounds ((int) (cw * (k + 0.8)), (int) (0.925 * H), (int) (0.04 * W), (int) (0.05 * H));
        // The margin is 5% of the field's height before this layout, so it is 0 on the first call
        // and settles on later ones; a 40-pixel field gets 2.
        const auto m = (int) (0.05 * fields[k]->getHeight());
        fields[k]->setBounds (k * cw + m, (int) (0.9 * H) + m, juce::jmax (0, cw - 2 * m), juce::jmax (0, hh - 2 * m));
    }

    // The metadata area takes the remaining width; in the example X 740, D 260, and the right half
    // starts at S 870.
    const auto X = timbresHeader.getRight(), D = W - X;
    const auto S = (int) (X + 0.5 * D);
    metadataHeader.setBounds (X, 0, D, hh);

    // Bars take half the metadata width and a tenth of the height, inset by 5% of their previous
    // height on each side.
    const auto place = [H, D] (TextBar& bar, int x, double y)
    {
        const auto m = (int) (0.05 * bar.getHeight());
        bar.setBounds (x + m, (int) (y * H) + m, juce::jmax (0, (int) (0.5 * D) - 2 * m), juce::jmax (0, (int) (0.1 * H) - 2 * m));
    };
    place (nameBar, X, 0.2);
    place (authorBar, S, 0.2);
    {
        // Notes span the full metadata width and twice a bar's height.
        const auto m = (int) (0.05 * notesBar.getHeight());
        notesBar.setBounds (X + m, (int) (0.4 * H) + m, juce::jmax (0, D - 2 * m), juce::jmax (0, (int) (0.2 * H) - 2 * m));
    }
    place (macroBar1, X, 0.7);
    place (macroBar2, S, 0.7);
    place (macroBar3, X, 0.9);
    place (macroBar4, S, 0.9);

    const auto halfD = (int) (0.5 * D), tenthH = (int) (0.1 * H);
    nameHeader.setBounds (X, tenthH, halfD, tenthH);
    authorHeader.setBounds (S, tenthH, halfD, tenthH);
    notesHeader.setBounds (X, (int) (0.3 * H), D, tenthH);
    macroHeader1.setBounds (X, (int) (0.6 * H), halfD, tenthH);
    macroHeader2.setBounds (S, (int) (0.6 * H), halfD, tenthH);
    macroHeader3.setBounds (X, (int) (0.8 * H), halfD, tenthH);
    macroHeader4.setBounds (S, (int) (0.8 * H), halfD, tenthH);

    const auto fw = (int) (0.05 * D), fh = (int) (0.05 * H);
    // Auto-fill buttons sit at the right end of each half, on the header row above their bar.
    authorFill.setBounds ((int) (X + 0.925 * D), tenthH, fw, fh);
    macroFill1.setBounds ((int) (X + 0.425 * D), (int) (0.6 * H), fw, fh);
    macroFill2.setBounds ((int) (X + 0.925 * D), (int) (0.6 * H), fw, fh);
    macroFill3.setBounds ((int) (X + 0.425 * D), (int) (0.8 * H), fw, fh);
    macroFill4.setBounds ((int) (X + 0.925 * D), (int) (0.8 * H), fw, fh);

    const auto pw = (float) W, ph = (float) H;
    refreshButton.setBounds (juce::Rectangle<float> (0.124875f * pw, 0.025f * ph, 0.05f * pw, 0.05f * ph).toNearestInt());
    folderButton.setBounds (juce::Rectangle<float> (0.00925f * pw, 0.025f * ph, 0.05f * pw, 0.05f * ph).toNearestInt());

    // The border covers the timbres column from below its header to the bottom, so its line runs
    // down the column's right side.
    border.setBounds (timbresList.getX(), hh, cw, lh + H / 10);
}
