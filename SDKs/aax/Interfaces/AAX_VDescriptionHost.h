/*
 * Holds the host's description host and its host definition. AcquireFeatureProperties answers
 * about one feature by its UID.
 */
#pragma once
// Plug-in side of the host's description host and definition.

#include "AAX_IDescriptionHost.h"
#include "AAX_IACFDescription.h"

class AAX_VDescriptionHost : public AAX_IDescriptionHost
{
public:
    explicit AAX_VDescriptionHost (IACFUnknown* pUnknown);
    ~AAX_VDescriptionHost() override;

    const AAX_IFeatureInfo* AcquireFeatureProperties (const AAX_Feature_UID& inFeatureID) const override;

    // Supported looks only at mDescriptionHost. HostDefinition returns mHostInformation, which is
    // a separate pointer and can be null on its own.
    bool Supported() const noexcept { return mDescriptionHost != nullptr; }
    IACFDefinition* HostDefinition() const noexcept { return mHostInformation; }

    AAX_VDescriptionHost (const AAX_VDescriptionHost&) = delete;
    AAX_VDescriptionHost& operator= (const AAX_VDescriptionHost&) = delete;

private:
    AAX_IACFDescriptionHost* mDescriptionHost = nullptr;
    IACFDefinition* mHostInformation = nullptr;
};
