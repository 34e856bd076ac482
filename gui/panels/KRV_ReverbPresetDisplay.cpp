/*
 * Turns presses on the preset display into choices. A menu gesture on press opens the popup, and a
 * plain release steps to the next value, wrapping from the maximum back to the minimum. Either
 * way, choose sets the value, repaints and then calls onPresetChosen.
 */
#include "KRV_ReverbPresetDisplay.h"

#include <utility>

void KRV_ReverbPresetDisplay::choose (double value)
{
    setValue (value, juce::sendNotificationAsync);
    repaint();

    if (onPresetChosen != nullptr)
        onPresetChosen();
}

void KRV_ReverbPresetDisplay::mouseDown (const juce::MouseEvent& e)
{
    menuPress = isMenuGesture (e.mods);

    if (! menuPress)
        return;

    juce::Component::SafePointer<KRV_ReverbPresetDisplay> safe (this);
    showPopupMenu ([safe] (int r) {
        if (safe != nullptr && r > 0)
            safe->choose (r);
    });
}

void KRV_ReverbPresetDisplay::mouseUp (const juce::MouseEvent& e)
{
    if (std::exchange (menuPress, false) || isMenuGesture (e.mods))
        return;

    const auto value = getValue();
    // At 5 the step wraps back to 1; otherwise it moves up by one, so 3 gives 4.
    const auto next = value >= getMaximum() ? getMinimum() : value + 1.0;
    choose ((double) (int) next);
}
