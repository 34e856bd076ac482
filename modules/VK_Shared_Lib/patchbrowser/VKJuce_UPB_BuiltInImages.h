#pragma once

// The browser's built-in icons ("heart_icon.png", "exit_icon.png", "plus_icon.PNG", ...): carried
// inside the plug-in as binary data and read by file name through the framework's image cache,
// never from the resource archive or loose files. Message thread.

#include <juce_graphics/juce_graphics.h>

namespace VKJuce_UPB_BuiltInImages
{
/** The built-in image of that file name (case-sensitive), or a null image when there is none. */
juce::Image get (const juce::String& fileName);
}
