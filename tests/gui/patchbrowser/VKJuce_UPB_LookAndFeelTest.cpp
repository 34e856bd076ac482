// The browser look-and-feel: colours derived from its style sheet (and following a skin change),
// fonts, icon tints, list rows, progress bar, buttons and the alert box, checked on pixels.

#include "VK_Shared_Lib/gui/seams/VK_BuiltInFiles.h"
#include "VK_Shared_Lib/patchbrowser/TextBar.h"
#include "VK_Shared_Lib/parameters/VK_StateNodes.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_LookAndFeel.h"
#include "gui/KRV_UPB_StyleSheet.h"
#include "harness/DiagnosticImages.h"
#include "harness/GuiHarness.h"

#include <gtest/gtest.h>

namespace
{
// These are the default style sheet's colours, which the tests check against: accent for outlines
// and fills, dark and bg for fills and alternate rows, white for text.
const juce::Colour accent { 0xfffe5000 }, dark { 0xff2b2b2b }, bg { 0xff383838 }, white { 0xffffffff };
// The accent colour the sheet gives once EditorSkin is set to 2.
const juce::Colour blackSkinAccent { 0xffaaffff };

// Sets the style sheet's static font multiplier and puts it back to 1.0 when it goes out of scope,
// so a case that fails cannot leave its scale set for later tests.
struct FontScale
{
    explicit FontScale (float m) { UPB_StyleSheet::fontSizeMultiplier = m; }
    ~FontScale() { UPB_StyleSheet::fontSizeMultiplier = 1.0f; }
};

// The image is cleared to transparent, so any pixel with alpha 0 is one that drawing did not
// touch.
juce::Image blank (int w, int h) { return juce::Image (juce::Image::ARGB, w, h, true); }

/** Serves one built-in file, a PNG of a solid colour, under the logo's name. */
struct LogoFiles final : vantik::gui::BuiltInFiles
{
    explicit LogoFiles (juce::Colour colour)
    {
        // The PNG of a 40 x 16 solid image is written into png, so the look-and-feel has a real
        // file to decode.
        juce::MemoryOutputStream out (png, false);
        juce::PNGImageFormat().writeImageToStream (krvgui::solid (colour, 40, 16), out);
    }

    const void* getData (const juce::String& name, int& size) override
    {
        // Only the logo's name gets data. Every other name gets size 0 and a null pointer.
        size = name == VKJuce_UPB_LookAndFeel::alertLogoName ? (int) png.getSize() : 0;
        return size > 0 ? png.getData() : nullptr;
    }

    juce::MemoryBlock png;
    // Members are destroyed in reverse order, so this override is removed before png, the data it
    // serves, goes away.
    vantik::gui::Seam<vantik::gui::BuiltInFiles>::ScopedOverride install { *this };
};

struct NoFiles final : vantik::gui::BuiltInFiles
{
    // Every name is answered with nothing, so the alert logo can never be decoded.
    const void* getData (const juce::String&, int& size) override { size = 0; return nullptr; }
    vantik::gui::Seam<vantik::gui::BuiltInFiles>::ScopedOverride install { *this };
};
} // namespace

TEST (VKJuce_UPB_LookAndFeel, FrameworkColoursComeFromTheStyleSheet)
{
    VKJuce_UPB_LookAndFeel lnf;
    struct Case { int id; juce::Colour colour; };
    const Case cases[] = {
        { juce::ListBox::textColourId, white },
        { juce::ListBox::outlineColourId, accent },
        { juce::ListBox::backgroundColourId, juce::Colours::transparentWhite },
        { juce::Label::textColourId, white },
        { juce::TextButton::textColourOnId, white },
        { juce::TextButton::textColourOffId, white },
        { juce::TextButton::buttonColourId, dark },
        { juce::ScrollBar::thumbColourId, accent },
        { juce::ScrollBar::backgroundColourId, dark },
        { juce::ResizableWindow::backgroundColourId, dark },
        { juce::TextEditor::backgroundColourId, dark.brighter (0.4f) },
        { juce::TextEditor::textColourId, white },
        { juce::PopupMenu::backgroundColourId, dark },
        { juce::PopupMenu::highlightedBackgroundColourId, dark.brighter (0.75f) },
        { juce::PopupMenu::textColourId, white },
        { juce::PopupMenu::highlightedTextColourId, white },
        { juce::PopupMenu::headerTextColourId, white },
        { juce::Slider::textBoxOutlineColourId, juce::Colours::transparentWhite },
        { juce::ProgressBar::backgroundColourId, bg },
        { juce::ProgressBar::foregroundColourId, accent },
        { juce::CaretComponent::caretColourId, accent },
        { juce::DirectoryContentsDisplayComponent::highlightColourId, dark.brighter (0.75f) },
        { juce::DirectoryContentsDisplayComponent::textColourId, white },
        { juce::DirectoryContentsDisplayComponent::highlightedTextColourId, white },
    };
    for (const auto& c : cases)
        EXPECT_EQ (lnf.findColour (c.id), c.colour) << juce::String::toHexString (c.id);
}

TEST (VKJuce_UPB_LookAndFeel, SwitchingTheSkinToBlackRecoloursWithoutRecreating)
{
    // The sheet keeps a pointer to this shared tree. Changing the tree after construction must
    // change findColour without making a new look-and-feel.
    auto settings = std::make_shared<juce::ValueTree> (Constants::StateNodes::UserStateNode);
    settings->setProperty (Constants::StateNodes::EditorSkin, 1, nullptr);
    VKJuce_UPB_LookAndFeel lnf (std::make_unique<KRV_UPB_StyleSheet> (settings));
    EXPECT_EQ (lnf.findColour (juce::ScrollBar::thumbColourId), accent);

    settings->setProperty (Constants::StateNodes::EditorSkin, 2, nullptr);
    for (int id : { (int) juce::ScrollBar::thumbColourId, (int) juce::ListBox::outlineColourId, (int) juce::ProgressBar::foregroundColourId,
                     (int) juce::CaretComponent::caretColourId })
        EXPECT_EQ (lnf.findColour (id), blackSkinAccent) << juce::String::toHexString (id);

    // Text-button outlines and the alert frame read the sheet while drawing.
    juce::TextButton button ("x");
    button.setSize (80, 30);
    auto image = blank (80, 30);
    {
        juce::Graphics g (image);
        lnf.drawButtonBackground (g, button, {}, false, false);
    }
    // At y 4 the pixel lies on the button's outline. The tolerance of 40 allows for antialiasing.
    EXPECT_TRUE (krvgui::near (image.getPixelAt (40, 4), blackSkinAccent, 40)) << image.getPixelAt (40, 4).toString();

    NoFiles noLogo;
    auto alert = blank (400, 300);
    {
        juce::Graphics g (alert);
        lnf.drawVK_Alert (g, alert.getBounds(), {}, {});
    }
    // At scale 1 the alert box for 400 x 300 starts at (100, 75), so (200, 75) lies on the centre
    // of its top edge.
    EXPECT_TRUE (krvgui::near (alert.getPixelAt (200, 75), blackSkinAccent, 2)) << alert.getPixelAt (200, 75).toString();
}

// The button font is 0.8 x height x scale: 30 x 0.8 = 24, then 28.8 at 1.2, and 10 x 0.8 x 1.5 =
// 12. The label and popup font is 29 x scale: 29, 34.8 and 43.5.
TEST (VKJuce_UPB_LookAndFeel, FontsFollowTheButtonHeightAndTheBrowserFontScale)
{
    VKJuce_UPB_LookAndFeel lnf;
    juce::TextButton button;
    juce::Label label;
    struct Case { float scale; int buttonHeight; float buttonFont, customFont; };
    for (auto c : { Case { 1.0f, 30, 24.0f, 29.0f }, Case { 1.2f, 30, 28.8f, 34.8f }, Case { 1.5f, 10, 12.0f, 43.5f } })
    {
        FontScale scale (c.scale);
        const auto font = lnf.getTextButtonFont (button, c.buttonHeight);
        EXPECT_NEAR (font.getHeight(), c.buttonFont, 1e-3f) << c.scale;
        EXPECT_EQ (font.getTypefaceName(), "Oswald");
        EXPECT_NEAR (lnf.getLabelFont (label).getHeight(), c.customFont, 1e-3f);
        EXPECT_NEAR (lnf.getPopupMenuFont().getHeight(), c.customFont, 1e-3f);
        EXPECT_EQ (lnf.getLabelFont (label).getTypefaceName(), "Sintony");
    }
}

TEST (VKJuce_UPB_LookAndFeel, ImageButtonsAreTintedByTheirOverlayKey)
{
    VKJuce_UPB_LookAndFeel lnf;
    const juce::Colour iconColour (0xff204060);
    auto icon = krvgui::solid (iconColour, 10, 10);

    struct Case { juce::Colour overlay; juce::Colour expected; };
    // The overlay colour works as a key. Red draws white, green draws light grey, blue draws the
    // accent, any other opaque colour draws itself, and transparent draws only the icon.
    const Case cases[] = {
        { juce::Colours::red, white },
        { juce::Colours::green, juce::Colour (0xffcccccc) },
        { juce::Colours::blue, accent },
        { juce::Colour (0xff123456), juce::Colour (0xff123456) },
        { juce::Colours::transparentBlack, iconColour }, // only the image
    };
    for (const auto& c : cases)
    {
        juce::ImageButton button;
        auto image = blank (40, 40);
        juce::Graphics g (image);
        lnf.drawImageButton (g, &icon, 0, 0, 40, 40, c.overlay, 1.0f, button);
        // Only the inner 32 x 32 square is checked, which keeps antialiased edges out of the
        // comparison.
        EXPECT_TRUE (krvgui::isUniform (image, { 4, 4, 32, 32 }, c.expected)) << c.overlay.toString() << " gave "
                                                                              << image.getPixelAt (20, 20).toString();
    }

    // A button inside a disabled parent draws its image at 0.3 of the opacity.
    juce::Component parent;
    juce::ImageButton button;
    parent.addAndMakeVisible (button);
    parent.setEnabled (false);
    auto image = blank (40, 40);
    {
        juce::Graphics g (image);
        lnf.drawImageButton (g, &icon, 0, 0, 40, 40, juce::Colours::transparentBlack, 1.0f, button);
    }
    // 0.3 of full opacity is 76.5, and a tolerance of 2 allows for rounding.
    EXPECT_NEAR (image.getPixelAt (20, 20).getAlpha(), 0.3f * 255.0f, 2.0f);
}

TEST (VKJuce_UPB_LookAndFeel, ListRowsAlternateAndSelectedRowsStandOut)
{
    VKJuce_UPB_LookAndFeel lnf;
    struct Case { int row; bool selected; juce::Colour expected; };
    // Even rows fill with bg and odd rows with dark. A selected row uses its own colour brightened
    // by 0.75.
    for (auto c : { Case { 0, false, bg }, Case { 1, false, dark }, Case { 2, true, bg.brighter (0.75f) },
                    Case { 3, true, dark.brighter (0.75f) } })
    {
        auto image = blank (200, 20);
        {
            juce::Graphics g (image);
            lnf.drawListboxRow (c.row, g, 200, 20, {}, c.selected);
        }
        // Only x 0 to 189 is checked, so the row's right edge stays out of the comparison.
        EXPECT_TRUE (krvgui::isUniform (image, { 0, 0, 190, 20 }, c.expected)) << c.row;
        // The strip behind the list's scroll bar: from trunc (0.975 x 202) = 196 on.
        EXPECT_TRUE (krvgui::isUniform (image, { 197, 0, 3, 20 }, dark)) << c.row;
    }

    // Patch rows: a rounded bar, pure white when selected, the scroll-bar strip at the right.
    for (bool selected : { false, true })
    {
        auto image = blank (200, 40);
        {
            juce::Graphics g (image);
            lnf.drawPatchListboxRow (0, g, 200, 40, 150, {}, selected);
        }
        EXPECT_EQ (image.getPixelAt (100, 0).getAlpha(), 0) << "the bar starts 5 % down";
        const auto middle = image.getPixelAt (100, 20);
        if (selected)
        {
            EXPECT_EQ (middle, white);
        }
        else
        {
            // The unselected bar is white mixed 0.7 toward bg and then 0.5 toward bg again. The
            // tolerance of 24 allows for the rounded bar's shading.
            EXPECT_TRUE (krvgui::near (middle, white.interpolatedWith (bg, 0.7f).interpolatedWith (bg, 0.5f), 24))
                << middle.toString();
        }
        EXPECT_TRUE (krvgui::isUniform (image, { 197, 0, 3, 40 }, dark));
    }
}

TEST (VKJuce_UPB_LookAndFeel, ProgressBarFillsItsShareInTheForegroundColour)
{
    VKJuce_UPB_LookAndFeel lnf;
    double progress = 0.5;
    juce::ProgressBar bar (progress);
    bar.setLookAndFeel (&lnf);
    bar.setSize (200, 20);

    auto image = blank (200, 20);
    {
        juce::Graphics g (image);
        // At 0.5 the accent fill covers the left 100 pixels. The checks use rows 6 to 13, so
        // neither the outline nor the bar's ends affect them.
        lnf.drawProgressBar (g, bar, 200, 20, 0.5, {});
    }
    EXPECT_TRUE (krvgui::isUniform (image, { 30, 6, 60, 8 }, accent));
    EXPECT_TRUE (krvgui::isUniform (image, { 110, 6, 60, 8 }, bg));
    // y 2 lies on the outline, which stays accent even over the unfilled half.
    EXPECT_TRUE (krvgui::near (image.getPixelAt (150, 2), accent, 40)) << "the outline";
    bar.setLookAndFeel (nullptr);
}

TEST (VKJuce_UPB_LookAndFeel, ButtonBackgroundFollowsTheMouseAndKeepsAnAccentOutline)
{
    VKJuce_UPB_LookAndFeel lnf;
    juce::TextButton button;
    button.setSize (100, 40);
    struct Case { bool over, down; juce::Colour centre; };
    // Hovering alone darkens the centre to brightness 0.3. Pressed gives 0.1 whether hovered or
    // not. The red passed as the button colour has no effect on the centre.
    for (auto c : { Case { true, false, bg.withBrightness (0.3f) }, Case { false, true, bg.withBrightness (0.1f) },
                    Case { true, true, bg.withBrightness (0.1f) } })
    {
        auto image = blank (100, 40);
        {
            juce::Graphics g (image);
            lnf.drawButtonBackground (g, button, juce::Colours::red, c.over, c.down);
        }
        EXPECT_TRUE (krvgui::near (image.getPixelAt (50, 20), c.centre)) << c.over << c.down;
        EXPECT_TRUE (krvgui::near (image.getPixelAt (50, 4), accent, 40)) << image.getPixelAt (50, 4).toString();
        // The top row stays transparent, so the accent outline is drawn inset and is first seen at
        // y 4.
        EXPECT_EQ (image.getPixelAt (50, 0).getAlpha(), 0);
    }
    // Not hovered: a gradient from brightness 0.22 at the top to bg.darker() at the bottom.
    auto image = blank (100, 40);
    {
        juce::Graphics g (image);
        lnf.drawButtonBackground (g, button, {}, false, false);
    }
    EXPECT_GT (image.getPixelAt (50, 8).getBrightness(), image.getPixelAt (50, 32).getBrightness());
}

TEST (VKJuce_UPB_LookAndFeel, AlertBoxIsCentredScaledFramedAndCarriesTheLogo)
{
    const juce::Colour logoColour (0xff10c020);
    LogoFiles logo (logoColour);
    VKJuce_UPB_LookAndFeel lnf;

    struct Case { float scale; juce::Rectangle<int> box; };
    // The box is half the area's width and height times the scale, centred in it. For 400 x 300 at
    // 1.0 that gives 200 x 150 at (100, 75); at 1.5 it gives 300 x 225 at (50, 37), where 37.5 is
    // cut to 37; at 1.2 it gives 240 x 180 at (80, 60).
    for (auto c : { Case { 1.0f, { 100, 75, 200, 150 } }, Case { 1.5f, { 50, 37, 300, 225 } }, Case { 1.2f, { 80, 60, 240, 180 } } })
    {
        FontScale scale (c.scale);
        EXPECT_EQ (VKJuce_UPB_LookAndFeel::alertBoxFor ({ 0, 0, 400, 300 }), c.box);
        EXPECT_EQ (VKJuce_UPB_LookAndFeel::alertBoxFor ({ 10, 20, 400, 300 }), c.box.translated (10, 20));

        auto image = blank (400, 300);
        {
            juce::Graphics g (image);
            lnf.drawVK_Alert (g, image.getBounds(), {}, {}); // no text over the logo
        }
        const auto box = c.box;
        // Nothing outside the box.
        EXPECT_EQ (krvgui::countPixels (image, image.getBounds(), [] (juce::Colour p) { return p.getAlpha() != 0; }),
                   krvgui::countPixels (image, box.expanded (1), [] (juce::Colour p) { return p.getAlpha() != 0; }));
        // The accent frame along the box, the dark fill inside, the logo at (15, 15) in the box.
        EXPECT_TRUE (krvgui::near (image.getPixelAt (box.getCentreX(), box.getY()), accent, 2)) << c.scale;
        EXPECT_TRUE (krvgui::near (image.getPixelAt (box.getRight() - 1, box.getCentreY()), accent, 2)) << c.scale;
        EXPECT_EQ (image.getPixelAt (box.getX() + 8, box.getBottom() - 8), dark) << c.scale;
        const auto bh = (float) box.getHeight();
        // The logo area is 0.625 of the box height wide and 0.25 of it tall. At scale 1 the height
        // is 150, giving 93 x 37. reduced(2) keeps its scaled edges out of the check.
        const juce::Rectangle<int> logoArea (box.getX() + 15, box.getY() + 15, (int) (0.625f * bh), (int) (0.25f * bh));
        EXPECT_TRUE (krvgui::isUniform (image, logoArea.reduced (2), logoColour)) << c.scale;
    }

    // Without a decodable logo the box is still drawn, only the logo is missing.
    NoFiles none;
    auto image = blank (400, 300);
    {
        juce::Graphics g (image);
        lnf.drawVK_Alert (g, image.getBounds(), {}, {});
    }
    // The scale is back at 1 here. This region lies inside where the logo was, so it must show
    // only the dark fill.
    EXPECT_TRUE (krvgui::isUniform (image, { 117, 92, 60, 20 }, dark));
}

TEST (VKJuce_UPB_LookAndFeel, RotarySliderIndicatorPointsAtTheValue)
{
    VKJuce_UPB_LookAndFeel lnf;
    juce::Slider slider;
    slider.setSize (200, 200);
    struct Case { float pos; float degrees; };
    // Position 0 to 1 maps to -135 to 135 degrees, with 0 at the top. The indicator is looked for
    // 72.5 pixels from the centre. For example, at 1.0, sin and cos of 135 degrees give (151,
    // 151).
    for (auto c : { Case { 0.0f, -135.0f }, Case { 0.5f, 0.0f }, Case { 1.0f, 135.0f } })
    {
        auto image = blank (200, 200);
        {
            juce::Graphics g (image);
            lnf.drawRotarySlider (g, 0, 0, 200, 200, c.pos, 0.0f, 1.0f, slider);
        }
        const auto a = juce::degreesToRadians (c.degrees);
        const auto distance = 100.0f - 27.5f;
        const auto x = (int) std::lround (100.0f + distance * std::sin (a));
        const auto y = (int) std::lround (100.0f - distance * std::cos (a));
        EXPECT_TRUE (krvgui::near (image.getPixelAt (x, y), accent, 2)) << c.pos << " " << image.getPixelAt (x, y).toString();
        // The value arc ends at the same angle on the radius 88 track.
        const auto ax = (int) std::lround (100.0f + 88.0f * std::sin (a * 0.98f));
        const auto ay = (int) std::lround (100.0f - 88.0f * std::cos (a * 0.98f));
        if (c.pos > 0.0f)
        {
            EXPECT_GT (krvgui::countPixels (image, { ax - 2, ay - 2, 5, 5 }, [] (juce::Colour p) { return krvgui::near (p, accent, 60); }), 0)
                << c.pos;
        }
    }
}

TEST (VKJuce_UPB_LookAndFeel, TextBarsGetARoundedFieldAndAFadedPlaceholderWhileEmpty)
{
    VKJuce_UPB_LookAndFeel lnf;
    // This is the same colour as the framework TextEditor background in the colour table: dark
    // brightened by 0.4.
    const auto field = juce::Colour (0xff2b2b2b).brighter (0.4f);

    for (bool empty : { true, false })
    {
        TextBar bar (false);
        bar.setLookAndFeel (&lnf);
        bar.setSize (300, 40);
        bar.placeholderText = " Search...";
        bar.showPlaceholder = empty;
        auto image = blank (300, 40);
        {
            juce::Graphics g (image);
            lnf.fillTextEditorBackground (g, 300, 40, bar);
        }
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";
        EXPECT_TRUE (krvgui::isUniform (image, { 150, 10, 140, 25 }, field)) << "the field right of the placeholder";
        const auto lighter = krvgui::countPixels (image, { 5, 5, 120, 30 }, [&] (juce::Colour c) {
            return c.getBrightness() > field.getBrightness() + 0.1f;
        });
        // Brighter pixels in the placeholder's area must appear only while showPlaceholder is set.
        EXPECT_EQ (lighter > 0, empty) << "placeholder text while empty only";
        bar.setLookAndFeel (nullptr);
    }

    // Any other text editor keeps the framework's own background.
    juce::TextEditor plain;
    plain.setLookAndFeel (&lnf);
    plain.setSize (300, 40);
    auto image = blank (300, 40);
    {
        juce::Graphics g (image);
        lnf.fillTextEditorBackground (g, 300, 40, plain);
    }
    // The plain editor's corner pixel must be the background colour itself, which shows it is not
    // rounded like the text bar's field.
    EXPECT_EQ (image.getPixelAt (0, 0), lnf.findColour (juce::TextEditor::backgroundColourId)) << "square corner";
    plain.setLookAndFeel (nullptr);
}
