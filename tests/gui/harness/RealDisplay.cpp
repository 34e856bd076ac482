// Windows on a real X display and the real pointer (see RealDisplay.h).

#include "harness/RealDisplay.h"

#include "harness/XDisplay.h"

namespace krvgui
{
namespace
{
void* nativeWindowOf (juce::Component& window)
{
    auto* peer = window.getPeer();
    return peer == nullptr ? nullptr : peer->getNativeHandle();
}

::testing::AssertionResult noTestConnection()
{
    return ::testing::AssertionFailure() << "no connection of the tests' own to the X server, or no XTest on it";
}

juce::MouseInputSource mainSource() { return juce::Desktop::getInstance().getMainMouseSource(); }
} // namespace

bool pumpUntilHandled (juce::Component& window, const std::function<bool()>& condition, int timeoutMs)
{
    return krvtest::pumpUntil ([&] {
        if (condition())
            return true;
        x11::wake (nativeWindowOf (window));
        return false;
    }, timeoutMs);
}

::testing::AssertionResult parkPointer()
{
    if (! x11::isAvailable())
        return noTestConnection();

    for (int button = 1; button <= 3; ++button)
        if (x11::isButtonDown (button))
            x11::setButton (button, false);

    // (The screen's last pixel: no test window reaches it.)
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (display == nullptr)
        return ::testing::AssertionFailure() << "no display";
    const auto corner = display->totalArea.getBottomRight() - juce::Point<int> (1, 1);
    if (! x11::movePointer (corner.x, corner.y))
        return ::testing::AssertionFailure() << "the pointer could not be moved";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult showWindow (juce::Component& window, juce::Point<int> topLeft, int styleFlags)
{
    if (auto parked = parkPointer(); ! parked)
        return parked;

    // The framework tells a window of its focus by focusing the window itself when the window wants
    // it, or else the window's default component. To see that event handled whatever the window
    // holds, the window wants the focus until then; afterwards the focus moves on as it would have.
    const bool wantsFocus = window.getWantsKeyboardFocus();
    window.setWantsKeyboardFocus (true);
    window.setTopLeftPosition (topLeft);
    window.addToDesktop (styleFlags);
    window.setVisible (true);

    const auto result = [&]() -> ::testing::AssertionResult {
        if (! pumpUntilHandled (window, [&] { return window.isShowing() && x11::isViewable (nativeWindowOf (window)); }))
            return ::testing::AssertionFailure() << "the X server did not show the window";

        juce::Point<int> origin;
        if (! pumpUntilHandled (window, [&] {
                return x11::getScreenOrigin (nativeWindowOf (window), origin.x, origin.y) && origin == window.getScreenPosition();
            }))
            return ::testing::AssertionFailure() << "the window is at " << origin.toString() << " on the X server, not at "
                                                 << window.getScreenPosition().toString();

        window.getPeer()->toFront (true);
        if (! pumpUntilHandled (window, [&] {
                auto* peer = window.getPeer();
                if (peer != nullptr && ! x11::hasInputFocus (peer->getNativeHandle()))
                    peer->grabFocus();
                return window.hasKeyboardFocus (false);
            }))
            return ::testing::AssertionFailure() << "the window did not get the keyboard focus";

        return ::testing::AssertionSuccess();
    }();

    window.setWantsKeyboardFocus (wantsFocus);
    if (result && ! wantsFocus)
    {
        window.giveAwayKeyboardFocus();
        window.grabKeyboardFocus();
    }
    return result;
}

//==============================================================================
::testing::AssertionResult RealPointer::moveTo (juce::Point<float> position)
{
    if (! x11::isAvailable())
        return noTestConnection();

    // Where that point of the window is on the screen, as the X server has the window.
    juce::Point<int> origin;
    if (! x11::getScreenOrigin (nativeWindowOf (window), origin.x, origin.y))
        return ::testing::AssertionFailure() << "the X server has no window for this component";

    at = origin + position.roundToInt();
    if (! x11::movePointer (at.x, at.y))
        return ::testing::AssertionFailure() << "the pointer could not be moved to " << at.toString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult RealPointer::press() { return setButton (true); }
::testing::AssertionResult RealPointer::release() { return setButton (false); }

::testing::AssertionResult RealPointer::setButton (bool down)
{
    if (! x11::isAvailable())
        return noTestConnection();

    x11::setButton (1, down);
    // Handled once the framework holds the button as the server does (where it was pressed, for a
    // press); the moves before it come first.
    const auto handled = [&] {
        return down ? mainSource().isDragging() && mainSource().getLastMouseDownPosition().roundToInt() == at
                    : ! mainSource().isDragging();
    };
    if (! pumpUntilHandled (window, handled))
        return ::testing::AssertionFailure() << "the window did not handle the " << (down ? "press" : "release") << " at "
                                             << at.toString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult RealPointer::click (juce::Point<float> position)
{
    if (auto moved = moveTo (position); ! moved)
        return moved;
    if (auto pressed = press(); ! pressed)
        return pressed;
    return release();
}

::testing::AssertionResult RealPointer::drag (juce::Point<float> from, juce::Point<float> to, int steps)
{
    if (auto moved = moveTo (from); ! moved)
        return moved;
    if (auto pressed = press(); ! pressed)
        return pressed;

    for (int i = 1; i <= steps; ++i)
        if (auto moved = moveTo (from + (to - from) * ((float) i / (float) steps)); ! moved)
            return moved;

    return release();
}
} // namespace krvgui
