/*
 * Checks the contact-support window: its layout at several sizes, the support button opening the
 * help page through a recording desktop, and the colours it paints with and without a logo. Each
 * test builds a fresh window from a plain white image and sizes it. It then reads child bounds,
 * the recorded addresses or pixels of a snapshot.
 */
#include "VK_Shared_Lib/gui/ContactSupportWindow.h"
#include "harness/GuiHarness.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using vantik::gui::ContactSupportWindow;

// A 50 by 20 all-white image, so a white pixel in a snapshot can only come from the logo drawn
// over the dark panel.
juce::Image logo()
{
    juce::Image image (juce::Image::ARGB, 50, 20, true);
    image.clear (image.getBounds(), juce::Colours::white);
    return image;
}

TEST (ContactSupportWindow, LayoutFollowsTheWindowSize)
{
    // At 1000 by 1000 the button is 30% wide and 10% high from (35%, 55%), and the text area is
    // 80% by 30% from (10%, 35%). The logo area is 20% square from (40%, 15%); for example, at
    // height 15 its top is 0.15 × 15 = 2.25 and its height is 3.
    struct Case { int w, h; juce::Rectangle<int> button, text; juce::Rectangle<float> logoArea; };
    const Case cases[] {
        { 1000, 1000, { 350, 550, 300, 100 }, { 100, 350, 800, 300 }, { 400, 150, 200, 200 } },
        // Tiny windows: integer rounding of every term, and a button height that never goes below 0.
        { 1000, 15, { 350, 8, 300, 2 }, { 100, 5, 800, 4 }, { 400, 2.25f, 200, 3 } },
        { 1000, 1, { 350, 1, 300, 0 }, { 100, 0, 800, 0 }, { 400, 0.15f, 200, 0.2f } },
    };

    for (auto& c : cases)
    {
        ContactSupportWindow window (logo());
        window.setSize (c.w, c.h);
        EXPECT_EQ (window.getSupportButton().getBounds(), c.button) << c.w << "x" << c.h;
        EXPECT_EQ (window.getTextArea(), c.text) << c.w << "x" << c.h;
        EXPECT_EQ (window.getLogoArea(), c.logoArea) << c.w << "x" << c.h;
    }
}

TEST (ContactSupportWindow, SupportOpensTheHelpPageThroughTheSeam)
{
    // Collects the addresses the window asks the desktop to open, so the test can read them back.
    krvgui::DesktopRecorder desktop;
    ContactSupportWindow window (logo());
    window.setSize (400, 300);
    EXPECT_EQ (window.getSupportButton().getButtonText(), "Support");
    window.getSupportButton().triggerClick();
    // The open may come on a later message, so the test pumps until exactly one address has
    // arrived.
    ASSERT_TRUE (krvtest::pumpUntil ([&] { return desktop.opened.size() == 1; }));
    EXPECT_EQ (desktop.opened[0], ContactSupportWindow::supportPageAddress);
}

TEST (ContactSupportWindow, PaintsTheOrangeFrameTheDarkPanelAndTheLogo)
{
    ContactSupportWindow window (logo());
    window.setSize (1000, 600);
    const auto image = window.createComponentSnapshot (window.getLocalBounds());
    // Row 2 lies in the frame, row 100 on the panel, and (500, 150) on the white logo.
    EXPECT_EQ (image.getPixelAt (500, 2), ContactSupportWindow::orange);
    EXPECT_EQ (image.getPixelAt (500, 100), ContactSupportWindow::darkGrey);
    EXPECT_EQ (image.getPixelAt (500, 150), juce::Colours::white) << "the logo, centred in its area";

    // The button's own look: orange rim, dark face.
    const auto button = window.getSupportButton().getBoundsInParent();
    // The button's left edge at mid-height is its rim. A point 10 by 8 pixels inside is its face,
    // the panel grey darkened by 0.4.
    EXPECT_EQ (image.getPixelAt (button.getX(), button.getCentreY()), ContactSupportWindow::orange);
    EXPECT_EQ (image.getPixelAt (button.getX() + 10, button.getY() + 8), ContactSupportWindow::darkGrey.darker (0.4f));
}

TEST (ContactSupportWindow, WithoutALogoItStillPaints)
{
    // An empty image is accepted, and the panel is still drawn.
    ContactSupportWindow window (juce::Image {});
    window.setSize (300, 200);
    const auto image = window.createComponentSnapshot (window.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (150, 50), ContactSupportWindow::darkGrey);
}
} // namespace
