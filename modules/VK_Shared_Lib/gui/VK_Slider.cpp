/*
 * Routes each press to one of two gestures, chosen again on every event from the macro-amount
 * modifier. One is a framework value drag; the other is a macro-amount drag that adds vertical
 * movement to the mapping amounts of every macro assigned to this slider. Macros are looked up by
 * ID in the parameter tree state. Corona visibility is shared through one property of the
 * GUI-state tree, which every slider follows. Dropping a macro handle appends a mapping child to
 * that macro's tree and starts a short blink of the drop highlight.
 */
#include "VK_Slider.h"

#include "VK_Shared_Lib/gui/seams/VK_ModifierKeysSource.h"
#include "VK_Shared_Lib/parameters/VK_MacroProcessorParameter.h"

#include <algorithm>
#include <cmath>

namespace vantik::gui
{
Slider::Slider (juce::Image image)
    : MidiMappable_GUI_Base (static_cast<juce::Component&> (*this)), sliderImage (image)
{
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setWantsKeyboardFocus (true);
    // A drag with Shift is a fine, velocity-sensitive drag; every other drag is absolute.
    setVelocityModeParameters (1.0, 0, 0.0, true, juce::ModifierKeys::shiftModifier);
    setSliderSnapsToMousePosition (false);
    setMouseClickGrabsKeyboardFocus (false);
}

Slider::~Slider()
{
    stopTimer();
    // Ends the gesture of an unfinished macro-amount drag.
    macroDragNotification.reset();
    syncListener.detach();
    setMacroGUIState (nullptr);
}

void Slider::setTreeState (juce::AudioProcessorValueTreeState& state) { treeState = &state; }

void Slider::setMacroGUIState (juce::ValueTree* tree)
{
    if (macroGUIState != nullptr)
        macroGUIState->removeListener (this);

    macroGUIState = tree;

    if (macroGUIState != nullptr)
        macroGUIState->addListener (this);
}

void Slider::setModifier (Modifiers choice, std::function<bool (const juce::ModifierKeys&)>& target)
{
    // Any other choice leaves target as it was; the members start as predicates that always return
    // false.
    switch (choice)
    {
        case commandKey: target = [] (const juce::ModifierKeys& m) { return m.isCommandDown(); }; break;
        case rightMouseButton: target = [] (const juce::ModifierKeys& m) { return m.isRightButtonDown(); }; break;
        case altKey: target = [] (const juce::ModifierKeys& m) { return m.isAltDown(); }; break;
        default: break;
    }
}

bool Slider::anyMacroAssigned() const noexcept
{
    return std::any_of (std::begin (macroAssigned), std::end (macroAssigned), [] (bool b) { return b; });
}

MacroProcessorParameter* Slider::findMacro (const juce::String& macroID) const
{
    if (treeState == nullptr)
        return nullptr;

    // The result is null when the tree state is missing or the ID names a parameter of another
    // type, and callers then skip that macro.
    return dynamic_cast<MacroProcessorParameter*> (treeState->getParameter (macroID));
}

bool Slider::isMacroDragRequested (const juce::ModifierKeys& mods) const
{
    return acceptsMacros && isMacroAdjustModifierDown (mods) && anyMacroAssigned();
}

//==============================================================================
void Slider::setIsTimebaseSlider (bool isTimebase, std::vector<float> notches, juce::RangedAudioParameter* syncParameter)
{
    isTimebaseSlider = isTimebase;
    notchList = std::move (notches);

    if (syncParameter != nullptr)
    {
        syncListener.attachToValueTreeParameter (syncParameter, [this] (float value) {
            timebaseSyncOn = value != 0.0f;
            // The current shift state still applies through snapValue, so with Shift held the
            // value is not snapped.
            if (timebaseSyncOn)
                setValue (snapValue (getValue(), juce::Slider::absoluteDrag), juce::sendNotificationSync);
        }, true);
    }

    // Every call turns the scroll wheel off, whatever isTimebase is.
    setScrollWheelEnabled (false);
}

// Notches must be ascending for lower_bound to work. With {0.25, 0.5, 1}, 0.7 gives 0.5, and 0.75,
// a tie, gives 1.
float Slider::snapToNotch (const std::vector<float>& notches, float value)
{
    if (notches.empty())
        return value;
    if (value <= notches.front())
        return notches.front();
    if (value >= notches.back())
        return notches.back();

    const auto upper = std::lower_bound (notches.begin(), notches.end(), value);
    if (*upper == value)
        return value;

    const auto lower = std::prev (upper);
    return (value - *lower) < (*upper - value) ? *lower : *upper;
}

double Slider::snapValue (double attemptedValue, juce::Slider::DragMode)
{
    const auto mods = ModifierKeysSource::now();

    // Shift frees a synced time control from its notches.
    if (isTimebaseSlider && timebaseSyncOn && ! mods.isShiftDown())
        return snapToNotch (notchList, (float) attemptedValue);

    // floor rounds toward minus infinity: 3.7 gives 3 and -0.5 gives -1.
    if (discreteAdjust && isDiscreteAdjustModifierDown (mods))
        return std::floor (attemptedValue);

    return attemptedValue;
}

//==============================================================================
double Slider::dragProportionAt (const juce::MouseEvent& e) const
{
    // A fader maps the pointer to its height: at y 50 of 200 pixels the proportion is 0.75.
    if (getSliderStyle() == juce::Slider::LinearVertical)
        return 1.0 - (double) e.position.y / (double) juce::jmax (1, getHeight());

    // Knobs (and any other style): the vertical distance from the anchor over the full-drag distance.
    return (double) (mouseDownPosition.y - e.position.y) / (double) juce::jmax (1, getMouseDragSensitivity());
}

void Slider::beginMacroDrag (const juce::MouseEvent& e)
{
    // The old notification (a release that never came) goes first, so gestures never nest.
    macroDragNotification.reset();
    // This opens the slider's drag gesture, and resetting the pointer ends it.
    macroDragNotification = std::make_unique<juce::Slider::ScopedDragNotification> (*this);
    mouseDownPosition = e.position;
    lastDragProportion = 0.0;
    // This is the baseline for the first delta. For a knob it is 0 here, since the anchor was just
    // set, so nothing moves until the pointer does.
    lastDragProportion = dragProportionAt (e);
}

void Slider::continueMacroDrag (const juce::MouseEvent& e)
{
    // Each call overwrites the same tree property, so the number of the last assigned macro
    // remains.
    for (int n = 1; n <= 4; ++n)
        if (macroAssigned[n - 1])
            showCoronasForMacro (macroIDs[n - 1]);

    const double p = dragProportionAt (e);
    // A knob with a drag sensitivity of 250 moved up 25 pixels adds 0.1 to each assigned macro's
    // mapping amount.
    const auto delta = (float) (p - lastDragProportion);
    lastDragProportion = p;

    for (int n = 1; n <= 4; ++n)
        if (macroAssigned[n - 1])
            if (auto* macro = findMacro (macroIDs[n - 1]))
                macro->incrementMappingAmount (getName(), delta);

    repaint();
}

void Slider::beginValueDrag (const juce::MouseEvent& e)
{
    juce::Slider::mouseDown (e);
    // The flag records that the framework saw this press, so only then does it get the matching
    // drag and release.
    valueDragOpen = true;
}

void Slider::endValueDrag (const juce::MouseEvent& e)
{
    // A release after a macro-only gesture sends the framework no mouseUp without a matching
    // press.
    if (! valueDragOpen)
        return;

    valueDragOpen = false;
    juce::Slider::mouseUp (e);
}

void Slider::mouseDown (const juce::MouseEvent& e)
{
    const auto mods = ModifierKeysSource::now();

    if (isMacroDragRequested (mods))
    {
        beginMacroDrag (e);
        return;
    }

    beginValueDrag (e);
    // Listeners hear of value presses only, not the start of a macro-amount drag.
    listeners.call ([this] (Listener& l) { l.sliderClicked (this); });
}

void Slider::mouseDrag (const juce::MouseEvent& e)
{
    const auto mods = ModifierKeysSource::now();

    if (isMacroDragRequested (mods))
    {
        if (macroDragNotification == nullptr)
        {
            // The modifier came down during a value drag: the value drag ends where it is and the
            // macro-amount drag starts here, with its own gesture, so nothing jumps.
            endValueDrag (e);
            beginMacroDrag (e);
        }

        continueMacroDrag (e);
        return;
    }

    if (macroDragNotification != nullptr)
    {
        // The modifier went up during a macro-amount drag: carry on as a value drag from here.
        macroDragNotification.reset();
        // A disabled slider opens no value drag, so the rest of the gesture moves nothing.
        if (isEnabled())
            beginValueDrag (e);
    }

    // Only a press the framework saw may move the value: its drag state is stale otherwise.
    if (valueDragOpen && isEnabled())
        juce::Slider::mouseDrag (e);
}

void Slider::mouseUp (const juce::MouseEvent& e)
{
    if (macroDragNotification != nullptr)
    {
        macroDragNotification.reset();
        endValueDrag (e);
        return;
    }

    endValueDrag (e);
}

void Slider::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto mods = ModifierKeysSource::now();

    // With the modifier held, a double-click removes every assigned macro, and the framework's
    // double-click does not run.
    if (acceptsMacros && isMacroAdjustModifierDown (mods))
    {
        for (int n = 1; n <= 4; ++n)
            if (macroAssigned[n - 1])
                disconnectMacro (macroIDs[n - 1]);
        return;
    }

    if (isEnabled())
        juce::Slider::mouseDoubleClick (e);
}

void Slider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Listeners hear of the wheel before the framework moves the value.
    listeners.call ([this] (Listener& l) { l.sliderMouseWheeled (this); });
    juce::Slider::mouseWheelMove (e, wheel);
}

void Slider::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    // Only the slider under the pointer drives the shared coronas property, and only when it
    // follows a GUI-state tree.
    if (! isMouseOver (false) || macroGUIState == nullptr)
        return;

    for (int n = 1; n <= 4; ++n)
    {
        if (macroAssigned[n - 1])
        {
            // The first assigned macro's number is published without checking the modifier.
            setMacroCoronas (n);
            return;
        }
    }

    // A slider with no macro clears the coronas when the modifier is up, and leaves them as they
    // are while it is held.
    if (! isMacroAdjustModifierDown (mods))
        setMacroCoronas (0);
}

//==============================================================================
void Slider::setMacroCoronas (int value)
{
    if (macroGUIState != nullptr)
        macroGUIState->setProperty (macroCoronasProperty, value, nullptr);
}

void Slider::showCoronasForMacro (const juce::String& macroID)
{
    for (int n = 1; n <= 4; ++n)
    {
        if (macroID == macroIDs[n - 1])
        {
            setMacroCoronas (n);
            return;
        }
    }
}

void Slider::disconnectMacro (const juce::String& macroID, int)
{
    auto* macro = findMacro (macroID);
    if (macro == nullptr)
        return;

    // Every follower of the macro re-evaluates; then the mapping's amount drops to 0 and it goes.
    auto& asParameter = static_cast<juce::AudioProcessorParameter&> (*macro);
    asParameter.setValueNotifyingHost (asParameter.getValue());
    macro->setMappingAmount (getName(), 0.0f);
    macro->removeMapping (getName());
    repaint();
}

//==============================================================================
void Slider::itemDragEnter (const SourceDetails& details)
{
    if (! acceptsMacros)
        return;

    // Coronas change only if the drag description equals one of the four macro IDs.
    showCoronasForMacro (details.description.toString());
    macroHighlight = true;
    repaint();
}

void Slider::itemDragExit (const SourceDetails&)
{
    if (! acceptsMacros)
        return;

    macroHighlight = false;
    repaint();
}

void Slider::itemDropped (const SourceDetails& details)
{
    if (! acceptsMacros)
        return;

    macroHighlight = true;
    // Every drop starts the blink, whether or not a mapping is made.
    startTimer (100);

    const auto description = details.description.toString();
    int match = 0;
    for (int n = 1; n <= 4 && match == 0; ++n)
        if (description == macroIDs[n - 1])
            match = n;

    // The control's own parameter must exist: a mapping is never made for an unknown name.
    auto* macro = match > 0 ? findMacro (macroIDs[match - 1]) : nullptr;
    const bool knownParameter = treeState != nullptr && treeState->getParameter (getName()) != nullptr;

    // Dropping a macro the slider already carries only blinks.
    if (macro != nullptr && knownParameter && ! macroAssigned[match - 1])
    {
        // A control carries at most one macro.
        for (int n = 1; n <= 4; ++n)
            if (macroAssigned[n - 1])
                disconnectMacro (macroIDs[n - 1]);

        auto* undo = macro->getUndoManager();
        // A fresh transaction keeps the appended mapping in an undo step separate from what came
        // before.
        if (undo != nullptr)
            undo->beginNewTransaction();

        juce::ValueTree mapping (MacroProcessorParameter::mappingType);
        mapping.setProperty (MacroProcessorParameter::idProperty, getName(), nullptr);
        // The mapping starts at amount 0; a later macro-amount drag sets the amount.
        mapping.setProperty (MacroProcessorParameter::amountProperty, 0, nullptr);
        macro->getMappingTree().appendChild (mapping, undo);

        listeners.call ([this] (Listener& l) { l.itemDropped (this); });
    }

    if (! showCorona)
    {
        showCorona = true;
        repaint();
    }
}

void Slider::timerCallback()
{
    // From a fresh start with the highlight lit, five toggles run at 100 ms steps, then the sixth
    // call stops the timer and clears the highlight. A held mouse button stops it at once.
    if (blinkCount > 4 || isMouseButtonDown())
    {
        stopTimer();
        macroHighlight = false;
        blinkCount = 0;
    }
    else
    {
        macroHighlight = ! macroHighlight;
        ++blinkCount;
    }

    repaint();
}

void Slider::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property != macroCoronasProperty)
        return;

    const int v = (int) tree[property];
    bool show = showCorona;

    // A value of 5 shows the corona on every slider and 0 hides it on all. Values 1 to 4 show it
    // only where that macro is assigned, and other values change nothing.
    if (v == 5)
        show = true;
    else if (v == 0)
        show = false;
    else if (v >= 1 && v <= 4)
        show = macroAssigned[v - 1];

    if (show != showCorona)
    {
        showCorona = show;
        repaint();
    }
}
} // namespace vantik::gui
