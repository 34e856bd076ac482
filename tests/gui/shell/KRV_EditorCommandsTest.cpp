// The editor's keyboard commands through a command manager's key mappings, on the real processor's
// settings tree and controller manager; and the skin keys swapping the open editor's background.

#include "gui/shell/KRV_EditorCommands.h"

#include "VK_Shared_Lib/parameters/VK_StateNodes.h"
#include "harness/EditorProcessorFixture.h"
#include "harness/EditorFixture.h"

#include <gtest/gtest.h>

namespace SN = Constants::StateNodes;

namespace
{
using namespace krvgui;

/** Counts the property changes a tree sends. */
struct ChangeCounter : juce::ValueTree::Listener
{
    // The counter holds a reference, so the tree must outlive it; it unregisters in its
    // destructor.
    explicit ChangeCounter (juce::ValueTree& t) : tree (t) { tree.addListener (this); }
    ~ChangeCounter() override { tree.removeListener (this); }
    // Only property names are recorded, once per change, so a write that changes nothing adds no
    // entry.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& p) override { changes.add (p.toString()); }

    juce::ValueTree& tree;
    juce::StringArray changes;
};

struct CommandsFixture : EditorProcessorFixture
{
    // The callbacks are set before the commands are registered, so every key mapping finds its
    // actions in place.
    CommandsFixture()
    {
        // The member is read each time the getter runs, so assigning a new tree to macroState
        // later changes what the command sees.
        commands.getMacroGUIState = [this] { return macroState; };
        commands.selectPreviousPatch = [this] { ++previousCalls; };
        commands.selectNextPatch = [this] { ++nextCalls; };

        manager.registerAllCommandsForTarget (&commands);
        manager.setFirstCommandTarget (&commands);
    }

    // The first target is cleared before the members are destroyed, so the manager is left without
    // a pointer to the commands.
    ~CommandsFixture() override { manager.setFirstCommandTarget (nullptr); }

    juce::ValueTree& settings() { return processor->getSettingsTree(); }
    juce::ValueTree& midiCC() { return processor->getMidiCCManager().getControllerTree(); }

    /** A key with the Command modifier (Ctrl here), as the window's key mappings receive it. */
    bool press (int key, juce::ModifierKeys mods = juce::ModifierKeys::commandModifier)
    {
        // The result is true only when a mapping matches the key and its modifiers exactly.
        return manager.getKeyMappings()->keyPressed (juce::KeyPress (key, mods, 0), &editorStandIn);
    }

    juce::Component editorStandIn;
    juce::ValueTree macroState { "MacroGUIState" };
    int previousCalls = 0, nextCalls = 0;
    // The processor belongs to the base fixture and is built before this member, which needs its
    // trees.
    KRV_EditorCommands commands { processor->getSharedSettingsTree(), processor->getMidiCCManager() };
    juce::ApplicationCommandManager manager;
};
} // namespace

TEST_F (CommandsFixture, EveryCommandHasItsNameCategoryAndCommandKey)
{
    juce::Array<juce::CommandID> ids;
    commands.getAllCommands (ids);
    // ID 2 is missing from the list, and the end of this test checks that the manager knows
    // nothing under it.
    EXPECT_EQ (ids, (juce::Array<juce::CommandID> { 1, 3, 4, 5, 6, 7, 8, 9 }));

    struct Row { juce::CommandID id; const char* name; int key; };
    const Row table[] = {
        { 1, "Show Macro Coronas", 'm' },   { 3, "Previous patch", juce::KeyPress::upKey },
        { 4, "Next patch", juce::KeyPress::downKey }, { 5, "Show extended panel", 'x' },
        { 6, "Show CC Map", 'c' },          { 7, "Set skin 1", '1' },
        { 8, "Set skin 2", '2' },           { 9, "Set skin 3", '3' },
    };

    for (const auto& row : table)
    {
        const auto* info = manager.getCommandForID (row.id);
        ASSERT_NE (info, nullptr) << row.id;
        EXPECT_EQ (info->shortName, row.name);
        EXPECT_EQ (info->description, row.name);
        EXPECT_EQ (info->categoryName, "Edit");
        EXPECT_EQ (info->flags, 0);
        // Each command has exactly one key, with Ctrl as its modifier.
        EXPECT_EQ (manager.getKeyMappings()->getKeyPressesAssignedToCommand (row.id),
                   (juce::Array<juce::KeyPress> { juce::KeyPress (row.key, juce::ModifierKeys::ctrlModifier, 0) }))
            << row.name;
    }
    EXPECT_EQ (manager.getCommandForID (2), nullptr);
}

TEST_F (CommandsFixture, SkinKeysWriteTheirSkinAndRepeatingOneSendsNothing)
{
    struct Case { int key; int skin; };
    // Command + 1 is Dark (1) and Command + 2 Light (0): the numbers are not the skin values.
    for (const auto c : { Case { '1', 1 }, Case { '2', 0 }, Case { '3', 2 }, Case { '2', 0 } })
    {
        EXPECT_TRUE (press (c.key));
        // The skin is stored as an int, not as text.
        EXPECT_TRUE (settings()[SN::EditorSkin].isInt());
        EXPECT_EQ ((int) settings()[SN::EditorSkin], c.skin) << (char) c.key;
    }

    ChangeCounter counter (settings());
    EXPECT_TRUE (press ('2'));
    // A skin read back from the properties file is text; the same skin as text counts as the same.
    settings().setProperty (SN::EditorSkin, "1", nullptr);
    // The count is reset after the text write, so only the press's own changes are counted.
    counter.changes.clear();
    EXPECT_TRUE (press ('1'));
    EXPECT_TRUE (counter.changes.isEmpty()) << counter.changes.joinIntoString (",");
}

TEST_F (CommandsFixture, ToggleKeysNegateTheirSettingAndTwoPressesReturn)
{
    // The history is cleared first, so the final canUndo check sees only this test's presses.
    undo().clearUndoHistory();
    struct Case { int key; std::function<juce::ValueTree&()> tree; juce::Identifier property; };
    const Case cases[] = {
        { 'x', [this]() -> juce::ValueTree& { return settings(); }, SN::ExtendMode },
        { 'c', [this]() -> juce::ValueTree& { return midiCC(); }, SN::MidiLearn },
    };

    for (const auto& c : cases)
    {
        // Reading the start value first makes the double press work whatever the initial setting
        // is.
        const bool start = c.tree()[c.property];
        EXPECT_TRUE (press (c.key));
        EXPECT_EQ ((bool) c.tree()[c.property], ! start) << c.property.toString();
        EXPECT_TRUE (press (c.key));
        EXPECT_EQ ((bool) c.tree()[c.property], start) << c.property.toString();
    }

    // The controller manager follows the learn switch the command writes.
    EXPECT_TRUE (press ('c'));
    // The learn flag is an atomic, read with load.
    EXPECT_TRUE (processor->getMidiCCManager().learnActive.load());
    EXPECT_TRUE (press ('c'));
    EXPECT_FALSE (processor->getMidiCCManager().learnActive.load());

    // Nothing entered the undo history.
    EXPECT_FALSE (undo().canUndo());
}

TEST_F (CommandsFixture, MacroCoronasAndPatchStepsReachTheRootsParts)
{
    ChangeCounter counter (macroState);
    EXPECT_TRUE (press ('m'));
    EXPECT_EQ ((int) macroState[SN::MacroCoronas], 5);
    EXPECT_EQ (counter.changes.size(), 1);
    // Already 5: no change, so the macro panel's timeout does not start again.
    EXPECT_TRUE (press ('M'));
    EXPECT_EQ (counter.changes.size(), 1);

    EXPECT_TRUE (press (juce::KeyPress::upKey));
    EXPECT_TRUE (press (juce::KeyPress::downKey));
    EXPECT_TRUE (press (juce::KeyPress::downKey));
    // One press of the up key and two of the down key give one previous call and two next calls.
    EXPECT_EQ (previousCalls, 1);
    EXPECT_EQ (nextCalls, 2);

    // A tree of another type is not the macro panel's: left alone.
    macroState = juce::ValueTree ("Other");
    EXPECT_TRUE (press ('m'));
    EXPECT_FALSE (macroState.hasProperty (SN::MacroCoronas));
}

TEST_F (CommandsFixture, KeysWithoutACommandDoNothing)
{
    const auto before = settings().createCopy();
    const auto learnBefore = midiCC()[SN::MidiLearn];

    EXPECT_FALSE (press (','));
    for (int key : { (int) 'm', (int) 'x', (int) 'c', (int) '1', juce::KeyPress::upKey })
        EXPECT_FALSE (press (key, {})) << key; // the bare key is not the command
    // An extra Shift modifier does not match either: the modifiers must be exact.
    EXPECT_FALSE (press ('x', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier));

    EXPECT_TRUE (settings().isEquivalentTo (before));
    EXPECT_EQ (midiCC()[SN::MidiLearn], learnBefore);
    EXPECT_EQ (previousCalls + nextCalls, 0);
}

TEST_F (CommandsFixture, UnknownIdsAndMissingActionsAreHarmless)
{
    // This instance has no callbacks and no manager. perform returns true for every ID, including
    // the unused 2, 10 and -1.
    KRV_EditorCommands bare { processor->getSharedSettingsTree(), processor->getMidiCCManager() };
    const auto before = settings().createCopy();

    for (juce::CommandID id : { 1, 2, 3, 4, 10, -1 })
        EXPECT_TRUE (bare.perform (juce::ApplicationCommandTarget::InvocationInfo (id))) << id;

    EXPECT_TRUE (settings().isEquivalentTo (before));
    EXPECT_EQ (bare.getNextCommandTarget(), nullptr);
}

namespace
{
/** The skin keys on the whole editor: its skin reaction gives the root each skin's background. */
struct EditorCommands : EditorFixture
{
    EditorCommands()
    {
        manager.registerAllCommandsForTarget (&commands);
        manager.setFirstCommandTarget (&commands);
    }

    ~EditorCommands() override { manager.setFirstCommandTarget (nullptr); }

    // The press comes from no component, as when the window's key mappings see it directly.
    bool press (int key) { return manager.getKeyMappings()->keyPressed (juce::KeyPress (key, juce::ModifierKeys::commandModifier, 0), nullptr); }

    KRV_EditorCommands commands { processor->getSharedSettingsTree(), processor->getMidiCCManager() };
    juce::ApplicationCommandManager manager;
};
} // namespace

TEST_F (EditorCommands, SkinKeysSwapTheRootsBackground)
{
    // The editor is opened before any key, so its skin reaction is in place.
    openEditor();

    struct Case { int key; int skin; const char* folder; };
    for (const auto c : { Case { '1', 1, "Dark" }, Case { '2', 0, "Light" }, Case { '3', 2, "Black" }, Case { '1', 1, "Dark" } })
    {
        ASSERT_TRUE (press (c.key));
        EXPECT_EQ ((int) settings()[SN::EditorSkin], c.skin);

        // The expected image comes from the folder named for each skin. Going back to '1' at the
        // end checks switching back to an earlier skin.
        const auto expected = Paths::Images.getImage (juce::String ("Backgrounds/") + c.folder + "/KR2_Background.png");
        ASSERT_TRUE (expected.isValid()) << c.folder;
        EXPECT_EQ (root().getBackground().getImage(), expected) << c.folder;
    }
}
