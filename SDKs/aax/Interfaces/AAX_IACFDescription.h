/*
 * Declares the host-side objects a plug-in fills in while it describes itself: a collection of
 * effects, each effect's descriptor, its components' descriptors, property maps, and feature
 * queries. Each class has only pure virtual operations, so the order of declaration is the order
 * of entries and must not change. A versioned class adds its entries after its base's, so an
 * object of the newer version also serves callers of the older one. Every operation reports
 * through AAX_Result, except the property getters, which return AAX_CBoolean.
 */
#pragma once
// The host's description objects, as tables of operations in the host's order.

#include "AAX.h"

class AAX_IACFCollection : public IACFUnknown
{
public:
    // These entries must stay declared so that AddEffect and everything after it keep their
    // positions.
    virtual AAX_Result Reserved1() = 0; // four entries the library never calls
    virtual AAX_Result Reserved2() = 0;
    virtual AAX_Result Reserved3() = 0;
    virtual AAX_Result Reserved4() = 0;
    // Effects are added under an identifier string, with their descriptor passed as a plain
    // IACFUnknown.
    virtual AAX_Result AddEffect (const char* inEffectID, IACFUnknown* inEffectDescriptor) = 0;
    virtual AAX_Result SetManufacturerName (const char* inPackageName) = 0;
    virtual AAX_Result AddPackageName (const char* inPackageName) = 0;
    virtual AAX_Result SetPackageVersion (uint32_t inVersion) = 0;
    virtual AAX_Result SetProperties (IACFUnknown* inProperties) = 0;
};

// An effect descriptor gathers component descriptors, names, categories, procedure pointers,
// properties, resources and meter descriptions for one effect.
class AAX_IACFEffectDescriptor : public IACFUnknown
{
public:
    virtual AAX_Result AddComponent (IACFUnknown* inComponentDescriptor) = 0;
    virtual AAX_Result AddName (const char* inPlugInName) = 0;
    virtual AAX_Result AddCategory (uint32_t inCategory) = 0;
    // Links a category to the identifier of a parameter, unlike AddCategory, which takes the
    // category alone.
    virtual AAX_Result AddCategoryBypassParameter (uint32_t inCategory, AAX_CParamID inParamID) = 0;
    virtual AAX_Result AddProcPtr (void* inProcPtr, AAX_CProcPtrID inProcID) = 0;
    virtual AAX_Result SetProperties (IACFUnknown* inProperties) = 0;
    virtual AAX_Result AddResourceInfo (AAX_EResourceType inResourceType, const char* inInfo) = 0;
    virtual AAX_Result AddMeterDescription (AAX_CTypeID inMeterID, const char* inMeterName, IACFUnknown* inProperties) = 0;
};

// Only the control MIDI node entry is added here, so a caller must hold the object as the _V2 type
// to reach it.
class AAX_IACFEffectDescriptor_V2 : public AAX_IACFEffectDescriptor
{
public:
    // The name parameter is written as an array but is passed as a plain pointer.
    virtual AAX_Result AddControlMIDINode (AAX_CTypeID inNodeID, AAX_EMIDINodeType inNodeType, const char inNodeName[], uint32_t inChannelMask) = 0;
};

class AAX_IACFComponentDescriptor : public IACFUnknown
{
public:
    virtual AAX_Result Clear() = 0;
    virtual AAX_Result AddReservedField (AAX_CFieldIndex inFieldIndex, uint32_t inFieldType) = 0;
    virtual AAX_Result AddAudioIn (AAX_CFieldIndex inFieldIndex) = 0;
    virtual AAX_Result AddAudioOut (AAX_CFieldIndex inFieldIndex) = 0;
    virtual AAX_Result AddAudioBufferLength (AAX_CFieldIndex inFieldIndex) = 0;
    virtual AAX_Result AddSampleRate (AAX_CFieldIndex inFieldIndex) = 0;
    virtual AAX_Result AddClock (AAX_CFieldIndex inFieldIndex) = 0;
    virtual AAX_Result AddSideChainIn (AAX_CFieldIndex inFieldIndex) = 0;
    virtual AAX_Result AddDataInPort (AAX_CFieldIndex inFieldIndex, uint32_t inPacketSize, AAX_EDataInPortType inPortType) = 0;
    virtual AAX_Result AddAuxOutputStem (AAX_CFieldIndex inFieldIndex, int32_t inStemFormat, const char inNameUTF8[]) = 0;
    virtual AAX_Result AddPrivateData (AAX_CFieldIndex inFieldIndex, int32_t inDataSize, uint32_t inOptions) = 0;
    virtual AAX_Result AddDmaInstance (AAX_CFieldIndex inFieldIndex, AAX_EDmaMode inDmaMode) = 0;
    virtual AAX_Result AddMIDINode (AAX_CFieldIndex inFieldIndex, AAX_EMIDINodeType inNodeType, const char inNodeName[], uint32_t channelMask) = 0;
    // Takes the processing, init and background routines as function pointers in this module. The
    // new procedure's selector comes back through outProcID.
    virtual AAX_Result AddProcessProc_Native (AAX_CProcessProc inProcessProc, IACFUnknown* inProperties,
                                              AAX_CInstanceInitProc inInstanceInitProc, AAX_CBackgroundProc inBackgroundProc,
                                              AAX_CSelector* outProcID) = 0;
    // Unlike the native form, this one names a file and symbols as text rather than passing
    // pointers. It also returns the selector through its last argument.
    virtual AAX_Result AddProcessProc_TI (const char inDLLFileNameUTF8[], const char inProcessProcSymbol[], IACFUnknown* inProperties,
                                          const char inInstanceInitProcSymbol[], const char inBackgroundProcSymbol[],
                                          AAX_CSelector* outProcID) = 0;
    // inMeterIDs points to inMeterCount identifiers; the count is the only size given.
    virtual AAX_Result AddMeters (AAX_CFieldIndex inFieldIndex, const AAX_CTypeID* inMeterIDs, uint32_t inMeterCount) = 0;
};

class AAX_IACFComponentDescriptor_V2 : public AAX_IACFComponentDescriptor
{
public:
    virtual AAX_Result AddTemporaryData (AAX_CFieldIndex inFieldIndex, uint32_t inDataElementSize) = 0;
};

// The third version adds one entry that registers processing from a property map alone.
class AAX_IACFComponentDescriptor_V3 : public AAX_IACFComponentDescriptor_V2
{
public:
    // outProcIDs is a caller-supplied array whose size is given by inProcIDsSize.
    virtual AAX_Result AddProcessProc (IACFUnknown* inProperties, AAX_CSelector* outProcIDs, int32_t inProcIDsSize) = 0;
};

class AAX_IACFPropertyMap : public IACFUnknown
{
public:
    // Unlike the add and remove entries, GetProperty returns AAX_CBoolean rather than a result
    // code.
    virtual AAX_CBoolean GetProperty (AAX_EProperty inProperty, AAX_CPropertyValue* outValue) const = 0;
    virtual AAX_Result AddProperty (AAX_EProperty inProperty, AAX_CPropertyValue inValue) = 0;
    virtual AAX_Result RemoveProperty (AAX_EProperty inProperty) = 0;
};

class AAX_IACFPropertyMap_V2 : public AAX_IACFPropertyMap
{
public:
    // The ID-array form takes a pointer and a count. Its getter returns both through pointers to a
    // pointer and to a count.
    virtual AAX_Result AddPropertyWithIDArray (AAX_EProperty inProperty, const AAX_SPlugInIdentifierTriad* inPluginIDs, uint32_t inNumPluginIDs) = 0;
    virtual AAX_CBoolean GetPropertyWithIDArray (AAX_EProperty inProperty, const AAX_SPlugInIdentifierTriad** outPluginIDs, uint32_t* outNumPluginIDs) const = 0;
};

class AAX_IACFPropertyMap_V3 : public AAX_IACFPropertyMap_V2
{
public:
    // Pointer properties are stored and returned as untyped const void*.
    virtual AAX_CBoolean GetPointerProperty (AAX_EProperty inProperty, const void** outValue) const = 0;
    virtual AAX_Result AddPointerProperty (AAX_EProperty inProperty, const void* inValue) = 0;
};

class AAX_IACFDescriptionHost : public IACFUnknown
{
public:
    // The properties object for the given feature comes back through outFeatureProperties.
    virtual AAX_Result AcquireFeatureProperties (const AAX_Feature_UID& inFeatureID, IACFUnknown** outFeatureProperties) = 0;
};

class AAX_IACFFeatureInfo : public IACFUnknown
{
public:
    // The support level is returned through a reference rather than a pointer.
    virtual AAX_Result SupportLevel (AAX_ESupportLevel& oSupportLevel) const = 0;
    virtual AAX_Result AcquireProperties (IACFUnknown** outProperties) = 0;
};
