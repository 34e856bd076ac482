#pragma once

// The patch strip in the middle of the front panel, transparent, holding from left to right the
// "BROWSE" button, the parameter display (with a soft glow), the previous and next patch buttons
// (two small triangles, one above the other) and the "SAVE" button.
//
// "BROWSE" and "SAVE" open and close the patch browser in its library or save view and mirror its
// visibility into "isBrowserVisible" of the settings tree; "SAVE" with the Command key (Ctrl on
// Linux) held quick-saves instead; the triangles step through the browser's patch list. The strip
// keeps no state of its own: which view the browser shows is asked of the browser at each click.
// The front panel builds and places the strip, then installs the button actions.
//
// Positions are the editor's native layout rectangles (2670 wide), converted into the strip's own
// space from the editor at every layout. Message thread only.

#include "KRV_Parameter_Display.h"

#include "gui/toolkit/KRV_GUI_Base.h"

#include <functional>
#include <memory>
#include <utility>

class KRVAudioProcessor;

class KRV_Preset_Component : public KRV_GUI_Base
{
public:
    /** A text button that draws only its text (Arial, a fifth of its width high), in the label
        colour of the look-and-feel in use, brighter while hovered or pressed. */
    class NavButton : public juce::TextButton
    {
    public:
        void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;

        /** The text colour for a state: the label colour, brightened by 0.8 while down, else by 0.2
            while the mouse is over the button. */
        static juce::Colour textColourFor (juce::Colour labelColour, bool isMouseOver, bool isDown);
    };

    /** A small triangle button, pointing up, or down once its shape is replaced. */
    class TriangleButton : public juce::ShapeButton
    {
    public:
        TriangleButton();

        /** Replaces the shape by the downward triangle of the same box. */
        void pointDown();

        bool pointsDown = false;
        float x = 10.0f, y = 25.0f, width = 45.0f, height = 20.0f;
    };

    /** What the strip asks of the patch browser (see controlsOf). */
    struct BrowserControls
    {
        std::function<bool()> isBrowserVisible;
        std::function<bool()> isSaveMenuVisible;
        std::function<void (bool)> setBrowserVisible;
        std::function<void (bool)> showLoadMenu;
        std::function<void()> showSaveMenu;
        std::function<void()> doQuickSave;
        std::function<void()> selectPrevious;
        std::function<void()> selectNext;
    };

    KRV_Preset_Component (juce::AudioProcessorValueTreeState& treeState, juce::AudioProcessorEditor& editor,
                          KRVAudioProcessor& processor);
    ~KRV_Preset_Component() override;

    /** The controls of a patch browser (a VKJuce_UniversalPatchBrowser, such as the product's):
        its own visibility, its save menu's visibility, its load / save / quick-save operations and
        its patch list's previous and next. The browser must outlive the strip's use of them. */
    template <class Browser>
    static BrowserControls controlsOf (Browser& browser)
    {
        BrowserControls c;
        c.isBrowserVisible = [&browser] { return browser.isVisible(); };
        c.isSaveMenuVisible = [&browser] { return browser.savingMenu.isVisible(); };
        c.setBrowserVisible = [&browser] (bool visible) { browser.setVisible (visible); };
        c.showLoadMenu = [&browser] (bool closeDirectories) { browser.showLoadMenu (closeDirectories); };
        c.showSaveMenu = [&browser] { browser.showSaveMenu(); };
        c.doQuickSave = [&browser] { browser.doQuickSave(); };
        c.selectPrevious = [&browser] { browser.library.patchList.selectPrev (false); };
        c.selectNext = [&browser] { browser.library.patchList.selectNext (false); };
        return c;
    }

    /** Installs the four click actions on the browser and the settings tree "user"; called once by
        the front panel after the strip is built and added. */
    void initialiseButtonActions (BrowserControls browser, std::shared_ptr<juce::ValueTree>& settings);

    /** The same on a patch browser itself. */
    template <class Browser, typename = decltype (std::declval<Browser&>().savingMenu)>
    void initialiseButtonActions (Browser& patchBrowser, std::shared_ptr<juce::ValueTree>& settings)
    {
        initialiseButtonActions (controlsOf (patchBrowser), settings);
    }

    void paint (juce::Graphics&) override {}
    void resized() override;

    /** The children's rectangles in the editor's native layout, in the order resized applies them. */
    static inline const juce::Rectangle<int> browseArea { 956, 1218, 85, 59 }, saveArea { 1685, 1218, 85, 59 },
                                             previousArea { 1638, 1218, 40, 30 }, nextArea { 1638, 1248, 40, 30 },
                                             displayArea { 1055, 1214, 550, 69 };

    /** The glow around the display's text: whitesmoke a quarter of the way to kr2Blue. */
    static juce::Colour glowColour();

    KRVAudioProcessor& processor;
    NavButton browseButton;
    NavButton saveButton;
    TriangleButton nextButton;
    TriangleButton previousButton;
    juce::GlowEffect glow;
    KRV_Parameter_Display parameterDisplay;

private:
    void browseClicked();
    void saveClicked();
    void setBrowserVisibility (bool visible);

    BrowserControls browser;
    std::shared_ptr<juce::ValueTree> settingsTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRV_Preset_Component)
};
