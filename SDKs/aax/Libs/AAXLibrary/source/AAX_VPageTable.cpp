/*
 * Wraps a host page table, which holds the pages of parameter IDs mapped to slots and, through
 * version 2, the name variations of each parameter. Both interface versions are queried from one
 * host object at construction and released at destruction. Every method is a single forward, with
 * AAX_ERROR_UNIMPLEMENTED when the needed version is absent.
 */
#include "AAX_VPageTable.h"
#include "AAX_ACFQuery.h"
#include "AAX_UIDs.h"

AAX_VPageTable::AAX_VPageTable (IACFUnknown* pUnknown)
{
    mIPageTable = AAX::QueryHostInterface<AAX_IACFPageTable> (pUnknown, IID_IAAXPageTableV1);
    mIPageTableV2 = AAX::QueryHostInterface<AAX_IACFPageTable_V2> (pUnknown, IID_IAAXPageTableV2);
}

AAX_VPageTable::~AAX_VPageTable()
{
    AAX::ReleaseHostInterface (mIPageTableV2);
    AAX::ReleaseHostInterface (mIPageTable);
}

// Unlike the controller and transport wrappers, this macro reports AAX_ERROR_UNIMPLEMENTED even
// when the version 1 interface is missing.
#define AAX_FORWARD_PT(iface, call) return (iface) != nullptr ? (iface)->call : AAX_ERROR_UNIMPLEMENTED

// The page and slot methods use version 1. Indices and IDs pass through with no range checking
// here.
AAX_Result AAX_VPageTable::Clear() { AAX_FORWARD_PT (mIPageTable, Clear()); }
AAX_Result AAX_VPageTable::Empty (AAX_CBoolean& e) const { AAX_FORWARD_PT (mIPageTable, Empty (e)); }
AAX_Result AAX_VPageTable::GetNumPages (int32_t& n) const { AAX_FORWARD_PT (mIPageTable, GetNumPages (n)); }
AAX_Result AAX_VPageTable::InsertPage (int32_t p) { AAX_FORWARD_PT (mIPageTable, InsertPage (p)); }
AAX_Result AAX_VPageTable::RemovePage (int32_t p) { AAX_FORWARD_PT (mIPageTable, RemovePage (p)); }
AAX_Result AAX_VPageTable::GetNumMappedParameterIDs (int32_t p, int32_t& n) const { AAX_FORWARD_PT (mIPageTable, GetNumMappedParameterIDs (p, n)); }
AAX_Result AAX_VPageTable::ClearMappedParameter (int32_t p, int32_t i) { AAX_FORWARD_PT (mIPageTable, ClearMappedParameter (p, i)); }
AAX_Result AAX_VPageTable::GetMappedParameterID (int32_t p, int32_t i, AAX_IString& s) const { AAX_FORWARD_PT (mIPageTable, GetMappedParameterID (p, i, s)); }
AAX_Result AAX_VPageTable::MapParameterID (AAX_CParamID id, int32_t p, int32_t i) { AAX_FORWARD_PT (mIPageTable, MapParameterID (id, p, i)); }
// The name-variation methods use only version 2, so a version 1 host table supports mapping but
// not name variations.
AAX_Result AAX_VPageTable::GetNumParametersWithNameVariations (int32_t& n) const { AAX_FORWARD_PT (mIPageTableV2, GetNumParametersWithNameVariations (n)); }
AAX_Result AAX_VPageTable::GetNameVariationParameterIDAtIndex (int32_t i, AAX_IString& s) const { AAX_FORWARD_PT (mIPageTableV2, GetNameVariationParameterIDAtIndex (i, s)); }
AAX_Result AAX_VPageTable::GetNumNameVariationsForParameter (AAX_CParamID id, int32_t& n) const { AAX_FORWARD_PT (mIPageTableV2, GetNumNameVariationsForParameter (id, n)); }
AAX_Result AAX_VPageTable::GetParameterNameVariationAtIndex (AAX_CParamID id, int32_t i, AAX_IString& s, int32_t& l) const { AAX_FORWARD_PT (mIPageTableV2, GetParameterNameVariationAtIndex (id, i, s, l)); }
AAX_Result AAX_VPageTable::GetParameterNameVariationOfLength (AAX_CParamID id, int32_t l, AAX_IString& s) const { AAX_FORWARD_PT (mIPageTableV2, GetParameterNameVariationOfLength (id, l, s)); }
AAX_Result AAX_VPageTable::ClearParameterNameVariations() { AAX_FORWARD_PT (mIPageTableV2, ClearParameterNameVariations()); }
AAX_Result AAX_VPageTable::ClearNameVariationsForParameter (AAX_CParamID id) { AAX_FORWARD_PT (mIPageTableV2, ClearNameVariationsForParameter (id)); }
AAX_Result AAX_VPageTable::SetParameterNameVariation (AAX_CParamID id, const AAX_IString& s, int32_t l) { AAX_FORWARD_PT (mIPageTableV2, SetParameterNameVariation (id, s, l)); }
