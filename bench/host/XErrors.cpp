// The host benchmark's X error handler, kept apart from JUCE's headers (Xlib's macros clash with
// JUCE names). Opening the editor on an Xvfb display without a window manager raises harmless
// errors (BadAtom from a property change) that would otherwise end the program.

#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*) { return 0; }
} // namespace

void installNoOpXErrorHandler() { XSetErrorHandler (ignoreXError); }
