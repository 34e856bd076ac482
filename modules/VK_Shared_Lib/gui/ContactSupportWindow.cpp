/*
 * Draws a full-panel notice: a framed dark background, an optional logo, two fixed lines of text,
 * and a button that opens the support page through DesktopActions::current(). The nested
 * look-and-feel is installed in the constructor and removed in the destructor, so the button gets
 * the same frame style as the panel. All layout is proportional to the window size. paint places
 * the logo and text through getLogoArea and getTextArea, and resized puts the button below the
 * text area.
 */
#include "ContactSupportWindow.h"

#include "seams/VK_DesktopActions.h"

namespace vantik::gui
{
const char* const ContactSupportWindow::supportPageAddress = "https://vantik.example/support";
const juce::Colour ContactSupportWindow::orange { 0xfffe5000 };
const juce::Colour ContactSupportWindow::darkGrey { 0xff1f201f };

ContactSupportWindow::VK_LF::VK_LF()
{
    setColour (juce::ComboBox::backgroundColourId, darkGrey);
    setColour (juce::ListBox::backgroundColourId, darkGrey);
    setColour (juce::ComboBox::buttonColourId, darkGrey);
    setColour (juce::PopupMenu::backgroundColourId, darkGrey.brighter (0.03f));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, darkGrey.brighter (0.3f));
    setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    setColour (juce::TextButton::buttonColourId, darkGrey.brighter (0.03f));
}

// The colour JUCE passes in is ignored. The button is an orange rounded rectangle with a dark fill
// inset over it, so only a thin frame of orange shows.
void ContactSupportWindow::VK_LF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool isMouseOver, bool isButtonDown)
{
    const auto w = float (button.getWidth()), h = float (button.getHeight());
    g.setColour (orange);
    g.fillRoundedRectangle (0, 0, w, h, 0.005f * w);

    auto colour = darkGrey.darker (0.4f);
    if (isMouseOver)
        colour = darkGrey.withBrightness (0.2f);
    // Checked after hover, so a pressed button shows the 0.1 brightness even while the mouse is
    // over it.
    if (isButtonDown)
        colour = darkGrey.withBrightness (0.1f);
    g.setColour (colour);
    // Inset by 0.5% of the width on each side, and the height inset uses the width too. For
    // example, w = 200 leaves a 1-pixel orange frame and a 198-pixel-wide inner fill.
    g.fillRoundedRectangle (0.005f * w, 0.005f * w, w - 0.01f * w, h - 0.01f * w, 0.01f * w);
}

juce::Font ContactSupportWindow::VK_LF::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The font follows the button: a 40-pixel-high button gets 16-high text.
    return juce::Font ("Oswald", 0.4f * float (buttonHeight), juce::Font::plain);
}

ContactSupportWindow::ContactSupportWindow (const juce::Image& logoImage)
{
    // Cleared again in the destructor, so the component no longer refers to lf once that member is
    // destroyed.
    setLookAndFeel (&lf);

    // An invalid image leaves logo null, and paint then draws no logo.
    if (logoImage.isValid())
    {
        auto drawable = std::make_unique<juce::DrawableImage>();
        drawable->setImage (logoImage);
        logo = std::move (drawable);
    }

    // The lambda captures nothing and uses only a static address, so it does not depend on this
    // window's lifetime.
    supportButton.onClick = [] { DesktopActions::current().openUrl (juce::URL (supportPageAddress)); };
    addAndMakeVisible (supportButton);
}

ContactSupportWindow::~ContactSupportWindow()
{
    setLookAndFeel (nullptr);
}

juce::Rectangle<float> ContactSupportWindow::getLogoArea() const
{
    const auto w = float (getWidth()), h = float (getHeight());
    // Centred horizontally (40% in, 20% wide) and starting 15% down from the top.
    return { 0.4f * w, 0.15f * h, 0.2f * w, 0.2f * h };
}

juce::Rectangle<int> ContactSupportWindow::getTextArea() const
{
    // For a 400x300 window: th = 90 and tw = 320, giving x = 200 - 160 = 40 and y = 150 - 45 =
    // 105, so the box is centred.
    const int th = int (0.3 * getHeight());
    const int tw = int (0.8 * getWidth());
    return { int (0.5 * getWidth()) - tw / 2, int (0.5 * getHeight()) - th / 2, tw, th };
}

void ContactSupportWindow::paint (juce::Graphics& g)
{
    const auto w = float (getWidth()), h = float (getHeight());
    g.setColour (orange);
    g.fillRoundedRectangle (0, 0, w, h, 0.005f * w);
    g.setColour (darkGrey);
    g.fillRoundedRectangle (0.005f * w, 0.005f * w, w - 0.01f * w, h - 0.01f * w, 0.01f * w);

    if (logo != nullptr)
        logo->drawWithin (g, getLogoArea(), juce::RectanglePlacement::centred, 1.0f);

    const auto text = getTextArea();
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font ("Oswald", 0.275f * float (text.getHeight()), juce::Font::plain));
    g.drawFittedText ("Resource File Missing\nPlease contact support for assistance", text, juce::Justification::centredTop, 2);
}

void ContactSupportWindow::resized()
{
    const int H = getHeight(), W = getWidth();
    const int a = juce::roundToInt (0.3 * H), b = juce::roundToInt (0.05 * H);
    // The height is 10% of H, but never more than what is left after two 30% margins, and never
    // negative. For H = 300: a = 90, b = 15, height = min(30, 120) = 30, y = 300 - 90 - 15 - 30 =
    // 165.
    const int height = juce::jmin (juce::roundToInt (0.1 * H), juce::jmax (0, H - 2 * a));
    const int y = H - a - b - height;
    // The jmin keeps the width from going negative. For W = 400: x = 140, and width = 260 - 140 =
    // 120.
    const int x = juce::jmin (juce::roundToInt (0.35 * W), juce::roundToInt (0.65 * W));
    supportButton.setBounds (x, y, juce::roundToInt (0.65 * W) - x, height);
}
}
