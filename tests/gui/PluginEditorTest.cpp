// The editor window on the real processor: the processor makes it, it opens at the stored size with
// its content scaled to its width, stores every later size, hands skins to every section, and keeps
// its look-and-feel to itself so that editors of two instances never depend on each other.

#include "harness/EditorFixture.h"

#include "gui/shell/KR2_LookAndFeel.h"

using namespace krvgui;
namespace StateNodes = Constants::StateNodes;

namespace
{
struct EditorWindow : EditorFixture
{
};

/** Every section below the editor (the root included) with the skin its handler holds. */
std::vector<SkinHandler::Skin> sectionSkins (KRVAudioProcessorEditor& e)
{
    std::vector<SkinHandler::Skin> skins { e.getRoot().skinHandler.skin };
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* section = dynamic_cast<KRV_GUI_Base*> (child))
                skins.push_back (section->skinHandler.skin);
            walk (*child);
        }
    };
    walk (e.getRoot());
    return skins;
}
} // namespace

TEST_F (EditorWindow, TheProcessorHasAnEditorAndMakesOne)
{
    EXPECT_TRUE (processor->hasEditor());
    auto& e = openEditor();
    EXPECT_EQ (e.getAudioProcessor(), static_cast<juce::AudioProcessor*> (processor.get()));
}

TEST_F (EditorWindow, OpensAtTheStoredSizeWithTheContentScaledToItsWidth)
{
    auto& e = openEditor();

    EXPECT_EQ (e.getWidth(), 1335);
    EXPECT_EQ (e.getHeight(), 905);
    EXPECT_EQ (root().getBounds(), juce::Rectangle<int> (0, 0, 2670, 1809));

    // Width 1335 gives the scale 0.5 on both axes: the native corner lands at (1335, 904.5).
    float x = 2670.0f, y = 1809.0f;
    root().getTransform().transformPoint (x, y);
    EXPECT_FLOAT_EQ (x, 1335.0f);
    EXPECT_FLOAT_EQ (y, 904.5f);
    EXPECT_EQ (e.getScaleTransform().mat00, 0.5f);

    // Building the editor did not write the settings.
    EXPECT_EQ ((int) settings()["width"], 1335);
    EXPECT_EQ ((int) settings()["height"], 905);
}

TEST_F (EditorWindow, AHostResizeIsStoredAndTheNextEditorOpensAtThatSize)
{
    openEditor().setSize (2000, 1355);
    EXPECT_EQ ((int) settings()["width"], 2000);
    EXPECT_EQ ((int) settings()["height"], 1355);

    float x = 2670.0f, y = 0.0f;
    root().getTransform().transformPoint (x, y);
    EXPECT_NEAR (x, 2000.0f, 0.01f);

    closeEditor();
    auto& again = openEditor();
    EXPECT_EQ (again.getWidth(), 2000);
    EXPECT_EQ (again.getHeight(), 1355);
}

TEST_F (EditorWindow, AStoredSizeOutsideTheLimitsOrDamagedOpensAUsableWindow)
{
    screen->area = { 0, 0, 1440, 900 };
    struct Case { juce::var width, height; };
    for (auto c : { Case { 0, 0 }, Case { -300, 200 }, Case { "wide", "tall" }, Case { 99999, 99999 }, Case { 1335, 905 } })
    {
        SCOPED_TRACE (c.width.toString() + " x " + c.height.toString());
        setSetting ("width", c.width);
        setSetting ("height", c.height);
        auto& e = openEditor();
        EXPECT_GE (e.getWidth(), 423);
        EXPECT_GE (e.getHeight(), 268);
        EXPECT_LE (e.getWidth(), root().getMaximumEditorSize().x);
        EXPECT_LE (e.getHeight(), root().getMaximumEditorSize().y);
        EXPECT_NEAR ((double) e.getWidth() / e.getHeight(), 2670.0 / 1809.0, 0.01);
        EXPECT_GT (e.getScaleTransform().mat00, 0.0f);
        closeEditor();
    }
}

TEST_F (EditorWindow, KeepsTheAspectRatioOfTheViewWhenConstrained)
{
    screen->area = { 0, 0, 1440, 900 };
    auto& e = openEditor();
    auto* constrainer = e.getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    struct Case { bool extended; double ratio; };
    for (auto c : { Case { true, 2670.0 / 1809.0 }, Case { false, 2670.0 / 1448.0 }, Case { true, 2670.0 / 1809.0 } })
    {
        SCOPED_TRACE (c.extended ? "extended" : "normal");
        setSetting (StateNodes::ExtendMode, c.extended);
        EXPECT_NEAR (constrainer->getFixedAspectRatio(), c.ratio, 1e-9);

        e.setBoundsConstrained ({ 0, 0, 1000, 300 });
        EXPECT_NEAR ((double) e.getWidth() / e.getHeight(), c.ratio, 0.01);
        EXPECT_EQ ((int) settings()["width"], e.getWidth());
        EXPECT_EQ ((int) settings()["height"], e.getHeight());
    }
}

TEST_F (EditorWindow, TheResizeLimitsComeFromTheScreenOrWithoutOneFromTheStoredSize)
{
    struct Case { std::optional<juce::Rectangle<int>> userArea; int maxW, maxH; };
    const Case cases[] = {
        { juce::Rectangle<int> (0, 0, 1440, 875), 1396, 848 },
        { std::nullopt, 1335, 905 }, // headless: no display to measure
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.userArea ? c.userArea->toString() : "no screen");
        setSetting ("width", 1335);
        setSetting ("height", 905);
        screen.reset();
        if (c.userArea)
        {
            screen.emplace();
            screen->area = *c.userArea;
        }

        auto& e = openEditor();
        EXPECT_EQ (root().getMaximumEditorSize(), juce::Point<int> (c.maxW, c.maxH));
        EXPECT_EQ (e.getConstrainer()->getMaximumWidth(), c.maxW);
        EXPECT_EQ (e.getConstrainer()->getMaximumHeight(), c.maxH);
        EXPECT_EQ (e.getConstrainer()->getMinimumWidth(), 423);
        EXPECT_EQ (e.getConstrainer()->getMinimumHeight(), 268);

        e.setBoundsConstrained ({ 0, 0, 5000, 5000 });
        EXPECT_LE (e.getWidth(), c.maxW);
        EXPECT_LE (e.getHeight(), c.maxH);
        closeEditor();
    }
}

TEST_F (EditorWindow, ASkinChangeReachesEverySectionAndSwapsBothBackgrounds)
{
    auto& e = openEditor();

    // The processor's default skin is Black, applied at opening.
    for (auto s : sectionSkins (e))
        EXPECT_EQ (s, SkinHandler::Black);

    struct Case { int skin; const char* folder; };
    for (auto c : { Case { 0, "Light" }, Case { 1, "Dark" }, Case { 2, "Black" } })
    {
        SCOPED_TRACE (c.folder);
        setSetting (StateNodes::EditorSkin, c.skin);

        for (auto s : sectionSkins (e))
            EXPECT_EQ ((int) s, c.skin);

        const auto full = Paths::Images.getImage (juce::String ("Backgrounds/") + c.folder + "/KR2_Background.png");
        const auto front = Paths::Images.getImage (juce::String ("Backgrounds/") + c.folder + "/KR2_Main_Section.png");
        ASSERT_TRUE (full.isValid());
        ASSERT_TRUE (front.isValid());
        EXPECT_EQ (root().getBackground().getImage(), full);
        EXPECT_EQ (frontPanel().getBackgroundImage(), front);
    }

    // A value outside the skins clears both backgrounds.
    setSetting (StateNodes::EditorSkin, 7);
    EXPECT_FALSE (root().getBackground().getImage().isValid());
    EXPECT_FALSE (frontPanel().getBackgroundImage().isValid());
}

TEST_F (EditorWindow, KeepsItsLookAndFeelToItselfWhateverOrderTwoEditorsCloseIn)
{
    auto& defaultLook = juce::LookAndFeel::getDefaultLookAndFeel();

    for (bool firstClosesFirst : { true, false })
    {
        SCOPED_TRACE (firstClosesFirst ? "first closes first" : "second closes first");
        ProcessorUnderTest other;
        auto& a = openEditor();
        std::unique_ptr<KRVAudioProcessorEditor> b (dynamic_cast<KRVAudioProcessorEditor*> (other.processor->createEditor()));
        ASSERT_NE (b, nullptr);

        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &defaultLook);
        EXPECT_EQ (&a.getLookAndFeel(), &a.getEditorLookAndFeel());
        EXPECT_EQ (&b->getLookAndFeel(), &b->getEditorLookAndFeel());

        auto& survivor = firstClosesFirst ? *b : a;
        if (firstClosesFirst)
            closeEditor();
        else
            b.reset();

        // The other editor, its sections and a popup menu shown from it keep its look.
        EXPECT_EQ (&survivor.getLookAndFeel(), &survivor.getEditorLookAndFeel());
        EXPECT_EQ (&survivor.getRoot().getFrontPanel().getLookAndFeel(), &survivor.getEditorLookAndFeel());
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &defaultLook);
        render (survivor); // paints without touching a look-and-feel that is gone

        b.reset();
        closeEditor();
    }
}
