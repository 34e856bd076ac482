// The editor window on the real processor: the processor makes it, it opens at the stored size with
// its content scaled to its width, stores every later size, hands skins to every section, and keeps
// its look-and-feel to itself so that editors of two instances never depend on each other. In an LV2
// host it fits the whole view into whatever area the host gives, also after a view switch whether or
// not the host follows the size it asks for, and offers no resize corner of its own.

#include "harness/EditorFixture.h"

#include "gui/shell/KR2_LookAndFeel.h"
#include "gui/toolkit/KRV_Knob_LookAndFeel.h"

#include <algorithm>

using namespace krvgui;
namespace StateNodes = Constants::StateNodes;

namespace
{
struct EditorWindow : EditorFixture
{
};

/** The editor in an LV2 host: the processor made for JUCE's LV2 wrapper. */
struct Lv2EditorWindow : EditorFixture
{
    Lv2EditorWindow()
    {
        processor.reset();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
        processor = std::make_unique<KRVAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    }
};

/** JUCE's LV2 UI wrapper as far as sizes go: the editor's parent, sized to the editor at first. A
    resize by the host passes the host's size through the editor's constrainer (and nothing else);
    a resize of the editor's own makes the wrapper ask the host for the editor's size (kept in `asked`)
    and take it, whether or not the host follows. */
struct Lv2StyleWrapper : juce::Component, juce::ComponentListener
{
    explicit Lv2StyleWrapper (juce::AudioProcessorEditor& e) : editor (e)
    {
        setSize (editor.getWidth(), editor.getHeight());
        addAndMakeVisible (editor);
        editor.addComponentListener (this);
        setSize (editor.getWidth(), editor.getHeight()); // the editor's size, asked for at the end
    }

    ~Lv2StyleWrapper() override
    {
        editor.removeComponentListener (this);
        removeChildComponent (&editor);
    }

    void resized() override
    {
        const juce::ScopedValueSetter<bool> scope (hostRequested, true);
        const auto area = editor.getLocalArea (this, getLocalBounds());
        editor.setBoundsConstrained ({ area.getWidth(), area.getHeight() });
    }

    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (! hostRequested && wasResized)
        {
            asked.push_back ({ editor.getWidth(), editor.getHeight() });
            setSize (editor.getWidth(), editor.getHeight());
        }
    }

    juce::AudioProcessorEditor& editor;
    bool hostRequested = false;
    std::vector<juce::Point<int>> asked;
};

/** Checks that the editor fills the host's area and shows the whole view of the given native height in
    it: in its proportions, filling the width or the height, centred the other way, drawn there by the
    root, with the window background everywhere else; and that the size stored is the view's. */
void expectWholeViewInHostArea (KRVAudioProcessorEditor& e, Lv2StyleWrapper& host, float nativeViewHeight, juce::ValueTree& settings)
{
    const auto background = e.getEditorLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    const double ratio = 2670.0 / nativeViewHeight;
    const int width = host.getWidth(), height = host.getHeight();

    // The editor takes the host's area as it is...
    EXPECT_EQ (e.getBounds(), host.getLocalBounds());

    // ...and shows the whole view inside it, in its proportions, filling the width or the height,
    // centred the other way.
    const auto view = e.getViewArea();
    EXPECT_TRUE (e.getLocalBounds().contains (view)) << view.toString();
    EXPECT_NEAR (view.getWidth(), view.getHeight() * ratio, 2.0) << view.toString();
    EXPECT_TRUE (view.getWidth() >= width - 1 || view.getHeight() >= height - 1) << view.toString();
    EXPECT_NEAR (view.getX(), width - view.getRight(), 1) << view.toString();
    EXPECT_NEAR (view.getY(), height - view.getBottom(), 1) << view.toString();

    // The root draws the view there.
    float left = 0.0f, top = 0.0f, right = 2670.0f, bottom = nativeViewHeight;
    e.getRoot().getTransform().transformPoints (left, top, right, bottom);
    EXPECT_NEAR (left, view.getX(), 1.0f);
    EXPECT_NEAR (top, view.getY(), 1.0f);
    EXPECT_NEAR (right, view.getRight(), 1.0f);
    EXPECT_NEAR (bottom, view.getBottom(), 1.0f);

    // Around the view: the window background (also where the root reaches below the normal view).
    const auto picture = render (e);
    juce::RectangleList<int> around (e.getLocalBounds());
    around.subtract (view);
    for (auto bar : around)
        EXPECT_TRUE (isUniform (picture, bar, background)) << bar.toString();

    // The size stored is the view's, so a window opened later has the view's proportions.
    EXPECT_EQ ((int) settings["width"], view.getWidth());
    EXPECT_EQ ((int) settings["height"], view.getHeight());
}

/** Watches the pixels of skin images from the shared handler (without holding them) and tells which
    were freed. */
struct ImageWatch : juce::ImagePixelData::Listener
{
    explicit ImageWatch (std::vector<juce::String> imageNames) : names (std::move (imageNames))
    {
        for (auto& name : names)
        {
            const auto image = Paths::Images.getImage (name);
            if (image.isValid())
                watch (image.getPixelData());
            else
                ADD_FAILURE() << "no image " << name;
        }
    }

    ~ImageWatch() override
    {
        for (auto* data : watched)
            data->listeners.remove (this);
    }

    void watch (juce::ImagePixelData* data)
    {
        data->listeners.add (this);
        watched.push_back (data);
    }

    void imageDataChanged (juce::ImagePixelData*) override {}
    void imageDataBeingDeleted (juce::ImagePixelData* data) override
    {
        watched.erase (std::remove (watched.begin(), watched.end(), data), watched.end());
    }

    /** How many of the watched images are still decoded. */
    size_t alive() const { return watched.size(); }

    std::vector<juce::String> names;
    std::vector<juce::ImagePixelData*> watched;
};

/** Skin images of every kind: frame strips the editor's looks hold (the largest), the backgrounds of
    every skin (one in use), and images a look only looks up while it paints (knob glow, XMod corners). */
std::vector<juce::String> skinImageNames()
{
    return { "KR2_Knob.png", "KR2_KnobShadow.png", "KR2_TuningKnob.png", "KR2_Fader.png",
             "Backgrounds/Light/KR2_Background.png", "Backgrounds/Dark/KR2_Background.png",
             "Backgrounds/Black/KR2_Main_Section.png",
             KRV_Knob_LookAndFeel::glowImageName (0), KRV_Knob_LookAndFeel::glowImageName (99),
             "XModCorners/xmod-focus-corner-1.png" };
}

/** True when both pictures have the same size and every pixel is the same. */
bool samePicture (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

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

TEST_F (EditorWindow, LetsGoOfTheDecodedImagesWhenItClosesAndLooksTheSameWhenItOpensAgain)
{
    for (auto skin : { SkinHandler::Light, SkinHandler::Black })
    {
        SCOPED_TRACE ((int) skin);
        setSetting (StateNodes::EditorSkin, (int) skin);
        const auto first = render (openEditor());

        std::optional<ImageWatch> images { skinImageNames() };
        closeEditor();
        EXPECT_EQ (images->alive(), 0u) << "decoded images outlive the last editor";
        images.reset();

        // Decoded again, whole: the same picture to the pixel.
        auto& reopened = openEditor();
        EXPECT_TRUE (samePicture (render (reopened), first));
        closeEditor();
    }
}

TEST_F (EditorWindow, AnotherInstancesOpenEditorKeepsEveryImageWhenOneCloses)
{
    // The framework's cache lets an image go a few seconds after its last use on its own (while the
    // message loop runs, as it does while an editor closes); here only a release at the close may.
    struct LongCacheTimeout
    {
        LongCacheTimeout() { juce::ImageCache::setCacheTimeout (24 * 3600 * 1000); }
        ~LongCacheTimeout() { juce::ImageCache::setCacheTimeout (5000); }
    } longTimeout;

    for (bool firstClosesFirst : { true, false })
    {
        SCOPED_TRACE (firstClosesFirst ? "first closes first" : "second closes first");
        ProcessorUnderTest other;
        auto& a = openEditor();
        std::unique_ptr<KRVAudioProcessorEditor> b (dynamic_cast<KRVAudioProcessorEditor*> (other.processor->createEditor()));
        ASSERT_NE (b, nullptr);
        auto& survivor = firstClosesFirst ? *b : a;
        const auto before = render (survivor);

        ImageWatch images { skinImageNames() };
        if (firstClosesFirst)
            closeEditor();
        else
            b.reset();

        // Nothing decoded is let go of, not even what the open one only looks up while it paints.
        EXPECT_EQ (images.alive(), images.names.size());
        EXPECT_TRUE (samePicture (render (survivor), before));

        b.reset();
        closeEditor();
        EXPECT_EQ (images.alive(), 0u);
    }
}

TEST_F (Lv2EditorWindow, FitsTheWholeViewIntoEveryAreaTheHostGives)
{
    auto& e = openEditor();
    ASSERT_TRUE (e.fitsViewIntoHostArea());
    Lv2StyleWrapper host (e);

    struct Size { const char* name; int width, height; };
    const Size sizes[] = { { "small", 700, 500 },   { "narrow", 500, 1100 }, { "wide", 1800, 600 }, { "large", 1800, 1150 },
                           { "tiny", 360, 240 },    { "grown", 1600, 1100 }, { "square", 900, 900 }, { "stored", 1335, 905 } };

    for (bool extended : { true, false })
    {
        setSetting (StateNodes::ExtendMode, extended);

        for (const auto& size : sizes)
        {
            SCOPED_TRACE (juce::String (extended ? "extended, " : "normal, ") + size.name);
            host.setSize (size.width, size.height);
            expectWholeViewInHostArea (e, host, extended ? 1809.0f : 1448.0f, settings());
        }
    }
}

// A view switch (the FX | XMOD button, Ctrl+X) asks the host for the new view's size at the area's
// width, once. A host that ignores the request (jalv.gtk3) keeps its area: the editor stays that area
// with the new view fitted in; a host that follows gives the asked size, and the view fills it.
TEST_F (Lv2EditorWindow, AViewSwitchShowsTheWholeViewWhetherOrNotTheHostFollowsItsRequest)
{
    struct Area { const char* name; int width, height; };
    // 1200 x 675 and 1200 x 775: jalv.gtk3's area in a 1200 x 700 window with a window manager and in a
    // 1200 x 800 one without, where the extended view at that width (1200 x 813) does not fit.
    const Area areas[] = { { "jalv with a window manager", 1200, 675 }, { "jalv without one", 1200, 775 },
                           { "wide", 1800, 600 }, { "tiny", 360, 240 } };

    for (bool follows : { false, true })
        for (const auto& a : areas)
        {
            SCOPED_TRACE (juce::String (follows ? "host follows, " : "host ignores, ") + a.name);
            setSetting (StateNodes::ExtendMode, false);
            auto& e = openEditor();
            Lv2StyleWrapper host (e);
            host.setSize (a.width, a.height);

            for (bool extended : { true, false, true })
            {
                SCOPED_TRACE (extended ? "to extended" : "to normal");
                const auto areaBefore = host.getLocalBounds();
                const auto askedBefore = host.asked.size();
                setSetting (StateNodes::ExtendMode, extended);

                // One request: the new view's size at the area's width.
                const float nativeViewHeight = extended ? 1809.0f : 1448.0f;
                ASSERT_GT (host.asked.size(), askedBefore);
                EXPECT_EQ (host.asked.size(), askedBefore + 1);
                const auto asked = host.asked[askedBefore];
                EXPECT_NEAR (asked.x, areaBefore.getWidth(), 1);
                EXPECT_NEAR (asked.y, areaBefore.getWidth() * nativeViewHeight / 2670.0f, 2.0f); // the edges rounded outwards

                if (follows)
                    host.setSize (asked.x, asked.y);
                else
                    EXPECT_EQ (host.getLocalBounds(), areaBefore);

                expectWholeViewInHostArea (e, host, nativeViewHeight, settings());
                EXPECT_EQ (host.asked.size(), askedBefore + 1) << "asked the host again";
            }
            closeEditor();
        }
}

// At some areas the new view's size at the area's width (its edges rounded outwards) is the area itself,
// the view filling it to within a pixel: the editor has that size already, and there is nothing to ask
// the host for. The switch must still show the new view whole, and so must the switch back.
TEST_F (Lv2EditorWindow, AViewSwitchShowsTheWholeViewAlsoWhereTheViewFillsTheArea)
{
    struct Case { int width, height; bool toExtended; };
    // Areas of jalv.gtk3's where this was seen, and the areas a pixel beside them.
    const Case cases[] = { { 700, 474, true },    { 700, 475, true },    { 700, 476, true },
                           { 1000, 677, true },   { 1000, 678, true },   { 1000, 679, true },
                           { 800, 542, true },    { 800, 543, true },    { 800, 544, true },
                           { 1200, 651, false },  { 1200, 652, false },  { 1200, 653, false },
                           { 700, 380, false },   { 700, 381, false },   { 700, 382, false },
                           { 1241, 675, false },  { 1242, 675, false },  { 1243, 675, false },
                           { 1244, 675, false },  { 1245, 675, false } };

    auto& e = openEditor();
    Lv2StyleWrapper host (e);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + (c.toExtended ? ", to extended" : ", to normal"));
        setSetting (StateNodes::ExtendMode, ! c.toExtended);
        host.setSize (c.width, c.height);
        const auto area = host.getLocalBounds();
        expectWholeViewInHostArea (e, host, c.toExtended ? 1448.0f : 1809.0f, settings());

        for (bool extended : { c.toExtended, ! c.toExtended })
        {
            SCOPED_TRACE (extended == c.toExtended ? "the switch" : "the switch back");
            const auto askedBefore = host.asked.size();
            setSetting (StateNodes::ExtendMode, extended);

            // The host ignores any request (as jalv.gtk3 does); one is made only for a size other than the area.
            EXPECT_EQ (host.getLocalBounds(), area);
            EXPECT_LE (host.asked.size(), askedBefore + 1);
            if (host.asked.size() > askedBefore)
                EXPECT_NE (host.asked.back(), juce::Point<int> (area.getWidth(), area.getHeight()));

            expectWholeViewInHostArea (e, host, extended ? 1809.0f : 1448.0f, settings());
        }
    }
}

// Only the host sizes its window in an LV2 host: the editor's own corner could only ask, and a host
// that ignores the request would leave it doing nothing. The VST3 and the Standalone keep theirs.
TEST_F (EditorWindow, OffersItsResizeCornerOnlyWhereItSizesItsWindow)
{
    struct Case { juce::AudioProcessor::WrapperType wrapper; bool corner; };
    const Case cases[] = { { juce::AudioProcessor::wrapperType_LV2, false },
                           { juce::AudioProcessor::wrapperType_VST3, true },
                           { juce::AudioProcessor::wrapperType_Standalone, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (c.wrapper));
        closeEditor();
        processor.reset();
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.wrapper);
        processor = std::make_unique<KRVAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        auto& e = openEditor();
        const auto children = e.getChildren();
        const auto corners = std::count_if (children.begin(), children.end(),
                                            [] (auto* child) { return dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr; });
        EXPECT_EQ (corners, c.corner ? 1 : 0);
        // The host may still resize it: the LV2 description states so (ui:resize).
        EXPECT_TRUE (e.isResizable());
    }
}
