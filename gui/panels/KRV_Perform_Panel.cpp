/*
 * Builds the performance corner: the two wheels, the vintage knob, the bend-range display, the
 * decay and hold switches, the undo and redo buttons and the padlock, bound in the numbered order
 * of the constructor. It keeps the padlock and two translucent covers in step with two flags of
 * the processor tree. Tree changes arrive in valueTreePropertyChanged. On the message thread they
 * are shown at once; from any other thread, FlagRelay queues an async update that re-reads both
 * flags there. showFlag always reads the tree's current value, so a late update still shows the
 * latest state.
 */
#include "KRV_Perform_Panel.h"

#include "gui/ImageHandler.h"
#include "synth/ParameterIDs.h"

#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

namespace
{
// Native layout (2670 pixels wide).
const juce::Rectangle<int> pitchBendArea { 194, 1552, 57, 237 }, modWheelArea { 281, 1552, 57, 237 },
    vintageArea { 64, 1667, 140, 140 }, rangeArea { 108, 1569, 51, 51 }, lockArea { 57, 1575, 39, 39 },
    decayArea { 288, 1485, 40, 40 }, holdArea { 204, 1485, 40, 40 }, undoArea { 204, 1417, 39, 23 },
    redoArea { 288, 1417, 39, 23 };
// Margin by which the decay cover reaches past the switch on each side, applied in panel
// coordinates after conversion.
constexpr int decayOverlayGrowth = 10;
// The share of each wheel's width and height that takes clicks, centred in its bounds.
constexpr float wheelHitWidth = 0.7f, wheelHitHeight = 0.9f;
constexpr int wheelFrames = 127;

using Constants::StateNodes::BendRangeLock;
using Constants::StateNodes::ReleaseLock;
} // namespace

//==============================================================================
KRV_Perform_Panel::PitchBendSlider::PitchBendSlider (juce::AudioProcessorValueTreeState& state, juce::Image strip)
    : KRV_FilmStripImage (strip, wheelFrames, false),
      pitchBendParameter (state.getParameter (ParameterIDs::PitchBend))
{
}

// Before the base release handling runs, setting the normalised value 0.5 returns the bend to its
// centre. Without a parameter, only the base handling runs.
void KRV_Perform_Panel::PitchBendSlider::mouseUp (const juce::MouseEvent& e)
{
    if (pitchBendParameter != nullptr)
        pitchBendParameter->setValueNotifyingHost (0.5f);
    KRV_FilmStripImage::mouseUp (e);
}

//==============================================================================
void KRV_Perform_Panel::FlagRelay::handleAsyncUpdate()
{
    // Both flags are re-read because one async update can stand for several changes made on other
    // threads.
    panel.showFlag (BendRangeLock);
    panel.showFlag (ReleaseLock);
}

KRV_Perform_Panel::KRV_Perform_Panel (juce::AudioProcessorValueTreeState& state, KRV_XMod_Panel& xmod,
                                      juce::AudioProcessorEditor& ed, juce::ValueTree& data)
    : KRV_Panel_Modded_Params (state, xmod, ed),
      parameters (state),
      processorData (data),
      modWheel (Paths::Images.getImage ("KR2_BendWheel.png"), wheelFrames, false),
      bendRangeLock (Paths::Images.getImage ("Lock-closed-39x39.png"), Paths::Images.getImage ("Lock-open-39x39.png")),
      decayMode (Paths::Images.getImage ("KR2_PushSwitch.png")),
      midiHold (Paths::Images.getImage ("KR2_PushSwitch.png")),
      undoButton (Paths::Images.getImage ("KR2_PushSwitch.png"), Paths::Images.getImage ("KR2_PushSwitch.png")),
      redoButton (Paths::Images.getImage ("KR2_PushSwitch.png"), Paths::Images.getImage ("KR2_PushSwitch.png")),
      pitchBendWheel (state, Paths::Images.getImage ("KR2_BendWheel.png"))
{
    // The vintage knob's image is set before the knob is bound in step 4.
    vintage.slider.sliderImage = Paths::Images.getImage ("KR2_Knob.png");

    // 1. The pitch-bend wheel.
    if (pitchBendWheel.pitchBendParameter != nullptr)
        pitchBendAttachment = std::make_unique<vantik::gui::SliderAttachment> (pitchBendWheel.pitchBendParameter, pitchBendWheel,
                                                                               parameters.undoManager, false, true);
    // The pitch-bend wheel is named and set up by hand, since it goes through no binding function.
    // Its scroll wheel is off, so scrolling over the panel never bends the pitch.
    pitchBendWheel.setName (ParameterIDs::PitchBend);
    pitchBendWheel.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    pitchBendWheel.setScrollWheelEnabled (false);

    // 2., 3. The modulation wheel; both wheels take clicks in their centred 70 % x 90 %.
    initialiseFilmStripSlider (modWheel, ParameterIDs::ModWheel, {}, false);
    // addChildComponent does not change visibility, so the wheel is made visible first.
    pitchBendWheel.setVisible (true);
    addChildComponent (pitchBendWheel);
    // The cast gives both list entries the same pointer type, which the braced list needs in order
    // to deduce its element type.
    for (auto* wheel : { &modWheel.filmStrip, static_cast<KRV_FilmStripImage*> (&pitchBendWheel) })
    {
        wheel->hitWidthFraction = wheelHitWidth;
        wheel->hitHeightFraction = wheelHitHeight;
    }

    // 4. Vintage knob (no XMod selection) and the bend-range display.
    KRV_GUI_Base::initialiseRotarySlider (vintage, ParameterIDs::Vintage, {});
    // The range display is bound to its parameter through the base's display binding.
    initialiseDisplay (&pitchBendRange.display, pitchBendRange.attachment, ParameterIDs::PitchBendRange);
    vintage.slider.setLookAndFeel (&smallKnobLookAndFeel);

    // 5. Decay and hold.
    initialiseSwitch (decayMode, ParameterIDs::DecayMode, {});
    initialiseSwitch (midiHold, ParameterIDs::MidiHold, {});

    // 6. Undo and redo of the parameter tree's changes.
    for (auto* button : { &undoButton, &redoButton })
    {
        button->setVisible (true);
        addChildComponent (*button);
    }
    // Without an undo manager, both buttons do nothing.
    undoButton.onClick = [this] { if (parameters.undoManager != nullptr) parameters.undoManager->undo(); };
    redoButton.onClick = [this] { if (parameters.undoManager != nullptr) parameters.undoManager->redo(); };

    // 7. Follow the flags, starting from their current values.
    processorData.addListener (this);
    showFlag (BendRangeLock);
    showFlag (ReleaseLock);

    // 8. The covers, above what they cover.
    addChildComponent (bendRangeOverlay);
    addChildComponent (decayOverlay);

    // 9. The padlock: its change is an undo step of its own, so undoing it never takes back a knob move.
    bendRangeLock.button.setVisible (true);
    addChildComponent (bendRangeLock.button);
    // Writes the button's toggle state after the click. The tree callback that follows then shows
    // or hides the range cover.
    bendRangeLock.button.onClick = [this] {
        auto* undo = parameters.undoManager;
        if (undo != nullptr)
            undo->beginNewTransaction();
        processorData.setProperty (BendRangeLock, bendRangeLock.button.getToggleState(), undo);
    };
    // Only the padlock gets the switch look here; decay and hold keep the look their binding gives
    // them.
    bendRangeLock.button.setLookAndFeel (&switchLookAndFeel);
}

KRV_Perform_Panel::~KRV_Perform_Panel()
{
    // The listener is removed first, so no new update can be queued, and then any queued update is
    // dropped before the members go away.
    processorData.removeListener (this);
    flagRelay.cancelPendingUpdate();
    vintage.slider.setLookAndFeel (nullptr);
    modWheel.filmStrip.setLookAndFeel (nullptr);
    for (auto* s : { &bendRangeLock, &decayMode, &midiHold })
        s->button.setLookAndFeel (nullptr);
}

void KRV_Perform_Panel::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property != BendRangeLock && property != ReleaseLock)
        return;

    // Changes made on the message thread are shown directly; changes from any other thread are
    // handed to FlagRelay.
    if (juce::MessageManager::existsAndIsCurrentThread())
        showFlag (property);
    else
        flagRelay.triggerAsyncUpdate();
}

void KRV_Perform_Panel::showFlag (const juce::Identifier& property)
{
    // A missing property reads as false: the range display stays uncovered and the decay switch is
    // covered.
    const bool value = processorData[property];
    if (property == BendRangeLock)
    {
        bendRangeLock.button.setToggleState (value, juce::dontSendNotification);
        bendRangeOverlay.setVisible (value);
    }
    else if (property == ReleaseLock)
    {
        // The cover is inverted here: the decay switch is covered while ReleaseLock is off.
        decayOverlay.setVisible (! value);
    }
}

void KRV_Perform_Panel::resized()
{
    place (pitchBendWheel, pitchBendArea);
    place (modWheel.filmStrip, modWheelArea);
    place (vintage.slider, vintageArea);
    place (pitchBendRange.display, rangeArea);
    place (bendRangeLock.button, lockArea);
    place (decayMode.button, decayArea);
    place (midiHold.button, holdArea);
    place (undoButton, undoArea);
    place (redoButton, redoArea);
    // The range cover takes exactly the display's rectangle.
    place (bendRangeOverlay, rangeArea);
    // The decay cover is grown after conversion, so it reaches past the switch by the same margin
    // at any scale.
    decayOverlay.setBounds (nativeToLocal (decayArea).expanded (decayOverlayGrowth));
}
