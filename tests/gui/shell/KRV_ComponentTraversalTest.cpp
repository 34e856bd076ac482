// The walk over a component's descendants: pre-order, depth first, in child order; the parent is
// never visited; components of other types are searched but not passed on.

#include "gui/shell/KRV_ComponentTraversal.h"

#include <gtest/gtest.h>

namespace
{
struct Section : juce::Component
{
    explicit Section (const juce::String& n) { setName (n); }
};

struct Plain : juce::Component
{
    explicit Plain (const juce::String& n) { setName (n); }
};

/** A Section that is also something more (a derived type is still a Section). */
struct SpecialSection : Section
{
    using Section::Section;
};

template <typename T>
juce::StringArray visit (juce::Component* parent)
{
    juce::StringArray names;
    callOnAllChildren<T> (parent, [&names] (T* c) { names.add (c->getName()); });
    return names;
}

TEST (ComponentTraversal, VisitsDescendantsOfTheTypeInPreOrderAndNeverTheParent)
{
    //  root (Section)
    //   +- a (Section)
    //   |   +- a1 (Plain)
    //   |   |   +- a1x (Section)
    //   |   +- a2 (SpecialSection)
    //   +- b (Plain)
    //   +- c (Section)
    Section root ("root"), a ("a"), a1x ("a1x"), c ("c");
    Plain a1 ("a1"), b ("b");
    SpecialSection a2 ("a2");

    root.addChildComponent (a);
    root.addChildComponent (b);
    root.addChildComponent (c);
    a.addChildComponent (a1);
    a.addChildComponent (a2);
    a1.addChildComponent (a1x);

    EXPECT_EQ (visit<Section> (&root), juce::StringArray ({ "a", "a1x", "a2", "c" }));
    EXPECT_EQ (visit<SpecialSection> (&root), juce::StringArray ({ "a2" }));
    EXPECT_EQ (visit<juce::Component> (&root), juce::StringArray ({ "a", "a1", "a1x", "a2", "b", "c" }));

    // Child order is z-order, back to front: bringing a to the front moves it and its subtree last.
    a.toFront (false);
    EXPECT_EQ (visit<Section> (&root), juce::StringArray ({ "c", "a", "a1x", "a2" }));

    EXPECT_TRUE (visit<Section> (&a1x).isEmpty()) << "no children, no call";
    EXPECT_TRUE (visit<Section> (nullptr).isEmpty());
}

TEST (ComponentTraversal, EachLevelWorksOnItsOwnCopyOfTheFunction)
{
    Plain root ("root"), child ("child"), grandChild ("grandChild"), sibling ("sibling");
    root.addChildComponent (child);
    root.addChildComponent (sibling);
    child.addChildComponent (grandChild);

    // A function object that counts its own calls: the copy handed down to a child's subtree
    // starts from the count the parent's copy had, and its calls do not come back up.
    juce::StringArray seen;
    int shared = 0;
    callOnAllChildren<juce::Component> (&root, [count = 0, &seen, &shared] (juce::Component* c) mutable {
        ++count;
        ++shared;
        seen.add (c->getName() + ":" + juce::String (count));
    });

    EXPECT_EQ (seen, juce::StringArray ({ "child:1", "grandChild:2", "sibling:2" }));
    EXPECT_EQ (shared, 3);
}
} // namespace
