/*
 * Draws the patch browser's controls from the style sheet it owns. initColours copies the sheet's
 * colours into the framework colour ids, and the sheet's onChange runs it again, so components
 * that read findColour follow a changed sheet. The drawing overrides and the browser's own row,
 * note-slider and alert routines ask the sheet for colours and fonts on every paint. Most shapes
 * are inset rectangles passed through clamped, so a component smaller than the inset draws an
 * empty shape rather than a negative one. Focus outlines come from two window-property types,
 * chosen by component name.
 */
#include "VKJuce_UPB_LookAndFeel.h"

#include "TextBar.h"
#include "VK_Shared_Lib/gui/seams/VK_BuiltInFiles.h"

#include <cmath>

namespace
{
/** (x, y, w, h) with negative sizes replaced by 0. */
juce::Rectangle<float> clamped (float x, float y, float w, float h)
{
    // Only the size is clamped. A 4-pixel-wide component inset by 3 on each side asks for width -2
    // and gets 0, while x and y stay as given.
    return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
}

// Truncates toward zero, so 391.95 becomes 391. It turns fractional layout into integer pixel
// boxes for the int drawing calls.
int trunc (float v) { return (int) v; }

/** The focus ring of a text bar: a light grey rounded frame inside the component. */
struct TextBarWindowProperties final : juce::FocusOutline::OutlineWindowProperties
{
    // The outline window covers the component's own screen rectangle, so drawing coordinates start
    // at its top-left corner.
    juce::Rectangle<int> getOutlineBounds (juce::Component& c) override { return c.getScreenBounds(); }

    void drawOutline (juce::Graphics& g, int w, int h) override
    {
        g.setColour (juce::Colours::white.darker (0.25f));
        // Inset by 3 pixels so the 3-pixel stroke stays inside the window. A component 6 pixels or
        // less wide or high collapses the frame to zero size.
        g.drawRoundedRectangle (clamped (3.0f, 3.0f, (float) w - 6.0f, (float) h - 6.0f), 8.0f, 3.0f);
    }
};

/** The focus mark of every other component: a white line along its top edge. */
struct WindowProperties final : juce::FocusOutline::OutlineWindowProperties
{
    // Same bounds as the text-bar outline: the component's own screen rectangle.
    juce::Rectangle<int> getOutlineBounds (juce::Component& c) override { return c.getScreenBounds(); }

    void drawOutline (juce::Graphics& g, int w, int) override
    {
        g.setColour (juce::Colours::white);
        // The 5-pixel line is centred on y = 0, so only its lower half falls inside the outline
        // window.
        g.drawLine (0.0f, 0.0f, (float) w, 0.0f, 5.0f);
    }
};
} // namespace

//==============================================================================
VKJuce_UPB_LookAndFeel::VKJuce_UPB_LookAndFeel() : VKJuce_UPB_LookAndFeel (std::make_unique<UPB_StyleSheet>()) {}

// A null sheet is replaced by a default one, so styleSheet is non-null when construction ends.
// Every drawing routine dereferences it without a check.
VKJuce_UPB_LookAndFeel::VKJuce_UPB_LookAndFeel (std::unique_ptr<UPB_StyleSheet> sheet) : styleSheet (std::move (sheet))
{
    if (styleSheet == nullptr)
        styleSheet = std::make_unique<UPB_StyleSheet>();

    // The callback is installed before the first colour pass. Both steps read the sheet, which the
    // lines above guarantee exists.
    attachStyleSheet();
    initColours();
}

VKJuce_UPB_LookAndFeel::~VKJuce_UPB_LookAndFeel()
{
    // The sheet may outlive a moment of our destruction in a listener's call: never leave it
    // pointing back at us.
    styleSheet->onChange = nullptr;
    styleSheet.reset();
}

void VKJuce_UPB_LookAndFeel::attachStyleSheet()
{
    // The lambda captures this, which is why the destructor clears it. Any later change on the
    // sheet rewrites every colour id set in initColours.
    styleSheet->onChange = [this] { initColours(); };
}

void VKJuce_UPB_LookAndFeel::initColours()
{
    auto& sheet = *styleSheet;
    // Only these four sheet colours feed the ids. Highlights are brighter variants of the dark
    // colour: 0.4 for text editors and 0.75 for menu and file-list highlights.
    const auto accent = sheet.getMainAccentColour();
    const auto dark = sheet.getDarkBackgroundColour();
    const auto bg = sheet.getBackgroundColour();
    const auto text = sheet.getTextColour();

    setColour (juce::ListBox::textColourId, text);
    setColour (juce::ListBox::outlineColourId, accent);
    // Transparent, so what shows as a list's background is whatever drawListboxRow and
    // drawPatchListboxRow paint.
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentWhite);
    setColour (juce::Label::textColourId, text);
    setColour (juce::TextButton::textColourOnId, text);
    setColour (juce::TextButton::textColourOffId, text);
    setColour (juce::TextButton::buttonColourId, dark);
    setColour (juce::ScrollBar::thumbColourId, accent);
    setColour (juce::ScrollBar::backgroundColourId, dark);
    setColour (juce::ResizableWindow::backgroundColourId, dark);
    setColour (juce::TextEditor::backgroundColourId, dark.brighter (0.4f));
    setColour (juce::TextEditor::textColourId, text);
    setColour (juce::PopupMenu::backgroundColourId, dark);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, dark.brighter (0.75f));
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::highlightedTextColourId, text);
    setColour (juce::PopupMenu::headerTextColourId, text);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentWhite);
    setColour (juce::ProgressBar::backgroundColourId, bg);
    setColour (juce::ProgressBar::foregroundColourId, accent);
    setColour (juce::CaretComponent::caretColourId, accent);
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, dark.brighter (0.75f));
    setColour (juce::DirectoryContentsDisplayComponent::textColourId, text);
    setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId, text);
}

//==============================================================================
juce::Font VKJuce_UPB_LookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Height scales with the button. A 30-pixel button at the 0.8 default gives 24 pixels, times
    // the sheet's font multiplier. The face is the sheet's static font, not the instance's custom
    // font.
    return UPB_StyleSheet::getOswaldFont().withHeight ((float) buttonHeight * buttonFontScale * UPB_StyleSheet::fontSizeMultiplier);
}

juce::Font VKJuce_UPB_LookAndFeel::getPopupMenuFont() { return styleSheet->getCustomFont(); }

juce::Font VKJuce_UPB_LookAndFeel::getLabelFont (juce::Label&) { return styleSheet->getCustomFont(); }

// Draws nothing, so text editors get no outline from this look-and-feel. Focus is shown by the
// focus outline instead.
void VKJuce_UPB_LookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}

void VKJuce_UPB_LookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Only TextBar editors get the rounded style and the placeholder. Any other editor falls back
    // to the framework drawing.
    auto* bar = dynamic_cast<TextBar*> (&editor);
    if (bar == nullptr)
    {
        juce::LookAndFeel_V4::fillTextEditorBackground (g, width, height, editor);
        return;
    }

    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 8.0f);

    if (bar->showPlaceholder)
    {
        // The placeholder sits in a box inset 5 pixels on every side. An editor 10 pixels or less
        // across gets a zero-size box instead of a negative one.
        const auto w = editor.getWidth() > 10 ? editor.getWidth() - 10 : 0;
        const auto h = editor.getHeight() > 10 ? editor.getHeight() - 10 : 0;
        g.setColour (juce::Colour (0x80ffffff));
        g.setFont (editor.getFont());
        g.drawText (bar->placeholderText, 5, 5, w, h, juce::Justification::topLeft, true);
    }
}

//==============================================================================
void VKJuce_UPB_LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                   bool isMouseOver, bool isButtonDown)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const auto bg = styleSheet->getBackgroundColour();

    // Pressed is darkest and hover is lighter. Idle is a vertical gradient from brightness 0.22
    // down to the darkened background. All three keep the sheet colour's hue.
    if (isButtonDown)
        g.setColour (bg.withBrightness (0.1f));
    else if (isMouseOver)
        g.setColour (bg.withBrightness (0.3f));
    else
        g.setGradientFill (juce::ColourGradient (bg.withBrightness (0.22f), 2.0f, 0.0f, bg.darker(), 2.0f, h - 2.0f, false));

    // The fill is inset 2 pixels and the accent frame 4, so the 2-pixel frame lies inside the
    // filled area with a margin around it.
    g.fillRoundedRectangle (clamped (2.0f, 2.0f, w - 4.0f, h - 4.0f), 8.0f);

    g.setColour (styleSheet->getMainAccentColour());
    g.drawRoundedRectangle (clamped (4.0f, 4.0f, w - 8.0f, h - 8.0f), 8.0f, 2.0f);
}

void VKJuce_UPB_LookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollBar, int x, int, int width, int,
                                            bool, int thumbStart, int thumbSize, bool isMouseOver, bool)
{
    auto colour = scrollBar.findColour (juce::ScrollBar::thumbColourId);
    if (isMouseOver)
        colour = colour.brighter (0.25f);

    g.setColour (colour);
    // The thumb is inset 1 pixel on each side, and jmax keeps a width or thumb size under 2 from
    // going negative. Only the thumb is drawn; there is no track.
    g.fillRoundedRectangle ((float) x + 1.0f, (float) thumbStart + 1.0f, (float) (juce::jmax (width, 2) - 2),
                            (float) (juce::jmax (thumbSize, 2) - 2), 8.0f);
}

void VKJuce_UPB_LookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                              double progress, const juce::String& text)
{
    const auto w = (float) bar.getWidth();
    const auto h = (float) bar.getHeight();
    // A corner radius of half the height gives fully round ends.
    const auto corner = h * 0.5f;
    const auto foreground = bar.findColour (juce::ProgressBar::foregroundColourId);

    g.setColour (bar.findColour (juce::ProgressBar::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);

    g.setColour (foreground);
    g.drawRoundedRectangle (clamped (2.0f, 2.0f, w - 4.0f, h - 4.0f), corner, 2.0f);

    {
        // The clip limits the fill to the bar's rounded outline. The saved state drops the clip
        // again before the text is drawn.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (0.0f, 0.0f, w, h, corner);
        g.reduceClipRegion (clip);
        // The framework passes a negative progress for a spinning bar; that fills nothing here.
        const auto filled = (float) juce::jlimit (0.0, 1.0, progress) * w;
        // For example, progress 0.4 on a 200-pixel bar fills 80 pixels from the left.
        g.fillRoundedRectangle (clamped (0.0f, 0.0f, filled, h), corner);
    }

    if (text.isNotEmpty())
    {
        g.setColour (juce::Colours::white);
        // The text height is 60 percent of the bar's height, in the sheet's custom font.
        g.setFont (styleSheet->getCustomFont().withHeight (0.6f * (float) height));
        g.drawText (text, 0, 0, width, height, juce::Justification::centred, false);
    }
}

std::unique_ptr<juce::FocusOutline> VKJuce_UPB_LookAndFeel::createFocusOutlineForComponent (juce::Component& component)
{
    // The choice is by component name, not type: only a component named "textbar" gets the rounded
    // frame.
    if (component.getName() == "textbar")
        return std::make_unique<juce::FocusOutline> (std::make_unique<TextBarWindowProperties>());

    return std::make_unique<juce::FocusOutline> (std::make_unique<WindowProperties>());
}

juce::Colour VKJuce_UPB_LookAndFeel::tintForOverlay (juce::Colour overlay)
{
    // Exact colour equality: a red with any other alpha or shade is drawn as itself.
    if (overlay == juce::Colours::red)
        return juce::Colours::white;
    if (overlay == juce::Colours::green)
        return juce::Colours::white.darker (0.25f);
    if (overlay == juce::Colours::blue)
        return styleSheet->getMainAccentColour();
    return overlay;
}

void VKJuce_UPB_LookAndFeel::drawImageButton (juce::Graphics& g, juce::Image* image, int x, int y, int w, int h,
                                              const juce::Colour& overlayColour, float opacity, juce::ImageButton& button)
{
    // A missing or invalid image draws nothing. A disabled button keeps 30 percent of its opacity,
    // so 1.0 becomes 0.3.
    if (image == nullptr || ! image->isValid())
        return;

    // isEnabled() is false when the button or any of its parents is disabled.
    if (! button.isEnabled())
        opacity *= 0.3f;

    // Stretch-to-fit ignores the image's aspect ratio, so the image fills the given box exactly.
    const auto transform = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                               .getTransformToFit (image->getBounds().toFloat(), juce::Rectangle<int> (x, y, w, h).toFloat());

    // A partly transparent overlay draws both passes: first the image at the opacity, then its
    // alpha shape filled with the tint. A fully opaque overlay draws only the tint, and a fully
    // transparent one only the image.
    if (! overlayColour.isOpaque())
    {
        g.setOpacity (opacity);
        g.drawImageTransformed (*image, transform, false);
    }

    if (! overlayColour.isTransparent())
    {
        g.setColour (tintForOverlay (overlayColour));
        g.drawImageTransformed (*image, transform, true);
    }
}

void VKJuce_UPB_LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                               float, float, juce::Slider& slider)
{
    const auto accent = styleSheet->getMainAccentColour();
    const auto bg = styleSheet->getBackgroundColour();
    const auto cx = (float) x + 0.5f * (float) width;
    const auto cy = (float) y + 0.5f * (float) height;
    // Integer halving comes before the 12-pixel inset, so width 101 gives 50 - 12 = 38. A box
    // under 26 pixels makes a radius of zero or less, and the arcs are skipped below.
    const auto rx = (float) (width / 2 - 12);
    const auto ry = (float) (height / 2 - 12);
    const auto pi = juce::MathConstants<float>::pi;
    // The sweep covers 270 degrees, from -135 to +135 clockwise from 12 o'clock, leaving the gap
    // at the bottom.
    const auto start = -0.75f * pi;
    const auto end = 0.75f * pi;

    // Angles clockwise from 12 o'clock.
    auto arc = [&] (float to) {
        juce::Path p;
        p.startNewSubPath (cx + rx * std::sin (start), cy - ry * std::cos (start));
        // Straight segments every 0.05 radians approximate the ellipse. The final lineTo lands
        // exactly on the end angle, even when that angle comes before the first step.
        for (auto a = start + 0.05f; a < to; a += 0.05f)
            p.lineTo (cx + rx * std::sin (a), cy - ry * std::cos (a));
        p.lineTo (cx + rx * std::sin (to), cy - ry * std::cos (to));
        return p;
    };

    const juce::PathStrokeType stroke (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    // Maps position 0 to -135 degrees, 0.5 to straight up and 1 to +135, matching the arc's start
    // and end. The slider's own rotary angles are not used.
    const auto valueAngle = juce::degreesToRadians (270.0f * sliderPos - 135.0f);

    if (rx > 0.0f && ry > 0.0f)
    {
        g.setColour (bg.withBrightness (0.28f));
        g.strokePath (arc (end), stroke);
        g.setColour (accent);
        g.strokePath (arc (valueAngle), stroke);
    }

    const auto w = (float) slider.getWidth();
    const auto h = (float) slider.getHeight();

    // The body is inset 20 pixels and the cap 35, measured from the slider's size rather than the
    // box passed in.
    const auto body = clamped (20.0f, 20.0f, w - 40.0f, h - 40.0f);
    g.setColour (bg.withBrightness (0.18f));
    g.fillEllipse (body);
    g.setColour (juce::Colours::black);
    g.drawEllipse (body, 2.0f);

    const auto cap = clamped (35.0f, 35.0f, w - 70.0f, h - 70.0f);
    g.setGradientFill (juce::ColourGradient (bg.withBrightness (0.28f), 35.0f, 35.0f, bg.withBrightness (0.22f), 35.0f, h - 35.0f, false));
    g.fillEllipse (cap);
    g.setColour (juce::Colours::black);
    g.drawEllipse (cap, 2.0f);

    // When the box and the slider are both 100 pixels wide, the 8-pixel dot sits 22.5 pixels from
    // the centre. That is between the cap's radius of 15 and the body's radius of 30.
    const auto distance = 0.5f * (float) width - 27.5f;
    const auto ix = cx + distance * std::sin (valueAngle);
    const auto iy = cy - distance * std::cos (valueAngle);
    g.setColour (accent);
    g.fillEllipse (ix - 4.0f, iy - 4.0f, 8.0f, 8.0f);
}

//==============================================================================
void VKJuce_UPB_LookAndFeel::drawMidiNoteSlider (juce::Graphics& g, juce::Slider* slider)
{
    if (slider == nullptr)
        return;

    const auto w = (float) slider->getWidth();
    const auto h = (float) slider->getHeight();
    const auto bg = styleSheet->getBackgroundColour();

    // Uses the same gradient as an idle button, but filled square-cornered under the rounded
    // accent frame.
    g.setGradientFill (juce::ColourGradient (bg.withBrightness (0.22f), 2.0f, 0.0f, bg.darker(), 2.0f, h - 2.0f, false));
    g.fillRect (clamped (2.0f, 2.0f, w - 4.0f, h - 4.0f));

    g.setColour (styleSheet->getMainAccentColour());
    g.drawRoundedRectangle (clamped (4.0f, 4.0f, w - 8.0f, h - 8.0f), 8.0f, 2.0f);

    g.setColour (juce::Colours::white);
    g.setFont (UPB_StyleSheet::getOswaldFont());
    // The value's text is centred in the middle half of the width and shortened with an ellipsis
    // if too long.
    g.drawText (slider->getTextFromValue (slider->getValue()), juce::Rectangle<float> (0.25f * w, 0.0f, 0.5f * w, h),
                juce::Justification::centred, true);
}

juce::Rectangle<int> VKJuce_UPB_LookAndFeel::alertBoxFor (juce::Rectangle<int> area)
{
    const auto m = UPB_StyleSheet::fontSizeMultiplier;
    // With a font multiplier of 1, an 800 by 600 area gives a 400 by 300 box at (200, 150). A
    // larger multiplier grows the box around the same centre.
    const auto bw = trunc (m * (0.5f * (float) area.getWidth()));
    const auto bh = trunc (m * (0.5f * (float) area.getHeight()));
    return { area.getX() + (area.getWidth() - bw) / 2, area.getY() + (area.getHeight() - bh) / 2, bw, bh };
}

void VKJuce_UPB_LookAndFeel::drawVK_Alert (juce::Graphics& g, juce::Rectangle<int> area, juce::String title,
                                           juce::String message)
{
    const auto box = alertBoxFor (area);
    const auto bx = (float) box.getX();
    const auto by = (float) box.getY();
    const auto bw = (float) box.getWidth();
    const auto bh = (float) box.getHeight();

    g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRect (box);

    // A missing logo leaves the rest of the alert drawn as usual.
    const auto logo = vantik::gui::BuiltInFiles::current().getImage (alertLogoName);
    if (logo.isValid())
        g.drawImage (logo, juce::Rectangle<float> (bx + 15.0f, by + 15.0f, 0.625f * bh, 0.25f * bh),
                     juce::RectanglePlacement::stretchToFit);

    g.setColour (styleSheet->getMainAccentColour());
    g.drawRect (box.toFloat(), 2.0f);

    g.setColour (juce::Colours::white);
    auto titleFont = UPB_StyleSheet::getOswaldFont();
    g.setFont (titleFont.withHeight (titleFont.getHeight() * 1.35f));
    // The title is enlarged 1.35 times and fitted on one line in the middle half of the box, 5 to
    // 20 percent of the way down.
    g.drawFittedText (title, trunc (bx + 0.25f * bw), trunc (by + 0.05f * bh), trunc (0.5f * bw), trunc (0.15f * bh),
                      juce::Justification::centred, 1);

    auto messageFont = styleSheet->getCustomFont();
    g.setFont (messageFont.withHeight (messageFont.getHeight() * 1.35f));
    // The message is fitted on up to six lines across the middle 60 percent of the box, 30 to 65
    // percent of the way down.
    g.drawFittedText (message, trunc (bx + 0.2f * bw), trunc (by + 0.3f * bh), trunc (0.6f * bw), trunc (0.35f * bh),
                      juce::Justification::centred, 6, 1.0f);
}

void VKJuce_UPB_LookAndFeel::drawListboxRow (int rowNumber, juce::Graphics& g, int width, int height, juce::String text,
                                             bool rowIsSelected)
{
    // Rows alternate by parity: even rows get the background colour, odd rows the dark one.
    auto colour = (rowNumber % 2 == 0) ? styleSheet->getBackgroundColour() : styleSheet->getDarkBackgroundColour();
    if (rowIsSelected)
        colour = colour.brighter (0.75f);

    g.setColour (colour);
    // The fill reaches one pixel past every edge of the row, so no gap shows between neighbouring
    // rows.
    g.fillRect (-1, -1, width + 2, height + 2);

    const auto w = (float) (width + 2);
    g.setColour (findColour (juce::ScrollBar::backgroundColourId));
    // A strip over the rightmost 2.5 percent takes the scrollbar background. For width 400, the
    // widened 402 gives x 391 and width 10.
    g.fillRect (trunc (0.975f * w), -1, trunc (0.025f * w), height + 2);

    g.setColour (findColour (juce::ListBox::textColourId));
    g.setFont (styleSheet->getCustomFont());
    // Text starts 1.5 percent in by default and is clipped with an ellipsis to the rest of the
    // row.
    g.drawText (text, trunc (rowTextIndent * (float) width), 0, trunc ((1.0f - rowTextIndent) * (float) width), height,
                juce::Justification::centredLeft, true);
}

void VKJuce_UPB_LookAndFeel::drawPatchListboxRow (int rowNumber, juce::Graphics& g, int width, int height, int textWidth,
                                                  juce::String text, bool rowIsSelected)
{
    const bool even = rowNumber % 2 == 0;
    const auto base = even ? styleSheet->getBackgroundColour() : styleSheet->getDarkBackgroundColour();
    // Even rows start nearer white (0.7 toward the base) than odd rows (0.9), so the alternation
    // shows in the gradient's top-left corner.
    const auto mix = even ? 0.7f : 0.9f;
    const auto top = juce::Colours::white.interpolatedWith (base, mix);

    const auto w = (float) (width + 2);
    const auto h = (float) (height + 2);
    // The bar covers 90 percent of the height, centred vertically, and stops where the scrollbar
    // strip begins.
    const juce::Rectangle<float> bar (-1.0f, 0.05f * h, 0.975f * w, 0.9f * h);

    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, base, (float) width, (float) height, false));
    g.fillRoundedRectangle (bar, 8.0f);

    if (rowIsSelected)
    {
        g.setColour (juce::Colours::white);
        // Selection paints solid white over the gradient, which is why the text colour below
        // switches to black.
        g.fillRoundedRectangle (bar, 8.0f);
    }

    g.setColour (findColour (juce::ScrollBar::backgroundColourId));
    g.fillRect (trunc (0.975f * w), -1, trunc (0.025f * w), height + 2);

    g.setColour (rowIsSelected ? juce::Colours::black : findColour (juce::ListBox::textColourId));
    g.setFont (styleSheet->getCustomFont());
    // Text is placed and clipped within textWidth, not within the row width.
    g.drawText (text, trunc (rowTextIndent * (float) textWidth), 0, trunc ((1.0f - rowTextIndent) * (float) textWidth),
                height, juce::Justification::centredLeft, true);
}
