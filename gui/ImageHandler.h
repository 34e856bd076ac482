#pragma once

#include "VK_Shared_Lib/CPT/vklCPTFile.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>

/** The editor's only source of skin images: every panel, widget and look-and-feel asks it for an
    image by its name inside the resource archive ("KR2_Fader.png", "Backgrounds/Dark/KR2_Background.png").
    Images are decoded straight from the archive's entry data and kept in the framework's image cache,
    so a second request for a name shares the first one's image, as long as an editor is open (see
    EditorUse): the last editor to close lets them go. A request checks the image and hands
    it out at once; a small pool of threads inflates its pixels, and whatever reads them first waits
    until they are whole (or inflates them itself). Files that a component must load
    itself (the settings button's SVG) are taken out once into a private folder of this user's.

    A missing, unreadable or damaged archive never throws out of here: the handler then counts the
    archive as missing, every image is null and the editor shows the resource-missing notice; sound,
    parameters and patches are unaffected. Message thread only. Reached through Paths::Images. */
class ImageHandler
{
public:
    /** Opens the installed archive (getPathToCPT). */
    ImageHandler();
    /** Opens the archive at this path. */
    explicit ImageHandler (const juce::File& archiveFile);
    ~ImageHandler();

    /** The image of this name, or a null image (no archive, an unknown name, data that is not a PNG
        image of a sensible size). */
    juce::Image getImage (const juce::String& name) const;

    /** A file holding the entry of this name, or the empty file. */
    juce::File getFile (const juce::String& name) const;

    /** Returns once the pool has inflated (or passed over, when let go of) every image handed out so
        far: for measuring what the images take. */
    void waitForInflaters() const;

    /** True when an archive was opened. */
    bool hasArchive() const noexcept { return archive != nullptr; }

    /** Where the installed archive is looked for: "data.cpt5" in the factory content folder. */
    static juce::String getPathToCPT();

    /** The one handler the editor shares, opened on first use. */
    static ImageHandler& getShared();
    /** Opens the shared handler again (after the archive was installed or replaced). */
    static void reopenShared();

    /** Held by every open editor for its whole life. Decoded images are kept (in the framework's image
        cache) while any editor is open, so that editors of several instances share them; when the last
        editor goes, every image that nothing holds any more is let go of, and the heap hands what that
        freed back to the system. The next editor decodes its images again. Message thread only. */
    class EditorUse
    {
    public:
        EditorUse();
        ~EditorUse();

        JUCE_DECLARE_NON_COPYABLE (EditorUse)
    };

    /** Lets go of every cached image that nothing else holds (the skin's and the built-in ones) and
        returns the freed heap to the system. What EditorUse does when the last editor closes. Message
        thread only; never on the audio thread (it takes the heap's locks). */
    static void releaseUnusedImages();

    /** Largest image the handler decodes, in pixels: a damaged header cannot make it allocate more. */
    static constexpr juce::int64 maxPixels = 32 * 1024 * 1024;

private:
    class Inflaters;

    void open (const juce::File& archiveFile);

    bool useArchive = true;
    bool archiveMissing = false;
    std::unique_ptr<vantik::vkl::CPTFile> archive;
    mutable std::unique_ptr<Inflaters> pool; // started with the first image; last, so it stops first
};

namespace Paths
{
    /** The shared image handler as the editor's code reaches it: Paths::Images.getImage (name). */
    struct SharedImages
    {
        juce::Image getImage (const juce::String& name) const { return ImageHandler::getShared().getImage (name); }
        juce::File getFile (const juce::String& name) const { return ImageHandler::getShared().getFile (name); }
        bool hasArchive() const { return ImageHandler::getShared().hasArchive(); }
    };

    inline constexpr SharedImages Images {};
}
