/*
 * Supplies the plug-in's exported entry points. Startup sets up the host services and shutdown
 * tears them down. Registration builds a description collection, lets GetEffectDescriptions fill
 * it and hands the host's plug-in definition back. Registration catches every exception, traces it
 * and returns a result code instead.
 */
#include "AAX_Init.h"
#include "AAX_CheckedResult.h"
#include "AAX_CHostServices.h"
#include "AAX_Exception.h"
#include "AAX_VCollection.h"
#include "AAX_UIDs.h"
#include "CACFUnknown.h"

#include <exception>
#include <memory>

AAX_Result AAXRegisterPlugin (IACFUnknown* pUnkHost, IACFPluginDefinition** ppPluginDefinition)
{
    std::unique_ptr<AAX_VCollection> collection;
    try
    {
        collection = std::make_unique<AAX_VCollection> (pUnkHost);
        // Constructing or assigning this object throws on any code but AAX_SUCCESS, which is how
        // failures reach the handlers below.
        AAX_CheckedResult result (GetEffectDescriptions (collection.get()));

        IACFUnknown* hostCollection = collection->GetIUnknown();
        void* definition = nullptr;
        if (ppPluginDefinition == nullptr || hostCollection == nullptr
            || hostCollection->QueryInterface (IID_IACFPluginDefinition, &definition) != ACF_OK)
        {
            if (ppPluginDefinition != nullptr)
                *ppPluginDefinition = nullptr;
            // This assignment throws, so the line after it runs only when the query succeeded and
            // ppPluginDefinition is non-null.
            result = AAX_ERROR_NULL_OBJECT;
        }
        *ppPluginDefinition = static_cast<IACFPluginDefinition*> (definition);

        // The collection wrapper is released on every path, in each handler below as well, before
        // the result is returned.
        collection.reset();
        return AAX_SUCCESS;
    }
    catch (const AAX::Exception::ResultError& e)
    {
        collection.reset();
        AAX_CHostServices::Trace (AAX_eTracePriorityHost_Critical, "AAXRegisterPlugin exception caught: %s", e.What().c_str());
        // A result error returns its own code; every other exception becomes
        // AAX_ERROR_UNKNOWN_EXCEPTION.
        return e.Result();
    }
    catch (const AAX::Exception::Any& e)
    {
        collection.reset();
        AAX_CHostServices::Trace (AAX_eTracePriorityHost_Critical, "AAXRegisterPlugin exception caught: %s", e.What().c_str());
        return AAX_ERROR_UNKNOWN_EXCEPTION;
    }
    catch (const std::exception& e)
    {
        collection.reset();
        AAX_CHostServices::Trace (AAX_eTracePriorityHost_Critical, "AAXRegisterPlugin exception caught: %s", e.what());
        return AAX_ERROR_UNKNOWN_EXCEPTION;
    }
    catch (...)
    {
        collection.reset();
        AAX_CHostServices::Trace (AAX_eTracePriorityHost_Critical, "AAXRegisterPlugin exception caught: unknown");
        return AAX_ERROR_UNKNOWN_EXCEPTION;
    }
}

AAX_Result AAXRegisterComponent (IACFUnknown*, acfUInt32, IACFComponentDefinition** ppComponentDefinition)
{
    if (ppComponentDefinition != nullptr)
        *ppComponentDefinition = nullptr;
    return AAX_SUCCESS; // the plug-in registers no components
}

AAX_Result AAXGetClassFactory (IACFUnknown*, const acfCLSID&, const acfIID&, void** ppOut)
{
    if (ppOut != nullptr)
        *ppOut = nullptr;
    return AAX_ERROR_UNIMPLEMENTED; // there is no class factory
}

AAX_Result AAXCanUnloadNow (IACFUnknown*)
{
    return static_cast<AAX_Result> (CACFUnknown::GetActiveObjectCount());
}

AAX_Result AAXStartup (IACFUnknown* pUnkHost)
{
    // Trace does nothing until this call, so messages traced earlier are dropped.
    AAX_CHostServices::Set (pUnkHost);
    return AAX_SUCCESS;
}

AAX_Result AAXShutdown (IACFUnknown*)
{
    AAX_CHostServices::Set (nullptr);
    return AAX_SUCCESS;
}

AAX_Result AAXGetSDKVersion (uint64_t* oSDKVersion)
{
    if (oSDKVersion != nullptr)
        *oSDKVersion = 0x00000204013449EAull;
    return AAX_SUCCESS;
}
