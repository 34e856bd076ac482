#pragma once
// A full name with abbreviations keyed by their length (at most one per length).

#include "AAX_CString.h"

#include <iterator>
#include <map>

class AAX_CStringAbbreviations
{
public:
    explicit AAX_CStringAbbreviations (const AAX_CString& primary) : mPrimary (primary) {}

    void SetPrimary (const AAX_CString& primary) { mPrimary = primary; }
    const AAX_CString& Primary() const { return mPrimary; }

    void Add (const AAX_CString& abbreviation) { mAbbreviations[abbreviation.Length()] = abbreviation; }
    void Clear() { mAbbreviations.clear(); }

    /** The full name when it fits, else the longest abbreviation that fits, else the shortest one. */
    const AAX_CString& Get (int32_t numCharacters) const
    {
        if (numCharacters < 0 || mAbbreviations.empty() || mPrimary.Length() <= static_cast<uint32_t> (numCharacters))
            return mPrimary;

        auto fitting = mAbbreviations.upper_bound (static_cast<uint32_t> (numCharacters));
        if (fitting == mAbbreviations.begin())
            return fitting->second;
        return std::prev (fitting)->second;
    }

private:
    AAX_CString mPrimary;
    std::map<uint32_t, AAX_CString> mAbbreviations;
};
