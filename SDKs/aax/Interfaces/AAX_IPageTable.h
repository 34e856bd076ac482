/*
 * A pure abstract interface over a table of pages in which a parameter ID is mapped to a slot
 * addressed by page and index. It also holds a separate store of name variations per parameter,
 * each kept with a length. Read methods are const and report through reference out-parameters.
 * Insertion, removal, mapping and clearing are non-const.
 */
#pragma once
// The plug-in's view of a host page table.

#include "AAX.h"

class AAX_IString;

class AAX_IPageTable
{
public:
    virtual ~AAX_IPageTable() = default;

    virtual AAX_Result Clear() = 0;
    virtual AAX_Result Empty (AAX_CBoolean& outEmpty) const = 0;
    virtual AAX_Result GetNumPages (int32_t& outNumPages) const = 0;
    virtual AAX_Result InsertPage (int32_t iPage) = 0;
    virtual AAX_Result RemovePage (int32_t iPage) = 0;
    // The count is per page, so it takes the same page number that MapParameterID and
    // ClearMappedParameter pair with an index.
    virtual AAX_Result GetNumMappedParameterIDs (int32_t iPage, int32_t& outNumParameterIdentifiers) const = 0;
    virtual AAX_Result ClearMappedParameter (int32_t iPage, int32_t iIndex) = 0;
    virtual AAX_Result GetMappedParameterID (int32_t iPage, int32_t iIndex, AAX_IString& oParameterIdentifier) const = 0;
    virtual AAX_Result MapParameterID (AAX_CParamID iParameterIdentifier, int32_t iPage, int32_t iIndex) = 0;
    virtual AAX_Result GetNumParametersWithNameVariations (int32_t& oNumParameterIdentifiers) const = 0;
    // This walks the parameters that have variations by index, and
    // GetNumParametersWithNameVariations gives the bound.
    virtual AAX_Result GetNameVariationParameterIDAtIndex (int32_t iIndex, AAX_IString& oParameterIdentifier) const = 0;
    virtual AAX_Result GetNumNameVariationsForParameter (AAX_CParamID iParameterIdentifier, int32_t& oNumVariations) const = 0;
    // This returns both the variation and its stored length, so iterating indices yields each
    // length paired with its text.
    virtual AAX_Result GetParameterNameVariationAtIndex (AAX_CParamID iParameterIdentifier, int32_t iIndex,
                                                         AAX_IString& oNameVariation, int32_t& oLength) const = 0;
    // This looks up by length instead of by index, matching the iLength that
    // SetParameterNameVariation stores with the text.
    virtual AAX_Result GetParameterNameVariationOfLength (AAX_CParamID iParameterIdentifier, int32_t iLength,
                                                          AAX_IString& oNameVariation) const = 0;
    virtual AAX_Result ClearParameterNameVariations() = 0;
    virtual AAX_Result ClearNameVariationsForParameter (AAX_CParamID iParameterIdentifier) = 0;
    virtual AAX_Result SetParameterNameVariation (AAX_CParamID iParameterIdentifier, const AAX_IString& iNameVariation,
                                                  int32_t iLength) = 0;
};
