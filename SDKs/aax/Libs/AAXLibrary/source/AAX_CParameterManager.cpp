/*
 * Owns the plug-in's parameters and keeps them both in insertion order in a vector and in a map
 * keyed by identifier for lookup. Parameters are deleted by RemoveAllParameters or the destructor.
 * The automation delegate given to Initialize is handed only to parameters added after that call,
 * so Initialize must come first.
 */
#include "AAX_CParameterManager.h"

#include <cstring>

AAX_CParameterManager::~AAX_CParameterManager()
{
    RemoveAllParameters();
}

void AAX_CParameterManager::Initialize (AAX_IAutomationDelegate* iAutomationDelegateUnknown)
{
    mAutomationDelegate = iAutomationDelegateUnknown;
}

void AAX_CParameterManager::AddParameter (AAX_IParameter* param)
{
    if (param == nullptr)
        return;

    const std::string identifier (param->Identifier());
    // Identifiers must be unique; the first parameter added under a name is the one kept.
    if (mParametersMap.count (identifier) != 0)
    {
        delete param; // ownership was handed over; a refused duplicate must not leak
        return;
    }

    param->SetAutomationDelegate (mAutomationDelegate);
    mParameters.push_back (param);
    mParametersMap.emplace (identifier, param);
}

void AAX_CParameterManager::RemoveAllParameters()
{
    for (AAX_IParameter* param : mParameters)
        delete param;
    mParameters.clear();
    // The map holds the same pointers as the vector, so it is cleared rather than walked.
    mParametersMap.clear();
}

int32_t AAX_CParameterManager::NumParameters() const
{
    return static_cast<int32_t> (mParameters.size());
}

AAX_IParameter* AAX_CParameterManager::GetParameterByID (AAX_CParamID identifier)
{
    if (identifier == nullptr)
        return nullptr;
    const auto found = mParametersMap.find (identifier);
    return found != mParametersMap.end() ? found->second : nullptr;
}

const AAX_IParameter* AAX_CParameterManager::GetParameterByID (AAX_CParamID identifier) const
{
    // The non-const lookup changes nothing, so casting away const here only reuses it.
    return const_cast<AAX_CParameterManager*> (this)->GetParameterByID (identifier);
}

int32_t AAX_CParameterManager::GetParameterIndex (AAX_CParamID identifier) const
{
    if (identifier == nullptr)
        return -1;
    // Linear scan, so the index is the insertion position; an unknown identifier gives -1.
    for (size_t i = 0; i < mParameters.size(); ++i)
        if (std::strcmp (mParameters[i]->Identifier(), identifier) == 0)
            return static_cast<int32_t> (i);
    return -1;
}

AAX_IParameter* AAX_CParameterManager::GetParameter (int32_t index)
{
    if (index < 0 || index >= NumParameters())
        return nullptr;
    return mParameters[static_cast<size_t> (index)];
}

const AAX_IParameter* AAX_CParameterManager::GetParameter (int32_t index) const
{
    return const_cast<AAX_CParameterManager*> (this)->GetParameter (index);
}
