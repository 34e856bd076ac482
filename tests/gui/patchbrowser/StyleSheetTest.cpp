// The browser style sheets: base colours, the accent following the editor skin, and the font scale.

#include "gui/KRV_UPB_StyleSheet.h"
#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

#include <gtest/gtest.h>

namespace
{
const juce::Identifier skinId = Constants::StateNodes::EditorSkin;

std::shared_ptr<juce::ValueTree> settingsWithSkin (int skin)
{
    auto tree = std::make_shared<juce::ValueTree> (Constants::StateNodes::UserStateNode);
    tree->setProperty (skinId, skin, nullptr);
    return tree;
}

/** Restores the process-wide font scale after a test changes it. */
struct FontScaleGuard
{
    ~FontScaleGuard() { UPB_StyleSheet::fontSizeMultiplier = 1.0f; }
};
} // namespace

TEST (UPB_StyleSheet, DefaultsAndWhiteText)
{
    UPB_StyleSheet sheet;
    EXPECT_EQ (sheet.getMainAccentColour(), juce::Colour (0xfffe5000));
    EXPECT_EQ (sheet.getDarkBackgroundColour(), juce::Colour (0xff2b2b2b));
    EXPECT_EQ (sheet.getBackgroundColour(), juce::Colour (0xff383838));
    EXPECT_EQ (sheet.getLightBackgroundColour(), juce::Colour (0xffe3e3e3));
    EXPECT_EQ (sheet.getTextColour(), juce::Colour (0xffffffff));
    EXPECT_EQ (sheet.getCustomFont().getTypefaceName(), "Sintony");
    EXPECT_EQ (sheet.getHeaderFont().getTypefaceName(), "Sintony");
}

TEST (UPB_StyleSheet, FontsScaleWithTheSharedMultiplierReadAtEachCall)
{
    FontScaleGuard guard;
    UPB_StyleSheet::fontSizeMultiplier = 1.0f; // an open editor sets it from its settings
    const auto before = UPB_StyleSheet::getRegularFont();

    struct Case { float scale, regular, oswald; };
    for (auto c : { Case { 1.0f, 29.0f, 39.0f }, Case { 1.2f, 34.8f, 46.8f }, Case { 1.5f, 43.5f, 58.5f } })
    {
        UPB_StyleSheet::fontSizeMultiplier = c.scale;
        const auto regular = UPB_StyleSheet::getRegularFont();
        const auto oswald = UPB_StyleSheet::getOswaldFont();
        EXPECT_NEAR (regular.getHeight(), c.regular, 1e-4f) << c.scale;
        EXPECT_NEAR (oswald.getHeight(), c.oswald, 1e-4f) << c.scale;
        EXPECT_EQ (regular.getTypefaceName(), "Sintony");
        EXPECT_EQ (oswald.getTypefaceName(), "Oswald");
        EXPECT_EQ (regular.getStyleFlags(), juce::Font::plain);
        EXPECT_EQ (oswald.getStyleFlags(), juce::Font::plain);
        // Every sheet (the plain one and the instrument's) reads the same process-wide value.
        KRV_UPB_StyleSheet product (settingsWithSkin (1));
        EXPECT_NEAR (product.getCustomFont().getHeight(), c.regular, 1e-4f);
    }
    // A font taken earlier keeps the height it was made with.
    EXPECT_NEAR (before.getHeight(), 29.0f, 1e-4f);
}

TEST (KRV_UPB_StyleSheet, StartsWithTheAccentOfTheStoredSkin)
{
    struct Case { int skin; juce::uint32 accent; };
    for (auto c : { Case { 0, 0xffaf7a39 }, Case { 1, 0xfffe5000 }, Case { 2, 0xffaaffff }, Case { 7, 0xfffe5000 } })
    {
        KRV_UPB_StyleSheet sheet (settingsWithSkin (c.skin));
        EXPECT_EQ (sheet.getMainAccentColour(), juce::Colour (c.accent)) << c.skin;
        EXPECT_EQ (sheet.mainAccentColour, juce::Colour (0xfffe5000)) << "the base accent is kept and unused";
        EXPECT_EQ (sheet.getBackgroundColour(), juce::Colour (0xff383838));
    }
}

TEST (KRV_UPB_StyleSheet, SkinChangesMoveTheAccentAndNotifyTheOwner)
{
    auto settings = settingsWithSkin (2);
    KRV_UPB_StyleSheet sheet (settings);
    int notified = 0;
    sheet.onChange = [&] { ++notified; };

    // Table: skin written, accent afterwards, whether the owner hears of it.
    struct Step { juce::var skin; juce::uint32 accent; };
    const Step steps[] {
        { 0, 0xffaf7a39 },
        { 3, 0xffaf7a39 },  // unknown skin: accent kept, owner still told
        { 1, 0xfffe5000 },
        { -1, 0xfffe5000 },
        { 2, 0xffaaffff },
    };
    int expected = 0;
    for (auto& step : steps)
    {
        settings->setProperty (skinId, step.skin, nullptr);
        ++expected;
        EXPECT_EQ (sheet.getMainAccentColour(), juce::Colour (step.accent)) << step.skin.toString();
        EXPECT_EQ (notified, expected) << step.skin.toString();
    }

    settings->setProperty ("isExtended", true, nullptr);
    settings->setProperty ("upbFontSize", 3, nullptr);
    EXPECT_EQ (notified, expected) << "other settings do not recolour the browser";
    EXPECT_EQ (sheet.getMainAccentColour(), juce::Colour (0xffaaffff));
}

TEST (KRV_UPB_StyleSheet, StopsListeningWhenDestroyedWhileTheSettingsLiveOn)
{
    auto settings = settingsWithSkin (1);
    int notified = 0;
    {
        KRV_UPB_StyleSheet sheet (settings);
        sheet.onChange = [&] { ++notified; };
    }
    EXPECT_EQ (settings.use_count(), 1);
    settings->setProperty (skinId, 0, nullptr); // would call into a dead sheet if still registered
    EXPECT_EQ (notified, 0);
}
