/*
 * Builds the delay panel: four knobs and four switches bound to their parameters, a padlock that
 * shares the panel's lock behaviour through KRV_FX_Panel_Base with the "DelayLock" flag, and two
 * extra attachments that cross-bind the time knobs. The DelayLink listener turns those attachments
 * on and off. The panel registers with the processor's patch manager, so prePatchChange can switch
 * the link off before a load. The destructor undoes all of this in reverse: it unhooks the
 * listeners first, then clears the looks, then frees the cross-bindings.
 */
#include "KRV_Delay_Panel.h"

#include "PluginProcessor.h"
#include "gui/ImageHandler.h"
#include "synth/ParameterIDs.h"

#include "VK_Shared_Lib/parameters/VK_ProcessorParameterFloat.h"
#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

namespace
{
namespace ID = ParameterIDs;

/** Native-layout rectangles. */
struct Area
{
    // Editor-space coordinates that place maps into the panel in resized; the state light and the
    // padlock sit on the top edges of the amount and feedback knobs.
    static inline const juce::Rectangle<int> amount { 1375, 127, 140, 140 }, feedback { 1525, 127, 140, 140 },
        timeL { 1375, 307, 140, 140 }, timeR { 1525, 307, 140, 140 }, state { 1383, 113, 31, 31 },
        mode { 1495, 328, 49, 39 }, link { 1495, 371, 49, 39 }, sync { 1485, 270, 70, 70 }, padlock { 1623, 109, 39, 39 };
};

// Shorthand so the constructor's image pairs stay readable; it returns whatever the shared image
// store gives for the name.
juce::Image image (const char* name) { return Paths::Images.getImage (name); }
} // namespace

// Handed to KRV_FX_Panel_Base as its lockedParameterIDs; it covers all eight delay parameters,
// switches as well as knobs.
juce::StringArray KRV_Delay_Panel::lockedIDs()
{
    return { ID::DelayMode, ID::DelayAmount, ID::DelayFeedback, ID::DelayTimeL, ID::DelayTimeR, ID::DelayLink, ID::DelayState, ID::DelaySync };
}

// The second base gets this panel as its owner before the panel's own members are built; the base
// only keeps the pointer and reads the owner's undo manager when the padlock is clicked.
KRV_Delay_Panel::KRV_Delay_Panel (juce::AudioProcessorValueTreeState& state, KRV_XMod_Panel& xmod, juce::AudioProcessorEditor& ed,
                                  juce::ValueTree& processorTree)
    : KRV_Panel_Modded_Params (state, xmod, ed),
      KRV_FX_Panel_Base (this, processorTree, Constants::StateNodes::DelayLock, lockedIDs()),
      parameters (state),
      delayState (image ("FX Bypass/BypassLight-on-31x31.png"), image ("FX Bypass/BypassLight-off-31x31.png")),
      delayLink (image ("Delay Switch/Delay-link-icon-on.png"), image ("Delay Switch/Delay-link-icon-off.png")),
      delayMode (image ("Delay Switch/Delay-arrow-icon-on.png"), image ("Delay Switch/Delay-arrow-icon-off.png")),
      delaySync (image ("KR2_Sync_On.png"), image ("KR2_Sync_Off.png"))
{
    // Inactive until DelayLink says otherwise. Made before the knobs are bound, so each knob ends
    // with its own parameter's name, range and double-click value.
    linkTimeLAttachment = std::make_unique<vantik::gui::SliderAttachment> (parameters.getParameter (ID::DelayTimeL), delayTimeR.slider,
                                                                            parameters.undoManager, false, false);
    linkTimeRAttachment = std::make_unique<vantik::gui::SliderAttachment> (parameters.getParameter (ID::DelayTimeR), delayTimeL.slider,
                                                                            parameters.undoManager, false, false);

    // The amount knob shows its value with gain text; the other knobs keep the default text.
    initialiseRotarySlider (delayAmount, ID::DelayAmount, {});
    setGainSliderText (delayAmount);
    initialiseRotarySlider (delayFeedback, ID::DelayFeedback, {});
    initialiseRotarySlider (delayTimeL, ID::DelayTimeL, {});
    initialiseRotarySlider (delayTimeR, ID::DelayTimeR, {});

    initialiseSwitch (delayState, ID::DelayState, {}, false, false);
    initialiseSwitch (delayMode, ID::DelayMode, {}, false, false);
    initialiseSwitch (delayLink, ID::DelayLink, {}, false, false);
    initialiseSwitch (delaySync, ID::DelaySync, {}, false, false);

    // The destructor sets these knobs back to nullptr before smallKnobLookAndFeel goes away.
    for (auto* knob : { &delayAmount, &delayFeedback, &delayTimeL, &delayTimeR })
        knob->slider.setLookAndFeel (&smallKnobLookAndFeel);

    // Both time knobs read the same DelaySync parameter, so their notch lists switch together when
    // sync changes.
    auto* sync = parameters.getParameter (ID::DelaySync);
    delayTimeL.slider.setIsTimebaseSlider (true, vantik::TimebaseProcessorParameterFloat::DelayTimeNotchList, sync);
    delayTimeR.slider.setIsTimebaseSlider (true, vantik::TimebaseProcessorParameterFloat::DelayTimeNotchList, sync);

    // The overlay is added first and the switch second, so the padlock sits above the cover and
    // stays clickable while the panel is locked. The base constructor has already set the
    // overlay's visibility from the stored flag.
    addChildComponent (lockOverlay);
    lockSwitch.button.setVisible (true);
    addChildComponent (lockSwitch.button);

    // Any non-zero DelayLink value turns both cross-bindings on, and zero turns both off. The
    // final true makes the listener deliver the current value at once, so the link starts in step
    // with the stored DelayLink.
    linkListener.attachToValueTreeParameter (parameters.getParameter (ID::DelayLink), [this] (float v) {
        linkTimeLAttachment->followParameter = v != 0.0f;
        linkTimeRAttachment->followParameter = v != 0.0f;
    }, true);

    // Last: a restore on a host thread may call prePatchChange from the moment the panel is
    // registered, and it switches the link attachments made above.
    if (auto* manager = findPatchManager())
        manager->addListener (this);
}

KRV_Delay_Panel::~KRV_Delay_Panel()
{
    // Detached first so that a late DelayLink callback cannot reach attachments that are freed at
    // the end of this destructor.
    linkListener.detach();

    // Unregistered before any member dies, because prePatchChange can arrive from a host thread at
    // any moment while the panel is registered.
    if (auto* manager = findPatchManager())
        manager->removeListener (this);

    for (auto* knob : { &delayAmount, &delayFeedback, &delayTimeL, &delayTimeR })
        knob->slider.setLookAndFeel (nullptr);
    for (auto* s : { &delayState, &delayLink, &delayMode, &delaySync })
        s->button.setLookAndFeel (nullptr);

    // The cross-bindings go before the knobs they listen to.
    linkTimeLAttachment.reset();
    linkTimeRAttachment.reset();
}

// Returns null when the state's processor is not a KRVAudioProcessor; the panel then never
// registers, and a patch load never switches the link off ahead of time.
VKJuce_UniversalPatchManager* KRV_Delay_Panel::findPatchManager() const
{
    if (auto* processor = dynamic_cast<KRVAudioProcessor*> (&parameters.processor))
        return processor->getPatchManager();

    return nullptr;
}

bool KRV_Delay_Panel::isLinkActive() const noexcept
{
    // True only while both flags are on; after prePatchChange it stays false until the next
    // DelayLink callback.
    return linkTimeLAttachment->followParameter && linkTimeRAttachment->followParameter;
}

void KRV_Delay_Panel::prePatchChange (VKJuce_UniversalPatchManager*)
{
    // Only the two flags are written here, with no component calls, because this runs on the
    // restoring thread.
    linkTimeLAttachment->followParameter = false;
    linkTimeRAttachment->followParameter = false;
}

void KRV_Delay_Panel::resized()
{
    place (delayAmount.slider, Area::amount);
    place (delayFeedback.slider, Area::feedback);
    place (delayTimeL.slider, Area::timeL);
    place (delayTimeR.slider, Area::timeR);
    place (delayState.button, Area::state);
    place (delayMode.button, Area::mode);
    place (delayLink.button, Area::link);
    place (delaySync.button, Area::sync);
    place (lockSwitch.button, Area::padlock);
    // Unlike the controls, the cover follows the panel's current size rather than a native
    // rectangle, and leaves a 5-pixel margin on every side.
    lockOverlay.setBounds (getLocalBounds().reduced (5));
}
