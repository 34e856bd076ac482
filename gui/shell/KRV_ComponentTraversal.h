#pragma once

// One walk over a component's descendants for the editor's sections: the editor window hands scale
// changes and skins to every section with it, the root gives every control its modifier settings
// and macro state, and the front panel connects its parameter display to every control.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Calls fn with every descendant of parent that is a T, depth first and in child order (back to
    front): a child is visited before its own descendants, and those before the child's next
    sibling. The parent itself is never visited; descendants that are not a T are still searched.
    fn is taken by value, so each level of the walk works on its own copy. */
template <typename T>
void callOnAllChildren (juce::Component* parent, std::function<void (T*)> fn)
{
    if (parent == nullptr)
        return;

    for (auto* child : parent->getChildren())
    {
        if (auto* match = dynamic_cast<T*> (child))
            fn (match);

        callOnAllChildren<T> (child, fn);
    }
}
