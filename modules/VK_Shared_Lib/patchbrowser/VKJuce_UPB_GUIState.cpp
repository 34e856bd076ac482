/*
 * Builds the browser's default "GUIProperties" tree and installs it lazily in the patch manager.
 * The defaults are a root of flags, list selections and the last save folder, plus a pending-save
 * child. Every later browser of the instance receives the same shared tree, so edits made through
 * one are seen by the next.
 */
#include "VKJuce_UPB_GUIState.h"

#include "VKJuce_UniversalPatchManager.h"

namespace VKJuce_UPB_GUIState
{
namespace
{
// Wraps the selected rows as a var array, the form the list-state properties store.
juce::var rows (std::initializer_list<int> selected)
{
    juce::Array<juce::var> list;
    for (auto row : selected)
        list.add (row);
    return list;
}
} // namespace

std::shared_ptr<juce::ValueTree> generateDefaultGUIProperties (const juce::Array<juce::File>& directories)
{
    juce::ValueTree tree (rootType);
    tree.setProperty (addCollectionVisible, false, nullptr);
    tree.setProperty (saveMenuVisible, false, nullptr);
    tree.setProperty (searchBarText, juce::String(), nullptr);
    tree.setProperty (showProgChange, false, nullptr);
    tree.setProperty (lastDirectorySaved, directories.size() >= 2 ? directories[1].getFullPathName() : juce::String(), nullptr);
    tree.setProperty (colLBState, rows ({ 0 }), nullptr);
    tree.setProperty (catLBState, rows ({ 0 }), nullptr);
    tree.setProperty (typLBState, rows ({ 0 }), nullptr);
    tree.setProperty (timLBState, rows ({ 0 }), nullptr);
    // Row -1: no patch is selected.
    tree.setProperty (patchLBState, rows ({ -1 }), nullptr);

    juce::ValueTree pending (pendingSaveState);
    pending.setProperty (nameID, "Untitled", nullptr);
    pending.setProperty (authorID, juce::String(), nullptr);
    pending.setProperty (collectionID, "Init", nullptr);
    pending.setProperty (categoryID, juce::String(), nullptr);
    // Creates empty slots "types0".."types9" and "timbres0".."timbres9".
    for (int slot = 0; slot < numTagSlots; ++slot)
    {
        pending.setProperty (typesID.toString() + juce::String (slot), juce::String(), nullptr);
        pending.setProperty (timbresID.toString() + juce::String (slot), juce::String(), nullptr);
    }
    for (int macro = 0; macro < 4; ++macro)
        pending.setProperty (macroLabelID[macro], "Macro " + juce::String (macro + 1), nullptr);
    tree.appendChild (pending, nullptr);

    return std::make_shared<juce::ValueTree> (tree.createCopy());
}

std::shared_ptr<juce::ValueTree> getOrCreate (VKJuce_UniversalPatchManager& manager)
{
    // Only the first call builds the tree; later calls return the stored pointer unchanged.
    if (manager.guiProperties == nullptr)
        manager.guiProperties = generateDefaultGUIProperties (manager.patchFolders);
    return manager.guiProperties;
}
} // namespace VKJuce_UPB_GUIState
