#pragma once

// The orders of the browser's lists. A list keeps its items as children of a value tree whose type
// is the item's text; these comparators sort such trees with juce::ValueTree::sort (negative: the
// first goes before the second). Message thread, like the lists.

#include "VKJuce_UPB_Identifiers.h"

#include <juce_data_structures/juce_data_structures.h>

/** The sort ids of the patch list and the tag lists (the library panel's sort menu uses them). */
struct PatchSortType
{
    static constexpr int AtoZ  = 1; ///< "A - Z"
    static constexpr int ZtoA  = 2; ///< "Z - A"
    static constexpr int Fav   = 3; ///< "Favourites"
    static constexpr int Alpha = 4; ///< "Alpha Patches"
};

struct ListboxSorter
{
    /** Case-blind natural order of the two items' texts (digit runs compare by value: Pad 2 < Pad 10). */
    static int natural (const juce::ValueTree& a, const juce::ValueTree& b)
    {
        return a.getType().toString().toLowerCase().compareNatural (b.getType().toString().toLowerCase());
    }

    /** The numeric difference of two property values, as a sign. */
    static double difference (const juce::var& a, const juce::var& b) { return (double) a - (double) b; }

    /** "ALL" first; then the natural order. */
    struct AtoZ
    {
        int compareElements (const juce::ValueTree& a, const juce::ValueTree& b) const
        {
            if (a.getType() == noFilterID) return -1;
            if (b.getType() == noFilterID) return 1;
            return natural (a, b);
        }
    };

    /** "ALL" first; then the natural order reversed. */
    struct ZtoA
    {
        int compareElements (const juce::ValueTree& a, const juce::ValueTree& b) const
        {
            if (a.getType() == noFilterID) return -1;
            if (b.getType() == noFilterID) return 1;
            return natural (b, a);
        }
    };

    /** "ALL", then the factory collections by their "colOrder", then the others in natural order. */
    struct Collection
    {
        int compareElements (const juce::ValueTree& a, const juce::ValueTree& b) const
        {
            if (a.getType() == noFilterID) return -1;
            if (b.getType() == noFilterID) return 1;

            const bool aOrdered = a.hasProperty (colOrderID), bOrdered = b.hasProperty (colOrderID);
            if (aOrdered && bOrdered) return difference (a[colOrderID], b[colOrderID]) < 0.0 ? -1 : 1;
            if (aOrdered) return -1;
            if (bOrdered) return 1;
            return natural (a, b);
        }
    };

    /** Favourites first, each group in natural order. */
    struct Fav
    {
        int compareElements (const juce::ValueTree& a, const juce::ValueTree& b) const
        {
            if ((bool) a[favID] == (bool) b[favID])
                return natural (a, b);
            return difference (a[favID], b[favID]) > 0.0 ? -1 : 1;
        }
    };

    /** Patches with an "alpha" number first, ascending; the others after them in natural order. */
    struct Alpha
    {
        int compareElements (const juce::ValueTree& a, const juce::ValueTree& b) const
        {
            const bool aAlpha = a.hasProperty (alphaID), bAlpha = b.hasProperty (alphaID);
            if (aAlpha && bAlpha) return difference (a[alphaID], b[alphaID]) < 0.0 ? -1 : 1;
            if (aAlpha) return -1;
            if (bAlpha) return 1;
            return natural (a, b);
        }
    };
};
