/*
 * Routes assertion failures, trace messages and stack traces to the host's services, which are
 * held in three interface versions.
 */
#pragma once
// Wrapper of the host's services, created through the host's component factory.

#include "AAX_IHostServices.h"
#include "AAX_IACFHostInterfaces.h"

class AAX_VHostServices : public AAX_IHostServices
{
public:
    explicit AAX_VHostServices (IACFUnknown* pUnknown);
    ~AAX_VHostServices() override;

    // The file, line and note describe the failed assertion; iFlags is passed along with them.
    AAX_Result HandleAssertFailure (const char* iFile, int32_t iLine, const char* iNote, int32_t iFlags) const override;
    AAX_Result Trace (int32_t iPriority, const char* iMessage) const override;
    // Takes two priorities, one for the message and one for the stack trace.
    AAX_Result StackTrace (int32_t iTracePriority, int32_t iStackTracePriority, const char* iMessage) const override;

    AAX_VHostServices (const AAX_VHostServices&) = delete;
    AAX_VHostServices& operator= (const AAX_VHostServices&) = delete;

private:
    AAX_IACFHostServices* mIACFHostServices = nullptr;
    AAX_IACFHostServices_V2* mIACFHostServicesV2 = nullptr;
    AAX_IACFHostServices_V3* mIACFHostServicesV3 = nullptr;
};
