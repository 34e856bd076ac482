/*
 * Builds and runs the library page of the patch browser: four tag lists, a patch list with a
 * search field, a program-change column and a row of buttons, all placed as fractions of the
 * panel's size. The panel listens to each list's ValueTree. When a row's selected flag changes in
 * a tag list, refreshFrom asks VKJuce_UPB_LibraryFilter which names are left for each list to its
 * right, then refills the patch list from currentQuery. Selections, AND/OR modes, sort order and
 * search text are written to the shared GUI properties and the patch manager, and the constructor
 * reads them back after updatePatches has filled the Collection list. A rescan, a legacy
 * conversion and a patch deletion each end by rebuilding the lists from the library.
 */
#include "VKJuce_UPB_PatchLibrary.h"

#include "UPB_StyleSheet.h"
#include "VKJuce_UPB_AddCollectionMenu.h"
#include "VKJuce_UPB_Placement.h"
#include "VKJuce_UPB_GUIState.h"
#include "VKJuce_UPB_LookAndFeel.h"
#include "VKJuce_UPB_Saving.h"
#include "VK_Shared_Lib/gui/seams/VK_BuiltInFiles.h"

namespace
{
using Stage = VKJuce_UPB_LibraryFilter::Stage;

// Tree types of the five lists. listboxVTChanged finds which column a changed row belongs to by
// comparing its parent's type with these, so no two may be equal.
const juce::Identifier collectionListType { "Col_VT" };
const juce::Identifier categoryListType { "Cat_VT" };
const juce::Identifier typesListType { "Type_VT" };
const juce::Identifier timbresListType { "Timbre_VT" };
const juce::Identifier patchListType { "Patch_VT" };
// Keys for the AND/OR mode of the Types and Timbres lists. They are used both in the patch
// manager's andOrStates, as "and" or "or", and in the GUI properties, as a bool.
const juce::Identifier andOrTypesKey { "typeAndFilterState" };
const juce::Identifier andOrTimbresKey { "timbreAndFilterState" };

// Collects the type names of the children whose selected flag is true, in tree order; no selection
// gives an empty array. For example, children A (selected), B and C (selected) give {A, C}.
juce::StringArray selectedItems (const juce::ValueTree& listTree)
{
    juce::StringArray items;
    for (const auto& child : listTree)
        if ((bool) child[selectedID])
            items.add (child.getType().toString());
    return items;
}
} // namespace

//==============================================================================
void VKJuce_UPB_PatchLibrary::WhiteBorder::paint (juce::Graphics& g)
{
    // Draws a 2-pixel line whose centre is 2 px inside the right edge, over the full height; with
    // a width of 100 the line sits at x = 98.
    g.setColour (juce::Colours::white);
    g.drawLine ((float) getWidth() - 2.0f, 0.0f, (float) getWidth() - 2.0f, (float) getHeight(), 2.0f);
}

//==============================================================================
VKJuce_UPB_PatchLibrary::VKJuce_UPB_PatchLibrary (juce::Array<juce::File>& dirs, VKJuce_UniversalPatchManager& manager,
                                                  std::shared_ptr<juce::ValueTree>& gui, VKJuce_UPB_AlertManager& alerts)
    : patchManager (manager),
      alertManager (alerts),
      library (&manager.mdlManager),
      guiProperties (gui),
      collectionList (collectionListType, gui, VKJuce_UPB_GUIState::colLBState, manager, &manager.mdlManager, alerts),
      categoryList (categoryListType, gui, VKJuce_UPB_GUIState::catLBState, manager, &manager.mdlManager, alerts),
      typesList (typesListType, gui, VKJuce_UPB_GUIState::typLBState, manager, &manager.mdlManager, alerts),
      timbresList (timbresListType, gui, VKJuce_UPB_GUIState::timLBState, manager, &manager.mdlManager, alerts),
      patchList (patchListType, gui, VKJuce_UPB_GUIState::patchLBState, manager, &manager.mdlManager, alerts),
      programChangeList (manager.progChangeSlots, alerts, manager),
      directories (dirs),
      refreshTask (VKJuce_UPB_LibraryTasks::refreshTitle, true, false, VKJuce_UPB_LibraryTasks::stopTimeoutMs, {}, alerts),
      legacyTask (VKJuce_UPB_LibraryTasks::legacyTitle, true, false, VKJuce_UPB_LibraryTasks::stopTimeoutMs, {}, alerts)
{
    // Registers for library callbacks such as nodeRemoved only once; without the contains check a
    // second registration would double every callback.
    if (library != nullptr && ! library->listeners.contains (this))
        library->listeners.add (this);

    // The four tag columns share one setup. Each header and list is shown, multiple selection is
    // turned on, and the panel listens to the list's tree so selection changes reach
    // listboxVTChanged.
    const std::pair<VKJuce_UPB_ListHeader*, VKJuce_UPB_List*> tagColumns[] = {
        { &collectionHeader, &collectionList }, { &categoryHeader, &categoryList },
        { &typesHeader, &typesList }, { &timbresHeader, &timbresList }
    };
    for (auto [header, list] : tagColumns)
    {
        addAndMakeVisible (*header);
        addAndMakeVisible (*list);
        list->setMultipleSelectionEnabled (true);
        list->listTree.addListener (this);
    }
    // In the patch list's key handling, listPosition decides whether focus may move: left only
    // when it is 0 or more, right only when it is below 1. The Collection list gets -1 as the
    // leftmost column and the patch list gets 1.
    collectionList.listPosition = -1;
    collectionList.initListPopup();

    addAndMakeVisible (patchHeader);
    patchHeader.showSearchBar = true;
    patchHeader.searchBar.addListener (this);
    // The stored search text is set with change notification on, so textEditorTextChanged takes it
    // up, sets searchFieldText and refills the patch list from it.
    if (guiProperties != nullptr)
        patchHeader.searchBar.setText ((*guiProperties)[VKJuce_UPB_GUIState::searchBarText].toString(), true);

    addAndMakeVisible (patchList);
    patchList.listPosition = 1;
    patchList.listTree.addListener (this);
    // setProgramChangeView calls resized, so the column widths follow the stored view from the
    // start.
    setProgramChangeView (guiProperties != nullptr && (bool) (*guiProperties)[VKJuce_UPB_GUIState::showProgChange]);

    addAndMakeVisible (programChangeHeader);
    addAndMakeVisible (programChangeList);

    initImageButton (sortButton, "sort_icon.png");
    addAndMakeVisible (sortButton);
    initSortTypesPopup();
    // The popup's own callback is empty because each menu item carries the action set in
    // initSortTypesPopup.
    sortButton.onClick = [this] { sortPopup.showPopupMenu ([] (int) {}, this); };

    initImageButton (folderButton, "folder_icon.png");
    initImageButton (refreshButton, "refresh_icon.PNG");
    initImageButton (deleteButton, "delete_icon.png");
    addAndMakeVisible (folderButton);
    addAndMakeVisible (refreshButton);
    addAndMakeVisible (deleteButton);
    // Clearing goes through the program-change list's own question. The button only gets bounds in
    // the program-change view; otherwise layoutPanel gives it empty bounds.
    deleteButton.onClick = [this] { programChangeList.askToClearAllSlots(); };

    // After a rescan the lists are rebuilt first. The invalid-patch report comes here only when no
    // legacy dialogue was launched; otherwise legacyTask's completion shows it after the
    // conversion.
    refreshTask.completion = [this]
    {
        libraryRescanned();
        if (! launchLegacyPatchesDialogue())
            launchInvalidPatchesDialogue();
    };
    legacyTask.completion = [this]
    {
        libraryRescanned();
        launchInvalidPatchesDialogue();
    };

    // Each tuple ties an AND/OR button to the flag that currentQuery reads, the storage key, and
    // the list whose selection is replayed on a toggle.
    const std::tuple<juce::TextButton*, bool*, juce::Identifier, VKJuce_UPB_List*> andOrButtons[] = {
        { &typesAndOrButton, &typesAnd, andOrTypesKey, &typesList },
        { &timbresAndOrButton, &timbresAnd, andOrTimbresKey, &timbresList }
    };
    for (auto [button, flag, key, list] : andOrButtons)
    {
        addAndMakeVisible (*button);
        button->setClickingTogglesState (true);
        // Only a stored "and" or "or" sets the toggle. Anything else, including a missing value,
        // leaves the button off, which setAndOrButtonText shows as OR.
        const auto stored = patchManager.andOrStates[key].toString();
        if (stored == "and" || stored == "or")
            button->setToggleState (stored == "and", juce::dontSendNotification);
        // An empty key brings the flag and the text in line with the button without writing
        // anything to the GUI properties.
        setAndOrButtonText (*button, *flag, {});
        button->onClick = [this, button = button, flag = flag, key = key, list = list] { toggleAndOr (*button, *flag, key, *list); };
    }

    addAndMakeVisible (whiteBorder);

    // Registered once; the destructor removes it.
    if (! patchManager.isListening (this))
        patchManager.addListener (this, false);

    // The lists write their selections into the state as they are rebuilt, so the stored rows
    // are read before anything is selected.
    const auto stored = guiProperties != nullptr ? guiProperties->createCopy() : juce::ValueTree();
    // updatePatches empties every list and fills only the Collection list. Each restore below
    // selects rows, which through listboxVTChanged rebuilds the lists to its right, so the
    // restores must run left to right.
    updatePatches();
    // Collection and Category restore exclusively, so of several stored rows only the last stays
    // selected; Types and Timbres keep every stored row.
    restoreListboxState (collectionList, stored[VKJuce_UPB_GUIState::colLBState], true);
    restoreListboxState (categoryList, stored[VKJuce_UPB_GUIState::catLBState], true);
    restoreListboxState (typesList, stored[VKJuce_UPB_GUIState::typLBState], false);
    restoreListboxState (timbresList, stored[VKJuce_UPB_GUIState::timLBState], false);
}

VKJuce_UPB_PatchLibrary::~VKJuce_UPB_PatchLibrary()
{
    // Open popup menus may hold actions that capture this, so they are dismissed before the panel
    // goes.
    juce::PopupMenu::dismissAllActiveMenus();

    // Undoes every registration made in the constructor, including the patch list's tree and the
    // search field.
    if (library != nullptr)
        library->listeners.remove (this);
    for (auto* list : { &collectionList, &categoryList, &typesList, &timbresList, static_cast<VKJuce_UPB_List*> (&patchList) })
        list->listTree.removeListener (this);
    patchManager.removeListener (this);
    patchHeader.searchBar.removeListener (this);
}

// The same image is used for normal, over and down, each with its own overlay colour. It is not
// resized to the button now, but is rescaled with its proportions kept when the button's size
// changes.
void VKJuce_UPB_PatchLibrary::initImageButton (juce::ImageButton& button, const juce::String& imageName)
{
    const auto image = vantik::gui::BuiltInFiles::current().getImage (imageName);
    button.setImages (false, true, true,
                      image, 1.0f, juce::Colours::red,
                      image, 1.0f, juce::Colours::green,
                      image, 1.0f, juce::Colours::blue);
}

void VKJuce_UPB_PatchLibrary::initSortTypesPopup()
{
    // Menu item IDs are the PatchSortType values themselves, so sortPopup.tickedItem can be set
    // directly from a sort type.
    const std::pair<int, const char*> items[] = {
        { PatchSortType::AtoZ, "A - Z" }, { PatchSortType::ZtoA, "Z - A" },
        { PatchSortType::Fav, "Favourites" }, { PatchSortType::Alpha, "Alpha Patches" }
    };
    for (auto [id, text] : items)
    {
        juce::PopupMenu::Item item (text);
        item.itemID = id;
        item.action = [this, id = id] { sortTypeChanged (id); };
        sortPopup.menu.addItem (std::move (item));
    }

    // Applies the stored order at start-up, which also ticks it in the menu and writes it back to
    // the patch manager.
    sortTypeChanged (VKJuce_UPB_LibraryFilter::storedSortType (patchManager));
}

//==============================================================================
void VKJuce_UPB_PatchLibrary::paint (juce::Graphics& g)
{
    // Falls back to black when the look-and-feel sets no window background colour.
    const auto& lf = getLookAndFeel();
    g.fillAll (lf.isColourSpecified (juce::ResizableWindow::backgroundColourId)
                   ? lf.findColour (juce::ResizableWindow::backgroundColourId)
                   : juce::Colours::black);
}

void VKJuce_UPB_PatchLibrary::resized()
{
    // A plain resize uses the unscaled layout; a derived browser calls layoutPanel with its own
    // ratio.
    layoutPanel (1.0, false);
}

void VKJuce_UPB_PatchLibrary::layoutPanel (double ratio, bool singlePrecisionHeader)
{
    // columnUnit is the width of one tag column as a fraction of W. Example with W = 1000 and unit
    // 0.2: tag columns 185 px each, patch 260, program change 200, so the patch column ends
    // exactly at the right edge and the last column lies outside. With unit 0.1666: 154, 216 and
    // 166, 998 px in all.
    const auto W = (double) getWidth(), H = (double) getHeight();
    const auto r = (double) columnUnit;

    // The header is 10% of the height. The single-precision path rounds through float both before
    // and after scaling by ratio, so it can differ in the last bits from the double path.
    double headerHeight = 0.1 * H;
    if (singlePrecisionHeader)
        headerHeight = (double) (float) ((double) (float) (0.1 * H) * ratio);

    // Heights are truncated: with H = 500 the headers are 50 px and the lists 450 px.
    const auto hh = (int) headerHeight;
    const auto lh = (int) (H - headerHeight);
    const auto cw = (int) (W * r * 0.925);
    const auto pw = (int) (W * r * 1.3);
    const auto gw = (int) (W * r);

    juce::Component* headers[] = { &collectionHeader, &categoryHeader, &typesHeader, &timbresHeader, &patchHeader, &programChangeHeader };
    juce::Component* lists[] = { &collectionList, &categoryList, &typesList, &timbresList, &patchList, &programChangeList };
    const int widths[] = { cw, cw, cw, cw, pw, gw };

    int x = 0;
    // Columns are placed left to right with no gaps, each header above its list; x adds up the
    // truncated widths.
    for (int i = 0; i < 6; ++i)
    {
        headers[i]->setBounds (x, 0, widths[i], hh);
        lists[i]->setBounds (x, hh, widths[i], lh);
        x += widths[i];
    }
    // The border covers the Timbres list, so its line falls 2 px inside that list's right edge.
    whiteBorder.setBounds (timbresList.getBounds());

    // y and h are the top and height fractions passed to placeRelative with W and H, scaled by
    // ratio. At ratio 1 the buttons start at 2.5% of the height and are 5% tall.
    const auto y = 0.025 * ratio, h = 0.05 * ratio;
    if (showProgChange)
    {
        placeRelative (sortButton, W, H, 0.7958015, y, 0.0416, h);
        placeRelative (folderButton, W, H, 0.007708025, y, 0.04, h);
        placeRelative (refreshButton, W, H, 0.10405834, y, 0.04, h);
        placeRelative (typesAndOrButton, W, H, 0.4046713, y, 0.0208, h);
        placeRelative (timbresAndOrButton, W, H, 0.56268585, y, 0.0208, h);
        placeRelative (deleteButton, W, H, 0.97, y, 0.025, h);
    }
    else
    {
        // Without the program-change column the delete button gets empty bounds, so it can't be
        // seen or clicked while it stays a child.
        placeRelative (sortButton, W, H, 0.955, y, 0.04, h);
        placeRelative (folderButton, W, H, 0.00925, y, 0.05, h);
        placeRelative (refreshButton, W, H, 0.124875, y, 0.05, h);
        placeRelative (typesAndOrButton, W, H, 0.485625, y, 0.025, h);
        placeRelative (timbresAndOrButton, W, H, 0.67525, y, 0.025, h);
        deleteButton.setBounds ({});
    }
}

void VKJuce_UPB_PatchLibrary::lookAndFeelChanged()
{
    // Only the browser's look-and-feel with a style sheet changes the search font; under any other
    // the font is left as it is.
    if (auto* lf = dynamic_cast<VKJuce_UPB_LookAndFeel*> (&getLookAndFeel()); lf != nullptr && lf->styleSheet != nullptr)
        patchHeader.searchBar.applyFontToAllText (lf->styleSheet->getCustomFont());
}

void VKJuce_UPB_PatchLibrary::setProgramChangeView (bool shown)
{
    // The patch list reads showProgChange for its rows and keys, and the column unit changes, so
    // the layout is redone at once.
    showProgChange = shown;
    patchList.showProgChange = shown;
    columnUnit = shown ? 0.1666f : 0.2f;
    resized();
}

//==============================================================================
void VKJuce_UPB_PatchLibrary::setAndOrButtonText (juce::TextButton& button, bool& flag, juce::Identifier key)
{
    // The flag always follows the button's toggle state; an invalid key skips storing.
    flag = button.getToggleState();
    button.setButtonText (flag ? "AND" : "OR");
    if (key.isValid() && guiProperties != nullptr)
        guiProperties->setProperty (key, flag, nullptr);
}

void VKJuce_UPB_PatchLibrary::toggleAndOr (juce::TextButton& button, bool& flag, const juce::Identifier& key, VKJuce_UPB_List& list)
{
    // The mode is kept twice: as a bool in the GUI properties, and as "and" or "or" in
    // andOrStates, which the constructor reads.
    setAndOrButtonText (button, flag, key);
    patchManager.andOrStates.setProperty (key, button.getToggleState() ? "and" : "or", nullptr);

    // Selecting the same rows again runs the filter in the new mode.
    const auto rows = list.getSelectedRowsAsInts();
    list.setToValue (0, true);
    for (const auto& row : rows)
        list.setToValue ((int) row, false);
}

void VKJuce_UPB_PatchLibrary::setListboxState (VKJuce_UPB_List& list, juce::Identifier key, bool exclusive)
{
    // Without GUI properties a void var is passed, which restores nothing and so ends on row 0.
    restoreListboxState (list, guiProperties != nullptr ? (*guiProperties)[key] : juce::var(), exclusive);
}

void VKJuce_UPB_PatchLibrary::restoreListboxState (VKJuce_UPB_List& list, juce::var storedRows, bool exclusive)
{
    // A pending update of the list is run now so the rows in its tree exist before any is
    // selected; off the message thread this step is skipped.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        list.handleUpdateNowIfNeeded();

    // Both the list's selection and every row's selected flag are cleared. Turning a flag from
    // true to false notifies the panel, so this step can itself rebuild the lists to the right.
    list.deselectAllRows();
    for (auto child : list.listTree)
        child.setProperty (selectedID, false, nullptr);
    list.triggerAsyncUpdate();

    // Stored rows are applied in order and each is scrolled into view, so the last one ends up on
    // screen; a var that is not an array skips this step.
    if (const auto* rows = storedRows.getArray())
        for (const auto& row : *rows)
        {
            list.setToValue ((int) row, exclusive);
            list.scrollToEnsureRowIsOnscreen ((int) row);
        }

    // Nothing (valid) stored: "ALL" now, before the lists to the right are restored; chosen later
    // by the list's own update, it would reset them.
    if (list.getNumSelectedRows() == 0)
        list.setToValue (0, true);
}

//==============================================================================
void VKJuce_UPB_PatchLibrary::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Every property change on any of the five list trees comes here, including changes on patch
    // rows.
    listboxVTChanged (tree, property);
}

void VKJuce_UPB_PatchLibrary::listboxVTChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // Alpha and favourite changes only go to the browser hooks and never refilter the lists; a
    // missing alpha property is reported as -1.
    if (property == alphaID)
    {
        if (onAlphaChanged != nullptr)
        {
            const auto alpha = node.hasProperty (alphaID) ? (int) node[alphaID] : -1;
            onAlphaChanged (alpha, node);
        }
        return;
    }

    if (property == favID)
    {
        // The flag counts as set only when its text is "1". A bool true written by the heart
        // button converts to "1" and counts.
        if (onFavouriteChanged != nullptr)
            onFavouriteChanged (node[favID].toString() == "1", node);
        return;
    }

    // Other properties are ignored. A selected change on the patch list matches none of the four
    // tree types below, so it does nothing here.
    if (property != selectedID)
        return;

    // The changed column is found from the parent tree's type, not from the list object.
    const auto listType = node.getParent().getType();
    if (listType == collectionListType)
        refreshFrom (Stage::collection);
    else if (listType == categoryListType)
        refreshFrom (Stage::category);
    else if (listType == typesListType)
        refreshFrom (Stage::types);
    else if (listType == timbresListType)
        refreshFrom (Stage::timbres);
}

VKJuce_UPB_List* VKJuce_UPB_PatchLibrary::listForStage (Stage stage)
{
    // Stage::all has no list and yields null.
    switch (stage)
    {
        case Stage::collection: return &collectionList;
        case Stage::category:   return &categoryList;
        case Stage::types:      return &typesList;
        case Stage::timbres:    return &timbresList;
        case Stage::all:        break;
    }
    return nullptr;
}

VKJuce_UPB_LibraryQuery VKJuce_UPB_PatchLibrary::currentQuery() const
{
    // Built fresh from the trees on each call, so it sees selections written moments before,
    // including those made inside refreshFrom's loop.
    VKJuce_UPB_LibraryQuery query;
    query.collections = selectedItems (collectionList.listTree);
    query.categories = selectedItems (categoryList.listTree);
    query.types = selectedItems (typesList.listTree);
    query.timbres = selectedItems (timbresList.listTree);
    query.typesAnd = typesAnd;
    query.timbresAnd = timbresAnd;
    query.searchFieldText = searchFieldText;
    return query;
}

void VKJuce_UPB_PatchLibrary::refreshFrom (Stage changed)
{
    // Calls made while lists are being refilled return at once, and with no library there is
    // nothing to filter.
    if (rebuildingLists || library == nullptr)
        return;

    // The flag is reset when the function returns, so the user's next selection is handled again.
    const juce::ScopedValueSetter<bool> rebuilding (rebuildingLists, true);

    // Each list to the right offers the names of the patches that pass the lists to its left, and
    // starts again from "ALL".
    for (auto stage = (int) changed + 1; stage <= (int) Stage::timbres; ++stage)
    {
        auto names = VKJuce_UPB_LibraryFilter::listNames (library->mdLib, currentQuery(), (Stage) stage);
        // The "ALL" entry is taken out of the filter's names before they are handed to the list.
        names.removeString (noFilterID.toString());
        listForStage ((Stage) stage)->setDataList (names.strings);
    }

    // The patch list is refilled once, after every list to the right is settled.
    populatePatchListbox();
}

void VKJuce_UPB_PatchLibrary::populatePatchListbox()
{
    auto& rows = patchList.listTree;
    // The old rows go before the library check, so without a library the list ends up empty.
    rows.removeAllChildren (nullptr);
    patchList.triggerAsyncUpdate();

    if (library == nullptr)
        return;

    // The filter builds its own tree. Its children are moved one by one, each removed from fresh
    // before it is appended, because a ValueTree child can have only one parent.
    auto fresh = VKJuce_UPB_LibraryFilter::patchRows (library->mdLib, currentQuery(), patchList.sortType);
    while (fresh.getNumChildren() > 0)
    {
        auto row = fresh.getChild (0);
        fresh.removeChild (0, nullptr);
        rows.appendChild (row, nullptr);
    }

    // Sorting also records the order and reselects the current patch row.
    patchList.sortPatchData (patchList.sortType);
}

void VKJuce_UPB_PatchLibrary::updatePatches()
{
    // The patch list is cast to the base type so that all five pointers share one element type in
    // the initializer list.
    for (auto* list : { &collectionList, &categoryList, &typesList, &timbresList, static_cast<VKJuce_UPB_List*> (&patchList) })
    {
        list->listTree.removeAllChildren (nullptr);
        list->triggerAsyncUpdate();
    }

    if (library == nullptr)
        return;

    // Collections come in the factory order given by the patch manager; nothing is selected yet.
    for (const auto& name : VKJuce_UPB_LibraryFilter::collectionNames (library->mdLib, patchManager.getFactoryCollectionOrder()))
        collectionList.setData (name);
}

void VKJuce_UPB_PatchLibrary::updateListboxesAfterSave (juce::ValueTree state)
{
    // Unlike restoreListboxState, this clears nothing and applies no "ALL" fallback. Each list,
    // left to right, adds its stored rows, and each addition rebuilds the lists to its right
    // before the next list is restored.
    const std::pair<VKJuce_UPB_List*, juce::Identifier> lists[] = {
        { &collectionList, VKJuce_UPB_GUIState::colLBState }, { &categoryList, VKJuce_UPB_GUIState::catLBState },
        { &typesList, VKJuce_UPB_GUIState::typLBState }, { &timbresList, VKJuce_UPB_GUIState::timLBState }
    };
    for (auto [list, key] : lists)
        if (const auto* rows = state[key].getArray())
            for (const auto& row : *rows)
            {
                list->setToValue ((int) row, false);
                list->scrollToEnsureRowIsOnscreen ((int) row);
            }
}

void VKJuce_UPB_PatchLibrary::libraryRescanned()
{
    // Selecting row 0 of Collection exclusively triggers refreshFrom, which fills Category, Types,
    // Timbres and the patch list.
    updatePatches();
    collectionList.setToValue (0, true);

    // Each menu is refreshed only when the browser has set it.
    if (saveMenu != nullptr)
        saveMenu->setSaveMenuVTs();
    if (collectionMenu != nullptr)
        collectionMenu->collectionPanel.populateList();
}

bool VKJuce_UPB_PatchLibrary::launchLegacyPatchesDialogue()
{
    // The conversion writes into the save location as it is when the user answers.
    return VKJuce_UPB_LibraryTasks::launchLegacyPatchesDialogue (patchManager, alertManager, legacyTask, [this]
    {
        // When the save menu exists its directory wins; an empty File there gives an empty path,
        // not the stored one.
        if (saveMenu != nullptr)
            return saveMenu->saveDirectory == juce::File() ? juce::String() : saveMenu->saveDirectory.getFullPathName();
        // Without a save menu the last saved directory from the GUI properties is used, or an
        // empty string.
        return guiProperties != nullptr ? (*guiProperties)[VKJuce_UPB_GUIState::lastDirectorySaved].toString() : juce::String();
    });
}

void VKJuce_UPB_PatchLibrary::launchInvalidPatchesDialogue()
{
    if (library != nullptr)
        VKJuce_UPB_LibraryTasks::launchInvalidPatchesDialogue (*library, alertManager);
}

void VKJuce_UPB_PatchLibrary::sortTypeChanged (int sortType)
{
    // Applies the order to the patch list, ticks it in the menu, stores it in the patch manager
    // and reselects the current patch row by name.
    patchList.sortPatchData (sortType);
    sortPopup.tickedItem = sortType;
    VKJuce_UPB_LibraryFilter::storeSortType (patchManager, sortType);
    patchList.updatePaintedPatchRow ({});
}

//==============================================================================
void VKJuce_UPB_PatchLibrary::textEditorTextChanged (juce::TextEditor& field)
{
    // The text is kept as typed, a leading "~" included, because currentQuery passes it to the
    // filter unchanged.
    searchFieldText = field.getText();
    populatePatchListbox();
    if (guiProperties != nullptr)
        VKJuce_UPB_LibraryFilter::storeSearchText (*guiProperties, searchFieldText);
}

void VKJuce_UPB_PatchLibrary::nodeRemoved (juce::ValueTree&)
{
    // Nothing is rebuilt without a library.
    if (library == nullptr)
        return;

    // The GUI state is copied first, because selecting rows below overwrites the stored
    // selections. Without GUI properties an empty root-type tree is used, so no rows are restored.
    const auto stateCopy = guiProperties != nullptr ? guiProperties->createCopy() : juce::ValueTree (VKJuce_UPB_GUIState::rootType);

    auto* viewport = patchList.getViewport();
    // The scroll range is the content height minus the view height, or 0 when the viewport shows
    // no content.
    const auto scrollRange = [viewport]
    {
        const auto* content = viewport->getViewedComponent();
        return content != nullptr ? content->getHeight() - viewport->getViewHeight() : 0;
    };
    const auto range = scrollRange();
    // The scroll position is kept as a fraction of the range. At 300 of 1200 the fraction is 0.25;
    // if the new range is 800, the view moves to 200.
    const auto fraction = range > 0 ? (double) viewport->getViewPositionY() / (double) range : 0.0;

    // Read back only what was written: a library file that could not be written (or is missing)
    // would leave the library empty.
    if (library->writeToFile())
        library->populateVTFromFile();

    // The same rebuild as after a rescan; then the saved tag selections are added back left to
    // right.
    updatePatches();
    collectionList.setToValue (0, true);
    updateListboxesAfterSave (stateCopy);

    // updateContent brings the viewed content in line with the new row count before its height is
    // measured again.
    patchList.updateContent();
    const auto newRange = juce::jmax (0, scrollRange());
    // The position is clamped to 0 .. newRange, so a shorter list can't be scrolled past its end.
    viewport->setViewPosition (viewport->getViewPositionX(), juce::jlimit (0, newRange, juce::roundToInt (fraction * newRange)));
}

