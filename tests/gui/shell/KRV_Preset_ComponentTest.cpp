// The patch strip on the real processor: its children at their native places, the triangles'
// shapes, the text buttons' drawing, and what each button asks of the browser (a recording
// stand-in) and writes into "isBrowserVisible".

#include "gui/shell/KRV_Preset_Component.h"
#include "harness/DiagnosticImages.h"
#include "panels/StripFixture.h"

#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

namespace
{
/** A browser that records what the strip asks of it. */
struct FakeBrowser
{
    bool visible = false;
    bool saveView = false;
    juce::StringArray calls;

    KRV_Preset_Component::BrowserControls controls()
    {
        KRV_Preset_Component::BrowserControls c;
        c.isBrowserVisible = [this] { return visible; };
        c.isSaveMenuVisible = [this] { return visible && saveView; };
        c.setBrowserVisible = [this] (bool v) { visible = v; calls.add (v ? "show" : "hide"); };
        c.showLoadMenu = [this] (bool flag) { saveView = false; calls.add (flag ? "load(true)" : "load"); };
        c.showSaveMenu = [this] { saveView = true; calls.add ("save"); };
        c.doQuickSave = [this] { calls.add ("quickSave"); };
        c.selectPrevious = [this] { calls.add ("previous"); };
        c.selectNext = [this] { calls.add ("next"); };
        return c;
    }
};

/** Counts the notifications of one property. */
struct PropertyCounter : juce::ValueTree::Listener
{
    explicit PropertyCounter (const juce::Identifier& p) : property (p) {}
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& changed) override { count += changed == property ? 1 : 0; }
    juce::Identifier property;
    int count = 0;
};

struct PatchStrip : krvgui::StripFixture
{
    PatchStrip()
    {
        place (strip, stripArea);
        strip.initialiseButtonActions (browser.controls(), settings);
        settings->addListener (&visibility);
        settings->setProperty (Constants::StateNodes::BrowserVisibility, false, nullptr);
        visibility.count = 0;
    }

    ~PatchStrip() override
    {
        settings->removeListener (&visibility);
        editor.removeChildComponent (&strip);
    }

    bool storedVisible() const { return (bool) settings->getProperty (Constants::StateNodes::BrowserVisibility); }
    void click (juce::Button& b) { mouse.click (centreOf (b)); }

    static inline const juce::Rectangle<int> stripArea { 953, 1210, 805, 71 };

    std::shared_ptr<juce::ValueTree> settings = processor->getSharedSettingsTree();
    FakeBrowser browser;
    PropertyCounter visibility { Constants::StateNodes::BrowserVisibility };
    krvgui::HeldModifiers modifiers;
    KRV_Preset_Component strip { state(), editor, *processor };
};

TEST_F (PatchStrip, HoldsItsFiveChildrenAtTheirNativePlaces)
{
    struct Place { juce::Component* child; juce::Rectangle<int> native; const char* name; const char* text; };
    const Place places[] = {
        { &strip.browseButton, { 956, 1218, 85, 59 }, "browseButton", "BROWSE" },
        { &strip.saveButton, { 1685, 1218, 85, 59 }, "saveButton", "SAVE" },
        { &strip.previousButton, { 1638, 1218, 40, 30 }, "prevPresetButton", "<" },
        { &strip.nextButton, { 1638, 1248, 40, 30 }, "nextPresetButton", ">" },
        { &strip.parameterDisplay, { 1055, 1214, 550, 69 }, "", nullptr },
    };

    for (const auto& p : places)
    {
        EXPECT_EQ (editor.getLocalArea (&strip, p.child->getBounds()), p.native) << p.name;
        EXPECT_TRUE (p.child->isVisible()) << p.name;
        EXPECT_EQ (p.child->getParentComponent(), &strip);
        if (auto* b = dynamic_cast<juce::Button*> (p.child))
        {
            EXPECT_EQ (b->getName(), p.name);
            EXPECT_EQ (b->getButtonText(), p.text);
        }
    }
    EXPECT_EQ (strip.getChildComponent (0), &strip.parameterDisplay) << "the display is added first";

    // Laid out again elsewhere, every child keeps its place on the editor.
    strip.setBounds (stripArea.translated (-100, 40));
    strip.resized();
    EXPECT_EQ (editor.getLocalArea (&strip, strip.saveButton.getBounds()), juce::Rectangle<int> (1685, 1218, 85, 59));

    // The display glows whitesmoke a quarter of the way to kr2Blue.
    EXPECT_EQ (strip.parameterDisplay.getComponentEffect(), &strip.glow);
    EXPECT_EQ (KRV_Preset_Component::glowColour(), juce::Colour (0xffe2f7f7));
}

TEST_F (PatchStrip, ThePreviousTriangleAboveTheNextPointsUpTheNextPointsDown)
{
    EXPECT_FALSE (strip.previousButton.pointsDown);
    EXPECT_TRUE (strip.nextButton.pointsDown);

    // Drawn at rest in displayBlue: the upward triangle is wide at its bottom, the downward at its top.
    const auto widthAt = [] (KRV_Preset_Component::TriangleButton& t, float yFraction) {
        const auto image = krvgui::render (t);
        const auto y = juce::jlimit (0, image.getHeight() - 1, (int) (yFraction * (float) image.getHeight()));
        return krvgui::countPixels (image, { 0, y, image.getWidth(), 1 },
                                    [] (juce::Colour c) { return krvgui::near (c, juce::Colour (0xff88cccc), 40); });
    };

    // (The 45 x 20 triangle fills the 40 x 30 button's width, centred: rows 6 to 24.)
    EXPECT_GT (widthAt (strip.previousButton, 0.72f), 2 * widthAt (strip.previousButton, 0.3f));
    EXPECT_GT (widthAt (strip.nextButton, 0.28f), 2 * widthAt (strip.nextButton, 0.7f));
    EXPECT_GT (widthAt (strip.nextButton, 0.28f), 20);
}

TEST_F (PatchStrip, TextButtonsDrawOnlyTheirTextInTheLabelColourBrighterWhenTouched)
{
    const juce::Colour label (0xff336699);
    struct Case { bool over, down; juce::Colour expected; };
    for (const auto& c : { Case { false, false, label }, Case { true, false, label.brighter (0.2f) },
                           Case { false, true, label.brighter (0.8f) }, Case { true, true, label.brighter (0.8f) } })
        EXPECT_EQ (KRV_Preset_Component::NavButton::textColourFor (label, c.over, c.down), c.expected) << c.over << c.down;

    // Painted: text pixels in the look-and-feel's label colour, only inside the band 25 units in
    // from the top and bottom, and no background.
    juce::LookAndFeel_V4 look;
    look.setColour (juce::Label::textColourId, juce::Colours::red);
    strip.browseButton.setLookAndFeel (&look);
    strip.browseButton.setSize (200, 100);
    const auto image = krvgui::render (strip.browseButton);
    strip.browseButton.setLookAndFeel (nullptr);

    const auto reddish = [] (juce::Colour c) { return c.getAlpha() > 0x80 && c.getRed() > 0xc0 && c.getGreen() < 0x40; };
    EXPECT_GT (krvgui::countPixels (image, { 0, 25, 200, 50 }, reddish), 20);
    EXPECT_EQ (krvgui::countPixels (image, { 0, 0, 200, 25 }, [] (juce::Colour c) { return c.getAlpha() != 0; }), 0);
    EXPECT_EQ (krvgui::countPixels (image, { 0, 75, 200, 25 }, [] (juce::Colour c) { return c.getAlpha() != 0; }), 0);
}

TEST_F (PatchStrip, BrowseAndSaveOpenSwitchAndCloseTheBrowserAndMirrorItsVisibility)
{
    struct Step { const char* button; bool command; const char* calls; bool visible; bool saveView; };
    const Step steps[] = {
        { "BROWSE", false, "show,load", true, false },   // opens in the library view
        { "BROWSE", false, "hide", false, false },       // closes
        { "SAVE", false, "show,save", true, true },      // opens in the save view
        { "BROWSE", false, "load", true, false },        // save view -> library view, stays open
        { "SAVE", false, "save", true, true },           // library view -> save view
        { "SAVE", false, "hide", false, true },          // closes
        { "SAVE", true, "quickSave", false, true },      // Command: quick save, browser as it was (closed)
        { "BROWSE", false, "show,load", true, false },
        { "SAVE", true, "quickSave", true, false },      // ... and as it was (open)
    };

    int expectedNotifications = 0;
    bool lastStored = false;
    for (const auto& s : steps)
    {
        browser.calls.clear();
        modifiers.held = s.command ? juce::ModifierKeys (juce::ModifierKeys::commandModifier) : juce::ModifierKeys();
        click (juce::String (s.button) == "SAVE" ? static_cast<juce::Button&> (strip.saveButton) : strip.browseButton);

        const auto what = juce::String (s.button) + (s.command ? " with Command" : "");
        EXPECT_EQ (browser.calls.joinIntoString (","), s.calls) << what;
        EXPECT_EQ (browser.visible, s.visible) << what;
        EXPECT_EQ (browser.saveView, s.saveView) << what;
        EXPECT_EQ (storedVisible(), s.visible) << what;

        expectedNotifications += s.visible != lastStored ? 1 : 0;
        lastStored = s.visible;
    }

    // The setting is written only through changes: the tree told its listeners once per change.
    EXPECT_EQ (visibility.count, expectedNotifications);
}

TEST_F (PatchStrip, TheTrianglesStepThroughTheBrowsersPatchList)
{
    click (strip.previousButton);
    click (strip.nextButton);
    click (strip.nextButton);
    EXPECT_EQ (browser.calls.joinIntoString (","), "previous,next,next");
    EXPECT_EQ (visibility.count, 0);
}
} // namespace
