#pragma once

// What the editor does for hosts that embed it in an X11 window of their own, through JUCE's X11
// windowing (its display connection and its entry points into libX11). Message thread only.
//
// The window-manager atoms. JUCE looks a few atoms up once, when it opens the display (in a plug-in:
// when the first instance is made, long before an editor), and only if they already exist (a window
// manager or a toolkit such as GTK creates them); it then writes every window's "WM_PROTOCOLS"
// property, and reads its "WM_STATE", under whatever it found. On a display where nothing had created
// them (an X server with no window manager, a host that draws with plain Xlib) the name is atom 0, the
// server answers BadAtom, and a host with Xlib's default error handler exits. `ensureWindowManagerAtoms`
// creates them on JUCE's display (XInternAtom with only_if_exists false, as any client may) and puts
// them into the table JUCE looked them up into.
//
// The smallest size. An LV2 host that embeds through suil (jalv, and others) takes the size the
// plug-in last asked for as the smallest its window may have, unless the plug-in's window states a
// smallest size of its own in its size hints; JUCE's LV2 wrapper asks for the editor's size and writes
// hints without one. A host window made smaller than that then shows only part of the area it gives
// the editor. `allowAnySize` states the smallest size as 1 x 1 in the window's hints: the editor fits
// its view into whatever area the host gives.
//
// The host's area. The wrapper's window lies in a window the host made for it (its parent), whose size
// is the area the host gives. When the editor asks for another size, JUCE's LV2 wrapper makes its own
// window that size whether or not the host follows (jalv.gtk3 does not); `parentWindowSize` tells the
// editor the area the host gives now.

#include <optional>

namespace KRV_X11Host
{
/** The atoms JUCE reads only if they exist and then uses in requests whatever it found: the property
    "WM_PROTOCOLS" and its contents (the protocols a window takes part in), the property "WM_STATE"
    (read to learn whether a window is minimised) and the message "WM_CHANGE_STATE". The other atoms it
    reads that way it uses only when they exist. */
inline constexpr const char* windowManagerAtoms[] = { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW",
                                                      "_NET_WM_PING", "WM_STATE",      "WM_CHANGE_STATE" };

/** Creates the atoms on JUCE's display and gives them to JUCE, before the editor's first window.
    Returns false when there is no display (nothing to do then). */
bool ensureWindowManagerAtoms();

/** Writes the size hints of the X window (a component peer's native handle) with the smallest size
    1 x 1, keeping the position and size JUCE states there. Call it after JUCE has (re)sized the window,
    which rewrites its hints. Does nothing without a display or a window. */
void allowAnySize (void* nativeWindow, int x, int y, int width, int height);

struct Size
{
    int width = 0, height = 0;
};

/** The size in pixels of the window the X window (a component peer's native handle) lies in. Nothing
    without a display or a window, or when the window lies directly on the screen (no host embeds it). */
std::optional<Size> parentWindowSize (void* nativeWindow);
} // namespace KRV_X11Host
