// The list orders: A to Z and Z to A with "ALL" first, the collection order, favourites first and
// the alpha set first, on real list trees sorted the way the lists sort them.

#include "VK_Shared_Lib/patchbrowser/ListboxSorter.h"

#include <gtest/gtest.h>

namespace
{
// The name becomes the child's type, and the properties are copied onto the child.
struct Item
{
    juce::String name;
    juce::NamedValueSet properties;
};

// Children keep the order of the items, so a sort that does nothing shows the input order
// unchanged.
juce::ValueTree makeList (std::initializer_list<Item> items)
{
    juce::ValueTree list ("Test_VT");
    for (const auto& item : items)
    {
        juce::ValueTree child { juce::Identifier (item.name) };
        for (const auto& p : item.properties)
            child.setProperty (p.name, p.value, nullptr);
        list.appendChild (child, nullptr);
    }
    return list;
}

juce::StringArray names (const juce::ValueTree& list)
{
    juce::StringArray result;
    for (const auto& child : list)
        result.add (child.getType().toString());
    return result;
}

// The ValueTree is taken by value, but a ValueTree copy refers to the same tree, so the sort
// reorders the caller's tree too. The false argument does not promise to keep the order of items
// that compare equal.
template <typename Comparator>
juce::StringArray sorted (juce::ValueTree list)
{
    Comparator comparator;
    list.sort (comparator, nullptr, false);
    return names (list);
}

juce::NamedValueSet with (const char* key, juce::var value)
{
    juce::NamedValueSet set;
    set.set (key, value);
    return set;
}
} // namespace

TEST (ListboxSorter, NameOrdersKeepAllFirstAndCompareNaturallyWithoutCase)
{
    // A fresh list is built for each sort because sorting reorders the shared tree. The order is
    // natural and ignores case, so "Bass 2" comes before "bass 10", while "ALL" leads in both
    // directions.
    const auto list = [] { return makeList ({ { "bass 10", {} }, { "ALL", {} }, { "Bass 2", {} }, { "arp", {} } }); };
    EXPECT_EQ (sorted<ListboxSorter::AtoZ> (list()), (juce::StringArray { "ALL", "arp", "Bass 2", "bass 10" }));
    EXPECT_EQ (sorted<ListboxSorter::ZtoA> (list()), (juce::StringArray { "ALL", "bass 10", "Bass 2", "arp" }));
}

TEST (ListboxSorter, CollectionsAllThenFactoryOrderThenNames)
{
    // "ALL" comes first, then collections with a "colOrder", then the rest by name.
    auto list = makeList ({ { "User", {} }, { "Acid", {} }, { "Init", with ("colOrder", 0) }, { "ALL", {} } });
    EXPECT_EQ (sorted<ListboxSorter::Collection> (list), (juce::StringArray { "ALL", "Init", "Acid", "User" }));

    // Several factory collections follow their order, not their names.
    auto factory = makeList ({ { "Zed", with ("colOrder", 1) }, { "Mid", {} }, { "Alp", with ("colOrder", 2) }, { "Init", with ("colOrder", 0) } });
    // "Zed" (order 1) comes before "Alp" (order 2) because the order number wins over the name.
    // "Mid" has no order, so it comes last.
    EXPECT_EQ (sorted<ListboxSorter::Collection> (factory), (juce::StringArray { "Init", "Zed", "Alp", "Mid" }));
}

TEST (ListboxSorter, FavouritesFirstThenAlphaSetFirst)
{
    auto favourites = makeList ({ { "Beta", with ("favourite", 0) }, { "Zeta", with ("favourite", 1) },
                                  { "Gamma", with ("favourite", false) }, { "alpha", with ("favourite", true) } });
    // "favourite" given as true or 1 counts as a favourite, while 0 and false do not. Within each
    // group the names decide.
    EXPECT_EQ (sorted<ListboxSorter::Fav> (favourites), (juce::StringArray { "alpha", "Zeta", "Beta", "Gamma" }));

    auto alphas = makeList ({ { "Aaa", {} }, { "One", with ("alpha", 2) }, { "Two", with ("alpha", 1) }, { "Bbb", {} } });
    // Lower "alpha" numbers come first, and items without one follow by name.
    EXPECT_EQ (sorted<ListboxSorter::Alpha> (alphas), (juce::StringArray { "Two", "One", "Aaa", "Bbb" }));
}

TEST (ListboxSorter, ComparatorSignsFollowTheTable)
{
    struct Case
    {
        const char* what;
        int (*compare) (const juce::ValueTree&, const juce::ValueTree&);
        Item a, b;
        int expectedSign;
    };

    const auto atoz = [] (const juce::ValueTree& a, const juce::ValueTree& b) { return ListboxSorter::AtoZ().compareElements (a, b); };
    const auto ztoa = [] (const juce::ValueTree& a, const juce::ValueTree& b) { return ListboxSorter::ZtoA().compareElements (a, b); };
    const auto col = [] (const juce::ValueTree& a, const juce::ValueTree& b) { return ListboxSorter::Collection().compareElements (a, b); };
    const auto fav = [] (const juce::ValueTree& a, const juce::ValueTree& b) { return ListboxSorter::Fav().compareElements (a, b); };
    const auto alpha = [] (const juce::ValueTree& a, const juce::ValueTree& b) { return ListboxSorter::Alpha().compareElements (a, b); };

    // Only the sign is checked. For example, equal "colOrder" or "alpha" values give a positive
    // result rather than 0.
    const Case cases[] = {
        { "A-Z: names equal but for case", atoz, { "Pad", {} }, { "pad", {} }, 0 },
        { "A-Z: Pad 2 before Pad 10", atoz, { "Pad 2", {} }, { "Pad 10", {} }, -1 },
        { "Z-A: ALL stays first", ztoa, { "ALL", {} }, { "Zzz", {} }, -1 },
        { "Z-A: ALL second", ztoa, { "Zzz", {} }, { "ALL", {} }, 1 },
        { "collection: equal orders are not before", col, { "A", with ("colOrder", 3) }, { "B", with ("colOrder", 3) }, 1 },
        { "collection: ordered before unordered", col, { "Zzz", with ("colOrder", 5) }, { "Aaa", {} }, -1 },
        { "favourites: int and bool read alike", fav, { "B", with ("favourite", 1) }, { "A", with ("favourite", true) }, 1 },
        { "favourites: missing counts as not", fav, { "A", {} }, { "B", with ("favourite", 1) }, 1 },
        { "favourites: ALL has no special place", fav, { "ALL", {} }, { "A", with ("favourite", 1) }, 1 },
        { "alpha: equal numbers are not before", alpha, { "A", with ("alpha", 4) }, { "B", with ("alpha", 4) }, 1 },
        { "alpha: alpha 0 before none", alpha, { "Zzz", with ("alpha", 0) }, { "Aaa", {} }, -1 },
    };

    for (const auto& c : cases)
    {
        auto list = makeList ({ c.a, c.b });
        const auto result = c.compare (list.getChild (0), list.getChild (1));
        // The raw result is reduced to -1, 0 or 1, so a return of -5 counts as -1.
        EXPECT_EQ ((result > 0) - (result < 0), c.expectedSign) << c.what;
    }
}
