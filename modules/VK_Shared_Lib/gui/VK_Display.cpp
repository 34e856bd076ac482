/*
 * A slider that paints its value as glowing text and handles the mouse itself. In drag mode,
 * vertical movement from the press point sets the value. In step mode, each click adds or
 * subtracts one, depending on which half was pressed. Every write goes through
 * setValueWithinRange, which clamps to the range and notifies synchronously inside a
 * ScopedDragNotification. A drag's notification is held in dragNotification until mouseUp, while a
 * step's notification lives only for that click.
 */
#include "VK_Display.h"

namespace vantik::gui
{
Display::Display()
{
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setMouseClickGrabsKeyboardFocus (false);
}

// Ends any drag gesture that is still open.
Display::~Display() { dragNotification.reset(); }

void Display::setValueWithinRange (double v)
{
    // Set synchronously: the value reaches the parameter inside the gesture that brackets it.
    setValue (juce::jlimit (getMinimum(), getMaximum(), v), juce::sendNotificationSync);
}

void Display::mouseDown (const juce::MouseEvent& e)
{
    if (! isInteractive)
        return;

    if (dragToChange)
    {
        mouseDownPosition = lastDragPosition = e.position;
        startValue = getValue();
    }
    else
    {
        mouseIsDown = true;
        // The half is chosen on press and acted on in mouseUp.
        pressedInUpperHalf = e.position.y < (float) (getHeight() / 2);
    }
}

void Display::mouseDrag (const juce::MouseEvent& e)
{
    if (! isInteractive || ! dragToChange)
        return;

    // The gesture opens on the first movement, so in drag mode a press without movement opens
    // none.
    if (dragNotification == nullptr)
        dragNotification = std::make_unique<juce::Slider::ScopedDragNotification> (*this);

    lastDragPosition = e.position;
    // Ten pixels upward make one unit: dragging up 25 pixels from a start of 3 gives 5.5.
    setValueWithinRange (startValue + (double) (mouseDownPosition.y - e.position.y) / 10.0);
    repaint();
}

void Display::mouseUp (const juce::MouseEvent&)
{
    if (! isInteractive)
        return;

    mouseIsDown = false;
    auto v = getValue();

    // In drag mode, or with stepping disabled, the current value is just written again, clamped.
    if (! dragToChange && ! clickStepDisabled)
    {
        // One click, one step, inside its own gesture.
        const juce::Slider::ScopedDragNotification step (*this);
        setValueWithinRange (v + (pressedInUpperHalf ? 1.0 : -1.0));
    }
    else
    {
        setValueWithinRange (v);
    }

    repaint();
    dragNotification.reset();
}

void Display::mouseDoubleClick (const juce::MouseEvent&)
{
    if (isInteractive && dragToChange)
        repaint();
}

void Display::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    // Rebuilt on every paint as a transparent image the size of the component.
    offscreen = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);
    valueText = juce::String (getValue());

    {
        juce::Graphics og (offscreen);
        // The height is kept at 0.1 or more, so a tiny component or a zero fontScale still yields
        // a valid font.
        og.setFont (displayFont.withHeight (juce::jmax (0.1f, getFontHeight() * fontScale)));
        og.setColour (findColour (juce::Label::textColourId));
        og.drawText (valueText, getLocalBounds(), juce::Justification::centred, true);
    }

    juce::GlowEffect glow;
    glow.setGlowProperties (glowRadius, glowColour, {});
    // The glow is drawn from the offscreen text, and then the sharp text is drawn over it at full
    // opacity.
    glow.applyEffect (offscreen, g, 0.8f, 0.3f);
    g.setOpacity (1.0f);
    g.drawImageAt (offscreen, 0, 0);
}
} // namespace vantik::gui
