/*
 * Sets up the instrument's window and widget colours on top of LookAndFeel_V4. It draws the
 * resizable window's border and the document window's title bar in those colours, and uses Sintony
 * for the title and for alert window buttons.
 */
#include "KR2_LookAndFeel.h"

#include "gui/KRV_StyleSheet.h"

using juce::Colour;

KR2_LookAndFeel::KR2_LookAndFeel()
{
    using Scheme = juce::LookAndFeel_V4::ColourScheme;
    setColourScheme (Scheme { StyleSheet::kr2DarkBlue, // window background
                              StyleSheet::kr2DarkBlue, // widget background
                              StyleSheet::kr2DarkBlue, // menu background
                              StyleSheet::kr2Blue,     // outline
                              juce::Colours::white,    // default text
                              StyleSheet::kr2DarkBlue, // default fill
                              juce::Colours::black,    // highlighted text
                              StyleSheet::kr2Blue,     // highlighted fill
                              juce::Colours::black }); // menu text

    setColour (juce::TextButton::buttonColourId, StyleSheet::kr2DarkBlue);
    setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    setColour (juce::Label::textColourId, StyleSheet::displayBlue);
    setColour (juce::PopupMenu::textColourId, juce::Colours::white);

    // Only the scheme's widget background changes; the colours already derived from it stay.
    getCurrentColourScheme().setUIColour (Scheme::widgetBackground, StyleSheet::DarkGrey);

    setColour (juce::PopupMenu::backgroundColourId, StyleSheet::DarkGrey);
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, StyleSheet::DarkGrey.brighter (0.75f));
    setColour (juce::PopupMenu::headerTextColourId, juce::Colours::white);
}

KR2_LookAndFeel::~KR2_LookAndFeel() = default;

juce::Colour KR2_LookAndFeel::windowBorderColour()
{
    // The border is a quarter darker than the widget background the constructor sets.
    return StyleSheet::DarkGrey.darker (0.25f);
}

juce::Font KR2_LookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    // Buttons inside an alert window get Sintony at half the button height, never below 20; other
    // buttons get the default font at 0.6 of the height, capped at 15. Example: a 30-pixel button
    // gives 20 in an alert and 15 elsewhere.
    if (dynamic_cast<juce::AlertWindow*> (button.getParentComponent()) != nullptr)
        return juce::Font ("Sintony", juce::jmax ((float) buttonHeight * 0.5f, 20.0f), juce::Font::plain);

    // The lower limit of 0.1 keeps a zero or negative button height from producing a font size of
    // zero or less.
    return juce::Font (juce::jlimit (0.1f, 10000.0f, juce::jmin ((float) buttonHeight * 0.6f, 15.0f)));
}

void KR2_LookAndFeel::drawResizableWindowBorder (juce::Graphics& g, int, int, const juce::BorderSize<int>&, juce::ResizableWindow&)
{
    g.fillAll (windowBorderColour());
}

void KR2_LookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h, int titleSpaceX,
                                                  int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft)
{
    // Nothing is drawn for a title bar with no area.
    if (w * h == 0)
        return;

    g.fillAll (getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::widgetBackground));

    const juce::Font font ("Sintony", (float) h * 0.75f, juce::Font::plain);
    g.setFont (font);

    auto textW = (int) std::ceil (font.getStringWidthFloat (window.getName()));
    int iconW = 0, iconH = 0;

    if (icon != nullptr && icon->isValid() && icon->getHeight() > 0)
    {
        iconH = (int) font.getHeight();
        // The icon is scaled to the font height, keeping its aspect, plus a 4-pixel gap: a 64 by
        // 32 icon under a 24-high font takes 52 pixels.
        iconW = icon->getWidth() * iconH / icon->getHeight() + 4;
    }

    // Text and icon together never exceed the title space, and centred text is moved left if it
    // would overrun the space's right edge.
    textW = juce::jmin (titleSpaceW, textW + iconW);
    auto textX = drawTitleTextOnLeft ? titleSpaceX : juce::jmax (titleSpaceX, (w - textW) / 2);

    if (textX + textW > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textW;

    if (iconW > 0)
    {
        // An inactive window shows its icon at 60 % opacity.
        g.setOpacity (window.isActiveWindow() ? 1.0f : 0.6f);
        g.drawImageWithin (*icon, textX, (h - iconH) / 2, iconW, iconH, juce::RectanglePlacement::centred, false);
        textX += iconW;
        textW -= iconW;
    }

    // A text colour set on the window or on this look-and-feel wins over the scheme's default text
    // colour.
    if (window.isColourSpecified (juce::DocumentWindow::textColourId) || isColourSpecified (juce::DocumentWindow::textColourId))
        g.setColour (window.findColour (juce::DocumentWindow::textColourId));
    else
        g.setColour (getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::defaultText));

    g.drawText (window.getName(), textX, 0, textW, h, juce::Justification::centredLeft, true);
}
