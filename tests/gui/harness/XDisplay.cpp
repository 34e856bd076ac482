// The Xvfb tier's own connection to the X server (see XDisplay.h).

#include "harness/XDisplay.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace krvgui::x11
{
namespace
{
/** One connection for the process, opened on first use and closed at exit. X errors go to the no-op
    handler the test entry point installs (a window gone meanwhile is no failure of the connection). */
struct Connection
{
    Connection()
    {
        display = XOpenDisplay (nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        hasTest = display != nullptr && XTestQueryExtension (display, &event, &error, &major, &minor) == True;
    }

    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    Display* display = nullptr;
    bool hasTest = false;
};

Connection& connection()
{
    static Connection c;
    return c;
}

Display* display() { return connection().display; }
bool hasTestExtension() { return connection().hasTest; }

Window idOf (void* window) { return (Window) reinterpret_cast<unsigned long> (window); }

/** Waits until the server has carried out every request sent so far. */
bool sync (Display* d) { return XSync (d, False) != 0; }
} // namespace

bool isAvailable() { return display() != nullptr && hasTestExtension(); }

bool isViewable (void* window)
{
    auto* d = display();
    XWindowAttributes attributes {};
    return d != nullptr && window != nullptr && XGetWindowAttributes (d, idOf (window), &attributes) != 0
           && attributes.map_state == IsViewable;
}

bool getScreenOrigin (void* window, int& x, int& y)
{
    auto* d = display();
    if (d == nullptr || window == nullptr)
        return false;

    Window child = 0;
    return XTranslateCoordinates (d, idOf (window), DefaultRootWindow (d), 0, 0, &x, &y, &child) == True;
}

bool hasInputFocus (void* window)
{
    auto* d = display();
    if (d == nullptr || window == nullptr)
        return false;

    Window focus = 0;
    int revert = 0;
    XGetInputFocus (d, &focus, &revert);
    if (focus == None || focus == PointerRoot)
        return false;

    // The focus may lie on a window inside this one (the framework gives its windows a key proxy).
    const auto root = DefaultRootWindow (d);
    for (auto w = focus; w != 0 && w != root;)
    {
        if (w == idOf (window))
            return true;

        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int numChildren = 0;
        if (XQueryTree (d, w, &rootReturn, &parent, &children, &numChildren) == 0)
            return false;
        if (children != nullptr)
            XFree (children);
        w = parent;
    }
    return false;
}

bool wake (void* window)
{
    auto* d = display();
    if (d == nullptr || window == nullptr)
        return false;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = idOf (window);
    event.xclient.message_type = XInternAtom (d, "KRV_TEST_WAKE", False);
    event.xclient.format = 32;
    XSendEvent (d, idOf (window), False, NoEventMask, &event);
    return sync (d);
}

bool movePointer (int x, int y)
{
    auto* d = display();
    if (d == nullptr || ! hasTestExtension())
        return false;

    XTestFakeMotionEvent (d, DefaultScreen (d), x, y, CurrentTime);
    return sync (d);
}

bool setButton (int button, bool down)
{
    auto* d = display();
    if (d == nullptr || ! hasTestExtension())
        return false;

    XTestFakeButtonEvent (d, (unsigned int) button, down ? True : False, CurrentTime);
    return sync (d);
}

bool isButtonDown (int button)
{
    auto* d = display();
    if (d == nullptr)
        return false;

    Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    XQueryPointer (d, DefaultRootWindow (d), &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
    const unsigned int buttonMasks[] = { Button1Mask, Button2Mask, Button3Mask, Button4Mask, Button5Mask };
    return button >= 1 && button <= 5 && (mask & buttonMasks[button - 1]) != 0;
}
} // namespace krvgui::x11
