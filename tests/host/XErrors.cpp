// The host test's X error handler, kept apart from JUCE's headers (Xlib's macros clash with JUCE
// names). A console program that puts a window on an Xvfb display would otherwise die on the first
// harmless error (BadAtom from a property change without a window manager).

#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*) { return 0; }
} // namespace

void installNoOpXErrorHandler() { XSetErrorHandler (ignoreXError); }
