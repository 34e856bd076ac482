#pragma once

// The two vector routines the audio path uses, with the contract of the macOS vector library:
// strided access, element counts as unsigned lengths. Plain loops the compiler vectorises.

#include <cstddef>

using vDSP_Stride = long;
using vDSP_Length = unsigned long;

/** C[n * IC] = 0 for n in [0, N). */
inline void vDSP_vclr (float* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    if (IC == 1)
    {
        for (vDSP_Length n = 0; n < N; ++n)
            C[n] = 0.0f;
        return;
    }

    for (vDSP_Length n = 0; n < N; ++n)
        C[(long) n * IC] = 0.0f;
}

/** C[n * IC] = A[n * IA] * B[0] for n in [0, N). A and C may be the same vector. */
inline void vDSP_vsmul (const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    const float scale = *B;

    if (IA == 1 && IC == 1)
    {
        for (vDSP_Length n = 0; n < N; ++n)
            C[n] = A[n] * scale;
        return;
    }

    for (vDSP_Length n = 0; n < N; ++n)
        C[(long) n * IC] = A[(long) n * IA] * scale;
}
