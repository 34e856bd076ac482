#pragma once

// The files the plug-in carries inside itself (the maker's logo, the browser's icons), as seen by
// the shared library: it cannot reach the instrument's embedded data, so the instrument installs
// its source once at start-up (setSource) and the shared widgets ask for images by file name.
// Tests install a stand-in for their own scope. Message thread.

#include "VK_Seam.h"

#include <juce_graphics/juce_graphics.h>

namespace vantik::gui
{
class BuiltInFiles
{
public:
    /** Finds a built-in file by name: its bytes and size, or null (size 0) for an unknown name. */
    using Source = const void* (*) (const juce::String& fileName, int& size);

    virtual ~BuiltInFiles() = default;

    /** The bytes of the built-in file of this name, or null (size 0). */
    virtual const void* getData (const juce::String& fileName, int& size) = 0;

    /** The built-in image of this name, decoded through the framework's image cache; a null image
        for an unknown name or data that does not decode. */
    juce::Image getImage (const juce::String& fileName);

    /** Installs the instrument's own files behind the production default (once, at start-up). */
    static void setSource (Source source) noexcept;

    /** The production default: the installed source, or no files at all before one is installed. */
    static BuiltInFiles& getDefault();
    static BuiltInFiles& current() { return Seam<BuiltInFiles>::get(); }
};
} // namespace vantik::gui
