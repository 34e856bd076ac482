/*
 * Builds the filter corner's knobs and rockers and places them from editor-space rectangles. An
 * EnvType listener disables and covers the release knob, and mirrors that state into
 * "ReleaseLock". releaseLockIsAnEdit separates the first sync made in the constructor, which must
 * not be undoable, from later changes, which join the undo transaction of the EnvType edit that
 * caused them.
 */
#include "KRV_Filter_Panel.h"

#include "EnvelopeKnobs.h"

#include "gui/ImageHandler.h"
#include "synth/ParameterIDs.h"

#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

#include <cmath>

namespace
{
// Native layout (2670 pixels wide).
const juce::Rectangle<int> frequencyArea { 1814, 503, 189, 189 }, emphasisArea { 2000, 503, 189, 189 },
    contourArea { 2188, 503, 189, 189 }, attackArea { 1814, 718, 189, 189 }, decayArea { 2000, 718, 189, 189 },
    sustainArea { 2188, 718, 189, 189 }, releaseArea { 2378, 718, 189, 189 }, filterTypeArea { 2404, 500, 135, 64 },
    envTypeArea { 2404, 599, 135, 64 }, modStateArea { 1691, 566, 135, 64 }, keyboard1Area { 1691, 673, 135, 64 },
    keyboard2Area { 1691, 778, 135, 64 };
// In local pixels, applied after the mapping: a release knob 189 pixels wide on screen gets a
// cover 199 pixels wide.
constexpr int releaseOverlayGrowth = 5;
} // namespace

KRV_Filter_Panel::KRV_Filter_Panel (juce::AudioProcessorValueTreeState& state, KRV_XMod_Panel& xmod,
                                    juce::AudioProcessorEditor& ed, juce::ValueTree& data)
    : KRV_Panel_Modded_Params (state, xmod, ed),
      parameters (state),
      processorData (data),
      filterType (Paths::Images.getImage ("KR2_RockerSwitchWhite.png")),
      envType (Paths::Images.getImage ("KR2_RockerSwitchWhite.png")),
      filterModState (Paths::Images.getImage ("KR2_RockerSwitchRed.png")),
      keyboardControl1 (Paths::Images.getImage ("KR2_RockerSwitchRed.png")),
      keyboardControl2 (Paths::Images.getImage ("KR2_RockerSwitchRed.png"))
{
    // The cover has rounded corners to match the round knob it dims.
    releaseOverlay.hasRoundedCorners = true;

    initialiseRotarySlider (filterFrequency, ParameterIDs::FilterFrequency, {});
    // For example, 439.5 Hz reads as "440 Hz", and 1000.4 Hz reads as "1000 Hz".
    filterFrequency.slider.textFromValueFunction = frequencyText;

    initialiseRotarySlider (filterEmphasis, ParameterIDs::FilterEmphasis, {});
    initialiseRotarySlider (filterContour, ParameterIDs::FilterContour, {});
    initialiseSwitch (filterType, ParameterIDs::FilterType, {}, false, true);
    initialiseSwitch (envType, ParameterIDs::EnvType, {}, false, true);
    initialiseRotarySlider (filterAttack, ParameterIDs::FilterAttack, {});
    initialiseRotarySlider (filterDecay, ParameterIDs::FilterDecay, {});
    initialiseRotarySlider (filterSustain, ParameterIDs::FilterSustain, {});
    // Only the sustain knob shows gain text; the other envelope knobs keep their time text.
    setGainSliderText (filterSustain);
    initialiseRotarySlider (filterRelease, ParameterIDs::FilterRelease, {});
    initialiseSwitch (filterModState, ParameterIDs::FilterModState, {}, false, true);
    initialiseSwitch (keyboardControl1, ParameterIDs::KeyboardFilterControl1State, {}, false, true);
    initialiseSwitch (keyboardControl2, ParameterIDs::KeyboardFilterControl2State, {}, false, true);

    addChildComponent (releaseOverlay);

    // The final true delivers the current EnvType at once, while releaseLockIsAnEdit is still
    // false, so opening the editor records no undo step; the next line enables recording for later
    // changes.
    envTypeListener.attachToValueTreeParameter (parameters.getParameter (ParameterIDs::EnvType),
                                                [this] (float v) { envTypeChanged (v); }, true);
    releaseLockIsAnEdit = true;

    // Attack travels from 1 ms to 12 s, while decay and release travel from 8 ms to 48 s.
    setEnvSliderSkew (filterAttack, 0.001f, 12.0f);
    setEnvSliderSkew (filterDecay, 0.008f, 48.0f);
    setEnvSliderSkew (filterRelease, 0.008f, 48.0f);
}

KRV_Filter_Panel::~KRV_Filter_Panel()
{
    // Detached first so that a late EnvType callback cannot touch the release knob or the overlay
    // while they are being torn down.
    envTypeListener.detach();
    for (auto* w : { &filterFrequency, &filterEmphasis, &filterContour, &filterAttack, &filterDecay, &filterSustain, &filterRelease })
        w->slider.setLookAndFeel (nullptr);
    for (auto* s : { &filterType, &envType, &filterModState, &keyboardControl1, &keyboardControl2 })
        s->button.setLookAndFeel (nullptr);
}

juce::String KRV_Filter_Panel::frequencyText (double hertz)
{
    // std::llround rounds halves away from zero; the cast to int64 keeps juce::String from
    // treating the value as a double.
    return juce::String ((juce::int64) std::llround (hertz)) + " Hz";
}

void KRV_Filter_Panel::setEnvSliderSkew (VK_ModdedComponentWrapper& wrapper, float start, float end)
{
    EnvelopeKnobs::setEnvSliderSkew (wrapper, start, end);
}

void KRV_Filter_Panel::envTypeChanged (float value)
{
    const bool locked = EnvelopeKnobs::releaseIsLocked (value);
    // A disabled slider ignores the mouse, and the cover is shown only while the knob is off.
    filterRelease.slider.setEnabled (! locked);
    releaseOverlay.setVisible (locked);

    // Recorded with the change that caused it, except when that change is itself an undo or redo,
    // and except when the panel is only being built (opening the editor is not an edit).
    auto* undo = parameters.undoManager;
    // Three cases: a live EnvType edit passes the undo manager, so the lock joins that edit's
    // transaction; an undo or redo passes nullptr, because the replay itself restores the lock;
    // the constructor's first sync also passes nullptr.
    const bool replaying = undo != nullptr && undo->isPerformingUndoRedo();
    processorData.setProperty (Constants::StateNodes::ReleaseLock, locked, replaying || ! releaseLockIsAnEdit ? nullptr : undo);
}

void KRV_Filter_Panel::resized()
{
    place (filterFrequency.slider, frequencyArea);
    place (filterEmphasis.slider, emphasisArea);
    place (filterContour.slider, contourArea);
    place (filterAttack.slider, attackArea);
    place (filterDecay.slider, decayArea);
    place (filterSustain.slider, sustainArea);
    place (filterRelease.slider, releaseArea);
    place (filterType.button, filterTypeArea);
    place (envType.button, envTypeArea);
    place (filterModState.button, modStateArea);
    place (keyboardControl1.button, keyboard1Area);
    place (keyboardControl2.button, keyboard2Area);
    // The cover is sized in local pixels after the mapping, so its margin does not scale with the
    // editor.
    releaseOverlay.setBounds (nativeToLocal (releaseArea).expanded (releaseOverlayGrowth));
}
