/*
 * Wraps a host property map. Instances come only from Create or Acquire, because the constructor
 * is private, and each factory runs one of the two Init helpers. Integer values, pointer values
 * and arrays of plug-in ID triads are set, read and removed by property key.
 */
#pragma once
// Plug-in side of a host property map.

#include "AAX_IPropertyMap.h"
#include "AAX_IACFDescription.h"

#include <map>
#include <set>

class AAX_VPropertyMap : public AAX_IPropertyMap
{
public:
    /** A new map made by the host's factory on this context; null without a context or factory. */
    static AAX_VPropertyMap* Create (IACFUnknown* inHostContext);
    /** A new map on a property map the host handed out. */
    static AAX_VPropertyMap* Acquire (IACFUnknown* inPropertyMapUnknown);

    ~AAX_VPropertyMap() override;

    AAX_CBoolean GetProperty (AAX_EProperty inProperty, AAX_CPropertyValue* outValue) const override;
    AAX_CBoolean GetPointerProperty (AAX_EProperty inProperty, const void** outValue) const override;
    AAX_Result AddProperty (AAX_EProperty inProperty, AAX_CPropertyValue inValue) override;
    AAX_Result AddPointerProperty (AAX_EProperty inProperty, const void* inValue) override;
    AAX_Result AddPointerProperty (AAX_EProperty inProperty, const char* inValue) override;
    AAX_Result RemoveProperty (AAX_EProperty inProperty) override;
    // inPluginIDs points to inNumPluginIDs triads.
    AAX_Result AddPropertyWithIDArray (AAX_EProperty inProperty, const AAX_SPlugInIdentifierTriad* inPluginIDs, uint32_t inNumPluginIDs) override;
    AAX_CBoolean GetPropertyWithIDArray (AAX_EProperty inProperty, const AAX_SPlugInIdentifierTriad** outPluginIDs, uint32_t* outNumPluginIDs) const override;
    IACFUnknown* GetIUnknown() override;

    AAX_VPropertyMap (const AAX_VPropertyMap&) = delete;
    AAX_VPropertyMap& operator= (const AAX_VPropertyMap&) = delete;

private:
    // Private, so every instance passes through Create or Acquire.
    AAX_VPropertyMap() = default;
    // InitWithFactory starts from the host's factory, and InitWithPropertyMap starts from an
    // existing map's unknown; both take the host context.
    void InitWithFactory (IACFComponentFactory* inFactory, IACFUnknown* inHostContext);
    void InitWithPropertyMap (IACFUnknown* inPropertyMapUnknown, IACFUnknown* inHostContext);

    AAX_IACFPropertyMap* mIPropertyMap = nullptr;
    AAX_IACFPropertyMap_V2* mIPropertyMapV2 = nullptr;
    AAX_IACFPropertyMap_V3* mIPropertyMapV3 = nullptr;
    AAX_IACFDescriptionHost* mIDescriptionHost = nullptr;
    // A std::map, so it holds at most one cached pointer value per property key.
    std::map<AAX_EProperty, const void*> mLocalPointerPropertyCache;
};
