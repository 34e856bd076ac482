#pragma once
// The entry functions behind the bundle's exported entry points.

#include "AAX.h"

class AAX_ICollection;

/** The plug-in framework's description callback: describes the plug-in's effects into the collection. */
AAX_Result GetEffectDescriptions (AAX_ICollection* outCollection);

AAX_Result AAXRegisterPlugin (IACFUnknown* pUnkHost, IACFPluginDefinition** ppPluginDefinition);
AAX_Result AAXRegisterComponent (IACFUnknown* pUnkHost, acfUInt32 index, IACFComponentDefinition** ppComponentDefinition);
AAX_Result AAXGetClassFactory (IACFUnknown* pUnkHost, const acfCLSID& clsid, const acfIID& iid, void** ppOut);
AAX_Result AAXCanUnloadNow (IACFUnknown* pUnkHost);
AAX_Result AAXStartup (IACFUnknown* pUnkHost);
AAX_Result AAXShutdown (IACFUnknown* pUnkHost);
AAX_Result AAXGetSDKVersion (uint64_t* oSDKVersion);
