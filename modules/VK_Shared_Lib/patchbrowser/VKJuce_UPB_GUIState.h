#pragma once

// The patch browser's working state "GUIProperties": which menu is open, the search text, the
// selected rows of each list, the folder of the last save and the metadata typed into the save menu
// but not yet saved. The browser is destroyed whenever the host closes the editor, so the tree lives
// in the patch manager for the life of the plug-in instance; it is never written to disk, so a new
// instance starts from the defaults. Message thread, edited without an undo manager.

#include "VKJuce_UPB_Identifiers.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

class VKJuce_UniversalPatchManager;

namespace VKJuce_UPB_GUIState
{
inline const juce::Identifier rootType               { "GUIProperties" };
inline const juce::Identifier addCollectionVisible   { "addCollectionVisible" };
inline const juce::Identifier saveMenuVisible        { "saveMenuVisible" };
inline const juce::Identifier searchBarText          { "searchBarText" };
inline const juce::Identifier showProgChange         { "showProgChange" };
inline const juce::Identifier lastDirectorySaved     { "lastDirectorySaved" };
inline const juce::Identifier colLBState             { "colLBState" };
inline const juce::Identifier catLBState             { "catLBState" };
inline const juce::Identifier typLBState             { "typLBState" };
inline const juce::Identifier timLBState             { "timLBState" };
inline const juce::Identifier patchLBState           { "patchLBState" };
inline const juce::Identifier typeAndFilterState     { "typeAndFilterState" };
inline const juce::Identifier timbreAndFilterState   { "timbreAndFilterState" };
/** The save menu's pending metadata, a child of the root. */
inline const juce::Identifier pendingSaveState       { "IVT_State" };

/** Number of type slots and of timbre slots in the pending save metadata. */
constexpr int numTagSlots = 10;

/** A fresh tree with the defaults: library shown, no search text, the first row of each tag list
    selected and no patch row. The last save folder is the second folder of the list (the user
    folder) when there are two or more, else empty. Returns a new pointer to a copy. */
std::shared_ptr<juce::ValueTree> generateDefaultGUIProperties (const juce::Array<juce::File>& directories);

/** The tree of this plug-in instance: the one the patch manager holds, or, for the first browser
    of the instance, a default one that is stored there and shared by every later browser. */
std::shared_ptr<juce::ValueTree> getOrCreate (VKJuce_UniversalPatchManager& manager);
} // namespace VKJuce_UPB_GUIState
