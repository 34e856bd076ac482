#pragma once
// The component framework's own results, met at the edges of the library.

#include "acfbasetypes.h"

constexpr ACFRESULT ACF_OK            = 0;
constexpr ACFRESULT ACF_E_NOINTERFACE = static_cast<ACFRESULT> (0x80000004u); // interface not supported
constexpr ACFRESULT ACF_E_POINTER     = static_cast<ACFRESULT> (0x80000005u); // success reported, no interface given
constexpr ACFRESULT ACF_E_UNEXPECTED  = static_cast<ACFRESULT> (0x8000FFFFu); // an exception reached an entry point
