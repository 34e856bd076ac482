// What the library panel shows: the patches that pass the Collection, Category, Types and Timbres
// lists (tags in AND or OR mode), the search with and without "~", the sort orders, and the names
// each filter list offers, over a small library of real patch files.

#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_GUIState.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_LibraryFilter.h"
#include "harness/PatchLibraryFixture.h"

#include <gtest/gtest.h>

using namespace krvgui;
using Filter = VKJuce_UPB_LibraryFilter;
using Query = VKJuce_UPB_LibraryQuery;

namespace
{
// Fixture that builds a six-patch library from real patch files and gives each test two helpers,
// one that lists the names a query shows and one that builds a query.
class LibraryFilter : public PatchLibraryFixture
{
protected:
    void SetUp() override
    {
        // The base fixture's setup runs first, and only then is the library built from the table
        // below.
        PatchLibraryFixture::SetUp();
        //           name          collection  category  types         timbres      author fav    alpha
        makeLibrary ({ FixturePatch ("Alpha Pad", "Init",  "Pad",    "Bass,Lead,", "Warm,",      {}, true,  2),
                       FixturePatch ("Bass 2",    "User",  "Bass",   "Bass,",      "Warm,Dark,", {}, false, 1),
                       FixturePatch ("Bass 10",   "User",  "Bass",   "Lead,",      "Bright,",    {}, true),
                       FixturePatch ("dark PAD",  "Moods", "Init",   "Init,Pad,",  "",           {}, false),
                       FixturePatch ("Nothing",   "Misc",  "",       "",           ""),
                       FixturePatch ("lead",      "Live",  "Lead",   "Lead,",      "Bright,") });
        // Every expected string in these tests counts on all six patches being loaded, so a short
        // library stops the test here instead of failing case by case.
        ASSERT_EQ (library().mdLib.getNumChildren(), 6);
    }

    // Joins the row names in shown order with " | ", so no rows gives "" and the query for
    // collection "User" gives "Bass 2 | Bass 10"; each row's type is the patch name.
    juce::String shown (const Query& query, int sortType = PatchSortType::AtoZ)
    {
        juce::StringArray names;
        for (const auto& row : Filter::patchRows (library().mdLib, query, sortType))
            names.add (row.getType().toString());
        return names.joinIntoString (" | ");
    }

    // Tag lists default to OR mode and the search to empty, so most cases only pass the four
    // lists.
    static Query make (juce::StringArray col, juce::StringArray cat, juce::StringArray ty, juce::StringArray ti,
                       bool typesAnd = false, bool timbresAnd = false, juce::String search = {})
    {
        Query q;
        q.collections = col;
        q.categories = cat;
        q.types = ty;
        q.timbres = ti;
        q.typesAnd = typesAnd;
        q.timbresAnd = timbresAnd;
        q.searchFieldText = search;
        return q;
    }
};

// A list holding "ALL" lets every patch through, even when other names sit beside it, as the "ALL
// beside a name" case shows.
const juce::StringArray all { "ALL" };
} // namespace

TEST_F (LibraryFilter, PatchListFollowsTheFiltersTagModesAndSearch)
{
    struct Case { const char* what; Query query; const char* expected; };
    // Empty lists act like "ALL", and collection names must match exactly. The search ignores
    // letter case and matches any part of the name. A leading "~" searches the whole library and
    // ignores the lists. The A to Z order is natural and ignores case, so "Bass 2" comes before
    // "Bass 10" and "dark PAD" before "lead".
    const Case cases[] = {
        { "nothing selected",             make ({}, {}, {}, {}),                     "Alpha Pad | Bass 2 | Bass 10 | dark PAD | lead | Nothing" },
        { "ALL everywhere",               make (all, all, all, all),                 "Alpha Pad | Bass 2 | Bass 10 | dark PAD | lead | Nothing" },
        { "ALL beside a name",            make ({ "ALL", "User" }, all, all, all),   "Alpha Pad | Bass 2 | Bass 10 | dark PAD | lead | Nothing" },
        { "one collection",               make ({ "User" }, all, all, all),          "Bass 2 | Bass 10" },
        { "two collections",              make ({ "User", "Moods" }, all, all, all), "Bass 2 | Bass 10 | dark PAD" },
        { "collection is exact",          make ({ "user" }, all, all, all),          "" },
        { "category",                     make (all, { "Bass" }, all, all),          "Bass 2 | Bass 10" },
        { "types OR, A once",             make (all, all, { "Bass", "Lead" }, all),  "Alpha Pad | Bass 2 | Bass 10 | lead" },
        { "types AND",                    make (all, all, { "Bass", "Lead" }, all, true), "Alpha Pad" },
        { "Lead deselected, Bass stays",  make (all, all, { "Bass" }, all),          "Alpha Pad | Bass 2" },
        { "timbres OR",                   make (all, all, all, { "Warm", "Dark" }),  "Alpha Pad | Bass 2" },
        { "timbres AND",                  make (all, all, all, { "Warm", "Dark" }, false, true), "Bass 2" },
        { "all four lists together",      make ({ "User" }, { "Bass" }, { "Lead" }, { "Bright" }), "Bass 10" },
        { "lists that exclude each other",make ({ "Live" }, { "Bass" }, all, all),   "" },
        { "search in any letter case",    make (all, all, all, all, false, false, "pad"), "Alpha Pad | dark PAD" },
        { "search within the filters",    make ({ "User" }, all, all, all, false, false, "PAD"), "" },
        { "~ searches the whole library", make ({ "User" }, all, all, all, false, false, "~pad"), "Alpha Pad | dark PAD" },
        { "~ alone: whole library",       make ({ "User" }, all, all, all, false, false, "~"), "Alpha Pad | Bass 2 | Bass 10 | dark PAD | lead | Nothing" },
        { "search inside a word",         make (all, all, all, all, false, false, "ass 1"), "Bass 10" },
    };

    // Each failure is tagged with its case's label, so one bad case does not hide the rest.
    for (const auto& c : cases)
        EXPECT_EQ (shown (c.query), c.expected) << c.what;
}

TEST_F (LibraryFilter, SortOrders)
{
    struct Case { int sortType; const char* expected; };
    // Fav puts favourites (Alpha Pad, Bass 10) first, then A to Z. Alpha orders by the alpha value
    // (Bass 2 is 1, Alpha Pad is 2), then puts the patches with no alpha value after them, A to Z.
    for (const auto& c : { Case { PatchSortType::AtoZ,  "Alpha Pad | Bass 2 | Bass 10 | dark PAD | lead | Nothing" },
                           Case { PatchSortType::ZtoA,  "Nothing | lead | dark PAD | Bass 10 | Bass 2 | Alpha Pad" },
                           Case { PatchSortType::Fav,   "Alpha Pad | Bass 10 | Bass 2 | dark PAD | lead | Nothing" },
                           Case { PatchSortType::Alpha, "Bass 2 | Alpha Pad | Bass 10 | dark PAD | lead | Nothing" } })
        EXPECT_EQ (shown ({}, c.sortType), c.expected) << "sort " << c.sortType;

    // Any other id keeps the library's order.
    juce::StringArray libraryOrder;
    // Reads the names in the order the children are stored in the library, which is the order the
    // table in SetUp gives them.
    for (const auto& patch : library().mdLib)
        libraryOrder.add (patch["name"].toString());
    // 7 is none of the four sort ids, so the rows must come back unsorted.
    EXPECT_EQ (shown ({}, 7), libraryOrder.joinIntoString (" | "));
}

TEST_F (LibraryFilter, RowsCarryPathFavouriteAndAlphaAndLeaveTheLibraryAlone)
{
    // Deep snapshot, so the check at the end can show that neither filtering nor editing the rows
    // changed the library.
    const auto before = library().mdLib.createCopy();
    // Types "Bass" passes Alpha Pad (Bass,Lead) and Bass 2 (Bass); Bass 10 has only Lead.
    auto rows = Filter::patchRows (library().mdLib, make (all, all, { "Bass" }, all), PatchSortType::AtoZ);
    ASSERT_EQ (rows.getType().toString(), "Patch_VT");
    ASSERT_EQ (rows.getNumChildren(), 2);

    // In A to Z order Alpha Pad is row 0 and Bass 2 is row 1.
    const auto pad = rows.getChild (0), bass = rows.getChild (1);
    EXPECT_EQ (pad["path"].toString(), node ("Alpha Pad")["path"].toString());
    // The fav flag true becomes favourite 1, and false becomes 0.
    EXPECT_EQ ((int) pad["favourite"], 1);
    EXPECT_EQ ((int) pad["alpha"], 2);
    EXPECT_EQ ((int) bass["favourite"], 0);
    EXPECT_FALSE (rows.getChildWithName ("Bass 10").isValid());
    // Bass 10 was given no alpha value, so its row lacks the property rather than holding a
    // default.
    EXPECT_FALSE (Filter::patchRows (library().mdLib, {}, 1).getChildWithName ("Bass 10").hasProperty ("alpha"));

    // Editing and emptying the returned rows must leave the library equal to the snapshot, so the
    // rows are not shared with the library.
    rows.getChild (0).setProperty ("favourite", 0, nullptr);
    rows.removeAllChildren (nullptr);
    EXPECT_TRUE (library().mdLib.isEquivalentTo (before));
}

TEST_F (LibraryFilter, EachListOffersTheNamesOfThePatchesThatPassTheListsToItsLeft)
{
    using S = Filter::Stage;
    struct Case { const char* what; Query query; S stage; const char* expected; };
    // Each stage uses only the lists to its left, with the later lists empty. "ALL" always comes
    // first. Category "Init" and empty tags are never offered. Moods' only patch has types
    // Init,Pad, so it offers just Pad. Types AND leaves only Alpha Pad, so it offers only Warm,
    // while OR adds Bass 2's Dark and the Bright of Bass 10 and lead.
    const Case cases[] = {
        { "categories of all, Init never",     make (all, {}, {}, {}),                  S::category, "ALL | Bass | Lead | Pad" },
        { "categories of one collection",      make ({ "User" }, {}, {}, {}),           S::category, "ALL | Bass" },
        { "only Init: ALL alone",              make ({ "Moods" }, {}, {}, {}),          S::category, "ALL" },
        { "types of a collection",             make ({ "Moods" }, all, {}, {}),         S::types,    "ALL | Pad" },
        { "types after a category",            make (all, { "Pad" }, {}, {}),           S::types,    "ALL | Bass | Lead" },
        { "timbres after types AND",           make (all, all, { "Bass", "Lead" }, {}, true), S::timbres, "ALL | Warm" },
        { "timbres after types OR",            make (all, all, { "Bass", "Lead" }, {}), S::timbres,  "ALL | Bright | Dark | Warm" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Filter::listNames (library().mdLib, c.query, c.stage).joinIntoString (" | "), c.expected) << c.what;

    // Collections: every collection of the library, factory ones first in their order, then natural order.
    EXPECT_EQ (Filter::collectionNames (library().mdLib, manager->getFactoryCollectionOrder()).joinIntoString (" | "),
               "ALL | Init | Live | Misc | Moods | User");
    // A name in the given order that no patch uses ("Absent") is dropped, and the other
    // collections follow in natural order.
    EXPECT_EQ (Filter::collectionNames (library().mdLib, { "User", "Absent", "Init" }).joinIntoString (" | "),
               "ALL | User | Init | Live | Misc | Moods");
}

TEST (LibraryFilterNames, NaturalCaseBlindOrderOfOfferedNames)
{
    // Hand-built library without the fixture, to test how names are ordered and merged.
    juce::ValueTree library ("MD_LIB");
    // The duplicate "Pad 2" must be offered once, and "Init" and "" not at all.
    for (const auto* category : { "pad 10", "Pad 2", "bass", "Pad 2", "Init", "" })
        library.appendChild (juce::ValueTree ("Patch", { { "name", juce::String ("p") + category }, { "category", category } }), nullptr);
    // Ignoring case, natural order puts "bass" before "Pad 2" and "Pad 2" before "pad 10".
    EXPECT_EQ (Filter::listNames (library, {}, Filter::Stage::category).joinIntoString (" | "), "ALL | bass | Pad 2 | pad 10");
}

TEST_F (LibraryFilter, SearchTextAndSortOrderAreKept)
{
    auto state = VKJuce_UPB_GUIState::getOrCreate (*manager);
    // A leading "~" is dropped before storing, so "~" alone is stored as "" and a "~" inside the
    // text is kept.
    for (const auto& [typed, kept] : { std::pair { "pad", "pad" }, std::pair { "~pad", "pad" }, std::pair { "~", "" },
                                       std::pair { "", "" }, std::pair { "a~b", "a~b" } })
    {
        Filter::storeSearchText (*state, typed);
        EXPECT_EQ ((*state)["searchBarText"].toString(), kept) << typed;
    }

    // Before anything is stored, the stored sort type reads back as Alpha.
    EXPECT_EQ (Filter::storedSortType (*manager), PatchSortType::Alpha);
    Filter::storeSortType (*manager, PatchSortType::Fav);
    // The sort id is kept in the manager's patchSortState under "id", and storedSortType reads it
    // back from there.
    EXPECT_EQ ((int) manager->patchSortState["id"], PatchSortType::Fav);
    EXPECT_EQ (Filter::storedSortType (*manager), PatchSortType::Fav);
}
