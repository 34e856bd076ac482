/*
 * Builds the reverb panel: seven knobs (decay, damping, mix, modulation rate and depth with XMod
 * selection; size and pre-delay plain), the on switch, the padlock from KRV_FX_Panel_Base and the
 * preset display. The preset lives in the lock tree as 0 to 4, while the display shows 1 to 5.
 * storePreset writes the display value minus one as its own undo step. valueTreePropertyChanged
 * moves the display back without notification, so a received value is never stored again. Other
 * properties and tree redirections go on to the FX base.
 */
#include "KRV_Reverb_Panel.h"

#include "gui/ImageHandler.h"
#include "gui/KRV_StyleSheet.h"
#include "synth/ParameterIDs.h"

#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

namespace
{
namespace ID = ParameterIDs;
const juce::Identifier& presetProperty = Constants::StateNodes::CurrentReverbPreset;

/** Native-layout rectangles. */
struct Area
{
    static inline const juce::Rectangle<int> size { 1827, 128, 140, 140 }, decay { 1977, 128, 140, 140 },
        damping { 1977, 307, 140, 140 }, mix { 2127, 307, 140, 140 }, preDelay { 1677, 128, 140, 140 },
        modFreq { 1677, 307, 140, 140 }, modDepth { 1827, 307, 140, 140 }, state { 1686, 113, 31, 31 },
        padlock { 2226, 109, 39, 39 }, preset { 2171, 172, 51, 51 };
};
} // namespace

const juce::StringArray KRV_Reverb_Panel::presetNames { "1 (Slapback)", "2 (Small)", "3 (Medium)", "4 (Large)", "5 (Huge)" };

juce::StringArray KRV_Reverb_Panel::lockedIDs()
{
    // Eight IDs: the on switch and all seven knobs.
    return { ID::ReverbState, ID::ReverbSize, ID::ReverbDamping, ID::ReverbModFreq, ID::ReverbModDepth, ID::ReverbPreDelay, ID::ReverbDecay, ID::ReverbMix };
}

KRV_Reverb_Panel::KRV_Reverb_Panel (juce::AudioProcessorValueTreeState& state, KRV_XMod_Panel& xmod, juce::AudioProcessorEditor& ed,
                                    juce::ValueTree& processorTree)
    : KRV_Panel_Modded_Params (state, xmod, ed),
      KRV_FX_Panel_Base (this, processorTree, Constants::StateNodes::ReverbLock, lockedIDs()),
      parameters (state),
      reverbState (Paths::Images.getImage ("FX Bypass/BypassLight-on-31x31.png"), Paths::Images.getImage ("FX Bypass/BypassLight-off-31x31.png"))
{
    // Whole steps from 1 to 5, matching the five menu items.
    presetDisplay.setRange (1.0, 5.0, 1.0);
    presetDisplay.setValue (1.0, juce::sendNotificationAsync);
    // Dragging is off, so only a click or the menu changes the preset.
    presetDisplay.dragToChange = false;
    for (int i = 0; i < presetNames.size(); ++i)
        presetDisplay.menu.addItem (i + 1, presetNames[i], true, false);
    presetDisplay.fontScale = 1.5f;
    presetGlow.setGlowProperties (1.0f, juce::Colours::whitesmoke.interpolatedWith (StyleSheet::kr2Blue, 0.25f), {});
    presetDisplay.setComponentEffect (&presetGlow);

    KRV_GUI_Base::initialiseRotarySlider (reverbSize, ID::ReverbSize, {});
    initialiseRotarySlider (reverbDecay, ID::ReverbDecay, {});
    initialiseRotarySlider (reverbDamping, ID::ReverbDamping, {});
    initialiseRotarySlider (reverbMix, ID::ReverbMix, {});
    KRV_GUI_Base::initialiseRotarySlider (reverbPreDelay, ID::ReverbPreDelay, {});
    initialiseRotarySlider (reverbModFreq, ID::ReverbModFreq, {});
    initialiseRotarySlider (reverbModDepth, ID::ReverbModDepth, {});
    // The decibel text is set after the mix knob's binding.
    setGainSliderText (reverbMix);
    initialiseSwitch (reverbState, ID::ReverbState, {}, false, false);

    for (auto* knob : { &reverbSize, &reverbDecay, &reverbDamping, &reverbMix, &reverbPreDelay, &reverbModFreq, &reverbModDepth })
        knob->slider.setLookAndFeel (&smallKnobLookAndFeel);

    // The cover is added before the preset display, so the display lies above it and stays usable
    // while the reverb is locked.
    addChildComponent (lockOverlay);
    lockSwitch.button.setVisible (true);
    addChildComponent (lockSwitch.button);
    presetDisplay.setVisible (true);
    addChildComponent (presetDisplay);

    // Both stepping and menu choices end in storePreset.
    presetDisplay.onPresetChosen = [this] { storePreset(); };

    // Reads the stored preset once so the display starts at it; a stored 2, for example, shows 3.
    valueTreePropertyChanged (lockTree, presetProperty);
}

KRV_Reverb_Panel::~KRV_Reverb_Panel()
{
    for (auto* knob : { &reverbSize, &reverbDecay, &reverbDamping, &reverbMix, &reverbPreDelay, &reverbModFreq, &reverbModDepth })
        knob->slider.setLookAndFeel (nullptr);
    reverbState.button.setLookAndFeel (nullptr);
    // The glow effect is detached before the panel's members go away.
    presetDisplay.setComponentEffect (nullptr);
}

void KRV_Reverb_Panel::storePreset()
{
    // A step of its own, so that one undo takes back the preset and never a knob turned before it.
    auto* undo = parameters.undoManager;
    if (undo != nullptr)
        undo->beginNewTransaction();

    // Display 3 is stored as 2.
    lockTree.setProperty (presetProperty, presetDisplay.getValue() - 1.0, undo);
}

void KRV_Reverb_Panel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == presetProperty)
        presetDisplay.setValue ((double) ((int) tree[property] + 1), juce::dontSendNotification);
    else
        KRV_FX_Panel_Base::valueTreePropertyChanged (tree, property);
}

void KRV_Reverb_Panel::valueTreeRedirected (juce::ValueTree& tree)
{
    KRV_FX_Panel_Base::valueTreeRedirected (tree);
    // After the base has taken the new tree, the preset is re-read from it.
    valueTreePropertyChanged (tree, presetProperty);
}

void KRV_Reverb_Panel::transformChanged (juce::AffineTransform t)
{
    // The popup's item height follows the editor's scale.
    presetDisplay.menuItemHeight = vantik::gui::PopupDisplay::scaledMenuItemHeight (t);
}

void KRV_Reverb_Panel::resized()
{
    place (reverbSize.slider, Area::size);
    place (reverbDecay.slider, Area::decay);
    place (reverbDamping.slider, Area::damping);
    place (reverbMix.slider, Area::mix);
    place (reverbPreDelay.slider, Area::preDelay);
    place (reverbModFreq.slider, Area::modFreq);
    place (reverbModDepth.slider, Area::modDepth);
    place (reverbState.button, Area::state);
    place (lockSwitch.button, Area::padlock);
    // The cover spans the whole panel less 5 pixels on each side, measured in panel coordinates
    // rather than in the native layout.
    lockOverlay.setBounds (getLocalBounds().reduced (5));
    place (presetDisplay, Area::preset);
}
