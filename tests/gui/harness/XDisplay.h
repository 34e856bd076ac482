#pragma once

// The Xvfb tier's own connection to the X server the windows are on (the display DISPLAY names),
// beside the framework's: what the server itself says of a window (mapped, where, focused), and the
// real pointer, moved and clicked through the server's test extension (XTest) as a user's mouse is.
// The server then sends the windows the events a real mouse makes, in the order they were made.
// Each call returns once the server has carried it out; whether the framework has handled the
// events it caused is for the caller to wait for. Kept apart from JUCE's headers (Xlib's macros
// clash with JUCE names): windows are given as their peers' native handles.

namespace krvgui::x11
{
/** True when the connection is open and the server has the test extension. */
bool isAvailable();

/** True when the server shows the window: mapped, and every window above it mapped too. */
bool isViewable (void* window);

/** The window's top-left corner on the screen, as the server has it; false when it has no such window. */
bool getScreenOrigin (void* window, int& x, int& y);

/** True when the server gives the keyboard focus to the window or to a window inside it. */
bool hasInputFocus (void* window);

/** Sends the window a message of a type the framework does not know (so it does nothing with it).
    Its arrival wakes the framework's event loop, which then also handles every event of the window
    system that its connection has already read and queued. */
bool wake (void* window);

/** The real pointer: moves to a point of the screen, presses or releases a button (1: the left). */
bool movePointer (int x, int y);
bool setButton (int button, bool down);

/** True when the server has that button of the pointer down. */
bool isButtonDown (int button);
} // namespace krvgui::x11
