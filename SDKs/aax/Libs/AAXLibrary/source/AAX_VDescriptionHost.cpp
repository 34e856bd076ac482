/*
 * Wraps the host's description interface and its definition interface, both queried from one host
 * object at construction and released at destruction.
 */
#include "AAX_VDescriptionHost.h"
#include "AAX_VFeatureInfo.h"
#include "AAX_ACFQuery.h"
#include "AAX_UIDs.h"

AAX_VDescriptionHost::AAX_VDescriptionHost (IACFUnknown* pUnknown)
{
    mDescriptionHost = AAX::QueryHostInterface<AAX_IACFDescriptionHost> (pUnknown, IID_IAAXDescriptionHostV1);
    mHostInformation = AAX::QueryHostInterface<IACFDefinition> (pUnknown, IID_IACFDefinition);
}

AAX_VDescriptionHost::~AAX_VDescriptionHost()
{
    AAX::ReleaseHostInterface (mHostInformation);
    AAX::ReleaseHostInterface (mDescriptionHost);
}

// Returns null when the description host is missing, when the host call fails or when it yields no
// feature. Otherwise it returns a new AAX_VFeatureInfo that wraps the feature and remembers the
// requested ID.
const AAX_IFeatureInfo* AAX_VDescriptionHost::AcquireFeatureProperties (const AAX_Feature_UID& inFeatureID) const
{
    if (mDescriptionHost == nullptr)
        return nullptr;
    IACFUnknown* feature = nullptr;
    if (mDescriptionHost->AcquireFeatureProperties (inFeatureID, &feature) != AAX_SUCCESS || feature == nullptr)
        return nullptr;
    return new AAX_VFeatureInfo (feature, inFeatureID);
}
