/*
 * Builds the reader's exception from the C strings that VKL_THROW passes in: the message text and
 * __FILE__.
 */
#include "vklException.h"

namespace vantik::vkl
{
namespace
{
    juce::String fromLatin1 (const char* text)
    {
        if (text == nullptr || *text == 0)
            return {};

        juce::String result;
        // Each byte becomes the Unicode code point of the same value, which is exactly Latin-1, so
        // no byte is rejected as bad UTF-8.
        for (auto* p = reinterpret_cast<const unsigned char*> (text); *p != 0; ++p)
            result += juce::String::charToString (static_cast<juce::juce_wchar> (*p));
        return result;
    }
}

Exception::Exception (const char* messageText, const char* source, int lineNumber, int errorCode)
    : message (fromLatin1 (messageText)), sourceFile (fromLatin1 (source)), line (lineNumber), code (errorCode)
{
}
}
