/*
 * Builds the LFO half of the XMod editor: six faders, an LFO value display and ten wave switches,
 * each switch drawn by a waveform look-and-feel indexed by wave type. The switches attach to no
 * parameter directly. A click calls selectWave, which writes the selected parameter's LfoShape in
 * one gesture, and shapeListener calls showShape to light the matching switch. The shape's
 * parameter ID depends on the selection, so updateAttachments re-attaches that listener after the
 * base class re-binds the faders. writeStateToClipboard appends the shape after the six faders.
 */
#include "KRV_XLFO_Panel.h"

#include "VK_Shared_Lib/parameters/VK_ProcessorParameterFloat.h"
#include "gui/ImageHandler.h"
#include "synth/ParameterIDs.h"

namespace
{
// Native layout (editor coordinates, 2670 wide).
const juce::Rectangle<int> displayBounds { 250, 127, 480, 46 };
constexpr int faderY = 138, faderW = 64, faderH = 318;
constexpr int faderX[] = { 244, 330, 415, 500, 585, 670 }; // depth, rate, fade-in, S&H, smoothing, resync
constexpr int waveW = 59, waveH = 39;
/** Native top-left of each wave switch, by wave type: two columns, five rows. */
constexpr juce::Point<int> wavePositions[KRV_XLFO_Panel::numWaves] = {
    { 101, 173 }, { 182, 173 }, // Sine, Triangle
    { 101, 334 },               // Square
    { 101, 227 },               // Ramp Up
    { 101, 277 },               // Cos Up
    { 182, 227 },               // Ramp Down
    { 182, 277 },               // Cos Down
    { 182, 334 },               // Random
    { 101, 387 }, { 182, 387 }, // Red Noise, Brown Noise
};
} // namespace

KRV_XLFO_Panel::KRV_XLFO_Panel (juce::AudioProcessorValueTreeState& state, juce::AudioProcessorEditor& e, juce::String& selected)
    : KRV_XMod_Panel_Base (state, e, selected)
{
    // Look-and-feel i draws wave type i, so switch i, placement i and shape value i all refer to
    // the same wave.
    for (int i = 0; i < numWaves; ++i)
        waveLookAndFeels[(size_t) i] = std::make_unique<WaveformToggleButtonLookAndFeel> ((vantik::ryn::dsp::Lfo::WfType) i);
    for (auto& s : waveSwitches)
        s = std::make_unique<GroupSwitchWrapper> (Paths::Images.getImage (GroupSwitchWrapper::imageName));

    createDisplay (vantik::gui::XMod_Parameter_Display::LFO);

    auto* sync = treeState.getParameter (ParameterIDs::XModSync);
    initialiseXModSlider (lfoDepth, selectedParamID, ParameterIDs::LfoDepth);
    initialiseXModSlider (lfoRate, selectedParamID, ParameterIDs::LfoRate);
    // Rate and fade-in are times, so they get timebase behaviour with their own notch lists and
    // the sync parameter. Depth, sample-and-hold, smoothing and resync stay plain.
    lfoRate.slider.setIsTimebaseSlider (true, vantik::TimebaseProcessorParameterFloat::XLfoPeriodNotchList, sync);
    initialiseXModSlider (lfoFadeIn, selectedParamID, ParameterIDs::LfoFadeIn);
    lfoFadeIn.slider.setIsTimebaseSlider (true, vantik::TimebaseProcessorParameterFloat::XLfoDelayNotchList, sync);
    initialiseXModSlider (lfoSampleHold, selectedParamID, ParameterIDs::LfoSampleHold);
    initialiseXModSlider (lfoSmoothing, selectedParamID, ParameterIDs::LfoSmoothing);
    initialiseXModSlider (lfoResync, selectedParamID, ParameterIDs::LfoResync);

    initialiseLfoWaveSwitches();

    updateAttachments();
    display->toFront (false);
}

KRV_XLFO_Panel::~KRV_XLFO_Panel()
{
    // Each switch drops its waveform look-and-feel before either array is destroyed.
    for (auto& s : waveSwitches)
        s->button.setLookAndFeel (nullptr);
}

void KRV_XLFO_Panel::initialiseLfoWaveSwitches()
{
    for (int i = 0; i < numWaves; ++i)
    {
        auto& s = *waveSwitches[(size_t) i];
        s.button.setVisible (true);
        addChildComponent (s.button);
        s.button.hasTwoImages = true;
        s.button.setLookAndFeel (waveLookAndFeels[(size_t) i].get());
        // The captured i is the wave type, so clicking switch 3 asks selectWave for shape 3.
        s.groupIndex = i;
        s.button.onClick = [this, i] { selectWave (i); };
    }

    attachShapeListener();
}

void KRV_XLFO_Panel::attachShapeListener()
{
    // The shape ID is the selected parameter ID plus the LfoShape suffix, so it has to be rebuilt
    // after every selection change.
    shapeListener.attachToValueTreeParameter (treeState.getParameter (selectedParamID + ParameterIDs::LfoShape),
                                              [this] (float shape) { showShape (shape); }, true);
}

void KRV_XLFO_Panel::showShape (float shape)
{
    // Clearing every switch first means a shape outside 0 to 9 leaves none lit, while 3.7 lights
    // switch 3 only. dontSendNotification keeps these toggles from sending click messages that
    // would write the shape back.
    for (auto& s : waveSwitches)
        s->button.setToggleState (false, juce::dontSendNotification);

    const auto index = (int) shape; // truncated toward zero
    if (index >= 0 && index < numWaves)
        waveSwitches[(size_t) index]->button.setToggleState (true, juce::dontSendNotification);
}

void KRV_XLFO_Panel::selectWave (int index)
{
    // Starts a fresh undo transaction so each wave choice undoes on its own.
    if (treeState.undoManager != nullptr)
        treeState.undoManager->beginNewTransaction();

    // With no shape parameter the click changes nothing.
    if (auto* shape = shapeListener.getParameter())
    {
        shape->beginChangeGesture();
        // convertTo0to1 maps the plain wave index onto the parameter's normalised range before it
        // is set.
        shape->setValueNotifyingHost (shape->convertTo0to1 ((float) index));
        shape->endChangeGesture();
    }
}

void KRV_XLFO_Panel::updateAttachments()
{
    KRV_XMod_Panel_Base::updateAttachments();
    // Runs after the base re-binding so the switches follow the new selection's shape.
    attachShapeListener();
}

int KRV_XLFO_Panel::writeStateToClipboard (ClipboardState& state, int first)
{
    auto i = first;
    for (auto* w : { &lfoDepth, &lfoRate, &lfoFadeIn, &lfoSampleHold, &lfoSmoothing, &lfoResync })
    {
        auto* p = treeState.getParameter (w->slider.getName());
        state[(size_t) i++] = { w->suffix, p != nullptr ? p->getValue() : 0.0f };
    }

    // The shape goes last under the bare LfoShape suffix. From first = 0 the faders fill slots 0
    // to 5, the shape fills slot 6, and 7 is returned.
    auto* shape = shapeListener.getParameter();
    state[(size_t) i++] = { ParameterIDs::LfoShape, shape != nullptr ? shape->getValue() : 0.0f };
    return i;
}

void KRV_XLFO_Panel::resized()
{
    display->setBounds (fromNative (displayBounds));

    VK_XModComponentWrapper* faders[] = { &lfoDepth, &lfoRate, &lfoFadeIn, &lfoSampleHold, &lfoSmoothing, &lfoResync };
    for (size_t i = 0; i < std::size (faders); ++i)
        faders[i]->slider.setBounds (fromNative ({ faderX[i], faderY, faderW, faderH }));

    // wavePositions is ordered by wave type, so switch i sits at the grid cell of wave i.
    for (int i = 0; i < numWaves; ++i)
        waveSwitches[(size_t) i]->button.setBounds (fromNative ({ wavePositions[i].x, wavePositions[i].y, waveW, waveH }));
}
