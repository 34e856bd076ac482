#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace vantik
{
/** What the patch manager needs of the macros: the four mapping trees as "macro_data", their
    restore from a patch or state, and their names. The macro manager implements it; the patch
    manager holds a pointer to it, set by the owner once the macros exist. */
class MacroMappingStore
{
public:
    virtual ~MacroMappingStore() = default;

    /** A new "macro_data" tree holding a deep copy of each macro's mapping tree, "macro1" to "macro4". */
    virtual juce::ValueTree getMappingTree() const = 0;

    /** Replaces the mapping of every macro that has a child of its identifier in macroData;
        macros without one, and all of them for an invalid tree, keep theirs. */
    virtual void restoreMappings (juce::ValueTree macroData) = 0;

    /** Gives macro i the properties of child i of names (its name), or none when there is no such child. */
    virtual void setMacroNames (juce::ValueTree names) = 0;
};
} // namespace vantik
