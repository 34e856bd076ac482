// The tempo display (always "HOST", with its glow), the settings button drawn from an SVG file in
// two colours (also the cog of the built resource archive), and the missing-file cases.

#include "gui/shell/KRV_SettingsButton.h"
#include "gui/shell/KRV_TempoDisplayWrapper.h"
#include "harness/GuiHarness.h"
#include "support/InstalledArchive.h"

#include <gtest/gtest.h>

namespace
{
TEST (TempoDisplay, AlwaysReadsHostAndGlowsSoftly)
{
    KRV_TempoDisplayWrapper wrapper;
    auto& display = wrapper.display;
    display.setSize (51, 51);

    // The display's range is 30 to 500, and the loop below tries both ends and the middle.
    EXPECT_EQ (display.getMinimum(), 30.0);
    EXPECT_EQ (display.getMaximum(), 500.0);
    EXPECT_FLOAT_EQ (display.fontScale, 0.795f);
    // The effect is the wrapper's own glow member, so the wrapper must stay alive as long as the
    // display draws.
    EXPECT_EQ (display.getComponentEffect(), &wrapper.glow);

    for (double tempo : { 30.0, 120.0, 500.0 })
    {
        display.setValue (tempo, juce::dontSendNotification);
        const auto image = krvgui::render (display);
        EXPECT_EQ (display.valueText, "HOST") << tempo;
        // More than 10 pixels with an alpha above 0x40 show that the text was really drawn.
        EXPECT_GT (krvgui::countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 0x40; }), 10)
            << "the text is drawn";
    }

    // A double-click changes nothing.
    display.setValue (140.0, juce::dontSendNotification);
    // A hand-built event at the centre of the 51 by 51 display, with a click count of 2.
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), { 25.0f, 25.0f }, {}, juce::MouseInputSource::defaultPressure,
                                  0.0f, 0.0f, 0.0f, 0.0f, &display, &display, juce::Time::getCurrentTime(), { 25.0f, 25.0f },
                                  juce::Time::getCurrentTime(), 2, false);
    // The handler is called directly, without the message loop, and the value must still be 140.
    display.mouseDoubleClick (click);
    EXPECT_EQ (display.getValue(), 140.0);
}

/** A one-colour SVG: a black square over the whole drawing. */
juce::File writeSquareSvg (const juce::File& folder)
{
    // The square fills the whole 20 by 20 view box, so the centre pixel at any size shows the fill
    // colour.
    auto file = folder.getChildFile ("square.svg");
    file.replaceWithText (R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20">)"
                          R"(<rect x="0" y="0" width="20" height="20" fill="#000000"/></svg>)");
    return file;
}

TEST (SettingsButton, DrawsTheSvgInTheNormalColourAndThePressedOneWhileDown)
{
    const juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    // The constructor takes the pressed colour before the normal one, and setColours keeps the
    // same order.
    vantik::gui::SVG_Button button (writeSquareSvg (folder.getFile()), KRV_SettingsButton::initialPressed,
                                    KRV_SettingsButton::initialNormal);
    button.setColours (KRV_SettingsButton::pressed, KRV_SettingsButton::normal);
    button.setSize (30, 30);
    EXPECT_EQ (button.getName(), "button");

    struct Case { juce::Button::ButtonState state; juce::Colour expected; };
    // Normal and hover both draw 0xffd5d7d4; only the down state switches to 0xff989997.
    for (const auto& c : { Case { juce::Button::buttonNormal, juce::Colour (0xffd5d7d4) },
                           Case { juce::Button::buttonOver, juce::Colour (0xffd5d7d4) },
                           Case { juce::Button::buttonDown, juce::Colour (0xff989997) } })
    {
        button.setState (c.state);
        // Pixel (15, 15) is the centre of the 30 by 30 button and lies inside the square.
        EXPECT_TRUE (krvgui::near (krvgui::render (button).getPixelAt (15, 15), c.expected)) << (int) c.state;
    }
    // The folder holds a file, so it is deleted recursively.
    folder.getFile().deleteRecursively();
}

TEST (SettingsButton, WithoutAReadableFileDrawsNothingAndStillClicks)
{
    const juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    auto broken = folder.getFile().getChildFile ("broken.svg");
    broken.replaceWithText ("<svg this is not");

    // Three cases: a default File with no path, a path that does not exist, and text that is not
    // valid SVG.
    for (const auto& file : { juce::File(), folder.getFile().getChildFile ("missing.svg"), broken })
    {
        vantik::gui::SVG_Button button (file, KRV_SettingsButton::pressed, KRV_SettingsButton::normal);
        button.setSize (30, 30);
        EXPECT_EQ (krvgui::countPixels (krvgui::render (button), { 0, 0, 30, 30 }, [] (juce::Colour c) { return c.getAlpha() != 0; }), 0);

        int clicks = 0;
        button.onClick = [&clicks] { ++clicks; };
        // triggerClick posts its click through the message loop, so the count is only awaited
        // after pumping.
        button.triggerClick();
        ASSERT_TRUE (krvgui::pumpUntil ([&clicks] { return clicks == 1; }));
    }
    folder.getFile().deleteRecursively();
}

TEST (SettingsButton, TakesTheCogFromTheEditorsImages)
{
    // The archive object is alive for the whole test and is made before the button is created.
    const krvtest::InstalledArchive archive { juce::File (KRV_RESOURCE_ARCHIVE) };
    auto button = KRV_SettingsButton::create();
    EXPECT_TRUE (button->svgFile.existsAsFile());
    EXPECT_NE (button->normalDrawable, nullptr);
    EXPECT_NE (button->pressedDrawable, nullptr);

    button->setColours (KRV_SettingsButton::pressed, KRV_SettingsButton::normal);
    button->setSize (51, 51);
    // More than 50 of the 2601 pixels must lie within 8 of the normal colour, which shows the cog
    // was drawn.
    EXPECT_GT (krvgui::countPixels (krvgui::render (*button), { 0, 0, 51, 51 },
                                    [] (juce::Colour c) { return krvgui::near (c, juce::Colour (0xffd5d7d4), 8); }), 50);
}
} // namespace
