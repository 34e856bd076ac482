// The X error handler of the editor tests. JUCE installs its own handler only inside a JUCE
// application; a console test that puts a window on an Xvfb display would otherwise die on the
// first harmless error (BadAtom from a property change without a window manager).
// Kept apart from JUCE's headers: Xlib's macros clash with JUCE names.

#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*) { return 0; }
} // namespace

namespace krvgui
{
void installNoOpXErrorHandler() { XSetErrorHandler (ignoreXError); }
} // namespace krvgui
