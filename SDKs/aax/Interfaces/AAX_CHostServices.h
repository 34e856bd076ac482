#pragma once
// The process-wide access point for traces and assertion reports. Between start-up and shut-down
// everything goes to the host; before and after, it is dropped silently and reports success.

#include "AAX.h"

class IACFUnknown;
class AAX_VHostServices;

class AAX_CHostServices
{
public:
    static void Set (IACFUnknown* pUnkHost);
    static AAX_Result HandleAssertFailure (const char* iFile, int32_t iLine, const char* iNote, int32_t iFlags = 1);
    static AAX_Result Trace (AAX_ETracePriorityHost iPriority, const char* iMessage, ...)
#if defined (__GNUC__)
        __attribute__ ((format (printf, 2, 3)))
#endif
        ;

    /** Result when a trace message cannot be formatted. */
    static constexpr AAX_Result kTraceFormatError = -20051;

private:
    static AAX_VHostServices* sHostServices;
};

/** The library's own assertion reports (flags 1); execution continues. */
#define AAX_REPORT_ASSERT(noteText) AAX_CHostServices::HandleAssertFailure (__FILE__, __LINE__, noteText, 1)
