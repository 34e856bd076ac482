#pragma once

// Windows on a real X display and the real pointer, for the Xvfb tier. A window is used only once
// the X server shows it where the framework placed it and the framework has handled its focus;
// the pointer is moved and clicked through the X server (XTest), never by feeding the window's peer,
// so the framework sees one pointer, in the order a user's mouse gives. Waits are for conditions,
// with a time-out long enough for a busy machine, and end as soon as the condition holds.

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace krvgui
{
/** Runs the message loop until the condition holds, waking the window's event loop between rounds:
    the framework handles the X server's events only when its connection has something new to read,
    and those it has already read (during a query of its own) would otherwise wait for the next one. */
bool pumpUntilHandled (juce::Component& window, const std::function<bool()>& condition,
                       int timeoutMs = krvtest::conditionTimeoutMs);

/** Moves the pointer to the screen's bottom-right corner, off every window the tests open, with no
    button held. */
::testing::AssertionResult parkPointer();

/** Puts the component on the desktop in a window of its own at the position and waits until it can
    be used as a user uses a window: mapped where the framework placed it, and holding the keyboard
    focus, with the focus event handled (as in a host, the focus then lies on the window's default
    component). No window opens under the pointer: it is parked first. */
::testing::AssertionResult showWindow (juce::Component& window, juce::Point<int> topLeft, int styleFlags);

/** The real pointer over one window: positions are in the window's coordinates. Every press and
    release returns once the framework has handled it, and with it every move before it. */
class RealPointer
{
public:
    explicit RealPointer (juce::Component& w) : window (w) {}

    /** Moves there; the framework handles the move in its turn (wait for what it should do). */
    ::testing::AssertionResult moveTo (juce::Point<float> position);
    ::testing::AssertionResult press();
    ::testing::AssertionResult release();

    /** Moves there, presses and releases. */
    ::testing::AssertionResult click (juce::Point<float> position);
    /** Presses at one point, moves in steps to the other and releases there. */
    ::testing::AssertionResult drag (juce::Point<float> from, juce::Point<float> to, int steps = 10);

private:
    ::testing::AssertionResult setButton (bool down);

    juce::Component& window;
    juce::Point<int> at;
};
} // namespace krvgui
