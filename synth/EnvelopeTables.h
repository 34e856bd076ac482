#pragma once

// Knob value to segment time for the filter and amplifier envelopes: twelve (value, seconds) pairs,
// linear between pairs, the last time at and above the last value.

namespace EnvelopeTables
{
constexpr int size = 12;

// The shortest segment an envelope is given: values below the first entry extrapolate along the first
// segment, which would otherwise reach zero or negative times (an attack that never ends).
constexpr float shortestTime = 1.0e-5f;

inline float lookup (const float (&X)[size], const float (&Y)[size], float v) noexcept
{
    if (v != v)
        v = X[0];

    float t = Y[size - 1];

    for (int i = 1; i < size; ++i)
    {
        if (v < X[i])
        {
            t = ((v - X[i - 1]) * Y[i] + (X[i] - v) * Y[i - 1]) / (X[i] - X[i - 1]);
            break;
        }
    }

    return t < shortestTime ? shortestTime : t;
}
} // namespace EnvelopeTables
