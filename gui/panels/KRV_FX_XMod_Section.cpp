/*
 * Builds the extended view's upper strip from the XMod editor, the FX holder with its reverb and
 * delay panels, the MIDI panel and an invisible button. resized maps each editor-space rectangle
 * into the section. The XMod panel is built before the holder and the MIDI panel, because both
 * receive it in their constructors. The parameter display is wired to the sliders of the three
 * lower panels by walking their children, and it is unwired again in the destructor.
 */
#include "KRV_FX_XMod_Section.h"

#include "PluginProcessor.h"
#include "gui/shell/KRV_ComponentTraversal.h"

namespace
{
// A cleared 1-by-1 transparent image serves as both states, so the button draws nothing over the
// strip's artwork.
juce::Image blankImage() { return juce::Image (juce::Image::ARGB, 1, 1, true); }
} // namespace

KRV_FX_XMod_Section::FXPanelWrapper::FXPanelWrapper (juce::AudioProcessorValueTreeState& state, KRV_XMod_Panel& xmod,
                                                     juce::AudioProcessorEditor& ed, KRVAudioProcessor& processor)
    : KRV_GUI_Base (state, ed),
      reverbPanel (state, xmod, ed, processor.getProcessorTree()),
      delayPanel (state, xmod, ed, processor.getProcessorTree())
{
    // Visible before being added, so addChildComponent shows each panel at once.
    reverbPanel.setVisible (true);
    addChildComponent (reverbPanel);
    delayPanel.setVisible (true);
    addChildComponent (delayPanel);
}

void KRV_FX_XMod_Section::FXPanelWrapper::resized()
{
    delayPanel.setBounds (getLocalArea (&editor, delayArea));
    reverbPanel.setBounds (getLocalArea (&editor, reverbArea));
}

KRV_FX_XMod_Section::KRV_FX_XMod_Section (juce::AudioProcessorValueTreeState& state, juce::AudioProcessorEditor& ed,
                                          KRVAudioProcessor& processor, vantik::XModClipboard& clipboard,
                                          VKJuce_UPB_AlertManager& alerts, std::shared_ptr<juce::ValueTree> settings)
    : KRV_GUI_Base (state, ed),
      settingsTree (std::move (settings)),
      viewToggleButton (blankImage(), blankImage()),
      xmodPanel (state, ed, processor, clipboard, alerts),
      fxPanelWrapper (state, xmodPanel, ed, processor),
      midiPanel (state, xmodPanel, ed)
{
    for (auto* c : std::initializer_list<juce::Component*> { &xmodPanel, &fxPanelWrapper, &midiPanel, &viewToggleButton })
    {
        c->setVisible (true);
        addChildComponent (c);
    }

    viewToggleButton.isBlank = true;
}

KRV_FX_XMod_Section::~KRV_FX_XMod_Section()
{
    if (settingsTree != nullptr)
        settingsTree->removeListener (this);

    // The sliders are members and still alive at this point, so the display is removed from each
    // one before they are destroyed.
    if (parameterDisplay != nullptr)
        forEachReportingSlider ([this] (vantik::gui::Slider& s) { s.removeListener (parameterDisplay); });
}

void KRV_FX_XMod_Section::forEachReportingSlider (const std::function<void (vantik::gui::Slider&)>& fn)
{
    for (auto* panel : std::initializer_list<juce::Component*> { &fxPanelWrapper.reverbPanel, &fxPanelWrapper.delayPanel, &midiPanel })
        callOnAllChildren<vantik::gui::Slider> (panel, [&fn] (vantik::gui::Slider* s) { fn (*s); });
}

void KRV_FX_XMod_Section::setParameterDisplay (vantik::gui::Slider::Listener* display)
{
    parameterDisplay = display;

    if (parameterDisplay != nullptr)
        forEachReportingSlider ([this] (vantik::gui::Slider& s) { s.addListener (parameterDisplay); });
}

void KRV_FX_XMod_Section::resized()
{
    // Converts a rectangle from the editor's coordinate space into this section's local
    // coordinates.
    auto local = [this] (juce::Rectangle<int> r) { return getLocalArea (&editor, r); };

    // The button is placed only on the first layout; later resizes leave it where it is until
    // placeViewButton is set again.
    if (placeViewButton)
    {
        viewToggleButton.setBounds (local (viewButtonArea));
        placeViewButton = false;
    }

    xmodPanel.setBounds (local (xmodArea));
    fxPanelWrapper.setBounds (local (fxArea));
    midiPanel.setBounds (local (midiArea));
}
