#pragma once
// The plug-in's parameters in registration order and by identifier; owner of the parameter objects.

#include "AAX_IParameter.h"

#include <map>
#include <string>
#include <vector>

class AAX_IAutomationDelegate;

class AAX_CParameterManager
{
public:
    AAX_CParameterManager() = default;
    ~AAX_CParameterManager();

    AAX_CParameterManager (const AAX_CParameterManager&) = delete;
    AAX_CParameterManager& operator= (const AAX_CParameterManager&) = delete;

    void Initialize (AAX_IAutomationDelegate* iAutomationDelegateUnknown);

    /** Takes over the parameter. A parameter whose identifier is already held is refused and destroyed. */
    void AddParameter (AAX_IParameter* param);
    void RemoveAllParameters();

    int32_t NumParameters() const;
    AAX_IParameter* GetParameterByID (AAX_CParamID identifier);
    const AAX_IParameter* GetParameterByID (AAX_CParamID identifier) const;
    int32_t GetParameterIndex (AAX_CParamID identifier) const;
    AAX_IParameter* GetParameter (int32_t index);
    const AAX_IParameter* GetParameter (int32_t index) const;

private:
    AAX_IAutomationDelegate* mAutomationDelegate = nullptr;
    std::vector<AAX_IParameter*> mParameters;
    std::map<std::string, AAX_IParameter*> mParametersMap;
};
