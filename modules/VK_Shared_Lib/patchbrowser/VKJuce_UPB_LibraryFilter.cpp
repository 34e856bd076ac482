/*
 * Filters the metadata library's patch nodes for the browser lists. The stages run in the order
 * collection, category, types, timbres. A patch passes a stage when it matches every selection
 * made before that stage, so each name list is built from the patches passing its own stage. Patch
 * rows come from patches that pass all stages, unless a tilde search skips them, and that match
 * the search text. Tags are stored as numbered properties, and the sort type is kept in the patch
 * manager's sort state.
 */
#include "VKJuce_UPB_LibraryFilter.h"

#include "VKJuce_UPB_GUIState.h"
#include "VKJuce_UniversalPatchManager.h"

namespace
{
const juce::Identifier patchListType { "Patch_VT" };
const juce::Identifier sortIdID { "id" };

bool isOpen (const juce::StringArray& selected)
{
    // A selection that holds "ALL" alongside other names still lets every patch through.
    return selected.isEmpty() || selected.contains (noFilterID.toString());
}

bool matchesOne (const juce::ValueTree& patch, const juce::StringArray& selected, const juce::Identifier& property)
{
    return isOpen (selected) || selected.contains (patch[property].toString());
}

bool matchesTags (const juce::ValueTree& patch, const juce::StringArray& selected, const juce::Identifier& property, bool allNeeded)
{
    if (isOpen (selected))
        return true;

    // With allNeeded, the patch must carry every selected tag; otherwise one is enough. Selecting
    // {Pad, Warm} for a patch tagged {Pad} fails the AND test at Warm and passes the OR test at
    // Pad.
    const auto tags = VKJuce_UPB_LibraryFilter::tagsOf (patch, property);
    for (const auto& tag : selected)
    {
        const bool carried = tags.contains (tag);
        if (allNeeded && ! carried)
            return false;
        if (! allNeeded && carried)
            return true;
    }
    // The loop ran to its end, so every tag was carried (AND) or none was (OR).
    return allNeeded;
}

/** "ALL" first, the names in natural order of their lower-case forms. */
juce::StringArray withAllFirst (juce::StringArray names)
{
    // The sort is stable, so names that are equal in lower case keep their input order, and
    // natural comparison puts "Patch 2" before "Patch 10". "ALL" is inserted after sorting, so it
    // always stays first.
    std::stable_sort (names.begin(), names.end(), [] (const juce::String& a, const juce::String& b)
                      { return a.toLowerCase().compareNatural (b.toLowerCase()) < 0; });
    names.insert (0, noFilterID.toString());
    return names;
}
} // namespace

VKJuce_UPB_LibraryFilter::Search VKJuce_UPB_LibraryFilter::parseSearch (const juce::String& fieldText)
{
    // A leading tilde asks for a search of the whole library: "~pad" gives the text "pad" with
    // wholeLibrary true, and patchRows then skips the filter stages.
    if (fieldText.startsWithChar ('~'))
        return { fieldText.substring (1), true };
    return { fieldText, false };
}

juce::StringArray VKJuce_UPB_LibraryFilter::tagsOf (const juce::ValueTree& patch, const juce::Identifier& property)
{
    juce::StringArray tags;
    // Slots are read as the property name plus an index counting up from 0. The first missing
    // index ends the list, so with types0 and types2 but no types1, only types0 is returned.
    for (int i = 0;; ++i)
    {
        const juce::Identifier slot (property.toString() + juce::String (i));
        if (! patch.hasProperty (slot))
            return tags;
        tags.add (patch[slot].toString());
    }
}

bool VKJuce_UPB_LibraryFilter::passes (const juce::ValueTree& patch, const VKJuce_UPB_LibraryQuery& query, Stage stage)
{
    // A stage is tested only against the selections before it, so a list is never narrowed by its
    // own selection. For Stage::category the collection filter applies, but the category filter
    // does not.
    if (stage == Stage::collection)
        return true;
    if (! matchesOne (patch, query.collections, collectionID))
        return false;
    if (stage == Stage::category)
        return true;
    if (! matchesOne (patch, query.categories, categoryID))
        return false;
    if (stage == Stage::types)
        return true;
    if (! matchesTags (patch, query.types, typesID, query.typesAnd))
        return false;
    if (stage == Stage::timbres)
        return true;
    return matchesTags (patch, query.timbres, timbresID, query.timbresAnd);
}

juce::StringArray VKJuce_UPB_LibraryFilter::collectionNames (const juce::ValueTree& library, const juce::StringArray& factoryOrder)
{
    juce::StringArray factory, others;
    // Each non-empty collection name is taken once, into the factory group when factoryOrder names
    // it and into the others group otherwise.
    for (const auto& patch : library)
        if (const auto name = patch[collectionID].toString(); name.isNotEmpty() && ! factory.contains (name) && ! others.contains (name))
            (factoryOrder.contains (name) ? factory : others).add (name);

    juce::StringArray names { noFilterID.toString() };
    // Factory collections follow factoryOrder's order, not the library's. The other names follow,
    // sorted, after removing the "ALL" that withAllFirst added, since names already starts with
    // it.
    for (const auto& name : factoryOrder)
        if (factory.contains (name))
            names.add (name);
    others = withAllFirst (others);
    others.remove (0);
    names.addArray (others);
    return names;
}

juce::StringArray VKJuce_UPB_LibraryFilter::listNames (const juce::ValueTree& library, const VKJuce_UPB_LibraryQuery& query, Stage stage)
{
    juce::StringArray names;
    const auto add = [&names] (const juce::String& name)
    {
        if (name.isNotEmpty() && name != InitID.toString())
            names.addIfNotAlreadyThere (name);
    };

    for (const auto& patch : library)
    {
        if (! passes (patch, query, stage))
            continue;
        // For Stage::collection and Stage::all, nothing is gathered, and the result is just "ALL".
        if (stage == Stage::category)
            add (patch[categoryID].toString());
        else if (stage == Stage::types || stage == Stage::timbres)
            for (const auto& tag : tagsOf (patch, stage == Stage::types ? typesID : timbresID))
                add (tag);
    }
    return withAllFirst (names);
}

juce::ValueTree VKJuce_UPB_LibraryFilter::patchRows (const juce::ValueTree& library, const VKJuce_UPB_LibraryQuery& query, int sortType)
{
    const auto search = parseSearch (query.searchFieldText);
    juce::ValueTree rows (patchListType);

    for (const auto& patch : library)
    {
        const auto name = patch[nameID].toString();
        if (name.isEmpty()) // a row's type is the patch name
            continue;
        if (! search.wholeLibrary && ! passes (patch, query, Stage::all))
            continue;
        if (search.text.isNotEmpty() && ! name.containsIgnoreCase (search.text))
            continue;
        // Only the first patch of a name gets a row; later patches with the same name are skipped.
        if (rows.getChildWithName (name).isValid())
            continue;

        juce::ValueTree row { juce::Identifier (name) };
        row.setProperty (pathID, patch[pathID], nullptr);
        // A favourite value that is not numeric becomes 0.
        row.setProperty (favID, patch[favID].toString().getIntValue(), nullptr);
        if (patch.hasProperty (alphaID))
            if (const auto alpha = patch[alphaID].toString().getIntValue(); alpha >= 0)
                row.setProperty (alphaID, alpha, nullptr);
        rows.appendChild (row, nullptr);
    }

    sortRows (rows, sortType);
    return rows;
}

void VKJuce_UPB_LibraryFilter::sortRows (juce::ValueTree& rows, int sortType)
{
    switch (sortType)
    {
        // The final argument keeps equivalent rows in their library order.
        case PatchSortType::AtoZ:  { ListboxSorter::AtoZ s;  rows.sort (s, nullptr, true); break; }
        case PatchSortType::ZtoA:  { ListboxSorter::ZtoA s;  rows.sort (s, nullptr, true); break; }
        case PatchSortType::Fav:   { ListboxSorter::Fav s;   rows.sort (s, nullptr, true); break; }
        case PatchSortType::Alpha: { ListboxSorter::Alpha s; rows.sort (s, nullptr, true); break; }
        // An unknown sort type leaves the rows in library order.
        default: break;
    }
}

void VKJuce_UPB_LibraryFilter::storeSearchText (juce::ValueTree& guiState, const juce::String& fieldText)
{
    // The text is stored without its tilde, so the whole-library choice is not kept.
    guiState.setProperty (VKJuce_UPB_GUIState::searchBarText, parseSearch (fieldText).text, nullptr);
}

int VKJuce_UPB_LibraryFilter::storedSortType (const VKJuce_UniversalPatchManager& manager)
{
    // Alpha is used when no sort type has been stored.
    return (int) manager.patchSortState.getProperty (sortIdID, PatchSortType::Alpha);
}

void VKJuce_UPB_LibraryFilter::storeSortType (VKJuce_UniversalPatchManager& manager, int sortType)
{
    manager.patchSortState.setProperty (sortIdID, sortType, nullptr);
}
