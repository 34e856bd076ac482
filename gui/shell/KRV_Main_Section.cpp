#include "KRV_Main_Section.h"

#include "PluginProcessor.h"
#include "gui/ImageHandler.h"
#include "synth/ParameterIDs.h"

#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

namespace StateNodes = Constants::StateNodes;

KRV_Main_Section::KRV_Main_Section (juce::AudioProcessorValueTreeState& state, juce::AudioProcessorEditor& ed,
                                    KRVAudioProcessor& p, std::shared_ptr<juce::ValueTree> settings, KRV_XMod_Panel& xmod,
                                    VKJuce_UPB_AlertManager& alerts)
    : KRV_GUI_Base (state, ed),
      processor (p),
      settingsTree (std::move (settings)),
      processorTree (p.getProcessorTree()),
      controllersPanel (state, xmod, ed, processorTree),
      oscPanel (state, xmod, ed),
      oscModPanel (state, xmod, ed),
      mixerPanel (state, xmod, ed),
      macroPanel (state, xmod, ed),
      backgroundImage (Paths::Images.getImage (backgroundImageName (SkinHandler::Light))),
      midiCCTree (&p.getMidiCCManager().getControllerTree()),
      alertManager (&alerts)
{
    for (auto* child : std::initializer_list<juce::Component*> { &controllersPanel, &oscPanel, &oscModPanel, &mixerPanel, &macroPanel })
        addAndMakeVisible (child);

    // The stored settings take effect at once: the view decides whether the background is drawn.
    // Everyone listening to the settings hears them again (the patch browser, built before us, takes
    // the stored view from this).
    settingsTree->addListener (this);
    resendProperties (*settingsTree);

    // Listening first, then re-sending, so that the panel shows a learn mode that is already on.
    midiCCTree->addListener (this);
    resendProperties (*midiCCTree);

    startTimer (overloadFeedIntervalMs);
}

KRV_Main_Section::~KRV_Main_Section()
{
    stopTimer();
    settingsTree->removeListener (this);
    midiCCTree->removeListener (this);
}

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
    for (int i = 0; i < tree.getNumProperties(); ++i)
        tree.sendPropertyChangeMessage (tree.getPropertyName (i));
}

void KRV_Main_Section::paint (juce::Graphics& g)
{
    if (! drawBackground || ! backgroundImage.isValid())
        return;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void KRV_Main_Section::place (juce::Component& child, juce::Rectangle<int> native)
{
    child.setBounds (getLocalArea (&editor, native));
}

void KRV_Main_Section::resized()
{
    place (controllersPanel, Layout::controllers);
    place (oscPanel, Layout::osc);
    place (oscModPanel, Layout::oscMod);
    place (mixerPanel, Layout::mixer);
    place (macroPanel, Layout::macro);
}

void KRV_Main_Section::skinChanged (SkinHandler::Skin newSkin)
{
    const auto name = backgroundImageName ((int) newSkin);
    backgroundImage = name.isEmpty() ? juce::Image() : Paths::Images.getImage (name);
}

void KRV_Main_Section::timerCallback()
{
    lastVoiceLevel = processor.getPublishedVoiceLevel();
}

void KRV_Main_Section::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == StateNodes::ExtendMode)
    {
        drawBackground = ! (bool) tree.getProperty (property);
        repaint();
    }
    else if (property == StateNodes::MidiLearn)
    {
        learnChanged ((bool) tree.getProperty (property));
    }
}

void KRV_Main_Section::learnChanged (bool)
{
}
