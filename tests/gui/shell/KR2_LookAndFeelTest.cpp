// The editor's look-and-feel: button fonts inside and outside alert windows, and the colours of
// windows and popup menus it gives.

#include "gui/shell/KR2_LookAndFeel.h"

#include "gui/KRV_StyleSheet.h"
#include "harness/GuiHarness.h"
#include "harness/XvfbFixture.h"

#include <gtest/gtest.h>

namespace
{
// One expectation: whether the button sits in an alert, the height asked for, the font height
// expected, and whether the typeface is Sintony.
struct ButtonFontCase
{
    bool inAlert;
    int height;
    float fontHeight;
    bool sintony;
};

// Only the "in" button is added to the alert. With a null window both buttons are plain, so cases
// with inAlert set need a real window.
void checkButtonFonts (juce::Component* alertWindow, std::initializer_list<ButtonFontCase> cases)
{
    KR2_LookAndFeel lf;
    juce::TextButton inAlert ("in"), plain ("plain");
    if (alertWindow != nullptr)
        alertWindow->addAndMakeVisible (inAlert);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.inAlert ? "in alert " : "plain ") + juce::String (c.height));
        const auto font = lf.getTextButtonFont (c.inAlert ? inAlert : plain, c.height);
        EXPECT_FLOAT_EQ (font.getHeight(), c.fontHeight);
        EXPECT_EQ (font.getTypefaceName() == "Sintony", c.sintony);
    }
}
} // namespace

TEST (KR2LookAndFeel, OrdinaryButtonsUseTheDefaultTypefaceAtMostFifteenHigh)
{
    // A height of 40 is capped at 15, and 20 gives 12.
    checkButtonFonts (nullptr, { { false, 40, 15.0f, false }, { false, 20, 12.0f, false } });
}

// An alert window needs a display to be built.
struct XvfbKR2LookAndFeel : XvfbDesktop
{
};

TEST_F (XvfbKR2LookAndFeel, ButtonsOfAlertWindowsUseSintonyAtLeastTwentyHigh)
{
    juce::AlertWindow alert ("title", "message", juce::MessageBoxIconType::NoIcon);
    // Inside the alert, 30 is raised to 20 and 60 gives 30. The plain button in the same call
    // keeps the capped 15.
    checkButtonFonts (&alert, { { true, 30, 20.0f, true }, { true, 60, 30.0f, true }, { false, 40, 15.0f, false } });
}

TEST (KR2LookAndFeel, WindowAndMenuColours)
{
    KR2_LookAndFeel lf;
    EXPECT_EQ (lf.findColour (juce::ResizableWindow::backgroundColourId), StyleSheet::kr2DarkBlue);
    EXPECT_EQ (lf.findColour (juce::Label::textColourId), StyleSheet::displayBlue);
    EXPECT_EQ (lf.findColour (juce::PopupMenu::backgroundColourId), StyleSheet::DarkGrey);
    EXPECT_EQ (lf.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xff7f7f7fu));
    EXPECT_EQ (lf.getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::widgetBackground), StyleSheet::DarkGrey);
    // DarkGrey darkened by 0.25: each channel times 0.8.
    EXPECT_EQ (KR2_LookAndFeel::windowBorderColour(), juce::Colour (0x18, 0x19, 0x18));

    // The image starts fully transparent, so any pixel the border does not paint would break
    // uniformity.
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (image);
    juce::ResizableWindow window ("w", true);
    lf.drawResizableWindowBorder (g, 20, 20, {}, window);
    // With a zero BorderSize passed, the whole 20 by 20 area must come out exactly in the border
    // colour, with tolerance 0.
    EXPECT_TRUE (krvgui::isUniform (image, image.getBounds(), KR2_LookAndFeel::windowBorderColour(), 0));
}
