#include "ImageHandler.h"

#include "ArchiveImageDecoder.h"

#include "VK_Shared_Lib/CPT/vklException.h"
#include "Paths.h"

namespace
{
    std::unique_ptr<ImageHandler>& shared()
    {
        static std::unique_ptr<ImageHandler> handler;
        return handler;
    }
}

ImageHandler::ImageHandler()
{
    open (juce::File (getPathToCPT()));
}

ImageHandler::ImageHandler (const juce::File& archiveFile)
{
    open (archiveFile);
}

ImageHandler::~ImageHandler() = default;

void ImageHandler::open (const juce::File& archiveFile)
{
    useArchive = true;
    archiveMissing = false;
    archive.reset();

    if (! archiveFile.existsAsFile())
    {
        archiveMissing = true;
        return;
    }

    try
    {
        archive = std::make_unique<vantik::vkl::CPTFile> (archiveFile.getFullPathName());
        archive->setExtractionFolder (Paths::getCacheFolder().getChildFile ("resources"));
    }
    catch (const vantik::vkl::Exception& e)
    {
        DBG ("Resource archive not usable: " << e.message);
        archive.reset();
        archiveMissing = true;
    }
    catch (const std::bad_alloc&)
    {
        archive.reset();
        archiveMissing = true;
    }
}

juce::String ImageHandler::getPathToCPT()
{
    return Paths::getResourceArchiveFile().getFullPathName();
}

juce::Image ImageHandler::getImage (const juce::String& name) const
{
    if (archiveMissing || archive == nullptr)
        return {};

    // Keyed by the archive's identity and the name, so a replaced archive never serves old images.
    const auto key = static_cast<juce::int64> (archive->getIdentity() * 0x9E3779B97F4A7C15ull ^ static_cast<juce::uint64> (name.hashCode64()));
    auto image = juce::ImageCache::getFromHashCode (key);
    if (image.isValid())
        return image;

    try
    {
        const auto data = archive->readEntry (name);
        if (data == nullptr)
            return {};
        image = ArchiveImageDecoder::decode (data->getData(), data->getSize(), maxPixels);
    }
    catch (const vantik::vkl::Exception& e)
    {
        DBG ("Resource archive: cannot read " << name << ": " << e.message);
        return {};
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }

    if (image.isValid())
        juce::ImageCache::addImageToCache (image, key);
    return image;
}

juce::File ImageHandler::getFile (const juce::String& name) const
{
    if (archiveMissing || archive == nullptr)
        return {};

    try
    {
        return archive->GetJuceFileForPath (name);
    }
    catch (const vantik::vkl::Exception& e)
    {
        DBG ("Resource archive: cannot take out " << name << ": " << e.message);
        return {};
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}

ImageHandler& ImageHandler::getShared()
{
    if (shared() == nullptr)
        shared() = std::make_unique<ImageHandler>();
    return *shared();
}

void ImageHandler::reopenShared()
{
    shared() = std::make_unique<ImageHandler>();
}
