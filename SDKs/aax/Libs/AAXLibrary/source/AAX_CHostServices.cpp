/*
 * Keeps one process-wide host-services object, made from the host's interface pointer by Set and
 * freed by Set(nullptr), and sends assertion reports and formatted trace messages to it. While no
 * host object exists, both calls do nothing and report AAX_SUCCESS, so they may run before startup
 * or after shutdown.
 */
#include "AAX_CHostServices.h"
#include "AAX_VHostServices.h"

#include <cstdarg>
#include <cstdio>

AAX_VHostServices* AAX_CHostServices::sHostServices = nullptr;

void AAX_CHostServices::Set (IACFUnknown* pUnkHost)
{
    if (pUnkHost != nullptr)
    {
        // A second non-null host while one is held is ignored, and the first one stays in use.
        if (sHostServices == nullptr)
            sHostServices = new AAX_VHostServices (pUnkHost);
    }
    else if (sHostServices != nullptr)
    {
        delete sHostServices;
        sHostServices = nullptr;
    }
}

AAX_Result AAX_CHostServices::HandleAssertFailure (const char* iFile, int32_t iLine, const char* iNote, int32_t iFlags)
{
    if (sHostServices == nullptr)
        return AAX_SUCCESS;
    return sHostServices->HandleAssertFailure (iFile, iLine, iNote, iFlags);
}

AAX_Result AAX_CHostServices::Trace (AAX_ETracePriorityHost iPriority, const char* iMessage, ...)
{
    if (sHostServices == nullptr)
        return AAX_SUCCESS;

    char message[512]; // formatted on the caller's stack: safe on any thread, no allocation
    va_list args;
    va_start (args, iMessage);
    // Output longer than 511 characters is cut off and still terminated; only a format error gives
    // a negative count.
    const int written = std::vsnprintf (message, sizeof (message), iMessage, args);
    va_end (args);

    if (written < 0)
        return kTraceFormatError;
    return sHostServices->Trace (iPriority, message);
}
