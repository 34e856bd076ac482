#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The list of every image the editor draws from: the images of the resource archive (data.cpt5) and
    the built-in images carried inside the plug-in. The artwork generator renders exactly these, and
    the tests check the built archive against this list. */
namespace krv::artwork
{
    struct ArtImage
    {
        enum class Layout
        {
            single,          // one picture
            verticalStrip,   // frames stacked top to bottom
            horizontalPair   // two frames side by side: off (left) and on (right)
        };

        juce::String name;      // path inside the archive, or the built-in file name
        int frameCount = 1;     // frames of a film strip (1 for a single picture, 2 for a pair)
        int frameWidth = 0;     // rendered pixel size of one frame
        int frameHeight = 0;
        Layout layout = Layout::single;

        int imageWidth() const { return layout == Layout::horizontalPair ? frameWidth * 2 : frameWidth; }
        int imageHeight() const { return layout == Layout::verticalStrip ? frameHeight * frameCount : frameHeight; }
    };

    /** The editor's three skins, in the order of the skin setting (0 Light, 1 Dark, 2 Black). */
    const juce::StringArray& getSkinNames();

    /** Every image of the resource archive. */
    const std::vector<ArtImage>& getArchiveImages();

    /** Every image built into the plug-in (read by file name, not from the archive). */
    const std::vector<ArtImage>& getBuiltInImages();

    /** Non-image files of the resource archive (the settings button's cog). */
    const juce::StringArray& getArchiveFiles();
}
