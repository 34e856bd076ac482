/*
 * Answers about one feature for the plug-in: its support level, its property map and its UID.
 */
#pragma once
// Plug-in side of the host's information about one feature.

#include "AAX_IFeatureInfo.h"
#include "AAX_IACFDescription.h"

class AAX_VFeatureInfo : public AAX_IFeatureInfo
{
public:
    AAX_VFeatureInfo (IACFUnknown* pUnknown, const AAX_Feature_UID& inFeatureID);
    ~AAX_VFeatureInfo() override;

    AAX_Result SupportLevel (AAX_ESupportLevel& oSupportLevel) const override;
    const AAX_IPropertyMap* AcquireProperties() const override;
    const AAX_Feature_UID& ID() const override;

    AAX_VFeatureInfo (const AAX_VFeatureInfo&) = delete;
    AAX_VFeatureInfo& operator= (const AAX_VFeatureInfo&) = delete;

private:
    // Stored by value, so the reference that ID returns stays valid for the object's lifetime.
    AAX_Feature_UID mFeatureID;
    AAX_IACFFeatureInfo* mIFeature = nullptr;
};
