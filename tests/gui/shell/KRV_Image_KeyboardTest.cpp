// The on-screen keyboard on the real processor's keyboard state: the key geometry stays fixed and
// the keys are drawn from their four images as the state has them. (Clicks need a window: they are
// played and rendered in the Xvfb tier, XvfbKeyboardTest.)

#include "gui/shell/KRV_Image_Keyboard.h"

#include "harness/DiagnosticImages.h"
#include "harness/EditorProcessorFixture.h"
#include "harness/GuiHarness.h"

#include <gtest/gtest.h>


namespace
{
using namespace krvgui;

const juce::Colour whiteUp { 0xffd02020 }, whiteDown { 0xff20d020 }, blackUp { 0xff2020d0 }, blackDown { 0xffd0d020 };

struct KeyboardFixture : EditorProcessorFixture
{
    KeyboardFixture()
    {
        keyboard.setEditorKeyGeometry();
        keyboard.setBounds (0, 0, 1928, 410);
    }

    juce::MidiKeyboardState& keys() { return processor->getKeyboardState(); }

    KRV_Image_Keyboard keyboard { processor->getKeyboardState(), solid (whiteUp, 74, 410), solid (whiteDown, 74, 410),
                                  solid (blackUp, 51, 283), solid (blackDown, 51, 283) };
};

/** A point on the key: low on a white key (below the black keys), high on a black one. */
juce::Point<float> pointOnKey (KRV_Image_Keyboard& k, int note)
{
    const auto r = k.getRectangleForKey (note);
    return { r.getCentreX(), juce::MidiMessage::isMidiNoteBlack (note) ? r.getBottom() - 20.0f : r.getBottom() - 15.0f };
}

bool allBlack (const juce::Image& image, juce::Rectangle<int> area)
{
    return countPixels (image, area, [] (juce::Colour c) { return ! near (c, juce::Colours::black); }) == 0;
}

/** Black, or a grey no lighter than a seam where two keys' black areas meet mid-pixel. */
bool allDark (const juce::Image& image, juce::Rectangle<int> area)
{
    return countPixels (image, area, [] (juce::Colour c) {
               return c.getRed() != c.getGreen() || c.getGreen() != c.getBlue() || c.getRed() > 70;
           }) == 0;
}
} // namespace

TEST_F (KeyboardFixture, KeysKeepTheirWidthAndPlaceWhateverTheSize)
{
    for (const auto size : { juce::Point<int> { 1928, 410 }, juce::Point<int> { 964, 205 }, juce::Point<int> { 3000, 600 } })
    {
        keyboard.setSize (size.x, size.y);
        EXPECT_FLOAT_EQ (keyboard.getKeyWidth(), 74.1f);
        EXPECT_EQ (keyboard.getRangeStart(), 41);
        EXPECT_EQ (keyboard.getRangeEnd(), 84);
        EXPECT_FLOAT_EQ (keyboard.getRectangleForKey (41).getX(), 0.0f);
        EXPECT_NEAR (keyboard.getRectangleForKey (84).getRight(), 26 * 74.1f, 0.01f); // 26 white keys
        EXPECT_NEAR (keyboard.getRectangleForKey (42).getWidth(), 0.69f * 74.1f, 0.01f);
        EXPECT_NEAR (keyboard.getBlackNoteLength(), 0.69f * (float) size.y, 0.01f);
    }

    // A wheel move does not scroll either.
    keyboard.setSize (1928, 410);
    Mouse (keyboard).wheel ({ 900.0f, 300.0f }, 1.0f);
    EXPECT_FLOAT_EQ (keyboard.getRectangleForKey (41).getX(), 0.0f);
    EXPECT_NEAR (keyboard.getRectangleForKey (84).getRight(), 26 * 74.1f, 0.01f);
}

TEST_F (KeyboardFixture, KeysShowTheirImagesUpAndDownAsTheStateHasThem)
{
    auto centreOf = [&] (int note) { return pointOnKey (keyboard, note).toInt(); };
    auto colourAt = [&] (const juce::Image& image, int note) { return image.getPixelAt (centreOf (note).x, centreOf (note).y); };

    auto before = render (keyboard);
    EXPECT_TRUE (near (colourAt (before, 60), whiteUp));
    EXPECT_TRUE (near (colourAt (before, 61), blackUp));

    // Notes from elsewhere (the host's MIDI through the processor) show as pressed keys.
    keys().noteOn (1, 60, 1.0f);
    keys().noteOn (5, 61, 1.0f);
    auto after = render (keyboard);
    EXPECT_TRUE (near (colourAt (after, 60), whiteDown));
    EXPECT_TRUE (near (colourAt (after, 61), blackDown));
    EXPECT_TRUE (near (colourAt (after, 62), whiteUp));
    keys().allNotesOff (0);
}

TEST_F (KeyboardFixture, OnlyTheTopKeyClosesTheRightEdgeAndWhiteKeysStartWithASeam)
{
    // The column a key's closing bar covers whole, and the key's last column of image.
    auto barColumn = [&] (int note) { return (int) std::floor (keyboard.getRectangleForKey (note).getRight()); };
    auto lastImageColumn = [&] (int note) {
        const auto r = keyboard.getRectangleForKey (note);
        return (int) (r.getX() + 1.0f) + (int) (r.getWidth() - 1.0f) - 1;
    };

    for (const bool down : { false, true })
    {
        if (down)
            keys().noteOn (1, 84, 1.0f);
        const auto image = render (keyboard);

        EXPECT_TRUE (allBlack (image, { barColumn (84), 0, 1, 410 })) << down;
        // The key below ends in its image, which a bar would darken.
        EXPECT_TRUE (near (image.getPixelAt (lastImageColumn (83), 400), whiteUp)) << down;
        // The lowest key starts with one black column, then its image.
        EXPECT_TRUE (allBlack (image, { 0, 300, 1, 110 })) << down;
        EXPECT_TRUE (near (image.getPixelAt (1, 400), whiteUp)) << down;
    }
    keys().allNotesOff (0);
}

TEST_F (KeyboardFixture, WithoutKeyImagesTheKeysAreBlackAndTheBlackKeysVanish)
{
    KRV_Image_Keyboard bare (keys(), {}, {}, {}, {});
    bare.setEditorKeyGeometry();
    bare.setBounds (0, 0, 1928, 410);
    keys().noteOn (1, 61, 1.0f);

    const auto image = render (bare);
    EXPECT_TRUE (allDark (image, { 0, 0, 1926, 410 }));
    EXPECT_TRUE (allBlack (image, { 80, 0, 60, 410 })); // inside the second white key, under a black key
    keys().allNotesOff (0);
}
