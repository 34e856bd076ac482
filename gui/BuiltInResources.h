#pragma once

#include <juce_graphics/juce_graphics.h>

/** What the plug-in carries inside itself: the maker's logo and the browser's icons (white on
    transparent, read by file name through the framework's image cache), and the editor's two font
    families, Oswald and Sintony (open-licensed files, see resources/fonts). Message thread only. */
namespace BuiltInResources
{
    /** The built-in image of this file name ("VK-logo-white-orange-dot.png", "plus_icon.PNG", ...),
        or a null image for a name the plug-in does not carry. */
    juce::Image getImage (const juce::String& fileName);

    /** The raw bytes of a built-in file, or null (with size 0) for an unknown name. */
    const void* getData (const juce::String& fileName, int& size);

    /** Makes the families "Oswald" and "Sintony" known to the font system by name, whatever fonts the
        system has installed: the embedded font files are written once into a private folder of this
        user's cache and that folder is added to the fonts the framework scans. Safe to call often;
        false when the folder cannot be made private or written. */
    bool registerFonts();
}
