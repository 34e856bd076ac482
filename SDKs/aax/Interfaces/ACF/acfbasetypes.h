#pragma once
// Base types of the component framework through which the AAX host and the plug-in meet.

#include <cstdint>
#include <cstring>

typedef int32_t  ACFRESULT;
typedef uint32_t acfUInt32;
typedef int32_t  acfSInt32;
typedef uint8_t  acfUInt8;
typedef uint16_t acfUInt16;

/** A 16-byte interface or component identifier: three integers in the processor's byte order, then 8 bytes. */
struct _acfUID
{
    acfUInt32 Data1;
    acfUInt16 Data2;
    acfUInt16 Data3;
    acfUInt8  Data4[8];
};

typedef _acfUID acfUID;
typedef _acfUID acfIID;
typedef _acfUID acfCLSID;

inline bool operator== (const acfUID& a, const acfUID& b) noexcept { return std::memcmp (&a, &b, sizeof (acfUID)) == 0; }
inline bool operator!= (const acfUID& a, const acfUID& b) noexcept { return ! (a == b); }

static_assert (sizeof (acfUID) == 16, "identifiers are 16 bytes");
