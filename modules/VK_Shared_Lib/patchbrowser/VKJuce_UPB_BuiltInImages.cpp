/*
 * Finds a built-in image by scanning the generated resource table for an entry whose original file
 * name matches exactly, then decoding that entry's bytes through the framework's image cache. A
 * name with no match gives a null image.
 */
#include "VKJuce_UPB_BuiltInImages.h"

// The binary data the build generates from resources/built-in.
#include "BuiltInImageData.h"

namespace VKJuce_UPB_BuiltInImages
{
juce::Image get (const juce::String& fileName)
{
    for (int i = 0; i < BuiltInImageData::namedResourceListSize; ++i)
    {
        if (fileName != BuiltInImageData::originalFilenames[i])
            continue;

        int size = 0;
        if (auto* data = BuiltInImageData::getNamedResource (BuiltInImageData::namedResourceList[i], size))
            return juce::ImageCache::getFromMemory (data, size);
    }
    return {};
}
} // namespace VKJuce_UPB_BuiltInImages
