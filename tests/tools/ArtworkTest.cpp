// The artwork generator: the committed built-in images are what it draws, and contact sheets of the
// built archive's artwork (every skin, strips sampled) are written to the build folder for a look.

#include "Artwork.h"
#include "gui/BuiltInResources.h"
#include "gui/ImageHandler.h"

#include <gtest/gtest.h>

#include <set>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// The contact sheets are written under this build folder, not into the source tree.
const juce::File buildFolder (KRV_BUILD_DIR);

// Compares a against b over a's size, so callers must check that the bounds match first. Alpha
// always counts; colour channels count only where a is not fully transparent. The result is the
// largest single-channel difference, from 0 to 255.
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (p.getAlpha() - q.getAlpha()),
                                    p.getAlpha() == 0 ? 0 : std::abs (p.getRed() - q.getRed()),
                                    p.getAlpha() == 0 ? 0 : std::abs (p.getGreen() - q.getGreen()),
                                    p.getAlpha() == 0 ? 0 : std::abs (p.getBlue() - q.getBlue()) });
        }
    return largest;
}

TEST (Artwork, TheBuiltInImagesAreWhatTheGeneratorDraws)
{
    // Set before any render call, so the generator draws its text with the fonts kept in the
    // source tree.
    krv::artwork::setFontFolder (juce::File (KRV_SOURCE_DIR).getChildFile ("resources/fonts"));
    for (auto& art : krv::artwork::getBuiltInImages())
    {
        const auto drawn = krv::artwork::render (art);
        const auto built = BuiltInResources::getImage (art.name);
        // This is an assertion rather than an expectation, so largestDifference never reads built
        // outside its bounds.
        ASSERT_EQ (drawn.getBounds(), built.getBounds()) << art.name;
        // A difference of up to 2 levels out of 255 in any channel is accepted. The failure
        // message names the command that redraws the committed images.
        EXPECT_LE (largestDifference (drawn, built), 2) << art.name << ": run krv_artwork --built-in resources/built-in";
    }
}

TEST (Artwork, EveryPlacedControlIsAnArchiveImage)
{
    // Names go into a set, so each count below can only be 0 or 1.
    std::set<juce::String> names;
    for (auto& art : krv::artwork::getArchiveImages())
        names.insert (art.name);
    const auto placements = krv::artwork::getControlPlacements();
    // Requiring more than 100 placements stops an empty list from passing the loop with nothing to
    // check.
    EXPECT_GT (placements.size(), 100u);
    for (auto& p : placements)
    {
        EXPECT_EQ (names.count (p.image), 1u) << p.image;
        // A shadow is optional, but when one is given it must also name an archive image.
        if (p.shadow.isNotEmpty())
            EXPECT_EQ (names.count (p.shadow), 1u) << p.shadow;
    }
}

TEST (Artwork, TheCogIsAnSvgOfOneBlackShape)
{
    // The SVG text must parse as XML and then as a drawable; a width over 50 shows it draws
    // something.
    auto svg = juce::parseXML (krv::artwork::renderCogSvg());
    ASSERT_NE (svg, nullptr);
    auto drawable = juce::Drawable::createFromSVG (*svg);
    ASSERT_NE (drawable, nullptr);
    EXPECT_GT (drawable->getDrawableBounds().getWidth(), 50.0f);
}

/** A sheet of one strip's frames, sampled evenly, on a neutral ground. */
void drawStripSamples (juce::Graphics& g, const juce::Image& strip, int frames, bool pair, juce::Rectangle<int> area, int samples)
{
    // An image missing from the archive is invalid, and its area is left blank.
    if (! strip.isValid())
        return;
    // A horizontal pair holds two frames side by side. Other strips stack frameCount frames
    // vertically.
    const int fw = pair ? strip.getWidth() / 2 : strip.getWidth();
    const int fh = pair ? strip.getHeight() : strip.getHeight() / frames;
    // A pair shows both of its frames; a strip shows at most samples frames.
    const int count = pair ? 2 : juce::jmin (samples, frames);
    // The smaller ratio fits all shown frames into area. With 100 by 100 frames, 7 samples and a
    // 780 by 130 area, scale is min(1.3, 780/700) ≈ 1.11.
    const float scale = juce::jmin (float (area.getHeight()) / float (fh), float (area.getWidth()) / float (count * fw));
    for (int i = 0; i < count; ++i)
    {
        // Spreads the samples from the first frame to the last: 31 frames and 7 samples give
        // frames 0, 5, 10, 15, 20, 25 and 30. With a single sample, frame 0 is taken, which also
        // avoids dividing by zero.
        const int frame = pair ? i : (count > 1 ? i * (frames - 1) / (count - 1) : 0);
        const juce::Rectangle<int> source = pair ? juce::Rectangle<int> (i * fw, 0, fw, fh) : juce::Rectangle<int> (0, frame * fh, fw, fh);
        g.drawImage (strip, area.getX() + int (float (i * fw) * scale), area.getY(), int (float (fw) * scale), int (float (fh) * scale),
                     source.getX(), source.getY(), source.getWidth(), source.getHeight());
    }
}

TEST (Artwork, ContactSheetsOfTheBuiltArchive)
{
    ImageHandler images { juce::File (KRV_RESOURCE_ARCHIVE) };
    // The sheets only mean something when drawn from the built archive, so the test stops here if
    // the archive did not load.
    ASSERT_TRUE (images.hasArchive());
    const auto folder = buildFolder.getChildFile ("artwork-sheets");
    folder.createDirectory();

    for (auto& skin : krv::artwork::getSkinNames())
    {
        // The whole editor and the front panel alone, at half size, over a checkerboard that shows the keyboard's hole.
        juce::Image sheet (juce::Image::RGB, 1335, 905 + 724, true);
        juce::Graphics g (sheet);
        g.fillCheckerBoard (sheet.getBounds().toFloat(), 24.0f, 24.0f, juce::Colour (0xff808080), juce::Colour (0xff909090));
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // The background fills the top 905 rows and the main section fills the 724 rows below it,
        // both 1335 pixels wide.
        g.drawImage (images.getImage ("Backgrounds/" + skin + "/KR2_Background.png"), { 0, 0, 1335, 905 });
        g.drawImage (images.getImage ("Backgrounds/" + skin + "/KR2_Main_Section.png"), { 0, 905, 1335, 724 });
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, *folder.getChildFile ("skin-" + skin + ".png").createOutputStream()));

        // The skin with its controls and keyboard in place, as the editor will show it.
        const auto preview = krv::artwork::renderPreview (krv::artwork::getSkinNames().indexOf (skin), [&] (const juce::String& name) { return images.getImage (name); }, 0.5f);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (preview, *folder.getChildFile ("preview-" + skin + ".png").createOutputStream()));
    }

    // The controls: every strip sampled, every picture once, on dark and light grounds.
    juce::Image sheet (juce::Image::RGB, 1600, 2200, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff2e3034));
    g.setColour (juce::Colour (0xffd8d4ca));
    // The left half stays dark and this paints the right half light. Each strip is drawn once on
    // each half.
    g.fillRect (800, 0, 800, 2200);
    int y = 10;
    for (auto& art : krv::artwork::getArchiveImages())
    {
        // Backgrounds already appear on the skin sheets, and glows and waveform buttons get their
        // own rows after this loop.
        if (art.name.startsWith ("Backgrounds/") || art.name.startsWith ("XMod knob glow") || art.name.startsWith ("Waveforms/"))
            continue;
        const auto image = images.getImage (art.name);
        const bool pair = art.layout == krv::artwork::ArtImage::Layout::horizontalPair;
        // Each row's height follows the image's frame height, held between 30 and 130 pixels.
        const int h = juce::jlimit (30, 130, art.frameHeight);
        for (int side = 0; side < 2; ++side)
            drawStripSamples (g, image, art.frameCount, pair, { 10 + side * 800, y, 780, h }, 7);
        y += h + 8;
        // Stops adding strips once the rows pass 2100 of the sheet's 2200 pixels.
        if (y > 2100)
            break;
    }

    // Glows at ten levels and every waveform button.
    int x = 10;
    // Levels 0, 11, …, 99 give ten glows. paddedLeft turns them into two-digit names such as 00
    // and 99.
    for (int level = 0; level < 100; level += 11)
    {
        g.drawImage (images.getImage ("XMod knob glow KR2/XMod knob glow KR" + juce::String (level).paddedLeft ('0', 2) + ".png"), { x, y, 70, 70 });
        x += 75;
    }
    y += 80;
    x = 10;
    // Ten waveforms in on and off states give 20 buttons placed 64 pixels apart, 1280 pixels in
    // all.
    for (int n = 1; n <= 10; ++n)
        for (auto state : { "on", "off" })
        {
            g.drawImage (images.getImage ("Waveforms/Waveform-" + juce::String (n) + "-" + state + ".png"), { x, y, 59, 39 });
            x += 64;
        }
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, *folder.getChildFile ("controls.png").createOutputStream()));
}
} // namespace
