/*
 * Builds the controllers panel: five knobs, three switches and two radio groups of two switches
 * each, all bound to parameters through the panel base's initialisers. It listens to the
 * processor's value tree and shows a translucent overlay over the legato/portamento switch while
 * the LegatoPortaLock flag is false. resized maps each control's native area into the panel's
 * local coordinates.
 */
#include "KRV_Controllers_Panel.h"

#include "Helpers.h"
#include "gui/ImageHandler.h"
#include "synth/ParameterIDs.h"

#include "VK_Shared_Lib/parameters/VK_ProcessorParameterFloat.h"

namespace
{
// Shorthand for the shared image handler, which gives a null image when the archive or the name is
// missing.
juce::Image image (const juce::String& name) { return Paths::Images.getImage (name); }
} // namespace

KRV_Controllers_Panel::KRV_Controllers_Panel (juce::AudioProcessorValueTreeState& state, KRV_XMod_Panel& xmod,
                                              juce::AudioProcessorEditor& editorToUse, juce::ValueTree& processorTree)
    : KRV_Panel_Modded_Params (state, xmod, editorToUse),
      parameters (state),
      processorData (processorTree),
      GlobalLfoSync (image ("KR2_Sync_On.png"), image ("KR2_Sync_Off.png")),
      ModMixLeft { GroupSwitchWrapper (image (GroupSwitchWrapper::imageName)), GroupSwitchWrapper (image (GroupSwitchWrapper::imageName)) },
      ModMixRight { GroupSwitchWrapper (image (GroupSwitchWrapper::imageName)), GroupSwitchWrapper (image (GroupSwitchWrapper::imageName)) },
      GlobalLfoWave (image ("KR2_RockerSwitchWhite.png")),
      LegatoPortamento (image ("KR2_PushSwitch.png"))
{
    initialiseRotarySlider (Glide, ParameterIDs::Glide, {});
    initialiseRotarySlider (GlobalTune, ParameterIDs::GlobalTune, {});
    initialiseRotarySlider (OscModAmount, ParameterIDs::OscModAmount, {});
    initialiseRotarySlider (OscModMix, ParameterIDs::OscModMix, {});
    initialiseRotarySlider (GlobalLfoRate, ParameterIDs::GlobalLfoRate, {});

    initialiseSwitch (GlobalLfoWave, ParameterIDs::GlobalLfoWave, {}, false, true);
    initialiseSwitch (GlobalLfoSync, ParameterIDs::GlobalLfoSync, {}, false, false);
    initialiseSwitch (LegatoPortamento, ParameterIDs::LegatoPortamento, {}, false, false);

    GlobalLfoRate.slider.setIsTimebaseSlider (true, vantik::TimebaseProcessorParameterFloat::XLfoPeriodNotchList,
                                              parameters.getParameter (ParameterIDs::GlobalLfoSync));
    GlobalTune.slider.discreteAdjust = true;

    initialiseModMixLeftSwitch();
    initialiseModMixRightSwitch();

    // The knob's own travel: the outer tenths hold the limits of -12..12 semitones.
    GlobalTune.slider.setNormalisableRange (juce::NormalisableRange<double> (-12.0, 12.0, Helpers::Scaling::denormaliseGlobalTune,
                                                                             Helpers::Scaling::normaliseGlobalTune));

    legatoPortaOverlay.opacity = 0.4f;
    legatoPortaOverlay.hasRoundedCorners = false;
    // Added hidden; the handler called below decides whether it shows.
    addChildComponent (legatoPortaOverlay);

    processorData.addListener (this);
    // Applies the stored flag once, so the overlay is right before any change message arrives.
    valueTreePropertyChanged (processorData, Constants::StateNodes::LegatoPortaLock);
}

KRV_Controllers_Panel::~KRV_Controllers_Panel()
{
    // Stops listening first, so no tree message reaches a panel that is being destroyed.
    processorData.removeListener (this);

    // The radio buttons were given switchLookAndFeel; clearing it keeps them from still pointing
    // at it while the members are destroyed.
    for (auto* group : { &ModMixLeft, &ModMixRight })
        for (auto& s : *group)
            s.button.setLookAndFeel (nullptr);
}

void KRV_Controllers_Panel::initialiseModMixLeftSwitch()
{
    initialiseRadioGroup (ModMixLeft.data(), (int) ModMixLeft.size(), modMixLeftListener, ParameterIDs::ModMixLeft, switchLookAndFeel);
}

void KRV_Controllers_Panel::initialiseModMixRightSwitch()
{
    initialiseRadioGroup (ModMixRight.data(), (int) ModMixRight.size(), modMixRightListener, ParameterIDs::ModMixRight, switchLookAndFeel);
}

void KRV_Controllers_Panel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property != Constants::StateNodes::LegatoPortaLock)
        return;

    // A missing flag reads false: the switch is not in use until the keyboard mode says so.
    legatoPortaOverlay.setVisible (! (bool) tree.getProperty (property, false));
}

void KRV_Controllers_Panel::resized()
{
    Glide.slider.setBounds (nativeToLocal (glideArea));
    GlobalTune.slider.setBounds (nativeToLocal (globalTuneArea));
    OscModAmount.slider.setBounds (nativeToLocal (oscModAmountArea));
    OscModMix.slider.setBounds (nativeToLocal (oscModMixArea));
    GlobalLfoRate.slider.setBounds (nativeToLocal (globalLfoRateArea));
    // The rocker switch is drawn inside its area, shrunk by rockerInset on each side.
    GlobalLfoWave.button.setBounds (nativeToLocal (globalLfoWaveArea).reduced (rockerInset));
    GlobalLfoSync.button.setBounds (nativeToLocal (globalLfoSyncArea));
    LegatoPortamento.button.setBounds (nativeToLocal (legatoPortamentoArea));

    // Both radio groups hold exactly two switches, matching the two native areas each.
    for (int i = 0; i < 2; ++i)
    {
        ModMixLeft[(size_t) i].button.setBounds (nativeToLocal (modMixLeftAreas[i]));
        ModMixRight[(size_t) i].button.setBounds (nativeToLocal (modMixRightAreas[i]));
    }

    // Grown by overlayOutset beyond the switch area, so the overlay also covers the switch's
    // edges.
    legatoPortaOverlay.setBounds (nativeToLocal (legatoPortamentoArea).expanded (overlayOutset));
}
