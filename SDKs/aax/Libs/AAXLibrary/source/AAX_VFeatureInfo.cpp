/*
 * Wraps one host feature object, holding its feature-info interface and the ID it was requested
 * under. It answers support-level and property queries and returns AAX_ERROR_NULL_OBJECT or null
 * when the interface is missing.
 */
#include "AAX_VFeatureInfo.h"
#include "AAX_VPropertyMap.h"
#include "AAX_ACFQuery.h"
#include "AAX_UIDs.h"

AAX_VFeatureInfo::AAX_VFeatureInfo (IACFUnknown* pUnknown, const AAX_Feature_UID& inFeatureID)
    : mFeatureID (inFeatureID)
{
    mIFeature = AAX::QueryHostInterface<AAX_IACFFeatureInfo> (pUnknown, IID_IAAXFeatureInfoV1);
}

AAX_VFeatureInfo::~AAX_VFeatureInfo()
{
    AAX::ReleaseHostInterface (mIFeature);
}

AAX_Result AAX_VFeatureInfo::SupportLevel (AAX_ESupportLevel& oSupportLevel) const
{
    return mIFeature != nullptr ? mIFeature->SupportLevel (oSupportLevel) : AAX_ERROR_NULL_OBJECT;
}

// The returned map comes from AAX_VPropertyMap::Acquire, which uses the feature's property object
// as both the map and its host context. The caller receives that new object.
const AAX_IPropertyMap* AAX_VFeatureInfo::AcquireProperties() const
{
    if (mIFeature == nullptr)
        return nullptr;
    IACFUnknown* properties = nullptr;
    if (mIFeature->AcquireProperties (&properties) != AAX_SUCCESS || properties == nullptr)
        return nullptr;
    return AAX_VPropertyMap::Acquire (properties);
}

const AAX_Feature_UID& AAX_VFeatureInfo::ID() const
{
    return mFeatureID;
}
