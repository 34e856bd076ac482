// The browser's working state "GUIProperties": its defaults, and that one tree serves every browser
// of a plug-in instance while a new instance starts afresh.

#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_GUIState.h"
#include "harness/PatchLibraryFixture.h"

#include <gtest/gtest.h>

using namespace krvgui;
namespace GS = VKJuce_UPB_GUIState;

namespace
{
// Returns the names in the tree's own property order. That order follows insertion for a
// ValueTree, which lets the test check the order in which the defaults are set.
juce::StringArray propertyNames (const juce::ValueTree& tree)
{
    juce::StringArray names;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.add (tree.getPropertyName (i).toString());
    return names;
}

// Writes an array var as "[a,b]" and anything else as "not an array", so a scalar default cannot
// pass for a one-row list; an empty array gives "[]".
juce::String rowsText (const juce::var& value)
{
    juce::StringArray texts;
    if (const auto* list = value.getArray())
        for (const auto& row : *list)
            texts.add (row.toString());
    return value.isArray() ? "[" + texts.joinIntoString (",") + "]" : "not an array";
}

class GUIState : public PatchLibraryFixture
{
};
} // namespace

// The root holds exactly ten properties in a fixed order. Flags and search text are checked for
// value and for kind, and the list-box states are arrays of row indices: row 0 for the four filter
// lists and -1 for the patch list.
TEST (GUIStateDefaults, RootPropertiesInOrderWithTheirDefaults)
{
    const auto tree = *GS::generateDefaultGUIProperties ({ juce::File ("/tmp/factory"), juce::File ("/tmp/user") });

    EXPECT_EQ (tree.getType().toString(), "GUIProperties");
    EXPECT_EQ (propertyNames (tree).joinIntoString (" "),
               "addCollectionVisible saveMenuVisible searchBarText showProgChange lastDirectorySaved "
               "colLBState catLBState typLBState timLBState patchLBState");

    struct Case { const char* property; juce::var expected; };
    for (const auto& c : { Case { "addCollectionVisible", false }, Case { "saveMenuVisible", false },
                           Case { "showProgChange", false }, Case { "searchBarText", "" } })
    {
        SCOPED_TRACE (c.property);
        EXPECT_EQ (tree[c.property], c.expected);
        // Compares the var's kind as well as its value, so a default stored as a number or text
        // cannot stand in for a real bool.
        EXPECT_EQ (tree[c.property].isBool(), c.expected.isBool());
    }

    for (const auto& [property, rows] : { std::pair { "colLBState", "[0]" }, std::pair { "catLBState", "[0]" },
                                          std::pair { "typLBState", "[0]" }, std::pair { "timLBState", "[0]" },
                                          std::pair { "patchLBState", "[-1]" } })
        EXPECT_EQ (rowsText (tree[property]), rows) << property;

    // Macro labels live only in the pending save state.
    EXPECT_FALSE (tree.hasProperty ("macro_label1"));
}

// The save folder is the second folder passed in. It is empty for zero folders and for one folder,
// and still the second when there are three.
TEST (GUIStateDefaults, LastSaveFolderIsTheSecondFolderWhenThereIsOne)
{
    struct Case { juce::Array<juce::File> folders; juce::String expected; };
    const juce::File factory ("/tmp/krv/factory"), user ("/tmp/krv/user"), extra ("/tmp/krv/extra");
    for (const auto& c : { Case { {}, "" }, Case { { factory }, "" }, Case { { factory, user }, user.getFullPathName() },
                           Case { { factory, user, extra }, user.getFullPathName() } })
        EXPECT_EQ ((*GS::generateDefaultGUIProperties (c.folders))["lastDirectorySaved"].toString(), c.expected)
            << c.folders.size() << " folders";
}

// Exactly one child, IVT_State, holds the pending save. Its properties run name, author,
// collection, category, then types0/timbres0 through types9/timbres9 interleaved, then the four
// macro labels: 4 + 20 + 4 = 28 properties, all strings.
TEST (GUIStateDefaults, PendingSaveMetadataInOrder)
{
    const auto tree = *GS::generateDefaultGUIProperties ({});
    ASSERT_EQ (tree.getNumChildren(), 1);
    const auto pending = tree.getChild (0);
    EXPECT_EQ (pending.getType().toString(), "IVT_State");

    juce::StringArray expectedNames { "name", "author", "collection", "category" };
    for (int slot = 0; slot < 10; ++slot)
        expectedNames.addArray (juce::StringArray { "types" + juce::String (slot), "timbres" + juce::String (slot) });
    expectedNames.addArray (juce::StringArray { "macro_label1", "macro_label2", "macro_label3", "macro_label4" });
    EXPECT_EQ (propertyNames (pending), expectedNames);

    for (int i = 0; i < pending.getNumProperties(); ++i)
    {
        const auto name = pending.getPropertyName (i).toString();
        const auto value = pending[pending.getPropertyName (i)];
        EXPECT_TRUE (value.isString()) << name;
        // Only three kinds of default are not empty. The name is Untitled and the collection is
        // Init. Each macro label takes its digit from the last character of its property name, so
        // macro_label3 gives "Macro 3".
        const juce::String expected = name == "name"                  ? "Untitled"
                                    : name == "collection"            ? "Init"
                                    : name.startsWith ("macro_label") ? "Macro " + name.getLastCharacters (1)
                                                                      : "";
        EXPECT_EQ (value.toString(), expected) << name;
    }
}

// Two calls build separate trees, so edits to the first one's root or child leave the second one's
// defaults untouched.
TEST (GUIStateDefaults, EachCallGivesItsOwnTree)
{
    auto first = GS::generateDefaultGUIProperties ({});
    auto second = GS::generateDefaultGUIProperties ({});
    first->setProperty ("searchBarText", "pad", nullptr);
    first->getChild (0).setProperty ("name", "Changed", nullptr);
    EXPECT_EQ ((*second)["searchBarText"].toString(), "");
    EXPECT_EQ (second->getChild (0)["name"].toString(), "Untitled");
}

// The first getOrCreate stores the tree in the manager's guiProperties and hands back that same
// tree. Dropping a browser's handle keeps the edits, because the manager still holds the tree. A
// new manager starts with none and builds fresh defaults.
TEST_F (GUIState, ReopenedBrowserFindsItsStateAndANewInstanceStartsAfresh)
{
    makeLibrary ({ FixturePatch ("Pad") });
    ASSERT_EQ (manager->guiProperties, nullptr);

    // The first browser of the instance creates the tree, with the user folder as save folder.
    auto firstBrowser = GS::getOrCreate (*manager);
    ASSERT_NE (firstBrowser, nullptr);
    EXPECT_EQ (manager->guiProperties, firstBrowser);
    // The fixture's user folder is the second library folder, so it becomes the default save
    // folder.
    EXPECT_EQ ((*firstBrowser)["lastDirectorySaved"].toString(), userFolder().getFullPathName());

    firstBrowser->setProperty ("searchBarText", "pad", nullptr);
    firstBrowser->setProperty ("saveMenuVisible", true, nullptr);
    firstBrowser->setProperty ("catLBState", juce::Array<juce::var> { 2, 3 }, nullptr);
    firstBrowser->getChildWithName ("IVT_State").setProperty ("name", "My Pad", nullptr);
    // Only this handle is released. The manager still refers to the tree, which is what the next
    // getOrCreate returns.
    firstBrowser.reset(); // the editor closes

    const auto reopened = GS::getOrCreate (*manager);
    EXPECT_EQ ((*reopened)["searchBarText"].toString(), "pad");
    EXPECT_TRUE ((bool) (*reopened)["saveMenuVisible"]);
    EXPECT_EQ (rowsText ((*reopened)["catLBState"]), "[2,3]");
    EXPECT_EQ (reopened->getChildWithName ("IVT_State")["name"].toString(), "My Pad");

    // A new plug-in instance (the properties file and library stay on disk) starts from the defaults.
    manager.reset();
    manager = makeManager (holder);
    EXPECT_EQ (manager->guiProperties, nullptr);
    const auto fresh = GS::getOrCreate (*manager);
    // The fresh tree is a different object from the one the old manager held, not a reset of it.
    EXPECT_NE (fresh, reopened);
    EXPECT_EQ ((*fresh)["searchBarText"].toString(), "");
    EXPECT_FALSE ((bool) (*fresh)["saveMenuVisible"]);
    EXPECT_EQ (rowsText ((*fresh)["catLBState"]), "[0]");
    EXPECT_EQ (rowsText ((*fresh)["patchLBState"]), "[-1]");
    EXPECT_EQ (fresh->getChildWithName ("IVT_State")["name"].toString(), "Untitled");
}
