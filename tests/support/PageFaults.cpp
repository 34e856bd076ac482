// Page faults of the calling thread, from getrusage (RUSAGE_THREAD) on Linux.
#include "PageFaults.h"

#if defined(__linux__)
#include <sys/resource.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces sanitizers with these macros and Clang through __has_feature; either sets the flag
// that selects the uncounted stubs below.
#define KRV_FAULTS_UNDER_SANITIZER 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KRV_FAULTS_UNDER_SANITIZER 1
#endif
#endif

namespace krvtest
{
#if defined(__linux__) && ! defined(KRV_FAULTS_UNDER_SANITIZER)
bool pageFaultsCounted() noexcept { return true; }

long threadMinorFaults() noexcept
{
    rusage usage {};
    // A failed call reads as 0 faults, as on platforms where nothing is counted.
    if (getrusage (RUSAGE_THREAD, &usage) != 0)
        return 0;
    return usage.ru_minflt;
}
#else
bool pageFaultsCounted() noexcept { return false; }
long threadMinorFaults() noexcept { return 0; }
#endif
} // namespace krvtest
