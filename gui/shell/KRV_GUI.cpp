/*
 * Builds the editor root from the sections, the keyboard, the background and the patch browser,
 * and drives the view from the shared settings tree. Buttons and commands only write "isExtended";
 * settingChanged hears the write through settingsListener and calls toggleFxSectionView. That call
 * lays out the chosen view, sets the aspect ratio, size and resize limits on the editor, and tells
 * every slider whether the strip is shown. resized places the children for the extended view and
 * then applies the current view again.
 */
#include "KRV_GUI.h"

#include "KRV_ComponentTraversal.h"
#include "KRV_Skins.h"

#include "PluginProcessor.h"
#include "gui/BuiltInResources.h"
#include "gui/KRV_UPB_StyleSheet.h"
#include "gui/ImageHandler.h"

#include "VK_Shared_Lib/gui/seams/VK_ScreenArea.h"
#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

#include <cmath>

namespace StateNodes = Constants::StateNodes;

namespace
{
// A 1 x 1 transparent image, so the extended-view button has valid images that show nothing.
juce::Image blankImage()
{
    return juce::Image (juce::Image::ARGB, 1, 1, true);
}

/** The fixed aspect ratio of a width and height; 0 (free) while there is no height yet. */
double aspectRatio (int width, int height)
{
    // For the extended view at 2670 x 1809 this gives about 1.476.
    return height > 0 ? (double) width / (double) height : 0.0;
}
} // namespace

// Members are built in declaration order. mainSection takes fxSection.xmodPanel and the patch
// browser's controls, so both must be declared before it.
KRV_GUI::KRV_GUI (juce::AudioProcessorValueTreeState& state, KRVAudioProcessor& p, juce::AudioProcessorEditor& ed,
                  std::shared_ptr<juce::ValueTree> settings, bool hostSetsSize)
    : KRV_GUI_Base (state, ed),
      settingsTree (std::move (settings)),
      processor (p),
      patchBrowser (*p.getPatchManager(), std::make_unique<KRV_UPB_StyleSheet> (settingsTree), settingsTree),
      fxSection (state, ed, p, p.getXModClipboard(), alertManager, settingsTree),
      mainSection (state, ed, p, settingsTree, fxSection.xmodPanel, alertManager, KRV_Preset_Component::controlsOf (patchBrowser)),
      extendedViewButton (blankImage(), blankImage()),
      keyboard (p.getKeyboardState()),
      resourceMissingNotice (BuiltInResources::getImage ("VK-logo-white-orange-dot.png")),
      sizedByHost (hostSetsSize),
      commands (settingsTree, p.getMidiCCManager())
{
    settingsTree->addListener (this);
    // Must come before initUserSettingsListener: replaying "isExtended" reaches
    // toggleFxSectionView, which hands these maxima to the editor.
    computeMaximumEditorSize();

    keyboard.setEditorKeyGeometry();
    // Added first, so it sits at the bottom of the Z-order under everything else.
    addAndMakeVisible (keyboard);

    // The stored skin's picture at once (the editor applies the skin again when it is built, and
    // finds this one): decoding another skin's full-size picture first would only cost time.
    KRV_Skins::showBackground (background, (int) settingsTree->getProperty (StateNodes::EditorSkin, (int) SkinHandler::Light));
    background.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (background);

    // The section does not take clicks itself but its children do, so clicks on its empty parts
    // fall through to the keyboard beneath.
    mainSection.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (mainSection);
    fxSection.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (fxSection);
    addAndMakeVisible (patchBrowser);
    initialisePatchBrowser();

    addAndMakeVisible (extendedViewButton);
    extendedViewButton.isBlank = true;
    // Both buttons only flip the setting; the view changes when settingChanged hears the write.
    extendedViewButton.onClick = [this] { toggleSetting (StateNodes::ExtendMode); };
    fxSection.viewToggleButton.onClick = [this] { toggleSetting (StateNodes::ExtendMode); };

    // Controls of the strip report to the front panel's parameter display.
    fxSection.setParameterDisplay (&mainSection.getParameterDisplay());

    // These lambdas capture this and run only while the root is alive, since the root owns
    // commands.
    commands.getMacroGUIState = [this] { return mainSection.getMacroPanel().getMacroGUIState(); };
    commands.selectPreviousPatch = [this] { patchBrowser.library.patchList.selectPrev (false); };
    commands.selectNextPatch = [this] { patchBrowser.library.patchList.selectNext (false); };

    // Runs after every section has been added, because the walk finds only sections that are
    // already children.
    addMacroGUIStateListeners();
    // Replays every stored property, so the stored view and modifiers take effect at once. It
    // comes after the sections are built because it resizes the editor.
    initUserSettingsListener();

    // Added last, so it is topmost; shown only when the image archive is missing.
    if (! Paths::Images.hasArchive())
        addAndMakeVisible (resourceMissingNotice);
}

KRV_GUI::~KRV_GUI()
{
    // The settings tree is shared through a shared_ptr and can outlive the root, so the listener
    // must come off here.
    settingsTree->removeListener (this);
    // The controls of the extended strip follow the front panel's macro state, which goes first.
    callOnAllChildren<vantik::gui::Slider> (this, [] (vantik::gui::Slider* s) { s->setMacroGUIState (nullptr); });
}

void KRV_GUI::initialisePatchBrowser()
{
    // A missing property reads as false, so the browser starts hidden.
    patchBrowser.setVisible ((bool) settingsTree->getProperty (StateNodes::BrowserVisibility));

    // Closing and loading the init patch both write false, so the stored visibility matches what
    // is shown.
    patchBrowser.actions.close = [this]
    {
        patchBrowser.setVisible (false);
        settingsTree->setProperty (StateNodes::BrowserVisibility, false, nullptr);
    };
    patchBrowser.bottomBar.initButton.onClick = [this]
    {
        patchBrowser.loadInitPatch();
        patchBrowser.setVisible (false);
        settingsTree->setProperty (StateNodes::BrowserVisibility, false, nullptr);
    };

    // Without the property the setting is 0, which gives scale 1.0.
    showBrowserFontSize (settingsTree->getProperty (StateNodes::UPBFontSize, 0));
}

void KRV_GUI::computeMaximumEditorSize()
{
    const auto userArea = vantik::gui::ScreenArea::userAreaNear ({});

    if (userArea.isEmpty())
    {
        // No screen (a headless machine): the stored size is as large as the editor gets.
        maxEditorWidth = juce::jmax (Layout::minimumEditorWidth, (int) settingsTree->getProperty ("width", Layout::width));
        maxEditorHeight = juce::jmax (Layout::minimumEditorHeight, (int) settingsTree->getProperty ("height", Layout::height));
        return;
    }

    // A user area of 1920 x 1040 gives 1862 x 1008, with the casts truncating.
    maxEditorWidth = (int) ((float) userArea.getWidth() * 0.97f);
    maxEditorHeight = (int) ((float) userArea.getHeight() * 0.97f);
}

void KRV_GUI::addMacroGUIStateListeners()
{
    // Sliders keep a pointer to this tree, which is why the destructor clears them.
    auto& tree = mainSection.getMacroPanel().getMacroGUIState();

    if (! tree.hasType ("MacroGUIState"))
        return;

    // Only the sliders listed by each descendant section are set; the root itself is not visited.
    callOnAllChildren<KRV_GUI_Base> (this, [&tree] (KRV_GUI_Base* section)
    {
        for (auto* slider : section->sliders)
            slider->setMacroGUIState (&tree);
    });
}

void KRV_GUI::initUserSettingsListener()
{
    settingsListener.listenTo (*settingsTree);
    settingsListener.propertyChanged = [this] (juce::ValueTree& tree, const juce::Identifier& property) { settingChanged (tree, property); };

    // Sends every property that is present through the same handler once, as if it had just
    // changed.
    for (int i = 0; i < settingsTree->getNumProperties(); ++i)
        settingChanged (*settingsTree, settingsTree->getPropertyName (i));
}

void KRV_GUI::settingChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Each handled property is read as an int; the view uses only v != 0.
    const int v = tree.getProperty (property);

    if (property == StateNodes::ExtendMode)
    {
        toggleFxSectionView (v != 0);
    }
    else if (property == StateNodes::MacroAmountModifier)
    {
        // The stored value is cast to Slider::Modifiers and passed, once per slider, with that
        // slider's macro-adjust flag.
        callOnAllChildren<vantik::gui::Slider> (this, [v] (vantik::gui::Slider* s)
        { vantik::gui::Slider::setModifier ((vantik::gui::Slider::Modifiers) v, s->isMacroAdjustModifierDown); });
    }
    else if (property == StateNodes::SteppedVCOTuneModifier)
    {
        callOnAllChildren<vantik::gui::Slider> (this, [v] (vantik::gui::Slider* s)
        { vantik::gui::Slider::setModifier ((vantik::gui::Slider::Modifiers) v, s->isDiscreteAdjustModifierDown); });
    }
}

void KRV_GUI::toggleSetting (const juce::Identifier& property)
{
    // An absent property reads as false, so the first toggle writes true; the listeners then apply
    // it.
    settingsTree->setProperty (property, ! (bool) settingsTree->getProperty (property), nullptr);
}

bool KRV_GUI::isExtendedView() const
{
    return (bool) settingsTree->getProperty (StateNodes::ExtendMode);
}

void KRV_GUI::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Other properties reach the root through settingsListener and settingChanged.
    if (property == StateNodes::UPBFontSize)
        showBrowserFontSize (tree.getProperty (property));
}

void KRV_GUI::showBrowserFontSize (const juce::var& setting)
{
    // The setting counts tenths above the browser's own size.
    patchBrowser.setFontSize (1.0f + 0.1f * (float) setting);
}

void KRV_GUI::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void KRV_GUI::resized()
{
    const int w = getWidth(), h = getHeight();

    background.setBounds (0, 0, w, h);
    // The children are placed for the extended view first; the toggleFxSectionView call below
    // moves them for the view that is actually current.
    keyboard.setBounds (Layout::keyboardExtended);
    fxSection.setBounds (0, 0, w, juce::jmin (h, Layout::stripHeight));
    mainSection.setBounds (0, h - juce::jmin (h, Layout::frontPanelHeight), w, juce::jmin (h, Layout::frontPanelHeight));
    extendedViewButton.setBounds (Layout::viewButton);
    patchBrowser.setBounds (Layout::browserX, Layout::browserY, juce::jmax (0, w - Layout::browserMargin), Layout::browserHeightExtended);

    toggleFxSectionView (isExtendedView());

    const auto area = getAlertArea();
    // Empty slots in the alert list are skipped.
    for (auto& alert : alertManager.alerts)
        if (alert != nullptr)
            alert->setBounds (area);

    resourceMissingNotice.setBounds (0, 0, w, h);
}

juce::Rectangle<int> KRV_GUI::getAlertArea() const
{
    // Whether the strip is visible stands for the extended view.
    const bool whole = fxSection.isVisible();
    const int W = whole ? getWidth() : mainSection.getWidth();
    const int H = whole ? getHeight() : mainSection.getHeight();
    const double fx = whole ? 0.2 : 0.1, fy = whole ? 0.05 : 0.1;
    // Extended at 2670 x 1809 gives A = 534 and B = 90, so the result is (90, 534, 2490, 741).
    // Normal at 2670 x 1448 gives A = 267 and B = 145, so the result is (145, 267, 2380, 914).
    const int A = juce::roundToInt (W * fx), B = juce::roundToInt (H * fy);

    return { B, A, juce::jmax (0, W - 2 * B), juce::jmax (0, H - 2 * A) };
}

void KRV_GUI::toggleFxSectionView (bool extended)
{
    const int w = getWidth(), h = getHeight();

    fxSection.setVisible (extended);
    // Only the extended view shows the full background; in the normal view the front panel draws
    // its own.
    background.setVisible (extended);
    extendedViewButton.setVisible (! extended);

    callOnAllChildren<vantik::gui::Slider> (this, [extended] (vantik::gui::Slider* s)
    {
        s->isXModSectionShown = extended;
        s->repaint();
    });

    // The editor's scale against the native width: an editor 1335 wide gives 0.5.
    const float s = (float) editor.getWidth() / (float) Layout::width;

    if (extended)
    {
        if (auto* constrainer = editor.getConstrainer())
            constrainer->setFixedAspectRatio (aspectRatio (w, h));

        fxSection.setBounds (0, 0, w, juce::jmin (h, Layout::stripHeight));
        mainSection.setBounds (0, h - juce::jmin (h, Layout::frontPanelHeight), w, juce::jmin (h, Layout::frontPanelHeight));
        keyboard.setBounds (Layout::keyboardExtended);
        patchBrowser.setBounds (Layout::browserX, Layout::browserY, juce::jmax (0, w - Layout::browserMargin), Layout::browserHeightExtended);

        // At 2670 x 1809 and s = 0.5 this asks for 1335 x 905, since 904.5 rounds up.
        showViewAtEditorSize ((int) std::ceil ((float) w * s), (int) std::ceil ((float) h * s));
        resourceMissingNotice.setBounds (0, 0, w, h);
    }
    else
    {
        // Read before the panel moves to the top, so here it still sits at y = h - 1448 (361 when
        // h is 1809).
        const auto front = mainSection.getBounds();

        if (auto* constrainer = editor.getConstrainer())
            constrainer->setFixedAspectRatio (aspectRatio (front.getWidth(), front.getHeight()));

        mainSection.setTopLeftPosition (0, 0);
        keyboard.setBounds (Layout::keyboardNormal);
        patchBrowser.setBounds (Layout::browserX, Layout::browserY, juce::jmax (0, w - Layout::browserMargin), Layout::browserHeightNormal);

        const auto right = (float) front.getRight(), bottom = (float) front.getBottom();
        // Edges rounded outwards: for (0, 361, 2670, 1448) at s = 0.5 the width is 1335 and the
        // height is ceil(904.5) - floor(180.5) = 905 - 180 = 725.
        showViewAtEditorSize ((int) std::ceil (right * s) - (int) std::floor ((float) front.getX() * s),
                              (int) std::ceil (bottom * s) - (int) std::floor ((float) front.getY() * s));
        resourceMissingNotice.setBounds (0, h - juce::jmin (h, Layout::frontPanelHeight), w, juce::jmin (h, Layout::frontPanelHeight));
    }

    const auto* limits = editor.getConstrainer();
    // An editor not sized by its host gets the limits on every switch; one sized by its host gets
    // them only when they differ from the constrainer's.
    if (! sizedByHost || limits == nullptr || limits->getMinimumWidth() != Layout::minimumEditorWidth
        || limits->getMinimumHeight() != Layout::minimumEditorHeight || limits->getMaximumWidth() != maxEditorWidth
        || limits->getMaximumHeight() != maxEditorHeight)
        editor.setResizeLimits (Layout::minimumEditorWidth, Layout::minimumEditorHeight, maxEditorWidth, maxEditorHeight);
}

void KRV_GUI::showViewAtEditorSize (int width, int height)
{
    // The view's size can be the size the editor has already. In an LV2 host the editor has the host's
    // area, and the new view's size at the area's width, its edges rounded outwards, comes out as that
    // very area at some sizes (1200 x 652 from the extended view to the normal one, 700 x 475 the other
    // way). setSize does nothing then, and the editor would keep the old view's scale and place: the
    // new view cut off, or in the old view's box. It lays the new view out as a resize would; there is
    // nothing to ask the host for.
    if (editor.getWidth() == width && editor.getHeight() == height)
        editor.resized();
    else
        editor.setSize (width, height);
}

void KRV_GUI::skinChanged (SkinHandler::Skin newSkin)
{
    // Called when the skin changes; the constructor showed the stored skin's background already.
    KRV_Skins::showBackground (background, (int) newSkin);
}

// The three target calls are forwarded to commands, which holds the table and the actions.
void KRV_GUI::getAllCommands (juce::Array<juce::CommandID>& ids)
{
    commands.getAllCommands (ids);
}

void KRV_GUI::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    commands.getCommandInfo (id, info);
}

bool KRV_GUI::perform (const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    return commands.perform (info);
}
