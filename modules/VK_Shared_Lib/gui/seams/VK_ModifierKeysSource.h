#pragma once

// Where the editor's controls read the modifier keys held right now (the macro-amount modifier,
// the stepped-tune modifier, Shift for fine drags). Message thread.

#include "VK_Seam.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantik::gui
{
class ModifierKeysSource
{
public:
    virtual ~ModifierKeysSource() = default;

    /** The keys and mouse buttons held at this moment. */
    virtual juce::ModifierKeys getCurrentModifiersRealtime() = 0;

    /** The production source: asks the windowing system. */
    static ModifierKeysSource& getDefault();

    /** Shorthand for the source in use. */
    static juce::ModifierKeys now() { return Seam<ModifierKeysSource>::get().getCurrentModifiersRealtime(); }
};
} // namespace vantik::gui
