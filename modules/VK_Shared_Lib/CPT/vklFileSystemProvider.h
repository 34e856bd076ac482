#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vantik::vkl
{
    class Input;

    /** A read-only tree of paths with their contents (the resource archive is the one provider). */
    class FileSystemProvider
    {
    public:
        virtual ~FileSystemProvider() = default;

        virtual bool IsPathFolder (const juce::String& path) = 0;
        virtual bool PathExists (const juce::String& path) = 0;
        virtual void GetPathChildren (const juce::String& path, std::vector<juce::String>& children) = 0;
        /** A new stream on the path's content (owned by the caller), or null for an unknown path. */
        virtual Input* CreateInputStreamForPath (const juce::String& path) = 0;
        /** A file holding the path's content, or the empty file. */
        virtual juce::File GetJuceFileForPath (const juce::String& path) = 0;
    };
}
