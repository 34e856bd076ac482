/*
 * Binds the four VCA envelope knobs to their parameters and lays them out from fixed native
 * rectangles. A listener on the envelope type disables the release knob and shows a translucent
 * overlay over it whenever EnvelopeKnobs::releaseIsLocked reports the type as locked. Attack,
 * decay and release get their time travel through EnvelopeKnobs. The destructor detaches the
 * listener before clearing the knobs' look-and-feels.
 */
#include "KRV_Vca_Panel.h"

#include "EnvelopeKnobs.h"

#include "synth/ParameterIDs.h"

namespace
{
// Native layout (2670 pixels wide).
const juce::Rectangle<int> attackArea { 1814, 934, 189, 189 }, decayArea { 2000, 934, 189, 189 },
    sustainArea { 2188, 934, 189, 189 }, releaseArea { 2378, 934, 189, 189 };
// The overlay grows by this many local pixels on every side after conversion from native
// coordinates, so it ends up 10 pixels wider and taller than the release knob.
constexpr int releaseOverlayGrowth = 5;
} // namespace

KRV_Vca_Panel::KRV_Vca_Panel (juce::AudioProcessorValueTreeState& state, KRV_XMod_Panel& xmod, juce::AudioProcessorEditor& ed)
    : KRV_Panel_Modded_Params (state, xmod, ed)
{
    releaseOverlay.hasRoundedCorners = true;

    initialiseRotarySlider (vcaAttack, ParameterIDs::VcaAttack, {});
    initialiseRotarySlider (vcaDecay, ParameterIDs::VcaDecay, {});
    initialiseRotarySlider (vcaSustain, ParameterIDs::VcaSustain, {});
    setGainSliderText (vcaSustain);
    initialiseRotarySlider (vcaRelease, ParameterIDs::VcaRelease, {});

    // It is added after the knobs, so it paints over the release knob, and it stays hidden until
    // the envelope-type listener shows it.
    addChildComponent (releaseOverlay);

    envTypeListener.attachToValueTreeParameter (state.getParameter (ParameterIDs::EnvType), [this] (float v) {
        const bool locked = EnvelopeKnobs::releaseIsLocked (v);
        vcaRelease.slider.setEnabled (! locked);
        releaseOverlay.setVisible (locked);
    }, true);

    setEnvSliderSkew (vcaAttack, 0.001f, 12.0f);
    setEnvSliderSkew (vcaDecay, 0.008f, 48.0f);
    setEnvSliderSkew (vcaRelease, 0.008f, 48.0f);
}

KRV_Vca_Panel::~KRV_Vca_Panel()
{
    envTypeListener.detach();
    for (auto* w : { &vcaAttack, &vcaDecay, &vcaSustain, &vcaRelease })
        w->slider.setLookAndFeel (nullptr);
}

void KRV_Vca_Panel::setEnvSliderSkew (VK_ModdedComponentWrapper& wrapper, float start, float end)
{
    EnvelopeKnobs::setEnvSliderSkew (wrapper, start, end);
}

void KRV_Vca_Panel::resized()
{
    place (vcaAttack.slider, attackArea);
    place (vcaDecay.slider, decayArea);
    place (vcaSustain.slider, sustainArea);
    place (vcaRelease.slider, releaseArea);
    releaseOverlay.setBounds (nativeToLocal (releaseArea).expanded (releaseOverlayGrowth));
}
