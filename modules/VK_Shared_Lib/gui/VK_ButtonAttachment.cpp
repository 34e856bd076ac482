/*
 * Keeps a toggle button and a parameter in step. A click writes 1 or 0 as one gesture, and every
 * follower callback reads the parameter again and sets the button from it.
 */
#include "VK_ButtonAttachment.h"

namespace vantik::gui
{
ButtonAttachment::ButtonAttachment (juce::RangedAudioParameter& p, juce::Button& b, juce::UndoManager* um)
    : parameter (p), button (b), undoManager (um), follower (p, [this] (float) { showHeldValue(); })
{
    showHeldValue();
    button.addListener (this);
}

ButtonAttachment::~ButtonAttachment()
{
    button.removeListener (this);
}

void ButtonAttachment::showHeldValue()
{
    // setToggleState with sync notification calls buttonClicked at once. The flag makes that call
    // return, so showing a value never writes it back.
    const juce::ScopedValueSetter<bool> ignoring (ignoreClicks, true);
    button.setToggleState (parameter.convertFrom0to1 (parameter.getValue()) >= 0.5f, juce::sendNotificationSync);
}

void ButtonAttachment::buttonClicked (juce::Button*)
{
    if (ignoreClicks)
        return;

    const auto value = parameter.convertTo0to1 (button.getToggleState() ? 1.0f : 0.0f);
    // An unchanged value is skipped, so no empty undo transaction or gesture is created.
    if (value == parameter.getValue())
        return;

    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (value);
    parameter.endChangeGesture();
}
} // namespace vantik::gui
