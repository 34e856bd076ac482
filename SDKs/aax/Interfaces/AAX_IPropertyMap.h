/*
 * A pure abstract map from AAX_EProperty keys to plain values, pointers or arrays of plug-in
 * identifier triads. Getters return AAX_CBoolean and write through out-pointers, while the add and
 * remove calls return AAX_Result.
 */
#pragma once
// Numbered properties of a description (plug-in side).

#include "AAX.h"

class AAX_IPropertyMap
{
public:
    virtual ~AAX_IPropertyMap() = default;

    virtual AAX_CBoolean GetProperty (AAX_EProperty inProperty, AAX_CPropertyValue* outValue) const = 0;
    virtual AAX_CBoolean GetPointerProperty (AAX_EProperty inProperty, const void** outValue) const = 0;
    virtual AAX_Result AddProperty (AAX_EProperty inProperty, AAX_CPropertyValue inValue) = 0;
    virtual AAX_Result AddPointerProperty (AAX_EProperty inProperty, const void* inValue) = 0;
    // A string argument selects this overload over the const void* one because it is an exact
    // match.
    virtual AAX_Result AddPointerProperty (AAX_EProperty inProperty, const char* inValue) = 0;
    virtual AAX_Result RemoveProperty (AAX_EProperty inProperty) = 0;
    // inPluginIDs is read as inNumPluginIDs triads, and GetPropertyWithIDArray hands back an array
    // and count in the same two-part form.
    virtual AAX_Result AddPropertyWithIDArray (AAX_EProperty inProperty, const AAX_SPlugInIdentifierTriad* inPluginIDs, uint32_t inNumPluginIDs) = 0;
    virtual AAX_CBoolean GetPropertyWithIDArray (AAX_EProperty inProperty, const AAX_SPlugInIdentifierTriad** outPluginIDs, uint32_t* outNumPluginIDs) const = 0;
    virtual IACFUnknown* GetIUnknown() = 0;
};
