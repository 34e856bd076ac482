/*
 * Lets the plug-in edit a host page table. Pages hold slots that map parameter IDs by page and
 * index. A separate store keeps name variations for each parameter, keyed by length. Operations
 * span two host interface versions, mIPageTable and mIPageTableV2.
 */
#pragma once
// Wrapper of a host page table.

#include "AAX_IPageTable.h"
#include "AAX_IACFHostInterfaces.h"

class AAX_VPageTable : public AAX_IPageTable
{
public:
    explicit AAX_VPageTable (IACFUnknown* pUnknown);
    ~AAX_VPageTable() override;

    AAX_Result Clear() override;
    AAX_Result Empty (AAX_CBoolean& outEmpty) const override;
    AAX_Result GetNumPages (int32_t& outNumPages) const override;
    AAX_Result InsertPage (int32_t iPage) override;
    AAX_Result RemovePage (int32_t iPage) override;
    AAX_Result GetNumMappedParameterIDs (int32_t iPage, int32_t& outNumParameterIdentifiers) const override;
    AAX_Result ClearMappedParameter (int32_t iPage, int32_t iIndex) override;
    // The ID is written into the caller's AAX_IString.
    AAX_Result GetMappedParameterID (int32_t iPage, int32_t iIndex, AAX_IString& oParameterIdentifier) const override;
    AAX_Result MapParameterID (AAX_CParamID iParameterIdentifier, int32_t iPage, int32_t iIndex) override;
    AAX_Result GetNumParametersWithNameVariations (int32_t& oNumParameterIdentifiers) const override;
    AAX_Result GetNameVariationParameterIDAtIndex (int32_t iIndex, AAX_IString& oParameterIdentifier) const override;
    AAX_Result GetNumNameVariationsForParameter (AAX_CParamID iParameterIdentifier, int32_t& oNumVariations) const override;
    // The by-index lookup returns both the variation and its length.
    // GetParameterNameVariationOfLength looks one up by length instead.
    AAX_Result GetParameterNameVariationAtIndex (AAX_CParamID iParameterIdentifier, int32_t iIndex,
                                                 AAX_IString& oNameVariation, int32_t& oLength) const override;
    AAX_Result GetParameterNameVariationOfLength (AAX_CParamID iParameterIdentifier, int32_t iLength,
                                                  AAX_IString& oNameVariation) const override;
    AAX_Result ClearParameterNameVariations() override;
    AAX_Result ClearNameVariationsForParameter (AAX_CParamID iParameterIdentifier) override;
    // Stores iNameVariation as the variation of length iLength for the parameter.
    AAX_Result SetParameterNameVariation (AAX_CParamID iParameterIdentifier, const AAX_IString& iNameVariation,
                                          int32_t iLength) override;

    /** The host's version-1 interface, or null. */
    const AAX_IACFPageTable* AsUnknown() const noexcept { return mIPageTable; }

    AAX_VPageTable (const AAX_VPageTable&) = delete;
    AAX_VPageTable& operator= (const AAX_VPageTable&) = delete;

private:
    // AsUnknown returns exactly this pointer, not the V2 one.
    AAX_IACFPageTable* mIPageTable = nullptr;
    AAX_IACFPageTable_V2* mIPageTableV2 = nullptr;
};
