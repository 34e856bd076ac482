/*
 * Serves the files built into the plug-in by their original file names: raw bytes from the image
 * and font tables, images through the framework's image cache, and fonts by writing them into a
 * cache folder that the framework then scans. Both lookups search the generated tables one entry
 * at a time, and registerFonts does its work once per process.
 */
#include "BuiltInResources.h"

#include "BuiltInImageData.h"
#include "VK_Shared_Lib/CPT/vklCPTFile.h"
#include "EmbeddedFontData.h"
#include "Paths.h"

namespace BuiltInResources
{
const void* getData (const juce::String& fileName, int& size)
{
    // Set first so that an unknown name reports size 0.
    size = 0;
    for (int i = 0; i < BuiltInImageData::namedResourceListSize; ++i)
        if (fileName == BuiltInImageData::originalFilenames[i])
            return BuiltInImageData::getNamedResource (BuiltInImageData::namedResourceList[i], size);
    // Images are searched before fonts, so a name found in both tables gives the image's bytes.
    for (int i = 0; i < EmbeddedFontData::namedResourceListSize; ++i)
        if (fileName == EmbeddedFontData::originalFilenames[i])
            return EmbeddedFontData::getNamedResource (EmbeddedFontData::namedResourceList[i], size);
    return nullptr;
}

juce::Image getImage (const juce::String& fileName)
{
    int size = 0;
    // Only the image table is searched, so a font's name gives a null image.
    for (int i = 0; i < BuiltInImageData::namedResourceListSize; ++i)
        if (fileName == BuiltInImageData::originalFilenames[i])
            if (auto* data = BuiltInImageData::getNamedResource (BuiltInImageData::namedResourceList[i], size))
                return juce::ImageCache::getFromMemory (data, size);
    return {};
}

bool registerFonts()
{
    // Set only after every font is written, so a failed call leaves it false and the next call
    // tries again.
    static bool registered = false;
    if (registered)
        return true;

    const auto folder = Paths::getCacheFolder().getChildFile ("fonts");
    // The cache folder is made first because the private fonts folder lives inside it.
    if (! Paths::getCacheFolder().createDirectory() || ! vantik::vkl::makePrivateFolder (folder))
        return false;

    for (int i = 0; i < EmbeddedFontData::namedResourceListSize; ++i)
    {
        int size = 0;
        auto* data = EmbeddedFontData::getNamedResource (EmbeddedFontData::namedResourceList[i], size);
        const auto target = folder.getChildFile (EmbeddedFontData::originalFilenames[i]);
        if (data == nullptr || ! target.hasFileExtension ("ttf"))
            continue;

        juce::MemoryBlock existing;
        // A file already holding the same bytes is left alone, so a later process does not rewrite
        // it.
        if (target.existsAsFile() && target.loadFileAsData (existing) && existing.matches (data, size_t (size)))
            continue;

        // Written beside the target and renamed into place, so that the font system never reads half a file.
        juce::TemporaryFile temp (target);
        if (! temp.getFile().replaceWithData (data, size_t (size)) || ! temp.overwriteTargetFileWithTemporary())
            return false;
    }

    juce::Typeface::scanFolderForFonts (folder);
    // Cleared after the scan so that typefaces looked up earlier are looked up afresh and can find
    // the new families.
    juce::Typeface::clearTypefaceCache();
    registered = true;
    return true;
}
}
