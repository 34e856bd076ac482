#include "KRV_X11Host.h"

#if defined(__linux__) || defined(__FreeBSD__)

// JUCE's own X11 declarations (its window system, its table of atoms, its entry points into libX11),
// which juce_gui_basics shows to code that asks for them.
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
 #include <juce_gui_basics/juce_gui_basics.h>

bool KRV_X11Host::ensureWindowManagerAtoms()
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem->getDisplay();
    if (display == nullptr)
        return false;

    using Atoms = juce::XWindowSystemUtilities::Atoms;
    const juce::XWindowSystemUtilities::ScopedXLock lock;

    // Created if missing (atoms live as long as the server), then written where JUCE keeps the
    // ones it found at start-up; it reads them from there whenever it makes or asks about a window.
    auto& atoms = const_cast<Atoms&> (windowSystem->getAtoms());
    atoms.protocols = Atoms::getCreating (display, windowManagerAtoms[0]);
    atoms.protocolList[Atoms::TAKE_FOCUS] = Atoms::getCreating (display, windowManagerAtoms[1]);
    atoms.protocolList[Atoms::DELETE_WINDOW] = Atoms::getCreating (display, windowManagerAtoms[2]);
    atoms.protocolList[Atoms::PING] = Atoms::getCreating (display, windowManagerAtoms[3]);
    atoms.state = Atoms::getCreating (display, windowManagerAtoms[4]);
    atoms.changeState = Atoms::getCreating (display, windowManagerAtoms[5]);
    return atoms.protocols != None && atoms.state != None;
}

void KRV_X11Host::allowAnySize (void* nativeWindow, int x, int y, int width, int height)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr || nativeWindow == nullptr)
        return;

    auto* xlib = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    if (auto* hints = xlib->xAllocSizeHints())
    {
        // JUCE's own hints (position and size as the user's), and the smallest size.
        hints->flags = USSize | USPosition | PMinSize;
        hints->x = x;
        hints->y = y;
        hints->width = width;
        hints->height = height;
        hints->min_width = 1;
        hints->min_height = 1;
        xlib->xSetWMNormalHints (windowSystem->getDisplay(), (::Window) (juce::pointer_sized_uint) nativeWindow, hints);
        xlib->xFree (hints);
    }
}

#else

bool KRV_X11Host::ensureWindowManagerAtoms() { return false; }
void KRV_X11Host::allowAnySize (void*, int, int, int, int) {}

#endif
