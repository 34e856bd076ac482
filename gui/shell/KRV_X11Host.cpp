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

std::optional<KRV_X11Host::Size> KRV_X11Host::parentWindowSize (void* nativeWindow)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr || nativeWindow == nullptr)
        return std::nullopt;

    auto* xlib = juce::X11Symbols::getInstance();
    auto* display = windowSystem->getDisplay();
    const juce::XWindowSystemUtilities::ScopedXLock lock;

    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int numChildren = 0;
    if (xlib->xQueryTree (display, (::Window) (juce::pointer_sized_uint) nativeWindow, &root, &parent, &children, &numChildren) == 0)
        return std::nullopt;
    if (children != nullptr)
        xlib->xFree (children);
    if (parent == 0 || parent == root)
        return std::nullopt;

    ::Window parentRoot = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (xlib->xGetGeometry (display, parent, &parentRoot, &x, &y, &width, &height, &border, &depth) == 0)
        return std::nullopt;
    return Size { (int) width, (int) height };
}

#else

bool KRV_X11Host::ensureWindowManagerAtoms() { return false; }
void KRV_X11Host::allowAnySize (void*, int, int, int, int) {}
std::optional<KRV_X11Host::Size> KRV_X11Host::parentWindowSize (void*) { return std::nullopt; }

#endif
