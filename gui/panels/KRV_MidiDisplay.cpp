/*
 * Draws and edits one destination index for velocity or aftertouch. The constructor copies the
 * static name tables into the instance, nameFor turns the current value into text, and paint adds
 * up and down chevrons only where a previous or next destination exists. mouseDown and mouseUp
 * share menuPress, so a press that opened the menu does not also step on release.
 */
#include "KRV_MidiDisplay.h"

#include "gui/KRV_StyleSheet.h"

#include <algorithm>
#include <utility>

KRV_MidiDisplay::KRV_MidiDisplay (bool isAftertouchDisplay) : isAftertouch (isAftertouchDisplay)
{
    std::copy (std::begin (velocityNames), std::end (velocityNames), velocityDestinationNames);
    std::copy (std::begin (aftertouchNames), std::end (aftertouchNames), aftertouchDestinationNames);

    // The display takes clicks but not drags.
    isInteractive = true;
    dragToChange = false;
    glowColour = StyleSheet::displayBlue;
}

juce::String KRV_MidiDisplay::nameFor (int index) const
{
    if (isAftertouch)
        return index >= 0 && index < numAftertouchDestinations ? juce::String (aftertouchDestinationNames[index]) : juce::String();

    return index >= 0 && index < numVelocityDestinations ? juce::String (velocityDestinationNames[index]) : juce::String();
}

void KRV_MidiDisplay::mouseDown (const juce::MouseEvent& e)
{
    menuPress = isMenuGesture (e.mods);

    if (menuPress)
    {
        // The menu callback may run after the display is gone, so it holds a SafePointer.
        juce::Component::SafePointer<KRV_MidiDisplay> safe (this);
        showPopupMenu ([safe] (int r) {
            // A result of 0 means the menu closed without a choice. Results are index + 1, so 3
            // selects index 2 ("CONT" for velocity, "EMPH" for aftertouch).
            if (safe == nullptr || r <= 0)
                return;

            safe->setValue (r - 1, juce::sendNotificationAsync);
            safe->repaint();
        });
    }

    // The base still sees every press, the menu press included.
    Display::mouseDown (e);
    // The base steps up from the upper half; here the upper half is the previous destination.
    pressedInUpperHalf = ! pressedInUpperHalf;
}

void KRV_MidiDisplay::mouseUp (const juce::MouseEvent& e)
{
    // The flag is cleared on every release, so the next plain click steps again.
    const bool wasMenuPress = std::exchange (menuPress, false);

    // After a menu press, or on a release with the menu modifier, the press just ends; the base,
    // which would step, is skipped.
    if (wasMenuPress || isMenuGesture (e.mods))
    {
        mouseIsDown = false;
        return;
    }

    Display::mouseUp (e);
}

void KRV_MidiDisplay::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // A fresh, cleared image each paint, sized to the component.
    offscreen = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);
    juce::Graphics og (offscreen);

    const auto v = (int) getValue();
    const auto first = (int) getMinimum();
    const auto last = (int) getMaximum();

    juce::Path chevrons;
    const juce::PathStrokeType stroke (0.03f * h);
    og.setColour (glowColour);

    // The upward chevron, with its apex at 10% of the height, appears only when a previous
    // destination exists; the downward one appears only when a next one exists.
    if (v != first)
    {
        chevrons.startNewSubPath (0.8f * w, 0.2f * h);
        chevrons.lineTo (0.85f * w, 0.1f * h);
        chevrons.lineTo (0.9f * w, 0.2f * h);
        og.strokePath (chevrons, stroke);
    }

    if (v != last)
    {
        chevrons.startNewSubPath (0.8f * w, 0.8f * h);
        chevrons.lineTo (0.85f * w, 0.9f * h);
        chevrons.lineTo (0.9f * w, 0.8f * h);
        og.strokePath (chevrons, stroke);
    }

    valueText = nameFor (v);
    // The font height is kept at 0.1 or more, so a tiny display never asks for a zero or negative
    // font.
    og.setFont (displayFont.withHeight (juce::jmax (0.1f, 0.8f * getFontHeight())));
    // The name sits in the middle three quarters of the height, between the chevrons: at 67 pixels
    // high that runs from about 8.4 to 58.6.
    og.drawText (valueText, juce::Rectangle<float> (0.0f, 0.125f * h, w, 0.75f * h), juce::Justification::centred, true);

    g.strokePath (chevrons, juce::PathStrokeType (1.0f));

    juce::GlowEffect glow;
    glow.setGlowProperties (glowRadius, glowColour, {});
    glow.applyEffect (offscreen, g, 0.8f, 0.3f);
    g.setOpacity (1.0f);
    g.drawImageAt (offscreen, 0, 0);
}
