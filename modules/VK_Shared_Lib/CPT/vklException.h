#pragma once

#include <juce_core/juce_core.h>

/** The error that the resource archive reader throws for every failure (an archive that cannot be
    opened, content that is not acceptable, a damaged or short read). The image handler catches it. */
namespace vantik::vkl
{
    class Exception
    {
    public:
        /** Codes of the reader's failures (a failed seek carries the C library's own result). */
        enum Code
        {
            cannotOpen = -69999,
            notAcceptable = -64444
        };

        /** Both texts are taken as 8-bit Latin-1 characters; a null or empty text gives an empty string. */
        Exception (const char* message, const char* sourceFile, int line, int code);
        virtual ~Exception() = default;

        juce::String message;
        juce::String sourceFile;
        int line = 0;
        int code = 0;
    };
}

/** Throws a vantik::vkl::Exception that names the place of the throw. */
#define VKL_THROW(messageText, errorCode) throw ::vantik::vkl::Exception (messageText, __FILE__, __LINE__, errorCode)
