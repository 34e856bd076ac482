/*
 * Builds the dialog's look-and-feel on top of the dark colour scheme, then overrides chosen
 * colours. Buttons, labels and combo boxes take their font from getOswaldFont, while popup menus
 * use their own smaller font. Button backgrounds come from buttonFill. Each popup item is drawn
 * with a square icon column on the left, which holds the icon or a tick dot, followed by the text,
 * an optional submenu arrow and optional shortcut text.
 */
#include "VK_DialogLF.h"

namespace vantik::gui
{
VKDialogLF::VKDialogLF() : juce::LookAndFeel_V4 (juce::LookAndFeel_V4::getDarkColourScheme())
{
    // These run after the base constructor, so they replace the dark scheme's values for the same
    // ids.
    setColour (juce::ComboBox::backgroundColourId, backgroundColour);
    setColour (juce::ListBox::backgroundColourId, backgroundColour);
    setColour (juce::ComboBox::buttonColourId, backgroundColour);
    setColour (juce::PopupMenu::backgroundColourId, backgroundColour.brighter (0.03f));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, backgroundColour.brighter (0.3f));
    setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    setColour (juce::TextButton::buttonColourId, backgroundColour.brighter (0.03f));
    setColour (juce::ScrollBar::thumbColourId, accentColour);
}

juce::Font VKDialogLF::getOswaldFont()
{
    return juce::Font ("Oswald", 24.0f, juce::Font::plain);
}

juce::Font VKDialogLF::getTextButtonFont (juce::TextButton&, int) { return getOswaldFont(); }
juce::Font VKDialogLF::getLabelFont (juce::Label&) { return getOswaldFont(); }
// The text is as tall as the box itself.
juce::Font VKDialogLF::getComboBoxFont (juce::ComboBox& box) { return getOswaldFont().withHeight ((float) box.getHeight()); }

juce::Font VKDialogLF::getPopupMenuFont()
{
    return juce::Font ("Sintony", 14.0f, juce::Font::plain);
}

//==============================================================================
juce::ColourGradient VKDialogLF::buttonFill (juce::Colour colour, float height, bool isMouseOver, bool isDown) const
{
    // A pressed or hovered button gets a flat fill, 0.1 brightness when down and 0.3 on hover.
    // Down wins when both are true.
    if (isDown || isMouseOver)
    {
        const auto flat = colour.withBrightness (isDown ? 0.1f : 0.3f);
        return juce::ColourGradient (flat, 0.0f, 0.0f, flat, 0.0f, height, false);
    }

    // At rest the fill runs from top to bottom, from brightness 0.22 down to the colour darkened
    // by 0.4.
    return juce::ColourGradient (colour.withBrightness (0.22f), 0.0f, 0.0f, colour.darker (0.4f), 0.0f, height, false);
}

void VKDialogLF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                                       bool isMouseOverButton, bool isButtonDown)
{
    const auto b = button.getLocalBounds().toFloat();

    g.setGradientFill (buttonFill (colour, b.getHeight(), isMouseOverButton, isButtonDown));
    g.fillRoundedRectangle (b, 3.0f);

    // The outline colour is the ComboBox outline colour looked up in this look-and-feel.
    g.setColour (findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (b, 3.0f, 1.0f);
}

//==============================================================================
void VKDialogLF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                    bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                    const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                    const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // Removes the top half minus one pixel, leaving a dark line and then a light line just
        // below the middle. With height 10, 4 rows go, so the lines fall at rows 4 and 5. On very
        // short areas the checks below skip lines that would not fit.
        r.removeFromTop (juce::jmin (r.getHeight(), r.getHeight() / 2 - 1));

        if (r.getHeight() > 0)
        {
            g.setColour (juce::Colour (0x33000000));
            g.fillRect (r.removeFromTop (1));
        }
        if (r.getHeight() > 0)
        {
            g.setColour (juce::Colour (0x66ffffff));
            g.fillRect (r.removeFromTop (1));
        }
        return;
    }

    // A colour from the caller wins over the menu's text colour.
    const auto textColour = textColourToUse != nullptr ? *textColourToUse : findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);

    auto currentColour = textColour;
    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        currentColour = findColour (juce::PopupMenu::highlightedTextColourId);
    }

    // Applied after the highlight, so a highlighted inactive item is dimmed too.
    if (! isActive)
        currentColour = currentColour.withMultipliedAlpha (0.3f);
    g.setColour (currentColour);

    auto font = getPopupMenuFont();
    // Caps the font at 1/1.3 of the row height. A 13-pixel row gets 10-high text, and the 14-high
    // default is kept only in rows of 18.2 pixels or more.
    const auto maxFontHeight = (float) area.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    // A square column on the left, as wide as the row is tall unless the row is narrower. With
    // area height 22, r is 20 high, the inset is 8, and the icon area is 4x4.
    const auto side = juce::jmin (r.getWidth(), r.getHeight());
    const auto iconColumn = r.withWidth (side);
    const auto inset = (int) ((float) r.getHeight() / 2.5f);
    const auto iconArea = iconColumn.reduced (inset).toFloat();

    // A given icon takes precedence over the tick dot. onlyReduceInSize keeps a small icon from
    // being scaled up.
    if (icon != nullptr)
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    else if (isTicked)
    {
        g.setColour (accentColour);
        g.fillEllipse (iconArea);
        // Restores the item colour after the orange dot, so the submenu arrow uses it.
        g.setColour (currentColour);
    }

    auto textArea = r.withTrimmedLeft (side);

    if (hasSubMenu)
    {
        // The arrow side is 60% of the font ascent. The arrow is drawn in a strip cut from the
        // right of the text area, and jmin stops the cut from exceeding the area's width.
        const auto s = 0.6f * getPopupMenuFont().getAscent();
        const auto cut = textArea.removeFromRight (juce::jmin (textArea.getWidth(), (int) s));
        const auto x = (float) cut.getX();
        const auto cy = (float) (r.getY() + r.getHeight() / 2);

        juce::Path arrow;
        arrow.addTriangle (x, cy - s / 2.0f, x, cy + s / 2.0f, x + 0.6f * s, cy);
        g.fillPath (arrow);
    }

    // Leaves a gap of up to 3 pixels before the right edge.
    textArea.removeFromRight (juce::jmin (textArea.getWidth(), 3));

    g.setColour (textColour);
    g.drawFittedText (text, textArea, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // The shortcut is drawn at 75% height and 95% width, right-aligned in the same area as the
        // label.
        auto small = font;
        small.setHeight (font.getHeight() * 0.75f);
        small.setHorizontalScale (0.95f);
        g.setFont (small);
        g.drawText (shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }
}
} // namespace vantik::gui
