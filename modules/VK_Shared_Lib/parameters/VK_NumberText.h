#pragma once

// Numbers written into parameter texts with a decimal point whatever locale the host gave the
// process. The framework's number-to-text follows the global C++ locale, so under a locale with a
// decimal comma it would write "0,5"; these write as printf does in the "C" locale. Any thread.

#include <juce_core/juce_core.h>

#include <charconv>

namespace vantik
{
/** The number as printf writes it in the "C" locale: "%.*g" for general, "%.*f" for fixed. */
inline juce::String formatNumber (double value, std::chars_format format, int precision)
{
    char buffer[96];
    const auto written = std::to_chars (buffer, buffer + sizeof (buffer), value, format, precision);

    if (written.ec != std::errc())
        return juce::String (value);

    return juce::String (buffer, (size_t) (written.ptr - buffer));
}
} // namespace vantik
