#pragma once

// Numbers in parameter texts are written and read with a decimal point, whatever locale the host
// gave the process: under a locale with a decimal comma, printf would show 0.5 as "0,5" and scanf
// would read "0.5" as 0. The texts' printf- and scanf-style conversions run under this guard.
// Any thread; it neither allocates nor locks once the "C" locale object exists (made at first use).

#include <clocale>
#include <locale.h>

namespace vantik
{
/** Switches the calling thread to the "C" locale for the guard's life, then back to what it had. */
class ScopedCLocale
{
public:
    ScopedCLocale() noexcept
    {
        if (auto c = cLocale(); c != (locale_t) 0)
            previous = ::uselocale (c);
    }

    ~ScopedCLocale()
    {
        if (previous != (locale_t) 0)
            ::uselocale (previous);
    }

    ScopedCLocale (const ScopedCLocale&) = delete;
    ScopedCLocale& operator= (const ScopedCLocale&) = delete;

private:
    static locale_t cLocale() noexcept
    {
        static const locale_t c = ::newlocale (LC_ALL_MASK, "C", (locale_t) 0);
        return c;
    }

    locale_t previous = (locale_t) 0;
};
} // namespace vantik
