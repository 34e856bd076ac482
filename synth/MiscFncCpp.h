#pragma once

// Block routines around the ladder: rate change by four in and out, and the amplifier envelope's shaping.
// Each processes max (n, 1) elements.

namespace MiscFncCpp
{
/** Linear interpolation to four times the rate from previous; returns the last input (the next call's previous). */
float upsample_x4_linear (float* out, const float* in, long n, float previous) noexcept;

/** Four-tap FIR 0.17, 0.33, 0.33, 0.17 back to the original rate; out may be in. */
void downsample_x4_fir4 (float* out, const float* in, long n) noexcept;

/** Limits every value to [-1, 1] in place. */
void clip (float* x, long n) noexcept;

/** x - 1.3 (d + |d|)^2 with d = x - 0.9, in place: values up to 0.9 pass, above they bend to about 0.948. */
void saturate_env (float* x, long n) noexcept;

/** x[i] *= the saturate_env curve of env[i]. */
void saturate_env_and_multiply (float* x, const float* env, long n) noexcept;
} // namespace MiscFncCpp
