/*
 * Builds the collection that effect descriptions go into. NewDescriptor and NewPropertyMap hand
 * out objects that the collection keeps in its two sets, so those objects last as long as the
 * collection. AddEffect attaches a descriptor under an effect ID, and DescriptionHost exposes the
 * wrapper held in mDescriptionHost.
 */
#pragma once
// The plug-in's collection: creates the host's collection and owns every effect descriptor and
// property map made through it.

#include "AAX_ICollection.h"
#include "AAX_IACFDescription.h"
#include "AAX_VDescriptionHost.h"

#include <memory>
#include <set>

class AAX_VEffectDescriptor;
class AAX_VPropertyMap;

class AAX_VCollection : public AAX_ICollection
{
public:
    explicit AAX_VCollection (IACFUnknown* pUnkHost);
    ~AAX_VCollection() override;

    AAX_IEffectDescriptor* NewDescriptor() override;
    AAX_Result AddEffect (const char* inEffectID, AAX_IEffectDescriptor* inEffectDescriptor) override;
    AAX_Result SetManufacturerName (const char* inPackageName) override;
    AAX_Result AddPackageName (const char* inPackageName) override;
    AAX_Result SetPackageVersion (uint32_t inVersion) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_Result SetProperties (AAX_IPropertyMap* inProperties) override;
    AAX_IDescriptionHost* DescriptionHost() override;
    const AAX_IDescriptionHost* DescriptionHost() const override;
    IACFDefinition* HostDefinition() const override;

    /** The host's collection (no reference added). */
    IACFUnknown* GetIUnknown() const;

    // The sets hold raw pointers that this collection owns, so a copy would share them; copying is
    // therefore deleted.
    AAX_VCollection (const AAX_VCollection&) = delete;
    AAX_VCollection& operator= (const AAX_VCollection&) = delete;

private:
    IACFUnknown* mUnkHost = nullptr;
    AAX_IACFCollection* mIACFCollection = nullptr;
    // Held by unique_ptr, so the description-host wrapper is destroyed with the collection.
    std::unique_ptr<AAX_VDescriptionHost> mDescriptionHost;
    // These are the descriptors returned by NewDescriptor; AddEffect is given them through the
    // AAX_IEffectDescriptor base.
    std::set<AAX_VEffectDescriptor*> mEffectDescriptors;
    std::set<AAX_VPropertyMap*> mPropertyMaps;
};
