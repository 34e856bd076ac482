/*
 * Builds the fixed catalogue of what the artwork tool renders: the resource archive's images, the
 * images built into the plug-in, the skin names and the archive's non-image files. Each list is
 * made on first call into a function-local static and returned by reference, so every caller
 * shares one object. Its order is the order in which writeAll renders and lists the images. Small
 * helpers fill in frame count and layout so each entry states only its name and frame size, and
 * the background entries are generated for each name in getSkinNames.
 */
#include "ArtworkList.h"

namespace krv::artwork
{
namespace
{
    using Layout = ArtImage::Layout;

    // strip takes its frame count as given, pair fixes it at 2 and single at 1, matching
    // ArtImage's size rules: pair 135 by 64 renders a 270 by 64 image.
    ArtImage strip (const juce::String& name, int frames, int w, int h) { return { name, frames, w, h, Layout::verticalStrip }; }
    ArtImage pair (const juce::String& name, int w, int h) { return { name, 2, w, h, Layout::horizontalPair }; }
    ArtImage single (const juce::String& name, int w, int h) { return { name, 1, w, h, Layout::single }; }

    std::vector<ArtImage> makeArchiveImages()
    {
        // Sizes are the drawn sizes in the editor's native 2670-wide layout, except where a smaller
        // frame keeps the decoded memory down (the knob strips are mostly transparent around the body,
        // the overload light and the glows are soft).
        std::vector<ArtImage> images {
            strip ("KR2_Knob.png", 127, 128, 128),
            strip ("KR2_KnobShadow.png", 127, 128, 128),
            strip ("KR2_TuningKnob.png", 400, 120, 120),
            strip ("KR2_TuningKnobShadow.png", 400, 120, 120),
            strip ("KR2_Fader.png", 127, 64, 318),
            strip ("KR2_BendWheel.png", 127, 57, 237),
            strip ("KR2_PointedKnob.png", 6, 195, 195),
            strip ("KR2_OverloadLight.png", 70, 160, 140),
            pair ("KR2_PushSwitch.png", 40, 40),
            pair ("KR2_RockerSwitchWhite.png", 135, 64),
            pair ("KR2_RockerSwitchRed.png", 135, 64),
            pair ("KR2_RockerSwitchBlue.png", 135, 64),
            pair ("KR2_RockerSwitchRedVertical.png", 64, 135),
            pair ("KR2_RockerSwitchBlueVertical.png", 64, 135),
            single ("KR2_Sync_On.png", 70, 70),
            single ("KR2_Sync_Off.png", 70, 70),
            single ("Lock-closed-39x39.png", 39, 39),
            single ("Lock-open-39x39.png", 39, 39),
            single ("FX Bypass/BypassLight-on-31x31.png", 31, 31),
            single ("FX Bypass/BypassLight-off-31x31.png", 31, 31),
            single ("Delay Switch/Delay-link-icon-on.png", 49, 39),
            single ("Delay Switch/Delay-link-icon-off.png", 49, 39),
            single ("Delay Switch/Delay-arrow-icon-on.png", 49, 39),
            single ("Delay Switch/Delay-arrow-icon-off.png", 49, 39),
            single ("Pan Spread/Center_On.png", 52, 49),
            single ("Pan Spread/Center_Off.png", 52, 49),
            single ("Pan Spread/Random_On.png", 52, 49),
            single ("Pan Spread/Random_Off.png", 52, 49),
            single ("KR2_WhiteKeyOff.png", 74, 410),
            single ("KR2_WhiteKeyOn.png", 74, 410),
            single ("KR2_BlackKeyOff.png", 51, 283),
            single ("KR2_BlackKeyOn.png", 51, 283),
            single ("KR2_ClearLabel.png", 110, 66),
        };

        // Corners 1 to 4 use drawFocusCorner's numbering, which render reads back from the
        // trailing digits.
        for (int corner = 1; corner <= 4; ++corner)
            images.push_back (single ("XModCorners/xmod-focus-corner-" + juce::String (corner) + ".png", 38, 38));

        // Levels 0 to 99, padded to two digits: level 5 gives "KR05", which render reads back as 5
        // and drawGlow maps to (5 + 1) / 100.
        for (int level = 0; level < 100; ++level)
            images.push_back (single ("XMod knob glow KR2/XMod knob glow KR" + juce::String (level).paddedLeft ('0', 2) + ".png", 96, 96));

        // Twenty entries: for each number 1 to 10, the on image and then the off image.
        for (int n = 1; n <= 10; ++n)
            for (auto state : { "on", "off" })
                images.push_back (single ("Waveforms/Waveform-" + juce::String (n) + "-" + state + ".png", 59, 39));

        // Two backgrounds for each skin (six for three skins), in skin order. The folder name is
        // what render looks up in getSkinNames to get the skin index.
        for (auto& skin : getSkinNames())
        {
            images.push_back (single ("Backgrounds/" + skin + "/KR2_Background.png", 2670, 1809));
            images.push_back (single ("Backgrounds/" + skin + "/KR2_Main_Section.png", 2670, 1448));
        }
        return images;
    }

    std::vector<ArtImage> makeBuiltInImages()
    {
        // The logo, then ten 64 by 64 icons. Names ending in ".PNG" are passed as written to
        // drawBuiltIn.
        std::vector<ArtImage> images { single ("VK-logo-white-orange-dot.png", 500, 200) };
        for (auto name : { "exit_icon.png", "heart_icon.png", "heart_outline_icon.png", "alpha_icon.png", "folder_icon.png",
                           "plus_icon.PNG", "minus_icon.png", "refresh_icon.PNG", "sort_icon.png", "delete_icon.png" })
            images.push_back (single (name, 64, 64));
        return images;
    }
}

const juce::StringArray& getSkinNames()
{
    // The position in this list is the skin index that render passes to drawSkin: 0 Light, 1 Dark,
    // 2 Black.
    static const juce::StringArray names { "Light", "Dark", "Black" };
    return names;
}

const std::vector<ArtImage>& getArchiveImages()
{
    // Built on the first call, with initialisation of the local static made thread-safe by C++11;
    // later calls return the same vector.
    static const auto images = makeArchiveImages();
    return images;
}

const std::vector<ArtImage>& getBuiltInImages()
{
    static const auto images = makeBuiltInImages();
    return images;
}

const juce::StringArray& getArchiveFiles()
{
    // writeAll writes renderCogSvg's text under every name listed here.
    static const juce::StringArray files { "cogglyph.svg" };
    return files;
}
}
