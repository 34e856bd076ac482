#pragma once

// What the library panel shows of the metadata library: the names its Category, Types and Timbres
// lists offer, the collections of the Collection list, and the rows of the patch list for the
// current selections, search text and sort order. The panel's lists call these on every selection
// change; they read the library and return fresh trees, so nothing here ever changes the library.
// Message thread, like the library and the lists.

#include "ListboxSorter.h"
#include "VKJuce_UPB_Identifiers.h"

#include <juce_data_structures/juce_data_structures.h>

class VKJuce_UniversalPatchManager;

/** The selections of the four filter lists and the text of the search field. A list whose
    selection is empty or holds "ALL" lets every patch through. */
struct VKJuce_UPB_LibraryQuery
{
    juce::StringArray collections, categories, types, timbres;
    /** AND: a patch needs every selected type (timbre); OR: one of them is enough. */
    bool typesAnd = false, timbresAnd = false;
    /** The search field's text as typed: a leading "~" searches the whole library, ignoring the filters. */
    juce::String searchFieldText;
};

struct VKJuce_UPB_LibraryFilter
{
    /** The filter lists, left to right; a list offers the names of the patches that pass the lists to its left. */
    enum class Stage { collection, category, types, timbres, all };

    /** The search field's text split into the text to look for and whether the filters are ignored ("~" first). */
    struct Search
    {
        juce::String text;
        bool wholeLibrary = false;
    };

    static Search parseSearch (const juce::String& fieldText);

    /** The tags of a patch node under "types0", "types1", ... (or "timbres..."), up to the first missing one. */
    static juce::StringArray tagsOf (const juce::ValueTree& patch, const juce::Identifier& property);

    /** True when the patch passes every list to the left of the stage (all four for Stage::all). */
    static bool passes (const juce::ValueTree& patch, const VKJuce_UPB_LibraryQuery& query, Stage stage);

    /** The Collection list: "ALL", the factory collections the library holds in the factory order,
        then the others in natural, case-insensitive order. */
    static juce::StringArray collectionNames (const juce::ValueTree& library, const juce::StringArray& factoryOrder);

    /** The names a tag list offers (Stage::category, types or timbres): "ALL", then the names
        carried by the patches that pass the lists to its left, in natural, case-insensitive order,
        without repeats; "Init" is never offered. */
    static juce::StringArray listNames (const juce::ValueTree& library, const VKJuce_UPB_LibraryQuery& query, Stage stage);

    /** The patch list ("Patch_VT"): one row per patch name (type = name, with "path", "favourite"
        and, when it has one of 0 or more, "alpha"), first occurrence in library order, for the
        patches that pass the filters and whose name holds the search text in any letter case; with
        a "~" search, the patches of the whole library whose name holds the rest of the text.
        Sorted by the sort type (PatchSortType); other ids keep the library order. */
    static juce::ValueTree patchRows (const juce::ValueTree& library, const VKJuce_UPB_LibraryQuery& query, int sortType);

    /** Sorts patch rows by a sort type; other ids leave the order. Rows that compare equal keep their order. */
    static void sortRows (juce::ValueTree& rows, int sortType);

    /** Keeps the search text for the next opening of the editor: "searchBarText" of the browser's
        state tree takes the text to look for (without a leading "~"). */
    static void storeSearchText (juce::ValueTree& guiState, const juce::String& fieldText);

    /** The sort order kept with the plug-in's browser settings ("PatchSortState" "id"), and storing a new one. */
    static int storedSortType (const VKJuce_UniversalPatchManager& manager);
    static void storeSortType (VKJuce_UniversalPatchManager& manager, int sortType);
};
