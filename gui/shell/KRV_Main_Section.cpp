/*
 * Builds the front panel and keeps it in step with two trees. The constructor creates the panels,
 * patch strip, learn controls and settings button, then connects the parameter display to every
 * slider below the panel. It then listens to the settings tree and the controller tree and sends
 * each of their properties again, so the stored view, hold time and learn state take effect before
 * the first paint. A timer feeds the overload light, resized converts each native rectangle from
 * the editor's space, and the destructor takes down the timer, slider links and listeners before
 * the members go.
 */
#include "KRV_Main_Section.h"

#include "KRV_ComponentTraversal.h"
#include "KRV_SettingsButton.h"
#include "KRV_SettingsLayout.h"

#include "PluginProcessor.h"
#include "gui/ImageHandler.h"
#include "synth/ParameterIDs.h"

#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

namespace StateNodes = Constants::StateNodes;

// The panels that take processorTree can use it because processor, settingsTree and processorTree
// are declared, and so built, before every panel.
KRV_Main_Section::KRV_Main_Section (juce::AudioProcessorValueTreeState& state, juce::AudioProcessorEditor& ed,
                                    KRVAudioProcessor& p, std::shared_ptr<juce::ValueTree> settings, KRV_XMod_Panel& xmod,
                                    VKJuce_UPB_AlertManager& alerts, KRV_Preset_Component::BrowserControls browser)
    : KRV_GUI_Base (state, ed),
      processor (p),
      settingsTree (std::move (settings)),
      processorTree (p.getProcessorTree()),
      controllersPanel (state, xmod, ed, processorTree),
      oscPanel (state, xmod, ed),
      oscModPanel (state, xmod, ed),
      mixerPanel (state, xmod, ed),
      filterPanel (state, xmod, ed, processorTree),
      vcaPanel (state, xmod, ed),
      outputPanel (state, xmod, ed),
      performPanel (state, xmod, ed, processorTree),
      settingsPanel (state, xmod, ed, processorTree),
      macroPanel (state, xmod, ed),
      backgroundImage (Paths::Images.getImage (backgroundImageName (SkinHandler::Light))),
      patchStrip (state, ed, p),
      learnControls (p.getMidiCCManager(), state.undoManager, alerts),
      settingsButton (KRV_SettingsButton::create()),
      midiCCTree (&p.getMidiCCManager().getControllerTree()),
      alertManager (&alerts)
{
    // The overload light lies under the panels that overlap its rectangle.
    for (auto* child : std::initializer_list<juce::Component*> { &overloadLight, &controllersPanel, &oscPanel, &oscModPanel,
                                                                 &mixerPanel, &filterPanel, &vcaPanel, &outputPanel, &performPanel,
                                                                 &settingsPanel, &macroPanel, &patchStrip })
        addAndMakeVisible (child);

    // The browser controls are moved into the patch strip here and are not used afterwards.
    patchStrip.initialiseButtonActions (std::move (browser), settingsTree);
    addAndMakeVisible (tempoDisplay.display);

    // This runs after every panel has been added as a child, so the walk reaches all their
    // sliders; a slider added later would not feed the display.
    connectParameterDisplay (true);

    addAndMakeVisible (*settingsButton);
    settingsButton->onClick = [this] { showSettingsDialog(); };
    settingsButton->setColours (KRV_SettingsButton::pressed, KRV_SettingsButton::normal);

    // The stored settings take effect at once: the view decides whether the background is drawn,
    // the display takes its hold time. Everyone listening to the settings hears them again (the
    // patch browser, built before us, takes the stored view from this).
    settingsTree->addListener (this);
    // The display is registered before the resend below so that it too receives the stored hold
    // time and modifier choice.
    settingsTree->addListener (&patchStrip.parameterDisplay);
    // Until this resend delivers "isExtended", drawBackground stays false and paint draws nothing.
    resendProperties (*settingsTree);

    addAndMakeVisible (learnControls);

    // Listening first, then re-sending, so that a learn mode that is already on shows at once.
    midiCCTree->addListener (this);
    resendProperties (*midiCCTree);

    // Started last, once the overload light and everything it reads exist.
    startTimer (overloadFeedIntervalMs);
}

KRV_Main_Section::~KRV_Main_Section()
{
    // Stopped first so no timer callback runs while the rest is being taken down.
    stopTimer();
    // The sliders live in the panels, which outlive patchStrip (declared later, destroyed first),
    // so they must drop the display before it is destroyed.
    connectParameterDisplay (false);
    settingsTree->removeListener (this);
    settingsTree->removeListener (&patchStrip.parameterDisplay);
    midiCCTree->removeListener (this);
    // The dialog was built with the settings tree and the processor, and it is destroyed inside
    // the body while both still exist.
    settingsWindow.reset();
}

void KRV_Main_Section::connectParameterDisplay (bool connect)
{
    auto* display = &patchStrip.parameterDisplay;
    callOnAllChildren<vantik::gui::Slider> (this, [display, connect] (vantik::gui::Slider* s)
    {
        // The listener list ignores a display that is already there.
        if (connect)
            s->addListener (display);
        else
            s->removeListener (display);
    });
}

// Maps a skin to its image path, for example SkinHandler::Dark to
// "Backgrounds/Dark/KR2_Main_Section.png"; the empty result for other values becomes an invalid
// image in skinChanged.
juce::String KRV_Main_Section::backgroundImageName (int skin)
{
    switch (skin)
    {
        case SkinHandler::Light: return "Backgrounds/Light/KR2_Main_Section.png";
        case SkinHandler::Dark: return "Backgrounds/Dark/KR2_Main_Section.png";
        case SkinHandler::Black: return "Backgrounds/Black/KR2_Main_Section.png";
        default: return {};
    }
}

void KRV_Main_Section::resendProperties (juce::ValueTree& tree)
{
    // Listeners that already saw a property hear it again, so each handler here has to tolerate
    // repeats.
    for (int i = 0; i < tree.getNumProperties(); ++i)
        tree.sendPropertyChangeMessage (tree.getPropertyName (i));
}

void KRV_Main_Section::paint (juce::Graphics& g)
{
    // In the extended view, or with no valid image for the skin, the panel paints nothing.
    if (! drawBackground || ! backgroundImage.isValid())
        return;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // stretchToFit ignores the image's aspect ratio, so the picture always fills the panel's
    // bounds exactly.
    g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void KRV_Main_Section::place (juce::Component& child, juce::Rectangle<int> native)
{
    // The result depends on where the panel sits in the editor at this moment. For example, at (0,
    // 361) with no scaling, the controllers' (94, 473) lands at (94, 112) in this panel.
    child.setBounds (getLocalArea (&editor, native));
}

void KRV_Main_Section::resized()
{
    place (controllersPanel, Layout::controllers);
    place (oscPanel, Layout::osc);
    place (oscModPanel, Layout::oscMod);
    place (mixerPanel, Layout::mixer);
    place (filterPanel, Layout::filter);
    place (vcaPanel, Layout::vca);
    place (overloadLight, Layout::overloadLight);
    place (settingsPanel, Layout::settings);
    place (performPanel, Layout::perform);
    place (macroPanel, Layout::macro);
    place (outputPanel, Layout::output);
    place (tempoDisplay.display, Layout::tempoDisplay);
    place (patchStrip, Layout::patchStrip);
    place (*settingsButton, Layout::settingsButton);
    place (learnControls, Layout::learnControls);
}

void KRV_Main_Section::skinChanged (SkinHandler::Skin newSkin)
{
    const auto name = backgroundImageName ((int) newSkin);
    // An empty name gives an invalid image, which paint then skips.
    backgroundImage = name.isEmpty() ? juce::Image() : Paths::Images.getImage (name);
}

void KRV_Main_Section::timerCallback()
{
    // This runs on the message thread every 33 ms and only reads the level the processor has
    // published.
    overloadLight.setValue (processor.getPublishedVoiceLevel());
}

void KRV_Main_Section::showSettingsDialog()
{
    // Any earlier window is destroyed before the new one is made, so at most one dialog exists at
    // a time.
    settingsWindow.reset();
    settingsWindow = createSettingsDialogWindow (settingsTree, &processor);
    // If no window could be made, nothing is shown and settingsWindow stays empty.
    if (settingsWindow == nullptr)
        return;

    // The window's border and title bar are drawn in the editor's look.
    settingsWindow->setLookAndFeel (&editor.getLookAndFeel());
    settingsWindow->setVisible (true);
}

void KRV_Main_Section::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == StateNodes::ExtendMode)
    {
        // True for "isExtended" means the extended view, where this background is not drawn.
        drawBackground = ! (bool) tree.getProperty (property);
        repaint();
    }
    else if (property == StateNodes::MidiLearn)
    {
        learnChanged ((bool) tree.getProperty (property));
    }
}

void KRV_Main_Section::learnChanged (bool learning)
{
    // Only in envelope type 0 are the release knobs covered; learning lifts the cover.
    auto* envType = treeState.getParameter (ParameterIDs::EnvType);
    // getValue is normalised, so a value below 0.5 counts as type 0. With the parameter missing,
    // or in any other type, the covers and knobs are left as they are.
    if (envType == nullptr || envType->getValue() >= 0.5f)
        return;

    // The cover and the knob change together: while learning the cover is hidden and the knob
    // enabled, and when learning ends both go back.
    filterPanel.releaseOverlay.setVisible (! learning);
    filterPanel.filterRelease.slider.setEnabled (learning);
    vcaPanel.releaseOverlay.setVisible (! learning);
    vcaPanel.vcaRelease.slider.setEnabled (learning);
}
