/*
 * Builds the patch strip's four buttons and glowing display, places them from the editor's native
 * layout, and routes clicks to the patch browser through the installed BrowserControls. Until
 * initialiseButtonActions runs, the buttons have no click actions at all. After it, browseClicked
 * and saveClicked ask the browser for its visibility and save-view state on each click and pick
 * one of three steps from the answers. setBrowserVisibility shows or hides the browser and writes
 * the same value into the settings tree, so the two never diverge through these buttons.
 */
#include "KRV_Preset_Component.h"

#include "PluginProcessor.h"
#include "gui/KRV_StyleSheet.h"

#include "VK_Shared_Lib/gui/seams/VK_ModifierKeysSource.h"
#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

//==============================================================================
juce::Colour KRV_Preset_Component::NavButton::textColourFor (juce::Colour labelColour, bool isMouseOver, bool isDown)
{
    // Pressed is checked first, so a button that is both down and hovered gets the 0.8
    // brightening.
    if (isDown)
        return labelColour.brighter (0.8f);
    if (isMouseOver)
        return labelColour.brighter (0.2f);
    return labelColour;
}

void KRV_Preset_Component::NavButton::paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    // A negative width clamps to 0, which also gives a zero font height; a width of 85 gives a
    // height of 17.
    const auto w = juce::jmax (0, getWidth());
    g.setFont (juce::Font ("Arial", 0.2f * (float) w, juce::Font::plain));

    // The label colour of the look-and-feel this button is drawn with (the editor's).
    g.setColour (textColourFor (getLookAndFeel().findColour (juce::Label::textColourId), isMouseOverButton, isButtonDown));

    // The text sits in a band inset 25 pixels from the top and bottom; a height under 50 clamps
    // the band's height to 0.
    g.drawText (getButtonText(), juce::Rectangle<int> (0, 25, w, juce::jmax (0, getHeight() - 50)),
                juce::Justification::centred, true);
}

//==============================================================================
KRV_Preset_Component::TriangleButton::TriangleButton()
    : juce::ShapeButton ("Triangle", juce::Colours::white, juce::Colours::white, juce::Colours::white)
{
    // The base runs along the bottom edge and the apex is at the top centre; with the default box
    // the points are (10,45), (32.5,25), (55,45).
    juce::Path up;
    up.addTriangle (x, y + height, x + width / 2.0f, y, x + width, y + height);
    // Resizes the button to fit the shape, keeps the shape's proportions and draws no drop shadow.
    setShape (up, true, true, false);
}

void KRV_Preset_Component::TriangleButton::pointDown()
{
    pointsDown = true;

    // Same box, flipped: the base runs along the top edge at y and the apex is at the bottom
    // centre.
    juce::Path down;
    down.addTriangle (x, y, x + width / 2.0f, y + height, x + width, y);
    setShape (down, true, true, false);
}

//==============================================================================
KRV_Preset_Component::KRV_Preset_Component (juce::AudioProcessorValueTreeState& state, juce::AudioProcessorEditor& ed,
                                            KRVAudioProcessor& p)
    : KRV_GUI_Base (state, ed),
      processor (p),
      parameterDisplay (state, p)
{
    addAndMakeVisible (parameterDisplay);

    struct Named { juce::Button& button; const char* text; const char* name; };
    for (const auto& b : { Named { browseButton, "BROWSE", "browseButton" }, Named { saveButton, "SAVE", "saveButton" },
                           Named { nextButton, ">", "nextPresetButton" }, Named { previousButton, "<", "prevPresetButton" } })
    {
        b.button.setButtonText (b.text);
        b.button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentWhite);
        b.button.setName (b.name);
        addAndMakeVisible (b.button);
    }

    // Only next points down; nextArea sits 30 below previousArea, so the pair reads as up and
    // down.
    nextButton.pointDown();

    const auto normal = StyleSheet::displayBlue;
    // Each triangle is displayBlue at rest, slightly brighter while hovered and white while
    // pressed.
    for (auto* t : { &nextButton, &previousButton })
        t->setColours (normal, normal.brighter (0.2f), juce::Colours::white);

    // The display keeps only a pointer to `glow`, which is why the destructor detaches it.
    glow.setGlowProperties (1.0f, glowColour());
    parameterDisplay.setComponentEffect (&glow);
}

KRV_Preset_Component::~KRV_Preset_Component()
{
    // Detaching first means the display never holds a pointer to a destroyed glow.
    parameterDisplay.setComponentEffect (nullptr);
}

juce::Colour KRV_Preset_Component::glowColour()
{
    // The tempo display uses this same colour, so the two glows match.
    return juce::Colours::whitesmoke.interpolatedWith (StyleSheet::kr2Blue, 0.25f);
}

void KRV_Preset_Component::resized()
{
    const std::pair<juce::Component*, juce::Rectangle<int>> places[] = {
        { &browseButton, browseArea }, { &saveButton, saveArea }, { &previousButton, previousArea },
        { &nextButton, nextArea }, { &parameterDisplay, displayArea },
    };

    // getLocalArea maps each native editor rectangle into the strip's own space, so children land
    // correctly wherever the strip itself sits.
    for (const auto& [child, area] : places)
        child->setBounds (getLocalArea (&editor, area));
}

//==============================================================================
void KRV_Preset_Component::initialiseButtonActions (BrowserControls controls, std::shared_ptr<juce::ValueTree>& settings)
{
    // The lambdas from controlsOf refer to the browser, which must still exist whenever a click
    // runs.
    browser = std::move (controls);
    // A null pointer here only skips the settings-tree write in setBrowserVisibility.
    settingsTree = settings;

    browseButton.onClick = [this] { browseClicked(); };
    saveButton.onClick = [this] { saveClicked(); };
    // An empty function makes the click do nothing.
    previousButton.onClick = [this] { if (browser.selectPrevious) browser.selectPrevious(); };
    nextButton.onClick = [this] { if (browser.selectNext) browser.selectNext(); };
}

void KRV_Preset_Component::setBrowserVisibility (bool visible)
{
    if (browser.setBrowserVisible)
        browser.setBrowserVisible (visible);

    // Without undo; the tree tells its listeners only when the value changes.
    if (settingsTree != nullptr)
        settingsTree->setProperty (Constants::StateNodes::BrowserVisibility, visible, nullptr);
}

void KRV_Preset_Component::browseClicked()
{
    // Both queries are needed for the three-way choice below; if either is missing, the click is
    // ignored.
    if (! browser.isBrowserVisible || ! browser.isSaveMenuVisible)
        return;

    // With the browser hidden, it is shown in its library view; the false is showLoadMenu's
    // closeDirectories argument.
    if (! browser.isBrowserVisible())
    {
        setBrowserVisibility (true);
        if (browser.showLoadMenu)
            browser.showLoadMenu (false);
    }
    else if (browser.isSaveMenuVisible())
    {
        // Visible on the save view: switch to the library view without hiding the browser.
        if (browser.showLoadMenu)
            browser.showLoadMenu (false);
    }
    else
    {
        // Visible on the library view: a second BROWSE click hides it.
        setBrowserVisibility (false);
    }
}

void KRV_Preset_Component::saveClicked()
{
    // With Command held, this quick-saves and returns, whatever the browser's visibility and
    // whether or not the queries are installed.
    if (vantik::gui::ModifierKeysSource::now().isCommandDown())
    {
        if (browser.doQuickSave)
            browser.doQuickSave();
        return;
    }

    if (! browser.isBrowserVisible || ! browser.isSaveMenuVisible)
        return;

    // Hidden: show the browser and open its save view.
    if (! browser.isBrowserVisible())
    {
        setBrowserVisibility (true);
        if (browser.showSaveMenu)
            browser.showSaveMenu();
    }
    else if (! browser.isSaveMenuVisible())
    {
        // Visible on the library view: switch to the save view.
        if (browser.showSaveMenu)
            browser.showSaveMenu();
    }
    else
    {
        // Visible on the save view: a second SAVE click hides the browser.
        setBrowserVisibility (false);
    }
}
