/*
 * Checks the resources compiled into the binary: each built-in artwork entry decodes to an image
 * of its listed frame size with alpha, unknown names give null, and the embedded fonts, once
 * registered, are found by their family names.
 */
#include "ArtworkList.h"
#include "gui/BuiltInResources.h"

#include <gtest/gtest.h>

namespace
{
TEST (BuiltInResources, EveryBuiltInImageDecodesAndUnknownNamesAreNull)
{
    for (auto& art : krv::artwork::getBuiltInImages())
    {
        const auto image = BuiltInResources::getImage (art.name);
        ASSERT_TRUE (image.isValid()) << art.name;
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, art.frameWidth, art.frameHeight)) << art.name;
        EXPECT_TRUE (image.hasAlphaChannel()) << art.name;
    }
    // Lookup is exact: a name that differs only in case, or a resource that is not an image, gives
    // a null image.
    EXPECT_FALSE (BuiltInResources::getImage ("plus_icon.png").isValid()) << "names are case-sensitive";
    EXPECT_FALSE (BuiltInResources::getImage ("Oswald-Regular.ttf").isValid());
    // Set to -1 first so the check below shows that getData writes 0 for an unknown name.
    int size = -1;
    EXPECT_EQ (BuiltInResources::getData ("nothing.png", size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (BuiltInResources, TheFontsAreKnownByTheirFamilyNames)
{
    ASSERT_TRUE (BuiltInResources::registerFonts());
    ASSERT_TRUE (BuiltInResources::registerFonts()) << "a second call is harmless";

    const juce::String text ("Resource File Missing 0123");
    for (auto [family, file] : { std::pair { "Oswald", "Oswald-Regular.ttf" }, std::pair { "Sintony", "Sintony-Regular.ttf" } })
    {
        int size = 0;
        auto* data = BuiltInResources::getData (file, size);
        ASSERT_NE (data, nullptr) << file;
        // The typeface is loaded straight from the embedded bytes as the reference for what the
        // family name should resolve to; at the same height the widths must agree within half a
        // pixel.
        const juce::Font embedded (juce::Typeface::createSystemTypefaceFor (data, size_t (size)));
        const juce::Font byName (family, 40.0f, juce::Font::plain);
        EXPECT_NEAR (byName.getStringWidthFloat (text), embedded.withHeight (40.0f).getStringWidthFloat (text), 0.5f) << family;
    }

    // The two families measure differently from each other, so the comparison above is not vacuous.
    EXPECT_GT (std::abs (juce::Font ("Oswald", 40.0f, juce::Font::plain).getStringWidthFloat (text)
                         - juce::Font ("Sintony", 40.0f, juce::Font::plain).getStringWidthFloat (text)), 5.0f);
}
} // namespace
