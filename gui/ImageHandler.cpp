#include "ImageHandler.h"

#include "ArchiveImageDecoder.h"

#include "VK_Shared_Lib/CPT/vklException.h"
#include "Paths.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#if JUCE_LINUX
 #include <sched.h>
#endif
#if defined(__GLIBC__)
 #include <malloc.h>
#endif

namespace
{
    std::unique_ptr<ImageHandler>& shared()
    {
        static std::unique_ptr<ImageHandler> handler;
        return handler;
    }

    // Editors open and close on the message thread, or on a host's thread holding the message manager's lock.
    std::atomic<int> openEditors { 0 };

    /** An image's pixels, inflated after the image was handed out: whoever first needs them (a worker
        of the handler's pool, or a painter reading them) inflates them, and everyone else waits until
        they are whole. Image data that passed every check but do not inflate give a blank image
        (transparent, or black without an alpha channel).
        The image owns them; the pool's queue only refers to them, so an image let go of takes its
        pixels with it, whether or not they were inflated. */
    struct LatePixels
    {
        explicit LatePixels (ArchiveImageDecoder::Checked checked)
            : width (checked.width), height (checked.height),
              pixelStride (checked.channels == 4 ? 4 : 3),
              lineStride ((pixelStride * width + 3) & ~3),
              source (std::move (checked))
        {
            pixels.allocate (size_t (lineStride) * size_t (height), true);
        }

        /** Returns when the pixels are whole. Any thread. */
        void inflate()
        {
            auto expected = pending;
            if (state.compare_exchange_strong (expected, running, std::memory_order_acquire))
            {
                bool whole = false;
                try
                {
                    whole = ArchiveImageDecoder::inflate (source, pixels, lineStride, pixelStride);
                }
                catch (const std::bad_alloc&)
                {
                    // Out of memory for the inflater: a blank image, and no waiter left hanging.
                }
                if (! whole)
                    std::memset (pixels, 0, size_t (lineStride) * size_t (height));
                source = {};
                state.store (done, std::memory_order_release);
                finished.signal();
            }
            else if (state.load (std::memory_order_acquire) != done)
            {
                finished.wait (-1);
            }
        }

        static constexpr int pending = 0, running = 1, done = 2;

        const int width, height, pixelStride, lineStride;
        juce::HeapBlock<juce::uint8, true> pixels; // throws std::bad_alloc rather than being null
        ArchiveImageDecoder::Checked source;
        std::atomic<int> state { pending };
        juce::WaitableEvent finished { true };
    };

    /** A software image whose pixels may still be on their way: every access inflates or waits first. */
    class LatePixelData final : public juce::ImagePixelData
    {
    public:
        explicit LatePixelData (std::shared_ptr<LatePixels> p)
            : ImagePixelData (p->pixelStride == 4 ? juce::Image::ARGB : juce::Image::RGB, p->width, p->height),
              late (std::move (p))
        {
        }

        std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
        {
            late->inflate();
            sendDataChangeMessage();
            return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
        }

        juce::ImagePixelData::Ptr clone() override
        {
            late->inflate();
            juce::Image copy (pixelFormat, width, height, false, juce::SoftwareImageType());
            juce::Image::BitmapData to (copy, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < height; ++y)
                std::memcpy (to.getLinePointer (y), late->pixels + size_t (y) * size_t (late->lineStride), size_t (width * late->pixelStride));
            return copy.getPixelData();
        }

        std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

        void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
        {
            late->inflate();
            const auto offset = size_t (x) * size_t (late->pixelStride) + size_t (y) * size_t (late->lineStride);
            bitmap.data = late->pixels + offset;
            bitmap.size = size_t (height) * size_t (late->lineStride) - offset;
            bitmap.pixelFormat = pixelFormat;
            bitmap.lineStride = late->lineStride;
            bitmap.pixelStride = late->pixelStride;
            if (mode != juce::Image::BitmapData::readOnly)
                sendDataChangeMessage();
        }

    private:
        const std::shared_ptr<LatePixels> late;
    };

    /** The cores this process may run on (fewer than the machine has when it is pinned to some). */
    int usableCores()
    {
       #if JUCE_LINUX
        cpu_set_t set;
        if (sched_getaffinity (0, sizeof (set), &set) == 0)
            return CPU_COUNT (&set);
       #endif
        return int (std::thread::hardware_concurrency());
    }
}

/** A few threads that inflate handed-out images in the order they were asked for, skipping those let
    go of meanwhile. Going away, it forgets the ones no thread has started (they inflate when first
    read) and waits for the rest. */
class ImageHandler::Inflaters
{
public:
    /** Throws std::system_error when the system gives no thread at all. */
    Inflaters()
    {
        try
        {
            for (int i = juce::jlimit (1, 6, usableCores() - 1); --i >= 0;)
                threads.emplace_back ([this] { work(); });
        }
        catch (const std::system_error&)
        {
            if (threads.empty())
                throw;
        }
    }

    ~Inflaters()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
            queue.clear();
        }
        wake.notify_all();
        for (auto& t : threads)
            t.join();
    }

    void waitUntilIdle()
    {
        std::unique_lock<std::mutex> lock (mutex);
        idle.wait (lock, [this] { return queue.empty() && busy == 0; });
    }

    void add (const std::shared_ptr<LatePixels>& pixels)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            queue.push_back (pixels);
        }
        wake.notify_one();
    }

private:
    void work()
    {
        for (;;)
        {
            std::shared_ptr<LatePixels> next;
            {
                std::unique_lock<std::mutex> lock (mutex);
                wake.wait (lock, [this] { return stopping || ! queue.empty(); });
                if (stopping)
                    return;
                next = queue.front().lock();
                queue.pop_front();
                ++busy;
            }
            if (next != nullptr)
                next->inflate();
            next = nullptr;
            {
                const std::lock_guard<std::mutex> lock (mutex);
                --busy;
            }
            idle.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<std::weak_ptr<LatePixels>> queue;
    int busy = 0;
    bool stopping = false;
    std::vector<std::thread> threads;
};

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
        // Checked here, inflated by the pool while the editor goes on building: the first paint finds
        // most images whole, and waits only for those still being inflated.
        auto checked = ArchiveImageDecoder::check (data->getData(), data->getSize(), maxPixels);
        if (! checked.isValid())
            return {};
        const auto pixels = std::make_shared<LatePixels> (std::move (checked));
        image = juce::Image (juce::ImagePixelData::Ptr (new LatePixelData (pixels)));
        try
        {
            if (pool == nullptr)
                pool = std::make_unique<Inflaters>();
            pool->add (pixels);
        }
        catch (const std::system_error&)
        {
            // No thread to spare: the image inflates when it is first read.
        }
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

void ImageHandler::waitForInflaters() const
{
    if (pool != nullptr)
        pool->waitUntilIdle();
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

ImageHandler::EditorUse::EditorUse()
{
    JUCE_ASSERT_MESSAGE_THREAD
    openEditors.fetch_add (1);
}

ImageHandler::EditorUse::~EditorUse()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (openEditors.fetch_sub (1) == 1)
        releaseUnusedImages();
}

void ImageHandler::releaseUnusedImages()
{
    // The cache would otherwise hold the images for several seconds after their last use: the skin's
    // frame strips and backgrounds alone are over a hundred megabytes. An image that something still
    // holds stays cached. (An inflater still at work on a released image finishes it and frees it.)
    juce::ImageCache::releaseUnusedImages();

   #if defined(__GLIBC__)
    // The large pixel blocks often come from the heap rather than from mappings of their own (glibc
    // raises its mapping threshold as large blocks are freed), and the heap keeps freed pages resident
    // unless told otherwise.
    malloc_trim (0);
   #endif
}
